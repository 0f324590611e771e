// Station grids in their walking orders, shotpoints along a line, time
// merge against fixes (exact, between, outside, header, offsets, decimal
// seconds) and triangulation of sighted points.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "core/number_text.h"
#include "core/datasheet_grid.h"
#include "core/run_context.h"
#include "hydrosurvey/survey_setup.h"
#include "tests/hydrosurvey/hydrosurvey_test_support.h"

namespace {

class SurveySetup : public hydrosurvey_fixture {
protected:
    datasheet_grid grid{8, 4};
    collecting_run_context context;
    double number(int col, int row) const { return str_to_real_def(grid.Cell(col, row), undefined_value); }
    std::string walk(int rows) const
    {
        std::string text;
        for (int r = 1; r <= rows; ++r) text += "(" + grid.Cell(1, r) + "," + grid.Cell(2, r) + ")";
        return text;
    }
};

TEST_F(SurveySetup, StationOrders)
{
    // 2 x 3 stations: x 0 and 1, y 0, 1 and 2.
    struct order_case {
        int order;
        const char* walk;
    } cases[] = {
        {1, "(0,0)(0,1)(0,2)(1,0)(1,1)(1,2)"},  {2, "(0,0)(1,0)(0,1)(1,1)(0,2)(1,2)"},
        {3, "(0,2)(0,1)(0,0)(1,2)(1,1)(1,0)"},  {4, "(0,2)(1,2)(0,1)(1,1)(0,0)(1,0)"},
        {5, "(1,2)(1,1)(1,0)(0,2)(0,1)(0,0)"},  {6, "(1,2)(0,2)(1,1)(0,1)(1,0)(0,0)"},
        {7, "(1,0)(1,1)(1,2)(0,0)(0,1)(0,2)"},  {8, "(1,0)(0,0)(1,1)(0,1)(1,2)(0,2)"},
        {9, "(0,0)(0,1)(0,2)(1,2)(1,1)(1,0)"},  {10, "(0,0)(1,0)(1,1)(0,1)(0,2)(1,2)"},
        {11, "(0,2)(0,1)(0,0)(1,0)(1,1)(1,2)"}, {12, "(0,2)(1,2)(1,1)(0,1)(0,0)(1,0)"},
        {13, "(1,2)(1,1)(1,0)(0,0)(0,1)(0,2)"}, {14, "(1,2)(0,2)(0,1)(1,1)(1,0)(0,0)"},
        {15, "(1,0)(1,1)(1,2)(0,2)(0,1)(0,0)"}, {16, "(1,0)(0,0)(0,1)(1,1)(1,2)(0,2)"},
    };
    for (const order_case& c : cases) {
        grid = datasheet_grid(8, 4);
        xy_setup_options o{1, 2, 3, 0, 1, 1, 0, 2, 1, 1, 0, c.order};
        EXPECT_EQ(run_xy_setup(grid, o).value, 6) << c.order;
        EXPECT_EQ(walk(6), c.walk) << "order " << c.order;
        EXPECT_EQ(grid.Cell(3, 6), "6");
        EXPECT_GE(grid.RowCount(), 7) << "grown by ten rows as needed";
    }
    // Order 9 on 3 x 3: the columns go up, down, up.
    grid = datasheet_grid(8, 2);
    run_xy_setup(grid, {1, 2, 3, 0, 2, 1, 0, 2, 1, 1, 0, 9});
    EXPECT_EQ(walk(9), "(0,0)(0,1)(0,2)(1,2)(1,1)(1,0)(2,0)(2,1)(2,2)");
    // A spacing that does not divide the range stops inside the limits;
    // decimals are fixed, without grouping.
    // The cells are what a person reads: the locale's decimal separator.
    const locale_separators saved = current_locale_separators();
    for (const auto& [seps, tenths, thousand] : {std::tuple{locale_separators{".", ","}, "0.80", "1000.00"},
                                                 std::tuple{locale_separators{",", "."}, "0,80", "1000,00"}}) {
        set_locale_separators(seps);
        grid = datasheet_grid(8, 2);
        EXPECT_EQ(run_xy_setup(grid, {1, 2, 3, 1000, 1000, 1, 0, 1, 0.4, 5, 2, 1}).value, 3);
        EXPECT_EQ(grid.Cell(2, 7), tenths);
        EXPECT_EQ(grid.Cell(1, 5), thousand);
        EXPECT_EQ(grid.Cell(3, 5), "5") << "the row number";
    }
    set_locale_separators(saved);
    EXPECT_EQ(run_xy_setup(grid, {1, 2, 3, 0, 1, 0, 0, 1, 1, 1, 0, 1}).error.text,
              "XY_SETUP needs X and Y spacings above 0.")
        << "a spacing of 0 is refused";
    EXPECT_EQ(run_xy_setup(grid, {1, 2, 3, 0, 1, 1, 0, 1, 1, 1, 0, 17}).value, 0);
}

TEST_F(SurveySetup, ShotpointsAlongALine)
{
    EXPECT_FALSE(fill_shotpoints(grid, {0, 0, 300, 400, 1, 2, 1, 11, 3}).failed());
    EXPECT_EQ(grid.RowCount(), 12) << "END_ROW beyond the sheet enlarges it";
    for (int r = 1; r <= 11; ++r) {
        EXPECT_NEAR(number(1, r), 30.0 * (r - 1), 1e-9) << r;
        EXPECT_NEAR(number(2, r), 40.0 * (r - 1), 1e-9) << r;
    }
    EXPECT_TRUE(fill_shotpoints(grid, {0, 0, 1, 1, 1, 2, 5, 5, 3}).failed());
}

TEST_F(SurveySetup, TimeMerge)
{
    const std::string sep = current_locale_separators().decimal;
    const std::string fixes = "Logger\r\n</HEADER>\r\n10:00:00\t100.0\t200.0\r\n10:00:10.5\t110.0\t200.0\r\n"
                              "10:01:00\t160.0\t250.0\r\nbad line\r\n";
    test_env::write_file(folder_ + "fixes.txt", fixes);
    const char* times[] = {"10:00:00", "10:00:05", "10:00:35", "9:59:59", "10:01:01", "", "09:00:05"};
    grid = datasheet_grid(4, 8);
    for (int r = 0; r < 7; ++r) grid.SetCell(1, r + 1, times[r]);
    collecting_run_context messages;
    io_result<int> merged = time_merge_file(grid, folder_ + "fixes.txt", {1, 2, 3, 3, 0, 0, 0, ""}, messages);
    ASSERT_FALSE(merged.error);
    EXPECT_EQ(merged.value, 3);
    EXPECT_NEAR(number(2, 1), 100, 1e-9) << "exact";
    // The fix 10:00:10.5 counts as 10:00:00 (whole seconds only); of the
    // two fixes at 10:00:00 the first in the file counts, so 10:00:05 and
    // 10:00:35 lie between (100, 200) and (160, 250).
    EXPECT_NEAR(number(2, 2), 105, 1e-9);
    EXPECT_NEAR(number(2, 3), 135, 1e-9);
    EXPECT_NEAR(number(3, 3), 200 + 50 * 35 / 60.0, 1e-3);
    EXPECT_TRUE(grid.Cell(2, 4).empty()) << "before the first fix";
    EXPECT_TRUE(grid.Cell(2, 5).empty()) << "after the last fix";
    const std::vector<std::string> warnings = messages.texts(report_severity::warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Line 6"), std::string::npos) << warnings[0];
    // One hour later: 09:00:05 becomes 10:00:05.
    grid.SetCell(1, 1, "");
    merged = time_merge_file(grid, folder_ + "fixes.txt", {1, 2, 3, 3, 1, 0, 0, ""}, messages);
    EXPECT_NEAR(number(2, 7), 105, 1e-9);
    // Without a header every line is a fix; decimal seconds in the sheet.
    test_env::write_file(folder_ + "plain.txt", "00:00:00\t0\t0\r\n00:00:10\t10\t0\r\n");
    grid = datasheet_grid(4, 2);
    grid.SetCell(1, 1, "00:00:02" + sep + "5");
    merged = time_merge_file(grid, folder_ + "plain.txt", {1, 2, 3, 3, 0, 0, 0, ""}, messages);
    EXPECT_EQ(merged.value, 1);
    EXPECT_NEAR(number(2, 1), 2.5, 1e-9);
    EXPECT_TRUE(time_merge_file(grid, folder_ + "none.txt", {}, messages).error);
}

// The fix file holds "." decimals whatever the locale; the datasheet's
// times and the positions written are in the locale's form.
TEST_F(SurveySetup, TimeMergeReadsTheFixFileTheSameInEveryLocale)
{
    test_env::write_file(folder_ + "fixes.txt", "00:00:00\t1.500\t0.25\r\n00:00:10\t11.500\t10.25\r\n"
                                                "00:00:20\t1,5\t0\r\n");
    const locale_separators saved = current_locale_separators();
    for (const auto& seps : {locale_separators{".", ","}, locale_separators{",", "."}}) {
        SCOPED_TRACE("decimal " + seps.decimal);
        set_locale_separators(seps);
        grid = datasheet_grid(4, 3);
        grid.SetCell(1, 1, "00:00:02" + seps.decimal + "5");
        grid.SetCell(1, 2, "00:00:15");
        collecting_run_context messages;
        const io_result<int> merged = time_merge_file(grid, folder_ + "fixes.txt", {1, 2, 3, 3, 0, 0, 0, ""}, messages);
        ASSERT_FALSE(merged.error);
        EXPECT_EQ(merged.value, 1) << "the fix with a comma is no fix: nothing lies after 00:00:10";
        EXPECT_EQ(grid.Cell(2, 1), "4" + seps.decimal + "0") << "a quarter of the way from 1.5 to 11.5";
        EXPECT_EQ(grid.Cell(3, 1), "2" + seps.decimal + "75");
        const std::vector<std::string> warnings = messages.texts(report_severity::warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("Line 3"), std::string::npos) << warnings[0];
    }
    set_locale_separators(saved);
}

TEST_F(SurveySetup, TriangulationOfSightedPoints)
{
    // Known points A (0,0,100) and B (100,0,100); P seen from both at 45°
    // (bearings from P: to A 225, to B 135) lies at (50, 50).
    grid = datasheet_grid(16, 8);
    auto row = [&](int r, std::vector<std::string> cells) {
        for (size_t k = 0; k < cells.size(); ++k) grid.SetCell(1 + static_cast<int>(k), r, cells[k]);
    };
    row(1, {"A", "0", "0", "100"});
    row(2, {"B", "100", "0", "100"});
    row(3, {"P", "", "", "", "2", "A", "225", "-10", "B", "135", "-10"});
    row(4, {"Q", "", "", "", "2", "A", "225", "0", "B", "225", "0"});  // parallel
    row(5, {"R", "", "", "", "2", "A", "225", "5", "Z", "135", "0"});   // no such point
    row(6, {"S", "", "", "", "2", "P", "180", "10", "A", "90", "0"});   // sights P, computed above
    const tri_survey_options o{1, 2, 3, 4, 5, 3};
    tri_survey(grid, o, context);
    EXPECT_NEAR(number(2, 3), 50, 1e-6);
    EXPECT_NEAR(number(3, 3), 50, 1e-6);
    // A negative inclination: P above A by tan(10°) x the distance.
    EXPECT_NEAR(number(4, 3), 100 + std::tan(10 * M_PI / 180) * std::hypot(50, 50), 1e-3);
    EXPECT_EQ(grid.Cell(2, 4), "err");
    EXPECT_TRUE(grid.Cell(2, 5).empty());
    // S sights P (computed above it) at bearing 180 and A at 90: the rays
    // run north from P and west from A and never meet.
    EXPECT_EQ(grid.Cell(2, 6), "err");
    // A positive inclination places the point below the known one.
    row(7, {"T", "", "", "", "2", "P", "270", "10", "B", "225", "0"});
    tri_survey(grid, o, context);
    EXPECT_LT(number(4, 7), number(4, 3));
}

} // namespace
