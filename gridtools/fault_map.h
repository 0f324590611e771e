#pragma once
// The fault map layer: the fault segments stored in a grid file, one line
// record each, in the line type FAULTMAP FAULT_LTYPE.
#include <string>

#include "core/style_records.h"

class g_object;
class run_context;

// FAULTMAP INCLUDE and FAULT_LTYPE.
struct fault_map_options {
    bool include = false;
    TLineTypeRec fault_line_type;
};

class fault_map_object : public fault_map_options {
public:
    explicit fault_map_object(const fault_map_options& options) : fault_map_options(options) {}

    // True when INCLUDE is off or the grid's faults were drawn; false for
    // a grid without faults or one that does not load (reported).
    bool draw(const std::string& grid_file, g_object& plot, run_context& context) const;
};

// Draws the grid file's faults with FAULTMAP read now and the program's
// run context (the layer as the grid map and the location map draw it).
// Callers draw their other layers whatever the result.
bool draw_fault_map(const std::string& grid_file, g_object& plot);
