#include "boreholedb/commands.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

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
#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/project_dimensions.h"
#include "core/services.h"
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
    const double easting = c.r("LOCATE_BOREHOLE", "EASTING");
    const double northing = c.r("LOCATE_BOREHOLE", "NORTHING");
    std::string name;
    const int borehole = c(R::Tdm::FindNearestBorehole, true, name, easting, northing);
    if (borehole != 0 && c(R::qLocation::Locate, "BhId", borehole)) c.keep_current_row();
    return true;
}

bool branch_strat_fill(const command_call& c)
{
    if (!c.require(R::Tdm::FillStratigraphy, R::Tdm::CloseDatabase, R::Tdm::RefreshDatabase,
                   R::Tdm::CalculateXYZ))
        return false;
    std::vector<std::string> report;
    c(R::Tdm::FillStratigraphy, true, report);
    show_stratigraphy_report(report);
    c(R::Tdm::CloseDatabase);
    c(R::Tdm::RefreshDatabase);
    c(R::Tdm::CalculateXYZ, true);
    c.keep_current_row();
    return true;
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
        if (dm) report_io_error(dm->BackupDatabase(""), TErrorSeverity::error);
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
}

} // namespace

void register_boreholedb_commands()
{
    register_command_routines({
        {"LOCATE_HOLE", branch_locate_hole},
        {"STRAT_FILL", branch_strat_fill},
    });
    register_project_database_services();
    data_module_hooks().structure_faults = [](db_connection& db) { return TdmDict::StructureFaults(db); };
    // BM_LOC_2_GU: the borehole locations copied into the utilities datasheet.
    register_routine(R::TfrmEditGrid::load_locations,
                     [](datasheet_grid& grid, datasheet_column_kinds& kinds, int max_columns) {
                         const location_cells cells = copy_locations_to_datasheet(max_columns);
                         const int columns = cells.rows.empty() ? 1 : static_cast<int>(cells.rows[0].size());
                         if (grid.ColCount() < columns) grid.SetColCount(columns);
                         grid.SetRowCount(std::max(2, static_cast<int>(cells.rows.size())));
                         for (size_t r = 0; r < cells.rows.size(); ++r)
                             for (size_t c = 0; c < cells.rows[r].size(); ++c)
                                 grid.SetCell(static_cast<int>(c), static_cast<int>(r), cells.rows[r][c]);
                         for (int c : cells.symbol_columns)
                             if (c < static_cast<int>(kinds.size())) kinds[static_cast<size_t>(c)] = 5;
                         grid.Tag = 1;
                     });
}

void register_data_module_routines(Tdm& module)
{
    Tdm* m = &module;
    register_routine(R::Tdm::PostAllEdits, [m] { m->PostAllEdits(); });
    register_routine(R::Tdm::RefreshDatabase, [m] { return m->RefreshDatabase(); });
    register_routine(R::Tdm::CloseDatabase, [m] { m->CloseDatabase(); });
    register_routine(R::Tdm::ConnectionString, [m] { return m->ConnectionString(); });
    register_routine(R::Tdm::ADOConnection1, [m]() -> db_connection& { return m->ADOConnection1; });
    register_routine(R::Tdm::FindNearestBorehole, [m](bool enabled_only, std::string& name, double e, double n) {
        const int64_t borehole = m->FindNearestBorehole(enabled_only, name, e, n);
        return borehole < 0 ? 0 : static_cast<int>(borehole);
    });
    register_routine(R::Tdm::CalculateXYZ, [m](bool only_flagged_rows) { CalculateXYZ(*m, only_flagged_rows); });
    register_report_routines(module);
    db_record_set* list = &module.qLocation;
    register_routine(R::qLocation::Active, [list] { return list->active(); });
    register_routine(R::qLocation::GetBookmark, [list]() -> borehole_bookmark { return list->bookmark(); });
    register_routine(R::qLocation::GotoBookmark, [list](borehole_bookmark b) { return list->goto_bookmark(b); });
    register_routine(R::qLocation::First, [list] { list->first(); });
    register_routine(R::qLocation::DisableControls, [list] { list->disable_controls(); });
    register_routine(R::qLocation::EnableControls, [list] { list->enable_controls(); });
    register_routine(R::qLocation::Locate,
                     [list](const std::string& field, int value) { return list->locate(field, int64_t{value}); });
}

void unregister_data_module_routines()
{
    unregister_report_routines();
    for (const std::string_view name :
         {R::Tdm::PostAllEdits.name, R::Tdm::RefreshDatabase.name, R::Tdm::CloseDatabase.name,
          R::Tdm::ConnectionString.name, R::Tdm::ADOConnection1.name, R::Tdm::FindNearestBorehole.name,
          R::Tdm::CalculateXYZ.name, R::qLocation::Active.name,
          R::qLocation::GetBookmark.name, R::qLocation::GotoBookmark.name, R::qLocation::First.name,
          R::qLocation::DisableControls.name, R::qLocation::EnableControls.name, R::qLocation::Locate.name})
        unregister_routine(name);
}
