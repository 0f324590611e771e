#pragma once
// Maps of what runs downhill on a grid surface: arrow maps (DOWNHILL_MAP,
// UPHILL_MAP), strike and dip symbols at every node (SD_GRID_MAP) and
// flow lines (FLOW_MAP). slopemap_object holds the slope and aspect grids
// of the input, computed as GRID_SLOPE does, while a map is made.
#include <cstdint>
#include <string>

#include "core/io_error.h"
#include "core/grid_object.h"

class g_object;
class run_context;

enum class slope_map_kind { downhill, uphill, strike_dip, flow };

// The options of one map (sections DOWNHILL_MAP, UPHILL_MAP, SD_GRID_MAP
// and FLOW_MAP; each uses the keys of its section).
struct slope_map_options {
    std::string input_file;
    double min_dip = 0, max_dip = 90;
    bool fixed_length = false, fixed_colors = false;
    int32_t line_color = 0, line_thickness = 1;
    int32_t spacing = 1;
};

class slopemap_object {
public:
    // Temporary names of the user folder ("SlopeGrid", "AspectGrid").
    slopemap_object();

    // The slope (degrees) and aspect grids of the input, saved to the two
    // temporary files and loaded.
    io_error load_slope_aspect(const std::string& input_file, run_context& context);
    void free_grids();

    // Into the plot: an arrow at every node whose slope lies in the dip
    // window, centred on the node, 0.8 node spacings long (unless
    // fixed_length scaled by the slope over the steepest slope, so full
    // length on a grid of one slope), toward the aspect (its opposite when uphill),
    // with a head of a tenth of a spacing; spectrum colours over the
    // slopes unless fixed_colors.
    void write_arrow_map(g_object& plot, const slope_map_options& options, bool uphill, run_context& context) const;
    // A strike and dip symbol at every node that has a slope (bearing the
    // aspect less 90, 0.4 spacings long, no label); spectrum colours over
    // 0 to 90 unless fixed_colors.
    void write_strike_dip_map(g_object& plot, const slope_map_options& options, run_context& context) const;
    // The smoothed flow path of every seed as one polyline.
    void write_flow_map(g_object& plot, const slope_map_options& options, run_context& context);

    std::string slope_grid_file, aspect_grid_file;
    grid_object aspect_grid, slope_grid;
    double slope_minimum = 0, slope_maximum = 0, slope_range = 0;
};

// One map with the options of its section (read_slope_map_options): its
// plot ("SlopeMap", "SD_MAP", "FlowMap") made and shown; a failure is
// returned and no plot is made.
io_error make_slope_map(slope_map_kind kind, const slope_map_options& options, run_context& context);
