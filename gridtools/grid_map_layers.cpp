#include "gridtools/grid_map_layers.h"

#include "gridding/grid_map.h"
#include "gridtools/background_layer.h"
#include "gridtools/cell_map.h"
#include "gridtools/colour_fill_layer.h"
#include "gridtools/contour_grid.h"
#include "gridtools/contour_intervals.h"
#include "core/run_context.h"
#include "gridtools/fault_map.h"
#include "plotfile/compound_writer.h"

void register_grid_map_layers()
{
    grid_map_services& hooks = grid_map_hooks();
    // The map maker hands neither options nor its run context to these
    // two: they take the options as the settings have them when the map
    // reaches the layer, the contours after the confirmation has stored
    // its intervals.
    hooks.confirm_intervals = [](double z_min, double z_max) {
        return confirm_contour_intervals(read_interval_confirmation_options(), z_min, z_max).has_value();
    };
    hooks.background = &draw_background_bitmap;
    hooks.colour_fill = &draw_grid_color_fill_range;
    hooks.contours = [](const std::string& grid_file, g_object& plot) {
        return draw_grid_contours(read_contour_layer_options(), grid_file, plot, program_run_context());
    };
    hooks.fault_map = &draw_fault_map;
    hooks.cell_map = [](const std::string& grid_file, g_object& plot) { return draw_cell_map(grid_file, plot); };
}
