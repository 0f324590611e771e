// The layer dialogs under the offscreen platform: "Diagram Boundaries"
// keeps its window open on west >= east or south >= north, scans the
// plot's extents with its margins, steps every margin with its up-down
// control; "Change Layer" preselects the object's layer and gives the
// chosen one's id.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "plotfile/plot_object_list.h"
#include "plotfile/shape_objects.h"
#include "plotwindow/ui/layer_dialogs.h"
#include "tests/plotwindow/plot_window_fixture.h"
#include "tests/widgets/editor_test_support.h"

using editor_test::form_driver;
using plot_window_test::plot_window_fixture;

namespace {

// The fixture supplies messages, from which the first test reads the warnings of the dialog.
struct LayerDialogs : plot_window_fixture {};

// Finds a control by its object name, which must agree with the name set in the dialog. The check
// can't be a fatal one, because those need a function returning void; it prints the name before
// the caller uses the pointer.
template <class T>
T* child(QDialog& form, const char* name)
{
    T* c = form.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// One opening goes through two refused OKs, a scan with margins, a scan without, and an accepted
// OK. The second opening is cancelled.
TEST_F(LayerDialogs, DiagramBoundariesChecksAndScans)
{
    TVskList plot(true);
    // The corners are given as upper left and lower right. UpdateBounds turns them into the
    // extents the scan finds: x from 100 to 300 and y from 50 to 150.
    auto* r = new TVSRectangle(0, &plot);
    r->AddPoint({100, 150});
    r->AddPoint({300, 50});
    r->UpdateBounds(1.0);
    plot.Add(r);
    double x_min = 0, y_min = 0, x_max = 10, y_max = 10;
    std::vector<std::string> seen;
    {
        form_driver driver([&](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), "Diagram Boundaries");
            QLineEdit* west = child<QLineEdit>(form, "XMinEd");
            QLineEdit* east = child<QLineEdit>(form, "XMaxEd");
            QLineEdit* south = child<QLineEdit>(form, "YMinEd");
            QPushButton* ok = child<QPushButton>(form, "BitBtn1");
            EXPECT_EQ(west->text(), "0");
            EXPECT_EQ(east->text(), "10");
            // West not less than east: the warning, the dialog stays.
            west->setText("10");
            ok->click();
            EXPECT_FALSE(form.result() == QDialog::Accepted);
            // The field at fault is left selected, so typing replaces the wrong value at once.
            EXPECT_TRUE(west->hasSelectedText());
            // West is put right first, because the test wants the second OK to fail on south
            // alone: 12 against the north value of 10.
            west->setText("0");
            south->setText("12");
            ok->click();
            EXPECT_FALSE(form.result() == QDialog::Accepted);
            EXPECT_TRUE(south->hasSelectedText());
            // The warnings are copied here, after the two refusals, and compared once the dialog
            // has closed.
            seen = messages->texts();
            // Scan Extents with the initial 5 % margins.
            child<QPushButton>(form, "RescanBtn")->click();
            EXPECT_EQ(west->text(), "90");
            EXPECT_EQ(east->text(), "310");
            EXPECT_EQ(south->text(), "45");
            // The up-down control steps every margin.
            child<QToolButton>(form, "UpDownDown")->click();
            for (const char* m : {"TopMarginEd", "LeftMarginEd", "BottomMarginEd", "RightMarginEd"})
                EXPECT_EQ(child<QSpinBox>(form, m)->value(), 4) << m;
            // Without margins the second scan gives the bare extents of the rectangle, which are
            // the values expected after OK.
            for (const char* m : {"TopMarginEd", "LeftMarginEd", "BottomMarginEd", "RightMarginEd"})
                child<QSpinBox>(form, m)->setValue(0);
            child<QPushButton>(form, "RescanBtn")->click();
            ok->click();
            return form.result();
        });
        EXPECT_TRUE(show_diagram_extents_dialog(x_min, y_min, x_max, y_max, plot, nullptr));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"The West extent must be less than the East extent.",
                                              "The South extent must be less than the North extent."}));
    // The arguments are written on OK, so they hold the scanned extents in place of the 0 and 10
    // passed in.
    EXPECT_DOUBLE_EQ(x_min, 100);
    EXPECT_DOUBLE_EQ(x_max, 300);
    EXPECT_DOUBLE_EQ(y_min, 50);
    EXPECT_DOUBLE_EQ(y_max, 150);
    // Cancel keeps the values.
    form_driver cancel(editor_test::press_cancel);
    EXPECT_FALSE(show_diagram_extents_dialog(x_min, y_min, x_max, y_max, plot, nullptr));
    EXPECT_DOUBLE_EQ(x_min, 100);
}

// The layer goes in as an index into the list and comes back as an id. The ids 0, 17 and 23 differ
// from the indexes so that the two can't be confused.
TEST_F(LayerDialogs, ChangeLayerGivesTheChosenId)
{
    const std::vector<layer_entry> layers{{"Default", 0}, {"Roads", 17}, {"Wells", 23}};
    // No layer has the id -5, so a dialog that failed to store its result would be noticed.
    int32_t id = -5;
    {
        form_driver driver([](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), "Change Layer");
            QComboBox* combo = child<QComboBox>(form, "Layer");
            EXPECT_EQ(combo->count(), 3);
            EXPECT_EQ(combo->currentIndex(), 1);
            // Index 2 is "Wells", whose id is 23.
            combo->setCurrentIndex(2);
            return editor_test::press_ok(form);
        });
        EXPECT_TRUE(show_change_layer_dialog(1, id, layers, nullptr));
    }
    EXPECT_EQ(id, 23);
    form_driver cancel(editor_test::press_cancel);
    // The combo starts on index 1 again, so writing the id in spite of Cancel would turn 23 into
    // 17.
    EXPECT_FALSE(show_change_layer_dialog(1, id, layers, nullptr));
    EXPECT_EQ(id, 23);
}

} // namespace
