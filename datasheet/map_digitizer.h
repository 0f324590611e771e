#pragma once
// The on-screen map digitizer without its window: the FIELDMAP options,
// the pixel-to-map conversion of both calibrations, the click modes with
// their marks and read-outs, and the rows they write into the data sheet.
// The window (datasheet/ui/map_digitizer_window.h) supplies the canvas
// that marks are drawn on and the view operations.
#include <array>
#include <string>

#include "core/style_records.h"

class memo_sheet;

struct map_digitizer_options {
    int symbol_size = 4;
    TLineTypeRec area_ltype, bearing_ltype, distance_ltype, line_ltype, perimeter_ltype, polygon_ltype,
        polyline_ltype;
    // Prefixes and suffixes as used: those of area, bearing, distance,
    // line, perimeter and point carry the delimiter.
    std::string area_prefix, area_suffix, bearing_prefix, bearing_suffix, distance_prefix, distance_suffix,
        line_prefix, line_suffix, perimeter_prefix, perimeter_suffix, point_prefix, point_suffix, polygon_prefix,
        polygon_suffix, polyline_prefix, polyline_suffix;
    int point_color = 255;
    int delimiter = 44;
    int xy_decimals = 2;
    std::string elevation = "0";
    int scroll_increments = 16;
    int scale_increments = 10;
    bool min_max_calibration = true;
    double x_min = 0, x_max = 100, y_min = 0, y_max = 100;
    std::array<double, 3> map_x{}, map_y{};
    std::array<int, 3> local_x{}, local_y{};
    double slope_a = 1, slope_c = 0, intercept_a = 0, intercept_c = 1;
    bool display_effects = false;
    std::string image_name;
    bool black_and_white = false;
    double goto_x = 0, goto_y = 0;

    double x_range() const;
    double y_range() const;
};

// Reads every option of FIELDMAP and RECTANGLE_DIMENSIONS and joins the
// delimiter to the prefixes and suffixes that take it.
map_digitizer_options read_map_digitizer_options();
// ELEVATION, the calibration pixels and the four coefficients back into
// FIELDMAP.
void save_map_digitizer_state(const map_digitizer_options& options);

// What the window does for the digitizer: marks and lines into the
// display bitmap (image pixels), and the view's moves.
class digitizer_canvas {
public:
    virtual ~digitizer_canvas() = default;
    virtual void set_pen(const TLineTypeRec& line_type) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // Marks in red, solid, one pixel wide.
    virtual void triangle(int x, int y, int size) = 0;
    virtual void cross(int x, int y, int size) = 0;
    virtual void center_on(int px, int py) = 0;
    // +1 Zoom In, -1 Zoom Out, centred on the pixel.
    virtual void zoom(int direction, int px, int py) = 0;
    virtual void message(const std::string& text) = 0;
};

enum digitizer_mode : int {
    dm_polygon_area = 1,
    dm_bearing = 2,
    dm_calibrate_1 = 3,
    dm_calibrate_2 = 4,
    dm_calibrate_3 = 5,
    dm_center = 6,
    dm_line_length = 7,
    dm_digitize_line = 8,
    dm_perimeter = 9,
    dm_points = 10,
    dm_digitize_polygon = 11,
    dm_polyline_length = 12,
    dm_digitize_polyline = 13,
    dm_zoom_in = 14,
    dm_zoom_out = 15,
};

// The Mode list's item texts in the order shown, and the mode of a text
// (0 for another text).
extern const std::array<const char*, 12> digitizer_mode_items;
int digitizer_mode_of_item(const std::string& text);

class map_digitizer {
public:
    map_digitizer(memo_sheet& sheet, digitizer_canvas& canvas);

    map_digitizer_options options;
    int image_width = 0, image_height = 0;
    double size_factor = 1;

    int mode() const { return mode_; }
    // A Mode item's text; other texts leave the mode as it is.
    void set_mode_text(const std::string& text);
    void set_mode(int mode) { mode_ = mode; }
    bool figure_under_way() const { return under_way_; }
    // The status hint of the mode.
    std::string hint() const;

    void pixel_to_map(double mouse_x, double mouse_y, double& x, double& y) const;
    // The image pixel of a map point under the calibration in force;
    // false when the calibration cannot be inverted.
    bool map_to_pixel(double x, double y, double& u, double& v) const;
    // The mouse over the image: the current pixel and map point, and the
    // coordinates text of status panel 0.
    std::string mouse_move(double mouse_x, double mouse_y);
    // The mode's click at the current position.
    void mouse_down();
    // After the calibration dialog's OK (options read again): three-point
    // calibration waits for its clicks.
    void start_calibration();
    // The four rows of Bitmap Coordinates.
    void write_bitmap_coordinates();

    int current_px() const { return px_; }
    int current_py() const { return py_; }

private:
    std::string fmt(double value) const;
    void row(std::initializer_list<std::string> cells);
    void calibration_click();
    void two_click_figure();
    // The first click of a polygon, polyline or measure: its point and mark.
    void start_figure();
    void polygon_click(bool closes, const TLineTypeRec& pen, const std::string& prefix, const std::string& suffix);
    void measure_click();

    memo_sheet& sheet_;
    digitizer_canvas& canvas_;
    int mode_ = dm_center;
    bool under_way_ = false;
    int px_ = 0, py_ = 0;
    double x_ = 0, y_ = 0;
    int prev_px_ = 0, prev_py_ = 0;
    double prev_x_ = 0, prev_y_ = 0;
    int first_px_ = 0, first_py_ = 0;
    double first_x_ = 0, first_y_ = 0;
    double area_sum_ = 0, length_sum_ = 0;
};
