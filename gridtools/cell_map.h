#pragma once
// The cell map layer: every grid node's value as a text centred on the
// node, one common text height for all (the height that the longer of
// the largest and smallest value's texts fits in 0.8 of a cell), each
// text shrunk further by 0.9 until it fits itself; optionally coloured by
// value on the spectrum and framed by its cell.
//
// The value range runs over every node, null nodes included, so a null
// node widens it to -1e27 and is written like any other value.
#include <cstdint>
#include <string>

#include "core/grid_object.h"

class g_object;
class run_context;

// Section CELLMAP.
struct cell_map_options {
    bool include = false;
    bool plot_borders = false;
    bool monochrome_borders = false;
    int32_t border_color = 0;
    int32_t font_angle = 90;
    bool monochrome_font = false;
    int32_t font_color = 0;
    bool opaque = false;
    int32_t opaque_color = 0;
    bool auto_decimals = false;
    int32_t decimals = 0;
    bool no_zeroes = false;
};

class cellmap_object : public grid_object, public cell_map_options {
public:
    explicit cellmap_object(const cell_map_options& options) : cell_map_options(options) {}

    // Writes the texts (and frames) into the plot; status "Generating cell
    // map ...". True when INCLUDE is off or the layer was drawn; false
    // when the user aborted (what was written stays).
    bool draw(g_object& plot, run_context& context);
};

// Loads the grid file and draws its cell map into the plot (see
// cellmap_object::draw). A file that does not load is reported and draws
// nothing.
bool draw_cell_map(const std::string& grid_file, const cell_map_options& options, g_object& plot,
                   run_context& context);
// The same with CELLMAP read now and the program's run context: the layer
// as the grid map and the location map draw it.
bool draw_cell_map(const std::string& grid_file, g_object& plot);
