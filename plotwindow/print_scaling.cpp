/*
 * Lays a plot out over printed sheets and prints it. Scales are held in plot units per inch; the
 * edits and fill_page change them, and refresh_preview turns scales, margins and page size into
 * two rectangles in preview pixels, one for the page and one for the plot. The page counts and
 * offsets are worked out from those rectangles and not from the scales, so a refresh has to come
 * before them. print_plot_at_scale then replays the plot file once for each offset in its job.
 */
#include "plotwindow/print_scaling.h"

#include <cmath>
#include <stdexcept>

#include <QFont>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include "core/settings_store.h"
#include "plotfile/plot_canvas.h"

namespace {

// factor is the number of display units in one inch. set_units picks a row by index, so the order
// of the rows matters.
struct unit_names {
    double factor;
    const char* suffix;
    const char* singular;
    const char* plural;
};

constexpr unit_names unit_table[4] = {
    {1.0, " inches", "inch", "inches"},
    {1.0 / 12.0, " feet", "foot", "feet"},
    {2.54, " cm's", "cm", "cm's"},
    {0.0254000508001016, " meters", "meter", "meters"},
};

// Round halves to even, as every preview position is rounded.
int32_t round_even(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Whole preview pixels: the quotient truncated, plus one for a remainder.
int32_t whole_pages(int32_t extent, int32_t page)
{
    // An empty extent or page still counts as one sheet. Otherwise 250 over 100 gives 3 and 200
    // over 100 gives 2.
    if (page <= 0 || extent <= 0) return 1;
    return extent / page + (extent % page != 0 ? 1 : 0);
}

} // namespace

print_page page_of_device(const QPagedPaintDevice& device)
{
    print_page p;
    const QPageLayout layout = device.pageLayout();
    const QRectF millimetres = layout.paintRect(QPageLayout::Millimeter);
    p.width = millimetres.width() * 0.03937;
    p.height = millimetres.height() * 0.03937;
    p.x_pixels_per_inch = device.logicalDpiX();
    p.y_pixels_per_inch = device.logicalDpiY();
    const QRect pixels = layout.paintRectPixels(p.x_pixels_per_inch);
    p.width_pixels = pixels.width();
    p.height_pixels = pixels.height();
    return p;
}

// An index outside the table falls back to inches, which keeps the lookups below within bounds.
void print_scaling::set_units(int index) { units_ = index >= 0 && index < 4 ? index : units_inches; }
double print_scaling::unit_factor() const { return unit_table[units_].factor; }
const char* print_scaling::unit_suffix() const { return unit_table[units_].suffix; }
const char* print_scaling::unit_singular() const { return unit_table[units_].singular; }
const char* print_scaling::unit_plural() const { return unit_table[units_].plural; }

void print_scaling::edit_x_scale(double display_value)
{
    // Converts from plot units per display unit to plot units per inch: 10 per centimetre becomes
    // 25.4.
    x_scale = display_value * unit_factor();
    if (equal_scales) y_scale = x_scale;
    refresh_preview();
}

void print_scaling::edit_y_scale(double display_value)
{
    y_scale = display_value * unit_factor();
    refresh_preview();
}

void print_scaling::fitting_scales(double& x, double& y) const
{
    // The present scales are the answer whenever no better one can be worked out below.
    x = x_scale;
    y = y_scale;
    if (page.x_pixels_per_inch <= 0 || page.y_pixels_per_inch <= 0) return;
    // The printable inches inside the margins; margins that leave no room
    // keep the scales as they are.
    const double across = (page.width_pixels - (left_margin + right_margin) * page.x_pixels_per_inch) /
                          page.x_pixels_per_inch;
    const double down = (page.height_pixels - (top_margin + lower_margin) * page.y_pixels_per_inch) /
                        page.y_pixels_per_inch;
    // With 2400 pixels at 300 per inch and margins of 0.5, across is 7 inches, so a plot 700 wide
    // gets scale 100.
    if (across > 0) x = plot_width / across;
    if (down > 0) y = plot_height / down;
}

void print_scaling::fill_page()
{
    fitting_scales(x_scale, y_scale);
    // A larger scale draws a smaller plot, so the larger of the two fits in both directions.
    if (equal_scales) x_scale = y_scale = std::max(x_scale, y_scale);
    refresh_preview();
}

void print_scaling::centre()
{
    // The margins are changed only while the preview is laid out and then put back. The centred
    // position survives in diagram_cartoon, from which page_offsets reads it, until the next
    // refresh.
    const double left = left_margin, right = right_margin, top = top_margin, lower = lower_margin;
    if (x_scale != 0) left_margin = right_margin = (page.width - plot_width / x_scale) / 2;
    if (y_scale != 0) top_margin = lower_margin = (page.height - plot_height / y_scale) / 2;
    refresh_preview();
    left_margin = left;
    right_margin = right;
    top_margin = top;
    lower_margin = lower;
}

void print_scaling::refresh_preview()
{
    // The page width in plot units; when it is close to zero the shapes stay as they were, which
    // avoids dividing by it.
    const double w = page.width * x_scale;
    if (std::fabs(w) < 0.001 || page.width <= 0) return;
    // The page shape's proportions first, so that the plot shape is laid
    // out on the page shape as it is shown.
    page_cartoon.height = round_even(page.height / page.width * page_cartoon.width);
    const double g = page.height * y_scale;
    if (std::fabs(g) < 0.001) return;
    diagram_cartoon.left = page_cartoon.left + round_even(x_scale * left_margin / w * page_cartoon.width);
    diagram_cartoon.top = page_cartoon.top + round_even(y_scale * top_margin / g * page_cartoon.height);
    // A page 8 inches wide at scale 100 spans 800 units, so a plot 400 wide takes half of the page
    // shape.
    diagram_cartoon.width = round_even(plot_width / w * page_cartoon.width);
    diagram_cartoon.height = round_even(plot_height / g * page_cartoon.height);
}

int32_t print_scaling::pages_across() const
{
    // Measured from the page's edge and not the plot's, so the left margin counts towards the
    // sheets needed.
    return whole_pages(diagram_cartoon.left + diagram_cartoon.width - page_cartoon.left, page_cartoon.width);
}

int32_t print_scaling::pages_down() const
{
    return whole_pages(diagram_cartoon.top + diagram_cartoon.height - page_cartoon.top, page_cartoon.height);
}

std::vector<page_offset> print_scaling::page_offsets() const
{
    std::vector<page_offset> pages;
    if (page_cartoon.width <= 0 || page_cartoon.height <= 0) return pages;
    page_offset first;
    // Preview pixels are turned back into inches, so the offsets carry the preview's rounding.
    first.x = static_cast<double>(diagram_cartoon.left - page_cartoon.left) / page_cartoon.width * page.width;
    // The gap from the bottom of the page up to the bottom of the plot; negative when the plot
    // reaches below the first sheet.
    first.y = static_cast<double>(page_cartoon.top + page_cartoon.height - diagram_cartoon.top -
                                  diagram_cartoon.height) /
              page_cartoon.height * page.height;
    const int32_t across = pages_across(), down = pages_down();
    double x = first.x;
    // Sheets go column by column, each from top to bottom. Moving one sheet right shifts the plot
    // left by a page width, and moving one down shifts it up by a page height.
    for (int32_t i = 1; i <= across; ++i) {
        if (i > 1) x -= page.width;
        double y = first.y;
        for (int32_t j = 1; j <= down; ++j) {
            if (j > 1) y += page.height;
            pages.push_back({x, y});
        }
    }
    return pages;
}

double print_scaling::vertical_exaggeration() const { return y_scale == 0 ? 0.0 : x_scale / y_scale; }

io_error print_plot_at_scale(QPagedPaintDevice& device, const scaled_print_job& job)
{
    const print_page page = page_of_device(device);
    try {
        vsk2can_object renderer(job.tables.pattern_table, job.tables.symbol_table);
        QPainter painter;
        if (!painter.begin(&device))
            return {io_error_code::cannot_write, "The printer could not be started for [" + job.plot_file + "]."};
        // The font can only be set once begin has made the painter active.
        painter.setFont(QFont("Times New Roman"));
        renderer.set_canvas(&painter);
        renderer.file_name = job.plot_file;
        renderer.horizontal_scale = job.x_scale;
        renderer.vertical_scale = job.y_scale;
        renderer.pixels_per_inch = page.x_pixels_per_inch;
        renderer.vertical_pixels_per_inch = page.y_pixels_per_inch;
        renderer.outline_only = job.outline_only;
        renderer.vertical_exaggeration = job.y_scale == 0 ? 0.0 : job.x_scale / job.y_scale;
        renderer.text_height_by_x_scale = job.wide_plot;
        renderer.clip_rect = {0, 0, page.width_pixels, page.height_pixels};
        for (size_t i = 0; i < job.pages.size(); ++i) {
            // begin has already opened the first page, so a new one is requested only from the
            // second offset on.
            if (i > 0 && !device.newPage()) {
                painter.end();
                return {io_error_code::cannot_write, "The printer refused a new page for [" + job.plot_file + "]."};
            }
            renderer.horizontal_offset = job.pages[i].x;
            renderer.vertical_offset = job.pages[i].y;
            if (io_error failure = renderer.replay()) {
                painter.end();
                return failure;
            }
        }
        painter.end();
        return {};
    } catch (const std::runtime_error& e) {
        return {io_error_code::cannot_read, e.what()};
    }
}
