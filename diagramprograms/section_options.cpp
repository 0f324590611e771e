/*
 * Fills the option structs of the diagram programs from stored settings. Each constexpr table ties
 * a section and key to a struct member, and read_options copies the settings of one table into one
 * struct. The same tables feed the static registrations, so a key added to a table is both read
 * and declared. The public readers combine these tables with the readers for the locator, scene,
 * filters and striplogs, and return the struct by value. A member whose key is not read keeps the
 * default from its declaration, so a flag has to be read before the settings that depend on it.
 */
#include "diagramprograms/section_options.h"

#include <vector>

#include "commands/declared_options.h"
#include "core/globals.h"
#include "core/settings_store.h"

namespace {

using frame_row = option_field<diagram_frame_options>;
// Rows mix bool, double, int32_t, std::string and TLineTypeRec members, so a member's type must
// suit the value stored under its key. Section and key identify a row only together: LABEL_SIZE
// under PROFILE_OPTIONS fills label_size, while under PROFILE_MAP it fills map_label_size, and
// LOW_CUTOFF likewise occurs under both COLORFILL and CONTOURS.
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

using source_row = option_field<lith_model_source_options>;
// Shares the LITHOMOD section with lith_model_fields but needs its own table, because the member
// pointers of one table all belong to one struct.
constexpr source_row lith_source_fields[] = {
    {"LITHOMOD", "CREATE_NEW_MODEL", &lith_model_source_options::create_new_model},
    {"LITHOMOD", "NEW_MODEL_NAME", &lith_model_source_options::new_model_name},
    {"LITHOMOD", "OLD_MODEL_NAME", &lith_model_source_options::old_model_name},
};

using build_row = option_field<data_model_build_options>;
// Kept apart from the interpolation rows because only an I-Data build reads these two.
constexpr build_row resampling_fields[] = {
    {"SAMPLING_METHOD", "RESAMPLE", &data_model_build_options::resample},
    {"SAMPLING_METHOD", "RESAMPLE_INTERVAL", &data_model_build_options::resample_interval},
};
constexpr build_row interpolation_fields[] = {
    {"MOD", "ALGORITHM", &data_model_build_options::algorithm},
    {"MOD", "LOGARITHMIC", &data_model_build_options::logarithmic},
};

using surface_fence_row = option_field<surface_fence_options>;
// A table of one row, so that INCLUDE can be tested before the other settings are read, and so
// that read_surface_fence_style can leave it out.
constexpr surface_fence_row surface_fence_include_field[] = {
    {"SURFACE_FENCE", "INCLUDE", &surface_fence_options::include},
};
constexpr surface_fence_row surface_fence_fields[] = {
    {"SURFACE_FENCE", "GRID_NAME", &surface_fence_options::grid_name},
    {"SURFACE_FENCE", "COLOR", &surface_fence_options::colour},
    {"SURFACE_FENCE", "RADIUS", &surface_fence_options::radius},
    {"SURFACE_FENCE", "SMOOTHING", &surface_fence_options::smoothing},
    {"SURFACE_FENCE", "PLOT_SIDES", &surface_fence_options::plot_sides},
    {"SURFACE_FENCE", "SIDE_COLOR", &surface_fence_options::side_colour},
    {"SURFACE_FENCE", "SIDE_RADIUS", &surface_fence_options::side_radius},
    {"SURFACE_FENCE", "PLOT_BASE", &surface_fence_options::plot_base},
    {"SURFACE_FENCE", "BASE_COLOR", &surface_fence_options::base_colour},
    {"SURFACE_FENCE", "BASE_RADIUS", &surface_fence_options::base_radius},
    {"SURFACE_FENCE", "BASE_AUTOMATIC", &surface_fence_options::base_automatic},
    {"SURFACE_FENCE", "BASE_ELEVATION", &surface_fence_options::base_elevation},
};

using lith_row = option_field<lith_program_options>;
// Used by read_lith_model_options alone; the profile, section and fence readers leave both members
// at their defaults.
constexpr lith_row lith_model_fields[] = {
    {"LITHOMOD", "CREATE_DIAGRAM", &lith_program_options::create_diagram},
    {"LITHOMOD", "VOXEL_STYLE", &lith_program_options::voxel_style},
};

using layout_row = option_field<picked_layout_options>;
// The three layout tables hold one row each because they are read at different moments: the hang
// flag first, the hang unit only if the flag is set, and the gap flag by a function of its own.
constexpr layout_row hang_field[] = {
    {"HANG", "ACTIVATED", &picked_layout_options::hang},
};
constexpr layout_row hang_unit_field[] = {
    {"HANG", "HANG_INDEX", &picked_layout_options::hang_unit},
};
constexpr layout_row fill_gaps_field[] = {
    {"FILL_GAPS", "ACTIVATED", &picked_layout_options::fill_gaps},
};

// Declares the keys of all three layout tables in one list, although no single function reads them
// all. The tables are constexpr and so need no start-up initialisation, which means the lambda
// finds them complete whenever it is called.
const option_table_registration picked_layout_table("picked layout", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, hang_field);
    append_declared_keys(keys, hang_unit_field);
    append_declared_keys(keys, fill_gaps_field);
    return keys;
});

using log_row = option_field<log_program_options>;
constexpr log_row log_fence_fields[] = {
    {"3D_LOGS", "GROUP_TITLE", &log_program_options::group_title},
    {"LOG3D", "LITH_PLOT", &log_program_options::lithology_legend},
    {"LOG3D", "STRAT_PLOT", &log_program_options::stratigraphy_legend},
};

const option_table_registration log_programs_table("log programs", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, log_fence_fields);
    return keys;
});

// The output key is declared in every run, though its value is read only when batch_mode is set.
const option_table_registration diagram_frame_table("diagram frame", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, frame_fields);
    append_declared_keys(keys, batch_output_field);
    return keys;
});

// Rows for two different structs end up in one list of five keys, since a declared_key no longer
// depends on the struct type.
const option_table_registration lith_source_table("lith model source", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, lith_source_fields);
    append_declared_keys(keys, lith_model_fields);
    return keys;
});

const option_table_registration data_model_build_table("data model build", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, resampling_fields);
    append_declared_keys(keys, interpolation_fields);
    return keys;
});

// Both tables have to be appended here: INCLUDE comes from the first and the twelve style keys
// from the second, thirteen in all.
const option_table_registration surface_fence_table("surface fence", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, surface_fence_include_field);
    append_declared_keys(keys, surface_fence_fields);
    return keys;
});

} // namespace

// Reads the plain settings first and then the nested groups that those settings switch on. A group
// that is switched off keeps its default values, so callers should look at the flag before using
// the group.
diagram_frame_options read_diagram_frame_options()
{
    diagram_frame_options o;
    read_options(o, frame_fields);
    // Outside a command-file run batch_2d_output stays empty, even if the setting holds a name.
    if (batch_mode) read_options(o, batch_output_field);
    o.diagram_size_scheme = read_diagram_size_options();
    // This test and the two after it use flags that frame_fields has just filled; moved above that
    // read they would see false and skip their groups.
    if (o.include_map_boreholes) o.map_boreholes = read_borehole_map_options();
    if (o.add_2d_logs) o.logs_2d = read_striplog_2d_options();
    if (o.add_3d_logs) o.logs_3d = read_striplog_3d_options();
    return o;
}

lith_model_source_options read_lith_model_source_options()
{
    lith_model_source_options o;
    read_options(o, lith_source_fields);
    // Any value other than 0 counts as building a new model. With 0 the filters and modelling
    // options keep their defaults, while both model names are read either way.
    if (o.create_new_model != 0) {
        o.filters = read_xyzg_filter_options();
        o.modelling = read_lithology_model_options();
    }
    return o;
}

// With idata false the sampling settings are not consulted, so resample stays false and the
// interval 0 whatever is stored. Filters and interpolation are read for both kinds of data.
data_model_build_options read_data_model_build_options(bool idata)
{
    data_model_build_options o;
    if (idata) read_options(o, resampling_fields);
    o.filters = read_xyzg_filter_options();
    read_options(o, interpolation_fields);
    return o;
}

surface_fence_options read_surface_fence_options()
{
    surface_fence_options o;
    read_options(o, surface_fence_include_field);
    // When the profile is not included, the style members hold defaults and not the stored
    // settings.
    if (o.include) read_options(o, surface_fence_fields);
    return o;
}

// INCLUDE is not among these rows, so the include member of the result says nothing about the
// stored setting and should not be tested by callers.
surface_fence_options read_surface_fence_style() { return read_table(surface_fence_fields); }

// Fills the frame, locator and source only. The surface fence, scene, create_diagram and
// voxel_style remain at their defaults, and read_lith_fence_options adds the first two of these on
// top of this result.
lith_program_options read_lith_diagram_options()
{
    lith_program_options o;
    o.frame = read_diagram_frame_options();
    o.locator = read_section_locator_options();
    o.source = read_lith_model_source_options();
    return o;
}

lith_program_options read_lith_fence_options()
{
    lith_program_options o = read_lith_diagram_options();
    o.surface_fence = read_surface_fence_options();
    o.scene = read_scene_options();
    return o;
}

// The model source is read even when no diagram is wanted, since the model itself is still needed.
// The locator and surface fence are never filled here.
lith_program_options read_lith_model_options()
{
    lith_program_options o;
    read_options(o, lith_model_fields);
    o.source = read_lith_model_source_options();
    // Depends on lith_model_fields having been read above. Without a diagram, the frame and scene
    // are left at their defaults.
    if (o.create_diagram) {
        o.frame = read_diagram_frame_options();
        o.scene = read_scene_options();
    }
    return o;
}

picked_layout_options read_hang_datum_options()
{
    picked_layout_options o;
    read_options(o, hang_field);
    // HANG_INDEX is read only with hanging switched on, so a hang_unit of 0 beside a false hang
    // means nothing was read.
    if (o.hang) read_options(o, hang_unit_field);
    return o;
}

// Borrows a temporary picked_layout_options because the field row points into that struct; only
// the one flag leaves the function.
bool read_fill_gaps_option()
{
    picked_layout_options o;
    read_options(o, fill_gaps_field);
    return o.fill_gaps;
}

log_program_options read_log_fence_options()
{
    log_program_options o;
    o.frame = read_diagram_frame_options();
    o.scene = read_scene_options();
    // Read whether or not the frame's add_3d_logs is set. This logs_3d is a separate member from
    // frame.logs_3d, which depends on that flag.
    o.logs_3d = read_striplog_3d_options();
    read_options(o, log_fence_fields);
    return o;
}

// Reads none of the log_fence_fields, so the group title stays empty and both legend flags stay
// false.
log_program_options read_log_profile_options()
{
    log_program_options o;
    o.frame = read_diagram_frame_options();
    o.locator = read_section_locator_options();
    o.logs_2d = read_striplog_2d_options();
    return o;
}

// One flag picks the branch: three_d fills scene and logs_3d, otherwise logs_2d is filled, and the
// other branch's members keep their defaults. The borehole name is left empty for the caller to
// set.
log_program_options read_striplog_program_options(bool three_d)
{
    log_program_options o;
    o.frame = read_diagram_frame_options();
    if (three_d) {
        o.scene = read_scene_options();
        o.logs_3d = read_striplog_3d_options();
    } else {
        o.logs_2d = read_striplog_2d_options();
    }
    return o;
}
