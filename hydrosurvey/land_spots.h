#pragma once
// Legal descriptions to coordinates with the land-grid table: SPOT_POINTS
// (one point per datasheet row), SPOT_LEASE (the four corners of the
// described part of the section), SPOT_WELLS (the enabled boreholes of
// the project), and LON_LAT_TO_UTM_BOREHOLES (boreholes from their
// longitude and latitude). A description is an aliquot part ("NE/SW",
// "NESW", "NE1/4 SW1/4"), a government lot ("L5") or two footage calls
// ("660 FNL, 1980 FWL", in feet from the section's lines).
#include <string>

#include "core/io_error.h"
#include "hydrosurvey/hydro_options.h"

class datasheet_grid;
class run_context;

// True when the (upper-cased, blank-free) text holds an aliquot code.
bool has_aliquot_code(const std::string& text);
// The crossing of two footage calls in the corner quadrilateral (metres):
// false with the status line "Error: Lines do not intersect." when the
// lines do not cross, false when a call cannot be read.
bool footage_spot(const std::string& location, const double corners[8], bool lengthen, double& x, double& y,
                  run_context& context);

// The rows written; rows without a record or a spot stay as they were. The
// table's read error fails them.
io_result<int> spot_points_from_land_grid(datasheet_grid& grid, const spot_options& options,
                                          const spot_columns& columns, run_context& context);
io_result<int> spot_lease_from_land_grid(datasheet_grid& grid, const spot_options& options,
                                         const spot_columns& columns, run_context& context);

// SPOT_WELLS: the enabled boreholes placed by the table's last record of
// their range, township and section; those without a spot are named in
// the log. Fails without a project database or with the table's error.
io_error locate_boreholes_from_land_grid(const spot_options& options, run_context& context);
// LON_LAT_TO_UTM_BOREHOLES: fails without a project database.
io_error run_lon_lat_to_utm_boreholes(const utm_options& options, run_context& context);

void register_land_spot_routines();
