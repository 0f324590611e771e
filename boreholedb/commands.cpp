#include "boreholedb/commands.h"

#include <string>
#include <vector>

#include "boreholedb/routine_ids.h"
#include "commands/command_table.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "platform/safe_file_write.h"

namespace R = routine;

namespace {

// The report of a stratigraphy fill: the changes are written to a text
// file and opened; no change is said so.
void show_stratigraphy_report(const std::vector<std::string>& report)
{
    if (report.empty()) {
        message_box(dialog_kind::information, "No change to the stratigraphy was made.");
        return;
    }
    std::string text;
    for (const std::string& line : report) text += line + "\n";
    const std::string file = user_folder + "Untitled.txt";
    const std::string failure = write_file_safely(file, text);
    if (!failure.empty()) {
        message_box(dialog_kind::error, "Cannot create file \"" + file + "\". " + failure);
        return;
    }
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
    if (!batch_mode) show_stratigraphy_report(report);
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
