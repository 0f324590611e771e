// The Borehole Manager's data checks and reports: the structure check,
// the data-integrity checks, the total-depth check and adjustment, the
// statistics, the borehole summary, the closest borehole, the XYZ
// computation, the project limits and enabling or disabling every
// borehole. And the frame's actions for these and the project commands.
#include <QAction>
#include <QTabWidget>

#include <stdexcept>

#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/database_reports.h"
#include "boreholemanager/data_checks.h"
#include "boreholemanager/project_maintenance.h"
#include "boreholemanager/routine_ids.h"
#include "boreholemanager/ui/bh_file_import_dialog.h"
#include "boreholemanager/ui/borehole_manager_frame.h"
#include "boreholedb/db_sheets.h"
#include "boreholemanager/ui/reference_point_dialog.h"
#include "commands/ui/tree_form.h"
#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/ui/status_form.h"
#include "core/ui/text_report_window.h"
#include "platform/database.h"
#include "platform/record_set.h"
#include "platform/safe_file_write.h"

namespace {

// The busy cursor for the life of the scope.
struct busy_scope {
    busy_scope() { begin_busy(); }
    ~busy_scope() { end_busy(); }
    // A copy would call end_busy a second time for a single begin_busy, so copying is ruled out.
    // The destructor also ends the busy state when a scope is left by a return or an exception.
    busy_scope(const busy_scope&) = delete;
    busy_scope& operator=(const busy_scope&) = delete;
};

// A show_menu_options hook, when one is set, answers in place of the program's own options form. A
// false result makes CheckDatabaseFull_Execute skip the checks and the report.
bool menu_confirmed(const std::string& menu)
{
    if (const auto& show = boreholemanager_hooks().show_menu_options) return show(menu);
    return show_menu_options(menu);
}

// Without a settings store the caller's default decides. In CheckDatabaseFull_Execute that means
// the checks run and FIXTD stays off, so total depths are compared but not changed.
bool integrity_option(const char* key, bool default_value)
{
    return settings_store ? settings_store->read_bool("DATA_INTEGRITY", key, default_value) : default_value;
}

// Writes the lines into the project folder under the name and shows the
// file in the program's own report window, which needs no desktop program
// (a command file's run leaves it for its user without showing it).
void save_and_open_report(const std::vector<std::string>& lines, const std::string& name, const std::string& title)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    const std::string file = project_folder() + "/" + name;
    // An empty string from write_file_safely means success. Otherwise it is the reason for the
    // message, and the report window is not opened on a file that may be missing or stale.
    const std::string failure = write_file_safely(file, text);
    if (!failure.empty()) {
        message_box(dialog_kind::error, "Cannot create file \"" + file + "\". " + failure);
        return;
    }
    if (batch_mode) return;
    show_text_report(title, file);
}

} // namespace

void TBM::CheckDatabase_Execute()
{
    if (!dm) return;
    {
        // The inner scope ends the busy cursor before the database is closed and reopened below.
        busy_scope busy;
        const std::vector<std::string> report = TdmDict::CheckDatabaseStructure(dm->connection());
        save_and_open_report(report, "Untitled.txt", "Check Database Integrity");
    }
    dm->CloseDatabase();
    ReopenDatabase();
}

void TBM::CheckDatabaseFull_Execute()
{
    if (!dm) return;
    try {
        busy_scope busy;
        // The switches are read one by one after the menu has been confirmed, not before it is
        // shown.
        if (menu_confirmed("DATA_INTEGRITY")) {
            std::vector<std::string> report;
            // This check replaces the whole report instead of appending to it, so it has to stay
            // the first one to fill it. The lines of the later checks go behind its own.
            if (integrity_option("DBSTRUCT", true)) report = TdmDict::CheckDatabaseStructure(dm->connection());
            // The XYZ computation has no switch of its own here: once the menu is confirmed it
            // runs, ahead of the checks that follow.
            CalculateXYZ(*dm, true);
            if (integrity_option("CHKTD", true)) CheckTotalDepths(report, integrity_option("FIXTD", false));
            if (integrity_option("STRAT", true)) CheckStratigraphyOrder(*dm, report);
            if (integrity_option("DUPIDATA", true)) ReportDuplicateIntervals(*dm, report);
            if (integrity_option("DUPPDATA", true)) ReportDuplicatePoints(*dm, report);
            save_and_open_report(report, "Untitled.txt", "Check Database Integrity");
        }
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
    // Reached after a cancelled menu and after a caught exception as well, so the database is
    // closed and reopened in those cases too.
    dm->CloseDatabase();
    ReopenDatabase();
}

namespace {

// The tables of the frame's database sheets, hidden tabs included, in
// page order.
std::vector<total_depth_sheet> depth_sheets(const TBM& frame)
{
    std::vector<total_depth_sheet> sheets;
    for (int page = 0; page < frame.PageControl1->count(); ++page) {
        TAbstractDbWex* sheet = frame.page_sheet(page);
        // Pages without a sheet, and below them sheets without a table name, add nothing to the
        // list.
        if (!sheet) continue;
        total_depth_sheet s;
        s.table = sheet->TableName;
        if (s.table.empty()) continue;
        db_record_set* data = sheet->DataSet;
        // An active data set answers from its own field list. For a sheet that is not open, the
        // column names are asked of the database, where the name must be spelled exactly "Depth".
        // A table without the column still goes into the list, with the flag telling the
        // difference.
        if (data && data->active()) {
            s.has_depth_field = data->field_index("Depth") >= 0;
        } else if (dm) {
            for (const std::string& c : dm->connection().column_names(s.table))
                if (c == "Depth") s.has_depth_field = true;
        }
        sheets.push_back(s);
    }
    return sheets;
}

} // namespace

// Appends one line for each change that check_total_depths returns and then the problems it noted,
// leaving the lines already in the report ahead of them. With fix false the same lines are made,
// but the flag is passed on to ask for no correction. Exceptions are not caught here;
// CheckDatabaseFull_Execute shows them.
void TBM::CheckTotalDepths(std::vector<std::string>& report, bool fix)
{
    if (!dm) return;
    std::vector<std::string> problems;
    for (const total_depth_change& c : check_total_depths(*dm, depth_sheets(*this), fix, problems))
        report.push_back(total_depth_report_line(c));
    report.insert(report.end(), problems.begin(), problems.end());
}

// Unlike CheckTotalDepths this asks for the correction each time. The showReport flag decides only
// whether the outcome is told, not whether the work is done.
void TBM::AdjustTotalDepths(bool showReport)
{
    if (!dm) return;
    std::vector<std::string> lines, problems;
    try {
        for (const total_depth_change& c : check_total_depths(*dm, depth_sheets(*this), true, problems))
            lines.push_back(total_depth_update_line(c));
    } catch (const std::exception& e) {
        // An exception becomes a problem line, so it is told in the report and not in a message
        // box of its own.
        problems.push_back(e.what());
    }
    if (!showReport) return;
    lines.insert(lines.end(), problems.begin(), problems.end());
    // The problems have been added to lines by now, so this message appears only when there was
    // neither a change nor a problem to tell.
    if (lines.empty()) {
        message_box(dialog_kind::information, "No change to a 'Total Depth' value was necessary.");
        return;
    }
    // The heading and a blank line go in front last, since the test for emptiness above would
    // otherwise never hold. One change gives a file of three lines: "Results:", an empty one and
    // the change.
    lines.insert(lines.begin(), {"Results:", ""});
    save_and_open_report(lines, "untitled.txt", "Total Depths");
}

void TBM::Statistics_Execute()
{
    if (!dm) return;
    try {
        // The report is built completely before the file is written, so an exception while
        // building it leaves an earlier Statistics.txt as it was.
        save_and_open_report(StatisticsReport(*dm), "Statistics.txt", "Database Statistics");
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
}

void TBM::BhSummary_Execute()
{
    // The fields read below belong to the current borehole, so an open table without rows ends the
    // command as a closed one does.
    if (!dm || !dm->qLocation.active() || dm->qLocation.empty()) return;
    // A borehole whose coordinates could not be recomputed (told already)
    // gets no summary of the stale ones.
    if (dm->qLocation.field("NeedXYZCalc").as_boolean() && CalculateXYZ(*dm, false).failed()) return;
    try {
        std::vector<std::string> report;
        BoreholeReport(*dm, summary_fields(location_field_definitions()), report);
        save_and_open_report(report, "Untitled.Txt", "Borehole Summary");
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
}

void TBM::ClosestPoint_Execute()
{
    if (!dm || !dm->qLocation.active()) return;
    TdlgNorthEast dialog(this);
    // The dialog starts from the current borehole's Easting and Northing, or from 0 and 0 when the
    // table has no rows.
    double east = dm->qLocation.empty() ? 0 : dm->qLocation.field("Easting").as_real();
    double north = dm->qLocation.empty() ? 0 : dm->qLocation.field("Northing").as_real();
    if (!ask_reference_point(dialog, east, north)) return;
    std::string name;
    const int64_t found = dm->FindNearestBorehole(false, name, east, north);
    // A result of 0 or less counts as nothing found. The list and the borehole's data are
    // refreshed only once the row has been located, because they follow the current row of
    // qLocation.
    if (found > 0 && dm->qLocation.locate("BhId", found)) {
        refresh_borehole_list();
        dsBoreholeDataChange();
    }
}

void TBM::CalculateXYZValues_Execute()
{
    if (dm) CalculateXYZ(*dm, false);
}

void TBM::CalculateXYZValuesCurrent_Execute()
{
    if (!dm || !dm->qLocation.active() || dm->qLocation.empty()) return;
    // The busy state is begun and ended by hand here. The catch below does not return, so a caught
    // exception still reaches the lines that close the status form, set the monitor to done and
    // end the busy state.
    begin_busy();
    // The id is kept because closing the database loses the current row; after the reopen it leads
    // back to the same borehole.
    const int64_t borehole = dm->qLocation.field("BhId").as_integer();
    try {
        show_status_form("Calculating XYZ Values");
        CalculateBoreholeXYZ(*dm, borehole, nullptr);
        dm->CloseDatabase();
        // If the reopen fails or the borehole is not found again, there is no row to show and the
        // refresh is left out.
        if (ReopenDatabase() && dm->qLocation.locate("BhId", borehole)) {
            refresh_borehole_list();
            dsBoreholeDataChange();
        }
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
    close_status_form();
    if (current_status_monitor) current_status_monitor->SetState(TStatusState::done);
    end_busy();
}

void TBM::SetProjLimits_Execute()
{
    if (!dm) return;
    try {
        dm->SetProjectLimits();
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
}

void TBM::enable_all_Execute()
{
    if (dm) dm->EnableAllBoreholes(true);
}

void TBM::disable_all_Execute()
{
    if (dm) dm->EnableAllBoreholes(false);
}

// Finds the action by the object name that create_maintenance_actions gave it. An unknown name
// gives null, so a caller has to test the result.
QAction* TBM::maintenance_action(const std::string& name) const
{
    return findChild<QAction*>(QString::fromStdString(name));
}

void TBM::create_maintenance_actions()
{
    struct action_row {
        const char* name;
        const char* caption;
        void (TBM::*handler)();
    };
    // A row fits a command that is a member of the frame without arguments or result. The two
    // actions after the loop do not: import_bh_files is not a member, and AdjustTotalDepths needs
    // its flag. The first text is the object name that maintenance_action looks for, so changing
    // it breaks the lookup by the old name.
    const action_row rows[] = {
        {"new_project_", "New Project...", &TBM::CreateEmptyDB_Execute},
        {"Backup_", "Backup Database", &TBM::Backup_Execute},
        {"RestoreDatabase_", "Restore Database...", &TBM::RestoreDatabase_Execute},
        {"RefreshDatabase", "Refresh Database", &TBM::RefreshDatabaseExecute},
        {"CheckDatabase_", "Check Database Structure", &TBM::CheckDatabase_Execute},
        {"CheckData_", "Check Data Integrity...", &TBM::CheckDatabaseFull_Execute},
        {"Statistics_", "Database Statistics", &TBM::Statistics_Execute},
        {"BhSummary_", "Borehole Summary", &TBM::BhSummary_Execute},
        {"ClosestPoint_", "Find Closest Borehole...", &TBM::ClosestPoint_Execute},
        {"CalculateXYZValues_", "Calculate XYZ Values (All)", &TBM::CalculateXYZValues_Execute},
        {"CalculateXYZValuesCurrent_", "Calculate XYZ Values (Current)", &TBM::CalculateXYZValuesCurrent_Execute},
        {"SetProjLimits_", "Set Project Dimensions from Boreholes", &TBM::SetProjLimits_Execute},
        {"enable_all_", "Enable All Boreholes", &TBM::enable_all_Execute},
        {"disable_all_", "Disable All Boreholes", &TBM::disable_all_Execute},
        {"import_las_", "Import LAS File...", &TBM::RunLasImport},
        {"import_bulk_las_", "Bulk Import LAS Files...", &TBM::RunLasBulkImport},
        {"export_bh_", "Export BH Files...", &TBM::export_bh_Execute},
        {"export_xml_", "Export Database as XML...", &TBM::export_xml_Execute},
    };
    for (const action_row& row : rows) {
        // The frame is the parent: it deletes the action, and findChild can reach it.
        auto* action = new QAction(row.caption, this);
        action->setObjectName(row.name);
        // The member pointer is copied for the lambda, because the row and the table are gone by
        // the time the action is triggered.
        const auto handler = row.handler;
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        addAction(action);
    }
    auto* import_bh = new QAction("Import BH Files...", this);
    import_bh->setObjectName("import_bh_");
    connect(import_bh, &QAction::triggered, this, [] { import_bh_files(); });
    addAction(import_bh);
    auto* adjust = new QAction("Adjust Total Depths", this);
    adjust->setObjectName("AdjustTDs_");
    connect(adjust, &QAction::triggered, this, [this] { AdjustTotalDepths(true); });
    addAction(adjust);
}

// The registered lambdas hold this frame's pointer, so the registration has to be taken back with
// on false before the frame is destroyed. The AdjustTotalDepths routine hands its flag through, so
// a caller can have the depths adjusted without a report, while the menu action passes true.
void TBM::register_maintenance_routines(bool on)
{
    namespace R = routine::TBM;
    if (!on) {
        register_routine(R::AdjustTotalDepths, nullptr);
        register_routine(R::BhSummary_Execute, nullptr);
        return;
    }
    register_routine(R::AdjustTotalDepths, [this](bool report) { AdjustTotalDepths(report); });
    register_routine(R::BhSummary_Execute, [this] { BhSummary_Execute(); });
}
