#pragma once
// The options of the diagrams drawn from the datasheet's geographic and
// lineation columns: the globe (SPHERE2D), the spherical shells scene
// (SPHERE3D), the lineation map (LINMAP) and the lineation grids
// (LINGRID), each read in one pass when its command starts and handed to
// the engine, which reads no setting itself.
#include <cstdint>
#include <string>

#include "core/geometry.h"
#include "core/style_records.h"
#include "diagrams/point_diagram_options.h"

// One world outline layer of the 2D globe: its switch and line type.
struct sphere_2d_outline {
    bool plot = false;
    TLineTypeRec ltype;
};

struct sphere_2d_options {
    bool spherical_projection = true;
    bool manual_viewer_position = false;
    double viewer_longitude = 0, viewer_latitude = 0;
    std::string canned_location;
    bool transparent = false;
    bool plot_longitude_lines = false, plot_latitude_lines = false;
    TLineTypeRec longitude_line_ltype, latitude_line_ltype;
    int32_t longitude_line_spacing = 30, latitude_line_spacing = 30;
    // Coastlines, islands, rivers, countries, states.
    sphere_2d_outline outline[5];
    int32_t point_x_column = 0, point_y_column = 0;
    bool plot_polylines = false;
    int32_t polyline_x_column = 0, polyline_y_column = 0;
    TLineTypeRec polyline_ltype;
    bool plot_symbols = false;       // SYMAP/PLOT_SYMBOLS
    bool plot_point_labels = false;  // RADLAB/PLOT_LABELS
    // The samples' symbols and labels: read when either is on.
    pointmap_options points;
};
sphere_2d_options read_sphere_2d_options();

// One spherical shell of the 3D scene.
struct sphere_shell {
    bool plot = false;
    double radius = 0;
    int32_t colour = 0;
};

// One world outline layer of the 3D scene.
struct sphere_3d_outline {
    bool plot = false;
    int32_t colour = 0;
    int32_t thickness = 1;
};

struct sphere_3d_options {
    bool plot_points = false;
    int32_t point_x_column = 0, point_y_column = 0;
    bool point_fixed_color = true;
    int32_t point_color = 255, point_color_column = 0;
    bool point_fixed_size = true;
    double point_size = 50;
    int32_t point_size_column = 0;
    bool point_fixed_radius = true;
    double point_radius = 6400;
    int32_t point_radius_column = 0;
    bool plot_labels = false;
    int32_t label_column = 0;
    TFont3DRec font;
    double label_radius = 7000;
    bool plot_leaders = false;
    bool plot_polylines = false;
    int32_t polyline_x_column = 0, polyline_y_column = 0;
    bool polyline_fixed_color = true;
    int32_t polyline_color = 0, polyline_color_column = 0;
    int32_t polyline_thickness = 1;
    bool polyline_fixed_radius = true;
    double polyline_radius = 6400;
    int32_t polyline_radius_column = 0;
    // Ionosphere, Mesosphere, Stratosphere, Ozone Layer, Tropopause,
    // Troposphere, Crust, Outer Core, Inner Core.
    sphere_shell shell[9];
    bool plot_longitude_lines = false;
    int32_t longitude_line_color = 0, longitude_thickness = 1;
    double longitude_line_spacing = 30;
    bool plot_latitude_lines = false;
    int32_t latitude_line_color = 0, latitude_thickness = 1;
    double latitude_line_spacing = 30;
    // Coastlines, islands, rivers, countries (drawn as thick as the
    // rivers: they have no thickness of their own), states.
    sphere_3d_outline outline[5];
    xyz_point centroid;
    double resolution = 5;
};
sphere_3d_options read_sphere_3d_options();

// LINMAP, with the length filters (LENGTH_FILTER) and azimuth sectors
// (AZIMUTH_FILTER) it shares with the roses.
struct lineation_map_options {
    int32_t x1_column = 1, y1_column = 2, x2_column = 3, y2_column = 4, style_column = 5;
    bool override_style = false;
    TLineTypeRec line_style;
    bool min_length_filter = false;
    double min_length = 0;
    bool max_length_filter = false;
    double max_length = 0;
    bool filter1 = false;
    double filter1_min = 0, filter1_max = 0;
    bool filter2 = false;
    double filter2_min = 0, filter2_max = 0;
};
lineation_map_options read_lineation_map_options();

// LINGRID, and whether the grid is mapped (GRIDMAP CREATE_DIAGRAM, in 2D
// with GRIDMAP 2D).
struct lineation_grid_options {
    int32_t x1_column = 0, y1_column = 0, x2_column = 0, y2_column = 0;
    bool include_frequency = false;
    int32_t frequency_op = 0;
    double frequency_weight = 1;
    bool include_length = false;
    int32_t length_op = 0;
    double length_weight = 1;
    bool include_intersection = false;
    int32_t intersection_op = 0;
    double intersection_weight = 1;
    std::string output_grid;
    bool create_diagram = false;
    bool map_in_2d = false;
};
lineation_grid_options read_lineation_grid_options();
