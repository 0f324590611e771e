/*
 * Converts between image pixels and world coordinates, using a world window, two scales in world
 * units per inch and the image size. The window has to be set first, through set_window or
 * from_extents; stretch or best_fit then derives the scales from it. The pixel mappings read what
 * the last such call stored, so a resized image needs a new fit before they are used.
 */
#include "plotwindow/plot_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/number_text.h"

namespace {

// Halves to even; what does not fit 32 bits (or is not a number, as from a
// zero scale) is held at the nearest end of the range.
int32_t to_pixel(double v)
{
    // A NaN fails both range tests below and would reach the cast, where its result is undefined.
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (r <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// Inches of an image side; a control of no size counts as one pixel, so
// that a hidden window keeps finite scales.
double inches(int32_t pixels, int ppi) { return std::max<int32_t>(pixels, 1) / static_cast<double>(std::max(ppi, 1)); }

} // namespace

double plot_view::world_x(int32_t px, int ppi) const
{
    return (px - 1.0) / ppi * horizontal_scale + x_min;
}

double plot_view::world_y(int32_t py, int ppi) const
{
    // Rows count downwards and world y upwards. With 480 rows, 96 ppi and y_min 0, row 383 gives
    // (480 - 383 - 1) / 96 = 1 inch, so one vertical_scale.
    return (static_cast<double>(image_height) - py - 1.0) / ppi * vertical_scale + y_min;
}

int32_t plot_view::pixel_x(double x, int ppi) const { return to_pixel((x - x_min) / horizontal_scale * ppi); }

int32_t plot_view::pixel_y(double y, int ppi) const
{
    return to_pixel(image_height - (y - y_min) / vertical_scale * ppi);
}

void plot_view::set_window(double left, double right, double bottom, double top)
{
    x_min = left;
    x_max = right;
    y_min = bottom;
    y_max = top;
    visible_width = x_max - x_min;
    visible_height = y_max - y_min;
}

void plot_view::from_extents(const view_extents& e)
{
    const double mx = std::fabs(e.x_max - e.x_min) / 200;
    const double my = std::fabs(e.y_max - e.y_min) / 200;
    set_window(e.x_min - mx, e.x_max + mx, e.y_min - my, e.y_max + my);
}

void plot_view::stretch(int32_t width, int32_t height, int ppi)
{
    image_width = width;
    image_height = height;
    horizontal_scale = (x_max - x_min) / inches(width, ppi);
    vertical_scale = (y_max - y_min) / inches(height, ppi);
    update_tolerance(ppi);
}

void plot_view::best_fit(bool keep_view, int32_t width, int32_t height, int ppi,
                         const std::function<view_extents()>& object_extents)
{
    keep_aspect = true;
    const double ve = exaggeration;
    if (!keep_view && ve > 1.0 && object_extents) {
        const view_extents e = object_extents();
        const double dx = (e.x_max - e.x_min) / 20;
        const double dy = (e.y_max - e.y_min) / 20;
        set_window(e.x_min - dx, e.x_max + dx, e.y_min - dy, e.y_max + dy);
    }
    stretch(width, height, ppi);
    // The scale across that fits the width and, at the exaggeration, the
    // height too: an exaggerated drawing may only be cut off by a zoom.
    vertical_scale *= ve;
    // A window of 100 by 100 on 10 by 5 inches starts with scales 10 and 20. At exaggeration 2 the
    // vertical becomes 40, the horizontal is raised to 40 and the vertical ends at 20.
    if (horizontal_scale < vertical_scale) horizontal_scale = vertical_scale;
    vertical_scale = horizontal_scale / ve;
    update_tolerance(ppi);
}

bool plot_view::zoom_to_rect(int32_t px1, int32_t py1, int32_t px2, int32_t py2, int32_t width, int32_t height,
                             int ppi)
{
    // The corners need the old scales, window and image height, so they are converted before any
    // of these change.
    const double x1 = world_x(px1, ppi), x2 = world_x(px2, ppi);
    const double y1 = world_y(py1, ppi), y2 = world_y(py2, ppi);
    if (x1 == x2 || y1 == y2) return false;
    set_window(std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2));
    image_width = width;
    image_height = height;
    horizontal_scale = visible_width / inches(width, ppi);
    vertical_scale = visible_height / inches(height, ppi);
    // With keep_view true best_fit leaves the zoomed window alone and does not call the extents
    // function, so null will do.
    if (keep_aspect) best_fit(true, width, height, ppi, nullptr);
    update_tolerance(ppi);
    return true;
}

double plot_view::scale_ratio() const { return vertical_scale == 0 ? 0 : horizontal_scale / vertical_scale; }

void plot_view::update_tolerance(int ppi)
{
    // Whole-number division: 96 ppi gives 4 pixels, and below 24 ppi the tolerance is 0.
    const int r = ppi / 24;
    tolerance_x = r * horizontal_scale / ppi;
    tolerance_y = r * vertical_scale / ppi;
}

magnifier_rect magnifier_source(int32_t left, int32_t top, int32_t width, int32_t height, double m)
{
    // A width of 200 at factor 2 gives (200 - 100) / 2 = 50, so the source runs from left + 50 to
    // left + 150.
    const auto shrink_x = static_cast<int32_t>(std::nearbyint((width - width / m) / 2));
    const auto shrink_y = static_cast<int32_t>(std::nearbyint((height - height / m) / 2));
    return {left + shrink_x, top + shrink_y, left + width - shrink_x, top + height - shrink_y};
}

double exaggeration_from_text(const std::string& text)
{
    const double v = str_to_real_def(text, 1.0);
    return v == 0 ? 1.0 : v;
}

std::string exaggeration_text(double exaggeration) { return format_fixed(3, exaggeration); }

std::string exaggeration_panel_text(double exaggeration) { return "VE: " + format_fixed(2, exaggeration); }
