/*
 * Does the arithmetic behind several plot window dialogs without touching widgets: callers pass in
 * numbers, texts and cell lookups and get values back. The paint program form is the largest part.
 * Its constructor fixes the view's size, FormCreate loads the settings and fills the scale edits,
 * and the estimate, the size question and accept read those edits as they stand, so FormCreate
 * comes first. The remaining functions are independent of it and of each other.
 */
#include "plotwindow/plot_window_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/settings_store.h"

int nearest_datasheet_row(int last_row, int x_column, int y_column,
                          const std::function<std::string(int column, int row)>& cell, double x, double y)
{
    double best = 1e27;
    int found = 0;
    for (int r = 1; r <= last_row; ++r) {
        const std::string xs = cell(x_column, r), ys = cell(y_column, r);
        if (xs.empty() || ys.empty()) continue;
        const double d = distance_2d(str_to_real_def(xs, undefined_value), str_to_real_def(ys, undefined_value), x, y);
        if (d < best) {
            best = d;
            found = r;
        }
    }
    return found;
}

point_ops_columns point_ops_column_items(int column_count, const std::function<std::string(int column)>& title,
                                         int x_column_setting, int y_column_setting)
{
    point_ops_columns c;
    for (int column = 1; column <= column_count; ++column) {
        std::string t = title(column);
        c.items.push_back(t.empty() ? "Column " + std::to_string(column) : t);
    }
    const int count = static_cast<int>(c.items.size());
    c.x_item = x_column_setting >= 1 && x_column_setting <= count ? x_column_setting - 1 : 0;
    c.y_item = y_column_setting >= 1 && y_column_setting <= count ? y_column_setting - 1 : 1;
    // The default of 1 needs two columns: with one column the choice drops to 0, with none to -1.
    if (c.y_item >= count) c.y_item = count - 1;
    return c;
}

plot_data_services& plot_data_hooks()
{
    // Built on the first call and shared by all later ones, so hooks can be assigned during
    // start-up whatever the order of initialisation.
    static plot_data_services services;
    return services;
}

// ---- The paint program form ----

namespace {

constexpr int paint_tag_x_scale = 2, paint_tag_y_scale = 3;

// Later code divides by the exaggeration, so zero, infinity and NaN become 1.
double paint_checked_exaggeration(double ve) { return ve != 0 && std::isfinite(ve) ? ve : 1; }

} // namespace

// sizes is declared before the private fields and is therefore built first; its arguments repeat
// the formulas because width_, height_ and exaggeration_ are not set yet.
paint_export_options::paint_export_options(double x_min, double y_min, double x_max, double y_max,
                                           double vertical_exaggeration)
    : sizes(1, std::fabs(x_max - x_min), std::fabs(y_max - y_min) * paint_checked_exaggeration(vertical_exaggeration),
            paint_checked_exaggeration(vertical_exaggeration)),
      width_(std::fabs(x_max - x_min)), height_(std::fabs(y_max - y_min) * paint_checked_exaggeration(vertical_exaggeration)),
      exaggeration_(paint_checked_exaggeration(vertical_exaggeration))
{
}

void paint_export_options::FormCreate()
{
    custom_program = read_setting_boolean("VSK2PAINT", "CUSTOM_PROGRAM");
    program_name = read_setting_string("VSK2PAINT", "PROGRAM_NAME");
    // The image fits 8 inches wide and 10.5 inches high; the start scale
    // is a single-precision value. Each edit set updates the others as a
    // change by the user does.
    const float s = static_cast<float>(std::max(height_ / 10.5, width_ / 8));
    // For width_ 1600 and height_ 1050 the candidates are 200 and 100; only at the larger, 200, do
    // both sides fit.
    sizes.edit_text[paint_tag_x_scale] = format_real(6, s);
    sizes.ScaleReChange(paint_tag_x_scale);
    sizes.edit_text[paint_tag_y_scale] = format_real(6, s / exaggeration_);
    sizes.ScaleReChange(paint_tag_y_scale);
    sizes.FormShow();
}

double paint_export_options::estimated_bytes() const
{
    double x = 0, y = 0;
    if (!try_str_to_real(sizes.edit_text[paint_tag_x_scale], x) || !try_str_to_real(sizes.edit_text[paint_tag_y_scale], y))
        return -1;
    // Item 0 counts half a byte per pixel, a higher item its own number of bytes. Item 3 at 96
    // pixels per inch and 8 by 10.5 inches gives 3 * 9216 * 84 = 2322432 bytes.
    const double b = sizes.pixel_format_item == 0 ? 0.5 : sizes.pixel_format_item;
    const double r = sizes.pixels_per_inch;
    const double bytes = b * r * r * (width_ / x) * (height_ / (y * exaggeration_));
    return std::isfinite(bytes) && bytes >= 0 ? bytes : -1;
}

std::string paint_export_options::size_question() const
{
    const double bytes = estimated_bytes();
    if (bytes <= 1048576) return "";
    char text[200];
    // 2322432 bytes are shown as 2269k, since one is added after truncation; the cap keeps the
    // cast within int.
    std::snprintf(text, sizeof text, "The exported bitmap will be larger than 1MB [%dk bytes].\rDo you want to continue?",
                  static_cast<int>(std::min(std::trunc(bytes / 1024) + 1, 2e9)));
    return text;
}

paint_export_options::result paint_export_options::accept()
{
    result r;
    double x = 0, y = 0;
    if (try_str_to_real(sizes.edit_text[paint_tag_x_scale], x)) r.x_scale = static_cast<float>(x);
    if (try_str_to_real(sizes.edit_text[paint_tag_y_scale], y)) r.y_scale = static_cast<float>(y);
    r.pixels_per_inch = sizes.pixels_per_inch;
    r.pixel_format_item = sizes.pixel_format_item;
    const double ppi = r.pixels_per_inch;
    auto pixels = [](double v) {
        // The range is tested before the cast, because converting a double that int cannot hold is
        // undefined.
        return std::isfinite(v) && v > 0 && v < 1e6 ? static_cast<int>(std::nearbyint(v)) : 0;
    };
    // height_ already contains the exaggeration and the Y edit does not, so it is divided out
    // here.
    if (r.y_scale != 0) r.height_pixels = pixels(height_ * ppi / r.y_scale / exaggeration_);
    if (r.x_scale != 0) r.width_pixels = pixels(width_ * ppi / r.x_scale);
    if (settings_store) {
        settings_store->write_bool("VSK2PAINT", "CUSTOM_PROGRAM", custom_program);
        settings_store->write_string("VSK2PAINT", "PROGRAM_NAME", custom_program ? program_name : "");
    }
    return r;
}

// ---- Small rules ----

std::string clip_value_text(double value)
{
    return format_fixed(8, value);
}

bool parse_clip_value(const std::string& text, double& value)
{
    double v = 0;
    if (!try_str_to_real(text, v) || !std::isfinite(v)) return false;
    value = v;
    return true;
}

paste_offset paste_offset_for(double x_min, double y_min, double x_max, double y_max)
{
    // A plot 100 wide and 50 high gives (-5, 2.5): start minus end is negative for a move to the
    // right.
    return {-(x_max - x_min) / 20, (y_max - y_min) / 20};
}

window_fraction window_fraction_of(int width, int height, int work_width, int work_height)
{
    window_fraction f;
    if (work_width > 0 && width > 0) f.width = static_cast<double>(width) / work_width;
    if (work_height > 0 && height > 0) f.height = static_cast<double>(height) / work_height;
    return f;
}
