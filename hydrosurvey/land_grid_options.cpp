/*
 * Turns stored settings into the option structs of the land import and the ideal-grid
 * interpolation. Each field table ties a section and key to a struct member and serves twice:
 * read_table fills the struct from it, and the registration lists the same keys as declared. A key
 * added to a field table is therefore both read and declared, with no second list to keep in step.
 * The LAND limits come from read_land_limits in both readers.
 */
#include "hydrosurvey/land_grid_options.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "commands/declared_options.h"

namespace {

// The keys as the settings hold them: the reference township unsigned,
// with its direction apart.
struct land_import_keys {
    std::string file;
    int32_t format = 0;
    bool filter = false;
};
constexpr option_field<land_import_keys> land_import_key_fields[] = {
    {"LAND_IMPORT", "SOURCE_FILE", &land_import_keys::file},
    {"LAND_IMPORT", "FORMAT", &land_import_keys::format},
    {"LAND_IMPORT", "FILTER", &land_import_keys::filter},
};

struct land_interpolate_keys {
    int32_t range = 1, township = 1;
    bool range_west = true, township_south = false;
    double longitude = 0, latitude = 0;
    int32_t datum = 23, zone = 0;
    bool automatic_zone = true;
};
constexpr option_field<land_interpolate_keys> land_interpolate_key_fields[] = {
    {"LAND_INTERPOLATE", "RANGE", &land_interpolate_keys::range},
    {"LAND_INTERPOLATE", "TOWNSHIP", &land_interpolate_keys::township},
    {"LAND_INTERPOLATE", "RANGE_WEST", &land_interpolate_keys::range_west},
    {"LAND_INTERPOLATE", "TOWNSHIP_SOUTH", &land_interpolate_keys::township_south},
    {"LAND_INTERPOLATE", "LONGITUDE", &land_interpolate_keys::longitude},
    {"LAND_INTERPOLATE", "LATITUDE", &land_interpolate_keys::latitude},
    {"GENERAL", "UTM_DATUM", &land_interpolate_keys::datum},
    {"GENERAL", "UTM_AUTOZONE", &land_interpolate_keys::automatic_zone},
    {"GENERAL", "UTM_ZONE", &land_interpolate_keys::zone},
};

// The LAND limits are the "hydrosurvey" table's.
const option_table_registration land_grid_item_tables("land grid items", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, land_import_key_fields);
    append_declared_keys(keys, land_interpolate_key_fields);
    return keys;
});

} // namespace

land_import_request read_land_import_options()
{
    const land_import_keys keys = read_table(land_import_key_fields);
    land_import_request request;
    request.file = keys.file;
    request.options.limits = read_land_limits();
    request.options.format = keys.format;
    request.options.filter = keys.filter;
    return request;
}

ideal_grid_options read_land_interpolate_options()
{
    ideal_grid_options o;
    o.limits = read_land_limits();
    const land_interpolate_keys keys = read_table(land_interpolate_key_fields);
    // Any sign in the stored numbers is dropped, so the direction flags alone decide it: RANGE 12
    // or -12 gives -12 with RANGE_WEST set and 12 with it clear.
    const int range = std::abs(keys.range), township = std::abs(keys.township);
    o.range = keys.range_west ? -range : range;
    o.township = keys.township_south ? -township : township;
    o.longitude = keys.longitude;
    o.latitude = keys.latitude;
    o.datum = keys.datum;
    // The flag and the stored zone are both handed on; no zone is worked out here.
    o.automatic_zone = keys.automatic_zone;
    o.zone = keys.zone;
    return o;
}
