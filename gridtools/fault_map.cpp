#include "gridtools/fault_map.h"

#include "core/error_object.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/grid_object.h"
#include "plotfile/compound_writer.h"

fault_map_object::fault_map_object()
{
    include = read_setting_boolean("FAULTMAP", "INCLUDE");
    read_setting_line_type("FAULTMAP", "FAULT_LTYPE", fault_line_type);
}

bool fault_map_object::draw(const std::string& grid_file, g_object& plot) const
{
    if (!include) return true;
    grid_object grid;
    if (const io_error e = grid.load_from_file(grid_file)) {
        show_io_error(e);
        return false;
    }
    if (!grid.has_faults) return false;
    status_message("Generating fault map ...");
    for (const fault_segment& f : grid.faults) plot.write_line(-1, fault_line_type, f.x1, f.y1, f.x2, f.y2, true);
    return true;
}

bool draw_fault_map(const std::string& grid_file, g_object& plot) { return fault_map_object().draw(grid_file, plot); }
