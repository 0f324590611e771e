/*
 * Loads the grid file and passes each stored fault segment to the plot as one line record;
 * draw_fault_map runs this with options read at the call.
 */
#include "gridtools/fault_map.h"

#include "core/grid_object.h"
#include "core/run_context.h"
#include "gridtools/grid_tool_options.h"
#include "plotfile/compound_writer.h"

bool fault_map_object::draw(const std::string& grid_file, g_object& plot, run_context& context) const
{
    if (!include) return true;
    grid_object grid;
    if (const io_error e = grid.load_from_file(grid_file)) {
        context.error(e);
        return false;
    }
    // Tested before the status call, so a grid without faults ends here with false and no message.
    if (!grid.has_faults) return false;
    context.status("Generating fault map ...");
    for (const fault_segment& f : grid.faults) plot.write_line(-1, fault_line_type, f.x1, f.y1, f.x2, f.y2, true);
    return true;
}

bool draw_fault_map(const std::string& grid_file, g_object& plot)
{
    return fault_map_object(read_fault_map_options()).draw(grid_file, plot, program_run_context());
}
