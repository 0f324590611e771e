// A map plot (colour fill, map grid, border, polylines, symbols, scale
// bar, colour legend, title block) replayed twice: through the recording
// sink against its golden file, and through the QPainter sink of
// plot_painter_sink.h into a picture whose colours are checked. Legends,
// scale bars and polyline embellishments are painted the same way and
// their pixels checked against the primitives the recording sink saw.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/globals.h"
#include "plotfile/colour_fill.h"
#include "plotfile/plot_writer.h"
#include "plotfile/text_metrics.h"
#include "tests/plotfile/legend_records.h"
#include "tests/plotfile/plot_painter_sink.h"
#include "tests/plotfile/plot_replay_support.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

using namespace replay_test;

namespace {

// The map's value at a node: a ridge rising to the east.
double elevation(double x, double y) { return 50 + 30 * std::sin(x / 20) * std::cos(y / 25) + 0.2 * x; }

// Fills the writer's lists (triangles, points, table rows) and then calls the write method that
// uses them, so each fill has to stay directly before its write. The points are not cleared
// between the river and the fault, so the code counts on write_polyline leaving that list empty.
// Any change here also changes the replay held against map.txt and can move lines onto the spots
// whose pixels are sampled.
void write_map(g_primal_object& w, const std::string& file)
{
    w.begin_plot(file);
    // The colour fill: 10 x 8 cells of two triangles over 0..100 x 0..80.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 8; ++j) {
            const double x0 = i * 10, y0 = j * 10, x1 = x0 + 10, y1 = y0 + 10;
            // Corners run anticlockwise from the lower left. Each value comes from the corner's
            // own coordinates, so neighbouring cells agree where they meet and the fill has no
            // steps between cells.
            const xyz_point a{x0, y0, elevation(x0, y0)}, b{x1, y0, elevation(x1, y0)}, c{x1, y1, elevation(x1, y1)},
                d{x0, y1, elevation(x0, y1)};
            // Both triangles share the diagonal from a to c, so they cover the cell without gap or
            // overlap; 80 cells give 160 triangles.
            w.triangles.AddTriangle(a, b, c);
            w.triangles.AddTriangle(a, c, d);
        }
    // The elevations stay between 20 (50 - 30) and 100 (50 + 30 + 0.2 x 100), so no node falls
    // outside the scale of 0 to 120.
    w.write_color_fill(0, colour_scale_fields{.ZMin = 0, .ZMax = 120, .ColorScheme = 2, .ContourInterval = 10,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""}, true);
    // The map border: grid lines every 10, heavier every 50, and a frame.
    w.write_grid(0, 0, 100, 0, 80, grid_fields{.XMinorSpacing = 10, .XMajorSpacing = 50, .YMinorSpacing = 10,
        .YMajorSpacing = 50, .PlotMajorHorz = true, .PlotMinorHorz = true, .PlotMajorVert = true, .PlotMinorVert = true,
        .VertMinorLineType = lt(2, 1, 0x808080), .VertMajorLineType = lt(0, 1, 0),
        .HorzMinorLineType = lt(2, 1, 0x808080), .HorzMajorLineType = lt(0, 1, 0), .AutoIntervals = false}, true);
    // Left unfilled because it comes after the colour fill in the plot and spans the same area.
    w.write_rectangle(0, 0, 0, 100, 80, rectangle_fields{.LineType = lt(0, 2, 0), .FillBackground = false,
                      .BackgroundColour = 0, .PatternFill = false, .PatternNumber = 0, .PatternLineType = lt(0, 1, 0),
                      .PatternSize = 1}, true);
    // A river with its name, and a fault with its teeth.
    for (const xy_point& p : {xy_point{0, 60}, {15, 55}, {30, 58}, {45, 50}, {60, 45}, {75, 48}, {100, 40}})
        w.points.Add(p);
    // One smoothing pass replaces each inner vertex by the mean of itself and its two neighbours:
    // (15, 55) becomes (15, 57.67), from (60 + 55 + 58) / 3. The end points stay.
    w.write_polyline(0, lt(0, 2, windows_rgb(0, 0, 160)), polyline_fields{.Caption = "Long River",
                     .CaptionFontColour = windows_rgb(0, 0, 160), .CaptionFontSize = 3, .CaptionOpaque = false,
                     .CaptionBackground = 0, .CaptionSpacing = 30, .Z = 0, .Smoothing = 1, .AppendageType = 0,
                     .AppendageSize = 0, .AppendageSpacing = 0, .SymbolNumber = 0}, true);
    for (const xy_point& p : {xy_point{20, 5}, {35, 25}, {45, 40}, {70, 75}}) w.points.Add(p);
    // Kind 5 sets triangles on the right of the line's direction. They stand at vertices, once the
    // distance since the last one reaches the spacing; the segments here are about 25, 18 and 43
    // long, well over 6.
    w.write_polyline(0, lt(0, 1, 0), polyline_fields{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 1,
                     .CaptionOpaque = false, .CaptionBackground = 0, .CaptionSpacing = 0, .Z = 0, .Smoothing = 0,
                     .AppendageType = 5, .AppendageSize = 2.5, .AppendageSpacing = 6, .SymbolNumber = 0}, true);
    // Boreholes.
    for (const xy_point& p : {xy_point{25, 30}, {55, 65}, {80, 20}}) w.write_symbol(0, {p.x, p.y},
                                                                                    symbol_fields{.Index = 2,
                                                                                    .Line = lt(0, 1, 0), .Height = 4,
                                                                                    .Width = 4, .Angle = 0}, true);
    double l, t, r, b;
    // Angles are counted from north, so 90 is ordinary text reading left to right; it is centred
    // at y 88, above the map's top edge at 80.
    w.write_text(0, {50, 88}, text_fields{.TextHeight = 5, .Angle = 90, .HAlign = 1, .VAlign = 1, .Foreground = 0,
                 .Opaque = false, .Background = 0, .Text = "Riverside site"}, l, t, r, b, true);
    // With ManualIntervals off the two intervals of 0 are not used, and the replay picks its own
    // from the bar's length and label size. Tick style 3 centres the ticks on the axis.
    w.write_scalebar(0, {0, -8}, {50, -8}, scalebar_fields{.Value1 = 0, .Value2 = 50, .ReferenceLength = 0,
                     .AxisLineType = lt(0, 1, 0), .LabelFG = 0, .LabelOpaque = false, .LabelBG = 0,
                     .LabelsRight = true, .EndCaption = "m", .CharSize = 2.5, .LabelsParallel = true, .TickSize = 1.5,
                     .ManualIntervals = false, .TickInterval = 0, .LabelInterval = 0, .TitleFG = 0,
                     .TitleOpaque = false, .TitleBG = 0, .TitleCharSize = 3, .TitleParallel = true, .Title = "Metres",
                     .PlotLabels = true, .ManualDecimals = false, .Decimals = 0, .Clip = false, .TickStyle = 3}, true);
    // The scale repeats the one given to write_color_fill, so the legend's bands match the map's.
    // Sizes are percentages of the box of 32 by 80: the column starts 1.92 in and is 6.4 wide, and
    // the title takes the top 9.6. The painting test samples pixels by these numbers.
    w.write_color_legend(legend_record<plot_color_legend_payload>(0, 108, 0, 140, 80, legend_frame{.PlotBorder = true,
        .BorderLtype = lt(0, 1, 0), .PlotTitle = true, .Title = "Elevation"}, legend_fields{.TitleWidth = 80,
        .TitleHeight = 12, .CellWidth = 20, .CellSpacing = 2, .LeftMargin = 6, .CenterMargin = 6,
        .RightMargin = 6}, colour_scale_fields{.ZMin = 0, .ZMax = 120, .ColorScheme = 2, .ContourInterval = 10,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""}, colour_legend_fields{.PlotRectangles = true,
        .RectangleLtype = lt(0, 1, 0x404040), .PlotTicks = true, .TickLtype = lt(0, 1, 0), .ManualDecimals = true,
        .Decimals = 0}), true);
    w.table_rows.AddRow("Site", "Riverside");
    w.table_rows.AddRow("Scale", "1 : 1,000");
    // The title counts as a row of its own, so the height of 25 is shared by three rows.
    w.write_text_table(0, 108, -30, 140, -5, text_table_fields{.PlotBorder = true, .BorderLtype = lt(0, 1, 0),
        .PlotTitle = true, .Title = "Map 3", .TitleColor = 0, .PlotHorzDividers = true,
        .HorzDividerLtype = lt(2, 1, 0x808080), .PlotVertDividers = true, .VertDividerLtype = lt(2, 1, 0x808080),
        .LeftJustify = 0, .LeftColor = 0, .RightJustify = 2, .RightColor = 0}, true);
    // Must come before the callers replay the file, which they do while the writer still exists.
    w.finish();
}

struct ReplayRender : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        // The flag is global and a replay draws nothing while it is set, so a value left by an
        // earlier test must not reach this one.
        abort_requested = false;
        // File names are appended to the folder without a separator, so the string has to end in
        // one.
        folder = test_env::make_folder("render");
    }
};

// Compares the whole replay as text, so an added, missing, reordered or moved primitive fails it.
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
    // A fatal check: without the measuring font the test ends here with the font's own error
    // instead of failing later on some pixel.
    ASSERT_TRUE(plot_measuring_font::instance().ok()) << plot_measuring_font::instance().error();
    g_primal_object w(plotfile_test::system_folder() + "ov_pat.pat", plotfile_test::system_folder() + "ov_sym.sym");
    write_map(w, folder + "map.vs6");

    // The view of 160 by 130 units gives about six pixels a unit. A new QImage holds undefined
    // pixels, so it is filled with white first; the last check relies on that to tell painted from
    // unpainted.
    QImage image(960, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter stays alive through the checks because its px turns plot units into pixels,
        // and the block ends it before the image it paints on.
        painter_sink painter(image, -10, -35, 150, 95);
        painter.file_name = folder + "map.vs6";
        painter.replay();
        // The legend's colour column: cold at its foot, hot at its head;
        // the column is 20% of the legend's 32 wide, from 6% in.
        const QColor foot = image.pixelColor(painter.px(108 + 3.5, 6).toPoint());
        // x 111.5 lies inside the column, which runs from 109.92 to 116.32, and y 64 lies below
        // the title strip, which starts at 70.4.
        const QColor head = image.pixelColor(painter.px(108 + 3.5, 64).toPoint());
        // The two lowest levels are (128, 0, 255) and (0, 0, 255), so blue is full and green is
        // zero in either; a small shift of the column does not matter.
        EXPECT_EQ(foot.blue(), 255) << foot.name().toStdString();
        EXPECT_EQ(foot.green(), 0) << foot.name().toStdString();
        // Throughout the hottest band red stays 255 and blue 0 while only green falls, from yellow
        // to red.
        EXPECT_EQ(head.red(), 255) << head.name().toStdString();
        EXPECT_EQ(head.blue(), 0) << head.name().toStdString();
        // Inside the map every pixel away from lines and texts has one of
        // the fill's band colours: the fill covers the map.
        const QColor inside = image.pixelColor(painter.px(93, 73).toPoint());
        // The point is three units from the nearest grid lines, x 90 and y 70, and clear of the
        // river, fault and symbols. Only paint as such is asked for, not a certain band.
        EXPECT_NE(inside, QColor(Qt::white));
    }
}

// Legends, scale bars in other directions and polyline embellishments:
// every filled area shows its colour about its middle, every green
// embellishment line and every black line of the bars and frames shows
// along its length, and the paper outside the plot stays white.
TEST_F(ReplayRender, LegendsAndScaleBarsArePaintedIntoAPicture)
{
    ASSERT_TRUE(plot_measuring_font::instance().ok()) << plot_measuring_font::instance().error();
    g_primal_object w(plotfile_test::system_folder() + "ov_pat.pat", plotfile_test::system_folder() + "ov_sym.sym");
    // Layout: three legends side by side above y 0, an upright bar at x 135, and below them a
    // sloping bar on the left and the polylines on the right. The view set up for the painter has
    // to contain all of it.
    w.begin_plot(folder + "legends.vs6");
    // The arguments are the cell's background, the pattern's colour, number, density and line
    // width, and the label. Colours hold red in the low byte, so 0x00FFFF is yellow.
    w.legend_entries.AddEntry(0xFFFFFF, 0, 5, 3, 1, "Clay");
    w.legend_entries.AddEntry(0x00FFFF, 0x0000FF, 9, 2, 2, "Sand and gravel");
    w.legend_entries.AddEntry(0xC0C0C0, 0x404040, 21, 1, 1, "Bedrock");
    w.write_pattern_legend(legend_record<plot_pattern_legend_payload>(0, 0, 0, 40, 60, legend_frame{.PlotBorder = true,
        .BorderLtype = lt(0, 1, 0), .PlotTitle = true, .Title = "Lithology"}, legend_fields{.FillBG = true,
        .PlotPatterns = true, .TitleWidth = 60, .TitleHeight = 15, .CellWidth = 15, .CellSpacing = 2, .LeftMargin = 5,
        .CenterMargin = 5, .RightMargin = 5, .PlotDividers = true}), true);
    // 0 to 50 at 10 puts one level in each band, so levels 1 to 4 become the greys 50, 100, 150
    // and 200 that are counted further down.
    w.write_color_legend(legend_record<plot_color_legend_payload>(0, 50, 0, 80, 60, legend_frame{.PlotBorder = true,
        .BorderLtype = lt(0, 1, 0), .PlotTitle = true, .Title = "Grey"}, legend_fields{.TitleWidth = 60,
        .TitleHeight = 15, .CellWidth = 15, .CellSpacing = 2, .LeftMargin = 5, .CenterMargin = 5,
        .RightMargin = 5}, colour_scale_fields{.ZMin = 0, .ZMax = 50, .ColorScheme = 6, .ContourInterval = 10,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""}, colour_legend_fields{.PlotRectangles = true,
        .RectangleLtype = lt(0, 1, 0x808080), .PlotTicks = true, .TickLtype = lt(0, 1, 0), .ManualDecimals = false,
        .Decimals = 0}), true);
    // Scheme 8 has just two cells, true above false, in the record's own two colours; the range
    // and interval given here do not affect them.
    w.write_color_legend(legend_record<plot_color_legend_payload>(0, 90, 0, 120, 60, legend_frame{.PlotBorder = true,
        .BorderLtype = lt(0, 1, 0), .PlotTitle = true, .Title = "Wet"}, legend_fields{.TitleWidth = 60,
        .TitleHeight = 15, .CellWidth = 15, .CellSpacing = 2, .LeftMargin = 5, .CenterMargin = 5,
        .RightMargin = 5}, colour_scale_fields{.ZMin = 0, .ZMax = 1, .ColorScheme = 8, .ContourInterval = 1,
        .FalseColor = windows_rgb(200, 0, 0), .TrueColor = windows_rgb(0, 0, 200),
        .TableName = ""}, colour_legend_fields{.PlotRectangles = true, .RectangleLtype = lt(0, 1, 0),
        .PlotTicks = false, .TickLtype = lt(0, 1, 0), .ManualDecimals = false, .Decimals = 0}), true);
    w.write_scalebar(0, {135, 0}, {135, 60}, scalebar_fields{.Value1 = 0, .Value2 = 300, .ReferenceLength = 0,
                     .AxisLineType = lt(0, 1, 0), .LabelFG = 0, .LabelOpaque = false, .LabelBG = 0,
                     .LabelsRight = true, .EndCaption = "", .CharSize = 2.5, .LabelsParallel = false, .TickSize = 1.5,
                     .ManualIntervals = false, .TickInterval = 0, .LabelInterval = 0, .TitleFG = 0,
                     .TitleOpaque = false, .TitleBG = 0, .TitleCharSize = 3, .TitleParallel = false, .Title = "Depth",
                     .PlotLabels = true, .ManualDecimals = false, .Decimals = 0, .Clip = false, .TickStyle = 3}, true);
    // The start value exceeds the end value, so the bar is drawn from its other end. Clip leaves
    // out labels that would stick out past the ends.
    w.write_scalebar(0, {0, -15}, {60, -35}, scalebar_fields{.Value1 = 1000, .Value2 = 0, .ReferenceLength = 0,
                     .AxisLineType = lt(0, 1, 0), .LabelFG = 0, .LabelOpaque = false, .LabelBG = 0,
                     .LabelsRight = true, .EndCaption = "ft", .CharSize = 2.5, .LabelsParallel = true,
                     .TickSize = 1.5, .ManualIntervals = false, .TickInterval = 0, .LabelInterval = 0, .TitleFG = 0,
                     .TitleOpaque = false, .TitleBG = 0, .TitleCharSize = 3, .TitleParallel = true,
                     .Title = "Reversed", .PlotLabels = true, .ManualDecimals = false, .Decimals = 0, .Clip = true,
                     .TickStyle = 2}, true);
    // Kinds 1 to 3 are strokes, 4 to 7 triangles and 8 the numbered symbol, the one kind that uses
    // SymbolNumber. The lines start at y -26 and step down by 6 to -68, still inside the view.
    for (int kind = 1; kind <= 8; ++kind) {
        const double y = -20 - kind * 6;
        for (const xy_point& p : {xy_point{75, y}, {90, y + 3}, {105, y}, {120, y + 2}}) w.points.Add(p);
        w.write_polyline(0, lt(0, 1, windows_rgb(0, 90, 0)), polyline_fields{.Caption = "", .CaptionFontColour = 0,
                         .CaptionFontSize = 1, .CaptionOpaque = false, .CaptionBackground = 0, .CaptionSpacing = 0,
                         .Z = 0, .Smoothing = 1, .AppendageType = kind, .AppendageSize = 1.5, .AppendageSpacing = 4,
                         .SymbolNumber = 7}, true);
    }
    w.finish();

    // The same file is replayed twice: the events recorded here say in plot units what should be
    // seen and where, and the picture painted below is searched at those places.
    recording_sink sink;
    sink.file_name = folder + "legends.vs6";
    sink.replay();

    QImage image(960, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    painter_sink painter(image, -5, -75, 150, 70);
    painter.file_name = folder + "legends.vs6";
    painter.replay();

    // Some pixel within reach of the point passes the check.
    auto near = [&](const xy_point& at, int reach, const auto& check) {
        const QPoint p = painter.px(at.x, at.y).toPoint();
        for (int dx = -reach; dx <= reach; ++dx)
            for (int dy = -reach; dy <= reach; ++dy) {
                const QPoint q(p.x() + dx, p.y() + dy);
                // The square around the point can reach over the picture's edge, where there is no
                // pixel to read.
                if (image.rect().contains(q) && check(image.pixelColor(q))) return true;
            }
        return false;
    };
    // The mean of the corners, which lies inside a convex shape such as the triangles, quads and
    // legend cells checked here.
    auto middle = [](const std::vector<xy_point>& pts) {
        xy_point c{0, 0};
        for (const xy_point& p : pts) c = {c.x + p.x / pts.size(), c.y + p.y / pts.size()};
        return c;
    };

    std::set<int32_t> shown;  // the colours of the areas checked
    for (const event& e : sink.events) {
        // Quads and triangles are fills by nature. A polyfill may be outline or pattern alone, and
        // an event keeps that flag only in its text, so the text is searched.
        const bool filled = e.kind == "quad" || e.kind == "triangle" ||
                            (e.kind == "polyfill" && e.line.find(" fill=1 ") != std::string::npos);
        if (!filled) continue;
        // Only areas wide and high enough to have a middle away from their
        // edges and from the pattern lines drawn over them.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const xy_point& p : e.pts) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        // Pixel y grows downwards, so the lower edge y0 has the larger value. Twelve pixels is
        // just more than the 11 that a search of reach 5 spans.
        if ((painter.px(x1, 0).x() - painter.px(x0, 0).x()) < 12 || (painter.px(0, y0).y() - painter.px(0, y1).y()) < 12)
            continue;
        // The colour must match exactly, but any pixel of the square will do, so a pattern stroke
        // across the very middle does no harm.
        EXPECT_TRUE(near(middle(e.pts), 5, [&](const QColor& c) { return c == qcolour(e.colour); })) << e.line;
        // Records which colours had an area large enough to test, so that the checks below fail if
        // the size limit skipped them all.
        shown.insert(e.colour);
    }
    // The pattern legend's yellow and grey cells, the wet legend's red and
    // blue ends, and the grey legend's bands.
    for (int32_t c : {0x00FFFF, 0xC0C0C0, windows_rgb(200, 0, 0), windows_rgb(0, 0, 200)})
        EXPECT_EQ(shown.count(c), 1u) << colour_text(c);
    // Leaves out the white of frames and of the clay cell, and the bedrock cell's grey, so that
    // only the grey legend's bands are counted.
    const auto greys = std::count_if(shown.begin(), shown.end(), [](int32_t c) {
        const QColor q = qcolour(c);
        return q.red() == q.green() && q.green() == q.blue() && q.red() < 255 && c != 0xC0C0C0;
    });
    EXPECT_GE(greys, 4) << "the grey legend's bands";

    // A margin instead of the exact pen colour: a pixel blended half with white paper, about (127,
    // 172, 127), still passes.
    auto greenish = [](const QColor& c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 40; };
    // Lightness runs from 0 to 255, so the legend's 0x808080 lines, at 128, do not count as dark.
    auto dark = [](const QColor& c) { return c.lightness() < 128; };
    int green_lines = 0, black_lines = 0;
    for (const event& e : sink.events) {
        if ((e.kind != "run" && e.kind != "line") || e.pts.size() < 2) continue;
        // Halfway along the first segment. The mean of all points would not do, as it need not lie
        // on a bent line.
        const xy_point half{(e.pts[0].x + e.pts[1].x) / 2, (e.pts[0].y + e.pts[1].y) / 2};
        if (e.colour == windows_rgb(0, 90, 0)) {
            EXPECT_TRUE(near(half, 2, greenish)) << e.line;
            ++green_lines;
        } else if (e.colour == 0 && e.line.find("solid") != std::string::npos) {
            // Only solid lines get here, since a dashed one could have a gap at the halfway point.
            EXPECT_TRUE(near(half, 2, dark)) << e.line;
            ++black_lines;
        }
    }
    // Without captions each polyline is drawn as one unbroken run, which gives eight;
    // embellishment strokes come on top.
    EXPECT_GE(green_lines, 8) << "each of the eight embellished polylines";
    EXPECT_GT(black_lines, 10) << "scale bars, ticks and frames";

    // Nothing is painted below and left of the plot's corner.
    EXPECT_EQ(image.pixelColor(painter.px(-4, -74).toPoint()), QColor(Qt::white));
}

} // namespace
