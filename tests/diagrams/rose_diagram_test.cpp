// The rose diagram's counting, filters and statistics on small hand-worked
// sets, and its concentration table against scipy's Bessel functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/datasheet_grid.h"
#include "core/run_context.h"
#include "diagrams/rose_diagram.h"
#include "tests/support/test_env.h"

namespace {

// Every reading gets length 1, so length and frequency weighting give these sets the same sector
// fractions.
std::vector<orientation_record> strikes(std::initializer_list<int> azimuths)
{
    std::vector<orientation_record> out;
    for (int a : azimuths) out.push_back({a, 1.0});
    return out;
}

// The common starting point: a full-circle frequency diagram. The tests change only the settings
// they are about.
rose_object plain_rose(int cell_width = 10)
{
    rose_object r;
    r.cell_width = cell_width;
    r.frequency = true;
    r.full = true;
    return r;
}

// The sector (1-based) a fraction landed in, by its index.
double fraction(const rose_statistics& st, int sector) { return st.fractions.at(static_cast<size_t>(sector - 1)); }

} // namespace

// A sector holds its lower bound but not its upper one. With 10 degree cells, 30 and 39 both
// divide to 3 and land in sector 4, while 40 would open sector 5. Each pair among the five
// readings makes 2 / 5 = 0.4.
TEST(RoseDiagram, SectorsTakeTheirStartAndNorthCountsAsZero)
{
    rose_object r = plain_rose();
    rose_statistics st;
    ASSERT_TRUE(r.compute(strikes({30, 39, 360, 0, 359}), st));
    EXPECT_EQ(st.n, 5);
    EXPECT_DOUBLE_EQ(fraction(st, 4), 0.4);   // 30 and 39: the sector 30 to 40
    EXPECT_DOUBLE_EQ(fraction(st, 1), 0.4);   // 360 and 0
    EXPECT_DOUBLE_EQ(fraction(st, 36), 0.2);  // 359
    EXPECT_DOUBLE_EQ(fraction(st, 3), 0.0);
}

// 200 less 180 is 20, so the one reading fills sectors 3 and 21. Each fraction is taken over the
// single reading, so the fractions add up to 2 while the total length stays 1.
TEST(RoseDiagram, BidirectionalReadingsFoldAndCountTwice)
{
    rose_object r = plain_rose();
    r.bidirectional = true;
    rose_statistics st;
    ASSERT_TRUE(r.compute(strikes({200}), st));
    EXPECT_DOUBLE_EQ(fraction(st, 3), 1.0);   // folded to 20
    EXPECT_DOUBLE_EQ(fraction(st, 21), 1.0);  // and counted at 200
    EXPECT_DOUBLE_EQ(st.total_length, 1.0);
    // Two occupied sectors of 100 % each.
    EXPECT_DOUBLE_EQ(st.max_percent, 100);
    EXPECT_DOUBLE_EQ(st.mean_percent, 100);
    EXPECT_DOUBLE_EQ(st.sd_percent, 0);
}

// The readings 110 and 130 have the axis 120, which is also 300. Which end is reported depends on
// the weighting: the frequency diagram gives 300, the length diagram 120.
TEST(RoseDiagram, ABidirectionalMeanOf120IsReportedBySortOfDiagram)
{
    rose_object r = plain_rose();
    r.bidirectional = true;
    rose_statistics st;
    ASSERT_TRUE(r.compute(strikes({110, 130}), st));
    EXPECT_NEAR(st.vector_mean, 300, 1e-4);
    r.frequency = false;
    ASSERT_TRUE(r.compute(strikes({110, 130}), st));
    EXPECT_NEAR(st.vector_mean, 120, 1e-4);
}

TEST(RoseDiagram, FiltersRotationAndRefusals)
{
    struct filter_case {
        const char* what;
        void (*set)(rose_object&);
        std::vector<orientation_record> input;
        int accepted;
    };
    // Both filter bounds belong to the accepted range: 20 and 40 pass, 10 and 41 do not. A minimum
    // above the maximum means a range through north, so 350 to 10 takes 355 and 5. The length
    // limits have no effect unless endpoint is set, which is why the third case keeps both
    // readings.
    const filter_case cases[] = {
        {"the first sector only", [](rose_object& r) { r.filter1 = true; r.filter1_min = 20; r.filter1_max = 40; },
         strikes({10, 20, 40, 41}), 2},
        {"a sector through north",
         [](rose_object& r) { r.filter2 = true; r.filter2_min = 350; r.filter2_max = 10; }, strikes({355, 5, 20}), 2},
        {"lengths only with end points",
         [](rose_object& r) { r.min_length_on = true; r.min_length = 5; }, {{10, 1.0}, {20, 9.0}}, 2},
        {"the shortest length with end points",
         [](rose_object& r) { r.endpoint = true; r.min_length_on = true; r.min_length = 5; }, {{10, 1.0}, {20, 9.0}},
         1},
        {"the longest length with end points",
         [](rose_object& r) { r.endpoint = true; r.max_length_on = true; r.max_length = 5; }, {{10, 1.0}, {20, 9.0}},
         1},
    };
    for (const filter_case& c : cases) {
        // A new rose for each case, so that no filter carries over to the next.
        rose_object r = plain_rose();
        c.set(r);
        rose_statistics st;
        ASSERT_TRUE(r.compute(c.input, st)) << c.what;
        EXPECT_EQ(st.n, c.accepted) << c.what;
    }

    // Rotation after the filter, wrapping past north.
    rose_object r = plain_rose();
    r.rotate = true;
    r.rotation = 20;
    rose_statistics st;
    ASSERT_TRUE(r.compute(strikes({345}), st));
    EXPECT_DOUBLE_EQ(fraction(st, 1), 1.0);  // 365 becomes 5

    // Every reading filtered out, or a class interval not among the nine.
    r = plain_rose();
    r.filter1 = true;
    r.filter1_min = 100;
    r.filter1_max = 110;
    EXPECT_FALSE(r.compute(strikes({10, 20}), st));
    // Dividing 360 evenly is not enough: 3 and 90 do so and are still refused, as are 7 and 25,
    // which do not. The next line shows that the nine accepted widths all close the circle without
    // a remainder.
    for (int width : {0, 3, 7, 25, 90}) EXPECT_FALSE(plain_rose(width).compute(strikes({10}), st)) << width;
    for (int width : {1, 2, 5, 10, 15, 20, 30, 40, 45}) EXPECT_EQ(360 % width, 0);
}

TEST(RoseDiagram, LengthWeightsAndTheSectorStatistics)
{
    // Length diagram of end-point readings: 3 of 4 units at 40, 1 at 100.
    rose_object r = plain_rose(20);
    // With 20 degree cells, 40 lands in sector 3 and 100 in sector 6. The mean is taken over the
    // occupied sectors only: (75 + 25) / 2 = 50.
    r.frequency = false;
    r.endpoint = true;
    rose_statistics st;
    ASSERT_TRUE(r.compute({{40, 3.0}, {100, 1.0}}, st));
    EXPECT_DOUBLE_EQ(fraction(st, 3), 0.75);
    EXPECT_DOUBLE_EQ(fraction(st, 6), 0.25);
    EXPECT_DOUBLE_EQ(st.max_percent, 75);
    EXPECT_DOUBLE_EQ(st.mean_percent, 50);
    // Two sectors: sd of 0.75 and 0.25 with n - 1.
    EXPECT_NEAR(st.sd_percent, std::sqrt(0.125) * 100, 1e-9);
    // The resultant of the lengths over the total length.
    const double k = 0.01745329;
    // The factor rounded to eight decimals is used on purpose: the full value of pi / 180 would
    // move the result by more than the 1e-12 allowed below.
    const double c = 3 * std::cos(40 * k) + std::cos(100 * k), s = 3 * std::sin(40 * k) + std::sin(100 * k);
    EXPECT_NEAR(st.rbar, std::sqrt(c * c + s * s) / 4, 1e-12);
    // Frequency weights every reading 1.
    r.frequency = true;
    // Same readings, now counted and not weighed, so each sector gets 1 of 2.
    ASSERT_TRUE(r.compute({{40, 3.0}, {100, 1.0}}, st));
    EXPECT_DOUBLE_EQ(fraction(st, 3), 0.5);
}

TEST(RoseDiagram, EqualReadingsHoldTheTableAt99AndOppositeOnesHaveNoMean)
{
    rose_object r = plain_rose();
    rose_statistics st;
    ASSERT_TRUE(r.compute(strikes({50, 50, 50, 50}), st));
    EXPECT_NEAR(st.rbar, 1.0, 1e-12);
    // A mean resultant length of 1 would call for an unlimited concentration, so the last table
    // entry, 50.2421, is used. Then 1 / sqrt(4 * 50.2421) is about 0.0705 radians, or 4.04
    // degrees, and 1.96 times that gives the confidence.
    EXPECT_NEAR(st.standard_error, 1 / std::sqrt(4 * st.rbar * 50.2421) / 0.01745329, 1e-6);
    EXPECT_NEAR(st.confidence, st.standard_error * 1.96, 1e-9);
    EXPECT_TRUE(st.has_mean);
    // 90 and 270 point opposite ways and cancel, so there is no direction to report.
    ASSERT_TRUE(r.compute(strikes({90, 270}), st));
    EXPECT_FALSE(st.has_mean);
    const auto rows = r.legend_rows(st);
    // Without this flag a legend that had lost its mean row would pass unnoticed.
    bool saw_mean = false;
    for (const auto& [left, right] : rows)
        if (left == "Vector Mean:") {
            saw_mean = true;
            EXPECT_EQ(right, "n/a");
        }
    EXPECT_TRUE(saw_mean);
}

TEST(RoseDiagram, TheConcentrationTableInvertsTheBesselRatio)
{
    // Entry i is the concentration k at which I1(k) / I0(k) equals i / 100, so the index is the
    // mean resultant length in hundredths.
    const auto& table = rose_concentration_table();
    // The published entries.
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 0.02);
    EXPECT_EQ(table[50], 1.15932);
    EXPECT_EQ(table[98], 25.2522);
    EXPECT_EQ(table[99], 50.2421);
    // The others against scipy: the inverse of I1/I0 by brentq.
    const std::string script =
        "import sys\n"
        "from scipy.special import i0e, i1e\n"
        "from scipy.optimize import brentq\n"
        "for i in range(1, 100):\n"
        "    r = i / 100.0\n"
        "    print(brentq(lambda k: i1e(k) / i0e(k) - r, 1e-12, 1000, xtol=1e-14))\n";
    // The script uses the exponentially scaled functions, whose common factor cancels in the ratio
    // and keeps them from overflowing at large k. The ratio runs from near 0 at 1e-12 to near 1 at
    // 1000, so the bracket holds each root.
    const std::string file = test_env::make_folder("rose_table") + "/table.py";
    test_env::write_file(file, script);
    int status = 0;
    const std::string out = test_env::command_output("/usr/bin/python3 " + file, &status);
    // Without python3 and scipy the comparison is skipped; the fixed entries above have been
    // checked by then.
    if (status != 0) GTEST_SKIP() << "python3 with scipy is not available";
    std::istringstream lines(out);
    // The indices whose entries are held to a looser tolerance than the 5e-5 relative one used for
    // the rest.
    const int published[] = {1, 10, 25, 50, 75, 90, 95, 98, 99};
    for (int i = 1; i < 100; ++i) {
        double expected = 0;
        ASSERT_TRUE(lines >> expected) << i;
        if (std::find(std::begin(published), std::end(published), i) != std::end(published)) {
            // The published values agree to their own rounding, bar the
            // last two, which lie slightly below the exact inverse.
            EXPECT_NEAR(table[i], expected, i >= 98 ? 0.02 : 1e-4 * expected) << i;
            continue;
        }
        EXPECT_NEAR(table[i], expected, 5e-5 * expected) << i;
    }
}

TEST(RoseDiagram, ARoseThatIsNotDrawnIsToldAndFailsTheCommand)
{
    using rows = std::vector<std::vector<std::string>>;
    const struct {
        const char* name;
        rows cells;  // row 0 holds the titles
        int cell_width;
        bool filtered;
        report_severity severity;
        std::string message;
    } cases[] = {
        {"a strike column of station names", {{"Name"}, {"ST-1"}, {"ST-2"}}, 10, false, report_severity::error,
         "The Strike or Azimuth Column (column #1, \"Name\") holds no number in any row. The rose diagram was not "
         "drawn."},
        {"no data row", {{"Strike"}}, 10, false, report_severity::warning, rose_insufficient_data_text},
        {"a class interval outside the nine", {{"Strike"}, {"30"}}, 7, false, report_severity::warning,
         rose_class_interval_text},
        {"every reading filtered out", {{"Strike"}, {"100"}}, 10, true, report_severity::warning,
         rose_insufficient_data_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cell callback keeps a reference to this copy, so it must live until run_rose has
        // returned.
        const rows cells = c.cells;
        datasheet_cells sheet;
        sheet.row_count = static_cast<int>(cells.size());
        sheet.column_count = 1;
        sheet.cell = [&cells](int column, int row) {
            // Only column 1 exists, and a row past the end reads as empty text instead of running
            // off the vector.
            return column == 1 && row < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(row)][0]
                                                                       : std::string();
        };
        rose_command_options options;
        options.strike_column = 1;
        options.rose.cell_width = c.cell_width;
        options.rose.filter1 = c.filtered;
        // The bounds are set in every case but take effect only where filter1 is on; there the
        // single reading 100 falls outside 10 to 20.
        options.rose.filter1_min = 10;
        options.rose.filter1_max = 20;
        collecting_run_context context;
        const io_error outcome = run_rose(sheet, options, context);
        // A warning fails the command just as an error does. The list compared next must hold the
        // one message and no other of that severity.
        EXPECT_TRUE(outcome.failed());
        EXPECT_EQ(context.texts(c.severity), std::vector<std::string>{c.message});
    }
}
