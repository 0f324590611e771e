// A map plot (colour fill, map grid, border, polylines, symbols, scale
// bar, colour legend, title block) replayed twice: through the recording
// sink against its golden file, and through a small QPainter sink into
// plot_replay_map.png in the test folder of the build, to look at.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/globals.h"
#include "plotfile/colour_fill.h"
#include "plotfile/pattern_library.h"
#include "plotfile/plot_writer.h"
#include "plotfile/text_metrics.h"
#include "tests/plotfile/plot_replay_support.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

using namespace replay_test;

namespace {

// The map's value at a node: a ridge rising to the east.
double elevation(double x, double y) { return 50 + 30 * std::sin(x / 20) * std::cos(y / 25) + 0.2 * x; }

void write_map(g_primal_object& w, const std::string& file)
{
    w.begin_plot(file);
    // The colour fill: 10 x 8 cells of two triangles over 0..100 x 0..80.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 8; ++j) {
            const double x0 = i * 10, y0 = j * 10, x1 = x0 + 10, y1 = y0 + 10;
            const xyz_point a{x0, y0, elevation(x0, y0)}, b{x1, y0, elevation(x1, y0)}, c{x1, y1, elevation(x1, y1)},
                d{x0, y1, elevation(x0, y1)};
            w.triangles.AddTriangle(a, b, c);
            w.triangles.AddTriangle(a, c, d);
        }
    w.write_color_fill(0, 2, 0, 120, 10, 0, 0, "", true);
    // The map border: grid lines every 10, heavier every 50, and a frame.
    w.write_grid(0, true, 0, 100, 0, 80, 10, 50, 10, 50, true, true, true, lt(2, 1, 0x808080), lt(0, 1, 0),
                 lt(2, 1, 0x808080), lt(0, 1, 0), false, true);
    w.write_rectangle(0, lt(0, 2, 0), 0, 0, 100, 80, false, 0, false, 0, lt(0, 1, 0), 1, true);
    // A river with its name, and a fault with its teeth.
    for (const xy_point& p : {xy_point{0, 60}, {15, 55}, {30, 58}, {45, 50}, {60, 45}, {75, 48}, {100, 40}})
        w.points.Add(p);
    w.write_polyline(0, lt(0, 2, windows_rgb(0, 0, 160)), "Long River", windows_rgb(0, 0, 160), 3, false, 0, 30, 0, 1,
                     0, 0, 0, 0, true);
    for (const xy_point& p : {xy_point{20, 5}, {35, 25}, {45, 40}, {70, 75}}) w.points.Add(p);
    w.write_polyline(0, lt(0, 1, 0), "", 0, 1, false, 0, 0, 0, 0, 5, 2.5, 6, 0, true);
    // Boreholes.
    for (const xy_point& p : {xy_point{25, 30}, {55, 65}, {80, 20}}) w.write_symbol(0, lt(0, 1, 0), p.x, p.y, 2, 4, 4, 0, true);
    double l, t, r, b;
    w.write_text(0, 1, 50, 88, 90, 5, 1, 0, false, 0, "Riverside site", l, t, r, b, true);
    w.write_scalebar(0, lt(0, 1, 0), 0, -8, 50, -8, 0, 50, 0, 0, false, 0, true, "m", 2.5, true, 1.5, false, 0, 0, 0,
                     false, 0, 3, true, "Metres", true, false, 0, false, 3, true);
    w.write_color_legend(0, true, 108, 0, 140, 80, lt(0, 1, 0), true, "Elevation", 80, 12, 20, 2, 6, 6, 6, 0, 120, 2,
                         10, 0, 0, "", true, lt(0, 1, 0x404040), true, lt(0, 1, 0), true, 0, true);
    w.table_rows.AddRow("Site", "Riverside");
    w.table_rows.AddRow("Scale", "1 : 1,000");
    w.write_text_table(0, true, 108, -30, 140, -5, lt(0, 1, 0), true, "Map 3", 0, true, lt(2, 1, 0x808080), true,
                       lt(2, 1, 0x808080), 0, 0, 2, 0, true);
    w.finish();
}

QColor qcolour(int32_t c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

// Draws the primitives onto an image, diagram units mapped onto pixels
// with y upwards.
class painter_sink : public g_primal_object {
public:
    painter_sink(QImage& image, double x0, double y0, double x1, double y1)
        : g_primal_object(plotfile_test::system_folder() + "ov_pat.pat",
                          plotfile_test::system_folder() + "ov_sym.sym"),
          image_(image), painter_(&image), x0_(x0), y0_(y0)
    {
        scale_ = std::min((image.width() - 2 * margin) / (x1 - x0), (image.height() - 2 * margin) / (y1 - y0));
        painter_.setRenderHint(QPainter::Antialiasing);
    }

    QPointF px(double x, double y) const
    {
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
        for (int64_t i = first; i <= last; ++i) {
            const xy_point p = points.Get(i);
            line << px(p.x, p.y);
        }
        painter_.setPen(pen(t));
        painter_.drawPolyline(line);
    }
    void draw_polyfill(int32_t, bool fill, int32_t fill_colour, bool outline, const TLineTypeRec& outline_type,
                       bool pattern, int16_t pattern_number, const TLineTypeRec& pattern_type,
                       double pattern_density) override
    {
        QPolygonF shape;
        for (int64_t i = 0; i < points.Count(); ++i) {
            const xy_point p = points.Get(i);
            shape << px(p.x, p.y);
        }
        painter_.setPen(Qt::NoPen);
        if (fill) {
            painter_.setBrush(qcolour(fill_colour));
            painter_.drawPolygon(shape);
        }
        if (pattern) {
            const QRect box = shape.boundingRect().toAlignedRect();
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
    void draw_rectangle(int32_t, const TLineTypeRec& t, double x_min, double y_min, double x_max, double y_max,
                        bool fill, int32_t fill_colour, bool, int32_t, const TLineTypeRec&, double) override
    {
        painter_.setPen(pen(t));
        painter_.setBrush(fill ? QBrush(qcolour(fill_colour)) : QBrush(Qt::NoBrush));
        painter_.drawRect(QRectF(px(x_min, y_max), px(x_max, y_min)));
    }
    void draw_circle(int32_t, bool filled, double x, double y, double radius, int32_t fill_colour, bool perimeter,
                     const TLineTypeRec& t) override
    {
        painter_.setPen(perimeter ? pen(t) : QPen(qcolour(fill_colour)));
        painter_.setBrush(filled ? QBrush(qcolour(fill_colour)) : QBrush(Qt::NoBrush));
        painter_.drawEllipse(px(x, y), radius * scale_, radius * scale_);
    }
    void draw_text(int32_t, int32_t h_align, double x, double y, double height, double angle, int32_t v_align,
                   int32_t colour, bool opaque, int32_t background, const std::string& text) override
    {
        const int a = whole_degrees(angle);
        place_device_text(painter_, a, scale_, scale_, height * scale_, h_align, v_align, text, x, y);
        const QString s = QString::fromStdString(text);
        const QFontMetricsF metrics(painter_.font());
        const double width = metrics.horizontalAdvance(s);
        const double dx = h_align == 1 ? -width / 2 : h_align == 2 ? -width : 0;
        painter_.save();
        painter_.translate(px(x, y));
        painter_.rotate(-text_escapement(a));
        if (opaque) painter_.fillRect(QRectF(dx, 0, width, metrics.height()), qcolour(background));
        painter_.setPen(qcolour(colour));
        painter_.drawText(QPointF(dx, metrics.ascent()), s);
        painter_.restore();
    }

private:
    static constexpr double margin = 10;

    QPen pen(const TLineTypeRec& t) const
    {
        QPen p(qcolour(t.colour));
        p.setWidthF(std::max(1, t.width));
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                              Qt::DashDotDotLine};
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

struct ReplayRender : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        abort_requested = false;
        folder = test_env::make_folder("render");
    }
};

TEST_F(ReplayRender, TheMapReplaysToItsGoldenPrimitives)
{
    g_primal_object w(plotfile_test::system_folder() + "ov_pat.pat", plotfile_test::system_folder() + "ov_sym.sym");
    write_map(w, folder + "map.vs6");
    recording_sink sink;
    sink.file_name = folder + "map.vs6";
    sink.replay();
    expect_golden(sink.lines(), "map.txt");
}

TEST_F(ReplayRender, TheMapIsPaintedIntoAPicture)
{
    ASSERT_TRUE(plot_measuring_font::instance().ok()) << plot_measuring_font::instance().error();
    g_primal_object w(plotfile_test::system_folder() + "ov_pat.pat", plotfile_test::system_folder() + "ov_sym.sym");
    write_map(w, folder + "map.vs6");

    QImage image(960, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        painter_sink painter(image, -10, -35, 150, 95);
        painter.file_name = folder + "map.vs6";
        painter.replay();
        // The legend's colour column: cold at its foot, hot at its head;
        // the column is 20% of the legend's 32 wide, from 6% in.
        const QColor foot = image.pixelColor(painter.px(108 + 3.5, 6).toPoint());
        const QColor head = image.pixelColor(painter.px(108 + 3.5, 64).toPoint());
        EXPECT_EQ(foot.blue(), 255) << foot.name().toStdString();
        EXPECT_EQ(foot.green(), 0) << foot.name().toStdString();
        EXPECT_EQ(head.red(), 255) << head.name().toStdString();
        EXPECT_EQ(head.blue(), 0) << head.name().toStdString();
        // Inside the map every pixel away from lines and texts has one of
        // the fill's band colours: the fill covers the map.
        const QColor inside = image.pixelColor(painter.px(93, 73).toPoint());
        EXPECT_NE(inside, QColor(Qt::white));
    }
    const std::filesystem::path out = std::filesystem::current_path() / "plot_replay_map.png";
    ASSERT_TRUE(image.save(QString::fromStdString(out.string()), "PNG"));
    std::printf("map picture: %s\n", out.string().c_str());
}

// Legends, a text table, scale bars in other directions and polyline
// embellishments, painted into plot_replay_legends.png to look at.
TEST_F(ReplayRender, LegendsAndScaleBarsArePaintedIntoAPicture)
{
    ASSERT_TRUE(plot_measuring_font::instance().ok()) << plot_measuring_font::instance().error();
    g_primal_object w(plotfile_test::system_folder() + "ov_pat.pat", plotfile_test::system_folder() + "ov_sym.sym");
    w.begin_plot(folder + "legends.vs6");
    w.legend_entries.AddEntry(0xFFFFFF, 0, 5, 3, 1, "Clay");
    w.legend_entries.AddEntry(0x00FFFF, 0x0000FF, 9, 2, 2, "Sand and gravel");
    w.legend_entries.AddEntry(0xC0C0C0, 0x404040, 21, 1, 1, "Bedrock");
    w.write_pattern_legend(0, true, 0, 0, 40, 60, true, lt(0, 1, 0), true, "Lithology", true, 60, 15, 15, 2, 5, 5, 5,
                           true, true);
    w.write_color_legend(0, true, 50, 0, 80, 60, lt(0, 1, 0), true, "Grey", 60, 15, 15, 2, 5, 5, 5, 0, 50, 6, 10, 0, 0,
                         "", true, lt(0, 1, 0x808080), true, lt(0, 1, 0), false, 0, true);
    w.write_color_legend(0, true, 90, 0, 120, 60, lt(0, 1, 0), true, "Wet", 60, 15, 15, 2, 5, 5, 5, 0, 1, 8, 1,
                         windows_rgb(200, 0, 0), windows_rgb(0, 0, 200), "", true, lt(0, 1, 0), false, lt(0, 1, 0),
                         false, 0, true);
    w.write_scalebar(0, lt(0, 1, 0), 135, 0, 135, 60, 0, 300, 0, 0, false, 0, true, "", 2.5, false, 1.5, false, 0, 0,
                     0, false, 0, 3, false, "Depth", true, false, 0, false, 3, true);
    w.write_scalebar(0, lt(0, 1, 0), 0, -15, 60, -35, 1000, 0, 0, 0, false, 0, true, "ft", 2.5, true, 1.5, false, 0,
                     0, 0, false, 0, 3, true, "Reversed", true, false, 0, true, 2, true);
    for (int kind = 1; kind <= 8; ++kind) {
        const double y = -20 - kind * 6;
        for (const xy_point& p : {xy_point{75, y}, {90, y + 3}, {105, y}, {120, y + 2}}) w.points.Add(p);
        w.write_polyline(0, lt(0, 1, windows_rgb(0, 90, 0)), "", 0, 1, false, 0, 0, 0, 1, kind, 1.5, 4, 7, true);
    }
    w.finish();

    QImage image(960, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        painter_sink painter(image, -5, -75, 150, 70);
        painter.file_name = folder + "legends.vs6";
        painter.replay();
    }
    const std::filesystem::path out = std::filesystem::current_path() / "plot_replay_legends.png";
    ASSERT_TRUE(image.save(QString::fromStdString(out.string()), "PNG"));
    std::printf("legends picture: %s\n", out.string().c_str());
}

} // namespace
