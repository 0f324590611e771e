#pragma once
// The options of the point-map layer (MAP, SYMAP, RADLAB and the symbol
// range table), of the ternary diagram (TERNARY) and of the scattergram
// (SCATTERGRAM), each read in one
// pass when a command starts and handed to the layer or the diagram,
// which read no setting themselves.
#include <cstdint>
#include <string>

#include "core/style_records.h"
#include "gridtools/contour_options.h"

// What the point-map layer draws and how.
struct pointmap_options {
    // MAP
    int32_t x_column = 0, y_column = 0, z_column = 0;
    // SYMAP
    bool plot_symbols = false;
    bool plot_unisym = false;
    symbol_value unisym_symbol;
    bool unisym_fixed = false;
    double unisym_fixed_size = 0;
    int32_t unisym_z_column = 0;
    bool unisym_linear = false;
    double unisym_scaler = 0, unisym_min = 0, unisym_max = 0;
    bool plot_colmsym = false;
    int32_t colmsym_symbol_column = 0;
    bool colmsym_fixed = false;
    double colmsym_fixed_size = 0;
    int32_t colmsym_z_column = 0;
    bool colmsym_linear = false;
    double colmsym_scaler = 0, colmsym_min = 0, colmsym_max = 0;
    bool plot_circsym = false;
    int32_t circsym_perimeter_thickness = 0;
    bool fill_circsym = false;
    bool monochrome_circsym = false;
    int32_t monochrome_circsym_color = 0;
    int32_t circsym_color_column = 0;
    bool circsym_fixed = false;
    double circsym_fixed_size = 0;
    int32_t circsym_z_column = 0;
    bool circsym_linear = false;
    double circsym_scaler = 0, circsym_min = 0, circsym_max = 0;
    bool plot_tabsym = false;
    int32_t tabsym_z_column = 0;
    std::string symbol_range_table;  // TABLES/SYMBOL_RANGE_TABLE

    // RADLAB
    bool plot_labels = false;
    bool auto_offset = false;
    int32_t orientation = 0;  // 1 box, 2 radial, 3 stacked labels
    double font_size = 0;     // per cent of the diagonal until the run
    double offset = 0;        // likewise
    bool perimeter_pointer = false;
    bool perimeter_frame = false;
    int32_t frame_color = 0, frame_thickness = 0;
    bool perimeter_leader = false;
    int32_t leader_color = 0, leader_thickness = 0;
    struct label_item {
        bool plot = false;
        int32_t column = 0;
        int32_t foreground = 0;
        bool opaque = false;
        int32_t background = 0;
        std::string prefix, suffix;
    };
    // Items 1 to 8 (RADLAB PLOT_n, COLUMN_n, ...); item n stands at
    // azimuth 45 n (item 8 at 0, above).
    label_item labels[9];
};
pointmap_options read_pointmap_options();

struct ternary_options {
    int32_t upper_column = 0, left_column = 0, right_column = 0;
    std::string primary_title, secondary_title;
    TFont2DRec primary_title_font, secondary_title_font;
    std::string left_title, right_title, upper_title;
    TFont2DRec vertex_title_font;
    int32_t division_interval = 10;
    bool plot_labels = false;
    int32_t label_color = 0;
    bool plot_perimeter = false;
    TLineTypeRec perimeter_ltype;
    bool plot_ticks = false;
    int32_t tick_color = 0;
    bool plot_major_grid = false;
    TLineTypeRec major_grid_ltype;
    bool plot_minor_grid = false;
    TLineTypeRec minor_grid_ltype;
    int32_t grid_density = 10;
    bool include_contours = false;
    bool include_colorfill = false;
    bool color_legend = false;
    bool smooth_grid = false;
    int32_t smoothing_passes = 1;
    int32_t smoothing_filter_size = 3;
    bool plot_symbols = false;      // SYMAP/PLOT_SYMBOLS
    bool plot_point_labels = false; // RADLAB/PLOT_LABELS
    // The samples' symbols and labels.
    pointmap_options points;
    // The density surface's interval confirmation and contour lines.
    interval_confirmation_options intervals;
    contour_layer_options contour_lines;
};
ternary_options read_ternary_options();

// The settings of one side of the scattergram.
struct scatter_axis_settings {
    bool plot_axis = false;
    bool plot_ticks = false;
    double tick_size = 0;  // per cent, then plot units during a run
    int32_t tick_color = 0;
    bool plot_labels = false;
    TFont2DRec label_font;
    bool plot_title = false;
    TFont2DRec title_font;
    std::string title;
};

struct scattergram_options {
    int32_t x_column = 0, y_column = 0;
    bool log_x = false, log_y = false;
    bool plot_connectors = false;
    TLineTypeRec connector_ltype;
    bool plot_smoothie = false;
    int32_t smoothing_factor = 0;
    TLineTypeRec smoothie_ltype;
    bool plot_regression = false;
    TLineTypeRec regression_ltype;
    bool show_regression_report = false;
    bool plot_border_annotation = false;
    scatter_axis_settings west_axis, east_axis, south_axis, north_axis;
    bool plot_major_hors = false;
    TLineTypeRec major_hor_ltype;
    bool plot_major_verts = false;
    TLineTypeRec major_vert_ltype;
    bool plot_minor_hors = false;
    TLineTypeRec minor_hor_ltype;
    bool plot_minor_verts = false;
    TLineTypeRec minor_vert_ltype;
    double diagram_width = 0, diagram_height = 0;
    bool manual_range = false;
    double x_min_range = 0, x_max_range = 0, y_min_range = 0, y_max_range = 0;
    bool manual_subdivisions = false;
    double x_minor_subdivisions = 0, x_major_subdivisions = 0, y_minor_subdivisions = 0, y_major_subdivisions = 0;
    bool plot_polynomial = false;
    int32_t polynomial_order = 0;
    TLineTypeRec polynomial_ltype;
    bool show_polynomial_report = false;
    // No menu's: the grid programs' cross-plots draw one fixed symbol.
    bool fixed_symbols = false;
    int32_t symbol_number = 14;
    int32_t symbol_color = 255;
    double symbol_size = 2.5;  // per cent of diagram_width
    bool plot_symbols = false;  // SYMAP/PLOT_SYMBOLS
    bool plot_labels = false;   // RADLAB/PLOT_LABELS
    // The points' symbols and labels, when not fixed.
    pointmap_options points;
};
scattergram_options read_scattergram_options();
