/*
 * Turns mouse positions over a map image into map coordinates and clicks into drawn marks and
 * datasheet rows. mouse_move stores the current pixel and map point, and mouse_down, which has no
 * position of its own, hands them to the handler of the current mode. Figures of several clicks
 * share the under_way_ flag and the previous point, which mouse_down updates after the handler has
 * run. The conversion follows either the minimum and maximum limits or three clicked calibration
 * points, whose coefficients are stored in the settings after the third click.
 */
#include "datasheet/map_digitizer.h"

#include <cmath>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "datasheet/memo_sheet.h"

namespace {

const char* const fieldmap = "FIELDMAP";

// The delimiter goes after a prefix and before a suffix, on the side facing the values: with a
// comma, "A" becomes "A," and "m" becomes ",m". Empty texts stay empty, so they bring no lone
// delimiter.
void read_affix(const char* mode, std::string& prefix, std::string& suffix, bool takes_delimiter, char delimiter)
{
    read_setting_string(fieldmap, std::string(mode) + "_PREFIX", prefix);
    read_setting_string(fieldmap, std::string(mode) + "_SUFFIX", suffix);
    if (!takes_delimiter) return;
    if (!prefix.empty()) prefix += delimiter;
    if (!suffix.empty()) suffix = delimiter + suffix;
}

// Indexed by the mode number, then by 0 before a figure is started and 1 while it is under way.
// Row 0 only fills the place below the first mode, so the rows must keep the order of the
// digitizer_mode values.
const char* const mode_hints[16][2] = {
    {"", ""},
    {"Click on STARTING point.", "Click twice to close polygon."},
    {"Click on STARTING point.", "Click on ENDING point."},
    {"Click on Point #1.", "Click on a point."},
    {"Click on Point #2.", "Click on a point."},
    {"Click on Point #3.", "Click on a point."},
    {"Click on a point to center around point.", "Click on a point to center around point."},
    {"Click on STARTING point.", "Click on ENDING point."},
    {"Click on STARTING point.", "Click on ENDING point."},
    {"Click on STARTING point.", "Click twice to close polygon."},
    {"Click on a point.", "Click on a point."},
    {"Click on STARTING point.", "Click twice to close polygon."},
    {"Click on STARTING point.", "Click twice to stop polyline."},
    {"Click on STARTING point.", "Click twice to stop polyline."},
    {"Click to enlarge.", "Click to enlarge."},
    {"Click to reduce.", "Click to reduce."},
};

// Runs parallel to digitizer_mode_items: the entry at an index is the mode of the text at that
// index, so both lists must be reordered together. Index 4, "Digitize Lines", gives
// dm_digitize_line.
const int item_modes[12] = {dm_polygon_area,     dm_bearing,         dm_center,    dm_line_length,
                            dm_digitize_line,    dm_perimeter,       dm_points,    dm_digitize_polygon,
                            dm_polyline_length,  dm_digitize_polyline, dm_zoom_in, dm_zoom_out};

} // namespace

const std::array<const char*, 12> digitizer_mode_items = {
    "Measure Polygon Areas", "Measure Line Bearings",      "Center Image", "Measure Line Lengths",
    "Digitize Lines",        "Measure Polygon Perimeters", "Points",       "Digitize Polygons",
    "Measure Polyline Lengths", "Digitize Polylines",      "Zoom In",      "Zoom Out"};

// The calibration modes have no item text, so they cannot be reached through this lookup.
int digitizer_mode_of_item(const std::string& text)
{
    for (size_t k = 0; k < digitizer_mode_items.size(); ++k)
        if (text == digitizer_mode_items[k]) return item_modes[k];
    return 0;
}

// The ranges are absolute because the limits can come in either order: after a three-point
// calibration y_min holds the value at the image's top, which is the larger one when y grows
// upwards.
double map_digitizer_options::x_range() const { return std::fabs(x_max - x_min); }
double map_digitizer_options::y_range() const { return std::fabs(y_max - y_min); }

map_digitizer_options read_map_digitizer_options()
{
    map_digitizer_options o;
    o.symbol_size = read_setting_integer(fieldmap, "SYMBOL_SIZE");
    read_setting_line_type(fieldmap, "AREA_LTYPE", o.area_ltype);
    read_setting_line_type(fieldmap, "BEARING_LTYPE", o.bearing_ltype);
    read_setting_line_type(fieldmap, "DISTANCE_LTYPE", o.distance_ltype);
    read_setting_line_type(fieldmap, "LINE_LTYPE", o.line_ltype);
    read_setting_line_type(fieldmap, "PERIMETER_LTYPE", o.perimeter_ltype);
    read_setting_line_type(fieldmap, "POLYGON_LTYPE", o.polygon_ltype);
    read_setting_line_type(fieldmap, "POLYLINE_LTYPE", o.polyline_ltype);
    o.point_color = read_setting_integer(fieldmap, "POINT_COLOR");
    o.delimiter = read_setting_integer(fieldmap, "DELIMITER");
    // Read before the affixes because they are joined with it at once; the number is a character
    // code, so 44 gives a comma.
    const char d = static_cast<char>(o.delimiter);
    read_affix("AREA", o.area_prefix, o.area_suffix, true, d);
    read_affix("BEARING", o.bearing_prefix, o.bearing_suffix, true, d);
    read_affix("DISTANCE", o.distance_prefix, o.distance_suffix, true, d);
    read_affix("LINE", o.line_prefix, o.line_suffix, true, d);
    read_affix("PERIMETER", o.perimeter_prefix, o.perimeter_suffix, true, d);
    read_affix("POINT", o.point_prefix, o.point_suffix, true, d);
    // Polygon and polyline affixes take no delimiter, since polygon_click writes them alone in
    // rows of their own.
    read_affix("POLYGON", o.polygon_prefix, o.polygon_suffix, false, d);
    read_affix("POLYLINE", o.polyline_prefix, o.polyline_suffix, false, d);
    o.xy_decimals = read_setting_integer(fieldmap, "XY_DECIMALS");
    read_setting_string(fieldmap, "ELEVATION", o.elevation);
    o.scroll_increments = read_setting_integer(fieldmap, "SCROLL_INCREMENTS");
    o.scale_increments = read_setting_integer(fieldmap, "SCALE_INCREMENTS");
    o.min_max_calibration = read_setting_boolean(fieldmap, "MIN_MAX_CALIBRATION");
    o.x_min = read_setting_real("RECTANGLE_DIMENSIONS", "X_MIN");
    o.x_max = read_setting_real("RECTANGLE_DIMENSIONS", "X_MAX");
    o.y_min = read_setting_real("RECTANGLE_DIMENSIONS", "Y_MIN");
    o.y_max = read_setting_real("RECTANGLE_DIMENSIONS", "Y_MAX");
    // The setting names count from 1 and the arrays from 0: k = 0 reads X1, Y1, X1_LOCAL and
    // Y1_LOCAL.
    for (int k = 0; k < 3; ++k) {
        const std::string n = std::to_string(k + 1);
        o.map_x[static_cast<size_t>(k)] = read_setting_real(fieldmap, "X" + n);
        o.map_y[static_cast<size_t>(k)] = read_setting_real(fieldmap, "Y" + n);
        o.local_x[static_cast<size_t>(k)] = read_setting_integer(fieldmap, "X" + n + "_LOCAL");
        o.local_y[static_cast<size_t>(k)] = read_setting_integer(fieldmap, "Y" + n + "_LOCAL");
    }
    o.slope_a = read_setting_real(fieldmap, "SLOPE_A");
    o.slope_c = read_setting_real(fieldmap, "SLOPE_C");
    o.intercept_a = read_setting_real(fieldmap, "INTERCEPT_A");
    o.intercept_c = read_setting_real(fieldmap, "INTERCEPT_C");
    o.display_effects = read_setting_boolean(fieldmap, "DISPLAY_EFFECTS");
    read_setting_string(fieldmap, "IMAGE_NAME", o.image_name);
    o.black_and_white = read_setting_boolean(fieldmap, "BLACK_AND_WHITE");
    o.goto_x = read_setting_real(fieldmap, "GOTO_X");
    o.goto_y = read_setting_real(fieldmap, "GOTO_Y");
    return o;
}

void save_map_digitizer_state(const map_digitizer_options& o)
{
    // Without a settings store the state lives on only in the options.
    if (!settings_store) return;
    settings_store->write_string(fieldmap, "ELEVATION", o.elevation);
    for (int k = 0; k < 3; ++k) {
        const std::string n = std::to_string(k + 1);
        settings_store->write_integer(fieldmap, "X" + n + "_LOCAL", o.local_x[static_cast<size_t>(k)]);
        settings_store->write_integer(fieldmap, "Y" + n + "_LOCAL", o.local_y[static_cast<size_t>(k)]);
    }
    settings_store->write_float(fieldmap, "SLOPE_A", o.slope_a);
    settings_store->write_float(fieldmap, "SLOPE_C", o.slope_c);
    settings_store->write_float(fieldmap, "INTERCEPT_A", o.intercept_a);
    settings_store->write_float(fieldmap, "INTERCEPT_C", o.intercept_c);
}

// Both are kept as references, so the sheet and the canvas must outlive the digitizer.
map_digitizer::map_digitizer(memo_sheet& sheet, digitizer_canvas& canvas) : sheet_(sheet), canvas_(canvas) {}

void map_digitizer::set_mode_text(const std::string& text)
{
    if (const int m = digitizer_mode_of_item(text)) mode_ = m;
}

std::string map_digitizer::hint() const
{
    // set_mode accepts any number, so the index is checked before the table is used.
    if (mode_ < 1 || mode_ > 15) return {};
    return mode_hints[mode_][under_way_ ? 1 : 0];
}

// The mouse position is first divided by size_factor to give image pixels, and the calibration in
// force then turns these into map units.
void map_digitizer::pixel_to_map(double mouse_x, double mouse_y, double& x, double& y) const
{
    const double u = mouse_x / size_factor, v = mouse_y / size_factor;
    const map_digitizer_options& o = options;
    if (o.min_max_calibration) {
        // A pixel's share of the image width is its share of the x range: pixel 50 of 200 with
        // limits 0 to 100 gives 25. An image without a size yields the limit instead of a division
        // by zero.
        x = image_width ? u / image_width * o.x_range() + o.x_min : o.x_min;
        // Pixel rows count downwards and y upwards, hence the subtraction from y_max: row 25 of
        // 100 with limits 0 to 100 gives 75.
        y = image_height ? o.y_max - v / image_height * o.y_range() : o.y_max;
        return;
    }
    // Offsets are taken from the first calibration point, which therefore maps exactly to its own
    // map coordinates. Whatever their names say, the slope values multiply the horizontal offset
    // and the intercept values the vertical one.
    const double du = u - o.local_x[0], dv = v - o.local_y[0];
    x = du * o.slope_a + dv * o.intercept_a + o.map_x[0];
    y = du * o.slope_c + dv * o.intercept_c + o.map_y[0];
}

// The inverse of pixel_to_map, except that the result stays in image pixels and is not multiplied
// by size_factor.
bool map_digitizer::map_to_pixel(double x, double y, double& u, double& v) const
{
    const map_digitizer_options& o = options;
    if (o.min_max_calibration) {
        // Written as a negated comparison so that a range that is not a number is refused along
        // with a zero one.
        if (!(o.x_range() > 0) || !(o.y_range() > 0)) return false;
        u = (x - o.x_min) / o.x_range() * image_width;
        v = (o.y_max - y) / o.y_range() * image_height;
        return true;
    }
    // Solves the two linear equations of pixel_to_map by their determinant; zero means that no
    // single pixel belongs to a map point. With slope_a 2, intercept_c -2 and the others 0 it is
    // -4, and map offsets 10 and -6 give pixel offsets 5 and 3.
    const double det = o.slope_a * o.intercept_c - o.intercept_a * o.slope_c;
    if (det == 0) return false;
    const double dx = x - o.map_x[0], dy = y - o.map_y[0];
    u = (o.intercept_c * dx - o.intercept_a * dy) / det + o.local_x[0];
    v = (o.slope_a * dy - o.slope_c * dx) / det + o.local_y[0];
    return true;
}

std::string map_digitizer::fmt(double value) const { return format_real(options.xy_decimals, value); }

std::string map_digitizer::mouse_move(double mouse_x, double mouse_y)
{
    // Marks need whole pixels, so these are rounded, while the map point below is computed from
    // the unrounded position.
    px_ = static_cast<int>(std::lround(mouse_x / size_factor));
    py_ = static_cast<int>(std::lround(mouse_y / size_factor));
    pixel_to_map(mouse_x, mouse_y, x_, y_);
    return "X:" + fmt(x_) + " Y:" + fmt(y_);
}

void map_digitizer::row(std::initializer_list<std::string> cells)
{
    sheet_.new_row();
    for (const std::string& c : cells) sheet_.append_cell(c);
}

// Acts on the position of the last mouse_move, so that call must come first.
void map_digitizer::mouse_down()
{
    switch (mode_) {
    case dm_center: canvas_.center_on(px_, py_); break;
    case dm_zoom_in: canvas_.zoom(1, px_, py_); break;
    case dm_zoom_out: canvas_.zoom(-1, px_, py_); break;
    case dm_calibrate_1:
    case dm_calibrate_2:
    case dm_calibrate_3: calibration_click(); break;
    case dm_points:
        // The elevation and the suffix share one cell; the suffix already starts with its
        // delimiter.
        row({options.point_prefix, fmt(x_), fmt(y_), options.elevation + options.point_suffix});
        canvas_.cross(px_, py_, options.symbol_size);
        break;
    case dm_bearing:
    case dm_line_length:
    case dm_digitize_line: two_click_figure(); break;
    case dm_digitize_polygon:
        polygon_click(true, options.polygon_ltype, options.polygon_prefix, options.polygon_suffix);
        break;
    case dm_digitize_polyline:
        polygon_click(false, options.polyline_ltype, options.polyline_prefix, options.polyline_suffix);
        break;
    case dm_polygon_area:
    case dm_perimeter:
    case dm_polyline_length: measure_click(); break;
    default: break;
    }
    // Updated after the handler, which thus still sees the click before this one; line starts,
    // running sums and the double-click test depend on that order. It happens in every mode.
    prev_px_ = px_;
    prev_py_ = py_;
    prev_x_ = x_;
    prev_y_ = y_;
}

void map_digitizer::calibration_click()
{
    map_digitizer_options& o = options;
    canvas_.cross(px_, py_, o.symbol_size);
    // The three calibration modes have consecutive numbers, which gives the index 0 to 2 here and
    // lets the increment below step to the next point.
    const size_t k = static_cast<size_t>(mode_ - dm_calibrate_1);
    o.local_x[k] = px_;
    o.local_y[k] = py_;
    if (mode_ != dm_calibrate_3) {
        ++mode_;
        return;
    }
    // Pixel offsets of points 2 and 3 from point 1: a and d are the horizontal and vertical ones
    // of point 2, c and b those of point 3.
    const int a = o.local_x[1] - o.local_x[0], b = o.local_y[2] - o.local_y[0];
    const int c = o.local_x[2] - o.local_x[0], d = o.local_y[1] - o.local_y[0];
    // Widened before multiplying, so that the products are not limited to the range of int.
    const long long det = static_cast<long long>(a) * b - static_cast<long long>(c) * d;
    // The determinant is zero when the three pixels lie on one line or coincide; the four
    // coefficients then keep their earlier values.
    if (det == 0) {
        canvas_.message("Error: Invalid calibration points.\r\nCheck your points and recalibrate.");
    } else {
        const double dd = static_cast<double>(det);
        // Cramer's rule on the offsets. Pixels (0,0), (100,0), (0,50) for map points (0,0),
        // (200,0), (0,-100) give a determinant of 5000, slope_a = 50 * 200 / 5000 = 2 and
        // intercept_c = 100 * -100 / 5000 = -2.
        o.slope_a = (b * (o.map_x[1] - o.map_x[0]) - d * (o.map_x[2] - o.map_x[0])) / dd;
        o.slope_c = (b * (o.map_y[1] - o.map_y[0]) - d * (o.map_y[2] - o.map_y[0])) / dd;
        o.intercept_a = (a * (o.map_x[2] - o.map_x[0]) - c * (o.map_x[1] - o.map_x[0])) / dd;
        o.intercept_c = (a * (o.map_y[2] - o.map_y[0]) - c * (o.map_y[1] - o.map_y[0])) / dd;
    }
    // The corners of the image in map coordinates under the calibration
    // in force.
    pixel_to_map(0, 0, o.x_min, o.y_min);
    pixel_to_map(image_width, image_height, o.x_max, o.y_max);
    save_map_digitizer_state(o);
    mode_ = dm_center;
}

// The first click only marks the start and sets the flag; the second draws the line from the
// previous click, writes one row for the chosen mode and clears the flag, so the next click starts
// a new figure.
void map_digitizer::two_click_figure()
{
    const TLineTypeRec& pen = mode_ == dm_bearing       ? options.bearing_ltype
                              : mode_ == dm_line_length ? options.distance_ltype
                                                        : options.line_ltype;
    canvas_.triangle(px_, py_, options.symbol_size);
    canvas_.set_pen(pen);
    if (!under_way_) {
        under_way_ = true;
        return;
    }
    canvas_.line(prev_px_, prev_py_, px_, py_);
    if (mode_ == dm_bearing)
        row({options.bearing_prefix, fmt(azimuth_from_deltas(x_ - prev_x_, y_ - prev_y_)), options.bearing_suffix});
    else if (mode_ == dm_line_length)
        row({options.distance_prefix, fmt(distance_2d(prev_x_, prev_y_, x_, y_)), options.distance_suffix});
    else
        row({options.line_prefix, fmt(prev_x_), fmt(prev_y_), options.elevation, fmt(x_), fmt(y_), options.elevation,
             options.line_suffix});
    under_way_ = false;
}

namespace {
// Goes by distance alone, not by time: a click one pixel away both ways (1.41) counts as double,
// one two pixels to the side does not.
bool is_double_click(int px, int py, int prev_px, int prev_py)
{
    return std::hypot(double(px - prev_px), double(py - prev_py)) < 2;
}
} // namespace

// Keeps the first point apart from the previous one, which moves on with each click, so that a
// closed figure can return to it at the end.
void map_digitizer::start_figure()
{
    first_px_ = px_;
    first_py_ = py_;
    first_x_ = x_;
    first_y_ = y_;
    canvas_.triangle(px_, py_, options.symbol_size);
    under_way_ = true;
}

// Writes a row with the prefix, one row for each vertex and a row with the suffix. The vertex rows
// go out as the clicks come, so nothing is collected for the end.
void map_digitizer::polygon_click(bool closes, const TLineTypeRec& pen, const std::string& prefix,
                                  const std::string& suffix)
{
    canvas_.set_pen(pen);
    if (!under_way_) {
        start_figure();
        row({prefix});
        row({fmt(x_), fmt(y_), options.elevation});
        return;
    }
    // The first click of the pair has already written this vertex, so the second only ends the
    // figure. A closed one gets its last side drawn, but its first vertex is not written again.
    if (is_double_click(px_, py_, prev_px_, prev_py_)) {
        if (closes)
            canvas_.line(px_, py_, first_px_, first_py_);
        else
            canvas_.triangle(px_, py_, options.symbol_size);
        row({suffix});
        under_way_ = false;
        return;
    }
    canvas_.line(prev_px_, prev_py_, px_, py_);
    row({fmt(x_), fmt(y_), options.elevation});
}

// Works like polygon_click but keeps only running sums, and writes a single row when the double
// click ends the figure.
void map_digitizer::measure_click()
{
    const TLineTypeRec& pen = mode_ == dm_polygon_area ? options.area_ltype
                              : mode_ == dm_perimeter  ? options.perimeter_ltype
                                                       : options.distance_ltype;
    canvas_.set_pen(pen);
    if (!under_way_) {
        start_figure();
        // The sums belong to one figure and must restart with it.
        area_sum_ = 0;
        length_sum_ = 0;
        return;
    }
    if (is_double_click(px_, py_, prev_px_, prev_py_)) {
        if (mode_ == dm_polygon_area) {
            canvas_.line(px_, py_, first_px_, first_py_);
            // Adds the side back to the first point, without which the area formula does not hold.
            // For the square (0,0), (10,0), (10,10), (0,10) the sides add 0, -200, 0 and 0, and
            // half of that without its sign is 100. The sign depends only on the direction of
            // clicking.
            area_sum_ += (x_ + first_x_) * (y_ - first_y_);
            row({options.area_prefix, fmt(std::fabs(area_sum_ / 2)), options.area_suffix});
        } else if (mode_ == dm_perimeter) {
            canvas_.line(px_, py_, first_px_, first_py_);
            // The perimeter includes the closing side; the polyline length below stays open and is
            // written as summed.
            length_sum_ += distance_2d(first_x_, first_y_, x_, y_);
            row({options.perimeter_prefix, fmt(length_sum_), options.perimeter_suffix});
        } else {
            canvas_.triangle(px_, py_, options.symbol_size);
            row({options.distance_prefix, fmt(length_sum_), options.distance_suffix});
        }
        under_way_ = false;
        return;
    }
    canvas_.line(prev_px_, prev_py_, px_, py_);
    if (mode_ == dm_polygon_area)
        area_sum_ += (prev_x_ + x_) * (prev_y_ - y_);
    else
        length_sum_ += distance_2d(prev_x_, prev_y_, x_, y_);
}

void map_digitizer::start_calibration()
{
    // Calibration by limits needs no clicks, so the mode is left alone.
    if (options.min_max_calibration) return;
    mode_ = dm_calibrate_1;
    canvas_.message("Please digitize calibration points #1, #2, and #3 in sequential order.");
}

void map_digitizer::write_bitmap_coordinates()
{
    double x0, y0, x1, y1;
    pixel_to_map(0, 0, x0, y0);
    pixel_to_map(image_width, image_height, x1, y1);
    row({"Xmin:", fmt(x0)});
    // Pixel rows count downwards, so when y grows up the map, the second point, further down the
    // image, has the smaller y.
    row({"Ymin:", fmt(y1)});
    row({"Xmax:", fmt(x1)});
    row({"Ymax:", fmt(y0)});
}
