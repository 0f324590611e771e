// The "Grid Editor" form over its editor: what it shows from the settings
// and the datasheet, the mouse on the draw grid (right click copies a
// value that the next left click writes), the polygon buttons, the zoom
// buttons, the close question, and the GRID_EDIT routine running the form.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/ini_store.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "gridding/routine_ids.h"
#include "gridding/ui/grid_editor_view.h"
#include "tests/support/test_env.h"
#include "widgets/editor_platform.h"

namespace {

// Drives the grid editor form from the outside and checks both its controls and the editor object
// behind it. The form is built over sheet(), a view of the small cell table, and grids reach it
// through the file that write_grid() saves. The global settings store is swapped for a new one
// around each test, so what the form reads and writes on closing can be checked there. Clicks go
// through press() or the buttons, while some steps call form.editor directly and skip the mouse.
struct GridEditorForm : ::testing::Test {
    std::string folder;
    std::unique_ptr<ini_store> saved_store;
    // Row 0 holds the titles and column 0 the row numbers. Column 2 has an empty title, which is
    // the case that falls back to the column's number. Rows need four entries, because sheet()
    // states four columns and indexes without a check.
    std::vector<std::vector<std::string>> cells{{"", "East", "", "Z"}, {"1", "0", "0", "5"}};

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
    }
    void TearDown() override
    {
        // The move assignment destroys the test's own store and puts the earlier one back, so
        // later tests do not see this test's settings.
        settings_store = std::move(saved_store);
        clear_registered_routines();
        test_env::reset_services();
    }

    datasheet_cells sheet() const
    {
        datasheet_cells s;
        s.row_count = static_cast<int>(cells.size());
        s.column_count = 4;
        // The table is captured by copy, so the returned view does not depend on the fixture. The
        // callback takes the column first, while the table is indexed by row first.
        s.cell = [c = cells](int column, int row) { return c[row][column]; };
        return s;
    }

    // A 4 x 3 grid from 0 to 11, column by column.
    std::string write_grid()
    {
        grid_object g;
        // Each axis is given as minimum, maximum, spacing and count, x first. The nodes then hold
        // i * 3 + j, so node (1, 2) is 5 and node (3, 2) is 11, and a value tells which node it
        // came from.
        g.set_dimensions({0, 3, 1, 4, 0, 2, 1, 3});
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t j = 0; j < 3; ++j) g.set_node(i, j, i * 3 + j);
        EXPECT_FALSE(g.save_to_file(folder + "four.grd").failed());
        return folder + "four.grd";
    }

    // Delivers one mouse event synchronously, so its effect can be checked on the next line. Qt's
    // set of held buttons leaves out the button just released, hence no button is held on a
    // release.
    static void press(QWidget* target, QPoint at, Qt::MouseButton button, QEvent::Type type = QEvent::MouseButtonPress)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(GridEditorForm, ShowsTheSettingsAndTheDatasheetColumns)
{
    // The two sizes are half widths: 2 gives 2 * 2 + 1 = 5 nodes a side, 3 gives 7.
    settings_store->write_integer("GRIDEDIT", "REPLACEMENT_SIZE", 2);
    settings_store->write_integer("GRIDEDIT", "FILTER_SIZE", 3);
    settings_store->write_integer("GRIDEDIT", "POINT_SIZE", 5);
    // The stored column counts from 1 as the sheet does with its number column left out, so 2
    // becomes item index 1 in the combo box.
    settings_store->write_integer("GRIDEDIT", "X_COLUMN", 2);
    settings_store->write_integer("GRIDEDIT", "Y_COLUMN", 3);
    settings_store->write_float("GRIDEDIT", "REPLACEMENT_Z", 2.5);
    TGridEditorForm form(0, sheet());
    EXPECT_EQ(form.windowTitle().toStdString(), "Grid Editor");
    EXPECT_EQ(form.WindowSizeCmb->count(), 5);
    EXPECT_EQ(form.WindowSizeCmb->currentText().toStdString(), "5 x 5");
    EXPECT_EQ(form.FilterSizeCmb->currentText().toStdString(), "7 x 7");
    EXPECT_EQ(form.PointSizeCmb->currentText().toStdString(), "Medium");
    EXPECT_EQ(form.NodeValue->text().toStdString(), "2.5");
    // Columns from 1: a title, or the column's number without one.
    ASSERT_EQ(form.XColumnCmb->count(), 3);
    EXPECT_EQ(form.XColumnCmb->itemText(0).toStdString(), "East");
    EXPECT_EQ(form.XColumnCmb->itemText(1).toStdString(), "2");
    EXPECT_EQ(form.YColumnCmb->itemText(2).toStdString(), "Z");
    EXPECT_EQ(form.XColumnCmb->currentIndex(), 1);
    EXPECT_EQ(form.YColumnCmb->currentIndex(), 2);
    // The form has not been shown, so plain visibility would be false for everything. Asking
    // relative to the form tells whether the control itself is hidden.
    EXPECT_FALSE(form.ss->isVisibleTo(&form));
    EXPECT_FALSE(form.PolyDoneButton->isVisibleTo(&form));
    EXPECT_NE(form.FileNewButton->toolTip().toStdString().find("\"New Z\""), std::string::npos);

    // The controls write back into the editor.
    form.FilterSizeCmb->setCurrentIndex(0);
    // Text that is no number does not keep the earlier 2.5; the editor ends up with -1.7e308.
    form.NodeValue->setText("abc");
    form.BorderVisibleCb->click();
    // The first filter item stores 1, not 0: the filter's index is its half width less one.
    EXPECT_EQ(form.editor.settings.filter_size, 1);
    EXPECT_EQ(form.editor.settings.replacement_z, -1.7e308);
    EXPECT_FALSE(form.editor.settings.cell_borders);
    EXPECT_FALSE(form.BorderColor->isEnabled());
}

TEST_F(GridEditorForm, RightClickThenLeftClickCopiesTheValue)
{
    TGridEditorForm form(0, sheet());
    // Stands in for the file dialog: it writes the grid at the moment it is asked and hands back
    // the path, so FileOpenClick runs its normal course without a user.
    form.editor.dialogs.open_file = [this](const std::string&, const std::string&) {
        return std::optional<std::string>(write_grid());
    };
    form.FileOpenClick();
    form.resize(900, 600);
    // The form must be laid out before pixel positions mean anything, so it is shown and its
    // pending events are processed first.
    form.show();
    QApplication::processEvents();
    ASSERT_TRUE(form.ss->isVisible());
    form.ContourInterval->setText("1");
    const int w = form.editor.settings.cell_size;
    QWidget* cells = form.ss->viewport();
    // The whole 4 x 3 grid has to fit in the viewport unscrolled, or the positions worked out
    // below from the cell size would fall on other nodes or outside.
    ASSERT_GE(cells->width(), 4 * w);
    ASSERT_GE(cells->height(), 3 * w);

    form.ChangeButton->click();
    EXPECT_EQ(form.ModeStatus->text().toStdString(), "Node Editing Mode");
    EXPECT_TRUE(form.ChangeOption->isChecked());
    // Screen row 0 is grid row 2: node (1, 2) holds 5.
    press(cells, QPoint(w + w / 2, w / 2), Qt::RightButton);
    EXPECT_EQ(form.NodeValue->text().toStdString(), "5.0");
    EXPECT_EQ(form.windowTitle().toStdString(), "Grid Editor:  x=1.0 y=2.0 z=5.0");
    // The lowest screen row is grid row 0: node (3, 0).
    press(cells, QPoint(3 * w + 1, 2 * w + 1), Qt::LeftButton);
    press(cells, QPoint(3 * w + 1, 2 * w + 1), Qt::LeftButton, QEvent::MouseButtonRelease);
    // The node held 3 * 3 + 0 = 9 before. The 5 comes from the right click, which put it in the
    // value box that the left click writes from.
    EXPECT_EQ(form.editor.grid.nodes[3][0], 5);
    EXPECT_TRUE(form.editor.modified);
    // Outside the cells nothing happens.
    press(cells, QPoint(10 * w, 10 * w), Qt::LeftButton);
    EXPECT_EQ(form.editor.grid.nodes[3][2], 11);

    form.ZoomOutBtn->click();
    // A zoom step changes the cell size by 4 pixels: one step out gives w - 4, and two steps in
    // lead through w to w + 4.
    EXPECT_EQ(form.editor.settings.cell_size, w - 4);
    form.ZoomInBtn->click();
    form.ZoomInBtn->click();
    EXPECT_EQ(form.editor.settings.cell_size, w + 4);
    // Nothing is checked after these two clicks beyond the form carrying on with the steps below.
    form.ContourButton->click();
    form.PointsButton->click();

    // A modified grid asks before the form closes.
    message_scope answers;
    // The answer is set before the click because the question is answered while the click is being
    // handled. Cancel keeps the form open, no lets it close with the grid still modified.
    answers.answer = dialog_result::cancel;
    form.ExitButton->click();
    ASSERT_EQ(answers.questions.size(), 1u);
    EXPECT_TRUE(form.isVisible());
    answers.answer = dialog_result::no;
    form.ExitButton->click();
    EXPECT_FALSE(form.isVisible());
    // The zoomed size has reached the settings store by the time the form is closed.
    EXPECT_EQ(settings_store->read_integer("GRIDEDIT", "CELL_SIZE", 0), w + 4);
}

TEST_F(GridEditorForm, PolygonButtonsShowAndFinishThePolygon)
{
    TGridEditorForm form(0, sheet());
    // Loading through the editor bypasses the form's own open action, so update_form() has to
    // follow to bring the controls in line with the new grid.
    ASSERT_TRUE(form.editor.load_file(write_grid()));
    form.update_form();
    form.NodeValue->setText("-1");
    form.PolygonButton->click();
    EXPECT_TRUE(form.PolyDoneButton->isVisibleTo(&form));
    EXPECT_TRUE(form.PolygonOption->isChecked());
    // The corners are given as grid nodes straight to the editor, as the form is not shown and has
    // no dependable pixel positions. They make a triangle with its right angle at (3, 0).
    for (const auto& [i, j] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {3, 0}, {3, 2}}) form.editor.edit_at(i, j);
    form.PolyDoneButton->click();
    EXPECT_FALSE(form.PolyDoneButton->isVisibleTo(&form));
    EXPECT_FALSE(form.PolygonButton->isChecked());
    EXPECT_FALSE(form.PolygonOption->isChecked());
    EXPECT_EQ(form.PolyDoneButton->text().toStdString(), "CLICK HERE TO FINISH POLYGON");
    EXPECT_EQ(form.ModeStatus->text().toStdString(), "");
    // Inside by the ray half a row above: (1, 0) and (2, 0); (2, 1) is
    // not, as the long side passes below (2, 1.5).
    EXPECT_EQ(form.editor.grid.nodes[1][0], -1);
    // The long side runs from (0, 0) to (3, 2), so x is 1.5 times y. Row 0 is tested at y = 0.5,
    // where the side is at x = 0.75 and column 2 lies inside. Row 1 is tested at y = 1.5, where it
    // is at 2.25 and column 2 lies outside.
    EXPECT_EQ(form.editor.grid.nodes[2][0], -1);
    EXPECT_EQ(form.editor.grid.nodes[2][1], 7);
    EXPECT_EQ(form.editor.grid.nodes[0][2], 2);
}

TEST_F(GridEditorForm, TheGridEditRoutineRunsTheFormOverTheSheetsCells)
{
    register_grid_editor();
    int shown = 0;
    // Takes the place of the modal loop: the routine calls this with its form, the checks run on
    // it, and the returned result is what the routine sees. The counter shows that the hook was
    // reached at all, since its checks would otherwise be skipped silently.
    widgets_hooks().run_modal_form = [&shown](QDialog& d) {
        ++shown;
        // The cast is to a reference, so a dialog of another type throws and fails the test.
        auto& form = dynamic_cast<TGridEditorForm&>(d);
        EXPECT_EQ(form.XColumnCmb->count(), 3);
        EXPECT_FALSE(form.editor.solid_slice);
        form.FileExitClick();
        return d.result();
    };
    const auto* routine = find_routine(routine::show_grid_editor);
    ASSERT_NE(routine, nullptr);
    // The form reads the cells of the grid it is handed: three data
    // columns to choose X from.
    datasheet_grid grid(4, static_cast<int>(cells.size()));
    // SetCell takes the column before the row, the reverse of how the table is indexed.
    for (size_t r = 0; r < cells.size(); ++r)
        for (size_t c = 0; c < cells[r].size(); ++c)
            grid.SetCell(static_cast<int>(c), static_cast<int>(r), cells[r][c]);
    (*routine)(grid, 0);
    EXPECT_EQ(shown, 1);
    // The store started without this key, so its presence shows that running and closing the form
    // wrote the settings.
    EXPECT_TRUE(settings_store->value_exists("GRIDEDIT", "CELL_SIZE"));
}

} // namespace
