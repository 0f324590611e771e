// Line statistics, the nearest-point search and the column statistics
// report over small sheets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "datasheet/column_statistics.h"
#include "datasheet/computation_options.h"
#include "core/datasheet_grid.h"
#include "tests/datasheet/sheet_fixture.h"

namespace {

// Runs three datasheet commands on small grids and compares the cells, the selection or the report
// file they leave. Settings go into settings_store first, the read_ functions turn them into
// options, and the run_ functions take those options with the grid and the program's run context.
// Row 0 of a grid holds headings, so data starts at row 1 and a grid needs one row more than its
// data. The separators, the current folder and the registered routines are process-wide, which is
// why the fixture sets or restores them around each test.
struct ColumnStatistics : sheet_fixture {
    message_scope messages;
    std::filesystem::path saved_folder;
    void SetUp() override
    {
        sheet_fixture::SetUp();
        set_locale_separators({".", ","});
        saved_folder = std::filesystem::current_path();
    }
    void TearDown() override
    {
        // UnivariateReport moves the process into its own folder; without this step later tests
        // would resolve relative paths there.
        std::filesystem::current_path(saved_folder);
        clear_registered_routines();
        sheet_fixture::TearDown();
    }
    // Line ends are read from columns 1 to 4 and results go to columns 5 to 8. The three flags
    // choose which results are written.
    void linestat_settings(bool bearings, bool lengths, bool midpoints)
    {
        const std::vector<std::pair<const char*, int>> columns = {
            {"X1_COLUMN", 1}, {"Y1_COLUMN", 2}, {"X2_COLUMN", 3}, {"Y2_COLUMN", 4},
            {"BEARING_COLUMN", 5}, {"LENGTH_COLUMN", 6}, {"MIDPOINT_X_COLUMN", 7}, {"MIDPOINT_Y_COLUMN", 8}};
        for (const auto& [k, c] : columns) settings_store->write_integer("LINESTAT", k, c);
        settings_store->write_bool("LINESTAT", "COMPUTE_BEARINGS", bearings);
        settings_store->write_bool("LINESTAT", "COMPUTE_LENGTHS", lengths);
        settings_store->write_bool("LINESTAT", "COMPUTE_MIDPOINTS", midpoints);
    }
};

TEST_F(ColumnStatistics, LinestatWritesBearingLengthAndMidpoint)
{
    struct row { std::vector<std::string> ends; std::vector<std::string> want; };
    // Bearings run clockwise from north. In the hemisphere row the ends are (2, 1) and (-2, -1),
    // so the step is (-4, -2): the length is the root of 20, 4.47, and the bearing 180 + 63.43 =
    // 243.43.
    const std::vector<row> rows = {
        {{"0", "0", "1", "1"}, {"45.0", "1.41", "0.5", "0.5"}},
        {{"10", "5", "-2", "5"}, {"270.0", "12.0", "4.0", "5.0"}},     // due west
        {{"0", "0", "0", "-3"}, {"180.0", "3.0", "0.0", "-1.5"}},      // due south
        {{"1", "1", "1", "1"}, {"0.0", "0.0", "1.0", "1.0"}},           // no length
        {{"2E", "1N", "2W", "1S"}, {"243.43", "4.47", "0.0", "0.0"}},  // hemisphere letters
        {{"abc", "0", "1", "1"}, {"x", "x", "x", "x"}},                 // skipped
        {{"0", "", "1", "1"}, {"x", "x", "x", "x"}},
    };
    datasheet_grid grid(10, static_cast<int>(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 4; ++c) {
            grid.SetCell(c + 1, static_cast<int>(r) + 1, rows[r].ends[static_cast<size_t>(c)]);
            // The result cells start as x, so a skipped row is told apart from one whose results
            // were cleared.
            grid.SetCell(c + 5, static_cast<int>(r) + 1, "x");
        }
    linestat_settings(true, true, true);
    EXPECT_FALSE(run_linestat(read_linestat_options(), grid, program_run_context()).failed());
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(grid.Cell(c + 5, static_cast<int>(r) + 1), rows[r].want[static_cast<size_t>(c)]) << r << "," << c;
    EXPECT_EQ(grid.Tag, 1);

    // Disabled values leave their columns alone.
    datasheet_grid second(10, 2);
    // A line from (0, 0) to (1, 1), as in the first row above, so the length is again 1.41.
    for (int c = 1; c <= 4; ++c) second.SetCell(c, 1, c < 3 ? "0" : "1");
    for (int c = 5; c <= 8; ++c) second.SetCell(c, 1, "keep");
    linestat_settings(false, true, false);
    run_linestat(read_linestat_options(), second, program_run_context());
    EXPECT_EQ(second.Cell(5, 1), "keep");
    EXPECT_EQ(second.Cell(6, 1), "1.41");
    EXPECT_EQ(second.Cell(7, 1), "keep");
}

TEST_F(ColumnStatistics, LocatePointSelectsTheFirstNearestRow)
{
    datasheet_grid grid(5, 7);
    const std::vector<std::pair<std::string, std::string>> points = {
        {"10", "10"}, {"abc", "0"}, {"3", "4"}, {"-3", "-4"}, {"", "0"}, {"100", "1,000"}};
    for (size_t r = 0; r < points.size(); ++r) {
        grid.SetCell(1, static_cast<int>(r) + 1, points[r].first);
        grid.SetCell(2, static_cast<int>(r) + 1, points[r].second);
    }
    // Rows 3 and 4 are both 5 away from the origin: the upper one.
    locate_point(grid, 1, 2, 0, 0);
    // Both candidates lie at distance 5, so a later row must be strictly nearer to replace an
    // earlier one.
    EXPECT_EQ(grid.Row, 3);
    EXPECT_EQ(grid.Col, 0);
    // The selection spans the whole row, from column 0 to the last column, 4.
    EXPECT_EQ(grid.Selection, (grid_selection{0, 3, 4, 3}));
    // Grouped digits read; the text cell reads as -1.7e308 and is far.
    locate_point(grid, 1, 2, 101, 999);
    // Row 6 is (100, 1000), a distance of about 1.41 from the target; 1,000 read as 1 would put it
    // far away.
    EXPECT_EQ(grid.Row, 6);
    locate_point(grid, 1, 2, -1.7e308, 0);
    // Searching at the value a text cell reads as gives row 2 a distance of 0, which shows that
    // text rows take part in the search while rows with an empty cell do not.
    EXPECT_EQ(grid.Row, 2);
    // No row with both cells: row 0.
    locate_point(grid, 3, 4, 0, 0);
    EXPECT_EQ(grid.Row, 0);
    EXPECT_EQ(grid.Selection, (grid_selection{0, 0, 4, 0}));
}

// Adds a folder of its own and univariate settings to the base fixture. The command writes its
// report under a relative name, so the current folder must be changed before it runs.
struct UnivariateReport : ColumnStatistics {
    univariate_outcome outcome;
    std::string folder_path;
    void SetUp() override
    {
        ColumnStatistics::SetUp();
        folder_path = test_env::make_folder("project");
        std::filesystem::current_path(folder_path);
        // With both filters off, the cutoffs of 0 written below drop no values; otherwise the -3
        // or the positive numbers could be lost.
        for (const char* k : {"MIN_FILTER", "MAX_FILTER"}) settings_store->write_bool("UNIVARIATE", k, false);
        settings_store->write_float("UNIVARIATE", "MIN_FILTER_CUTOFF", 0);
        settings_store->write_float("UNIVARIATE", "MAX_FILTER_CUTOFF", 0);
        settings_store->write_integer("UNIVARIATE", "INPUT_COLUMN", 2);
        settings_store->write_string("IDATA_STATS", "PRIMARY_TITLE", "Assays");
        settings_store->write_string("IDATA_STATS", "SECONDARY_TITLE", "");
    }
    std::string report() const
    {
        // Binary mode keeps the line ends as they were written, so the comparisons with \n are
        // exact.
        std::ifstream in(folder_path + "Untitled.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(UnivariateReport, WritesTheReportInTheCurrentFolderAndNamesIt)
{
    datasheet_grid grid(4, 6);
    // The text and the empty cell are left out and 3S reads as -3. That leaves 1, 2 and -3: a
    // population of 3, a mean of 0 and a minimum of -3.
    const std::vector<std::string> cells = {"1", "x", "2", "3S", ""};
    for (size_t r = 0; r < cells.size(); ++r) grid.SetCell(2, static_cast<int>(r) + 1, cells[r]);
    outcome = run_univariate(read_univariate_options(), grid, program_run_context());
    EXPECT_FALSE(outcome.failure.failed());
    ASSERT_EQ(outcome.report, "Untitled.txt");
    const std::string text = report();
    // Searching backwards from position 0 can match at the start alone, so this is a test of how
    // the report begins.
    EXPECT_EQ(text.rfind("Assays\n\nUnivariate Statistics:\n\n   Population ........... 3\n", 0), 0u) << text;
    EXPECT_NE(text.find("   Mean ................. 0.0\n"), std::string::npos);
    EXPECT_NE(text.find("   Minimum Value ........ -3.0\n"), std::string::npos);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(UnivariateReport, OneNumberGivesTheMessageAndStillAReport)
{
    datasheet_grid grid(4, 4);
    grid.SetCell(2, 2, "42");
    outcome = run_univariate(read_univariate_options(), grid, program_run_context());
    // This must stop the test on failure, because the next line indexes the first message.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].second, "Error: Attempting to compute statistics with less than two points.");
    EXPECT_EQ(outcome.report, "Untitled.txt");
    EXPECT_NE(report().find("could not be computed"), std::string::npos);
}

TEST_F(UnivariateReport, AColumnWithoutNumbersWritesNoReport)
{
    datasheet_grid grid(4, 4);
    grid.SetCell(2, 1, "text");
    outcome = run_univariate(read_univariate_options(), grid, program_run_context());
    // No numbers at all is a failure, unlike the single number above, which is reported yet still
    // produces a file.
    EXPECT_TRUE(outcome.failure.failed());
    EXPECT_TRUE(outcome.report.empty());
    EXPECT_FALSE(std::filesystem::exists(folder_path + "Untitled.txt"));
    EXPECT_EQ(messages.messages.size(), 1u);
}

} // namespace
