#include "gridtools/grid_map_layers.h"

#include "gridding/grid_map.h"
#include "gridtools/background_layer.h"
#include "gridtools/cell_map.h"
#include "gridtools/colour_fill_layer.h"
#include "gridtools/contour_grid.h"
#include "gridtools/contour_intervals.h"
#include "gridtools/fault_map.h"
#include "plotfile/compound_writer.h"

void register_grid_map_layers()
{
    grid_map_services& hooks = grid_map_hooks();
    hooks.confirm_intervals = [](double z_min, double z_max) { return confirm_contour_intervals(z_min, z_max); };
    hooks.background = &draw_background_bitmap;
    hooks.colour_fill = &draw_grid_color_fill_range;
    hooks.contours = [](const std::string& grid_file, g_object& plot) { return draw_grid_contours(grid_file, plot); };
    hooks.fault_map = &draw_fault_map;
    hooks.cell_map = [](const std::string& grid_file, g_object& plot) { return draw_cell_map(grid_file, plot); };
}
