#pragma once
// The options a scene writer works with, read in one pass when a command
// begins its scene (read_scene_options) and handed to the writer: the
// legends, the perimeter cage, the grid surfaces' faults, perimeter and
// skirt, the symbol library and, in a command-file run, the scene file.
// The writer itself reads no setting.
#include <cstdint>
#include <string>

#include "core/style_records.h"

// The perimeter cage (section CAGE).
struct cage_settings {
    bool plot_cage = false;
    bool plot_panels = false;
    int32_t panel_colour = 0;
    bool plot_lines = false;
    TLineTypeRec line_type;
    bool plot_labels = false;
    TFont3DRec font;
    double label_offset = 0;   // per cent of the box along each axis
    bool plot_leaders = false;
    bool north = false, south = false, west = false, east = false, base = false, top = false;
    int32_t dimension_method = 0;  // 0 project dimensions, 1 scene extents, 2 the values below
    double x_min = 0, x_max = 0, x_spacing = 0;
    double y_min = 0, y_max = 0, y_spacing = 0;
    double z_min = 0, z_max = 0, z_spacing = 0;
};

// Where a legend stands: its corner and its offsets from it.
struct scene_legend_place {
    int32_t location = 0;
    double horizontal_offset = 0;
    double vertical_offset = 0;
};

// A lithology, stratigraphy or well-construction legend (3D_LITH_LEGEND,
// 3D_STRAT_LEGEND, 3D_WELL_CONST_LEGEND).
struct pattern_legend_settings {
    bool include = false;
    scene_legend_place place;
};

// A data legend (IDATA_LEGEND, PDATA_LEGEND).
struct data_legend_settings {
    bool include = false;
    scene_legend_place place;
    bool auto_decimals = false;
    int32_t manual_decimals = 0;
    double size = 0;
    TFont3DRec font;
    bool frame = false;
};

// The legends of every scene (LEGEND_3D and the legend sections).
struct scene_legend_settings {
    TFont3DRec font;
    double scaler = 0;
    bool auto_decimals = false;
    int32_t manual_decimals = 0;
    bool automatic_intervals = false;
    double manual_interval = 0;
    pattern_legend_settings lithology, stratigraphy, well_construction;
    scene_legend_place idata_place, pdata_place;
    data_legend_settings idata, pdata;
};

// What a grid surface carries besides its colours (GRIDMAP, GRID_PERIMETER).
struct grid_surface_settings {
    bool plot_faults = false;
    int32_t fault_colour = 0;
    int32_t fault_line_width = 0;
    int32_t perimeter_colour = 0;
    double perimeter_radius = 0;  // per cent of the diagram size
    bool skirt_autobase = false;
    double skirt_base_elevation = 0;
    bool skirt_fill_background = false;
    int32_t skirt_background_colour = 0;
    bool skirt_fill_base = false;
    int32_t skirt_base_colour = 0;
    bool skirt_frame = false, skirt_frame_corners = false, skirt_frame_top = false, skirt_frame_base = false;
    int32_t skirt_frame_colour = 0;
    double skirt_frame_radius = 0;
    bool skirt_dividers = false;
    int32_t skirt_divider_colour = 0;
    double skirt_divider_radius = 0;
    bool skirt_bevel = false;
    double skirt_bevel_offset = 0;
};

struct scene_options {
    scene_legend_settings legends;
    cage_settings cage;
    grid_surface_settings surfaces;
    std::string symbol_table;  // TABLES SYMBOL_TABLE
    std::string batch_output;  // GENERAL 3D_OUTPUT: the scene file of a command-file run
    bool batch_display = false;  // GENERAL 3D_DISPLAY: a command-file run shows its scene
};

scene_options read_scene_options();
