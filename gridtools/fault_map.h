#pragma once
// The fault map layer: the fault segments stored in a grid file, one line
// record each, in the line type FAULTMAP FAULT_LTYPE.
#include <string>

#include "core/style_records.h"

class g_object;

class fault_map_object {
public:
    // Reads FAULTMAP INCLUDE and FAULT_LTYPE.
    fault_map_object();

    // True when INCLUDE is off or the grid's faults were drawn; false for
    // a grid without faults or one that does not load (reported).
    bool draw(const std::string& grid_file, g_object& plot) const;

    bool include = false;
    TLineTypeRec fault_line_type;
};

// Creates a fault_map_object and draws the grid file's faults. Callers
// draw their other layers whatever the result.
bool draw_fault_map(const std::string& grid_file, g_object& plot);
