#pragma once
// The options of the section, profile and fence programs, read in one
// pass when a command starts and handed to the diagram program object,
// the section locator and the lithology model source: the engines read
// no setting themselves.
#include <cstdint>
#include <string>

#include "boreholedb/borehole_options.h"
#include "core/style_records.h"
#include "diagramprograms/section_locator.h"
#include "gridding/solid_options.h"
#include "gridtools/location_map.h"
#include "scene/scene_options.h"
#include "striplogs/point_extractors.h"
#include "striplogs/striplog_2d.h"
#include "striplogs/striplog_3d.h"

// What every borehole diagram program object is made with (COLORFILL,
// CONTOURS, 2D_COLOR_LEGEND, PROFILE_OPTIONS, PROFILE_MAP) and what its
// frames draw with (SURFACE_PROFILE, PLOT_LOGS, PROFILE_BORDER and, in a
// command-file run, GENERAL 2D_OUTPUT). Sizes are as entered, in per cent.
struct diagram_frame_options {
    bool include_colorfill = false;
    bool skip_low_colorfill = false;
    double colorfill_low_cutoff = 0;
    bool color_legend_active = false;
    bool skip_low_contours = false;
    double contour_low_cutoff = 0;
    bool include_contours = false;

    double vertical_exaggeration = 1;
    bool plot_panel_edges = false;
    bool plot_top_line = false;
    bool plot_ticks = false;
    double tick_size = 0;
    bool plot_coordinates = false;
    double coordinate_size = 0;
    int32_t coordinate_decimals = 0;
    bool plot_labels = false;
    double label_size = 0;
    std::string left_label;
    std::string right_label;
    bool plot_title = false;
    double title_size = 0;
    std::string title;

    bool include_location_map = false;
    TLineTypeRec traverse_line_type;
    bool label_endpoints = false;
    double map_label_size = 0;
    double map_label_offset = 0;
    bool include_map_boreholes = false;
    // How the location map draws the boreholes (BOREHOLE_MAP), read when
    // it includes them.
    borehole_map_options map_boreholes;

    bool surface_profile = false;
    int32_t surface_profile_smoothing = 0;
    TLineTypeRec surface_profile_line_style;
    std::string surface_profile_grid;

    bool add_2d_logs = false;
    bool add_3d_logs = false;
    // The striplogs' own options, read when the logs are added.
    striplog_2d_options logs_2d;
    striplog_3d_options logs_3d;

    int32_t border_dimension_method = 0;
    double border_minimum_elevation = 0;
    double border_maximum_elevation = 0;

    // The plot file of a command-file run (empty in a run with windows).
    std::string batch_2d_output;
    // The scheme of the diagram size that the sizes above are per cent of.
    diagram_size_options diagram_size_scheme;
};
diagram_frame_options read_diagram_frame_options();

// The lithology model source (LITHOMOD CREATE_NEW_MODEL, NEW_MODEL_NAME,
// OLD_MODEL_NAME) with the point filters that a new model is sampled
// through.
struct lith_model_source_options {
    // The menu's choice: 1 build a new model, 0 use the existing one.
    int32_t create_new_model = 0;
    std::string new_model_name;
    std::string old_model_name;
    // With CREATE_NEW_MODEL: the point filters and the modelling (LITHOMOD).
    xyzg_filter_options filters;
    lithology_model_options modelling;
};
lith_model_source_options read_lith_model_source_options();

// How an I-Data or P-Data model is built from its track's points: the
// resampling of the intervals (SAMPLING_METHOD, I-Data only), the point
// filters, and the interpolation (MOD ALGORITHM, LOGARITHMIC).
struct data_model_build_options {
    bool resample = false;
    double resample_interval = 0;
    xyzg_filter_options filters;
    int32_t algorithm = 0;
    bool logarithmic = false;
};
data_model_build_options read_data_model_build_options(bool idata);

// The surface profile of a fence panel as cylinders (SURFACE_FENCE);
// the radii as entered, in per cent of the diagram size.
struct surface_fence_options {
    bool include = false;
    std::string grid_name;
    int32_t colour = 0;
    double radius = 0;
    int32_t smoothing = 0;
    bool plot_sides = false;
    int32_t side_colour = 0;
    double side_radius = 0;
    bool plot_base = false;
    int32_t base_colour = 0;
    double base_radius = 0;
    bool base_automatic = false;
    double base_elevation = 0;
};
// INCLUDE, and the profile's style when it is included.
surface_fence_options read_surface_fence_options();
// The profile's style alone (for the programs that include it always).
surface_fence_options read_surface_fence_style();

// The options of LITH_PROFILE, LITH_SECTION, LITH_FENCE and LITH_MODEL.
// The surface fence, the scene and LITHOMOD CREATE_DIAGRAM and
// VOXEL_STYLE are read for the programs that make a scene.
struct lith_program_options {
    diagram_frame_options frame;
    section_locator_options locator;
    lith_model_source_options source;
    surface_fence_options surface_fence;
    scene_options scene;
    bool create_diagram = false;
    int32_t voxel_style = 0;
};
// LITH_PROFILE's and LITH_SECTION's options.
lith_program_options read_lith_diagram_options();
// LITH_FENCE's.
lith_program_options read_lith_fence_options();
// LITH_MODEL's: CREATE_DIAGRAM and VOXEL_STYLE, the model source, and the
// scene and its logs when a diagram is made.
lith_program_options read_lith_model_options();

// How the picked boreholes of a contact section are hung and gap-filled
// (HANG ACTIVATED and HANG_INDEX, FILL_GAPS ACTIVATED).
struct picked_layout_options {
    bool hang = false;
    int32_t hang_unit = 0;
    bool fill_gaps = false;
};
// HANG ACTIVATED, and HANG_INDEX when it is set.
picked_layout_options read_hang_datum_options();
// FILL_GAPS ACTIVATED.
bool read_fill_gaps_option();

// The options of LOG_FENCE, LOG_PROFILE, STRIPLOG_2D and STRIPLOG_3D: the
// frame and, for LOG_PROFILE, the locator; the borehole of a single
// striplog (GENERAL BOREHOLE_NAME); LOG_FENCE's group (3D_LOGS
// GROUP_TITLE) and legends (LOG3D LITH_PLOT, STRAT_PLOT); the striplogs'
// own options and the scene of the 3D programs.
struct log_program_options {
    diagram_frame_options frame;
    section_locator_options locator;
    std::string borehole_name;
    std::string group_title;
    bool lithology_legend = false;
    bool stratigraphy_legend = false;
    striplog_2d_options logs_2d;
    striplog_3d_options logs_3d;
    scene_options scene;
};
log_program_options read_log_fence_options();
log_program_options read_log_profile_options();
// The borehole's name is read by the command before the object is made.
log_program_options read_striplog_program_options(bool three_d);
