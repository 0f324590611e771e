// The ternary diagram: placements worked by hand, the frame and labels of
// each division interval read back from the plot file, the samples, and
// the density surface with its white masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "diagrams/ternary.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"
#include "tests/diagrams/diagrams_test_support.h"

namespace {

using diagrams_test::of_type;
using plotfile_test::plot_contents;
using plotfile_test::read_plot;
using plotfile_test::record;

TEST(TernaryPlacement, VerticesCentreAndScaleFreeCompositions)
{
    // The side is 1000 and the height 866, with the left vertex at the origin. For 20, 20, 60 the
    // upper share 0.2 gives y = 173.2, and x = (60 + 20 / 2) / 100 x 1000 = 700; 2, 2, 6 lands on
    // the same point. A negative part is not refused as long as the sum is not 0: -1, 2, 1 falls
    // below the base.
    const struct {
        double u, l, r, x, y;
    } cases[] = {
        {1, 0, 0, 500, 866},     {0, 1, 0, 0, 0},         {0, 0, 1, 1000, 0},    {1, 1, 1, 500, 288.6667},
        {20, 20, 60, 700, 173.2}, {2, 2, 6, 700, 173.2},   {50, 50, 0, 250, 433}, {-1, 2, 1, 250, -433},
    };
    for (const auto& c : cases) {
        double x = 0, y = 0;
        ASSERT_TRUE(ternary_placement(c.u, c.l, c.r, 1000, x, y)) << c.u << " " << c.l << " " << c.r;
        EXPECT_NEAR(x, c.x, 1e-3) << c.u << " " << c.l << " " << c.r;
        EXPECT_NEAR(y, c.y, 1e-3) << c.u << " " << c.l << " " << c.r;
    }
    double x = 0, y = 0;
    EXPECT_FALSE(ternary_placement(1, -2, 1, 1000, x, y)); // no placement for a sum of 0
}

// A test adjusts the options and adds rows first, then calls draw, which goes through a real plot
// file, so the checks see the records as they were stored and not the state of the drawing object.
struct ternary_fixture : diagrams_test::diagrams_fixture {
    diagrams_test::sheet sheet;
    ternary_options o;
    std::string file;

    void SetUp() override
    {
        diagrams_fixture::SetUp();
        {
            // The scope lasts for this inner block only, which keeps messages raised while the
            // defaults are created apart from those a test looks at.
            message_scope defaults;
            ASSERT_FALSE(create_default_settings());
        }
        // These settings go in before the options are read, so that o starts from them.
        diagrams_test::write_diagram_settings(*settings_store);
        o = read_ternary_options();
        // Columns count from 1 and follow the header pushed next: U, L, R.
        o.upper_column = 1, o.left_column = 2, o.right_column = 3;
        sheet.rows.push_back({"U", "L", "R", "Name"});
        file = folder + "ternary.vs6";
    }
    // Runs the parts of the diagram into the plot file and reads it back.
    template <typename Draw>
    plot_contents draw(Draw draw_parts)
    {
        {
            // The points are extracted here, so rows added after draw has been called have no
            // effect on that plot. The inner block ends both objects before the file is read back.
            diagram_object d(1, file);
            ternary_object t(sheet.cells(), d, extract_ternary_points(sheet.cells(), o, program_run_context()), o,
                             program_run_context());
            draw_parts(t);
            d.finish(true, false, 1.0);
        }
        return read_plot(file);
    }
    static std::vector<plot_line_payload> lines(const plot_contents& p)
    {
        std::vector<plot_line_payload> out;
        for (const record& r : of_type(p, plot_line_type)) out.push_back(r.as<plot_line_payload>());
        return out;
    }
    static std::vector<plot_text_payload> texts(const plot_contents& p)
    {
        std::vector<plot_text_payload> out;
        for (const record& r : of_type(p, plot_text_type)) out.push_back(r.as<plot_text_payload>());
        return out;
    }
    // Turns off the perimeter, the ticks and both grids, so that the records left come from what
    // the test itself switches on. A test that wants part of the frame back sets that flag
    // afterwards.
    void frame_only()
    {
        o.plot_perimeter = o.plot_ticks = o.plot_major_grid = o.plot_minor_grid = false;
    }
};

// The ends are compared in the order given, so a line drawn from the other end does not match.
bool has_line(const std::vector<plot_line_payload>& lines, double x1, double y1, double x2, double y2)
{
    return std::any_of(lines.begin(), lines.end(), [&](const plot_line_payload& l) {
        return std::fabs(l.x1 - x1) < 1e-6 && std::fabs(l.y1 - y1) < 1e-6 && std::fabs(l.x2 - x2) < 1e-6 &&
               std::fabs(l.y2 - y2) < 1e-6;
    });
}

TEST_F(ternary_fixture, TicksAndGridsFollowTheDivisionInterval)
{
    // A step of s per cent leaves 100 / s - 1 divisions inside an edge: 9 for 10, 4 for 20, 49 for
    // 2 and 19 for 5. A division has six ticks, and three grid lines, one parallel to each side.
    // The minor count includes the positions that major lines share.
    const struct {
        int interval;
        size_t ticks, minor, major;
    } cases[] = {
        {10, 9 * 6, 49 * 3, 9 * 3}, // ticks every 10 %, minor grid every 2 %
        {20, 4 * 6, 19 * 3, 4 * 3}, // ticks every 20 %, minor grid every 5 %
        {15, 4 * 6, 0, 0},          // no grid lines, the 20-% ticks
    };
    for (const auto& c : cases) {
        o.division_interval = c.interval;
        // Each call draws the frame afresh with just the given parts on, so one kind of line is
        // counted at a time.
        const auto count = [&](bool perimeter, bool ticks, bool minor, bool major) {
            o.plot_perimeter = perimeter, o.plot_ticks = ticks, o.plot_minor_grid = minor, o.plot_major_grid = major;
            return lines(draw([](ternary_object& t) { t.write_frame(); })).size();
        };
        // Three sides, and a second copy of the two slanted ones.
        EXPECT_EQ(count(true, false, false, false), 5u) << c.interval;
        EXPECT_EQ(count(false, true, false, false), c.ticks) << c.interval;
        EXPECT_EQ(count(false, false, true, false), c.minor) << c.interval;
        EXPECT_EQ(count(false, false, false, true), c.major) << c.interval;
    }
}

TEST_F(ternary_fixture, FrameLinesLieWhereTheyAreWorkedOut)
{
    o.division_interval = 20;
    o.plot_perimeter = o.plot_ticks = o.plot_major_grid = true;
    o.plot_minor_grid = false;
    const auto l = lines(draw([](ternary_object& t) { t.write_frame(); }));
    // Perimeter and its outer copy of the slanted edges.
    EXPECT_TRUE(has_line(l, 0, 0, 1000, 0));
    // The left edge runs from (0, 0) to (500, 866); its copy lies one unit further out, to the
    // left at the base and above at the top.
    EXPECT_TRUE(has_line(l, -1, 0, 500, 867));
    // The 40 % tick on the left edge, horizontal inward: a = 346.4.
    EXPECT_TRUE(has_line(l, 346.4 / 1.73, 346.4, 346.4 / 1.73 + 25, 346.4));
    // The bottom tick at 20 %, up to the right.
    EXPECT_TRUE(has_line(l, 200, 0, 200 + 30 / 1.7321, 30));
    // The 40 % major grid lines: a = 346.4, e = 0.6 x 866 = 519.6.
    EXPECT_TRUE(has_line(l, 346.4 / 1.73, 346.4, 1000 - 346.4 / 1.73, 346.4));
    // Parallel to the right edge, from the left edge down to the base. 519.6 / 1.73 is 300.35
    // while 519.6 / 1.7321 is 299.98, so at a tolerance of 1e-6 the two divisors cannot be
    // exchanged between this line and the next.
    EXPECT_TRUE(has_line(l, 519.6 / 1.73, 519.6, 600, 0));
    EXPECT_TRUE(has_line(l, 400 + 519.6 / 1.7321, 519.6, 400, 0));
    // Every grid line ends on the triangle's edges (within the rounding of
    // the two square roots of 3 used).
    for (const plot_line_payload& line : l)
        for (const auto& [x, y] : {std::pair{line.x1, line.y1}, {line.x2, line.y2}}) {
            if (y < 30.5 && y > 0.5) continue; // tick ends inside
            // The upper bound is 867 and not 866 because the outer copy of the slanted edges ends
            // there.
            EXPECT_GE(y, -0.001);
            EXPECT_LE(y, 867.001);
        }
}

TEST_F(ternary_fixture, TitlesAndPercentageLabels)
{
    frame_only();
    o.primary_title = "Feldspars";
    o.primary_title_font.height = 5; // per cent of the side: 50 units
    o.vertex_title_font.height = 3;
    o.left_title = "Ab", o.right_title = "Or", o.upper_title = "An";
    o.plot_labels = true;
    o.label_color = 255;
    for (const bool secondary : {false, true}) {
        o.secondary_title = secondary ? "Samples 2006" : "";
        o.secondary_title_font.height = 2;
        for (const int interval : {10, 20}) {
            o.division_interval = interval;
            const auto t = texts(draw([](ternary_object& d) { d.write_titles_and_labels(); }));
            // Three edges with 9 labels each at 10 %, or 4 each at 20 %.
            const size_t labels = interval == 10 ? 27 : 12;
            // The titles are the primary one and the three at the vertices, plus the secondary one
            // when its text is not empty.
            ASSERT_EQ(t.size(), (secondary ? 5u : 4u) + labels);
            // The result is dereferenced at once, so the text asked for must be among the records.
            const auto find = [&](const std::string& text) {
                return *std::find_if(t.begin(), t.end(), [&](const plot_text_payload& p) { return p.Text == text; });
            };
            const plot_text_payload primary = find("Feldspars");
            EXPECT_NEAR(primary.TextHeight, 50, 1e-9);
            // A secondary title 20 units high lifts the primary one by 1.1 x 20, from 950 to 972.
            EXPECT_NEAR(primary.y, secondary ? 950 + 1.1 * 20 : 950, 1e-9);
            // 33 is 1.1 times the vertex title height of 30, here measured down from the base.
            EXPECT_NEAR(find("Ab").y, -33, 1e-9);
            EXPECT_NEAR(find("Or").x, 1000, 1e-9);
            EXPECT_NEAR(find("An").y, 880, 1e-9);
            int along_right = 0, along_left = 0, along_bottom = 0;
            for (const plot_text_payload& p : t) {
                // A slash marks the percentage labels; none of the titles contains one.
                if (p.Text.find('/') == std::string::npos) continue;
                EXPECT_EQ(p.Foreground, 255);
                EXPECT_NEAR(p.TextHeight, 25, 1e-9);
                // Each comparison adds 0 or 1. The labels of an edge share one angle, so the three
                // counters must split the total evenly.
                along_right += p.Angle == 153;
                along_left += p.Angle == 30;
                along_bottom += p.Angle == 90 && p.y == -6 && p.VAlign == 0;
            }
            EXPECT_EQ(along_right, int(labels / 3));
            EXPECT_EQ(along_left, int(labels / 3));
            EXPECT_EQ(along_bottom, int(labels / 3));
        }
    }
}

TEST_F(ternary_fixture, ReadableRowsOnlyBecomeCompositions)
{
    sheet.rows.push_back({"1", "0", "0"});
    sheet.rows.push_back({"0", "0", "0"});    // all zero
    sheet.rows.push_back({"x", "1", "1"});    // not a number
    sheet.rows.push_back({"20", "20", "60"});
    sheet.rows.push_back({"1", "1"});         // right cell empty
    // Rows that give no placement are left out without a gap: p[1] comes from the fourth data row,
    // so an index here is not a row number of the sheet.
    const std::vector<xy_point> p = extract_ternary_points(sheet.cells(), o, program_run_context());
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0].x, 500, 1e-9);
    EXPECT_NEAR(p[0].y, 866, 1e-9);
    EXPECT_NEAR(p[1].x, 700, 1e-9);
    EXPECT_NEAR(p[1].y, 173.2, 1e-9);
}

TEST_F(ternary_fixture, SamplesAreDrawnAtTheirPlacements)
{
    frame_only();
    o.include_colorfill = o.include_contours = false;
    o.plot_symbols = true, o.plot_point_labels = false;
    o.points.plot_symbols = true;
    // Only the fixed-size circles stay on among the symbol kinds, so each placed sample shows up
    // as exactly one circle record.
    o.points.plot_circsym = true;
    o.points.circsym_fixed = true;
    o.points.circsym_fixed_size = 1;
    o.points.plot_unisym = o.points.plot_colmsym = o.points.plot_tabsym = false;
    sheet.rows.push_back({"0", "0", "1"});
    sheet.rows.push_back({"1", "-2", "1"}); // sums to 0: no placement
    sheet.rows.push_back({"2", "2", "6"});
    const plot_contents p = draw([](ternary_object& t) { t.run(); });
    std::vector<std::pair<double, double>> centres;
    for (const record& r : of_type(p, plot_circle_type)) {
        const auto c = r.as<plot_circle_payload>();
        centres.push_back({c.x, c.y});
    }
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_NEAR(centres[0].first, 1000, 1e-6);
    EXPECT_NEAR(centres[0].second, 0, 1e-6);
    EXPECT_NEAR(centres[1].first, 700, 1e-6);
    EXPECT_NEAR(centres[1].second, 173.2, 1e-6);
}

TEST_F(ternary_fixture, DensitySurfaceIsMaskedToTheTriangle)
{
    frame_only();
    o.plot_symbols = o.plot_point_labels = false;
    o.include_colorfill = true, o.include_contours = false, o.color_legend = false;
    o.grid_density = 10;
    o.smooth_grid = false;
    // Both confirmations are switched off before the interval options are read again below; the
    // options read in SetUp date from before these writes.
    settings_store->write_bool("COLORFILL", "CONFIRM_INTERVAL", false);
    settings_store->write_bool("CONTOURS", "CONFIRM", false);
    // The confirmation's options as the command would read them now.
    o.intervals = read_interval_confirmation_options();
    for (int k = 0; k < 3; ++k) sheet.rows.push_back({"1", "1", "1"}); // (500, 288.67): node (6, 4)
    sheet.rows.push_back({"1", "0", "0"});
    double z_max = 0;
    const plot_contents p = draw([&](ternary_object& t) {
        // z_max is copied out here because the ternary object is gone once draw returns. A failed
        // ASSERT leaves only this lambda, and draw still finishes the file.
        ASSERT_TRUE(t.write_density_surface());
        z_max = t.z_max;
    });
    // Three samples in one cell plus less than 1 of noise.
    EXPECT_GE(z_max, 3.0);
    EXPECT_LT(z_max, 4.0);
    const std::vector<record> fills = of_type(p, plot_polyfill_type);
    // With fewer than six fills the unsigned subtraction below would wrap round to a huge index.
    ASSERT_GE(fills.size(), 6u);
    // The last six polyfills are the white masks, borderless, the first
    // two the corners beside the upper vertex.
    for (size_t k = fills.size() - 6; k < fills.size(); ++k) {
        const auto f = fills[k].as<plot_polyfill_payload>();
        EXPECT_TRUE(f.FillBackground);
        EXPECT_EQ(f.BackgroundColour, 16777215);
        EXPECT_FALSE(f.Border);
    }
    // The colour fill comes first, under the masks.
    size_t fill_at = p.records.size(), first_mask_at = 0, masks_seen = 0;
    for (size_t k = 0; k < p.records.size(); ++k) {
        const uint16_t type = p.records[k].type;
        // Starting from the record count means that a missing colour fill fails the comparison
        // below instead of passing as index 0.
        if (type == plot_color_fill_type && fill_at == p.records.size()) fill_at = k;
        // The first mask is fill number size - 5: the 1st of 6 fills, or the 3rd of 8.
        if (type == plot_polyfill_type && ++masks_seen == fills.size() - 5) first_mask_at = k;
    }
    EXPECT_LT(fill_at, first_mask_at) << "no colour fill under the masks";
    // The clipped copy of the plot before the masks, a plot of its own
    // (a temporary file named from "Clipped").
    int clipped = 0;
    for (const auto& entry : std::filesystem::directory_iterator(user_folder))
        if (entry.path().filename().string().rfind("Clip", 0) == 0) {
            // The files are counted before the second draw below, which writes the density surface
            // again.
            ++clipped;
            // The colour fill comes out as triangles cut to the triangle.
            EXPECT_FALSE(of_type(read_plot(entry.path().string()), plot_triangle_fill_type).empty());
            // The masks belong to the main plot alone.
            EXPECT_TRUE(of_type(read_plot(entry.path().string()), plot_polyfill_type).empty());
        }
    EXPECT_EQ(clipped, 1);
    // The plot goes on after the masks: the frame drawn later is kept.
    o.plot_perimeter = true;
    const plot_contents framed = draw([](ternary_object& t) {
        ASSERT_TRUE(t.write_density_surface());
        t.write_frame();
    });
    // Five lines are the whole perimeter, the ticks and grids still being off; the unchanged fill
    // count shows that drawing the frame adds no fill.
    EXPECT_EQ(of_type(framed, plot_line_type).size(), 5u);
    EXPECT_EQ(of_type(framed, plot_polyfill_type).size(), fills.size());
}

TEST_F(ternary_fixture, WithoutReadableDataThereIsNoDiagram)
{
    expect_messages = true;
    // The columns go through the settings store here, because reading the options again below
    // replaces the ones SetUp put into o directly.
    settings_store->write_integer("TERNARY", "UPPER_COLUMN", 1);
    settings_store->write_integer("TERNARY", "LEFT_COLUMN", 2);
    settings_store->write_integer("TERNARY", "RIGHT_COLUMN", 3);
    sheet.rows.push_back({"0", "0", "0"});
    sheet.rows.push_back({"a", "b", "c"});
    o = read_ternary_options();
    EXPECT_TRUE(run_ternary(sheet.cells(), o, program_run_context()).failed());
    // One message for the whole run, not one for each unreadable row; the check also guards the
    // index below.
    ASSERT_EQ(messages->texts().size(), 1u);
    EXPECT_NE(messages->texts()[0].find("No readable data has been found."), std::string::npos);
}

} // namespace

namespace {

TEST_F(ternary_fixture, ContoursFillAndLegendOfASmoothedDensity)
{
    frame_only();
    o.plot_symbols = o.plot_point_labels = false;
    o.include_colorfill = o.include_contours = o.color_legend = true;
    o.grid_density = 10;
    o.smooth_grid = true, o.smoothing_passes = 1, o.smoothing_filter_size = 3;
    settings_store->write_bool("COLORFILL", "CONFIRM_INTERVAL", false);
    settings_store->write_bool("CONTOURS", "CONFIRM", false);
    // The confirmation's options as the command would read them now.
    o.intervals = read_interval_confirmation_options();
    // The rows treat the three parts alike: four samples at the centre, three halfway up towards a
    // vertex and three with a share of 5 / 7 = 0.71 closer to it. The density is thus highest
    // around the centre and falls off outwards, which gives the contours something to follow.
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"1", "1", "1"}, {"1", "1", "1"}, {"1", "1", "1"}, {"1", "1", "1"}, {"2", "1", "1"}, {"1", "2", "1"},
             {"1", "1", "2"}, {"5", "1", "1"}, {"1", "5", "1"}, {"1", "1", "5"}})
        sheet.rows.push_back(row);
    // The whole diagram is run here, not the density surface alone, so the legend is part of it.
    const plot_contents p = draw([](ternary_object& t) { t.run(); });
    EXPECT_FALSE(of_type(p, plot_color_fill_type).empty());
    EXPECT_EQ(of_type(p, plot_color_legend_type).size(), 1u);
    // Contour lines between the fill and the masks.
    size_t fill_at = 0, lines_after_fill = 0;
    for (size_t k = 0; k < p.records.size(); ++k) {
        if (p.records[k].type == plot_color_fill_type) fill_at = k;
        // Index 0 stands for no fill seen yet, so counting starts after the first colour fill. A
        // contour may be stored as a polyline or as a single line, and frame lines cannot be
        // mistaken for one because frame_only switched them off.
        if (fill_at && k > fill_at && (p.records[k].type == plot_polyline_type || p.records[k].type == plot_line_type))
            ++lines_after_fill;
    }
    EXPECT_GT(lines_after_fill, 0u);
}

} // namespace
