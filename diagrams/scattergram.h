#pragma once
// The X-Y scattergram of two datasheet columns drawn into a 2D plot:
// linear or logarithmic axes scaled to a diagram of given width and
// height, grid lines, four annotated axes with titles, connectors, a
// smoothed curve, the least-squares line, a polynomial curve and the
// points (one fixed symbol each, or through a point-map layer).
//
// Use: create with its options (read_scattergram_options) and a run
// context, set grid and diagram, optionally overwrite fields, plot, free;
// the caller then finishes the plot.
#include <cstdint>
#include <memory>
#include <string>

#include "core/style_records.h"
#include "core/io_error.h"
#include "diagrams/point_diagram_options.h"
#include "diagrams/point_map.h"

struct datasheet_cells;
class diagram_object;
class TxyList;
class run_context;

class scattergram_object : public scattergram_options {
public:
    // Its steps, messages and reports go to the context.
    scattergram_object(const scattergram_options& options, run_context& context);
    ~scattergram_object();
    scattergram_object(const scattergram_object&) = delete;
    scattergram_object& operator=(const scattergram_object&) = delete;

    const datasheet_cells* grid = nullptr;  // borrowed
    diagram_object* diagram = nullptr;      // borrowed

    // Draws into diagram (not finished). False when nothing was drawn: no
    // pair of numbers ("No readable data has been found."), or
    // non-positive values on a logarithmic axis that the user does not
    // want removed.
    bool plot();

    // The mapping of values onto the diagram during a run.
    double map_x(double x) const;
    double map_y(double y) const;
    double unmap_x(double x) const;
    double unmap_y(double y) const;

private:
    bool read_scattergram_points(bool log_filter_x, bool log_filter_y);
    void set_ranges();
    void draw_scattergram_frame();
    void draw_grid_lines();
    void draw_axis(int side, scatter_axis_settings& axis);
    void draw_titles();
    void draw_scattergram_polyline(const TLineTypeRec& line_type, int passes);
    void draw_linear_regression();
    void draw_polynomial_curve();
    void draw_scattergram_points();

    run_context& context_;
    std::unique_ptr<TxyList> points_;
    int64_t n_ = 0;
    double xmin_ = 0, xmax_ = 0, ymin_ = 0, ymax_ = 0, xext_ = 0, yext_ = 0, lxr_ = 1, lyr_ = 1;
    double x_minor_ = 0, x_major_ = 0, y_minor_ = 0, y_major_ = 0;
};

// The command SCATTERGRAM over a datasheet: the plot "Scat", drawn and
// finished (shown) whatever the result. A library that cannot be opened
// is reported and nothing is drawn. Columns that hold no number, no
// readable pair or a logarithmic axis the user does not want cleaned fail
// the command (told through the context).
io_error make_scattergram(const datasheet_cells& grid, const scattergram_options& options, run_context& context);

// The point plotter of the scattergram: a point-map layer over the
// scattergram's columns, mapped onto its diagram.
class scattergram_point_plotting_object : public pointmap_object {
public:
    // The scattergram's point-map options over its X and Y columns.
    scattergram_point_plotting_object(const scattergram_options& options, run_context& context);

    void transform_point(double& x, double& y, double& z) override;
    bool read_point(int row, double& x, double& y, double& z) override;

    double width = 0, height = 0, xmin = 0, ymin = 0, xext = 0, yext = 0;
    bool log_x = false, log_y = false;
    double lxr = 1, lyr = 1;
};
