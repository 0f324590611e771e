#pragma once
// The colour-fill layer of a grid map. An ordinary grid is not coloured
// here: every cell is cut into triangles that carry the z value at each
// corner, and the triangles go into the plot as one colour-fill record
// with the colour scheme, table, interval and z range; the plot window
// colours them when it draws the record. A Boolean grid (colour scheme 8)
// becomes one filled square per node in the true or false colour.
//
// The options are read from the settings when the layer is drawn:
// COLORFILL COLOR_SCHEME, TRUE_COLOR, FALSE_COLOR, SKIP_LOW_VALUES,
// LOW_CUTOFF and CONTOUR_INTERVAL, and TABLES COLORFILL_TABLE.
//
// Cells: corners SW (i, j), NW (i, j+1), NE (i+1, j+1), SE (i+1, j). A
// corner is defined when its value is above the low cutoff (-1e27 when
// SKIP_LOW_VALUES is off); a cell adds one triangle (centre and the two
// corners) for each side whose corners are both defined, the centre
// being the cell's midpoint with the mean of its defined corners.
//
// Faults: when exactly two sides of a cell cross a fault, the cell is
// cut along the line between the two crossing points, and each part gets
// its own triangles; a crossing point carries, for each part, the mean
// of that part's defined corners weighted by the inverse squared
// distance (a corner at the crossing point gives its own value; a part
// whose corners are all null gives the crossing point the null value, so
// its triangles are dropped). The low cutoff is not applied in a cut
// cell. One, three or four crossed sides leave the cell uncut.
#include <string>

#include "core/grid_object.h"

class g_object;
class run_context;

// Section COLORFILL and the colour table (TABLES COLORFILL_TABLE).
struct colour_fill_options {
    int32_t colour_scheme = 0;
    int32_t true_colour = 0, false_colour = 0;
    bool skip_low_values = false;
    double low_cutoff = 0;
    double contour_interval = 0;
    std::string table_name;
};

// A grid loaded for the colour fill; its z range may be replaced before
// the fill is drawn.
class color_contour_object : public grid_object {
public:
    // Draws the layer into the plot: the squares of a Boolean grid, or the
    // cells' triangles as one colour-fill record (nothing when there are
    // no triangles). False when the user aborted; what was written stays.
    bool draw(g_object& plot, const colour_fill_options& options, run_context& context);

private:
    bool draw_boolean(g_object& plot, const colour_fill_options& options, run_context& context);
    bool draw_triangles(g_object& plot, const colour_fill_options& options, run_context& context);
    void add_plain_triangles(g_object& plot, int32_t i, int32_t j, double low_cutoff);
    bool add_cut_triangles(g_object& plot, int32_t i, int32_t j);
};

// Loads the grid file and draws its colour fill into the plot. A file that
// does not load is reported and gives an empty fill. False only when the
// user aborted. The range, when given, replaces the grid's z range.
bool draw_grid_color_fill(const std::string& grid_file, const colour_fill_options& options, g_object& plot,
                          run_context& context, const double* z_min = nullptr, const double* z_max = nullptr);
// The layer with the options read now and the program's run context, as
// the grid map and the other maps draw it.
bool draw_grid_color_fill(const std::string& grid_file, g_object& plot);
// The same with the record's z range replaced by the caller's, so that
// the colours follow that range.
bool draw_grid_color_fill_range(const std::string& grid_file, g_object& plot, double z_min, double z_max);
