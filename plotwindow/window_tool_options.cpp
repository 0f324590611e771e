/*
 * Reads the settings of the measuring tools and of the calibrator from two sections of the
 * settings store. Each section has one table that pairs its keys with members of a struct;
 * read_table fills the struct from it, and the registration object lists the same keys as
 * declared, so a key added to a table is both read and declared. The measurement struct is
 * returned as read, whereas the calibrator's values pass through a row struct so that increments
 * that are not positive can give way to defaults.
 */
#include "plotwindow/window_tool_options.h"

#include <vector>

#include "commands/declared_options.h"
#include "core/settings_store.h"

namespace {

constexpr const char* measurement_section = "VISTRAL_MEASUREMENTS";
using measurement_row = option_field<measurement_settings>;
constexpr measurement_row measurement_fields[] = {
    {"BEARING_LTYPE", &measurement_settings::bearing_type},
    {"DISTANCE_LTYPE", &measurement_settings::distance_type},
    {"PERIMETER_LTYPE", &measurement_settings::perimeter_type},
    {"AREA_LTYPE", &measurement_settings::area_type},
    {"ENDPOINT_LTYPE", &measurement_settings::endpoint_type},
    {"POLYLINE_LTYPE", &measurement_settings::polyline_type},
    {"POLYGON_LTYPE", &measurement_settings::polygon_type},
    {"BEARING_DECIMALS", &measurement_settings::bearing_decimals},
    {"DISTANCE_DECIMALS", &measurement_settings::distance_decimals},
    {"PERIMETER_DECIMALS", &measurement_settings::perimeter_decimals},
    {"AREA_DECIMALS", &measurement_settings::area_decimals},
    {"POINT_DECIMALS", &measurement_settings::point_decimals},
    {"ENDPOINT_DECIMALS", &measurement_settings::endpoint_decimals},
    {"POLYLINE_DECIMALS", &measurement_settings::polyline_decimals},
    {"POLYGON_DECIMALS", &measurement_settings::polygon_decimals},
    {"POINT_COLOR", &measurement_settings::point_colour},
    {"POINT_SIZE", &measurement_settings::point_size},
    {"POLYGON_FILL_COLOR", &measurement_settings::polygon_fill_colour},
};

constexpr const char* fieldmap_section = "FIELDMAP";
// The calibrator's settings as stored, before the defaults are put in.
struct fieldmap_row {
    // Zero here stands for "not set": read_fieldmap_settings takes over positive increments only,
    // so the working defaults live in fieldmap_settings.
    int32_t scroll_increments = 0, scale_increments = 0;
    bool black_and_white = false;
    // Separate members, because a pointer to member cannot point at an array element; the reader
    // copies them into x[0..2] and y[0..2].
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};
constexpr option_field<fieldmap_row> fieldmap_fields[] = {
    {"SCROLL_INCREMENTS", &fieldmap_row::scroll_increments},
    {"SCALE_INCREMENTS", &fieldmap_row::scale_increments},
    {"BLACK_AND_WHITE", &fieldmap_row::black_and_white},
    {"X1", &fieldmap_row::x1}, {"Y1", &fieldmap_row::y1},
    {"X2", &fieldmap_row::x2}, {"Y2", &fieldmap_row::y2},
    {"X3", &fieldmap_row::x3}, {"Y3", &fieldmap_row::y3},
};

const option_table_registration plot_window_tool_tables("plot window tools", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, measurement_fields, measurement_section);
    append_declared_keys(keys, fieldmap_fields, fieldmap_section);
    return keys;
});

} // namespace

measurement_settings read_measurement_settings()
{
    return read_table(measurement_fields, measurement_section);
}

fieldmap_settings read_fieldmap_settings()
{
    fieldmap_settings s;
    if (!settings_store) return s;
    const fieldmap_row row = read_table(fieldmap_fields, fieldmap_section);
    // A stored 25 replaces the default 16, while 0 or -3 leaves it standing.
    if (row.scroll_increments > 0) s.scroll_increments = row.scroll_increments;
    if (row.scale_increments > 0) s.scale_increments = row.scale_increments;
    s.black_and_white = row.black_and_white;
    // Unlike the increments, coordinates of zero or below are taken as they are.
    s.x[0] = row.x1;
    s.y[0] = row.y1;
    s.x[1] = row.x2;
    s.y[1] = row.y2;
    s.x[2] = row.x3;
    s.y[2] = row.y3;
    return s;
}
