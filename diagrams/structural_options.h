#pragma once
// The options of the structural diagrams: the roses (ROSE, LOGS2ROSE,
// ROSE_MAP), the three-point contour map (3POINT_CONTOUR), the stereonet
// (STEREO) and the statistics legend block that the rose, the stereonet
// and the three-point map share, each read in one pass when its command
// starts and handed to the routine, which reads no setting itself.
#include <cstdint>
#include <string>

#include "boreholedb/borehole_options.h"
#include "core/style_records.h"
#include "diagrams/legend_options.h"
#include "diagrams/point_diagram_options.h"
#include "gridtools/contour_options.h"
#include "plotfile/plot_format.h"
#include "plotwindow/plotwindow_options.h"

// How a rose counts and draws its readings: the ROSE, AZIMUTH_FILTER and
// LENGTH_FILTER settings.
struct rose_options {
    bool endpoint = false, frequency = true, full = true;
    bool filter1 = false;
    double filter1_min = 0, filter1_max = 0;
    bool filter2 = false;
    double filter2_min = 0, filter2_max = 0;
    bool min_length_on = false;
    double min_length = 0;
    bool max_length_on = false;
    double max_length = 0;
    bool rotate = false;
    int32_t rotation = 0;
    bool bidirectional = false;
    bool circles = true;
    int32_t circle_colour = 0;
    bool manual_spacing = false;
    double spacing = 10;
    bool axis_labels = true;
    int32_t axis_label_colour = 0;
    double axis_label_size = 10;
    bool percent_labels = true;
    bool rays = true;
    int32_t ray_colour = 0;
    int32_t ray_spacing = 30;
    bool ray_labels = true, radial_ray_labels = false;
    TFont2DRec ray_label_font;
    int32_t ray_label_spacing = 30;
    bool petals = true;
    int32_t petal_outline_colour = 0, petal_outline_thickness = 1;
    bool transparent_petals = false;
    int32_t fill_colour = 0;
    int32_t cell_width = 10;
    bool mean_ray = true;
    int32_t mean_ray_colour = 0, mean_ray_thickness = 1;
    bool mean_arc = true;
    int32_t mean_arc_colour = 0, mean_arc_thickness = 1;
    int32_t confidence_level = 2;
    bool title = false;
    std::string title_text;
    TFont2DRec title_font;
    double minimum_radius = 0;
    bool legend = true;
};
// Every rose option; the end-point flag (ENDPOINT_BASED) only with
// endpoint_from_settings (the fracture roses have none).
rose_options read_rose_options(bool endpoint_from_settings);

// The statistics legend block of a section: its box in per cent of the
// plot extents (LEGEND_WIDTH, LEGEND_HEIGHT, LEGEND_X_OFFSET,
// LEGEND_Y_OFFSET) and the text table's styles.
struct statistics_legend_options : text_table_fields {
    double width = 0, height = 0, x_offset = 0, y_offset = 0;
};
// The sections with a statistics legend: ROSE, STEREO, 3POINT_CONTOUR.
statistics_legend_options read_statistics_legend_options(const std::string& section);

// ROSE: the datasheet columns, the rose and its legend.
struct rose_command_options {
    int32_t strike_column = 0;
    int32_t x1_column = 0, y1_column = 0, x2_column = 0, y2_column = 0;
    rose_options rose;
    statistics_legend_options legend;
};
rose_command_options read_rose_command_options();

// LOGS2ROSE and ROSE_MAP: the rose without end points, its legend, and
// for the map the size of each borehole's rose (per cent of the diagram
// size) and the map border.
struct fracture_rose_options {
    rose_options rose;
    statistics_legend_options legend;
    double rose_width = 0, rose_height = 0;
    bool plot_border = false;
    // ROSE_MAP: the project size that the roses are scaled by.
    diagram_size_options diagram_size;
};
fracture_rose_options read_fracture_rose_options();
fracture_rose_options read_rose_map_options();

// 3POINT_CONTOUR: the three points, the levels and their styles, the
// symbols and elevations of the points, and the statistics legend.
struct three_point_contour_options {
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0, x3 = 0, y3 = 0, z3 = 0;
    double contour_interval = 0;
    TLineTypeRec contour_style;
    double label_interval = 0;
    TLineTypeRec labeled_contour_style;
    double contour_label_size = 0;
    bool plot_symbols = false;
    int32_t symbol_number = 0, symbol_colour = 0;
    double symbol_size = 0;
    bool plot_elevations = false;
    int32_t elevation_colour = 0;
    double elevation_size = 0;
    bool plot_statistics = false;
    statistics_legend_options legend;
};
three_point_contour_options read_three_point_contour_options();

// STEREO: the datasheet columns and kind of data, the net, the density
// fill and contours, the mean and the best-fit circle, the title, the
// point symbols and labels, the legend blocks and the overlay.
struct stereo_options {
    int32_t data_type = 1;
    bool right_hand_rule = true;
    int32_t strike_column = 1, dip_column = 2, rake_column = 3;
    bool equal_area = true;
    bool plot_great_circles = false, great_circle_style = true;
    TLineTypeRec great_circle_line;
    int32_t great_circle_line_column = 0;
    bool include_contours = false, include_colorfill = false, skip_low_values = false;
    double low_cutoff = 0;  // -9.99999e26 without SKIP_LOW_VALUES
    bool colour_legend = false;
    bool plot_mean = false;
    symbol_value mean_symbol;
    double mean_symbol_size = 0;
    std::string mean_label;
    int32_t mean_label_colour = 0;
    double mean_label_size = 0;
    bool best_fit_circle = false;
    TLineTypeRec best_fit_line;
    bool plot_title = false;
    std::string title;
    int32_t title_colour = 0;
    double title_size = 0;
    int32_t title_position = 1;
    bool plot_symbol_index = false, plot_statistics = false;
    TLineTypeRec background_line;
    bool plot_perimeter = true, plot_tick_marks = true, plot_north_label = true;
    bool plot_azimuth_lines = false;
    int32_t azimuth_line_spacing = 0;
    bool plot_dip_circles = false;
    int32_t dip_circle_spacing = 0;
    bool step_function = false;
    double search_area = 0, gaussian_factor = 0, gaussian_min = 0;
    bool std_units = false;
    double expected_points = 0;
    // The colour fill's colours (COLORFILL, TABLES COLORFILL_TABLE).
    int32_t fill_false_colour = 0, fill_true_colour = 0;
    std::string fill_table;
    int32_t fill_scheme = 0;
    // The density's interval confirmation.
    interval_confirmation_options intervals;
    bool plot_small_circles = false;
    int32_t small_circle_spacing = 0;
    bool plot_points = false;  // SYMAP PLOT_SYMBOLS or RADLAB PLOT_LABELS
    pointmap_options point_layer;  // read when plot_points
    legend_options legend_block;   // read when plot_symbol_index
    bool overlay = false;
    std::string overlay_file;
    plot_library_tables overlay_libraries;  // TABLES: what the overlay is drawn with
    statistics_legend_options legend;
};
stereo_options read_stereo_options();
