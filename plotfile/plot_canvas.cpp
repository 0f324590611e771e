#include "plotfile/plot_canvas.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "plotfile/pattern_library.h"

namespace {

// Device values are kept within about half the 32-bit range, so that
// sums and differences of two of them never overflow.
constexpr double device_limit = 1073741823.0;

int32_t clamp_device(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -device_limit, device_limit));
}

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
    pen.setWidth(std::clamp(line_type.width, 0, 1000));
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

vsk2can_object::vsk2can_object(const std::string& pattern_file, const std::string& symbol_file)
    : g_primal_object(pattern_file, symbol_file)
{
}

int32_t vsk2can_object::x_to_device(double x) const
{
    const double s = horizontal_scale != 0 ? horizontal_scale : 1;
    return clamp_device(std::nearbyint(((x - plot_min_x) / s + horizontal_offset) * pixels_per_inch) + 1);
}

int32_t vsk2can_object::y_to_device(double y) const
{
    const double s = vertical_scale != 0 ? vertical_scale : 1;
    return clamp_device(device_height - std::nearbyint(((y - plot_min_y) / s + vertical_offset) * pixels_per_inch) - 1);
}

void vsk2can_object::draw_circle(int32_t, const xy_point& centre, const circle_fields& circle, int32_t fill_colour)
{
    if (!canvas_) return;
    const double x = centre.x, y = centre.y, radius = circle.Radius;
    const QRect r(QPoint(x_to_device(x - radius), y_to_device(y + radius)),
                  QPoint(x_to_device(x + radius), y_to_device(y - radius)));
    canvas_->save();
    canvas_->setBrush(circle.Filled ? QBrush(windows_colour(fill_colour)) : Qt::NoBrush);
    canvas_->setPen(circle.Border ? line_type_pen(circle.BorderStyle) : QPen(Qt::NoPen));
    canvas_->drawEllipse(r.normalized());
    canvas_->restore();
}

void vsk2can_object::draw_line(int32_t layer, const TLineTypeRec& line_type, double x1, double y1, double x2, double y2)
{
    g_primal_object::draw_line(layer, line_type, x1, y1, x2, y2);
    if (!canvas_) return;
    canvas_->save();
    canvas_->setPen(line_type_pen(line_type));
    canvas_->drawLine(x_to_device(x1), y_to_device(y1), x_to_device(x2), y_to_device(y2));
    canvas_->restore();
}

void vsk2can_object::draw_point_run(const TLineTypeRec& line_type, int64_t first, int64_t last)
{
    if (!canvas_) return;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, points.Count() - 1);
    if (last <= first) return;
    QPolygon line;
    line.reserve(static_cast<int>(last - first + 1));
    for (int64_t i = first; i <= last; ++i) {
        const xy_point p = points.Get(i);
        line << QPoint(x_to_device(p.x), y_to_device(p.y));
    }
    canvas_->save();
    canvas_->setPen(line_type_pen(line_type));
    canvas_->drawPolyline(line);
    canvas_->restore();
}

void vsk2can_object::draw_polyfill(int32_t, const TLineTypeRec& outline_type, const polyfill_fields& f)
{
    if (!canvas_ || points.Count() < 3) return;
    QPolygon polygon;
    polygon.reserve(static_cast<int>(points.Count()));
    for (int64_t i = 0; i < points.Count(); ++i) {
        const xy_point p = points.Get(i);
        polygon << QPoint(x_to_device(p.x), y_to_device(p.y));
    }
    canvas_->save();
    if (f.FillBackground) {
        canvas_->setPen(Qt::NoPen);
        canvas_->setBrush(windows_colour(f.BackgroundColour));
        canvas_->drawPolygon(polygon, Qt::OddEvenFill);
    }
    if (f.PatternFill) {
        QPainterPath clip;
        clip.setFillRule(Qt::OddEvenFill);
        clip.addPolygon(QPolygonF(polygon));
        canvas_->setClipPath(clip, Qt::IntersectClip);
        TPatternFillRec rec;
        rec.number = f.PatternNumber;
        rec.density = f.PatternSize;
        rec.background = f.BackgroundColour;
        rec.foreground = f.PatternLineType.colour;
        rec.thickness = f.PatternLineType.width;
        const QRect box = polygon.boundingRect();
        patterns().draw(*canvas_, rec, box.left(), box.top(), box.right() + 1, box.bottom() + 1, false, true);
        canvas_->setClipping(false);
    }
    if (f.Border) {
        canvas_->setPen(line_type_pen(outline_type));
        canvas_->setBrush(Qt::NoBrush);
        canvas_->drawPolygon(polygon);
    }
    canvas_->restore();
}

void vsk2can_object::draw_quad_fill(int32_t colour, int32_t, double x1, double y1, double x2, double y2, double x3,
                                    double y3, double x4, double y4)
{
    if (!canvas_) return;
    QPolygon polygon;
    polygon << QPoint(x_to_device(x1), y_to_device(y1)) << QPoint(x_to_device(x2), y_to_device(y2))
            << QPoint(x_to_device(x3), y_to_device(y3)) << QPoint(x_to_device(x4), y_to_device(y4));
    canvas_->save();
    canvas_->setPen(Qt::NoPen);
    canvas_->setBrush(windows_colour(colour));
    canvas_->drawPolygon(polygon);
    canvas_->restore();
}

void vsk2can_object::draw_triangle_fill(int32_t colour, int32_t, double x1, double y1, double x2, double y2,
                                        double x3, double y3)
{
    if (!canvas_) return;
    QPolygon polygon;
    polygon << QPoint(x_to_device(x1), y_to_device(y1)) << QPoint(x_to_device(x2), y_to_device(y2))
            << QPoint(x_to_device(x3), y_to_device(y3));
    canvas_->save();
    canvas_->setPen(Qt::NoPen);
    canvas_->setBrush(windows_colour(colour));
    canvas_->drawPolygon(polygon);
    canvas_->restore();
}

void vsk2can_object::draw_raster(int32_t, double x_min, double y_min, double x_max, double y_max,
                                 const raster_fields& raster)
{
    const plot_clip_rect& clip = raster.ClippingRect;
    if (!canvas_) return;
    const QRect target = QRect(QPoint(x_to_device(std::min(x_min, x_max)), y_to_device(std::max(y_min, y_max))),
                               QPoint(x_to_device(std::max(x_min, x_max)), y_to_device(std::min(y_min, y_max))));
    QImage image;
    if (!raster_stream.empty())
        image.loadFromData(reinterpret_cast<const uchar*>(raster_stream.data()), static_cast<int>(raster_stream.size()));
    canvas_->save();
    if (!image.isNull()) {
        QRect source = image.rect();
        if (raster.Clipped) source = QRect(QPoint(clip.left, clip.top), QPoint(clip.right - 1, clip.bottom - 1)).normalized() & image.rect();
        if (!source.isEmpty()) canvas_->drawImage(target, image, source);
    }
    if (raster.Border) {
        canvas_->setPen(line_type_pen(raster.BorderLineType));
        canvas_->setBrush(Qt::NoBrush);
        canvas_->drawRect(target);
    }
    canvas_->restore();
}

void vsk2can_object::draw_rectangle(int32_t, double x_min, double y_min, double x_max, double y_max,
                                    const rectangle_fields& rect)
{
    if (!canvas_) return;
    const QRect r = QRect(QPoint(x_to_device(std::min(x_min, x_max)), y_to_device(std::max(y_min, y_max))),
                          QPoint(x_to_device(std::max(x_min, x_max)), y_to_device(std::min(y_min, y_max))));
    canvas_->save();
    if (rect.FillBackground) canvas_->fillRect(r, windows_colour(rect.BackgroundColour));
    if (rect.PatternFill) {
        TPatternFillRec rec;
        rec.number = rect.PatternNumber;
        rec.density = rect.PatternSize;
        rec.background = rect.BackgroundColour;
        rec.foreground = rect.PatternLineType.colour;
        rec.thickness = rect.PatternLineType.width;
        patterns().draw(*canvas_, rec, r.left(), r.top(), r.right() + 1, r.bottom() + 1, false, true);
    }
    canvas_->setPen(line_type_pen(rect.LineType));
    canvas_->setBrush(Qt::NoBrush);
    canvas_->drawRect(r);
    canvas_->restore();
}

void vsk2can_object::draw_text(int32_t layer, int32_t h_align, double x, double y, double height, double angle,
                               int32_t v_align, int32_t colour, bool opaque, int32_t background,
                               const std::string& text)
{
    g_primal_object::draw_text(layer, h_align, x, y, height, angle, v_align, colour, opaque, background, text);
    if (!canvas_ || text.empty()) return;
    const int a = whole_degrees(angle);
    // Pixels per diagram unit across and up.
    const double pixels_x = horizontal_scale != 0 ? pixels_per_inch / horizontal_scale : 0;
    const double pixels_y = vertical_scale != 0 ? pixels_per_inch / vertical_scale : 0;
    double ax = x, ay = y;
    canvas_->save();
    place_device_text(*canvas_, a, pixels_x, pixels_y, height * pixels_x, h_align, v_align, text, ax, ay);
    const QString s = QString::fromStdString(text);
    const QFontMetricsF metrics(canvas_->font());
    const double width = metrics.horizontalAdvance(s);
    double dx = 0;
    if (h_align == 1) dx = -width / 2;
    else if (h_align == 2) dx = -width;
    canvas_->translate(x_to_device(ax), y_to_device(ay));
    canvas_->rotate(-text_escapement(a));
    const QRectF cell(dx, 0, width, metrics.height());
    if (opaque) canvas_->fillRect(cell, windows_colour(background));
    canvas_->setPen(windows_colour(colour));
    canvas_->drawText(QPointF(dx, metrics.ascent()), s);
    canvas_->restore();
}
