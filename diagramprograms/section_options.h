#pragma once
// The options of the section, profile and fence programs, read in one
// pass when a command starts and handed to the diagram program object,
// the section locator and the lithology model source: the engines read
// no setting themselves.
#include <cstdint>
#include <string>

#include "core/style_records.h"
#include "striplogs/point_extractors.h"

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

    bool surface_profile = false;
    int32_t surface_profile_smoothing = 0;
    TLineTypeRec surface_profile_line_style;
    std::string surface_profile_grid;

    bool add_2d_logs = false;
    bool add_3d_logs = false;

    int32_t border_dimension_method = 0;
    double border_minimum_elevation = 0;
    double border_maximum_elevation = 0;

    // The plot file of a command-file run (empty in a run with windows).
    std::string batch_2d_output;
};
diagram_frame_options read_diagram_frame_options();

// Where the section locator takes its lines from (FENCELOC STYLE,
// SHOW_MAP, SNAP), the PROFILE line, the point tables (TABLES XY_TABLE,
// XY_PAIR_TABLE) and PLOT_LOGS ADD_2D_LOGS for the map's swath. The
// locator leaves the state of the map's Snap check box in `snap`, for the
// command to keep.
struct section_locator_options {
    int32_t style = 0;
    bool show_map = false;
    bool snap = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string xy_table;
    std::string xy_pair_table;
    bool add_2d_logs = false;
};
section_locator_options read_section_locator_options();
// FENCELOC SNAP as the locator left it.
void keep_section_locator_snap(const section_locator_options& options);

// The lithology model source (LITHOMOD CREATE_NEW_MODEL, NEW_MODEL_NAME,
// OLD_MODEL_NAME) with the point filters that a new model is sampled
// through.
struct lith_model_source_options {
    // The menu's choice: 1 build a new model, 0 use the existing one.
    int32_t create_new_model = 0;
    std::string new_model_name;
    std::string old_model_name;
    xyzg_filter_options filters;
};
lith_model_source_options read_lith_model_source_options();

// LITH_SECTION's options.
struct lith_section_options {
    diagram_frame_options frame;
    section_locator_options locator;
    lith_model_source_options source;
};
lith_section_options read_lith_section_options();
