#include "diagramprograms/section_options.h"

#include <vector>

#include "commands/declared_options.h"
#include "core/globals.h"
#include "core/settings_store.h"

namespace {

using frame_row = option_field<diagram_frame_options>;
constexpr frame_row frame_fields[] = {
    {"COLORFILL", "INCLUDE_COLORFILL", &diagram_frame_options::include_colorfill},
    {"COLORFILL", "SKIP_LOW_VALUES", &diagram_frame_options::skip_low_colorfill},
    {"COLORFILL", "LOW_CUTOFF", &diagram_frame_options::colorfill_low_cutoff},
    {"2D_COLOR_LEGEND", "ACTIVE", &diagram_frame_options::color_legend_active},
    {"CONTOURS", "SKIP_LOW_VALUES", &diagram_frame_options::skip_low_contours},
    {"CONTOURS", "LOW_CUTOFF", &diagram_frame_options::contour_low_cutoff},
    {"CONTOURS", "INCLUDE_CONTOURS", &diagram_frame_options::include_contours},
    {"PROFILE_OPTIONS", "VERTICAL_EXAGGERATION", &diagram_frame_options::vertical_exaggeration},
    {"PROFILE_OPTIONS", "PLOT_PANEL_EDGES", &diagram_frame_options::plot_panel_edges},
    {"PROFILE_OPTIONS", "PLOT_TOP_LINE", &diagram_frame_options::plot_top_line},
    {"PROFILE_OPTIONS", "PLOT_TICKS", &diagram_frame_options::plot_ticks},
    {"PROFILE_OPTIONS", "TICK_SIZE", &diagram_frame_options::tick_size},
    {"PROFILE_OPTIONS", "PLOT_COORDINATES", &diagram_frame_options::plot_coordinates},
    {"PROFILE_OPTIONS", "COORDINATE_SIZE", &diagram_frame_options::coordinate_size},
    {"PROFILE_OPTIONS", "COORDINATE_DECIMALS", &diagram_frame_options::coordinate_decimals},
    {"PROFILE_OPTIONS", "PLOT_LABELS", &diagram_frame_options::plot_labels},
    {"PROFILE_OPTIONS", "LABEL_SIZE", &diagram_frame_options::label_size},
    {"PROFILE_OPTIONS", "LEFT_LABEL", &diagram_frame_options::left_label},
    {"PROFILE_OPTIONS", "RIGHT_LABEL", &diagram_frame_options::right_label},
    {"PROFILE_OPTIONS", "PLOT_TITLE", &diagram_frame_options::plot_title},
    {"PROFILE_OPTIONS", "TITLE_SIZE", &diagram_frame_options::title_size},
    {"PROFILE_OPTIONS", "TITLE", &diagram_frame_options::title},
    {"PROFILE_MAP", "INCLUDE", &diagram_frame_options::include_location_map},
    {"PROFILE_MAP", "TRAVERSE_LTYPE", &diagram_frame_options::traverse_line_type},
    {"PROFILE_MAP", "LABEL_ENDPOINTS", &diagram_frame_options::label_endpoints},
    {"PROFILE_MAP", "LABEL_SIZE", &diagram_frame_options::map_label_size},
    {"PROFILE_MAP", "LABEL_OFFSET", &diagram_frame_options::map_label_offset},
    {"PROFILE_MAP", "INCLUDE_BOREHOLES", &diagram_frame_options::include_map_boreholes},
    {"SURFACE_PROFILE", "INCLUDE", &diagram_frame_options::surface_profile},
    {"SURFACE_PROFILE", "SMOOTHING", &diagram_frame_options::surface_profile_smoothing},
    {"SURFACE_PROFILE", "LINE_STYLE", &diagram_frame_options::surface_profile_line_style},
    {"SURFACE_PROFILE", "GRID_NAME", &diagram_frame_options::surface_profile_grid},
    {"PLOT_LOGS", "ADD_2D_LOGS", &diagram_frame_options::add_2d_logs},
    {"PLOT_LOGS", "ADD_3D_LOGS", &diagram_frame_options::add_3d_logs},
    {"PROFILE_BORDER", "DIMENSION_METHOD", &diagram_frame_options::border_dimension_method},
    {"PROFILE_BORDER", "MINIMUM_ELEVATION", &diagram_frame_options::border_minimum_elevation},
    {"PROFILE_BORDER", "MAXIMUM_ELEVATION", &diagram_frame_options::border_maximum_elevation},
};
// Read in a command-file run only.
constexpr frame_row batch_output_field[] = {
    {"GENERAL", "2D_OUTPUT", &diagram_frame_options::batch_2d_output},
};

using locator_row = option_field<section_locator_options>;
constexpr locator_row locator_fields[] = {
    {"FENCELOC", "STYLE", &section_locator_options::style},
    {"PROFILE", "X1", &section_locator_options::x1},
    {"PROFILE", "Y1", &section_locator_options::y1},
    {"PROFILE", "X2", &section_locator_options::x2},
    {"PROFILE", "Y2", &section_locator_options::y2},
    {"FENCELOC", "SHOW_MAP", &section_locator_options::show_map},
    {"FENCELOC", "SNAP", &section_locator_options::snap},
    {"PLOT_LOGS", "ADD_2D_LOGS", &section_locator_options::add_2d_logs},
};
// Read when FENCELOC STYLE names the point tables.
constexpr locator_row point_table_fields[] = {
    {"TABLES", "XY_TABLE", &section_locator_options::xy_table},
    {"TABLES", "XY_PAIR_TABLE", &section_locator_options::xy_pair_table},
};

using source_row = option_field<lith_model_source_options>;
constexpr source_row lith_source_fields[] = {
    {"LITHOMOD", "CREATE_NEW_MODEL", &lith_model_source_options::create_new_model},
    {"LITHOMOD", "NEW_MODEL_NAME", &lith_model_source_options::new_model_name},
    {"LITHOMOD", "OLD_MODEL_NAME", &lith_model_source_options::old_model_name},
};

const option_table_registration diagram_frame_table("diagram frame", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, frame_fields);
    append_declared_keys(keys, batch_output_field);
    return keys;
});

const option_table_registration section_locator_table("section locator", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, locator_fields);
    append_declared_keys(keys, point_table_fields);
    return keys;
});

const option_table_registration lith_source_table("lith model source", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, lith_source_fields);
    return keys;
});

} // namespace

diagram_frame_options read_diagram_frame_options()
{
    diagram_frame_options o;
    read_options(o, frame_fields);
    if (batch_mode) read_options(o, batch_output_field);
    return o;
}

section_locator_options read_section_locator_options()
{
    section_locator_options o;
    read_options(o, locator_fields);
    if (o.style == 3) read_options(o, point_table_fields);
    return o;
}

void keep_section_locator_snap(const section_locator_options& options)
{
    if (settings_store) settings_store->write_bool("FENCELOC", "SNAP", options.snap);
}

lith_model_source_options read_lith_model_source_options()
{
    lith_model_source_options o;
    read_options(o, lith_source_fields);
    if (o.create_new_model != 0) o.filters = read_xyzg_filter_options();
    return o;
}

lith_section_options read_lith_section_options()
{
    lith_section_options o;
    o.frame = read_diagram_frame_options();
    o.locator = read_section_locator_options();
    o.source = read_lith_model_source_options();
    return o;
}
