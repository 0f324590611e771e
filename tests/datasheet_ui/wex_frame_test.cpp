// The embedded datasheet frame offscreen: its actions, menus and tool bar
// as the form has them, depth resampling run through its actions on
// tables worked out by hand, the row numbers of a long grid, fixed rows,
// the editor's Tab and Enter wrapping to row 1, the Del key, and the
// default column width.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QKeyEvent>
#include <QShortcut>
#include <QToolBar>

#include <memory>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "datasheet/column_computations.h"
#include "datasheet/grid_operations.h"
#include "datasheet/ui/grid_dialogs.h"
#include "datasheet/ui/grid_view_binding.h"
#include "datasheet/ui/wex_frame.h"
#include "tests/support/test_env.h"

namespace {

using cells_t = std::vector<std::string>;

void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // sendEvent passes through the event filters of the widget. That is how an item delegate gets
    // Tab and Enter from its editor before the line edit does. No release follows, and the event
    // carries no text.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Runs every test on an empty settings store, so that options stored elsewhere cannot change a
// result. The previous store is held in saved meanwhile.
struct WexFrame : ::testing::Test {
    std::unique_ptr<ini_store> saved;
    void SetUp() override
    {
        // The expected texts depend on these separators: a point before decimals as in "1.5", and
        // a comma between thousands as in "1,200".
        set_locale_separators({".", ","});
        install_grid_operation_hooks();
        // Moved and not copied, since the store has a single owner. It must be taken out before
        // the new one is assigned, or it would be destroyed.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        // The resampling hook set by a test stays installed until it is cleared here.
        column_computation_hooks() = {};
        test_env::reset_services();
    }
    static void fill(TWex& wex, const std::vector<cells_t>& rows, int cols = 5)
    {
        wex.SetColCount(cols);
        // Two rows more than the data: the title row 0 and one blank row at the end. Three data
        // rows give five, with the indexes 0 to 4.
        wex.SetRowCount(static_cast<int>(rows.size()) + 2);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                wex.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
        wex.renumber_rows();
    }
    // Reads a column without its title but with the blank row at the end. This is why the expected
    // lists close with an empty string.
    static cells_t column(const TWex& wex, int c)
    {
        cells_t out;
        for (int r = 1; r < wex.RowCount(); ++r) out.push_back(wex.Cell(c, r));
        return out;
    }
    static void resample_options(int method, double start, double end, double interval)
    {
        // Method 1 interpolates linearly and method 2 takes the nearest value. The decimals shape
        // the expected texts: depths without any, such as "5", and values with one, such as "1.5".
        settings_store->write_integer("RESAMPLE", "RESAMPLE_METHOD", method);
        settings_store->write_float("RESAMPLE", "INTERVAL", interval);
        settings_store->write_integer("RESAMPLE", "DEPTH_DECIMALS", 0);
        settings_store->write_integer("RESAMPLE", "VALUE_DECIMALS", 1);
        // The depth range is written only when the action asks for its options, so a range the
        // action stored earlier cannot override it. Start and end are captured by value because
        // the hook runs after this function has returned. Returning true accepts the options.
        column_computation_hooks().show_options = [=](const std::string& menu, datasheet_grid&) {
            EXPECT_EQ(menu, "RESAMPLE");
            settings_store->write_float("RESAMPLE", "STARTING_DEPTH", start);
            settings_store->write_float("RESAMPLE", "ENDING_DEPTH", end);
            return true;
        };
    }
};

TEST_F(WexFrame, ActionsMenusAndToolBarAreThoseOfTheForm)
{
    TWex wex;
    struct row {
        const char* name;
        const char* caption;
        const char* hint;
        bool enabled;
    };
    // In the captions a single ampersand marks the shortcut letter and a doubled one shows as a
    // real ampersand.
    const row rows[] = {
        {"column_absolute", "Absolute", "Compute absolute value of column items.", true},
        {"column_column_math", "Column && Column Math ...", "Perform math using data within two columns.", true},
        {"column_constant_math", "Column && Constant Math ...", "Perform math with column data and a specified constant.", true},
        {"column_delete", "Delete", "Delete column.", true},
        {"column_filter", "&Filter ...", "Column Filter", true},
        {"column_fix", "&Fix...", "Column Fix", true},
        {"column_increment", "Increment", "Increment items within a column.", true},
        {"column_insert", "Insert", "Insert column.", true},
        {"column_merge", "Merge ...", "Merge data from two columns.", true},
        {"column_statistics", "&Statistics ...", "Column Statistics", true},
        {"combine_lines_colors", "&Lines && Color Columns ...", "Combines Lines/Colors", true},
        {"combine_symbols_colors", "&Symbols && Color Columns ...", "Combine Symbols/Colors", true},
        {"copy", "&Copy", "Copy", true},
        {"copy_all", "Copy All", "Copy All Data To Windows Clipboard", true},
        {"cut", "Cu&t", "Cut", true},
        {"cut_all", "Cut All", "Cut All", true},
        {"delete", "&Delete", "Delete", true},
        {"digitize_lines", "Lines ...", "Digitize lines.", true},
        {"digitize_points", "&Points ...", "Digitize points.", true},
        {"filter", "&Filter ...", "Filter", true},
        {"goto_first", "&First", "Goto First", true},
        {"goto_last", "&Last", "Goto Last", true},
        {"goto_specific", "&Specific ...", "Goto Specific", true},
        {"paste", "&Paste", "Paste", true},
        {"random", "Random", "Fill column with random data.", false},
        {"random_complete", "&Complete...", "Random Complete", true},
        {"random_geochem", "&Geochemistry/Geophysics ...", "Random Geochem", false},
        {"random_normal", "&Normal ...", "Random Normal", true},
        {"refresh", "&Refresh", "Refresh", true},
        {"resample_depths", "Resample &Depths ...", "Resample Depths", true},
        {"resample_intervals", "Resample &Intervals ...", "Resample Intervals", true},
        {"random_sand", "&Sand/Gravel/Clay ...", "Random Sand", false},
        {"row_delete", "Delete", "Delete row.", true},
        {"row_insert", "Insert", "Insert row.", true},
        {"row_sort", "&Sort ...", "Sort Rows", true},
        {"EnlargeColumnsAction", "Increase Default Column Width", "Increase Default Column Width", true},
        {"ShrinkColumnsAction", "Decrease Default Column Width", "Decrease Default Column Width", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        QAction* a = wex.action(r.name);
        // Stops at an unknown name, as the lines below use the pointer. The trace above tells
        // which row it was.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text().toStdString(), r.caption);
        EXPECT_EQ(a->toolTip().toStdString(), r.hint);
        EXPECT_EQ(a->isEnabled(), r.enabled);
    }
    EXPECT_EQ(wex.action("copy")->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(wex.action("delete")->shortcut(), QKeySequence(QKeySequence::Delete));

    // Turns a menu into a list with "-" for each separator, so that one comparison covers the
    // texts, their order and their grouping.
    auto texts = [](const QList<QAction*>& actions) {
        std::vector<std::string> out;
        for (QAction* a : actions) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return out;
    };
    EXPECT_EQ(texts(wex.popup_menu()->actions()),
              (std::vector<std::string>{"Cu&t", "&Copy", "&Paste", "&Delete", "-", "Cut All", "Copy All", "-",
                                        "Columns", "Rows", "-", "Digitize", "Filter ...", "&Random", "-",
                                        "&Refresh"}));
    // The index counts separators too: "&Random" is the fourteenth entry of the list above, and
    // "Columns" with index 8 the ninth.
    QMenu* random = wex.popup_menu()->actions()[13]->menu();
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(texts(random->actions()),
              (std::vector<std::string>{"&Completely Random ...", "&Normal Distribution ...", "-",
                                        "&Geochemistry/Geophysics ...", "&Sand/Gravel/Clay ..."}));
    QMenu* columns = wex.popup_menu()->actions()[8]->menu();
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(texts(columns->actions()),
              (std::vector<std::string>{"Insert", "Delete", "Math", "Merge ...", "Increment", "-", "Combine",
                                        "&Statistics ...", "&Filter ...", "Resample &Depths ...",
                                        "Resample &Intervals ...", "&Fix..."}));
    EXPECT_EQ(texts(wex.main_menu()->actions()), (std::vector<std::string>{"&Edit", "&Column", "&Row"}));
    // Insert and Delete appear twice because the column and row actions share their captions.
    EXPECT_EQ(texts(wex.tool_bar()->actions()),
              (std::vector<std::string>{"Cu&t", "&Copy", "&Paste", "&Delete", "-", "Cut All", "Copy All", "-",
                                        "Insert", "Delete", "-", "Insert", "Delete", "-",
                                        "Increase Default Column Width", "Decrease Default Column Width"}));
}

TEST_F(WexFrame, ResamplingRunsThroughTheActions)
{
    message_scope messages;
    // An empty bottoms list marks a table of depths with its values in column 2. Otherwise column
    // 2 holds the lower depths and the values are in column 3.
    struct row {
        const char* name;
        const char* action;
        int method;
        std::vector<cells_t> table;
        double start, end, interval;
        cells_t depths, bottoms, values;
    };
    // In the linear case depth 5 lies halfway between 1 and 2 and gives 1.5, and depth 15 gives
    // 3.0. With the nearest value a tie goes to the deeper row, so 5 gives 2.0. The blank value in
    // the gap case is passed over, and a line from 1 to 5 gives 3.0 at depth 10. Intervals are
    // interpolated between their top depths: 3 lies a third of the way from 2 to 5, so 20 and 50
    // give 30.0.
    const row rows[] = {
        {"linear", "resample_depths", 1, {{"0", "1"}, {"10", "2"}, {"20", "4"}}, 0, 20, 5,
         {"0", "5", "10", "15", "20", ""}, {}, {"1.0", "1.5", "2.0", "3.0", "4.0", ""}},
        {"nearest", "resample_depths", 2, {{"0", "1"}, {"10", "2"}, {"20", "4"}}, 0, 20, 5,
         {"0", "5", "10", "15", "20", ""}, {}, {"1.0", "2.0", "2.0", "4.0", "4.0", ""}},
        {"a gap", "resample_depths", 1, {{"0", "1"}, {"10", ""}, {"20", "5"}}, 0, 20, 5,
         {"0", "5", "10", "15", "20", ""}, {}, {"1.0", "2.0", "3.0", "4.0", "5.0", ""}},
        {"intervals", "resample_intervals", 1, {{"0", "2", "10"}, {"2", "5", "20"}, {"5", "6", "50"}}, 0, 5, 1,
         {"0", "1", "2", "3", "4", "5", ""}, {"1", "2", "3", "4", "5", "6", ""},
         {"10.0", "15.0", "20.0", "30.0", "40.0", "50.0", ""}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new frame for each case, so that neither the cells nor the modified mark carry over.
        TWex wex;
        fill(wex, r.table);
        wex.show();
        resample_options(r.method, r.start, r.end, r.interval);
        wex.action(r.action)->trigger();
        EXPECT_EQ(column(wex, 1), r.depths);
        const int value_column = r.bottoms.empty() ? 2 : 3;
        if (!r.bottoms.empty()) EXPECT_EQ(column(wex, 2), r.bottoms);
        EXPECT_EQ(column(wex, value_column), r.values);
        // The model has no title row, so its rows match the expected list with the blank one
        // included: 6 for five depths.
        EXPECT_EQ(wex.Grid()->model()->rowCount(), static_cast<int>(r.depths.size()));
        EXPECT_EQ(wex.sheet().Grid.Tag, 1);
        EXPECT_TRUE(messages.messages.empty());
    }

    // Depths running from 20 down to 0 are refused with one message, although the options name a
    // range from 0 to 20. The table must come out unchanged.
    TWex wex;
    fill(wex, {{"20", "1"}, {"10", "2"}, {"0", "4"}});
    resample_options(1, 0, 20, 5);
    wex.action("resample_depths")->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].second, "The ending depth must be greater than the starting depth.");
    EXPECT_EQ(column(wex, 1), (cells_t{"20", "10", "0", ""}));
}

TEST_F(WexFrame, LongGridsAreNumberedPlainAndFixedRowsAppendNothing)
{
    TWex wex;
    wex.SetColCount(3);
    wex.SetRowCount(1200);
    wex.renumber_rows();
    EXPECT_EQ(wex.Cell(0, 1000), "1000");
    // Header sections count from 0, so section 999 belongs to grid row 1000.
    EXPECT_EQ(wex.Grid()->model()->headerData(999, Qt::Vertical).toString().toStdString(), "1000");
    wex.show();
    wex.set_fixed_rows(true);
    // Row 1199 is the last of 1200. Entering it would normally append a row, which fixed rows
    // prevent.
    wex.select_cell(1, 1199);
    EXPECT_EQ(wex.RowCount(), 1200);
    wex.set_fixed_rows(false);
    // Uses column 2 because (1, 1199) is already the current cell, and the selection has to
    // change.
    wex.select_cell(2, 1199);
    EXPECT_EQ(wex.RowCount(), 1201);
    // A row appended by moving gets its number with a thousands separator, whereas renumber_rows
    // writes it plain.
    EXPECT_EQ(wex.Cell(0, 1200), "1,200");
    EXPECT_EQ(wex.status_panel(0)->text().toStdString(), "Column: 2");
    EXPECT_EQ(wex.status_panel(1)->text().toStdString(), "Row: 1,199");
    // The title row is not counted: 1201 rows give a total of 1,200.
    EXPECT_EQ(wex.status_panel(2)->text().toStdString(), "Total Rows: 1,200");
}

TEST_F(WexFrame, TheEditorsTabAndEnterWrapToRowOne)
{
    TWex wex;
    // Without fixed rows, entering the last row would add another one, and there would be no fixed
    // end to wrap from.
    wex.set_fixed_rows(true);
    fill(wex, {{"a", "b"}, {"c", "d"}}, 3);  // rows 1..3, columns 1..2
    wex.show();
    // Focus is given only within the active window, and the editor is found below through the
    // focus.
    QApplication::setActiveWindow(&wex);
    QTableView* view = wex.Grid();
    // Opens the cell's editor and returns it, or null when the focus did not reach a line edit.
    // Events are processed first so that the focus change has taken place.
    auto edit_at = [&](int col, int row) -> QLineEdit* {
        wex.select_cell(col, row);
        view->edit(view->currentIndex());
        QApplication::processEvents();
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    };
    // The view counts from 0, so one is added to compare with grid positions.
    auto current = [&] { return std::pair{view->currentIndex().column() + 1, view->currentIndex().row() + 1}; };

    QLineEdit* editor = edit_at(2, 3);
    if (!editor) GTEST_SKIP() << "no focus on this platform";
    editor->setText("last");
    // (2, 3) is the last cell of the sheet. Tab wraps from there to (1, 1) and must still store
    // the edited text.
    press(editor, Qt::Key_Tab);
    EXPECT_EQ(current(), (std::pair{1, 1}));
    EXPECT_EQ(wex.Cell(2, 3), "last");

    // The editor is fetched anew for every key, because leaving a cell closes it and the old
    // pointer may no longer be valid.
    editor = edit_at(1, 2);
    ASSERT_NE(editor, nullptr);
    press(editor, Qt::Key_Tab);
    EXPECT_EQ(current(), (std::pair{2, 2}));

    editor = edit_at(1, 2);
    ASSERT_NE(editor, nullptr);
    // From the first column Shift+Tab goes to the last column of the row above, here from (1, 2)
    // to (2, 1).
    press(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(current(), (std::pair{2, 1}));

    editor = edit_at(1, 3);
    ASSERT_NE(editor, nullptr);
    editor->setText("x");
    // Enter moves down within its column, so from the bottom row it wraps to row 1 of column 1.
    press(editor, Qt::Key_Return);
    EXPECT_EQ(current(), (std::pair{1, 1}));
    EXPECT_EQ(wex.Cell(1, 3), "x");

    editor = edit_at(2, 1);
    ASSERT_NE(editor, nullptr);
    // Up does not wrap: in row 1 the current cell stays where it is.
    press(editor, Qt::Key_Up);
    EXPECT_EQ(current(), (std::pair{2, 1}));
    editor = edit_at(2, 2);
    ASSERT_NE(editor, nullptr);
    press(editor, Qt::Key_Down);
    EXPECT_EQ(current(), (std::pair{2, 3}));

    // Enter on the grid opens the editor with the cell's text.
    wex.select_cell(1, 1);
    view->setFocus();
    press(view, Qt::Key_Return);
    QApplication::processEvents();
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().toStdString(), "a");
    // Closes the open editor before the frame is destroyed at the end of the test.
    wex.finish_editing();
}

TEST_F(WexFrame, TheDelKeyBlanksTheSelectedBlock)
{
    TWex wex;
    wex.set_fixed_rows(true);
    fill(wex, {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}, 4);
    wex.show();
    QApplication::setActiveWindow(&wex);
    QTableView* view = wex.Grid();
    QAbstractItemModel* model = view->model();
    // The current cell is set without touching the selection, and the block is then selected on
    // its own. Model positions (0, 1) to (1, 2) are grid columns 2 and 3 in rows 1 and 2.
    view->selectionModel()->setCurrentIndex(model->index(0, 1), QItemSelectionModel::NoUpdate);
    view->selectionModel()->select(QItemSelection(model->index(0, 1), model->index(1, 2)),
                                   QItemSelectionModel::ClearAndSelect);
    // The Del key of the grid: its shortcut, active over the grid.
    QShortcut* del = nullptr;
    for (QShortcut* s : view->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(QKeySequence::Delete)) del = s;
    ASSERT_NE(del, nullptr);
    // This context limits the key to the grid and its children, so Del pressed in another part of
    // the window does not blank cells.
    EXPECT_EQ(del->context(), Qt::WidgetWithChildrenShortcut);
    view->setFocus();
    // The signal is raised directly, which tests the blanking without depending on how the
    // platform delivers shortcuts.
    emit del->activated();
    // Column 1 lies outside the block and stays whole. In columns 2 and 3 only row 3 keeps its
    // values, 8 and 9.
    EXPECT_EQ(column(wex, 1), (cells_t{"1", "4", "7", ""}));
    EXPECT_EQ(column(wex, 2), (cells_t{"", "", "8", ""}));
    EXPECT_EQ(column(wex, 3), (cells_t{"", "", "9", ""}));
}

TEST_F(WexFrame, TheDefaultColumnWidthWidensAndNarrowsDownToTenPixels)
{
    TWex wex;
    fill(wex, {{"1", "2"}}, 3);
    wex.show();
    QTableView* view = wex.Grid();
    EXPECT_EQ(view->columnWidth(0), 64);
    wex.action("EnlargeColumnsAction")->trigger();
    EXPECT_EQ(view->columnWidth(1), 74);
    // The header's default changes along with the existing columns, so that columns added later
    // get the same width.
    EXPECT_EQ(view->horizontalHeader()->defaultSectionSize(), 74);
    // Each step takes off 10 pixels, so five of them lead from 74 to 24.
    for (int i = 0; i < 5; ++i) wex.action("ShrinkColumnsAction")->trigger();
    EXPECT_EQ(view->columnWidth(0), 24);
    // Starting at 24, the first step gives 14 and the second would give 4, but the width stops at
    // 10 and the remaining steps change nothing.
    for (int i = 0; i < 5; ++i) wex.action("ShrinkColumnsAction")->trigger();
    EXPECT_EQ(view->columnWidth(0), 10);
    EXPECT_EQ(view->columnWidth(1), 10);
}

} // namespace
