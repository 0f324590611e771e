// The import and export runs of the Borehole Manager: the Data Converter
// form and its button, RunImport and RunExport around a command, the BH
// and XML exports, and the BH-file import dialog with import_bh_files.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>

#include "boreholemanager/commands.h"
#include "boreholemanager/project_maintenance.h"
#include "boreholemanager/routine_ids.h"
#include "boreholemanager/ui/bh_file_import_dialog.h"
#include "boreholemanager/ui/data_converter_form.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "platform/database.h"
#include "core/settings_store.h"
#include "core/ui/main_window.h"
#include "core/status.h"
#include "core/ui/ui_services.h"
#include "tests/boreholemanager/maintenance_test_support.h"
#include "tests/widgets/editor_test_support.h"
#include "widgets/folder_picker.h"

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

namespace {

// Fixture for the tests that start commands from a finished frame. SetUp fills the project with
// boreholes, calls make, and then registers the Borehole Manager's commands, so a test can go
// straight to the frame's run and export methods. Tests that replace the summary routine do so
// through command_does after this registration.
struct Runner : maintenance_test::ProjectFrame {
    void SetUp() override
    {
        ProjectFrame::SetUp();
        add_boreholes();
        make();
        register_boreholemanager_commands();
    }
    // The command BH_SUMMARY runs the routine given here in place of the
    // frame's summary.
    void command_does(std::function<void()> routine) { register_routine(routine::TBM::BhSummary_Execute, std::move(routine)); }
};

// Starts the command the way the form's timer does.
int start_on_timer(QDialog& form)
{
    // The cast to a reference throws std::bad_cast if some other dialog opens first, so a wrong
    // form fails the test instead of being driven by mistake.
    auto& load = dynamic_cast<TfrmLoad&>(form);
    EXPECT_EQ(load.windowTitle().toStdString(), "Data Converter");
    EXPECT_EQ(load.TheButton->text().toStdString(), "OK");
    // The timer must be armed when the form appears, but the test does not wait the 500 ms: it
    // calls the timer's slot itself.
    EXPECT_TRUE(load.Timer1->isActive());
    EXPECT_EQ(load.Timer1->interval(), 500);
    // The command runs inside this call, so the caption has already gone from OK to Exit on the
    // next check and result() is final when it is returned to the driver.
    load.Timer1Timer();
    EXPECT_EQ(load.TheButton->text().toStdString(), "Exit");
    return load.result();
}

TEST_F(Runner, ImportRunsDisconnectedAndReopensAfterASoftFailure)
{
    // Starting on another page gives the later check for LocationPage its meaning: the import has
    // to have moved there.
    frame->PageControl1->setCurrentIndex(frame->FindPageByCaption("Lithology"));
    // Starts as true so that a command that was never run fails the check below, which expects
    // false.
    bool connected = true;
    TStatusMonitor* monitor = nullptr;
    TStatusMonitor* form_monitor = nullptr;
    std::string button;
    command_does([&] {
        connected = dm->connection().is_open();
        monitor = current_status_monitor;
        // RunImport creates the form itself and the test gets no pointer to it, so the routine
        // looks for a visible TfrmLoad among the top-level windows while the command is running.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TfrmLoad*>(w); f && f->isVisible()) {
                form_monitor = f->monitor();
                button = f->TheButton->text().toStdString();
            }
        // This is the soft failure: the command reports an error and returns normally, without an
        // exception. The refresh and the reopened location query checked below must still follow.
        message_box(dialog_kind::error, "The import failed.");
    });
    message_scope messages;
    // Declines the backup question, which is why no backup file may exist at the end.
    messages.answer = dialog_result::no;
    TStatusMonitor* before = current_status_monitor;
    {
        editor_test::form_driver driver(start_on_timer);
        frame->RunImport("BH_SUMMARY", "Importing boreholes");
    }
    EXPECT_FALSE(connected) << "the command runs with the database disconnected";
    ASSERT_NE(form_monitor, nullptr);
    EXPECT_EQ(monitor, form_monitor) << "the form's own monitor is current while the command runs";
    EXPECT_EQ(button, "Cancel");
    EXPECT_EQ(current_status_monitor, before) << "the previous monitor is current again";
    // Stops the test here when nothing was asked, because the next line reads questions[0].
    ASSERT_GE(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text, "Before beginning this operation would you like to back up your database?");
    EXPECT_EQ(frame->PageControl1->currentWidget(), frame->LocationPage);
    EXPECT_TRUE(dm->qLocation.active());
    EXPECT_EQ(dm->qLocation.record_count(), 2);
    // The name repeats the project folder's own name and adds a three-digit number: for a folder
    // /t/P the file looked for is /t/P/Backup/P000.sqlite.
    EXPECT_FALSE(fs::exists(folder + "/Backup/" + fs::path(folder).filename().string() + "000.sqlite"));
}

TEST_F(Runner, ExportAsksNoBackupAndKeepsThePage)
{
    // The index is kept so the end of the test can compare against it; unlike an import, an export
    // has to leave the user on the same page.
    const int lithology = frame->FindPageByCaption("Lithology");
    frame->PageControl1->setCurrentIndex(lithology);
    int runs = 0;
    command_does([&] { ++runs; });
    message_scope messages;
    {
        editor_test::form_driver driver(start_on_timer);
        frame->RunExport("BH_SUMMARY", "Exporting");
    }
    // Exactly one run shows that the form's timer slot starts the command once and that closing
    // the form does not start it again.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(messages.questions.empty());
    EXPECT_EQ(frame->PageControl1->currentIndex(), lithology);
    EXPECT_TRUE(dm->qLocation.active());
}

TEST_F(Runner, CancelAsksAndKeepsRunningWhenDeclined)
{
    TfrmLoad form;
    // Puts the form in its running state without a command, so the Cancel button can be tested by
    // itself.
    form.SetCancelMode();
    EXPECT_EQ(form.TheButton->text().toStdString(), "Cancel");
    EXPECT_EQ(form.TheButton->toolTip().toStdString(), "Click here to cancel the current operation.");
    int answer = 0;
    // The hook reads answer by reference, so one hook serves both clicks: 0 declines the abort and
    // 1 confirms it.
    core_ui_hooks().confirm_abort_answer = [&] { return answer; };
    form.TheButton->click();
    EXPECT_EQ(form.monitor()->GetText(), "Abort cancelled.");
    // A declined abort leaves a text on the monitor but must not change its state to aborted,
    // since a running command would take that state as the order to stop.
    EXPECT_NE(form.monitor()->GetState(), TStatusState::aborted);
    answer = 1;
    form.TheButton->click();
    EXPECT_EQ(form.monitor()->GetState(), TStatusState::aborted);
    EXPECT_TRUE(status_aborted());
}

TEST_F(Runner, LasRunnersAreNotAvailableYet)
{
    frame->PageControl1->setCurrentIndex(frame->FindPageByCaption("Lithology"));
    message_scope messages;
    frame->maintenance_action("import_las_")->trigger();
    frame->maintenance_action("import_bulk_las_")->trigger();
    // The texts are compared as a whole list, so each action must give exactly one message, in the
    // order of the two triggers.
    EXPECT_EQ(messages.texts(), (strings{"The LAS import dialog is not available in this build.",
                                         "The LAS bulk importer is not available in this build."}));
    // The page changes to Location even though both imports are refused.
    EXPECT_EQ(frame->PageControl1->currentWidget(), frame->LocationPage);
}

TEST_F(Runner, BhExportIntoTheChosenFolder)
{
    const std::string target = test_env::make_folder("BhOut");
    std::string written_to, database_file;
    // Stands in for the writing of the files and records the two paths it is given, so the test
    // sees what export_bh_Execute passes on without any export taking place.
    boreholemanager_hooks().export_bh_files = [&](const std::string& file, const std::string& f) {
        database_file = file;
        written_to = f;
    };
    {
        editor_test::form_driver driver([&](QDialog& form) {
            auto& browser = dynamic_cast<TFolderBrowseDialog&>(form);
            browser.Browser->setDirectory(QString::fromStdString(target));
            return editor_test::press_ok(browser);
        });
        frame->export_bh_Execute();
    }
    EXPECT_EQ(written_to, fs::path(target).lexically_normal().string());
    // The folder has to arrive with its closing slash, whatever form the browser returned it in.
    EXPECT_EQ(written_to.back(), '/');
    EXPECT_EQ(database_file, database());
    // Emptied so that a call of the hook after the cancelled dialog would show up as a filled
    // string again.
    written_to.clear();
    editor_test::form_driver cancel(editor_test::press_cancel);
    frame->export_bh_Execute();
    EXPECT_TRUE(written_to.empty());
}

TEST_F(Runner, XmlExportValidatesAgainstItsSchema)
{
    const std::string out = test_env::make_folder("Xml");
    // The name is chosen with the wrong extension on purpose. The export replaces it, so data.txt
    // leads to data.xml, with the schema data.xsd beside it, and no data.txt appears.
    std::string chosen = out + "data.txt";
    // chosen is captured by reference, so the later steps change the answer of the save dialog by
    // assigning to it, without setting a new hook.
    boreholemanager_hooks().choose_save_file = [&](const std::string& title, const std::string& filter,
                                                   const std::string& extension, const std::string&) {
        EXPECT_EQ(title, "Select the file to save.");
        EXPECT_EQ(filter, "XML (*.xml)|*.xml|All files (*.*)|*.*");
        EXPECT_EQ(extension, "xml");
        return chosen;
    };
    message_scope messages;
    frame->export_xml_Execute();
    const std::string xml = out + "data.xml", xsd = out + "data.xsd";
    ASSERT_TRUE(fs::exists(xml));
    EXPECT_FALSE(fs::exists(out + "data.txt"));
    int status = 0;
    // The error stream is joined to the output so that the failure message below shows what
    // xmllint objected to. The tool has to be installed where the shell finds it; a status of 0
    // means the XML is valid against the schema.
    const std::string lint =
        test_env::command_output("xmllint --noout --schema '" + xsd + "' '" + xml + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
    EXPECT_NE(test_env::read_file(xml).find("Bravo"), std::string::npos);

    // An existing .xml and .xsd are each asked about: Cancel keeps them.
    test_env::write_file(xsd, "old schema");
    const std::string old_xml = test_env::read_file(xml);
    chosen = xml;
    // Cancel on the XML question ends the export at once, so there is one question although the
    // XSD file exists too.
    messages.answer = dialog_result::cancel;
    messages.questions.clear();
    frame->export_xml_Execute();
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text, "The XML file '" + xml + "' exists, delete it?");
    EXPECT_EQ(test_env::read_file(xml), old_xml);
    // With the XML file gone its question is skipped, and the export gets as far as asking about
    // the XSD file.
    fs::remove(xml);
    messages.questions.clear();
    frame->export_xml_Execute();
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text, "The XSD file '" + xsd + "' exists, delete it?");
    EXPECT_EQ(test_env::read_file(xsd), "old schema");
    // Both questions are settled before anything is written: keeping the old schema also means
    // that no new XML file appears.
    EXPECT_FALSE(fs::exists(xml));
    // A cancelled save dialog writes nothing.
    chosen.clear();
    frame->export_xml_Execute();
    EXPECT_FALSE(fs::exists(xml));
}

// ---- The BH-file import dialog ----

struct BhImport : maintenance_test::ProjectFrame {
    void SetUp() override
    {
        // Unlike Runner, this fixture does not call make, so these tests work on the open project
        // without asking for a frame.
        ProjectFrame::SetUp();
        add_boreholes();
        source = test_env::make_folder("BhFiles");
        // make_folder returns the path with a closing slash. It is dropped because the file names
        // below are joined with a slash of their own, and because the dialog's folder() is
        // compared with this string.
        source.pop_back();
        for (const char* f : {"/A.bh", "/B.bh"}) test_env::write_file(source + f, "x");
        // One hook answers both kinds of file choice and tells them apart by the title: borehole
        // files give the two fixed names, and a table gives whatever the test has put in picked,
        // which is an empty list by default.
        boreholemanager_hooks().choose_open_files = [this](const std::string& title, const std::string& filter,
                                                           const std::string& start, bool multiple, const std::string&) {
            titles.push_back(title);
            // Each choice has to start in the project folder, so a dialog made directly by a test
            // needs set_initial_folder before a button is pressed.
            EXPECT_EQ(start, folder);
            if (title == "Choose Borehole Files") {
                EXPECT_EQ(filter, "Borehole files (*.bh)|*.bh");
                EXPECT_TRUE(multiple);
                return strings{source + "/A.bh", source + "/B.bh"};
            }
            EXPECT_FALSE(multiple);
            return picked;
        };
    }
    // The dialog choosing A.bh and B.bh (and what set_up changes) then OK;
    // the Data Converter form started as its timer does.
    static int import_both_files(QDialog& form, const std::function<void(TdlgBHFileImport&)>& set_up)
    {
        // The driver calls this for each dialog that opens. The import dialog comes first and the
        // Data Converter form follows after OK, so the form is tested for by pointer and anything
        // else is taken to be the import dialog.
        if (auto* load = dynamic_cast<TfrmLoad*>(&form)) {
            load->Timer1Timer();
            return load->result();
        }
        auto& dialog = dynamic_cast<TdlgBHFileImport&>(form);
        dialog.btnChooseBH->click();
        // Runs after the files are chosen, which may fill the table edits, and before OK, which
        // stores the settings. An empty function leaves the dialog as it is.
        if (set_up) set_up(dialog);
        dialog.btnOk->click();
        return dialog.result();
    }
    std::string source;
    strings titles;
    strings picked;
};

TEST_F(BhImport, CancelWritesNoSettingAndStillRefreshes)
{
    bool imported = false;
    boreholemanager_hooks().import_bh_files = [&](const std::string&, const strings&) { return imported = true; };
    bool closed_meanwhile = false;
    editor_test::form_driver driver([&](QDialog& form) {
        // Looked at while the dialog is open, because the connection is open again by the time
        // import_bh_files returns.
        closed_meanwhile = !dm->connection().is_open();
        auto& dialog = dynamic_cast<TdlgBHFileImport&>(form);
        dialog.btnChooseBH->click();
        return editor_test::press_cancel(dialog);
    });
    import_bh_files();
    EXPECT_TRUE(closed_meanwhile);
    EXPECT_FALSE(imported);
    // Uses value_exists instead of reading values, since a read would return its default and could
    // not tell a missing entry from a stored one.
    for (const auto& [section, key] : {std::pair<const char*, const char*>{"TABLES", "LITHOLOGY_TABLE"},
                                       {"TABLES", "STRATIGRAPHY_TABLE"}, {"BM_EXCHANGE", "BH_IMPORT_FOLDER"},
                                       {"BM_EXCHANGE", "BH_IMPORT_DIMENSIONS"}, {"GENERAL", "NEGATIVE_BEHAVIOR"},
                                       {"GENERAL", "NEGATIVE_REPLACEMENT"}})
        EXPECT_FALSE(settings_store->value_exists(section, key)) << section << " " << key;
    EXPECT_TRUE(dm->qLocation.active());
    EXPECT_EQ(dm->qLocation.record_count(), 2);
}

TEST_F(BhImport, TheDimensionsAreOfferedWithTheImportedBoreholesOpen)
{
    // The question goes to the main window; its Yes opens the dimensions
    // form, whose scan reads the project's boreholes, and the window then
    // shows the dimensions.
    settings_store->write_bool("GENERAL", "CLEAN_DATA", false);
    settings_store->write_integer("GENERAL", "X_RESOLUTION", 10);
    settings_store->write_integer("GENERAL", "Y_RESOLUTION", 10);
    TOV window;
    boreholemanager_hooks().import_bh_files = [](const std::string& file, const strings&) {
        // The routine opens a connection of its own from the file name, because the project's
        // connection is closed during an import. It adds a third borehole, which the dimension
        // scan has to find.
        db_connection load;
        EXPECT_TRUE(load.open(file, db_connection::open_mode::existing));
        EXPECT_TRUE(load.execute("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled) "
                                 "VALUES (3, 'Charlie', 900, 800, 40, 60, 1)"));
        load.close();
        return true;
    };
    bool open_at_scan = false;
    strings names_at_scan;
    register_routine(routine::show_project_dimensions, [&] {
        // Records whether the project is open at this moment; the early return below keeps a
        // closed query from being read, so the test fails on a check instead.
        open_at_scan = dm->connection().is_open() && dm->qLocation.active();
        if (!open_at_scan) return;
        for (dm->qLocation.first(); !dm->qLocation.eof(); dm->qLocation.next())
            names_at_scan.push_back(dm->qLocation.field("Name").as_text());
    });
    // Unregisters the routine however the test ends, because the routine refers to locals of this
    // test.
    struct forget_form {
        ~forget_form() { unregister_routine(routine::show_project_dimensions.name); }
    } forget;
    message_scope messages;
    messages.answer = dialog_result::yes;
    editor_test::form_driver driver([](QDialog& form) { return import_both_files(form, nullptr); });
    import_bh_files();
    EXPECT_EQ(messages.texts(), (strings{"Database Load Complete",
                                         "Do you want to update the project dimensions based on this new data?"}));
    EXPECT_TRUE(open_at_scan);
    // Charlie in the list proves that the query was reopened after the import and does not show
    // the rows from before it.
    EXPECT_EQ(names_at_scan, (strings{"Alpha", "Bravo", "Charlie"}));
}

TEST_F(BhImport, TablesBesideTheFilesAndTheFocus)
{
    // Each case says which table files exist and which widget then gets the focus: the first empty
    // edit, Lithology before Stratigraphy, or the OK button when both are filled.
    struct focus_case {
        bool lithology, stratigraphy;
        const char* focus;
    };
    const focus_case cases[] = {
        {true, true, "btnOk"}, {true, false, "edtStratFile"}, {false, true, "edtLithFile"}, {false, false, "edtLithFile"}};
    for (const focus_case& c : cases) {
        // Clears what the previous case left behind; fs::remove returns false and does not throw
        // when the file is not there.
        fs::remove(source + "/Lithology.tab");
        fs::remove(source + "/Stratigraphy.tab");
        if (c.lithology) test_env::write_file(source + "/Lithology.tab", "x");
        if (c.stratigraphy) test_env::write_file(source + "/Stratigraphy.tab", "x");
        // A new dialog for each case, because an edit filled by one case would keep its text in
        // the next.
        TdlgBHFileImport dialog;
        dialog.set_initial_folder(folder);
        dialog.btnChooseBHClick();
        // The names are held without their folder: source + "/A.bh" is split into folder() and
        // "A.bh".
        EXPECT_EQ(dialog.file_names(), (strings{"A.bh", "B.bh"}));
        EXPECT_EQ(dialog.folder(), source);
        EXPECT_EQ(dialog.edtLithFile->text().toStdString(), c.lithology ? source + "/Lithology.tab" : "");
        EXPECT_EQ(dialog.edtStratFile->text().toStdString(), c.stratigraphy ? source + "/Stratigraphy.tab" : "");
        ASSERT_NE(dialog.focusWidget(), nullptr);
        EXPECT_EQ(dialog.focusWidget()->objectName().toStdString(), c.focus);
    }
    // A filled edit is never changed by a later choice.
    test_env::write_file(source + "/Lithology.tab", "x");
    test_env::write_file(source + "/Stratigraphy.tab", "x");
    TdlgBHFileImport dialog;
    dialog.set_initial_folder(folder);
    dialog.edtLithFile->setText("/elsewhere/Mine.tab");
    dialog.btnChooseBHClick();
    // The second choice also has to leave alone the Stratigraphy path that the first one filled
    // in.
    dialog.btnChooseBHClick();
    EXPECT_EQ(dialog.edtLithFile->text().toStdString(), "/elsewhere/Mine.tab");
    EXPECT_EQ(dialog.edtStratFile->text().toStdString(), source + "/Stratigraphy.tab");
    // Picking a table fills the other edit from its folder when empty.
    dialog.edtStratFile->clear();
    picked = {source + "/Lithology.tab"};
    // The edit of the table being picked is overwritten even though it holds text; the rule about
    // filled edits protects only the other one.
    dialog.btnPickLithClick();
    EXPECT_EQ(titles.back(), "Choose Lithology File");
    EXPECT_EQ(dialog.edtLithFile->text().toStdString(), source + "/Lithology.tab");
    EXPECT_EQ(dialog.edtStratFile->text().toStdString(), source + "/Stratigraphy.tab");
}

TEST_F(BhImport, NegativeValueSettings)
{
    // The value 2 selects rbReplace, and only with that choice are the new value's edit and label
    // enabled.
    settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR", 2);
    settings_store->write_float("GENERAL", "NEGATIVE_REPLACEMENT", -0.5);
    settings_store->write_bool("BM_EXCHANGE", "BH_IMPORT_DIMENSIONS", false);
    TdlgBHFileImport dialog;
    EXPECT_TRUE(dialog.rbReplace->isChecked());
    EXPECT_TRUE(dialog.edtNewValue->isEnabled());
    EXPECT_TRUE(dialog.lblNewValue->isEnabled());
    EXPECT_FALSE(dialog.cbxImportDimensions->isChecked());
    EXPECT_EQ(dialog.edtNewValue->text().toStdString(), "-0.5");
    // Changing the choice by hand must update the edit and its label at once, not just when the
    // dialog is built.
    dialog.rbInclude->setChecked(true);
    EXPECT_FALSE(dialog.edtNewValue->isEnabled());
    EXPECT_FALSE(dialog.lblNewValue->isEnabled());
    // A number that matches no choice leaves all three buttons unchecked; it does not fall back to
    // one of them.
    settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR", 7);
    TdlgBHFileImport none;
    EXPECT_FALSE(none.rbInclude->isChecked() || none.rbDiscard->isChecked() || none.rbReplace->isChecked());
}

TEST_F(BhImport, OkWithoutFilesKeepsTheDialogOpen)
{
    message_scope messages;
    TdlgBHFileImport dialog;
    // The dialog must be shown first, otherwise the check that it is still visible after OK would
    // fail whatever OK does.
    dialog.show();
    dialog.btnOk->click();
    EXPECT_EQ(messages.texts(), strings{"No Boreholes were selected."});
    EXPECT_EQ(messages.messages[0].first, dialog_kind::error);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.btnChooseBH);
    EXPECT_FALSE(settings_store->value_exists("BM_EXCHANGE", "BH_IMPORT_FOLDER"));
}

TEST_F(BhImport, OkStoresTheSettingsAndRunsTheImport)
{
    test_env::write_file(source + "/Lithology.tab", "x");
    std::string into;
    strings files;
    bool connected = true;
    boreholemanager_hooks().import_bh_files = [&](const std::string& file, const strings& names) {
        into = file;
        files = names;
        connected = dm->connection().is_open();
        EXPECT_EQ(current_status_monitor->GetText(), "Saving to database tables");
        return true;
    };
    message_scope messages(message_scope::batch_rule::collect_in_batch_mode);
    batch_mode = true;  // no dimension question
    // Puts the global batch_mode back however the test ends, so the tests after this one are not
    // run in batch mode.
    struct batch_off {
        ~batch_off() { batch_mode = false; }
    } off;
    editor_test::form_driver driver([](QDialog& form) {
        return import_both_files(form, [](TdlgBHFileImport& dialog) {
            dialog.cbxImportDimensions->setChecked(false);
            dialog.rbDiscard->setChecked(true);
        });
    });
    import_bh_files();
    // Two dialogs: the import dialog itself and the Data Converter form that runs the import.
    EXPECT_EQ(driver.opened(), 2);
    EXPECT_EQ(into, database());
    EXPECT_EQ(files, (strings{"A.bh", "B.bh"}));
    EXPECT_FALSE(connected);
    // The defaults in these reads differ from the expected values, so a setting that was not
    // written fails: "?" for a path, true for the unchecked dimensions and -1 for the behavior,
    // where rbDiscard is stored as 1.
    EXPECT_EQ(settings_store->read_string("TABLES", "LITHOLOGY_TABLE", "?"), source + "/Lithology.tab");
    EXPECT_EQ(settings_store->read_string("TABLES", "STRATIGRAPHY_TABLE", "?"), "");
    EXPECT_EQ(settings_store->read_string("BM_EXCHANGE", "BH_IMPORT_FOLDER", "?"), source);
    EXPECT_FALSE(settings_store->read_bool("BM_EXCHANGE", "BH_IMPORT_DIMENSIONS", true));
    EXPECT_EQ(settings_store->read_integer("GENERAL", "NEGATIVE_BEHAVIOR", -1), 1);
    EXPECT_EQ(messages.texts(), strings{"Database Load Complete"});
    EXPECT_TRUE(dm->qLocation.active());
}

} // namespace
