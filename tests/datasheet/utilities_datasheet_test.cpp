// The utilities datasheet that the commands reach, with and without a
// frame, and the layout, growth, selection and insert-rows routines.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "commands/program_routines.h"
#include "core/global_obj.h"
#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "datasheet/routine_ids.h"
#include "datasheet/grid_dialog_forms.h"
#include "datasheet/grid_operations.h"
#include "datasheet/layouts.h"
#include "core/utilities_datasheet.h"
#include "datasheet/utilities_datasheet.h"
#include "tests/support/test_env.h"

namespace {

// Each test here works on program-wide state: the settings store, the column type letters, the
// registered routines and the attached frame sheet. The fixture gives every test an empty settings
// store and plain 'T' letters, and puts that state back afterwards, so a layout set up in one test
// cannot leak into the next.
struct UtilitiesDatasheet : ::testing::Test {
    std::unique_ptr<ini_store> saved;
    void SetUp() override
    {
        test_env::fresh_user_folder();
        // The old store is moved aside before the next line assigns a new one; assigning first
        // would destroy it and leave TearDown nothing to put back.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        datasheet_column_type_letters.fill('T');
    }
    void TearDown() override
    {
        // A test attaches addresses of its own local sheet and kinds, which are gone once its body
        // ends, so both pointers are dropped here however the body was left.
        attach_utilities_datasheet(nullptr, nullptr);
        clear_registered_routines();
        datasheet_column_type_letters.fill('T');
        settings_store = std::move(saved);
        test_env::reset_services();
    }
};

// A sheet of cols x rows with every data cell filled.
datasheet_grid filled(int cols, int rows)
{
    datasheet_grid g(cols, rows);
    // Both loops start at 1 because row 0 holds the column titles and column 0 the row numbers.
    // For example, filled(4, 3) writes 3 x 2 cells.
    for (int r = 1; r < rows; ++r)
        for (int c = 1; c < cols; ++c) g.SetCell(c, r, "v");
    return g;
}

TEST_F(UtilitiesDatasheet, CommandsReachTheFramesSheetOrTheRunsOwn)
{
    register_utilities_datasheet_routines();
    const auto* grid = find_routine(routine::TQU::Grid);
    const auto* kinds = find_routine(routine::TQU::column_kinds);
    // This must be an ASSERT, since the routines are called through these pointers right after it.
    ASSERT_TRUE(grid && kinds && find_routine(routine::setup_datasheet_layout));
    // The reference is kept so that the last check can compare addresses: after detaching, the
    // routine must return this same sheet and not a fresh one of equal size.
    datasheet_grid& own = (*grid)();
    EXPECT_EQ(own.ColCount(), 100);
    EXPECT_EQ(own.RowCount(), 100);
    EXPECT_EQ(own.Cell(0, 7), "7");

    datasheet_grid frame_grid(4, 4);
    datasheet_column_kinds frame_kinds{};
    attach_utilities_datasheet(&frame_grid, &frame_kinds);
    EXPECT_EQ(&(*grid)(), &frame_grid);
    EXPECT_EQ(&(*kinds)(), &frame_kinds);
    attach_utilities_datasheet(nullptr, nullptr);
    EXPECT_EQ(&(*grid)(), &own);
}

TEST_F(UtilitiesDatasheet, GrowAddsAThousandRowsAndRenumbers)
{
    // The 180 rows include the title row, so the data rows are numbered 1 to 179. After growing by
    // 1000 the last row is 1179, while the status line reports the full count of 1,180.
    datasheet_grid g = filled(3, 180);
    test_env::status_capture status;
    grow_datasheet_rows(g);
    EXPECT_EQ(g.RowCount(), 1180);
    EXPECT_EQ(g.Cell(0, 1), "1");
    EXPECT_EQ(g.Cell(0, 1179), "1,179");
    EXPECT_EQ(g.Cell(1, 179), "v");
    // Growing marks the sheet as modified: a Tag of 1 is what makes a later layout ask about
    // saving.
    EXPECT_EQ(g.Tag, 1);
    ASSERT_FALSE(status.lines.empty());
    EXPECT_EQ(status.lines[0], "Number of rows increased to 1,180");
}

TEST_F(UtilitiesDatasheet, GrowthsShowTheNumbersOfEveryRowRenumbered)
{
    // What a growth showed when it numbered every row again: the sheet
    // that only numbers what changed must show the same column 0 after
    // every step, whatever was written, dropped or regrouped between
    // growths.
    const auto renumber_every_row = [](datasheet_grid& g) {
        // The reference takes the plain way, growing and then writing every number again, so its
        // column 0 is right by construction at the cost of visiting every row.
        g.SetRowCount(g.RowCount() + 1000);
        for (int r = 1; r < g.RowCount(); ++r) g.SetCell(0, r, int_to_text_grouped(r));
    };
    const locale_separators saved_separators = current_locale_separators();
    struct growth_step {
        const char* what;
        std::function<void(datasheet_grid&)> change;
    };
    // The steps run in order on the same two sheets and build on each other. Dropping to 1200 rows
    // and growing gives 2200, and the locale step then gives 3200, so row 3199 is first numbered
    // under the new separators.
    const growth_step steps[] = {
        {"first growth of a new sheet", [](datasheet_grid&) {}},
        {"second growth", [](datasheet_grid&) {}},
        {"a row number typed over", [](datasheet_grid& g) { g.SetCell(0, 50, "x"); }},
        {"a number moved in with the row", [](datasheet_grid& g) { g.SetCell(0, 1500, std::string("7")); }},
        {"rows dropped and grown back", [](datasheet_grid& g) { g.SetRowCount(1200); }},
        {"the locale's separator changed",
         [](datasheet_grid&) { set_locale_separators({",", "."}); }},
        {"the title of the number column written", [](datasheet_grid& g) { g.SetCell(0, 0, "Row#"); }},
        {"every column dropped and put back", [](datasheet_grid& g) { g.SetColCount(0); g.SetColCount(3); }},
        {"a plain growth after all that", [](datasheet_grid&) {}},
    };
    datasheet_grid ours;
    new_datasheet(ours, 0);
    // The copy is taken before any step, so both sheets start equal and differ later only in how
    // they are grown.
    datasheet_grid reference = ours;
    for (const growth_step& step : steps) {
        step.change(ours);
        step.change(reference);
        grow_datasheet_rows(ours);
        renumber_every_row(reference);
        // The row counts must agree before the loop below reads the reference by the row numbers
        // of the other sheet.
        ASSERT_EQ(ours.RowCount(), reference.RowCount()) << step.what;
        // Differences are counted so that a broken step gives one failure with its name, not one
        // for each of thousands of rows.
        int differing = 0;
        for (int r = 0; r < ours.RowCount(); ++r) differing += ours.Cell(0, r) != reference.Cell(0, r);
        EXPECT_EQ(differing, 0) << step.what;
    }
    EXPECT_EQ(ours.Cell(0, 3199), "3.199");
    // Row 50 was typed over with "x" in the third step; the growths since then must have put its
    // number back.
    EXPECT_EQ(ours.Cell(0, 50), "50");
    set_locale_separators(saved_separators);
}

TEST_F(UtilitiesDatasheet, LayoutsSetTitlesLettersWidthsAndClearTheData)
{
    datasheet_grid g = filled(100, 5);
    g.SetCell(50, 0, "old");
    // Column 40 gets a title, width and letter of its own, and column 50 a title, as leftovers
    // that the layout has to reset.
    set_datasheet_column(g, 40, "Old", 90, 'C');
    message_scope messages;
    ASSERT_TRUE(setup_datasheet_layout(g, "NEIC"));
    const char* titles[] = {"Longitude", "Latitude", "Color", "Symbol", "Depth",
                            "Magnitude", "Easting", "Northing", "Elevation", "Size"};
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(g.Cell(c, 0), titles[c - 1]);
    // The letters are indexed from 0 while sheet columns start at 1, so index 2 belongs to column
    // 3, "Color", and index 3 to column 4, "Symbol".
    EXPECT_EQ(datasheet_column_type_letters[2], 'C');
    EXPECT_EQ(datasheet_column_type_letters[3], 'S');
    for (int c = 11; c < 100; ++c) {
        EXPECT_EQ(g.Cell(c, 0), "") << c;
        EXPECT_EQ(g.ColWidth(c), 60) << c;
        EXPECT_EQ(datasheet_column_type_letters[c - 1], 'T') << c;
    }
    EXPECT_EQ(g.ColCount(), 100);
    for (int r = 1; r < 5; ++r)
        for (int c = 1; c < 100; ++c) ASSERT_EQ(g.Cell(c, r), "");
    EXPECT_EQ(g.Tag, 1);
    EXPECT_EQ(utilities_column_kinds()[3], 6);
    EXPECT_EQ(utilities_column_kinds()[4], 5);
    EXPECT_EQ(utilities_column_kinds()[0], 3);
    EXPECT_EQ(settings_store->read_string("GENERAL", "ATD_FILE_NAME", ""), project_folder() + "/Untitled.atd");
    EXPECT_TRUE(messages.questions.empty()) << "the sheet was not modified";

    // A layout leaves Tag at 1, so it is set back before each further layout; otherwise the save
    // question would come up.
    g.Tag = 0;
    ASSERT_TRUE(setup_datasheet_layout(g, "MOVIE"));
    EXPECT_EQ(g.Cell(1, 0), "File Name");
    EXPECT_EQ(g.ColWidth(1), 200);
    EXPECT_EQ(datasheet_column_type_letters[0], 'F');
    EXPECT_EQ(utilities_column_kinds()[1], 8);
    EXPECT_EQ(g.Cell(2, 0), "Delay");
    // Column 3 was "Color" under the first layout; the blank shows that titles beyond those of the
    // new layout are removed.
    EXPECT_EQ(g.Cell(3, 0), "");

    g.Tag = 0;
    ASSERT_TRUE(setup_datasheet_layout(g, "GENERIC"));
    EXPECT_EQ(g.Cell(1, 0), "1");
    EXPECT_EQ(g.Cell(99, 0), "99");
    g.Tag = 0;
    // A name that matches no layout still succeeds and leaves blank titles at the default width of
    // 60.
    ASSERT_TRUE(setup_datasheet_layout(g, "movie")) << "names are compared exactly";
    EXPECT_EQ(g.Cell(1, 0), "");
    EXPECT_EQ(g.ColWidth(1), 60);
}

TEST_F(UtilitiesDatasheet, AModifiedSheetIsAskedAboutFirst)
{
    const std::string saved_file = test_env::make_folder("sheet") + "/kept.atd";
    // The result is false exactly where the sheet keeps its data: on cancel, and on yes when no
    // file name is set to save to.
    const struct {
        dialog_result answer;
        std::string file;
        bool result;
        bool cleared;
    } cases[] = {
        {dialog_result::cancel, "", false, false},
        {dialog_result::no, "", true, true},
        // Yes saves first; a sheet that cannot be saved is kept.
        {dialog_result::yes, "", false, false},
        {dialog_result::yes, saved_file, true, true},
    };
    for (const auto& c : cases) {
        datasheet_grid g = filled(4, 3);
        g.Tag = 1;
        settings_store->write_string("GENERAL", "ATD_FILE_NAME", c.file);
        message_scope messages;
        messages.answer = c.answer;
        EXPECT_EQ(setup_datasheet_layout(g, "GENERIC"), c.result);
        ASSERT_FALSE(messages.questions.empty());
        EXPECT_EQ(messages.questions[0].text, "Do you want to save the modified data?");
        if (c.answer == dialog_result::yes && c.file.empty()) {
            EXPECT_EQ(messages.texts().back(), "No datasheet file name is set.");
        }
        if (!c.file.empty()) {
            // The saved file holds the cells of a row separated by tabs, written before the layout
            // cleared them.
            EXPECT_NE(test_env::read_file(c.file).find("\tv\tv"), std::string::npos);
        }
        EXPECT_EQ(g.Cell(2, 2), c.cleared ? "" : "v");
    }
}

TEST_F(UtilitiesDatasheet, SelectionsAndTheInsertRowsDefaults)
{
    datasheet_grid g(6, 20);
    select_all_grid_cells(g);
    // The selection reads left, top, right, bottom. In a sheet of 6 x 20 the last column is 5 and
    // the last row 19, and the title row and number column stay out.
    EXPECT_EQ(g.Selection, (grid_selection{1, 1, 5, 19}));
    select_grid_column(g, 3);
    EXPECT_EQ(g.Selection, (grid_selection{3, 1, 3, 19}));
    // Column 0 is the number column, and selecting it selects all data cells.
    select_grid_column(g, 0);
    EXPECT_EQ(g.Selection, (grid_selection{1, 1, 5, 19}));
    select_grid_row(g, 7);
    EXPECT_EQ(g.Selection, (grid_selection{1, 7, 5, 7}));

    // Rows 4 to 9 are selected, so the form proposes row 4 and 9 - 4 + 1 = 6 insertions.
    g.Selection = {2, 4, 3, 9};
    insert_rows_form form(g);
    EXPECT_EQ(form.RowNumber, "4");
    EXPECT_EQ(form.Insertions, "6");
    // The row is held within 1 to 19: "0" becomes 1 and "500" becomes 19. Text that is no number
    // gives row 1, and a count that is no number gives 0 rows.
    const struct {
        const char* row;
        const char* count;
        int first, rows;
    } cases[] = {
        {"4", "6", 4, 6}, {"0", "2", 1, 2}, {"500", "1", 19, 1}, {"abc", "x", 1, 0}, {"1,5", "3", 1, 3},  // no grouping in threes: no number
    };
    for (const auto& c : cases) {
        form.RowNumber = c.row;
        form.Insertions = c.count;
        // No case expects -9, so an output that the form failed to set would show up.
        int first = -9, rows = -9;
        form.result(g, first, rows);
        EXPECT_EQ(first, c.first) << c.row;
        EXPECT_EQ(rows, c.rows) << c.count;
    }
}

} // namespace
