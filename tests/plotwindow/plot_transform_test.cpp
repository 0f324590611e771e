// A plot file moved and scaled into another: the sample plot mapped onto
// a rectangle and by factors, read back record by record, and a source
// that is not a plot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plotfile/plot_transforms.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/plotwindow/plot_window_fixture.h"

namespace {

using plot_window_test::plot_window_fixture;
using plotfile_test::read_plot;
using plot_record = plotfile_test::record;

// Runs transform_plot_file on plots in the test's own folder and judges the target by reading it
// back with read_plot. One case maps the source onto a rectangle, one applies offsets and factors,
// and one feeds it input that is no plot. Expected coordinates are worked out from the extents
// stored in the source file, so the source has to be finished and read before the target can be
// checked.
struct PlotTransform : plot_window_fixture {};

TEST_F(PlotTransform, ExtentsGoOntoTheTargetRectangle)
{
    // The sample: a 200 x 100 rectangle from the origin with a diagonal,
    // and a text added at its centre, 10 high.
    const std::string source = plot_window_test::write_sample_plot(in("source.vs6"));
    {
        g_primal_object w(plot_window_test::source_root() + "System/ov_pat.pat",
                          plot_window_test::source_root() + "System/ov_sym.sym");
        ASSERT_FALSE(w.open_plot(source).failed());
        w.update_extents_record();
        text_fields t;
        t.TextHeight = 10;
        t.Text = "Centre";
        double l, tp, r, b;
        // The closing false makes this the invisible text that the target must lack. l, tp, r and
        // b go in without a value and are not read afterwards.
        w.write_text(0, {100, 50}, t, l, tp, r, b, false);
        w.finish();
    }
    const plotfile_test::plot_contents before = read_plot(source);
    const double x0 = before.extents.x_min, y0 = before.extents.y_min;
    // The target rectangle is 60 - 10 = 50 wide and -10 + 30 = 20 high. With extents of exactly
    // 0..200 x 0..100 the factors would be 0.25 and 0.2, and the diagonal would end at (60, -10).
    const double sx = 50 / (before.extents.x_max - x0), sy = 20 / (before.extents.y_max - y0);
    // With false the rectangle counts, given as x_min, y_min, x_max, y_max. The four zeros before
    // it are offset and factor for x and y, and are ignored here, even as factors of 0.
    ASSERT_TRUE(transform_plot_file(source, in("target.vs6"), false, 0, 0, 0, 0, 10, -30, 60, -10));
    const plotfile_test::plot_contents p = read_plot(in("target.vs6"));
    EXPECT_NEAR(p.extents.x_min, 10, 1e-9);
    EXPECT_NEAR(p.extents.x_max, 60, 1e-9);
    EXPECT_NEAR(p.extents.y_min, -30, 1e-9);
    EXPECT_NEAR(p.extents.y_max, -10, 1e-9);
    // The checks in the loop run only for records that are found, so these flags catch a target
    // without the line or the fill.
    bool line = false, fill = false;
    for (const plot_record& r : p.records) {
        if (r.type == plot_line_type) {
            const auto l = r.as<plot_line_payload>();
            EXPECT_NEAR(l.x1, 10 + (0 - x0) * sx, 1e-9);
            EXPECT_NEAR(l.y1, -30 + (0 - y0) * sy, 1e-9);
            EXPECT_NEAR(l.x2, 10 + (200 - x0) * sx, 1e-9);
            EXPECT_NEAR(l.y2, -30 + (100 - y0) * sy, 1e-9);
            EXPECT_EQ(l.LineType.colour, plot_window_test::blue);
            line = true;
        } else if (r.type == plot_polyfill_type) {
            const auto pts = r.points();
            ASSERT_EQ(pts.size(), 4u);
            EXPECT_NEAR(pts[2].x, 10 + (200 - x0) * sx, 1e-9);
            EXPECT_NEAR(pts[2].y, -30 + (100 - y0) * sy, 1e-9);
            EXPECT_EQ(r.as<plot_polyfill_payload>().BackgroundColour, plot_window_test::green);
            fill = true;
        }
    }
    EXPECT_TRUE(line);
    EXPECT_TRUE(fill);
    // The invisible text stays out; the source is unchanged.
    for (const plot_record& r : p.records) EXPECT_NE(r.type, plot_text_type);
    EXPECT_EQ(read_plot(source).records.size(), before.records.size());
}

TEST_F(PlotTransform, FactorsScaleFromTheSourceMinimum)
{
    const std::string source = plot_window_test::write_sample_plot(in("source.vs6"));
    const plotfile_test::plot_contents before = read_plot(source);
    // With true the order is x offset, x factor, y offset, y factor, and the rectangle is ignored.
    // From a minimum of 0, x 200 becomes 200 * 0.5 + 5 = 105 and y 100 becomes 100 * 2 - 7 = 193.
    ASSERT_TRUE(transform_plot_file(source, in("target.vs6"), true, 5, 0.5, -7, 2, 0, 0, 0, 0));
    for (const plot_record& r : read_plot(in("target.vs6")).records)
        if (r.type == plot_line_type) {
            const auto l = r.as<plot_line_payload>();
            EXPECT_NEAR(l.x2, (200 - before.extents.x_min) * 0.5 + 5, 1e-9);
            EXPECT_NEAR(l.y2, (100 - before.extents.y_min) * 2 - 7, 1e-9);
        }
}

TEST_F(PlotTransform, ASourceThatIsNoPlotWritesNothing)
{
    std::ofstream(in("text.vs6")) << "not a plot";
    // The rectangle 0..1 x 0..1 is usable, so the refusal can come only from the source.
    EXPECT_FALSE(transform_plot_file(in("text.vs6"), in("target.vs6"), false, 0, 1, 0, 1, 0, 0, 1, 1));
    EXPECT_FALSE(transform_plot_file(in("missing.vs6"), in("target2.vs6"), false, 0, 1, 0, 1, 0, 0, 1, 1));
    EXPECT_FALSE(std::filesystem::exists(in("target.vs6")));
    EXPECT_FALSE(std::filesystem::exists(in("target2.vs6")));
    messages->messages.clear();
}

} // namespace
