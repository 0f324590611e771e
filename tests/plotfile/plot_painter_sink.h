/*
 * Turns the draw calls of g_primal_object into QPainter calls. Coordinates go through one mapping,
 * fixed in the constructor from the image size and the diagram window. The painter keeps its pen
 * and brush between calls, so each override sets those it depends on. Polylines and polygons read
 * their vertices from the inherited point list, which must be filled before they are drawn. The
 * painter stays open on the caller's image for the sink's whole life, so the image must outlive
 * the sink.
 */
#pragma once
// A small QPainter sink for the replay tests: it paints the primitives of
// a replayed plot onto an image, diagram units mapped onto pixels with y
// upwards, so that a plot can be written to a PNG and looked at.
#include <QBrush>
#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <string>

#include "plotfile/pattern_library.h"
#include "plotfile/plot_writer.h"
#include "tests/plotfile/plotfile_test_support.h"

namespace replay_test {

// Red sits in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128, blue 255.
// The top byte is ignored.
inline QColor qcolour(int32_t c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

// Draws the primitives onto an image, diagram units mapped onto pixels
// with y upwards.
class painter_sink : public g_primal_object {
public:
    painter_sink(QImage& image, double x0, double y0, double x1, double y1)
        : g_primal_object(plotfile_test::system_folder() + "ov_pat.pat",
                          plotfile_test::system_folder() + "ov_sym.sym"),
          image_(image), painter_(&image), x0_(x0), y0_(y0)
    {
        // The smaller ratio serves both axes, so shapes keep their proportions. A 420 by 320 image
        // and a 200 by 100 window give min(2, 3) = 2. The window must have a width and height
        // above zero.
        scale_ = std::min((image.width() - 2 * margin) / (x1 - x0), (image.height() - 2 * margin) / (y1 - y0));
        painter_.setRenderHint(QPainter::Antialiasing);
    }

    QPointF px(double x, double y) const
    {
        // Image rows count downwards, so y is subtracted from the height. With a height of 320,
        // scale 2 and y0 = 0, y = 0 lands on row 310 and y = 100 on row 110.
        return {margin + (x - x0_) * scale_, image_.height() - margin - (y - y0_) * scale_};
    }

    void draw_line(int32_t, const TLineTypeRec& t, double x1, double y1, double x2, double y2) override
    {
        painter_.setPen(pen(t));
        painter_.drawLine(px(x1, y1), px(x2, y2));
    }
    void draw_point_run(const TLineTypeRec& t, int64_t first, int64_t last) override
    {
        QPolygonF line;
        // The last index is included, and both ends must lie within the point list.
        for (int64_t i = first; i <= last; ++i) {
            const xy_point p = points.Get(i);
            line << px(p.x, p.y);
        }
        painter_.setPen(pen(t));
        painter_.drawPolyline(line);
    }
    void draw_polyfill(int32_t, const TLineTypeRec& outline_type, const polyfill_fields& polygon_fill) override
    {
        const bool fill = polygon_fill.FillBackground, outline = polygon_fill.Border, pattern = polygon_fill.PatternFill;
        const int32_t fill_colour = polygon_fill.BackgroundColour;
        const int16_t pattern_number = polygon_fill.PatternNumber;
        const TLineTypeRec& pattern_type = polygon_fill.PatternLineType;
        const double pattern_density = polygon_fill.PatternSize;
        QPolygonF shape;
        for (int64_t i = 0; i < points.Count(); ++i) {
            const xy_point p = points.Get(i);
            shape << px(p.x, p.y);
        }
        // Fill, pattern and outline are painted in that order, so the border stays on top. The
        // fill has no pen of its own, which leaves the edge to the outline step.
        painter_.setPen(Qt::NoPen);
        if (fill) {
            painter_.setBrush(qcolour(fill_colour));
            painter_.drawPolygon(shape);
        }
        if (pattern) {
            const QRect box = shape.boundingRect().toAlignedRect();
            // The clip keeps the pattern, drawn over the whole bounding box, inside the polygon;
            // restore() removes it again for later calls.
            painter_.save();
            QPainterPath clip;
            clip.addPolygon(shape);
            painter_.setClipPath(clip);
            TPatternFillRec f;
            f.number = pattern_number;
            f.density = pattern_density;
            f.foreground = pattern_type.colour;
            f.background = fill_colour;
            f.thickness = pattern_type.width;
            // QRect's right() and bottom() name the last pixel inside the box, so 1 is added to
            // pass the edge just beyond it.
            patterns().draw(painter_, f, box.left(), box.top(), box.right() + 1, box.bottom() + 1, false, true);
            painter_.restore();
        }
        if (outline) {
            painter_.setBrush(Qt::NoBrush);
            painter_.setPen(pen(outline_type));
            painter_.drawPolygon(shape);
        }
    }
    void draw_triangle_fill(int32_t colour, int32_t, double x1, double y1, double x2, double y2, double x3,
                            double y3) override
    {
        fill_polygon(colour, {px(x1, y1), px(x2, y2), px(x3, y3)});
    }
    void draw_quad_fill(int32_t colour, int32_t, double x1, double y1, double x2, double y2, double x3, double y3,
                        double x4, double y4) override
    {
        fill_polygon(colour, {px(x1, y1), px(x2, y2), px(x3, y3), px(x4, y4)});
    }
    void draw_rectangle(int32_t, double x_min, double y_min, double x_max, double y_max,
                        const rectangle_fields& rect) override
    {
        painter_.setPen(pen(rect.LineType));
        painter_.setBrush(rect.FillBackground ? QBrush(qcolour(rect.BackgroundColour)) : QBrush(Qt::NoBrush));
        // With y flipped, y_max belongs to the top left corner; this order gives the rectangle a
        // positive height.
        painter_.drawRect(QRectF(px(x_min, y_max), px(x_max, y_min)));
    }
    void draw_circle(int32_t, const xy_point& centre, const circle_fields& c, int32_t fill_colour) override
    {
        // Without a border the edge takes the fill colour, so a circle that is neither filled nor
        // bordered still shows as a thin ring.
        painter_.setPen(c.Border ? pen(c.BorderStyle) : QPen(qcolour(fill_colour)));
        painter_.setBrush(c.Filled ? QBrush(qcolour(fill_colour)) : QBrush(Qt::NoBrush));
        painter_.drawEllipse(px(centre.x, centre.y), c.Radius * scale_, c.Radius * scale_);
    }
    void draw_text(int32_t, int32_t h_align, double x, double y, double height, double angle, int32_t v_align,
                   int32_t colour, bool opaque, int32_t background, const std::string& text) override
    {
        const int a = whole_degrees(angle);
        // This must come before the metrics, which measure whatever font the painter holds after
        // the call.
        place_device_text(painter_, a, scale_, scale_, height * scale_, h_align, v_align, text, x, y);
        const QString s = QString::fromStdString(text);
        const QFontMetricsF metrics(painter_.font());
        const double width = metrics.horizontalAdvance(s);
        // Alignment 1 centres and 2 ends the text at the anchor: a width of 40 gives -20 or -40.
        // Other values start it there.
        const double dx = h_align == 1 ? -width / 2 : h_align == 2 ? -width : 0;
        painter_.save();
        painter_.translate(px(x, y));
        // QPainter turns clockwise for positive angles, hence the minus. Rotating after the
        // translation makes dx run along the text's own direction.
        painter_.rotate(-text_escapement(a));
        if (opaque) painter_.fillRect(QRectF(dx, 0, width, metrics.height()), qcolour(background));
        painter_.setPen(qcolour(colour));
        // drawText expects the baseline, so the ascent is added to put the top of the text level
        // with the background box.
        painter_.drawText(QPointF(dx, metrics.ascent()), s);
        painter_.restore();
    }

private:
    static constexpr double margin = 10;

    QPen pen(const TLineTypeRec& t) const
    {
        QPen p(qcolour(t.colour));
        // Widths below 1 are raised to 1.
        p.setWidthF(std::max(1, t.width));
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                              Qt::DashDotDotLine};
        // Styles from 5 upwards have no entry in the table and fall back to a solid line.
        p.setStyle(t.style < 5 ? styles[t.style] : Qt::SolidLine);
        return p;
    }
    void fill_polygon(int32_t colour, const QPolygonF& shape)
    {
        // Edges drawn in the fill colour too, so that neighbouring fills
        // leave no seams.
        painter_.setPen(QPen(qcolour(colour), 1));
        painter_.setBrush(qcolour(colour));
        painter_.drawPolygon(shape);
    }

    QImage& image_;
    QPainter painter_;
    double x0_, y0_, scale_ = 1;
};

} // namespace replay_test
