/*
 * Keeps the segments of one symbol or pattern and converts them between three scales: template
 * pixels with y downwards, template units with y upwards from the origin, and library units of ten
 * template units each. A record is loaded into segments, a drag from mouse_down through mouse_move
 * to mouse_up appends one, and symbol_record or pattern_record turns the list back into a record.
 * The drawing methods work from the segments alone and change nothing in the model, so the caller
 * redraws after an edit. ok_refusal is to be asked before a pattern is stored.
 */
#include "plotwindow/unit_cell_editor.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/number_text.h"

namespace {

// Dots lie at pixels 5, 15, 25 and so on. One step between dots is ten template units, or one
// library unit, so drawn segments are stored without rounding loss.
constexpr int cell_dot_pitch = 10;
constexpr int cell_first_dot = 5;

// In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
int cell_nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

int8_t cell_stored(int template_units)
{
    // 30 template units are stored as 3. The clamp keeps larger values from wrapping round in the
    // signed byte.
    const int v = cell_nearest(template_units / 10.0);
    return static_cast<int8_t>(std::clamp(v, -128, 127));
}

// Draws a one-pixel line with both ends set, whatever the painter's
// rasteriser leaves out at the end.
void cell_pixel_line(QPainter& p, int x1, int y1, int x2, int y2)
{
    if (x1 == x2 && y1 == y2) {
        p.drawPoint(x1, y1);
        return;
    }
    p.drawLine(x1, y1, x2, y2);
    p.drawPoint(x2, y2);
}

} // namespace

int snap_to_dot(int pixel, int last_dot)
{
    // Pixel 23 gives 18 / 10 = 1.8, rounded to 2, hence the dot at 25. Positions left of or above
    // the first dot become 5, and those beyond the last become last_dot: 230 on a symbol template
    // gives 205.
    const int snapped = cell_nearest(std::max(pixel - cell_first_dot, 0) / static_cast<double>(cell_dot_pitch)) * cell_dot_pitch + cell_first_dot;
    return std::min(snapped, last_dot);
}

unit_cell_model::unit_cell_model(unit_cell_kind kind) : kind_(kind) {}

// The symbol template has 21 by 21 dots with the origin on the middle one, so library coordinates
// run from -10 to 10. The pattern template has 16 by 15 dots with the origin at the lower left,
// giving 0 to 15 across and 0 to 14 up.
int unit_cell_model::template_width() const { return kind_ == unit_cell_kind::symbol ? 210 : 160; }
int unit_cell_model::template_height() const { return kind_ == unit_cell_kind::symbol ? 210 : 150; }
int unit_cell_model::origin_x() const { return kind_ == unit_cell_kind::symbol ? 105 : 5; }
int unit_cell_model::origin_y() const { return kind_ == unit_cell_kind::symbol ? 105 : 145; }

// to_x and to_y undo the mapping of draw_template, so their constants must agree with origin_x and
// origin_y: for a symbol 5 + 100 = 105, for a pattern's y 5 + 140 = 145.
int unit_cell_model::to_x(int pixel) const
{
    const int x = pixel - cell_first_dot;
    return kind_ == unit_cell_kind::symbol ? x - 100 : x;
}

int unit_cell_model::to_y(int pixel) const
{
    const int y = pixel - cell_first_dot;
    return kind_ == unit_cell_kind::symbol ? 100 - y : 140 - y;
}

void unit_cell_model::load(const TSymbolRec& record)
{
    segments.clear();
    // A larger count in the record is cut to the limit, which also bounds the reading of its
    // segments.
    const int count = std::min<int>(record.segment_count, library_max_segments);
    for (int i = 0; i < count; ++i) {
        const TSegmentRec& s = record.segments[i];
        segments.push_back({s.x1 * 10, s.y1 * 10, s.x2 * 10, s.y2 * 10});
    }
}

void unit_cell_model::load(const TPatternRec& record)
{
    // The record's cell width and height are not taken over; pattern_record works them out again
    // from the segments.
    segments.clear();
    const int count = std::min<int>(record.segment_count, library_max_segments);
    for (int i = 0; i < count; ++i) {
        const TSegmentRec& s = record.segments[i];
        segments.push_back({s.x1 * 10, s.y1 * 10, s.x2 * 10, s.y2 * 10});
    }
}

TSymbolRec unit_cell_model::symbol_record() const
{
    TSymbolRec r;
    r.segment_count = static_cast<uint16_t>(std::min<size_t>(segments.size(), library_max_segments));
    for (int i = 0; i < r.segment_count; ++i) {
        const cell_segment& s = segments[static_cast<size_t>(i)];
        r.segments[i] = {cell_stored(s[0]), cell_stored(s[1]), cell_stored(s[2]), cell_stored(s[3])};
    }
    return r;
}

int unit_cell_model::cell_width() const
{
    // This is the largest x and not the extent: a lone segment from x 20 to 50 gives 5, not 3, so
    // the gap at the left belongs to the cell. Starting at 0 keeps the result from being negative,
    // as the unsigned field requires.
    int largest = 0;
    for (const cell_segment& s : segments) largest = std::max({largest, s[0] / 10, s[2] / 10});
    return largest;
}

int unit_cell_model::cell_height() const
{
    int largest = 0;
    for (const cell_segment& s : segments) largest = std::max({largest, s[1] / 10, s[3] / 10});
    return largest;
}

TPatternRec unit_cell_model::pattern_record() const
{
    TPatternRec r;
    r.segment_count = static_cast<uint16_t>(std::min<size_t>(segments.size(), library_max_segments));
    r.cell_width = static_cast<uint16_t>(cell_width());
    r.cell_height = static_cast<uint16_t>(cell_height());
    for (int i = 0; i < r.segment_count; ++i) {
        const cell_segment& s = segments[static_cast<size_t>(i)];
        r.segments[i] = {cell_stored(s[0]), cell_stored(s[1]), cell_stored(s[2]), cell_stored(s[3])};
    }
    return r;
}

std::string unit_cell_model::ok_refusal() const
{
    // A pattern without segments may be stored. Otherwise both dimensions must be above zero: a
    // lone line along the bottom from 0 to 30 has width 3 but height 0 and is refused.
    if (kind_ != unit_cell_kind::pattern || segments.empty()) return {};
    if (cell_width() == 0) return "The pattern width is too small.";
    if (cell_height() == 0) return "The pattern height is too small.";
    return {};
}

std::string unit_cell_model::limit_text() const
{
    const std::string n = int_to_text(library_max_segments);
    return kind_ == unit_cell_kind::symbol ? "The maximum (" + n + ") number of symbol segments has been reached."
                                           : "The maximum number (" + n + ") of segments has been reached.";
}

bool unit_cell_model::mouse_down(int x, int y)
{
    // Cleared first, so that a refused press cannot leave an earlier drag running.
    dragging_ = false;
    if (segments.size() >= static_cast<size_t>(library_max_segments)) return false;
    start_x_ = end_x_ = snap_to_dot(x, template_width() - cell_first_dot);
    start_y_ = end_y_ = snap_to_dot(y, template_height() - cell_first_dot);
    dragging_ = true;
    return true;
}

void unit_cell_model::mouse_move(int x, int y)
{
    if (!dragging_) return;
    end_x_ = snap_to_dot(x, template_width() - cell_first_dot);
    end_y_ = snap_to_dot(y, template_height() - cell_first_dot);
}

bool unit_cell_model::mouse_up(int x, int y)
{
    if (!dragging_) return false;
    // The release position is taken while dragging_ is still set, as mouse_move ignores it
    // otherwise. On a symbol, a drag from pixel 105, 105 to 135, 85 appends {0, 0, 30, 20}. A
    // click without movement appends a segment of no length.
    mouse_move(x, y);
    dragging_ = false;
    segments.push_back({to_x(start_x_), to_y(start_y_), to_x(end_x_), to_y(end_y_)});
    return true;
}

bool unit_cell_model::undo()
{
    if (segments.empty()) return false;
    segments.pop_back();
    return true;
}

void unit_cell_model::draw_template(QImage& image) const
{
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    p.setPen(QPen(Qt::red, 0));
    for (int x = cell_first_dot; x < template_width(); x += cell_dot_pitch)
        for (int y = cell_first_dot; y < template_height(); y += cell_dot_pitch) p.drawPoint(x, y);
    p.setPen(QPen(Qt::black, 0));
    for (const cell_segment& s : segments) {
        const int x1 = origin_x() + s[0], y1 = origin_y() - s[1];
        const int x2 = origin_x() + s[2], y2 = origin_y() - s[3];
        if (x1 == x2 && y1 == y2) {
            // A segment of no length gets a small cross, since a single pixel would hardly show on
            // its dot.
            p.drawLine(x1 - 1, y1, x1 + 1, y1);
            p.drawLine(x1, y1 - 1, x1, y1 + 1);
        } else {
            cell_pixel_line(p, x1, y1, x2, y2);
        }
    }
    if (kind_ == unit_cell_kind::symbol) {
        // The symbol's origin mark is centred on 105, 105 and drawn last, so segments do not hide
        // it.
        p.setPen(QPen(QColor(0, 0, 128), 0));
        p.drawLine(101, 105, 109, 105);
        p.drawLine(105, 101, 105, 109);
    }
}

void unit_cell_model::draw_symbol_preview(QImage& image) const
{
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 0));
    for (const cell_segment& s : segments) {
        // One pixel stands for one library unit, with the origin at 15, 15: {0, 0, 30, 20} runs
        // from 15, 15 to 18, 13.
        const int x1 = cell_nearest(s[0] / 10.0) + 15, y1 = 15 - cell_nearest(s[1] / 10.0);
        const int x2 = cell_nearest(s[2] / 10.0) + 15, y2 = 15 - cell_nearest(s[3] / 10.0);
        if (x1 == x2 && y1 == y2) continue;  // a line of no length draws nothing
        p.drawLine(x1, y1, x2, y2);
    }
}

void unit_cell_model::draw_pattern_preview(QImage& image, double size, int pixels_per_inch) const
{
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    if (segments.empty()) return;
    // Pixels per library unit: size 3 at 96 pixels per inch gives 5.76. A largest x of 30 template
    // units then makes a step of 17.28, rounded to 17 pixels.
    const double scale = size * 0.02 * pixels_per_inch;
    int largest_x = 0, largest_y = 0;
    for (const cell_segment& s : segments) {
        largest_x = std::max({largest_x, s[0], s[2]});
        largest_y = std::max({largest_y, s[1], s[3]});
    }
    int step_x = cell_nearest(scale * largest_x * 0.1);
    int step_y = cell_nearest(scale * largest_y * 0.1);
    // A flat pattern or a very small scale can round to a step of 0, with which the loops below
    // would never end.
    if (step_x <= 0) step_x = 10;
    if (step_y <= 0) step_y = 10;
    const int w = image.width(), h = image.height();
    // Copies are laid from the lower left corner, up and to the right; those that cross the right
    // or top edge are clipped by the image.
    for (int oy = 0; oy <= h; oy += step_y)
        for (int ox = 0; ox <= w; ox += step_x)
            for (const cell_segment& s : segments) {
                const int x1 = cell_nearest(scale * s[0] / 10 + ox), y1 = h - cell_nearest(scale * s[1] / 10 + oy);
                const int x2 = cell_nearest(scale * s[2] / 10 + ox), y2 = h - cell_nearest(scale * s[3] / 10 + oy);
                cell_pixel_line(p, x1, y1, x2, y2);
            }
}

bool step_preview_size(double& size, bool up)
{
    const double next = size + (up ? 0.5 : -0.5);
    // The small tolerance lets a size with a rounding error still reach 0.5 and 10. From 10 a step
    // up would give 10.5, so size is left alone and the result is false.
    if (next < 0.5 - 1e-9 || next > 10 + 1e-9) return false;
    size = next;
    return true;
}
