#pragma once
// Legal descriptions to coordinates with the land-grid table: SPOT_POINTS
// (one point per datasheet row), SPOT_LEASE (the four corners of the
// described part of the section), SPOT_WELLS (the enabled boreholes of
// the project), and LON_LAT_TO_UTM_BOREHOLES (boreholes from their
// longitude and latitude). A description is an aliquot part ("NE/SW",
// "NESW", "NE1/4 SW1/4"), a government lot ("L5") or two footage calls
// ("660 FNL, 1980 FWL", in feet from the section's lines).
#include <string>

class datasheet_grid;

// Output units: 1 longitude and latitude, 2 UTM metres, 3 UTM feet.
struct spot_options {
    std::string table;
    int units = 2;
    double x_offset = 0, y_offset = 0;
    int datum = 23, zone = 0;
    bool automatic_zone = true;
};

struct spot_columns {
    int range = 1, township = 2, section = 3, location = 4;
    int easting = 5, northing = 6;
    // SPOT_LEASE: x and y of the SW, NW, NE and SE corners.
    int corner[8] = {5, 6, 7, 8, 9, 10, 11, 12};
};

// True when the (upper-cased, blank-free) text holds an aliquot code.
bool has_aliquot_code(const std::string& text);
// The crossing of two footage calls in the corner quadrilateral (metres):
// false with the status line "Error: Lines do not intersect." when the
// lines do not cross, false when a call cannot be read.
bool footage_spot(const std::string& location, const double corners[8], bool lengthen, double& x, double& y);

// The rows written; rows without a record or a spot stay as they were.
int spot_points_from_land_grid(datasheet_grid& grid, const spot_options& options, const spot_columns& columns);
int spot_lease_from_land_grid(datasheet_grid& grid, const spot_options& options, const spot_columns& columns);
// The spot of one description by the last matching record.
bool spot_from_land_grid(const std::string& table, const std::string& range, const std::string& township,
                         const std::string& section, const std::string& location, int units, double x_offset,
                         double y_offset, int datum, int zone, bool automatic_zone, double& x, double& y);

void run_spot_points(datasheet_grid& grid);
void run_spot_lease(datasheet_grid& grid);
void locate_boreholes_from_land_grid();
void run_lon_lat_to_utm_boreholes();

void register_land_spot_routines();
