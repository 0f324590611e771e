/*
 * Binds the configuration keys of the drawdown command to the members of kt3d_options through one
 * constexpr table. The table serves twice: a registration object publishes its keys under
 * "drawdown_kt3d", and read_kt3d_options later fills the options record from the same rows, so the
 * keys declared and the keys read stay one list. The interval confirmation and contour line
 * settings come from readers of their own and are added to the record afterwards.
 */
#include "hydrosurvey/kt3d_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

using kt3d_row = option_field<kt3d_options>;
// A row with one string names a key in the section handed to read_table; a row with two gives its
// own section first, as COLORFILL does for INCLUDE_COLORFILL. The member pointer decides where the
// value lands, so exchanging two members of the same type still compiles and silently crosses
// their settings.
constexpr kt3d_row kt3d_option_fields[] = {
    {"WL_GRIDNAME", &kt3d_options::wl_grid},
    {"WLV_GRIDNAME", &kt3d_options::wlv_grid},
    {"PTRACK_NAME", &kt3d_options::ptrack_name},
    {"X_COLUMN", &kt3d_options::x_column},
    {"Y_COLUMN", &kt3d_options::y_column},
    {"WL_COLUMN", &kt3d_options::wl_column},
    {"PI_COLUMN", &kt3d_options::pi_column},
    {"PTRACK_FORWARD", &kt3d_options::forward},
    {"PTRACK_FORWARD_PREDICT", &kt3d_options::forward_predict},
    {"PTRACK_FORWARD_XY_TABLE", &kt3d_options::forward_table},
    {"STEPS", &kt3d_options::steps},
    {"TRANSMISSIVITY", &kt3d_options::transmissivity},
    {"POROSITY", &kt3d_options::porosity},
    {"STEP_SIZE", &kt3d_options::step_size},
    {"PARTICLES", &kt3d_options::particles},
    {"PTRACK_BACK_INNER_RADIUS", &kt3d_options::inner_radius},
    {"PTRACK_BACK_CIRCLES", &kt3d_options::circles},
    {"PTRACK_COLOR", &kt3d_options::colour_mode},
    {"PTRACK_SOLID_COLOR", &kt3d_options::solid_colour},
    {"PTRACK_START_COLOR", &kt3d_options::start_colour},
    {"PTRACK_END_COLOR", &kt3d_options::end_colour},
    {"2D_DIAGRAM", &kt3d_options::diagram_2d},
    {"2D_CONTOURS", &kt3d_options::contours_2d},
    {"2D_PATHS", &kt3d_options::paths_2d},
    {"2D_PATH_CIRCLES", &kt3d_options::path_circles_2d},
    {"2D_PATH_CIRCLE_SIZE", &kt3d_options::path_circle_size_2d},
    {"2D_PATH_LINE_TYPE", &kt3d_options::path_line_2d},
    {"COLORFILL", "INCLUDE_COLORFILL", &kt3d_options::include_colorfill},
    {"CONTOURS", "INCLUDE_CONTOURS", &kt3d_options::include_contours},
    {"SYMAP", "PLOT_SYMBOLS", &kt3d_options::plot_symbols},
    {"RADLAB", "PLOT_LABELS", &kt3d_options::plot_labels},
    {"3D_DIAGRAM", &kt3d_options::diagram_3d},
    {"3D_SURFACE", &kt3d_options::surface_3d},
    {"3D_WATERLEVEL_LEGEND", &kt3d_options::waterlevel_legend_3d},
    {"3D_PATHS", &kt3d_options::paths_3d},
    {"3D_PATH_LEGEND", &kt3d_options::path_legend_3d},
    {"3D_PATH_STYLE", &kt3d_options::path_style_3d},
    {"3D_PATH_OFFSET", &kt3d_options::path_offset_3d},
    {"3D_PATH_RADIUS", &kt3d_options::path_radius_3d},
    {"GRIDMAP", "FLAT_SURFACE", &kt3d_options::flat_surface},
    {"GRIDMAP", "FLAT_SURFACE_ELEVATION", &kt3d_options::flat_surface_elevation},
    {"GRIDMAP", "BOOLEAN_COLORS", &kt3d_options::boolean_colours},
    {"GRIDMAP", "BOOLEAN_FALSE_COLOR", &kt3d_options::boolean_false_colour},
    {"GRIDMAP", "BOOLEAN_TRUE_COLOR", &kt3d_options::boolean_true_colour},
    {"GRIDMAP", "SKIRT", &kt3d_options::skirt},
};
const char* const kt3d_option_section = "DRAWDOWN_KT3D";

// Constructed during static initialisation. The table and the section name are constants set
// before that, so the lambda finds them ready whenever it runs.
const option_table_registration kt3d_option_table("drawdown_kt3d", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, kt3d_option_fields, kt3d_option_section);
    return keys;
});

} // namespace

kt3d_options read_kt3d_options()
{
    kt3d_options o = read_table(kt3d_option_fields, kt3d_option_section);
    o.intervals = read_interval_confirmation_options();
    o.contour_lines = read_contour_layer_options();
    return o;
}
