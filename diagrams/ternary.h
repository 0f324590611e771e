#pragma once
// The ternary diagram: three-component compositions from three datasheet
// columns (upper, left and right component) in an equilateral triangle
// with its perimeter, ticks, grids, percentage labels and titles, the
// samples as point-map symbols and labels, and optionally a sample-density
// surface as contours and colour fill masked to the triangle with a
// colour legend.
//
// Diagram frame, in plot units: the left vertex at (0, 0), the right at
// (1000, 0) and the upper at (500, 866).
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/style_records.h"
#include "diagrams/point_map.h"

struct datasheet_cells;
class g_object;

// The placement of a composition (upper, left, right), normalised by its
// sum, in a triangle of the side: x = (1 - l/s - (u/s)/2) side,
// y = (u/s) side 0.866. False when the sum is (nearly) 0.
bool ternary_placement(double upper, double left, double right, double side, double& x, double& y);

struct ternary_options {
    int upper_column = 0, left_column = 0, right_column = 0;
    std::string primary_title, secondary_title;
    TFont2DRec primary_title_font, secondary_title_font;
    std::string left_title, right_title, upper_title;
    TFont2DRec vertex_title_font;
    int division_interval = 10;
    bool plot_labels = false;
    int label_color = 0;
    bool plot_perimeter = false;
    TLineTypeRec perimeter_ltype;
    bool plot_ticks = false;
    int tick_color = 0;
    bool plot_major_grid = false;
    TLineTypeRec major_grid_ltype;
    bool plot_minor_grid = false;
    TLineTypeRec minor_grid_ltype;
    int grid_density = 10;
    bool include_contours = false;
    bool include_colorfill = false;
    bool color_legend = false;
    bool smooth_grid = false;
    int smoothing_passes = 1;
    int smoothing_filter_size = 3;
    bool plot_symbols = false;      // SYMAP/PLOT_SYMBOLS
    bool plot_point_labels = false; // RADLAB/PLOT_LABELS

    static ternary_options from_settings();
};

// The samples as point-map symbols and labels at their placements.
class ternary_point_plotting_object : public pointmap_object {
public:
    // The point-map options, then X, Y and Z := the upper, left and right
    // columns of TERNARY.
    ternary_point_plotting_object();
    void transform_point(double& x, double& y, double& z) override;
    // A row whose three values sum to (nearly) 0 has no placement.
    bool read_point(int row, double& x, double& y, double& z) override;

    double scale = 1000;
};

class ternary_object {
public:
    ternary_object(const datasheet_cells& grid, g_object& writer, std::vector<xy_point> compositions,
                   ternary_options options)
        : grid(grid), writer(writer), compositions(std::move(compositions)), options(std::move(options))
    {
    }
    void run();

    // The parts of the run, in their order.
    void write_frame();
    void write_titles_and_labels();
    // The density surface; false when it ended early (cancel, failure).
    bool write_density_surface();

    const datasheet_cells& grid;
    g_object& writer;
    std::vector<xy_point> compositions;
    ternary_options options;
    // The density grid file once written, and its z range.
    std::string density_grid;
    double z_min = 0, z_max = 0;

private:
    void write_grid_line(const TLineTypeRec& type, double t);
};

// The placements of the rows whose three cells are numbers, not all
// (nearly) zero, in row order.
std::vector<xy_point> extract_ternary_points(const datasheet_cells& grid, const ternary_options& options);

void run_ternary(const datasheet_cells& grid);
