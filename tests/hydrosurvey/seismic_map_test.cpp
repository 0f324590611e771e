// SEISMAP: the line list (a split line twice), the rows gathered in list
// order, segments only within a line, Cancel's empty plot, and the dialog.
#include <gtest/gtest.h>

#include <QListWidget>

#include "core/datasheet_grid.h"
#include "core/run_context.h"
#include "hydrosurvey/seismic_map.h"
#include "hydrosurvey/ui/get_lines_form.h"
#include "tests/hydrosurvey/hydrosurvey_test_support.h"

namespace {

// Checks seismic line plotting from the sheet's rows to the plot file, and the dialog that picks
// lines. SetUp fills a sheet with five shot rows and a blank one, line B interrupting line A, so
// the sheet tests all meet a split line. The plotting tests then decode the file written to
// folder_ and compare its segments. Line choice passes through a shared hook, so no dialog has to
// open.
class SeismicMap : public hydrosurvey_fixture {
protected:
    datasheet_grid grid{6, 7};
    collecting_run_context context;
    void SetUp() override
    {
        hydrosurvey_fixture::SetUp();
        // Line A in rows 1-2 and 5, line B in rows 3-4.
        const char* rows[6][4] = {{"0", "0", "A", "1"}, {"10", "0", "A", "1"}, {"0", "5", "B", "2"},
                                  {"10", "5", "B", "2"}, {"20", "0", "A", "1"}, {"", "", "", ""}};
        // Grid cells count from 1, column first: rows[4][2], the last A, lands in column 3, row 5.
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c) grid.SetCell(c + 1, r + 1, rows[r][c]);
        // The hooks outlive a test, so a choose_lines set by one would otherwise answer in the
        // next.
        seismic_map_hooks() = {};
    }
    seismic_map_options options(bool all)
    {
        seismic_map_options o;
        o.plot_lines = all;
        return o;
    }
};

TEST_F(SeismicMap, ListsAndRows)
{
    EXPECT_EQ(seismic_line_list(grid, 3), (std::vector<std::string>{"A", "B", "A"}));
    // Row 6 has no line name and is left out.
    EXPECT_EQ(seismic_rows(grid, 3, true, {}, context), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(seismic_rows(grid, 3, false, {"B", "A"}, context), (std::vector<int>{3, 4, 1, 2, 5}));
}

TEST_F(SeismicMap, SegmentsJoinTheRowsOfALine)
{
    ASSERT_FALSE(plot_seismic_lines(grid, options(true), context).failed());
    // A: 0-1 only (row 5 follows B's rows, so it starts again); B: 3-4.
    const std::vector<std::string> lines = decoded(folder_ + "Shot1.tmp", "line", "x1,y1,x2,y2");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0.0 0.0 10.0 0.0");
    EXPECT_EQ(lines[1], "0.0 5.0 10.0 5.0");
    // One symbol per shot row, including row 5, which no segment reaches.
    EXPECT_EQ(decoded(folder_ + "Shot1.tmp", "symbol", "x").size(), 5u);
}

TEST_F(SeismicMap, ChosenLinesInListOrderAndCancel)
{
    std::vector<std::string> offered;
    seismic_map_hooks().choose_lines = [&](const std::vector<std::string>& lines, std::vector<int>& chosen) {
        offered = lines;
        chosen = {2};  // the second entry of A: all of A's rows
        return true;
    };
    ASSERT_FALSE(plot_seismic_lines(grid, options(false), context).failed());
    EXPECT_EQ(offered.size(), 3u);
    const std::vector<std::string> lines = decoded(folder_ + "Shot1.tmp", "line", "x1,y1,x2,y2");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0.0 0.0 10.0 0.0");
    EXPECT_EQ(lines[1], "10.0 0.0 20.0 0.0") << "row 5 joins A's rows once B's are left out";
    seismic_map_hooks().choose_lines = [](const std::vector<std::string>&, std::vector<int>&) { return false; };
    // Cancelling is not a failure: the run still succeeds and writes the next numbered plot,
    // Shot2.
    ASSERT_FALSE(plot_seismic_lines(grid, options(false), context).failed());
    EXPECT_TRUE(decoded(folder_ + "Shot2.tmp", "line", "x1").empty()) << "Cancel leaves an empty plot";
}

TEST_F(SeismicMap, TheDialogGivesTheSelectedEntries)
{
    TGetLinesForm form({"A", "B", "A"});
    EXPECT_EQ(form.windowTitle(), "Select Seismic Lines ...");
    // Selected in reverse, since the result must follow list order, not the order of selection.
    form.ListBox->item(2)->setSelected(true);
    form.ListBox->item(0)->setSelected(true);
    EXPECT_EQ(form.selected(), (std::vector<int>{0, 2}));
}

} // namespace
