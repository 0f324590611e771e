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
#include "core/io_error.h"
#include "diagrams/point_diagram_options.h"
#include "diagrams/point_map.h"

struct datasheet_cells;
class g_object;
class run_context;

// The placement of a composition (upper, left, right), normalised by its
// sum, in a triangle of the side: x = (1 - l/s - (u/s)/2) side,
// y = (u/s) side 0.866. False when the sum is (nearly) 0.
bool ternary_placement(double upper, double left, double right, double side, double& x, double& y);

// The samples as point-map symbols and labels at their placements.
class ternary_point_plotting_object : public pointmap_object {
public:
    // The diagram's point-map options with X, Y and Z := its upper, left
    // and right columns.
    ternary_point_plotting_object(const ternary_options& options, run_context& context);
    void transform_point(double& x, double& y, double& z) override;
    // A row whose three values sum to (nearly) 0 has no placement.
    bool read_point(int row, double& x, double& y, double& z) override;

    double scale = 1000;
};

class ternary_object {
public:
    ternary_object(const datasheet_cells& grid, g_object& writer, std::vector<xy_point> compositions,
                   ternary_options options, run_context& context)
        : grid(grid), writer(writer), compositions(std::move(compositions)), options(std::move(options)),
          context(context)
    {
    }
    // Draws the diagram; a density surface that failed with an error
    // (told through the context) is left out and fails the run, the rest
    // of the diagram is drawn all the same.
    io_error run();

    // The parts of the run, in their order.
    void write_frame();
    void write_titles_and_labels();
    // The density surface; false when it ended early (cancel, failure;
    // a failure is told and kept in `failure`).
    bool write_density_surface();

    const datasheet_cells& grid;
    g_object& writer;
    std::vector<xy_point> compositions;
    ternary_options options;
    run_context& context;
    io_error failure;
    // The density grid file once written, and its z range.
    std::string density_grid;
    double z_min = 0, z_max = 0;

private:
    void write_grid_line(const TLineTypeRec& type, double t);
};

// The placements of the rows whose three cells are numbers, not all
// (nearly) zero, in row order.
std::vector<xy_point> extract_ternary_points(const datasheet_cells& grid, const ternary_options& options,
                                             run_context& context);

// TERNARY over the datasheet: columns that are no number columns, or no
// readable row, are told and fail the command.
io_error run_ternary(const datasheet_cells& grid, const ternary_options& options, run_context& context);
