// A table view bound to its datasheet grid: the view's selection is the
// grid's, and the grid operations repaint it and find its cell editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

#include "core/number_text.h"
#include "datasheet/grid_operations.h"
#include "datasheet/ui/grid_dialogs.h"
#include "datasheet/ui/wex_frame.h"
#include "tests/support/test_env.h"

namespace {
// The view shows neither the title row nor column 0, so a model index is one less than the grid's
// number in both directions. Selection passes both ways: what is selected in the view appears in
// the grid, and what an operation selects appears in the view.
struct GridViewBinding : ::testing::Test {
    void SetUp() override
    {
        set_locale_separators({".", ","});
        install_grid_operation_hooks();
    }
    void TearDown() override { test_env::reset_services(); }
};
}  // namespace

TEST_F(GridViewBinding, TheViewsSelectionIsTheGridsAndOperationsShowTheirs)
{
    TWex wex;
    wex.set_fixed_rows(true);
    wex.SetColCount(4);
    wex.SetRowCount(6);
    for (int r = 1; r < 6; ++r)
        for (int c = 1; c < 4; ++c) wex.SetCell(c, r, std::to_string(c) + "-" + std::to_string(r));
    wex.show();
    QTableView* view = wex.Grid();
    QAbstractItemModel* model = view->model();
    // NoUpdate moves the current cell without touching the selection, which is then set on its own
    // below.
    view->selectionModel()->setCurrentIndex(model->index(1, 0), QItemSelectionModel::NoUpdate);
    view->selectionModel()->select(QItemSelection(model->index(1, 0), model->index(2, 1)),
                                   QItemSelectionModel::ClearAndSelect);
    datasheet_grid& grid = wex.sheet().Grid;
    // Model rows 1 to 2 and columns 0 to 1 become left 1, top 2, right 2, bottom 3. A model index
    // names the row first, a grid cell the column.
    EXPECT_EQ(grid.Selection, (grid_selection{1, 2, 2, 3}));
    EXPECT_EQ(grid.Row, 2);
    copy_grid_block(grid);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "1-2\t2-2\r\n1-3\t2-3\r\n");

    // Given a row, the call needs no dialog. Grid row 5 is view row 4.
    goto_grid_row(grid, 5);
    EXPECT_EQ(view->currentIndex().row(), 4);
    EXPECT_TRUE(view->selectionModel()->isSelected(model->index(4, 0)));
    EXPECT_FALSE(view->selectionModel()->isSelected(model->index(1, 0)));
}

TEST_F(GridViewBinding, AnOpenCellEditorTakesThePaste)
{
    TWex wex;
    wex.set_fixed_rows(true);
    wex.SetColCount(3);
    wex.SetRowCount(4);
    wex.show();
    // Keyboard focus goes to the active window, and the editor is looked up through the focus
    // below.
    QApplication::setActiveWindow(&wex);
    QTableView* view = wex.Grid();
    view->setCurrentIndex(view->model()->index(0, 0));
    view->edit(view->currentIndex());
    // Lets pending events run so that the editor can take the focus.
    QApplication::processEvents();
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!edit) GTEST_SKIP() << "no focus on this platform";
    QGuiApplication::clipboard()->setText("a\tb\r\n");
    paste_clipboard_into_grid(wex.sheet().Grid);
    EXPECT_EQ(edit->text(), "a\tb\r\n");
    // Pasted as cells from column 1, the "b" would have landed here, so a blank proves that the
    // whole text went to the editor.
    EXPECT_EQ(wex.Cell(2, 1), "") << "the grid's cells are left as they are";
}
