#pragma once
// The options of the reference-table editor's land-grid items, read in
// one pass when the item's options are confirmed and handed to the
// import or the interpolation, which read no setting themselves. The
// table "land grid items" names every key.
#include <string>

#include "hydrosurvey/land_grid.h"

// LAND_IMPORT: the source file, its format and the filter, with the LAND
// limits.
struct land_import_request {
    std::string file;
    land_import_options options;
};
land_import_request read_land_import_options();

// LAND_INTERPOLATE: the reference township (signed: range west and
// township south negative) and its corner, the UTM datum and zone, and
// the LAND limits.
ideal_grid_options read_land_interpolate_options();
