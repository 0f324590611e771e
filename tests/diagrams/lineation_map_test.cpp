// The lineation map: which rows become lines under the length filters and
// the azimuth sectors, read back from the plot file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/project_dimensions.h"
#include "diagrams/lineation_map.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"
#include "tests/diagrams/diagrams_test_support.h"

namespace {

using diagrams_test::of_type;
using plotfile_test::read_plot;
using plotfile_test::record;

// A line has no direction here, so both ways of drawing it must give one azimuth, measured
// clockwise from north in the range above 0 up to and including 180. The step (-10, 10) bears 315,
// which folds to 315 - 180 = 135, the same as (10, -10). Due north gives 180 and not 0.
TEST(LineationAzimuth, FoldsIntoTheHalfOpenUpperHalfCircle)
{
    const struct {
        double dx, dy, expected;
    } cases[] = {
        {0, 10, 180}, {0, -10, 180}, {10, 10, 45}, {-10, -10, 45}, {10, 0, 90}, {-10, 0, 90}, {-10, 10, 135},
        {10, -10, 135},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(axial_azimuth(c.dx, c.dy), c.expected, 1e-9) << c.dx << " " << c.dy;
}

struct lineation_rows : diagrams_test::diagrams_fixture {
    // The lines written for the rows (x1, y1, x2, y2, style).
    std::vector<plot_line_payload> lines(const std::vector<std::vector<std::string>>& rows,
                                         const lineation_map_options& o)
    {
        diagrams_test::sheet s;
        s.rows.push_back({"X1", "Y1", "X2", "Y2", "Style"});
        for (const auto& r : rows) s.rows.push_back(r);
        const std::string file = folder + "lines.vs6";
        {
            // The inner block ends the writer's life after finish, before read_plot opens the same
            // file.
            diagram_object d(1, file);
            lineation_object map;
            map.draw_lines(d, s.cells(), o);
            d.finish(true, false, 1.0);
        }
        // Other record types in the plot file are passed over. The lines keep their file order,
        // which lets the tests match them to rows by index.
        std::vector<plot_line_payload> out;
        for (const record& r : of_type(read_plot(file), plot_line_type)) out.push_back(r.as<plot_line_payload>());
        return out;
    }
};

TEST_F(lineation_rows, UnreadableAndZeroLengthRowsAreSkipped)
{
    lineation_map_options o;
    // A style cell reads as style/width/colour, so SOLID/2/255 gives width 2 and colour 255. The
    // three middle rows fail in turn on equal end points, a cell that is not a number and an empty
    // cell. In the last row the W and S suffixes make the coordinates negative.
    const auto got = lines({{"0", "0", "0", "10", "SOLID/2/255"},
                            {"5", "5", "5", "5", "SOLID/1/0"},
                            {"1", "x", "2", "2", "SOLID/1/0"},
                            {"", "0", "2", "2", "SOLID/1/0"},
                            {"120W", "10S", "100E", "20N", "DASH/3/65280"}},
                           o);
    // An assertion that stops the test, because the checks below index got[1].
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].LineType.width, 2);
    EXPECT_EQ(got[0].LineType.colour, 255);
    EXPECT_DOUBLE_EQ(got[1].x1, -120);
    EXPECT_DOUBLE_EQ(got[1].y1, -10);
    EXPECT_DOUBLE_EQ(got[1].x2, 100);
    EXPECT_DOUBLE_EQ(got[1].y2, 20);
    EXPECT_EQ(got[1].LineType.style, 1);
    EXPECT_EQ(got[1].LineType.colour, 65280);
}

TEST_F(lineation_rows, OverrideDrawsEveryLineInTheFixedStyle)
{
    lineation_map_options o;
    o.override_style = true;
    o.line_style.colour = 12345;
    o.line_style.width = 4;
    // The second row's empty style cell must not cost it its line when the fixed style applies.
    const auto got = lines({{"0", "0", "0", "10", "SOLID/2/255"}, {"0", "0", "3", "4", ""}}, o);
    ASSERT_EQ(got.size(), 2u);
    for (const auto& l : got) {
        EXPECT_EQ(l.LineType.colour, 12345);
        EXPECT_EQ(l.LineType.width, 4);
    }
}

TEST_F(lineation_rows, FiltersKeepTheirBoundsAndSectorsAreBidirectional)
{
    // Lengths 3, 5, 10 and 20; azimuths 45 (both ways), 180, 90 and 170.
    const std::vector<std::vector<std::string>> rows = {
        {"0", "0", "3", "3", "SOLID/1/1"},       // 45, length 4.24
        {"10", "10", "0", "0", "SOLID/1/2"},     // 45 drawn backwards, 14.1
        {"0", "0", "0", "5", "SOLID/1/3"},       // 180, length 5
        {"0", "0", "10", "0", "SOLID/1/4"},      // 90, length 10
        {"0", "0", "-3.4729", "19.6962", "SOLID/1/5"},  // 170, length 20
    };
    // A bound counts only when its flag is set, so the zeros beside a false flag are placeholders.
    // With both sectors on, a row needs to fall in just one: 90 passes through 80..100 and 180
    // through 175..185. A sector whose minimum exceeds its maximum wraps through north.
    const struct {
        const char* what;
        bool min_on;
        double min;
        bool max_on;
        double max;
        bool f1;
        double f1_min, f1_max;
        bool f2;
        double f2_min, f2_max;
        std::vector<int> kept;  // the colours of the rows kept
    } cases[] = {
        {"no filter", false, 0, false, 0, false, 0, 0, false, 0, 0, {1, 2, 3, 4, 5}},
        {"minimum 5 keeps 5", true, 5, false, 0, false, 0, 0, false, 0, 0, {2, 3, 4, 5}},
        {"maximum 10 keeps 10", false, 0, true, 10, false, 0, 0, false, 0, 0, {1, 3, 4}},
        {"sector 30 to 60", false, 0, false, 0, true, 30, 60, false, 0, 0, {1, 2}},
        // 225 is the other end of 45: the sector 200..240 takes both.
        {"sector of the reverse", false, 0, false, 0, true, 200, 240, false, 0, 0, {1, 2}},
        // A sector through north: 350..10 holds 180's reverse 360 and
        // 170's reverse 350.
        {"sector through north", false, 0, false, 0, false, 0, 0, true, 350, 10, {3, 5}},
        {"two sectors", false, 0, false, 0, true, 80, 100, true, 175, 185, {3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh options for each case keep one case's filters out of the next.
        lineation_map_options o;
        o.min_length_filter = c.min_on, o.min_length = c.min;
        o.max_length_filter = c.max_on, o.max_length = c.max;
        o.filter1 = c.f1, o.filter1_min = c.f1_min, o.filter1_max = c.f1_max;
        o.filter2 = c.f2, o.filter2_min = c.f2_min, o.filter2_max = c.f2_max;
        // Each row's colour is its own number from 1 to 5, so the colours read back name the
        // surviving rows. Comparing whole vectors also checks their order and that none is drawn
        // twice.
        std::vector<int> kept;
        for (const auto& l : lines(rows, o)) kept.push_back(l.LineType.colour);
        EXPECT_EQ(kept, c.kept);
    }
}

} // namespace
