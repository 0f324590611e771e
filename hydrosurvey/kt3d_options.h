#pragma once
// DRAWDOWN_KT3D's options, read in one pass when the command starts
// (read_kt3d_options) and handed to the kriging engine, which reads no
// setting itself: the datasheet columns, the output names, the tracking
// values of KT3D.par, the track colours and what the 2D plot and the 3D
// scene show. The table "drawdown_kt3d" names every key.
#include <cstdint>
#include <string>

#include "core/style_records.h"
#include "gridtools/contour_options.h"

struct kt3d_options {
    // DRAWDOWN_KT3D: the output names and the datasheet columns.
    std::string wl_grid, wlv_grid, ptrack_name;
    int32_t x_column = 1, y_column = 2, wl_column = 3, pi_column = 4;
    // The tracking written to KT3D.par.
    bool forward = false, forward_predict = false;
    std::string forward_table;  // PTRACK_FORWARD_XY_TABLE
    int32_t steps = 100, particles = 8, circles = 1;
    double transmissivity = 1000, porosity = 0.25, step_size = 10, inner_radius = 10;
    // The track colours: 0 solid, 1 spectrum by time, 2 reversed, 3 ramp.
    int32_t colour_mode = 0, solid_colour = 0, start_colour = 0, end_colour = 0;
    // The 2D plot.
    bool diagram_2d = true, contours_2d = true, paths_2d = true, path_circles_2d = false;
    double path_circle_size_2d = 0.5;
    TLineTypeRec path_line_2d;
    // Its layers of the water-level grid and the datasheet's points.
    bool include_colorfill = false, include_contours = false, plot_symbols = false, plot_labels = false;
    // The 3D scene.
    bool diagram_3d = false, surface_3d = true, waterlevel_legend_3d = true, paths_3d = true, path_legend_3d = true;
    bool path_offset_3d = false;
    int32_t path_style_3d = 0;
    double path_radius_3d = 0.5;
    // The surface's look (GRIDMAP).
    bool flat_surface = false, boolean_colours = false, skirt = false;
    double flat_surface_elevation = 0;
    int32_t boolean_false_colour = 0, boolean_true_colour = 0;
    // The 2D plot's interval confirmation and contour lines (the lines at
    // the intervals the confirmation settles on).
    interval_confirmation_options intervals;
    contour_layer_options contour_lines;
};
kt3d_options read_kt3d_options();
