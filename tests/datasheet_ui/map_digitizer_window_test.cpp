// The on-screen map digitizer window tried as a user would: images
// loaded and refused, clicks on the image, the scroll bars, the data
// window's files, its export to the utilities datasheet and the close
// question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <filesystem>

#include "commands/ui/option_item_editors.h"
#include "commands/ui/ui_services.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "datasheet/ui/grid_dialogs.h"
#include "datasheet/ui/map_digitizer_window.h"
#include "datasheet/ui/memo_frame.h"
#include "core/utilities_datasheet.h"
#include "tests/support/test_env.h"

namespace {

// The tests run on default settings in a private store, with a map rectangle of 0 to 100 by 0 to
// 50 written over them afterwards so that the defaults cannot replace it. An image of 200 by 100
// pixels then covers half a unit per pixel. The settings store and program folder are globals, so
// their old values are kept in the fixture and put back, and the file chooser hook and the
// utilities datasheet are detached.
struct MapDigitizerWindow : ::testing::Test {
    std::unique_ptr<ini_store> saved;
    std::string saved_program_folder;
    std::string folder;

    void SetUp() override
    {
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        test_env::fresh_user_folder();
        saved_program_folder = program_folder;
        program_folder = test_env::data_folder() + "/../../";
        {
            message_scope defaults;
            // False is the good result here, so a true stops the setup.
            ASSERT_FALSE(create_default_settings());
        }
        folder = test_env::make_folder("digitizer");
        settings_store->write_bool("FIELDMAP", "MIN_MAX_CALIBRATION", true);
        settings_store->write_float("RECTANGLE_DIMENSIONS", "X_MIN", 0);
        settings_store->write_float("RECTANGLE_DIMENSIONS", "X_MAX", 100);
        settings_store->write_float("RECTANGLE_DIMENSIONS", "Y_MIN", 0);
        settings_store->write_float("RECTANGLE_DIMENSIONS", "Y_MAX", 50);
    }
    void TearDown() override
    {
        commands_ui_hooks().file_chooser = {};
        attach_utilities_datasheet(nullptr, nullptr);
        settings_store = std::move(saved);
        program_folder = saved_program_folder;
        test_env::reset_services();
    }
    // An image made by ImageMagick.
    std::string image(const std::string& name, const std::string& size)
    {
        const std::string file = folder + name;
        // Starting from -1 keeps a command that never ran from passing as a success.
        int status = -1;
        test_env::command_output("convert -size " + size + " xc:white '" + file + "'", &status);
        EXPECT_EQ(status, 0) << name;
        return file;
    }
    // The pointer is moved to the spot before the button goes down, as with a real mouse. Both
    // events are delivered at once, so a caller can check the outcome right after the call.
    static void press(QWidget* image, int x, int y)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), image->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(image, &move);
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(x, y), image->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(image, &down);
    }
};

TEST_F(MapDigitizerWindow, AnImageIsCalibratedReadAndDigitized)
{
    TCrtDigForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "On-Screen Map Digitizer");
    EXPECT_EQ(form.status_text(1), "Click on a point to center around point.");
    // Set to something other than 100 first, so that the value read after loading shows that a new
    // image resets the size.
    form.size_edit()->setValue(150);
    ASSERT_TRUE(form.load_image_file(image("map.png", "200x100")));
    EXPECT_EQ(form.size_edit()->value(), 100);
    EXPECT_EQ(form.display_bitmap().size(), QSize(200, 100));
    EXPECT_TRUE(form.workspace()->isVisible());

    QWidget* image = form.findChild<QLabel*>("Image");
    ASSERT_NE(image, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 25), image->mapToGlobal(QPointF(50, 25)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(image, &move);
    // X is 50 of 200 pixels, so 25.0. Y is counted from the top edge, which is 50: 25 of 100
    // pixels down takes off 12.5 and leaves 37.5.
    EXPECT_EQ(form.status_text(0), "X:25.0 Y:37.5");

    settings_store->write_string("FIELDMAP", "POINT_PREFIX", "P");
    // The delimiter is stored as a character code; 44 is the comma seen after the prefix in "P,".
    settings_store->write_integer("FIELDMAP", "DELIMITER", 44);
    // The form was built before these settings were written, so it has to read them again.
    form.read_options();
    form.mode_box()->setCurrentText("Points");
    EXPECT_EQ(form.status_text(1), "Click on a point.");
    press(image, 100, 50);
    const datasheet_grid& g = form.memo()->sheet().Grid;
    // The click at pixel 100, 50 is the middle of the image: X 50.0 and Y 25.0 follow the prefix
    // in the same row.
    EXPECT_EQ(g.Cell(1, 1), "P,");
    EXPECT_EQ(g.Cell(2, 1), "50.0");
    EXPECT_EQ(g.Cell(3, 1), "25.0");
    EXPECT_EQ(g.Cell(4, 1), "0");
    // The cross is drawn into the display bitmap in red.
    EXPECT_EQ(form.display_bitmap().pixelColor(100, 50), QColor(Qt::red));

    // Bitmap Coordinates lists the corners.
    form.bitmap_coordinates();
    // The corners are added below the digitized point, with labels in column 1 and values in
    // column 2; rows 4 and 5 hold the upper limits 100.0 and 50.0.
    EXPECT_EQ(g.Cell(1, 2), "Xmin:");
    EXPECT_EQ(g.Cell(2, 4), "100.0");
    EXPECT_EQ(g.Cell(2, 5), "50.0");

    // Closing: Cancel in the save question keeps the window open.
    {
        message_scope messages;
        messages.answer = dialog_result::cancel;
        // The sheet has unsaved rows by now, so closing asks first, and Cancel makes close return
        // false.
        EXPECT_FALSE(form.close());
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0], "Do you want to save the modified file?");
    }
    {
        message_scope messages;
        messages.answer = dialog_result::no;
        // The form is a local variable, so Qt must not delete it when it closes; this has to be
        // set before a close that succeeds.
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(form.close());
    }
    // The column widths and the state were kept.
    EXPECT_EQ(read_setting_string("FIELDMAP", "ELEVATION"), "0");
}

TEST_F(MapDigitizerWindow, AGifIsRefusedAndTheWindowStaysUsable)
{
    TCrtDigForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    message_scope messages;
    EXPECT_FALSE(form.load_image_file(image("scan.gif", "20x10")));
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "scan.gif is not a valid bitmap image.");
    // A refused file must not leave the window disabled.
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(form.display_bitmap().isNull());
    // A missing file gives the file's error.
    EXPECT_FALSE(form.load_image_file(folder + "missing.png"));
    // The same scope is still collecting, so the second failure brings the count to two.
    EXPECT_EQ(messages.texts().size(), 2u);
    EXPECT_NE(messages.texts()[1].find("missing.png"), std::string::npos);
    EXPECT_TRUE(form.isEnabled());
}

TEST_F(MapDigitizerWindow, ScrollBarsStepBySixteenPixels)
{
    TCrtDigForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(form.load_image_file(image("wide.bmp", "1000x40")));
    // The bar counts steps of 16 pixels, rounded up: 1000 / 16 = 62.5 gives 63.
    EXPECT_EQ(form.hbar()->maximum(), 63);
    form.hbar()->setValue(2);
    // Two steps shift the image 32 pixels to the left.
    EXPECT_EQ(form.workspace()->x(), -32);
    form.size_edit()->setValue(200);
    EXPECT_EQ(form.workspace()->width(), 2000);
    // At 200 percent the image is 2000 pixels wide, and 2000 / 16 is exactly 125.
    EXPECT_EQ(form.hbar()->maximum(), 125);
}

TEST_F(MapDigitizerWindow, TheDataWindowSavesTabTextAndExportsAtTheUtilitiesSelection)
{
    TCrtDigForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    TMemoFrame* memo = form.memo();
    memo->new_row();
    memo->append_cell("a b");
    memo->append_cell("1.5");
    // The second row gets one cell against two in the first, to show how short rows are filled up
    // on saving.
    memo->new_row();
    memo->append_cell("x");
    const std::string file = folder + "data.txt";
    // Answers for the file dialog: it hands over the path and reports that a choice was made. The
    // path is captured by value, so the hook does not depend on the local variable.
    commands_ui_hooks().file_chooser = [file](const option_file_chooser&, std::string& chosen) {
        chosen = file;
        return true;
    };
    memo->save_file();
    // A successful save clears the modified mark.
    EXPECT_FALSE(memo->sheet().modified());
    EXPECT_EQ(memo->findChild<QLabel*>("Title")->text(), "Data Window (data.txt)");
    int status = -1;
    // Python's csv module serves as an independent reader. The TAB after the last field makes it
    // see one more, empty field, so two columns read back as three.
    const std::string read = test_env::command_output(
        "/usr/bin/python3 -c \"import csv,sys; print([r for r in csv.reader(open(sys.argv[1], newline=''), "
        "delimiter='\\t')])\" '" + file + "'",
        &status);
    EXPECT_EQ(status, 0);
    // Every field is followed by a TAB, rows as wide as the widest.
    EXPECT_EQ(read, "[['a b', '1.5', ''], ['x', '', '']]\n");

    // The export pastes the whole sheet at the utilities selection,
    // through the system clipboard.
    install_grid_operation_hooks();
    datasheet_grid& qu = utilities_datasheet();
    new_datasheet(qu, 0);
    // A single cell, column 3 and row 5, is the target; the current cell is set to match.
    qu.Selection = {3, 5, 3, 5};
    qu.Col = 3;
    qu.Row = 5;
    memo->export_to_utilities();
    // The block keeps its shape from there: the second cell goes to column 4, the second row to
    // row 6.
    EXPECT_EQ(qu.Cell(3, 5), "a b");
    EXPECT_EQ(qu.Cell(4, 5), "1.5");
    EXPECT_EQ(qu.Cell(3, 6), "x");

    memo->collapse();
    EXPECT_TRUE(memo->collapsed());
    EXPECT_EQ(memo->width(), 16);
    memo->expand();
    EXPECT_FALSE(memo->collapsed());
}

} // namespace
