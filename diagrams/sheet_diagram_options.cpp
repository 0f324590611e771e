/*
 * Links stored option names to the fields of the sphere and lineation option records and fills
 * those records from them. Fixed tables cover fields that occur once; the outlines and shells
 * repeat one pattern, so small functions build their rows from a stem. The same tables serve two
 * purposes, announcing the keys in one registration and reading the values in the read functions.
 * A row added to an existing table therefore reaches both, while a new table has to be added to
 * both by hand.
 */
#include "diagrams/sheet_diagram_options.h"

#include <string>
#include <vector>

#include "commands/declared_options.h"

namespace {

// The two arrays run in parallel, and their index is also the position in the outline array of
// both sphere records. The switches are written out because their plurals are not regular: COUNTRY
// becomes COUNTRIES.
const char* const sphere_outline_stems[5] = {"COASTLINE", "ISLAND", "RIVER", "COUNTRY", "STATE"};
const char* const sphere_outline_switches[5] = {"PLOT_COASTLINES", "PLOT_ISLANDS", "PLOT_RIVERS", "PLOT_COUNTRIES",
                                                "PLOT_STATES"};
// The index is the position in the shell array of the 3D record, so reordering these names would
// read values into the wrong shells.
const char* const sphere_shell_stems[9] = {"IONOSPHERE", "MESOSPHERE", "STRATOSPHERE", "OZONE",     "TROPOPAUSE",
                                           "TROPOSPHERE", "CRUST",     "OUTER_CORE",   "INNER_CORE"};
// Positions in sphere_outline_stems; they have to follow if that array is reordered.
constexpr int sphere_country_outline = 3, sphere_river_outline = 2;

using S2 = sphere_2d_options;
// Rows with a single name take their group from the call that uses the table, so registration and
// reading must both pass SPHERE2D. The last two rows name groups of their own.
constexpr option_field<S2> sphere_2d_fields[] = {
    {"SPHERICAL_PROJECTION", &S2::spherical_projection},
    {"MANUAL_VIEWER_POSITION", &S2::manual_viewer_position},
    {"VIEWER_LONGITUDE", &S2::viewer_longitude},
    {"VIEWER_LATITUDE", &S2::viewer_latitude},
    {"CANNED_LOCATION", &S2::canned_location},
    {"TRANSPARENT", &S2::transparent},
    {"PLOT_LONGITUDE_LINES", &S2::plot_longitude_lines},
    {"PLOT_LATITUDE_LINES", &S2::plot_latitude_lines},
    {"LONGITUDE_LINE_LTYPE", &S2::longitude_line_ltype},
    {"LATITUDE_LINE_LTYPE", &S2::latitude_line_ltype},
    {"LONGITUDE_LINE_SPACING", &S2::longitude_line_spacing},
    {"LATITUDE_LINE_SPACING", &S2::latitude_line_spacing},
    {"POINT_X_COLUMN", &S2::point_x_column},
    {"POINT_Y_COLUMN", &S2::point_y_column},
    {"PLOT_POLYLINES", &S2::plot_polylines},
    {"POLYLINE_X_COLUMN", &S2::polyline_x_column},
    {"POLYLINE_Y_COLUMN", &S2::polyline_y_column},
    {"POLYLINE_LTYPE", &S2::polyline_ltype},
    {"SYMAP", "PLOT_SYMBOLS", &S2::plot_symbols},
    {"RADLAB", "PLOT_LABELS", &S2::plot_point_labels},
};

// The names are joined at run time and so can't stand in a constexpr table. Layer 0 gives
// PLOT_COASTLINES and COASTLINE_LTYPE. The layer must be 0 to 4, as it indexes the name arrays
// unchecked.
generated_option_fields<sphere_2d_outline> sphere_2d_outline_rows(int layer)
{
    generated_option_fields<sphere_2d_outline> rows;
    rows.add("SPHERE2D", sphere_outline_switches[layer], &sphere_2d_outline::plot)
        .add("SPHERE2D", std::string(sphere_outline_stems[layer]) + "_LTYPE", &sphere_2d_outline::ltype);
    return rows;
}

using S3 = sphere_3d_options;
// Several names, such as PLOT_POLYLINES and POINT_X_COLUMN, also occur in the 2D table; the group
// SPHERE3D passed by the callers keeps the two apart.
constexpr option_field<S3> sphere_3d_fields[] = {
    {"PLOT_POINTS", &S3::plot_points},
    {"POINT_X_COLUMN", &S3::point_x_column},
    {"POINT_Y_COLUMN", &S3::point_y_column},
    {"POINT_FIXED_COLOR", &S3::point_fixed_color},
    {"POINT_COLOR", &S3::point_color},
    {"POINT_COLOR_COLUMN", &S3::point_color_column},
    {"POINT_FIXED_SIZE", &S3::point_fixed_size},
    {"POINT_SIZE", &S3::point_size},
    {"POINT_SIZE_COLUMN", &S3::point_size_column},
    {"POINT_FIXED_RADIUS", &S3::point_fixed_radius},
    {"POINT_RADIUS", &S3::point_radius},
    {"POINT_RADIUS_COLUMN", &S3::point_radius_column},
    {"PLOT_LABELS", &S3::plot_labels},
    {"LABEL_COLUMN", &S3::label_column},
    {"FONT", &S3::font},
    {"LABEL_RADIUS", &S3::label_radius},
    {"PLOT_LEADERS", &S3::plot_leaders},
    {"PLOT_POLYLINES", &S3::plot_polylines},
    {"POLYLINE_X_COLUMN", &S3::polyline_x_column},
    {"POLYLINE_Y_COLUMN", &S3::polyline_y_column},
    {"POLYLINE_FIXED_COLOR", &S3::polyline_fixed_color},
    {"POLYLINE_COLOR", &S3::polyline_color},
    {"POLYLINE_COLOR_COLUMN", &S3::polyline_color_column},
    {"POLYLINE_THICKNESS", &S3::polyline_thickness},
    {"POLYLINE_FIXED_RADIUS", &S3::polyline_fixed_radius},
    {"POLYLINE_RADIUS", &S3::polyline_radius},
    {"POLYLINE_RADIUS_COLUMN", &S3::polyline_radius_column},
    {"PLOT_LONGITUDE_LINES", &S3::plot_longitude_lines},
    {"LONGITUDE_LINE_COLOR", &S3::longitude_line_color},
    {"LONGITUDE_THICKNESS", &S3::longitude_thickness},
    {"LONGITUDE_LINE_SPACING", &S3::longitude_line_spacing},
    {"PLOT_LATITUDE_LINES", &S3::plot_latitude_lines},
    {"LATITUDE_LINE_COLOR", &S3::latitude_line_color},
    {"LATITUDE_THICKNESS", &S3::latitude_thickness},
    {"LATITUDE_LINE_SPACING", &S3::latitude_line_spacing},
};

// The centroid's coordinates, read one by one.
struct sphere_centroid {
    // A table row binds one member, while the options take the centroid as a whole, so the parts
    // are read into this record and then put together. Its resolution is copied over
    // unconditionally, which makes the 5 here the starting value that counts, not the one in
    // sphere_3d_options.
    double x = 0, y = 0, z = 0, resolution = 5;
};
constexpr option_field<sphere_centroid> sphere_centroid_fields[] = {
    {"CENTROID_X", &sphere_centroid::x},
    {"CENTROID_Y", &sphere_centroid::y},
    {"CENTROID_Z", &sphere_centroid::z},
    {"RESOLUTION", &sphere_centroid::resolution},
};

// Shell 6 gives PLOT_CRUST, CRUST_RADIUS and CRUST_COLOR. The index must be 0 to 8.
generated_option_fields<sphere_shell> sphere_shell_rows(int shell)
{
    const std::string stem = sphere_shell_stems[shell];
    generated_option_fields<sphere_shell> rows;
    rows.add("SPHERE3D", "PLOT_" + stem, &sphere_shell::plot)
        .add("SPHERE3D", stem + "_RADIUS", &sphere_shell::radius)
        .add("SPHERE3D", stem + "_COLOR", &sphere_shell::colour);
    return rows;
}

generated_option_fields<sphere_3d_outline> sphere_3d_outline_rows(int layer)
{
    const std::string stem = sphere_outline_stems[layer];
    generated_option_fields<sphere_3d_outline> rows;
    rows.add("SPHERE3D", sphere_outline_switches[layer], &sphere_3d_outline::plot)
        .add("SPHERE3D", stem + "_COLOR", &sphere_3d_outline::colour);
    // Countries have no thickness key of their own, so none is announced or read for them;
    // read_sphere_3d_options fills the field from the rivers.
    if (layer != sphere_country_outline) rows.add("SPHERE3D", stem + "_THICKNESS", &sphere_3d_outline::thickness);
    return rows;
}

using LM = lineation_map_options;
// Each row carries its group, since the options are spread over three of them. That is why this
// table is announced and read without a default group.
constexpr option_field<LM> lineation_map_fields[] = {
    {"LINMAP", "X1_COLUMN", &LM::x1_column},
    {"LINMAP", "Y1_COLUMN", &LM::y1_column},
    {"LINMAP", "X2_COLUMN", &LM::x2_column},
    {"LINMAP", "Y2_COLUMN", &LM::y2_column},
    {"LINMAP", "STYLE_COLUMN", &LM::style_column},
    {"LINMAP", "OVERRIDE", &LM::override_style},
    {"LINMAP", "LINE_STYLE", &LM::line_style},
    {"LENGTH_FILTER", "MIN_LENGTH_FILTER", &LM::min_length_filter},
    {"LENGTH_FILTER", "MIN_LENGTH", &LM::min_length},
    {"LENGTH_FILTER", "MAX_LENGTH_FILTER", &LM::max_length_filter},
    {"LENGTH_FILTER", "MAX_LENGTH", &LM::max_length},
    {"AZIMUTH_FILTER", "FILTER_1", &LM::filter1},
    {"AZIMUTH_FILTER", "FILTER_1_MIN", &LM::filter1_min},
    {"AZIMUTH_FILTER", "FILTER_1_MAX", &LM::filter1_max},
    {"AZIMUTH_FILTER", "FILTER_2", &LM::filter2},
    {"AZIMUTH_FILTER", "FILTER_2_MIN", &LM::filter2_min},
    {"AZIMUTH_FILTER", "FILTER_2_MAX", &LM::filter2_max},
};

using LG = lineation_grid_options;
// The last two rows belong to the group GRIDMAP and the others to LINGRID, so here too the group
// stands in each row.
constexpr option_field<LG> lineation_grid_fields[] = {
    {"LINGRID", "X1_COLUMN", &LG::x1_column},
    {"LINGRID", "Y1_COLUMN", &LG::y1_column},
    {"LINGRID", "X2_COLUMN", &LG::x2_column},
    {"LINGRID", "Y2_COLUMN", &LG::y2_column},
    // The key keeps its stored spelling.
    {"LINGRID", "INCLUDE_FEQUENCY_GRID", &LG::include_frequency},
    {"LINGRID", "FREQUENCY_GRID_OP_TYPE", &LG::frequency_op},
    {"LINGRID", "FREQUENCY_GRID_WEIGHT", &LG::frequency_weight},
    {"LINGRID", "INCLUDE_LENGTH_GRID", &LG::include_length},
    {"LINGRID", "LENGTH_GRID_OP_TYPE", &LG::length_op},
    {"LINGRID", "LENGTH_GRID_WEIGHT", &LG::length_weight},
    {"LINGRID", "INCLUDE_INTERSECTION_GRID", &LG::include_intersection},
    {"LINGRID", "INTERSECTION_GRID_OP_TYPE", &LG::intersection_op},
    {"LINGRID", "INTERSECTION_GRID_WEIGHT", &LG::intersection_weight},
    {"LINGRID", "OUTPUT_GRID", &LG::output_grid},
    {"GRIDMAP", "CREATE_DIAGRAM", &LG::create_diagram},
    {"GRIDMAP", "2D", &LG::map_in_2d},
};

// A constant at namespace scope, so it is constructed during program start-up without being called
// from anywhere. The lambda has to list every table the functions below read; the point-map
// options that read_sphere_2d_options also reads are not among them.
const option_table_registration sheet_diagram_tables("sphere and lineation diagrams", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, sphere_2d_fields, "SPHERE2D");
    // One loop serves both spheres because they share the five layers. The built rows are
    // temporaries that last until the end of the statement, so fields() must be used within the
    // same call.
    for (int layer = 0; layer < 5; ++layer) {
        append_declared_keys(keys, sphere_2d_outline_rows(layer).fields());
        append_declared_keys(keys, sphere_3d_outline_rows(layer).fields());
    }
    append_declared_keys(keys, sphere_3d_fields, "SPHERE3D");
    append_declared_keys(keys, sphere_centroid_fields, "SPHERE3D");
    for (int shell = 0; shell < 9; ++shell) append_declared_keys(keys, sphere_shell_rows(shell).fields());
    append_declared_keys(keys, lineation_map_fields);
    append_declared_keys(keys, lineation_grid_fields);
    return keys;
});

} // namespace

sphere_2d_options read_sphere_2d_options()
{
    sphere_2d_options o = read_table(sphere_2d_fields, "SPHERE2D");
    // The layer picks both the names and the array element, which keeps each outline with its own
    // keys.
    for (int layer = 0; layer < 5; ++layer) read_options(o.outline[layer], sphere_2d_outline_rows(layer).fields());
    // The point-map options are read when symbols or labels are wanted; otherwise o.points keeps
    // its initial values.
    if (o.plot_symbols || o.plot_point_labels) o.points = read_pointmap_options();
    return o;
}

sphere_3d_options read_sphere_3d_options()
{
    sphere_3d_options o = read_table(sphere_3d_fields, "SPHERE3D");
    for (int shell = 0; shell < 9; ++shell) read_options(o.shell[shell], sphere_shell_rows(shell).fields());
    for (int layer = 0; layer < 5; ++layer) read_options(o.outline[layer], sphere_3d_outline_rows(layer).fields());
    // Must follow the loop, which reads the river thickness. If 3 is stored for rivers, countries
    // get 3 as well; done earlier, the copy would take a value not yet read.
    o.outline[sphere_country_outline].thickness = o.outline[sphere_river_outline].thickness;
    // A second read from the same group, for the values that need the helper record.
    const sphere_centroid c = read_table(sphere_centroid_fields, "SPHERE3D");
    o.centroid = {c.x, c.y, c.z};
    o.resolution = c.resolution;
    return o;
}

lineation_map_options read_lineation_map_options()
{
    return read_table(lineation_map_fields);
}

lineation_grid_options read_lineation_grid_options()
{
    return read_table(lineation_grid_fields);
}
