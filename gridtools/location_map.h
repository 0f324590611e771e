#pragma once
// The borehole location map (BOREHOLE_MAP): a plan map of the project's
// enabled boreholes with a symbol at each collar, the name as a title,
// the plan trace of inclined and surveyed holes, and optionally a surface
// gridded from the collar elevations, drawn as colour fill, contours,
// faults and cell values with a colour legend. Everything comes from the
// settings and the project database of the data module (`dm`).
#include <cstdint>
#include <string>

#include "boreholedb/borehole_options.h"
#include "core/style_records.h"
#include "gridding/triangulation.h"
#include "gridtools/contour_options.h"

class g_object;
class run_context;

// Section BOREHOLE_MAP and the layer switches of its surface (CONTOURS,
// COLORFILL, 2D_COLOR_LEGEND, FAULTMAP, CELLMAP).
struct borehole_map_options {
    bool include_symbols = false;
    double symbol_size = 0;  // per cent of the project size as read, map units once the map object has it
    int32_t symbol_thickness = 1;
    bool include_titles = false;
    TFont2DRec title_font;  // its height likewise
    bool include_traces = false;
    TLineTypeRec trace_line_type;
    bool surface_contours = false;
    std::string grid_name;
    bool include_contours = false;
    bool include_colorfill = false;
    bool legend_active = false;
    bool include_faults = false;
    bool include_cells = false;
    // The surface's interval confirmation and contour lines.
    interval_confirmation_options intervals;
    contour_layer_options contours;
    // The project size that the symbols and titles are scaled by.
    diagram_size_options diagram_size;
};
borehole_map_options read_borehole_map_options();

class wellmap_object : public borehole_map_options {
public:
    // Takes the options and scales the symbol size and title height by the
    // project size x 0.01; its reports go to the context.
    wellmap_object(const borehole_map_options& options, run_context& context);
    // The options read now and the program's run context (the profile
    // location maps make it so).
    wellmap_object();
    // Draws the plot "WellMap". On failure (told through the run context;
    // a cancelled dialog says nothing) the plot is finished unseen and the
    // result is false; otherwise it gets its border and legend and is
    // shown.
    bool make_map();

    double project_size = 0;
    // The collars' ranges (of the enabled boreholes, once the surface is
    // drawn).
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0, z_min = 0, z_max = 0;
    // The jitter of the triangulations of the surface's gridding (empty:
    // clock-seeded).
    uniform_random random;

    // The collar symbols, titles and traces of the enabled boreholes (the
    // layer that the profile location maps draw too).
    void draw_boreholes(g_object& plot);

private:
    // Draws the layers in their order; raises std::runtime_error with the
    // failure's text, or returns false when a dialog was cancelled.
    bool draw_layers(g_object& plot);
    bool draw_surface(g_object& plot);

    run_context* context_;
};

// BOREHOLE_MAP: creates the map object, makes the map, frees it.
bool run_borehole_map(const borehole_map_options& options, run_context& context);
