#pragma once
// The options of the grid map maker, declared once as tables and read in
// one pass when GRIDMAP (or a command that shows a grid) starts: the map
// layers' switches and the 3D surface's look (read_map_options), and the
// GRIDMAP command's source, grid and diagram keys (read_gridmap_options).
#include <cstdint>
#include <string>

#include "gridding/grid_map.h"
#include "gridding/make_grid.h"

// The GRIDMAP command: where the points come from, which grid is made or
// read, what is drawn, and the gridding options of a new grid.
struct gridmap_options {
    int32_t method = 0;            // GRIDDING METHOD (12: a density grid)
    bool datagrid_based = false;   // DATAGRID_BASED
    int32_t x_column = 0, y_column = 0, z_column = 0;  // MAP X_COLUMN, Y_COLUMN, Z_COLUMN
    std::string ascii_file;        // ASCII_FILE
    int32_t ascii_x_column = 0, ascii_y_column = 0, ascii_z_column = 0, ascii_delimiter = 0;
    bool create_diagram = false;   // CREATE_DIAGRAM
    bool two_d = true;             // 2D
    bool plot_symbols = false;     // SYMAP PLOT_SYMBOLS
    bool plot_labels = false;      // RADLAB PLOT_LABELS
    bool create_new_grid = false;  // CREATE_NEW_GRID
    std::string new_grid_name;     // NEW_GRID_NAME
    std::string old_grid_name;     // OLD_GRID_NAME
    // The grid the command makes or reads.
    const std::string& grid_file() const { return create_new_grid ? new_grid_name : old_grid_name; }

    grid_map_options map;          // the layers, with two_d and the grid file
    gridding_context gridding;     // make_grid's options, read for a new grid only
};
gridmap_options read_gridmap_options();
// Only the source keys and CREATE_DIAGRAM (the map maker of the callers
// in other folders).
gridmap_options read_gridmap_source_options();
// Only COLORFILL INCLUDE_COLORFILL and CONTOURS INCLUDE_CONTOURS.
grid_map_options read_map_layer_switches();

// show_grid_map's own key: CONTOURS REGULAR_INTERVALS (the intervals are
// confirmed only for regular intervals).
bool read_regular_intervals();
