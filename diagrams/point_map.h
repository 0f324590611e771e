#pragma once
// The point-map layer: the rows of a datasheet drawn as point symbols
// (scaled circles, uniform symbols, symbols named by a column, symbols
// chosen from a range table by a value) and text labels into a plot that
// another program is writing. Map programs run it over their own plots;
// the point plotters of the diagrams derive from it and override the
// coordinate transform and the point reader.
//
// Use: create with its options (read_pointmap_options) and the run
// context it reports to, set grid and writer, optionally overwrite option
// fields, the size reference or the window, call plot_points once, free. Sizes given in
// per cent are per cent of the reference diagonal; the run scales several
// of them in place, so a second run on one object is not supported.
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/style_records.h"
#include "diagrams/point_diagram_options.h"
#include "diagrams/symbol_range_table.h"

struct datasheet_cells;
class g_object;
class mask_object_type;
class run_context;

class pointmap_object : public pointmap_options {
public:
    // The layer reports its steps, a range table it cannot read and the
    // labels' progress through the context, and stops when it is
    // cancelled.
    pointmap_object(const pointmap_options& options, run_context& context);
    // The options read from the settings store and the program's run
    // context: for the map programs of other folders that draw a point
    // layer of their own (hydrosurvey's seismic map).
    pointmap_object();
    virtual ~pointmap_object();
    pointmap_object(const pointmap_object&) = delete;
    pointmap_object& operator=(const pointmap_object&) = delete;

    // Data coordinates to plot coordinates: the identity here.
    virtual void transform_point(double& x, double& y, double& z);
    // True when the row yields a point, with its plot coordinates.
    virtual bool read_point(int row, double& x, double& y, double& z);
    // Draws the symbols of the enabled modes, then the labels; true (also
    // when nothing was drawn). A symbol range table that cannot be read
    // is reported by name and its symbols are left out; one of more than
    // 25 lines gives its first 25 and says so.
    bool plot_points();

    const datasheet_cells* grid = nullptr;  // borrowed
    g_object* writer = nullptr;             // borrowed

    bool window_set = false;
    double window_x_min = 0, window_x_max = 0, window_y_min = 0, window_y_max = 0;
    bool size_reference_set = false;
    double diagonal = 0;

protected:
    // Reads a cell as a number (default -1.7e308).
    double cell_number(int column, int row) const;
    std::string cell_text(int column, int row) const;
    // The rest of reading a point once X and Y are read: Z from its
    // column (a row at X = Y = Z = 0 gives none), the transform, and the
    // window test.
    bool read_z_and_place(int row, double& x, double& y, double& z);

private:
    // The point of each data row, read once by the scan for every mode
    // and the labels.
    struct row_point {
        bool found = false;
        double x = 0, y = 0, z = 0;
    };
    const row_point& point_of(int row) const { return row_points_[static_cast<size_t>(row)]; }
    bool load_range_table(std::vector<symbol_range_entry>& table);
    void draw_circles();
    void draw_uniform_symbols();
    void draw_column_symbols();
    void draw_table_symbols();
    void draw_symbol(double x, double y, int32_t number, int32_t colour, double size);
    // The size of a scaled mode for a value.
    double scaled_size(bool fixed, double fixed_size, bool linear, double scaler, double min, double max,
                       double value) const;
    void scale_mode_limits(bool fixed, bool linear, double& min, double& max) const;

    // The label stage (point_labels.cpp).
    void draw_labels(double scale);
    void box_label(double px, double py, const std::string& text, double w, double h, int azimuth,
                   const label_item& item);
    void radial_label(double px, double py, const std::string& text, double w, double h, int azimuth,
                      const label_item& item);
    struct stacked_entry {
        std::string text;
        int32_t foreground;
        bool opaque;
        int32_t background;
    };
    bool stacked_labels(double px, double py, const std::vector<stacked_entry>& stack, double widest);
    bool aborted_ = false;
    // The frame polygon of a box or stack (corners a lower left, b lower
    // right, c upper right, d upper left), with the pointer when it is on;
    // side_middle gets the midpoint of the side nearest the point.
    std::vector<xy_point> frame_polygon(const xy_point& point, const xy_point& a, const xy_point& b,
                                        const xy_point& c, const xy_point& d, xy_point& side_middle) const;
    void write_frame_fill(const std::vector<xy_point>& polygon, const label_item& item);
    void write_leader(const xy_point& from, const xy_point& to);

    run_context* context_ = nullptr;  // borrowed
    double xr_ = 0, yr_ = 0, zmin_ = 0, zmax_ = 0, zr_ = 1;
    mask_object_type* mask_ = nullptr;
    std::vector<row_point> row_points_;
};
