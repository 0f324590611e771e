// Depth resampling over small tables worked out by hand: both methods on
// the three-sample table, depths past the last sample, a gap inside a
// value column, interval mode's shifted bottoms, blank rows inside the
// table, the messages of the preparation in their order, the interval
// refused, and the options dialog's Cancel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "datasheet/column_computations.h"
#include "core/datasheet_grid.h"
#include "datasheet/resampler.h"
#include "tests/datasheet/sheet_fixture.h"

namespace {

using cells_t = std::vector<std::string>;

// Runs the depth and interval resampling on small in-memory sheets and compares whole columns of
// text afterwards. A test builds its sheet with table(), stores the settings and the dialog's
// answer with options(), calls the resampling and reads the result with column(), while
// message_scope collects the messages that would be shown. The settings store, the locale
// separators and the computation hooks are shared by the whole program, so SetUp gives them a
// known state and TearDown puts them back.
struct Resampling : sheet_fixture {
    message_scope messages;
    void SetUp() override
    {
        sheet_fixture::SetUp();
        // The expected texts are written with a decimal point, so the separators must not depend
        // on the machine or on an earlier test.
        set_locale_separators({".", ","});
    }
    void TearDown() override
    {
        // The hooks may hold lambdas that refer to locals of the finished test, such as the flag
        // captured by reference in the range test, so they must not outlive it.
        column_computation_hooks() = {};
        set_locale_separators({".", ","});
        sheet_fixture::TearDown();
    }
    // The two extra rows are the title row 0 and a blank row at the end. Cells go in from column 1
    // and row 1 on, so rows[0][0] lands in cell (1, 1) and column 0 is left alone.
    static datasheet_grid table(const std::vector<cells_t>& rows, int cols = 6)
    {
        datasheet_grid grid(cols, static_cast<int>(rows.size()) + 2);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                grid.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
        grid.SetCell(1, 0, "Depth");
        grid.SetCell(2, 0, "Gold");
        return grid;
    }
    // Starts below the title and runs to the end of the grid, which is why the expected lists end
    // with an empty text for the blank last row.
    static cells_t column(const datasheet_grid& grid, int c)
    {
        cells_t out;
        for (int r = 1; r < grid.RowCount(); ++r) out.push_back(grid.Cell(c, r));
        return out;
    }
    // Must be called before the resampling. A NaN as start or end keeps the range that the
    // resampling offers to the dialog.
    void options(int method, double start, double end, double interval, int depth_decimals = 0, int value_decimals = 1)
    {
        settings_store->write_integer("RESAMPLE", "RESAMPLE_METHOD", method);
        settings_store->write_float("RESAMPLE", "INTERVAL", interval);
        settings_store->write_integer("RESAMPLE", "DEPTH_DECIMALS", depth_decimals);
        settings_store->write_integer("RESAMPLE", "VALUE_DECIMALS", value_decimals);
        // The dialog gives back the range it was offered unless told.
        column_computation_hooks().show_options = [=](const std::string& menu, datasheet_grid&) {
            EXPECT_EQ(menu, "RESAMPLE");
            // NaN is the one value that differs from itself, so this skips it. The range is
            // written here, while the dialog is "open", because the resampling stores its own
            // range just before; a value written earlier would be lost.
            if (start == start) settings_store->write_float("RESAMPLE", "STARTING_DEPTH", start);
            if (end == end) settings_store->write_float("RESAMPLE", "ENDING_DEPTH", end);
            return true;
        };
    }
};

TEST_F(Resampling, LinearAndNearestOnTheThreeSampleTable)
{
    struct row {
        const char* name;
        int method;
        double end;
        cells_t depths, values;
    };
    // Linear at 15 lies halfway between 2 at 10 and 4 at 20, giving 3.0. Past depth 20 both
    // methods hold the last value, 4.0, instead of extrapolating.
    const row rows[] = {
        {"linear", 1, 20, {"0", "5", "10", "15", "20", ""}, {"1.0", "1.5", "2.0", "3.0", "4.0", ""}},
        // Ties go to the deeper sample.
        {"nearest", 2, 20, {"0", "5", "10", "15", "20", ""}, {"1.0", "2.0", "2.0", "4.0", "4.0", ""}},
        {"linear past the last sample", 1, 30, {"0", "5", "10", "15", "20", "25", "30", ""},
         {"1.0", "1.5", "2.0", "3.0", "4.0", "4.0", "4.0", ""}},
        {"nearest past the last sample", 2, 30, {"0", "5", "10", "15", "20", "25", "30", ""},
         {"1.0", "2.0", "2.0", "4.0", "4.0", "4.0", "4.0", ""}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        datasheet_grid grid = table({{"0", "1", "", "a"}, {"10", "2"}, {"20", "4", "", "", ""}});
        // A row without a depth: its cells are no sample.
        grid.SetCell(5, 4, "beyond");
        options(r.method, std::nan(""), r.end, 5);
        resample_grid_depths(grid);
        EXPECT_EQ(column(grid, 1), r.depths);
        EXPECT_EQ(column(grid, 2), r.values);
        // Five depths, the blank last row and the title make 7 rows where the table began with 5,
        // so the sheet has to grow.
        EXPECT_EQ(grid.RowCount(), static_cast<int>(r.depths.size()) + 1);
        EXPECT_EQ(grid.Cell(1, 0), "Depth");
        EXPECT_EQ(grid.Cell(2, 0), "Gold");
        // Column 4 is the last used one: "a" reads as missing.
        EXPECT_EQ(grid.Cell(4, 1), "");
        EXPECT_EQ(grid.Cell(5, 4), "beyond");
        EXPECT_EQ(grid.Tag, 1);
        EXPECT_TRUE(messages.messages.empty());
        // The NaN start left the offered range untouched, so the stored start is the sheet's own
        // first depth.
        EXPECT_EQ(settings_store->read_float("RESAMPLE", "STARTING_DEPTH", -1), 0);
    }
}

TEST_F(Resampling, GapsBlankRowsAndTheNullMark)
{
    // Depth 10 has no gold: interpolated across from 0 and 20. The blank
    // row between loses no sample. -1e27 is a number like any other.
    datasheet_grid grid = table({{"0", "1", "5"}, {"10", "", "7"}, {}, {"20", "5", "-1e27"}, {"25", "abc", "x"}});
    // The end of 20 leaves out the row at 25, whose cells don't read as numbers. Gold rises from 1
    // to 5 over 20, so each step of 5 adds 1.0.
    options(1, 0, 20, 5);
    resample_grid_depths(grid);
    EXPECT_EQ(column(grid, 1), (cells_t{"0", "5", "10", "15", "20", ""}));
    EXPECT_EQ(column(grid, 2), (cells_t{"1.0", "2.0", "3.0", "4.0", "5.0", ""}));
    EXPECT_EQ(grid.Cell(3, 3), "7.0");
    char text[64];
    // -1e27 has no exact double, so its digits are not a one and zeros; printing the same double
    // yields the text to expect.
    std::snprintf(text, sizeof text, "%.1f", -1e27);
    EXPECT_EQ(grid.Cell(3, 5), text);
}

TEST_F(Resampling, IntervalModeShiftsTheBottomsByOneStep)
{
    datasheet_grid grid = table({{"0", "2", "10"}, {"2", "5", "20"}, {"5", "6", "50"}});
    // Values are interpolated at the tops: depth 3 lies a third of the way from 20 at 2 to 50 at
    // 5, giving 30.0. Each bottom is its top plus the interval, so the last row is 5 to 6.
    options(1, 0, 5, 1);
    resample_grid_intervals(grid);
    EXPECT_EQ(column(grid, 1), (cells_t{"0", "1", "2", "3", "4", "5", ""}));
    EXPECT_EQ(column(grid, 2), (cells_t{"1", "2", "3", "4", "5", "6", ""}));
    EXPECT_EQ(column(grid, 3), (cells_t{"10.0", "15.0", "20.0", "30.0", "40.0", "50.0", ""}));
    // This row was added by the resampling, and column 0 must carry its row number too.
    EXPECT_EQ(grid.Cell(0, 6), "6");
}

TEST_F(Resampling, ThePreparationRefusesBadRangesInItsOrder)
{
    struct row {
        const char* name;
        std::vector<cells_t> rows;
        const char* message;
    };
    const row rows[] = {
        {"decreasing depths", {{"20", "1"}, {"10", "2"}, {"0", "3"}}, "The ending depth must be greater than the starting depth."},
        {"an empty table", {{}, {}}, "The ending depth must be greater than the starting depth."},
        {"one depth only", {{"x", "1"}, {"5", "2"}}, "The ending depth must be greater than the starting depth."},
        {"no first depth", {{"x", "1"}, {"", "2"}, {"7", "3"}}, nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        messages.messages.clear();
        datasheet_grid grid = table(r.rows);
        const datasheet_grid before = grid;
        bool shown = false;
        // The assignment records the call and also answers OK, so a dialog shown by mistake would
        // be noticed.
        column_computation_hooks().show_options = [&](const std::string&, datasheet_grid&) { return shown = true; };
        resample_grid_depths(grid);
        // An ASSERT, since the next checks index the first message.
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].first, dialog_kind::error);
        EXPECT_EQ(messages.messages[0].second,
                  r.message ? r.message : "The ending depth must be greater than the starting depth.");
        EXPECT_FALSE(shown);
        EXPECT_EQ(column(grid, 1), column(before, 1));
        EXPECT_EQ(grid.Tag, 0);
    }
}

TEST_F(Resampling, NoValidDepthsAndTheDialogsAnswers)
{
    // No top that reads but a bottom that does: the second message.
    datasheet_grid grid = table({{"x", "5", "1"}});
    resample_grid_intervals(grid);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].second, "No valid depth data has been found in this table.");

    // Cancel leaves the sheet as it was, unmodified; OK marks it modified
    // even when nothing was rewritten.
    messages.messages.clear();
    grid = table({{"0", ""}, {"10", ""}});
    column_computation_hooks().show_options = [](const std::string&, datasheet_grid&) { return false; };
    resample_grid_depths(grid);
    EXPECT_EQ(grid.Tag, 0);
    // The offered range is stored before the dialog opens, so it remains in the settings even
    // after Cancel.
    EXPECT_EQ(settings_store->read_float("RESAMPLE", "ENDING_DEPTH", -1), 10);
    options(1, 0, 10, 5);
    resample_grid_depths(grid);
    EXPECT_EQ(grid.Tag, 1);
    // With no value in any column there is nothing to resample: no row for depth 5 appears,
    // although the interval asks for it.
    EXPECT_EQ(column(grid, 1), (cells_t{"0", "10", ""}));
    EXPECT_TRUE(messages.messages.empty());

    // An interval of 0 or less is refused.
    grid = table({{"0", "1"}, {"10", "2"}});
    // One sheet serves both rounds because a refused run leaves it unchanged.
    for (double interval : {0.0, -1.0}) {
        messages.messages.clear();
        options(1, 0, 10, interval);
        resample_grid_depths(grid);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].second, "The resampling interval must be greater than 0.");
        EXPECT_EQ(column(grid, 1), (cells_t{"0", "10", ""}));
    }
}

TEST_F(Resampling, TheResamplerItselfChecksTheRangeAndWritesTheLocalesPoint)
{
    datasheet_grid grid = table({{"0", "1"}, {"1", "2"}});
    // Start and end are both 5: an equal range is refused just like a reversed one.
    TResampler backwards(grid, false, true, 5, 5, 1, 2, 1);
    const io_result<bool> refused = backwards.run();
    EXPECT_EQ(refused.error.text, "The ending depth must be greater than the starting depth.");
    EXPECT_FALSE(refused.value);
    EXPECT_TRUE(messages.messages.empty()) << "the resampler shows nothing itself";

    set_locale_separators({",", "."});
    // Depths are written with two decimals and values with three, both with the comma set above.
    // TearDown restores the point.
    TResampler tenths(grid, false, true, 0, 1, 2, 3, 0.25);
    const io_result<bool> rewritten = tenths.run();
    ASSERT_TRUE(rewritten.ok());
    ASSERT_TRUE(rewritten.value);
    EXPECT_EQ(column(grid, 1), (cells_t{"0,00", "0,25", "0,50", "0,75", "1,00", ""}));
    EXPECT_EQ(column(grid, 2), (cells_t{"1,000", "1,250", "1,500", "1,750", "2,000", ""}));
}

} // namespace
