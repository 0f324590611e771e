#include "boreholedb/commands.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "boreholedb/borehole_options.h"
#include "boreholedb/borehole_queries.h"
#include "boreholedb/computed_coordinates.h"
#include "boreholedb/database_reports.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/edit_grid.h"
#include "boreholedb/project_dimensions.h"
#include "boreholedb/routine_ids.h"
#include "commands/command_services.h"
#include "commands/command_table.h"
#include "commands/kcl_processor.h"
#include "commands/strat_type_cache.h"
#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/status.h"
#include "platform/safe_file_write.h"
#include "plotfile/plot_services.h"

namespace R = routine;

namespace {

// The report of a stratigraphy fill: the changes are written to a text
// file in the project folder and opened (a command file's run leaves the
// file for its user without opening it); no change is said so.
void show_stratigraphy_report(const std::vector<std::string>& report)
{
    if (report.empty()) {
        if (!batch_mode) message_box(dialog_kind::information, "No change to the stratigraphy was made.");
        return;
    }
    std::string text;
    for (const std::string& line : report) text += line + "\n";
    const std::string file = project_folder() + "/Untitled.txt";
    const std::string failure = write_file_safely(file, text);
    if (!failure.empty()) {
        message_box(dialog_kind::error, "Cannot create file \"" + file + "\". " + failure);
        return;
    }
    if (batch_mode) return;
    if (const auto* open = find_routine(R::open_with_shell)) (*open)(file);
}

bool branch_locate_hole(const command_call& c)
{
    if (!c.require(R::Tdm::FindNearestBorehole, R::qLocation::Locate)) return false;
    const locate_borehole_options options = read_locate_borehole_options();
    std::string name;
    const int borehole = c(R::Tdm::FindNearestBorehole, true, name, options.easting, options.northing);
    if (borehole != 0 && c(R::qLocation::Locate, "BhId", borehole)) c.keep_current_row();
    return true;
}

bool branch_strat_fill(const command_call& c)
{
    if (!c.require(R::Tdm::FillStratigraphy, R::Tdm::CloseDatabase, R::Tdm::RefreshDatabase,
                   R::Tdm::CalculateXYZ))
        return false;
    std::vector<std::string> report;
    if (const io_error filled = c(R::Tdm::FillStratigraphy, true, report); filled.failed()) {
        // The database refused a statement: the command ends with its
        // reason on the error screen, the layers added before it kept.
        program_run_context().numbered_error(0, c.name() + ": " + filled.text);
        return take_routine_outcome(false);
    }
    show_stratigraphy_report(report);
    c(R::Tdm::CloseDatabase);
    c(R::Tdm::RefreshDatabase);
    const bool computed = take_routine_outcome(c(R::Tdm::CalculateXYZ, true));
    c.keep_current_row();
    return computed;
}

// What the command files, the project dimensions and the plot writers
// read of the project database.
void register_project_database_services()
{
    kcl_services& kcl = command_hooks().kcl;
    kcl.execute_sql = [](const std::string& sql, std::string& message) {
        if (dm) return dm->ExecuteSql(sql, message);
        message = "no project database is open";
        return false;
    };
    kcl.backup_database = [] {
        if (!dm) return false;
        const io_error failure = dm->BackupDatabase("");
        report_io_error(failure, TErrorSeverity::error);
        return !failure;
    };
    kcl.close_database = [] {
        if (Tdm* m = current_data_module()) m->CloseDatabase();
    };
    project_dimensions_services& dimensions = core_hooks().project_dimensions;
    dimensions.borehole_extents = [](bool all, xyz_point& min, xyz_point& max) {
        if (!dm) return;
        try {
            xyz_point low, high;
            dm->GetProjectExtents(high, low, all ? 1 : 0);
            min = low;
            max = high;
        } catch (const std::exception& e) {
            show_io_error({io_error_code::cannot_read, e.what()});
        }
    };
    dimensions.borehole_locations = [] {
        try {
            return dm ? borehole_location_rows(*dm) : std::vector<borehole_location>{};
        } catch (const std::exception& e) {
            show_io_error({io_error_code::cannot_read, e.what()});
            return std::vector<borehole_location>{};
        }
    };
    plot_hooks().project.diagram_size = [] { return project_diagram_size(); };
    // The names that the options dialogs show for an I-Data or P-Data
    // type item; a type the project does not hold shows no name.
    const auto type_name = [](bool interval, int id) {
        std::string name;
        try {
            if (Tdm* m = current_data_module()) interval ? m->GetIntervalTypeName(id, name) : m->GetPointTypeName(id, name);
        } catch (const std::exception& e) {
            show_io_error({io_error_code::cannot_read, e.what()});
        }
        return name;
    };
    command_hooks().option_names.interval_type_name = [type_name](int id) { return type_name(true, id); };
    command_hooks().option_names.point_type_name = [type_name](int id) { return type_name(false, id); };
    command_hooks().strat_types = [] {
        try {
            return dm ? strat_type_records(*dm) : std::vector<StratTypeRecord>{};
        } catch (const std::exception& e) {
            show_io_error({io_error_code::cannot_read, e.what()});
            return std::vector<StratTypeRecord>{};
        }
    };
}

} // namespace

io_error CalculateXYZ(Tdm& data, bool only_flagged)
{
    // The progress window over a monitor reset for the run (a Cancel left
    // from an earlier job does not stop this one), closed and marked done
    // once the database is re-opened.
    const xyz_calculation_services& hooks = xyz_calculation_hooks();
    xyz_run_frame frame;
    frame.begin = [&hooks] {
        if (hooks.show_progress_window) hooks.show_progress_window("Calculating XYZ Values");
        if (current_status_monitor) current_status_monitor->SetState(TStatusState::reset);
    };
    frame.end = [&hooks] {
        if (hooks.close_progress_window) hooks.close_progress_window();
        status_done();
    };
    return calculate_xyz(data, only_flagged, program_run_context(), frame);
}

void register_boreholedb_commands()
{
    register_command_routines({
        {"LOCATE_HOLE", branch_locate_hole},
        {"STRAT_FILL", branch_strat_fill},
    });
    register_project_database_services();
    register_data_module_services();
    // BM_LOC_2_GU: the borehole locations copied into the utilities datasheet.
    register_routine(R::TfrmEditGrid::load_locations,
                     [](datasheet_grid& grid, datasheet_column_kinds& kinds, int max_columns) -> io_error {
                         const io_result<location_cells> read = copy_locations_to_datasheet(max_columns);
                         if (!read.ok()) return read.error;
                         const location_cells& cells = read.value;
                         const int columns = cells.rows.empty() ? 1 : static_cast<int>(cells.rows[0].size());
                         if (grid.ColCount() < columns) grid.SetColCount(columns);
                         grid.SetRowCount(std::max(2, static_cast<int>(cells.rows.size())));
                         for (size_t r = 0; r < cells.rows.size(); ++r)
                             for (size_t c = 0; c < cells.rows[r].size(); ++c)
                                 grid.SetCell(static_cast<int>(c), static_cast<int>(r), cells.rows[r][c]);
                         for (int c : cells.symbol_columns)
                             if (c < static_cast<int>(kinds.size())) kinds[static_cast<size_t>(c)] = 5;
                         grid.Tag = 1;
                         return {};
                     });
}

void register_data_module_services()
{
    // Each service acts on the module in use; while there is none it does
    // what an empty service did: nothing opens, is made, saved or found.
    project_database_services& hooks = core_hooks().project_database;
    // The project object asks for a database by name and is told only
    // whether it opened: a failure is reported here, on its behalf.
    hooks.open_database = [](const std::string& file) {
        Tdm* m = current_data_module();
        if (!m) return false;
        const io_error failure = m->OpenDatabase(file);
        report_io_error(failure, TErrorSeverity::error);
        return !failure;
    };
    hooks.create_database = [](const std::string& file) {
        return current_data_module() ? TdmDict::CreateDatabase(file) : std::string{};
    };
    hooks.check_database_structure = [](const std::string& file) {
        db_connection repair;
        if (!current_data_module() || !repair.open(file, db_connection::open_mode::existing))
            return std::vector<std::string>{};
        return TdmDict::CheckDatabaseStructure(repair);
    };
    hooks.save_project_dimensions = [] {
        if (current_data_module()) save_project_dimensions();
    };
    core_hooks().project_dimensions.current = []() -> project_dimension_values* {
        return current_data_module() ? project_data.get() : nullptr;
    };

    // The program routines of the module and its borehole list. Without a
    // module there is nothing to post, close or refresh, no database is
    // named and the borehole list is closed.
    register_routine(R::Tdm::PostAllEdits, [] {
        if (Tdm* m = current_data_module()) m->PostAllEdits();
    });
    register_routine(R::Tdm::RefreshDatabase, [] {
        Tdm* m = current_data_module();
        return m ? m->RefreshDatabase() : 0;
    });
    register_routine(R::Tdm::ChangeCounter, [] {
        const Tdm* m = current_data_module();
        return m ? m->ChangeCounter() : int64_t{-1};
    });
    register_routine(R::Tdm::RefreshAfterWrites, [](int64_t counter_before) {
        Tdm* m = current_data_module();
        return m ? m->RefreshAfterWrites(counter_before) : 0;
    });
    register_routine(R::Tdm::CloseDatabase, [] {
        if (Tdm* m = current_data_module()) m->CloseDatabase();
    });
    register_routine(R::Tdm::ConnectionString, [] {
        Tdm* m = current_data_module();
        return m ? m->ConnectionString() : std::string{};
    });
    register_routine(R::Tdm::ADOConnection1, []() -> db_connection& {
        // A connection never opened: every statement on it fails.
        static db_connection none;
        Tdm* m = current_data_module();
        return m ? m->ADOConnection1 : none;
    });
    register_routine(R::Tdm::FindNearestBorehole, [](bool enabled_only, std::string& name, double e, double n) {
        Tdm* m = current_data_module();
        if (!m) return 0;
        const int64_t borehole = m->FindNearestBorehole(enabled_only, name, e, n);
        return borehole < 0 ? 0 : static_cast<int>(borehole);
    });
    register_routine(R::Tdm::CalculateXYZ, [](bool only_flagged_rows) {
        Tdm* m = current_data_module();
        return m ? CalculateXYZ(*m, only_flagged_rows) : io_error{};
    });
    register_report_routines();
    register_routine(R::qLocation::Active, [] {
        Tdm* m = current_data_module();
        return m && m->qLocation.active();
    });
    register_routine(R::qLocation::GetBookmark, []() -> borehole_bookmark {
        Tdm* m = current_data_module();
        return m ? m->qLocation.bookmark() : -1;
    });
    register_routine(R::qLocation::GotoBookmark, [](borehole_bookmark b) {
        Tdm* m = current_data_module();
        return m && m->qLocation.goto_bookmark(b);
    });
    register_routine(R::qLocation::First, [] {
        if (Tdm* m = current_data_module()) m->qLocation.first();
    });
    register_routine(R::qLocation::DisableControls, [] {
        if (Tdm* m = current_data_module()) m->qLocation.disable_controls();
    });
    register_routine(R::qLocation::EnableControls, [] {
        if (Tdm* m = current_data_module()) m->qLocation.enable_controls();
    });
    register_routine(R::qLocation::Locate, [](const std::string& field, int value) {
        Tdm* m = current_data_module();
        return m && m->qLocation.locate(field, int64_t{value});
    });
}
