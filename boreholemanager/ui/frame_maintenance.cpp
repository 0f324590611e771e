// The Borehole Manager's project commands: a new project, the numbered
// backup, the restore of a backup, a copy under another name and the
// refresh of the database.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>

#include <filesystem>
#include <stdexcept>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholemanager/project_maintenance.h"
#include "boreholemanager/ui/borehole_manager_frame.h"
#include "boreholemanager/ui/new_database_dialog.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "platform/database.h"
#include "widgets/editor_platform.h"

namespace fs = std::filesystem;

namespace {

// A failure of one of the two connections of a new project: the main
// one (the new database) or the old one.
struct connection_failure : std::runtime_error {
    // True when the old database is at fault, false for the new one. CreateEmptyDB_Execute uses it
    // to choose the mark in front of the message.
    bool old_side;
    connection_failure(bool old, const std::string& text) : std::runtime_error(text), old_side(old) {}
};

// Compares the files and not the spelling of their paths, so a relative path or a link to the same
// file counts as equal. A missing file or a file system error gives false.
bool files_equivalent(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

} // namespace

std::string bm_choose_save_file(const std::string& title, const std::string& filter, const std::string& extension,
                                const std::string& folder)
{
    // The hook is asked before batch mode is tested, so it can name a file in a command file's run
    // too. Without a hook such a run gets an empty name, which callers take as a cancel.
    if (const auto& choose = boreholemanager_hooks().choose_save_file) return choose(title, filter, extension, folder);
    if (batch_mode) return {};
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title), QString::fromStdString(folder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromStdString(extension));
    QStringList filters;
    const QStringList parts = QString::fromStdString(filter).split('|');
    // The filter alternates captions and patterns. Only the captions are passed on, as Qt reads
    // the pattern from the parentheses in them. The filter of SaveAs_Execute has four parts, so i
    // is 0 and 2 and the captions "Project databases (*.sqlite)" and "All files (*.*)" are kept.
    for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first().toStdString();
}

// Takes one of two ways after the folder is settled. With borehole_data 0 it creates an empty
// database, opens it in dm and copies the type tables over from the old one. Otherwise it backs
// the current database up into the new file and, for the value 1, deletes the boreholes with
// Enabled = 0 from that copy. The project folder is switched last in both, so a failure before
// that leaves the old one set.
void TBM::CreateEmptyDB_Execute()
{
    if (!dm || !global_obj) return;
    // The old connection: a second one on the current database.
    const std::string old_file = dm->ConnectionString();
    db_connection old_connection;
    // dm itself moves to the new file before the type rows are copied, so reading the old ones
    // takes a connection of its own. Whether it opened is tested later, and only for an empty
    // project.
    if (!old_file.empty()) old_connection.open(old_file, db_connection::open_mode::existing);

    TdlgNewDB dialog(this);
    if (run_modal_form(dialog) != QDialog::Accepted) return;

    // Trailing slashes are taken off because the last part of a path that ends in one is empty.
    // "/data/new/" becomes "/data/new", which gives the project name "new"; a lone "/" is kept.
    std::string folder = dialog.edtName->text().trimmed().toStdString();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::error_code ec;
    // create_directory makes just the last level, so the parent folder has to exist already.
    if (!fs::is_directory(folder, ec) && !fs::create_directory(folder, ec)) {
        message_box(dialog_kind::error, "Cannot create the directory: " + folder);
        return;
    }
    const std::string name = fs::path(folder).filename().string();
    const std::string file = database_file_of(folder);
    // The open project's database is never replaced, whatever name leads
    // to it.
    if (!old_file.empty() && files_equivalent(file, old_file)) {
        message_box(dialog_kind::warning, "You must choose a new project folder.");
        return;
    }
    if (fs::exists(file, ec)) {
        const dialog_result answer =
            message_dialog(dialog_kind::warning, "The Project '" + name + "' already exists.  Overwrite it?",
                           dialog_button::ok | dialog_button::cancel, dialog_result::cancel);
        if (answer != dialog_result::ok) return;
        fs::remove(file, ec);
        // remove clears the error code when it succeeds, so a value here comes from this deletion
        // and not from an earlier call.
        if (ec) {
            message_box(dialog_kind::error, "Cannot delete the file " + file + ". " + ec.message());
            return;
        }
    }

    const int borehole_data = dialog.borehole_data();
    if (borehole_data == 0) {
        try {
            // The order matters: dm lets go of the old database, the new file is created, and then
            // dm opens it. From here on a failure has to go through the catch below, which brings
            // the old database back.
            dm->CloseDatabase();
            const std::string created = TdmDict::CreateDatabase(file);
            // An empty path is how CreateDatabase tells that it failed.
            if (created.empty()) throw connection_failure(false, "The database " + file + " could not be created.");
            if (const io_error e = dm->OpenDatabase(created); e) throw connection_failure(false, e.text);
            if (!old_connection.is_open())
                throw connection_failure(true, "The current database " + old_file + " could not be opened.");
            for (const type_table_copy& table : new_project_type_tables()) {
                const QCheckBox* box = dialog.check_box(table.check_box);
                // A table whose check box is missing is treated like one that is not ticked.
                const bool all_rows = box && box->isChecked();
                // A table that either database lacks is passed over, so it does not stop the new
                // project.
                if (!old_connection.has_table(table.table) || !dm->connection().has_table(table.table)) continue;
                try {
                    copy_type_rows(old_connection, dm->connection(), table.query, table.insert, !all_rows);
                } catch (const std::runtime_error& e) {
                    // The table's name is added here, because the catch below no longer knows
                    // which table was being copied.
                    throw connection_failure(false, table.table + ": " + e.what());
                }
            }
            global_obj->SetProjectFolder(folder);
        } catch (const std::exception& e) {
            std::string text;
            // The mark in front tells where it failed: "-" for the old database, none for the new
            // one and "*" for an exception of another kind. An old database that does not open
            // gives "-The current database ... could not be opened."
            if (const auto* f = dynamic_cast<const connection_failure*>(&e))
                text = f->old_side ? "-" + std::string(e.what()) + "\r" : std::string(e.what()) + "\r";
            else
                text = "*" + std::string(e.what());
            error_obj().Report(TErrorSeverity::error, "Could not open new database! \r" + text, -1);
            // The old project stays current.
            dm->CloseDatabase();
            if (!old_file.empty()) dm->OpenDatabase(old_file);
        }
        ReopenDatabase();
        return;
    }

    // The copy is made through dm, so the second connection has done its work and is closed before
    // the backup starts.
    old_connection.close();
    if (const io_error e = dm->BackupDatabase(file); e) {
        show_io_error(e);
        return;
    }
    if (borehole_data == 1) {
        try {
            std::vector<int64_t> disabled;
            {
                // The block ends the statement and this connection before the hook is given the
                // same file to delete from.
                db_connection fresh;
                if (!fresh.open(file, db_connection::open_mode::existing)) throw std::runtime_error(fresh.last_error());
                db_statement rows = fresh.prepare("SELECT BhId FROM Location WHERE Enabled = 0");
                if (!rows.valid()) throw std::runtime_error(fresh.last_error());
                while (rows.next_row()) disabled.push_back(rows.integer(0));
            }
            // The hook is needed only when there is something to delete; a copy without disabled
            // boreholes is complete as it is.
            if (!disabled.empty()) {
                const auto& remove = boreholemanager_hooks().delete_boreholes;
                if (!remove) throw std::runtime_error("Deleting boreholes is not available in this build.");
                remove(file, disabled);
            }
        } catch (const std::exception& e) {
            error_obj().Report(TErrorSeverity::error, "Could not open new database! \r*" + std::string(e.what()), -1);
            return;
        }
    }
    global_obj->SetProjectFolder(folder);
    ReopenDatabase();
}

void TBM::Backup_Execute()
{
    if (!dm) return;
    // With an empty name BackupDatabase picks the file itself, unlike the calls that pass one. The
    // database is reopened after a failure as well.
    if (const io_error e = dm->BackupDatabase(""); e) show_io_error(e);
    ReopenDatabase();
}

// Returns the full path of the chosen backup. An empty result stands for a cancel, for no backups
// or for a folder that could not be had; the last two have been told to the user already, so
// RestoreDatabase_Execute just stops.
std::string TBM::choose_backup_to_restore()
{
    if (!global_obj) return {};
    std::string folder;
    try {
        folder = global_obj->GetBackupFolder();
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return {};
    }
    const std::vector<std::string> names = project_backups(folder, global_obj->GetDatabaseFile());
    if (names.empty()) {
        message_box(dialog_kind::information, "There are no Backups to restore.");
        return {};
    }
    TdlgRestore dialog(names, this);
    if (run_modal_form(dialog) != QDialog::Accepted || dialog.selected().empty()) return {};
    return folder + "/" + dialog.selected();
}

void TBM::RestoreDatabase_Execute()
{
    if (!dm || !global_obj) return;
    const std::string chosen = choose_backup_to_restore();
    if (chosen.empty()) return;
    // The database is closed before its file is copied or replaced. The exits below therefore go
    // through ReopenDatabase, also when a copy fails.
    dm->CloseDatabase();
    const std::string database = global_obj->GetDatabaseFile();
    const dialog_result answer = message_dialog(
        dialog_kind::confirmation,
        "Would you like to save a copy of the current database before replacing it with:\r" + chosen,
        dialog_button::yes | dialog_button::no, dialog_result::yes);
    if (answer == dialog_result::yes) {
        // Without the safety copy the current database is not replaced.
        if (const io_error e = copy_file(database, safety_copy_name(chosen)); e) {
            show_io_error(e);
            ReopenDatabase();
            return;
        }
    }
    if (const io_error e = copy_file(chosen, database); e) show_io_error(e);
    ReopenDatabase();
}

void TBM::SaveAs_Execute()
{
    if (!dm) return;
    std::string file = bm_choose_save_file("Choose Database name to Save As",
                                           "Project databases (*.sqlite)|*.sqlite|All files (*.*)|*.*", "sqlite",
                                           project_folder());
    if (file.empty()) return;
    file = with_extension(file, ".sqlite");
    // This test has to come before the deletion below, which would otherwise remove the open
    // database. It follows with_extension so that it looks at the name that will be written.
    if (files_equivalent(file, dm->ConnectionString())) {
        message_box(dialog_kind::warning, "The database '" + file + "' is the open project database.");
        return;
    }
    std::error_code ec;
    if (fs::exists(file, ec)) {
        if (message_dialog(dialog_kind::confirmation, "The database '" + file + "' exists, delete it?",
                           dialog_button::ok | dialog_button::cancel, dialog_result::cancel) != dialog_result::ok)
            return;
        fs::remove(file, ec);
    }
    // No change of the project folder follows, so the copy is left beside the project and does not
    // become the current one.
    if (const io_error e = dm->BackupDatabase(file); e) show_io_error(e);
}

void TBM::RefreshDatabaseExecute()
{
    if (!dm) return;
    dm->CloseDatabase();
    ReopenDatabase();
}
