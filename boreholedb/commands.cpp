#include "boreholedb/commands.h"

#include <string>
#include <vector>

#include "boreholedb/computed_coordinates.h"
#include "boreholedb/database_reports.h"
#include "boreholedb/data_module.h"
#include "boreholedb/routine_ids.h"
#include "commands/command_table.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "platform/safe_file_write.h"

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

} // namespace

void register_boreholedb_commands()
{
    register_command_routines({
        {"LOCATE_HOLE", branch_locate_hole},
        {"STRAT_FILL", branch_strat_fill},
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
