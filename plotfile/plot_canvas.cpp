#include "plotfile/plot_canvas.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/raster/raster.h"
#include "plotfile/pattern_library.h"
#include "plotfile/text_metrics.h"

namespace {

// A device value beyond the 32-bit range is held at about half of it,
// so that sums and differences of two device values stay in range.
constexpr double device_overflow = 2147483647.0;
constexpr double device_hold = 1073741823.5;

// Hatching is given up when its cells' segments, each clipped against
// every edge of the polygon, would take more edge tests than this: such
// a hatch is far finer than any pixel, and the work would not end.
constexpr double hatch_work_limit = 5e8;

int32_t held_round(double v)
{
    if (!(v <= device_overflow)) v = device_hold;  // also not a number
    if (v < -device_overflow) v = -device_hold;
    return static_cast<int32_t>(std::nearbyint(v));
}

int32_t saturated(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// MulDiv: a * b / c rounded to the nearest, halves away from zero; -1
// when c is 0 or the result does not fit.
int32_t mul_div(int32_t a, int32_t b, int32_t c)
{
    if (c == 0) return -1;
    const int64_t product = int64_t(a) * b;
    int64_t q = product / c;
    const int64_t r = product % c;
    if (2 * (r < 0 ? -r : r) >= (c < 0 ? -int64_t(c) : int64_t(c))) q += ((product < 0) != (c < 0)) ? -1 : 1;
    if (q < INT32_MIN || q > INT32_MAX) return -1;
    return static_cast<int32_t>(q);
}

// Pens wider than this are drawn at this width: wider ones only cover
// the device, and stroking them costs without end.
constexpr int32_t widest_pen = 65535;

Qt::PenStyle pen_style(uint8_t style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

} // namespace

QColor windows_colour(int32_t colour)
{
    const uint32_t c = static_cast<uint32_t>(colour);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

QPen line_type_pen(const TLineTypeRec& line_type)
{
    QPen pen(windows_colour(line_type.colour));
    pen.setStyle(pen_style(line_type.style));
    pen.setWidth(std::clamp<int32_t>(int32_t{line_type.width}, 0, 1000));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void rubber_overlay::paint(QPainter& painter) const
{
    painter.save();
    QPen pen(QColor(0, 0, 128));
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const rubber_figure& f : figures_) {
        const QRect r(QPoint(f.rect.left, f.rect.top), QPoint(f.rect.right, f.rect.bottom));
        switch (f.kind) {
        case rubber_figure::rectangle: painter.drawRect(r.normalized()); break;
        case rubber_figure::ellipse: painter.drawEllipse(r.normalized()); break;
        case rubber_figure::line: painter.drawLine(f.rect.left, f.rect.top, f.rect.right, f.rect.bottom); break;
        }
    }
    painter.restore();
}

void shared_fill_triangles::triangulate(const std::vector<device_point>& ring, TiTriList& triangles)
{
    uint64_t key = 1469598103934665603ull ^ ring.size();
    for (const device_point& p : ring) key = (key ^ (uint64_t(uint32_t(p.x)) << 32 | uint32_t(p.y))) * 1099511628211ull;
    std::promise<TiTriList> mine;
    {
        std::unique_lock<std::mutex> guard(lock_);
        const auto [first, last] = entries_.equal_range(key);
        for (auto it = first; it != last; ++it)
            if (it->second->ring == ring) {
                const std::shared_ptr<const entry> found = it->second;
                guard.unlock();
                triangles = found->triangles.get();
                return;
            }
        if (kept_points_ + ring.size() > max_points_) {
            guard.unlock();
            TiPolyToTri().Triangulate(ring, triangles);
            return;
        }
        kept_points_ += ring.size();
        entries_.emplace(key, std::make_shared<const entry>(entry{ring, mine.get_future().share()}));
    }
    try {
        TiPolyToTri().Triangulate(ring, triangles);
        mine.set_value(triangles);
    } catch (...) {
        mine.set_exception(std::current_exception());
        throw;
    }
}

vsk2can_object::vsk2can_object(const std::string& pattern_file, const std::string& symbol_file)
    : g_primal_object(pattern_file, symbol_file), logical_pixels_per_inch(screen_pixels_per_inch())
{
}

int32_t vsk2can_object::x_to_device(double x) const
{
    const double v = ((x - plot_min_x) / horizontal_scale + horizontal_offset) * pixels_per_inch;
    return saturated(int64_t(held_round(v)) + 1);
}

int32_t vsk2can_object::y_to_device(double y) const
{
    const double inches = (y - plot_min_y) / vertical_scale + vertical_offset;
    const double v = inches * y_pixels_per_inch();
    return saturated(int64_t(bottom_reference()) - held_round(v) - 1);
}

int32_t vsk2can_object::device_pen_width(int32_t width) const
{
    const double ppi = std::nearbyint(y_pixels_per_inch());
    const int32_t y_ppi = std::isfinite(ppi) ? saturated(int64_t(std::clamp(ppi, -2e9, 2e9))) : 0;
    return std::max(mul_div(width, y_ppi, logical_pixels_per_inch), 1);
}

int32_t vsk2can_object::bottom_reference() const { return clip_rect.top >= 0 ? clip_rect.bottom : device_height; }

namespace {

// The canvas's clip box: its clip region's bounds when it clips, else
// the whole device, in the painter's coordinates.
device_rect canvas_clip_box(const QPainter& canvas)
{
    QRect box;
    if (const QPaintDevice* device = canvas.device())
        box = canvas.worldTransform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
    if (canvas.hasClipping()) box = box.intersected(canvas.clipBoundingRect().toAlignedRect());
    return {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
}

} // namespace

device_rect vsk2can_object::culling_rect() const
{
    if (clip_rect.top >= 0 || !canvas_) return clip_rect;
    return canvas_clip_box(*canvas_);
}

void vsk2can_object::reset_canvas_state()
{
    if (!canvas_) return;
    canvas_->setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine));
    canvas_->setBrush(QBrush(Qt::black, Qt::NoBrush));
    if (clip_rect.top < 0) clip_rect = canvas_clip_box(*canvas_);
}

io_error vsk2can_object::replay()
{
    reset_canvas_state();
    io_error result = g_primal_object::replay();
    reset_canvas_state();
    return result;
}

io_error vsk2can_object::open_plot(const std::string& plot_file)
{
    io_error result = g_primal_object::open_plot(plot_file);
    if (!result && !keep_extents) {
        plot_min_x = extents.x_min;
        plot_min_y = extents.y_min;
    }
    return result;
}

void vsk2can_object::set_line_pen(const TLineTypeRec& line_type)
{
    QPen pen = line_type_pen(line_type);
    pen.setWidth(std::min(device_pen_width(line_type.width), widest_pen));
    canvas_->setPen(pen);
}

void vsk2can_object::draw_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2)
{
    g_primal_object::draw_line(layer, line_type, x1, y1, x2, y2);
    if (!canvas_) return;
    set_line_pen(line_type);
    const QPoint p1(x_to_device(x1), y_to_device(y1)), p2(x_to_device(x2), y_to_device(y2));
    if (p1 != p2) {
        // There and back, so that both end pixels are painted.
        const QPoint run[3] = {p1, p2, p1};
        canvas_->drawPolyline(run, 3);
    } else {
        const QColor colour = windows_colour(line_type.colour);
        const int32_t r = device_pen_width(canvas_->pen().width()) / 8;
        if (r >= 1) {
            canvas_->setBrush(QBrush(colour, Qt::SolidPattern));
            canvas_->drawEllipse(QRect(QPoint(p1.x() - r, p1.y() - r), QPoint(p2.x() + r - 1, p2.y() + r - 1)));
            canvas_->setBrush(QBrush(colour, Qt::NoBrush));
        } else {
            canvas_->setPen(QPen(QBrush(colour), 1, Qt::SolidLine));
            canvas_->drawPoint(p1);
        }
    }
    canvas_->setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine));
}

void vsk2can_object::draw_point_run(const TLineTypeRec& line_type, int64_t first, int64_t last)
{
    if (!canvas_) return;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, points.Count() - 1);
    if (last <= first) return;
    set_line_pen(line_type);
    QPolygon run;
    run.reserve(static_cast<int>(last - first + 2));
    points.seek(first * TxyList::record_bytes);
    for (int64_t i = first; i <= last; ++i) {
        const xy_point p = points.ReadNext();
        run << QPoint(x_to_device(p.x), y_to_device(p.y));
    }
    // Back to the point before the last, so that the last pixel is painted.
    if (last - 1 > 0) run << run[static_cast<int>(last - 1 - first)];
    canvas_->drawPolyline(run);
}

void vsk2can_object::draw_circle(int32_t, const xy_point& centre, const circle_fields& circle, int32_t fill_colour)
{
    if (!canvas_) return;
    const double x = centre.x, y = centre.y, radius = circle.Radius;
    int64_t left = x_to_device(x - radius), top = y_to_device(y + radius);
    int64_t right = x_to_device(x + radius), bottom = y_to_device(y - radius);
    // Taller than wide (a vertical exaggeration, unequal scales): drawn
    // round at the horizontal diameter.
    if (right - left < bottom - top) {
        const int64_t c = (top + bottom) / 2, h = (right - left) / 2;
        top = c - h;
        bottom = c + h;
    }
    if (circle.Border) set_line_pen(circle.BorderStyle);
    else canvas_->setPen(QPen(QBrush(windows_colour(fill_colour)), 1, Qt::SolidLine));
    canvas_->setBrush(circle.Filled ? QBrush(windows_colour(fill_colour), Qt::SolidPattern)
                                    : QBrush(windows_colour(fill_colour), Qt::NoBrush));
    const int64_t w = right - left, h = bottom - top;
    if (w > INT32_MAX || h > INT32_MAX || w < INT32_MIN || h < INT32_MIN) return;
    canvas_->drawEllipse(QRect(saturated(left), saturated(top), int(w), int(h)));
}

void vsk2can_object::draw_polyfill(int32_t layer, const TLineTypeRec& outline_type, const polyfill_fields& f)
{
    fill_polygon(layer, outline_type, f.FillBackground, f.BackgroundColour, f.Border, f.PatternFill, f.PatternNumber,
                 f.PatternLineType, f.PatternSize);
}

bool vsk2can_object::large_fill_triangles(const std::vector<device_point>& device, TiTriList& triangles)
{
    triangles.clear();
    if (int64_t(device.size()) <= largest_polygon_call) return false;
    // Points that round onto the pixel of the point before them go: a
    // repeated corner is flat, and inside every neighbouring ear, so the
    // ear clipping would find no ear at all.
    ring_points_.clear();
    for (const device_point& p : device)
        if (ring_points_.empty() || !(p == ring_points_.back())) ring_points_.push_back(p);
    if (ring_points_.size() > 1 && ring_points_.back() == ring_points_.front()) ring_points_.pop_back();
    if (shared_triangles) shared_triangles->triangulate(ring_points_, triangles);
    else TiPolyToTri().Triangulate(ring_points_, triangles);
    return true;
}

void vsk2can_object::fill_polygon(int32_t, const TLineTypeRec& outline_type, bool solid, int32_t fill_colour,
                                  bool border, bool hatched, int32_t pattern_number, const TLineTypeRec& pattern_type,
                                  double density)
{
    const int64_t n = points.Count();
    if (n == 0 || !canvas_) {
        points.Clear();
        return;
    }
    points.RecomputeRanges();
    const device_rect clip = culling_rect();
    if (x_to_device(points.x_min()) >= clip.right || y_to_device(points.y_min()) <= clip.top ||
        x_to_device(points.x_max()) <= clip.left || y_to_device(points.y_max()) >= clip.bottom) {
        points.Clear();
        return;
    }
    if (band_bottom > band_top) {
        // Wide pens reach beyond the corners by half their width, and a
        // mitred corner by up to its whole width.
        int64_t reach = 2;
        if (border) reach = std::max<int64_t>(reach, 2 + 2 * int64_t(device_pen_width(outline_type.width)));
        if (hatched) reach = std::max<int64_t>(reach, 2 + 2 * int64_t(device_pen_width(pattern_type.width)));
        const int32_t a = y_to_device(points.y_min()), b = y_to_device(points.y_max());
        if (int64_t(std::max(a, b)) + reach < band_top || int64_t(std::min(a, b)) - reach >= band_bottom) {
            points.Clear();
            return;
        }
    }

    device_points_.resize(static_cast<size_t>(n));
    points.seek(0);
    for (int64_t i = 0; i < n; ++i) {
        const xy_point p = points.ReadNext();
        device_points_[static_cast<size_t>(i)] = {x_to_device(p.x), y_to_device(p.y)};
    }
    const auto as_qpoints = [](const device_point* p) { return reinterpret_cast<const QPoint*>(p); };
    static_assert(sizeof(device_point) == sizeof(QPoint));

    if (solid && !outline_only && n >= 3) {
        const QColor colour = windows_colour(fill_colour);
        canvas_->setBrush(QBrush(colour, Qt::SolidPattern));
        canvas_->setPen(QPen(QBrush(colour), 1, Qt::SolidLine));
        if (large_fill_triangles(device_points_, triangles_)) {
            // A band passes over the triangles wholly above or below it
            // (their one-pixel outline reaches a pixel beyond them).
            const bool banded = band_bottom > band_top;
            for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
                if (banded) {
                    const int32_t a = triangles_[t].y, b = triangles_[t + 1].y, c = triangles_[t + 2].y;
                    if (int64_t(std::max({a, b, c})) + 2 < band_top || int64_t(std::min({a, b, c})) - 2 >= band_bottom)
                        continue;
                }
                canvas_->drawPolygon(as_qpoints(&triangles_[t]), 3, Qt::OddEvenFill);
            }
            triangles_.clear();
        } else {
            canvas_->drawPolygon(as_qpoints(device_points_.data()), static_cast<int>(n), Qt::OddEvenFill);
        }
        canvas_->setBrush(QBrush(colour, Qt::NoBrush));
    }

    if (hatched) hatch_polygon(pattern_number, pattern_type, density);

    if (border) {
        set_line_pen(outline_type);
        device_points_.push_back(device_points_.front());
        canvas_->drawPolyline(as_qpoints(device_points_.data()), static_cast<int>(device_points_.size()));
    }
    points.Clear();
}

void vsk2can_object::hatch_polygon(int32_t pattern_number, const TLineTypeRec& pattern_type, double density)
{
    const double d = std::hypot(extents.x_max - extents.x_min, extents.y_max - extents.y_min);
    const double w = 0.002 * density * d;
    const double h = w / vertical_exaggeration;
    if (w * h > points.Area()) return;
    if (pattern_number < 0 || pattern_number > pattern_library_max_number) return;
    TPatternRec pattern;
    try {
        patterns().load_pattern(pattern_number);
        pattern = patterns().pattern;
    } catch (const std::exception&) {
        return;  // a record the library does not hold: no hatching
    }
    const int segments = std::min<int>(pattern.segment_count, library_max_segments);
    if (segments == 0) return;

    const device_rect clip = culling_rect();
    const double ppi_y = y_pixels_per_inch();
    const auto world_x = [&](int32_t c) { return (c / pixels_per_inch - horizontal_offset) * horizontal_scale + plot_min_x; };
    const double x0 = std::max(points.x_min(), world_x(clip.left));
    const double x1 = std::min(points.x_max(), world_x(clip.right));
    const double y0 = std::max(points.y_min(), plot_min_y - vertical_offset * vertical_scale);
    const double y1 = std::min(points.y_max(), (clip.bottom / ppi_y - vertical_offset) * vertical_scale + plot_min_y);
    const double step_x = pattern.cell_width * w, step_y = pattern.cell_height * h;
    if (!(step_x > 0) || !(step_y > 0) || !std::isfinite(step_x) || !std::isfinite(step_y)) return;
    const double columns = std::max(1.0, std::floor((x1 - x0) / step_x) + 1);
    const double rows = std::max(1.0, std::floor((y1 - y0 + 0.51 * step_y) / step_y) + 1);
    if (!(columns * rows * segments * double(points.Count()) <= hatch_work_limit)) return;

    double y = y0 - 0.51 * step_y;
    do {
        double x = x0;
        do {
            for (int s = 0; s < segments; ++s) {
                const TSegmentRec& g = pattern.segments[s];
                xy_point a{x + g.x1 * w, y + g.y1 * h}, b{x + g.x2 * w, y + g.y2 * h};
                if (points.ClipSegment(a, b)) draw_line(0, pattern_type, a.x, a.y, b.x, b.y);
            }
            x += step_x;
        } while (x <= x1);
        y += step_y;
    } while (y <= y1);
}

void vsk2can_object::draw_quad_fill(int32_t colour, int32_t, double x1, double y1, double x2, double y2, double x3,
                                    double y3, double x4, double y4)
{
    if (!canvas_) return;
    const QPoint corners[4] = {{x_to_device(x1), y_to_device(y1)}, {x_to_device(x2), y_to_device(y2)},
                               {x_to_device(x3), y_to_device(y3)}, {x_to_device(x4), y_to_device(y4)}};
    fill_corners(colour, corners, 4);
}

void vsk2can_object::fill_corners(int32_t colour, const QPoint* corners, int count)
{
    QPen pen = canvas_->pen();
    const QColor fill = windows_colour(colour);
    // A PDF reader smooths the edge of every filled shape apart, so two
    // cells that share an edge would show the page through it as a light
    // hairline: on a PDF page each cell is outlined in its own colour by
    // half a point, which covers the shared edge. Pixels on a picture stay
    // as the fill alone lays them.
    const QPaintEngine* engine = canvas_->paintEngine();
    if (engine && engine->type() == QPaintEngine::Pdf && canvas_->device()) {
        canvas_->setPen(QPen(fill, canvas_->device()->logicalDpiX() / 144.0, Qt::SolidLine, Qt::SquareCap,
                             Qt::MiterJoin));
    } else {
        QPen none = pen;
        none.setStyle(Qt::NoPen);
        canvas_->setPen(none);
    }
    canvas_->setBrush(QBrush(fill, Qt::SolidPattern));
    canvas_->drawPolygon(corners, count, Qt::OddEvenFill);
    pen.setStyle(Qt::SolidLine);
    canvas_->setPen(pen);
    canvas_->setBrush(QBrush(fill, Qt::NoBrush));
}

void vsk2can_object::draw_triangle_fill(int32_t colour, int32_t, double x1, double y1, double x2, double y2,
                                        double x3, double y3)
{
    if (!canvas_) return;
    const QPoint corners[3] = {
        {x_to_device(x1), y_to_device(y1)}, {x_to_device(x2), y_to_device(y2)}, {x_to_device(x3), y_to_device(y3)}};
    fill_corners(colour, corners, 3);
}

void vsk2can_object::draw_raster(int32_t, double x_min, double y_min, double x_max, double y_max,
                                 const raster_fields& raster)
{
    if (!canvas_) return;
    const int64_t left = x_to_device(x_min), top = y_to_device(y_max);
    const int64_t right = x_to_device(x_max), bottom = y_to_device(y_min);
    const device_rect clip = culling_rect();
    if (top >= clip.bottom || bottom <= clip.top || left >= clip.right || right <= clip.left) return;

    // A rectangle wider or taller than 32 bits of pixels (the held ends
    // of a far zoom) has no picture scale left to draw at.
    if (right - left <= INT32_MAX && bottom - top <= INT32_MAX) {
        const raster_rect target{int(left), int(top), int(right), int(bottom)};
        raster_rect drawn = target;
        try {
            if (raster.Clipped) {
                const plot_clip_rect& c = raster.ClippingRect;
                draw_picture_stream_part(*canvas_, raster_stream, {c.left, c.top, c.right, c.bottom}, target,
                                         raster.Stretch, drawn);
            } else {
                draw_picture_stream(*canvas_, raster_stream, target, raster.Stretch, drawn);
            }
        } catch (const std::exception&) {
            // An image no decoder takes draws nothing.
        }
    }
    if (raster.Border) {
        set_line_pen(raster.BorderLineType);
        canvas_->setBrush(QBrush(Qt::black, Qt::NoBrush));
        const QPoint corners[5] = {{int(left), int(top)}, {int(right), int(top)}, {int(right), int(bottom)},
                                   {int(left), int(bottom)}, {int(left), int(top)}};
        canvas_->drawPolyline(corners, 5);
    }
}

void vsk2can_object::draw_rectangle(int32_t layer, double x1, double y1, double x2, double y2,
                                    const rectangle_fields& rect)
{
    points.Clear();
    try {
        points.Add({x1, y1});
        points.Add({x2, y1});
        points.Add({x2, y2});
        points.Add({x1, y2});
        points.Add({x1, y1});
        fill_polygon(layer, rect.LineType, rect.FillBackground, rect.BackgroundColour, true, rect.PatternFill,
                     rect.PatternNumber, rect.PatternLineType, rect.PatternSize);
    } catch (...) {
        points.Clear();
        throw;
    }
    points.Clear();
}

void vsk2can_object::draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle,
                               int32_t v_align, int32_t colour, bool opaque, int32_t background,
                               const std::string& text)
{
    g_primal_object::draw_text(layer, h_align, x, y, height, angle, v_align, colour, opaque, background, text);
    if (!canvas_ || text.empty()) return;
    const int a = whole_degrees(angle);
    // Text heights are drawing units across: an exaggeration stretches the
    // geometry, not the lettering, so above VE 1 the height goes by the
    // horizontal scale whatever the shape of the view.
    const double divisor = text_height_by_x_scale || vertical_exaggeration > 1 ? horizontal_scale : vertical_scale;
    const double ppi_y = y_pixels_per_inch();
    const double t = vertical_exaggeration >= 1 ? ppi_y * height / divisor
                                                : ppi_y * height / (vertical_exaggeration * divisor);
    // Pixels per diagram unit across and up.
    const double ax = pixels_per_inch / horizontal_scale, ay = ppi_y / vertical_scale;
    if (h_align >= 0 && h_align <= 2) text_alignment_ = h_align;
    // A text whose font rounds to no pixel shows nothing: it is not laid
    // out at all (a line captioned at a height near zero would otherwise
    // shape thousands of one-pixel captions).
    if (device_font_height(ax, ay, t) == 0) return;
    double anchor_x = x, anchor_y = y;
    place_device_text(*canvas_, a, ax, ay, t, h_align, v_align, text, anchor_x, anchor_y);

    const int em = canvas_->font().pixelSize();
    const plot_measuring_font& measuring = plot_measuring_font::instance();
    const QString s = QString::fromStdString(text);
    double width;
    int ascent, descent;
    if (measuring.ok()) {
        width = double(measuring.text_width(text, em));
        const device_text_metrics m = measuring.metrics(em);
        ascent = m.ascent;
        descent = m.descent;
    } else {
        const QFontMetricsF metrics(canvas_->font());
        width = metrics.horizontalAdvance(s);
        ascent = int(std::ceil(metrics.ascent()));
        descent = int(std::ceil(metrics.descent()));
    }
    double dx = 0;
    if (text_alignment_ == 1) dx = -width / 2;
    else if (text_alignment_ == 2) dx = -width;

    canvas_->save();
    canvas_->translate(x_to_device(anchor_x), y_to_device(anchor_y));
    canvas_->rotate(-text_escapement(a));
    // A text wholly outside what can be seen is not shaped at all: a zoomed
    // window or a small bitmap would otherwise lay out every caption of the
    // plot.
    const QRectF box = canvas_->transform().mapRect(QRectF(dx, 0, width, ascent + descent));
    const QPaintDevice* device = canvas_->device();
    QRectF visible = device != nullptr ? QRectF(0, 0, device->width(), device->height()) : box;
    if (canvas_->hasClipping()) visible &= canvas_->transform().mapRect(canvas_->clipBoundingRect());
    if (box.intersects(visible.adjusted(-1, -1, 1, 1))) {
        if (opaque && band_bottom > band_top && canvas_->transform().type() > QTransform::TxScale &&
            (box.top() < band_top + 2 || box.bottom() > band_bottom - 2))
            band_needs_whole_replay = true;
        if (opaque) canvas_->fillRect(QRectF(dx, 0, width, ascent + descent), windows_colour(background));
        canvas_->setPen(windows_colour(colour));
        canvas_->drawText(QPointF(dx, ascent), s);
    }
    canvas_->restore();
}
