#pragma once
// The project data module and the borehole list.
// The ids of the program routines this folder builds and registers at
// start-up, and the records their signatures take.
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/io_error.h"

namespace routine {

namespace Tdm {
inline constexpr plain_routine CloseDatabase{"Tdm.CloseDatabase"};
// A failing borehole is told as the run goes on; the outcome is then a
// failure that has been told.
inline constexpr routine_id<io_error(bool only_flagged_rows)> CalculateXYZ{"Tdm.CalculateXYZ"};
// The BhId of the nearest (enabled) borehole, 0 when there is none.
inline constexpr routine_id<int(bool enabled_only, std::string& name, double easting, double northing)>
    FindNearestBorehole{"Tdm.FindNearestBorehole"};
// The failure of a statement the database refuses.
inline constexpr routine_id<io_error(bool report, std::vector<std::string>& report_lines)> FillStratigraphy{
    "Tdm.FillStratigraphy"};
inline constexpr routine_id<std::string()> ConnectionString{"Tdm.ConnectionString"};
inline constexpr routine_id<db_connection&()> ADOConnection1{"Tdm.ADOConnection1"};
}
namespace qLocation {
inline constexpr routine_id<bool(const std::string& field, int value)> Locate{"qLocation.Locate"};
}
namespace TfrmEditGrid {
// The failure when the borehole list cannot be read; the grid is then
// left as it was.
inline constexpr routine_id<io_error(datasheet_grid& grid, datasheet_column_kinds& kinds, int max_columns)>
    load_locations{"TfrmEditGrid.load_locations"};
}

} // namespace routine
