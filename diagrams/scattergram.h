#pragma once
// The X-Y scattergram of two datasheet columns drawn into a 2D plot:
// linear or logarithmic axes scaled to a diagram of given width and
// height, grid lines, four annotated axes with titles, connectors, a
// smoothed curve, the least-squares line, a polynomial curve and the
// points (one fixed symbol each, or through a point-map layer).
//
// Use: create (reads SCATTERGRAM, SYMAP/PLOT_SYMBOLS, RADLAB/PLOT_LABELS),
// set grid and diagram, optionally overwrite fields, plot, free; the
// caller then finishes the plot.
#include <cstdint>
#include <memory>
#include <string>

#include "core/style_records.h"
#include "diagrams/point_map.h"

struct datasheet_cells;
class diagram_object;
class TxyList;

// The settings of one side of the diagram.
struct scatter_axis_settings {
    bool plot_axis = false;
    bool plot_ticks = false;
    double tick_size = 0;  // per cent, then plot units during a run
    int32_t tick_color = 0;
    bool plot_labels = false;
    TFont2DRec label_font;
    bool plot_title = false;
    TFont2DRec title_font;
    std::string title;
};

class scattergram_object {
public:
    // Reads the settings.
    scattergram_object();
    ~scattergram_object();
    scattergram_object(const scattergram_object&) = delete;
    scattergram_object& operator=(const scattergram_object&) = delete;

    const datasheet_cells* grid = nullptr;  // borrowed
    diagram_object* diagram = nullptr;      // borrowed

    int32_t x_column = 0, y_column = 0;
    bool log_x = false, log_y = false;
    bool plot_connectors = false;
    TLineTypeRec connector_ltype;
    bool plot_smoothie = false;
    int32_t smoothing_factor = 0;
    TLineTypeRec smoothie_ltype;
    bool plot_regression = false;
    TLineTypeRec regression_ltype;
    bool show_regression_report = false;
    bool plot_border_annotation = false;
    scatter_axis_settings west_axis, east_axis, south_axis, north_axis;
    bool plot_major_hors = false;
    TLineTypeRec major_hor_ltype;
    bool plot_major_verts = false;
    TLineTypeRec major_vert_ltype;
    bool plot_minor_hors = false;
    TLineTypeRec minor_hor_ltype;
    bool plot_minor_verts = false;
    TLineTypeRec minor_vert_ltype;
    double diagram_width = 0, diagram_height = 0;
    bool manual_range = false;
    double x_min_range = 0, x_max_range = 0, y_min_range = 0, y_max_range = 0;
    bool manual_subdivisions = false;
    double x_minor_subdivisions = 0, x_major_subdivisions = 0, y_minor_subdivisions = 0, y_major_subdivisions = 0;
    bool plot_polynomial = false;
    int32_t polynomial_order = 0;
    TLineTypeRec polynomial_ltype;
    bool show_polynomial_report = false;
    bool fixed_symbols = false;
    int32_t symbol_number = 14;
    int32_t symbol_color = 255;
    double symbol_size = 2.5;  // per cent of diagram_width
    bool plot_symbols = false;
    bool plot_labels = false;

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

    std::unique_ptr<TxyList> points_;
    int64_t n_ = 0;
    double xmin_ = 0, xmax_ = 0, ymin_ = 0, ymax_ = 0, xext_ = 0, yext_ = 0, lxr_ = 1, lyr_ = 1;
    double x_minor_ = 0, x_major_ = 0, y_minor_ = 0, y_major_ = 0;
};

// The command SCATTERGRAM over a datasheet: the plot "Scat", drawn and
// finished (shown) whatever the result. A library that cannot be opened
// is reported and nothing is drawn.
void make_scattergram(const datasheet_cells& grid);

// The point plotter of the scattergram: a point-map layer over the
// scattergram's columns, mapped onto its diagram.
class scattergram_point_plotting_object : public pointmap_object {
public:
    // The point-map options, then the scattergram's X and Y columns and
    // SYMAP/PLOT_SYMBOLS, RADLAB/PLOT_LABELS read again.
    scattergram_point_plotting_object();

    void transform_point(double& x, double& y, double& z) override;
    bool read_point(int row, double& x, double& y, double& z) override;

    double width = 0, height = 0, xmin = 0, ymin = 0, xext = 0, yext = 0;
    bool log_x = false, log_y = false;
    double lxr = 1, lyr = 1;
};
