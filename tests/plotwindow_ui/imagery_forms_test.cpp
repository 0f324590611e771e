// The slide show, the image calibrator and the raster viewer under the
// offscreen platform: play stepped by its timer's ticks, a calibration
// clicked through with typed points, the viewer's dialogs driven by code.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/raster/raster.h"
#include "core/settings_store.h"
#include "plotwindow/ui/imagery_forms.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace {

using editor_test::form_driver;
namespace fs = std::filesystem;

// Sends a left press without a release, which is enough for a widget that acts on the press.
// sendEvent delivers it before returning, so the caller can check the effect at once.
void click_widget(QWidget* widget)
{
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

// Goes through the key event handler, so a line edit's validator sees every character; setText
// would put the text in without asking it. The key code is 0 because the edit takes the character
// from the event's text.
void type_keys(QWidget* widget, const QString& text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &press);
    }
}

// The base of the slide show, calibrator and viewer tests, which use it under three aliases. Each
// test gets an empty folder for its pictures and a settings store holding the increments,
// calibration points and column numbers the forms read, so no value comes from the user's own
// settings. TearDown resets the services first, then puts the saved store back and deletes the
// folder.
struct imagery_fixture : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    std::string folder;
    void SetUp() override
    {
        // The slash at the end lets the tests form a path by adding a bare file name.
        folder = test_env::make_folder("imagery_forms") + "/";
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_integer("FIELDMAP", "SCROLL_INCREMENTS", 16);
        settings_store->write_integer("FIELDMAP", "SCALE_INCREMENTS", 10);
        settings_store->write_bool("FIELDMAP", "BLACK_AND_WHITE", false);
        for (const char* key : {"X1", "Y1", "X2", "Y2", "X3", "Y3"}) settings_store->write_float("FIELDMAP", key, 0);
        settings_store->write_integer("PICSHOW", "FILE_COLUMN", 0);
        settings_store->write_integer("PICSHOW", "DELAY_COLUMN", 1);
    }
    void TearDown() override
    {
        test_env::reset_services();
        settings_store = std::move(saved_store);
        fs::remove_all(folder);
    }
    // Writes a picture of one colour and returns its full path. The check is an EXPECT because
    // gtest's ASSERT macros return without a value and so cannot be used in a function that
    // returns a string.
    std::string picture(const std::string& name, int width, int height, QRgb colour = qRgb(10, 200, 30))
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const std::string file = folder + name;
        EXPECT_TRUE(save_bitmap_file(file, image, 80, 5, 0, 5, 6)) << file;
        return file;
    }
};

// A sheet with titles in row 0; column 0 the files, column 1 the delays.
struct picture_sheet {
    std::vector<std::pair<std::string, std::string>> rows;
    // Both callbacks hold a pointer to this sheet, so it must outlive the form and stay where it
    // is. The title row counts: three entries give a row count of 4, and sheet row 1 is rows[0].
    // The title row and rows past the end read as empty text.
    slide_show_model model()
    {
        slide_show_model m;
        m.row_count = [this] { return static_cast<int>(rows.size()) + 1; };
        m.cell = [this](int column, int row) -> std::string {
            if (row < 1 || row > static_cast<int>(rows.size())) return "";
            return column == 0 ? rows[row - 1].first : rows[row - 1].second;
        };
        return m;
    }
};

using slide_show_form = imagery_fixture;

// The ticks are called by hand and nothing here runs the event loop, so PlayTimer cannot fire
// between two checks. The sheet has a picture in row 1, no name in row 2 and a picture in row 3
// whose delay is not a number.
TEST_F(slide_show_form, plays_by_timer_ticks_over_empty_cells_and_loops)
{
    // Captions are lower-cased; the files are still found by their own
    // spelling (the temporary folder and "A.png" hold capitals).
    const std::string a_file = picture("A.png", 30, 20), c_file = picture("c.bmp", 12, 8);
    auto lower = [](std::string s) {
        // std::tolower is undefined for negative values, which a plain char can hold in a path
        // with non-ASCII letters, hence the cast to unsigned char.
        for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    const std::string a = lower(a_file), c = lower(c_file);
    picture_sheet sheet{{{a_file, "40"}, {"", ""}, {c_file, "zz"}}};
    message_scope messages;
    TPicShowForm form(sheet.model());
    EXPECT_EQ(form.windowTitle().toStdString(), a);
    EXPECT_FALSE(form.Stretch->isChecked());
    EXPECT_FALSE(form.Loop->isChecked());

    form.StartButton->click();
    EXPECT_TRUE(form.playing());
    form.play_tick();
    EXPECT_EQ(form.Image->pixmap().size(), QSize(30, 20));
    EXPECT_EQ(form.PlayTimer->interval(), 40);
    form.play_tick();
    EXPECT_EQ(form.windowTitle().toStdString(), c) << "the empty row is passed over";
    EXPECT_EQ(form.PlayTimer->interval(), 0) << "a delay that is not an integer waits 0";
    // The tick after row 3 finds no further row and ends play without moving on, so the current
    // row stays 3. The next Start depends on that: it shows row 3 again before Loop leads back to
    // row 1.
    form.play_tick();
    EXPECT_FALSE(form.playing()) << "play ends past the last row";
    EXPECT_EQ(form.model.current_row, 3);

    form.Loop->click();
    form.StartButton->click();
    form.play_tick();
    EXPECT_EQ(form.windowTitle().toStdString(), c) << "play starts at the current row";
    form.play_tick();
    EXPECT_EQ(form.windowTitle().toStdString(), a) << "Loop continues from row 1";
    form.StopButton->click();
    EXPECT_TRUE(form.playing()) << "Stop takes effect at the next picture";
    form.play_tick();
    EXPECT_FALSE(form.playing());

    // Next and Back count the empty row.
    form.ResetButton->click();
    // Stepping by hand differs from play: from row 1, Next lands on the empty row 2, and Back from
    // the last row 3 lands there too. Both visits report a missing file, which is why at least two
    // messages are expected. The two spaces in the text are where the empty name stands.
    form.NextButton->click();
    EXPECT_EQ(form.model.current_row, 2);
    EXPECT_EQ(form.windowTitle().toStdString(), "");
    form.EndButton->click();
    form.BackButton->click();
    EXPECT_EQ(form.model.current_row, 2);
    EXPECT_TRUE(messages.messages.size() >= 2);
    EXPECT_EQ(messages.texts().back(), "Error: Unable to locate  file.");
}

TEST_F(slide_show_form, a_sheet_without_names_reports_the_missing_file)
{
    picture_sheet sheet{{{"", "1"}, {"", "2"}}};
    message_scope messages;
    TPicShowForm form(sheet.model());
    // Neither row holds a name, so the last row is 0 although the sheet has two entries. The one
    // message comes from building the form.
    EXPECT_EQ(form.model.last_row, 0);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Error: Unable to locate  file.");
    form.Loop->click();
    form.StartButton->click();
    // With Loop on and no picture to find, a search for the next name could go round for ever; the
    // tick has to end play instead, and without a second message.
    form.play_tick();
    EXPECT_FALSE(form.playing());
    EXPECT_EQ(messages.texts().size(), 1u);

    picture_sheet upper{{{folder + "MISSING.JPG", "1"}}};
    TPicShowForm second(upper.model());
    // The message quotes the lower-cased path, folder included, so the whole expected path is
    // lowered and not just the file name.
    std::string expected = folder + "missing.jpg";
    for (char& ch : expected) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(messages.texts().back(), "Error: Unable to locate " + expected + " file.");
}

TEST_F(slide_show_form, hide_removes_the_panel_and_a_click_brings_it_back)
{
    const std::string a = picture("a.png", 30, 20);
    picture_sheet sheet{{{a, "0"}}};
    TPicShowForm form(sheet.model());
    // isVisible is true only when the parents are shown too, so the form must be on screen before
    // the panel's visibility means anything. Qt also hides a window whose flags are changed with
    // setWindowFlags, so the later check on the panel proves that the form was shown again after
    // its frame came back.
    form.show();
    form.HideButton->click();
    EXPECT_FALSE(form.ButtonPanel->isVisible());
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    click_widget(form.Image);
    EXPECT_TRUE(form.ButtonPanel->isVisible());
    EXPECT_FALSE(form.windowFlags() & Qt::FramelessWindowHint);
    form.Stretch->click();
    EXPECT_TRUE(form.Image->hasScaledContents());
    // Play is started just before closing so that the last check can tell a stopped show from one
    // that never ran.
    form.StartButton->click();
    form.close();
    EXPECT_FALSE(form.playing()) << "closing stops play";
}

using calibrator_form = imagery_fixture;

// Answers the point dialogs with the given world coordinates in turn and
// makes the clicks at the given workspace positions.
struct calibration_run {
    std::vector<std::pair<std::string, std::string>> typed;
    std::vector<QPoint> clicks;
    int size = 100;
    bool cancel_second = false;
    std::vector<std::string> captions;
    // Called for the calibrator and again, nested inside cal.click(), for the point dialog which
    // that click opens. A dialog not named TXYForm is taken to be the calibrator without a check,
    // so a test that brings up another kind of dialog through this driver would need a case of its
    // own.
    int drive(QDialog& form)
    {
        if (form.objectName() == "TXYForm") {
            // The caption is recorded before the answer is chosen, so its count gives the index of
            // the point and a cancelled point is counted too. With cancel_second set, typed needs
            // just one pair, because the second dialog returns before typed[1] is read.
            captions.push_back(form.windowTitle().toStdString());
            const std::size_t i = captions.size() - 1;
            if (cancel_second && i == 1) return editor_test::press_cancel(form);
            form.findChild<QLineEdit*>("x")->setText(QString::fromStdString(typed[i].first));
            form.findChild<QLineEdit*>("y")->setText(QString::fromStdString(typed[i].second));
            return editor_test::press_ok(form);
        }
        auto& cal = static_cast<TPicCalForm&>(form);
        // The zoom is set before the clicks because they are workspace positions, and the pixel
        // they hit depends on it.
        cal.Size->setValue(size);
        for (const QPoint& p : clicks) {
            // A cancelled point closes the calibrator, and the clicks left over must not reach a
            // closed form.
            if (!cal.isVisible()) break;
            cal.mouse_at(p.x(), p.y());
            cal.click();
        }
        return form.result();
    }
};

TEST_F(calibrator_form, three_clicks_solve_the_rectangle_and_write_fieldmap)
{
    std::string file = picture("field.bmp", 200, 100);
    // The points make one pixel one world unit, with y falling as the pixel row grows. The 200 x
    // 100 picture therefore runs from x 1000 to 1000 + 200 = 1200, and from y 2000 at the top down
    // to 2000 - 100 = 1900.
    calibration_run run{{{"1000", "2000"}, {"1100", "2000"}, {"1000", "1900"}}, {{0, 0}, {100, 0}, {0, 100}}};
    form_driver driver([&](QDialog& f) { return run.drive(f); });
    message_scope messages;  // "Clip image?" is answered No, its default
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    show_image_calibrator(file, x_min, y_min, x_max, y_max);
    EXPECT_EQ(run.captions, (std::vector<std::string>{"Point #1", "Point #2", "Point #3"}));
    EXPECT_DOUBLE_EQ(x_min, 1000);
    EXPECT_DOUBLE_EQ(x_max, 1200);
    EXPECT_DOUBLE_EQ(y_min, 1900);
    EXPECT_DOUBLE_EQ(y_max, 2000);
    // The path is passed by reference and may be replaced by that of a clip; with the offer
    // declined it must come back as it was.
    EXPECT_EQ(file, folder + "field.bmp");
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text, "Clip image?");
    EXPECT_EQ(read_setting_real("FIELDMAP", "X2"), 1100);
    EXPECT_EQ(read_setting_real("FIELDMAP", "Y3"), 1900);

    // python3's configparser reads the section as written.
    const std::string ini = folder + "MenuSettings.ini";
    settings_store->set_file_name(ini);
    ASSERT_TRUE(settings_store->save());
    const std::string out = test_env::command_output(
        "/usr/bin/python3 -c \"import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
        "f=c['FIELDMAP']; print(float(f['X1']), float(f['Y1']), float(f['X2']), float(f['Y3']))\" '" + ini + "'");
    EXPECT_EQ(out, "1000.0 2000.0 1100.0 1900.0\n");
}

TEST_F(calibrator_form, the_clip_is_saved_to_a_new_file_and_returned)
{
    // The options dialog reads the installed menu definitions; with no
    // display it is confirmed as it stands.
    program_folder = std::string(OV_SOURCE_DIR) + "/";
    std::string file = picture("field.bmp", 200, 100, qRgb(1, 2, 3));
    // The bytes are read before the calibrator runs, because file names the clip afterwards and
    // the source could no longer be compared with its earlier state.
    const std::string source_bytes = test_env::read_file(file);
    calibration_run run{{{"1000", "2000"}, {"1100", "2000"}, {"1000", "1900"}}, {{0, 0}, {100, 0}, {0, 100}}};
    form_driver driver([&](QDialog& f) { return run.drive(f); });
    message_scope messages;
    messages.answer = dialog_result::yes;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    show_image_calibrator(file, x_min, y_min, x_max, y_max);
    EXPECT_EQ(fs::path(file).filename(), "field_clip.bmp");
    // The folder string ends in a slash and parent_path gives none, so comparing the text would
    // fail; equivalent asks whether both lead to the same directory.
    EXPECT_TRUE(fs::equivalent(fs::path(file).parent_path(), folder));
    EXPECT_EQ(read_setting_string("CLIP_IMAGE", "OUTPUT_FILE"), file);
    // An outside program measures the clip. The calibrated rectangle covers the whole picture, so
    // the size stays 200x100. Error output is joined in, so a failure shows its reason in the
    // comparison.
    EXPECT_EQ(test_env::command_output("identify -format '%wx%h' '" + file + "' 2>&1"), "200x100");
    EXPECT_EQ(test_env::read_file(folder + "field.bmp"), source_bytes) << "the source is kept";
    EXPECT_DOUBLE_EQ(x_min, 1000);
    EXPECT_DOUBLE_EQ(x_max, 1200);
    EXPECT_DOUBLE_EQ(y_min, 1900);
    EXPECT_DOUBLE_EQ(y_max, 2000);
    EXPECT_EQ(messages.texts().back(), "done");
}

TEST_F(calibrator_form, zoomed_clicks_collinear_points_and_cancel)
{
    std::string file = picture("field.bmp", 200, 100);
    // This form is built and called directly, so its zoom and scroll state can be checked between
    // steps. The scroll increment of 16 from the fixture's settings comes in through
    // read_settings: a bar value of 3 moves the workspace 3 * 16 = 48 pixels to the left.
    TPicCalForm form;
    form.read_settings();
    ASSERT_TRUE(form.load_image(file));
    form.Size->setValue(200);
    EXPECT_EQ(form.Workspace->size(), QSize(400, 200));
    form.mouse_at(300, 100);
    EXPECT_EQ(form.mouse_pixel_x, 150) << "at 200 % the pixel is half the mouse position";
    EXPECT_EQ(form.mouse_pixel_y, 50);
    // Scroll bars: 400 / 16 rounded up, and the workspace moves by whole increments.
    EXPECT_EQ(form.Hbar->maximum(), 25);
    form.Hbar->setValue(3);
    EXPECT_EQ(form.Workspace->pos().x(), -48);

    // Three points on one line.
    calibration_run line{{{"1", "1"}, {"2", "2"}, {"3", "3"}}, {{0, 0}, {20, 20}, {40, 40}}};
    {
        form_driver driver([&](QDialog& f) { return line.drive(f); });
        message_scope messages;
        // The calibrator gets a copy of the path, since it may change its argument and the next
        // run needs the original.
        std::string f = file;
        double a = 0, b = 0, c = 0, d = 0;
        show_image_calibrator(f, a, b, c, d);
        ASSERT_FALSE(messages.texts().empty());
        EXPECT_EQ(messages.texts()[0], "Error: Invalid calibration points.\nCheck your points and recalibrate.");
    }
    // Cancel at the second point closes the calibrator.
    calibration_run cancelled{{{"1", "1"}}, {{0, 0}, {20, 0}, {0, 20}}};
    cancelled.cancel_second = true;
    {
        form_driver driver([&](QDialog& f) { return cancelled.drive(f); });
        message_scope messages;
        std::string f = file;
        double a = 0, b = 0, c = 0, d = 0;
        show_image_calibrator(f, a, b, c, d);
        EXPECT_EQ(cancelled.captions.size(), 2u);
        EXPECT_TRUE(messages.questions.empty()) << "no clip offer after Cancel";
    }
}

TEST_F(calibrator_form, unreadable_files_leave_the_window_empty)
{
    test_env::write_file(folder + "broken.png", "not a picture");
    test_env::write_file(folder + "photo.gif", "GIF89a");
    // Three ways to fail with one message: a PNG name on plain text, a GIF with nothing after its
    // signature, and a file that was never written.
    const std::string cases[] = {"broken.png", "photo.gif", "notes.txt"};
    for (const std::string& name : cases) {
        message_scope messages;
        TPicCalForm form;
        EXPECT_FALSE(form.load_image(folder + name));
        ASSERT_EQ(messages.texts().size(), 1u) << name;
        EXPECT_EQ(messages.texts()[0], name + " is not a valid bitmap image.");
        // The form is never shown, so isVisible would be false whatever the load did. isVisibleTo
        // asks whether the workspace would appear if the form were shown.
        EXPECT_FALSE(form.Workspace->isVisibleTo(&form));
    }
}

TEST_F(calibrator_form, point_dialog_prefills_six_decimals_and_reads_bad_text_as_undefined)
{
    // Six decimals, and a grouped thousands part that reads back.
    double x = 1234567.1234567, y = -3;
    {
        form_driver driver([&](QDialog& f) {
            EXPECT_EQ(f.windowTitle(), "Point #2");
            return editor_test::press_ok(f);
        });
        EXPECT_TRUE(ask_xy_coordinates("Point #2", x, y));
    }
    EXPECT_NEAR(x, 1234567.123457, 1e-7) << "the edit held six decimals";
    EXPECT_EQ(y, -3);
    {
        form_driver driver([&](QDialog& f) {
            f.findChild<QLineEdit*>("x")->setText("abc");
            return editor_test::press_ok(f);
        });
        EXPECT_TRUE(ask_xy_coordinates("Point #2", x, y));
    }
    // Text that is not a number does not stop OK; the caller gets -1.7e308 and has to treat it as
    // undefined.
    EXPECT_EQ(x, -1.7e308);
    {
        form_driver driver([&](QDialog& f) {
            f.findChild<QLineEdit*>("y")->setText("5");
            return editor_test::press_cancel(f);
        });
        EXPECT_FALSE(ask_xy_coordinates("Point #1", x, y));
    }
    EXPECT_EQ(y, -3) << "Cancel keeps the values";
}

TEST_F(calibrator_form, black_and_white_setting_loads_one_bit)
{
    // Set before the form is built, and read_settings is not called here, so building the form or
    // loading the picture must pick the setting up.
    settings_store->write_bool("FIELDMAP", "BLACK_AND_WHITE", true);
    TPicCalForm form;
    ASSERT_TRUE(form.load_image(picture("field.bmp", 20, 10)));
    EXPECT_EQ(form.bitmap.depth(), 1);
}

using raster_viewer_form = imagery_fixture;

TEST_F(raster_viewer_form, resize_keeps_the_aspect_and_undo_is_offered_once)
{
    const std::string file = picture("wide.bmp", 400, 200);
    TOVImageViewerFrm viewer;
    // The viewer asks this callback for a path, which keeps a modal file dialog out of the test.
    viewer.choose_open_file = [&] { return file; };
    // The action states are brought up to date by this call, so the test makes it before each
    // check of them. With no picture open, Resize is off.
    viewer.update_edit_menu();
    EXPECT_FALSE(viewer.ResizeAction->isEnabled());
    viewer.open_file();
    EXPECT_EQ(viewer.windowTitle(), "Raster Viewer - wide.bmp");
    EXPECT_EQ(viewer.statusBar()->currentMessage(), "400w x 200h");
    EXPECT_EQ(viewer.model.settings.bmp_pixel_format, 6);

    form_driver driver([](QDialog& f) {
        auto* width = f.findChild<QLineEdit*>("WidthEdit");
        auto* height = f.findChild<QLineEdit*>("HeightEdit");
        EXPECT_TRUE(f.findChild<QRadioButton*>("Method6")->isChecked());
        width->setFocus();
        // Letters are refused, digits typed.
        width->clear();
        type_keys(width, "2x0a0");
        EXPECT_EQ(width->text(), "200");
        // Clearing and typing do not finish the edit; Return or a loss of focus would, so the
        // signal is sent by hand. The height then follows the 400 x 200 picture: 200 * 200 / 400 =
        // 100.
        emit width->editingFinished();
        EXPECT_EQ(height->text(), "100");
        f.findChild<QRadioButton*>("Method0")->setChecked(true);
        f.findChild<QPushButton*>("OkButton")->click();
        return f.result();
    });
    viewer.resize_image();
    EXPECT_EQ(viewer.model.current.size(), QSize(200, 100));
    EXPECT_EQ(viewer.statusBar()->currentMessage(), "200w x 100h");
    viewer.update_edit_menu();
    ASSERT_TRUE(viewer.UndoAction->isEnabled());
    viewer.undo();
    EXPECT_EQ(viewer.model.current.size(), QSize(400, 200));
    // Undo goes back one step: once the 400 x 200 picture is restored, there is nothing more to
    // offer.
    viewer.update_edit_menu();
    EXPECT_FALSE(viewer.UndoAction->isEnabled());
}

TEST_F(raster_viewer_form, resize_refuses_empty_sizes)
{
    int width = 40, height = 20, method = 6;
    message_scope messages;
    form_driver driver([&](QDialog& f) {
        auto* w = f.findChild<QLineEdit*>("WidthEdit");
        // Three refused tries, each leaving the dialog open: an empty width, a width of 0, then a
        // good width with an empty height. Empty text gets the same message as 0, and one field is
        // reported at a time.
        w->setText("");
        f.findChild<QPushButton*>("OkButton")->click();
        EXPECT_FALSE(f.result() == QDialog::Accepted);
        w->setText("0");
        f.findChild<QPushButton*>("OkButton")->click();
        w->setText("30");
        f.findChild<QLineEdit*>("HeightEdit")->setText("");
        f.findChild<QPushButton*>("OkButton")->click();
        EXPECT_FALSE(f.result() == QDialog::Accepted);
        return editor_test::press_cancel(f);
    });
    EXPECT_FALSE(show_resize_dialog(width, height, method));
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Width must be greater than 0",
                                                          "Width must be greater than 0",
                                                          "Height must be greater than 0"}));
    // The 30 typed before Cancel does not reach the caller.
    EXPECT_EQ(width, 40);
}

TEST_F(raster_viewer_form, rotate_expand_and_clip)
{
    struct row { const char* radio; QSize size; };
    // A quarter turn of 400 x 200 swaps the sides when the canvas may grow, and the result is one
    // pixel short each way, 199 x 399. Clip and Shrink keep the original canvas.
    const row cases[] = {{"ExpandRb", {199, 399}}, {"ClipRb", {400, 200}}, {"ShrinkRb", {400, 200}}};
    for (const row& c : cases) {
        // The dialog replaces the image it is given, so each case starts from a new one.
        QImage image(400, 200, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        form_driver driver([&](QDialog& f) {
            EXPECT_EQ(f.windowTitle(), "Rotate Preview");
            f.findChild<QRadioButton*>(c.radio)->setChecked(true);
            f.findChild<QSpinBox*>("Angle")->setValue(90);
            EXPECT_FALSE(f.findChild<QLabel*>("Preview")->pixmap().isNull());
            return editor_test::press_ok(f);
        });
        ASSERT_TRUE(show_rotate_dialog(image));
        EXPECT_EQ(image.size(), c.size) << c.radio;
    }
}

TEST_F(raster_viewer_form, save_options_refuse_fax_compression_in_colour)
{
    int quality = 80, jpeg = 5, compression = 0, bmp = 6, format = 5;
    message_scope messages;
    form_driver driver([](QDialog& f) {
        auto* pages = f.findChild<QTabWidget*>("Pages");
        EXPECT_EQ(pages->currentIndex(), 0);
        // Compression 3 is chosen while the format is still the 5 passed in, so OK is refused, and
        // the dialog turns from the first page to the TIFF page. After the format is set to 0, the
        // same compression is accepted.
        f.findChild<QRadioButton*>("TiffCompression3")->setChecked(true);
        f.findChild<QPushButton*>("OkButton")->click();
        EXPECT_NE(f.result(), QDialog::Accepted);
        EXPECT_EQ(pages->currentIndex(), 1) << "the TIFF page is shown";
        f.findChild<QRadioButton*>("TiffFormat0")->setChecked(true);
        f.findChild<QRadioButton*>("BmpFormat1")->setChecked(true);
        f.findChild<QPushButton*>("OkButton")->click();
        return f.result();
    });
    ASSERT_TRUE(show_save_options_dialog(quality, jpeg, compression, bmp, format));
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Tiff files using Fax type compression (CCITT)\n"
                                                          "must use a Black/White output format."}));
    // The options come back through the reference arguments, with the numbers of the chosen radio
    // buttons.
    EXPECT_EQ(compression, 3);
    EXPECT_EQ(format, 0);
    EXPECT_EQ(bmp, 1);
}

TEST_F(raster_viewer_form, metafiles_and_new_images_are_saved_under_a_new_name)
{
    TOVImageViewerFrm viewer;
    viewer.model.current = QImage(8, 6, QImage::Format_ARGB32);
    viewer.model.current.fill(Qt::red);
    // No such file is written: the name's ending alone makes Save ask for another. After copy.png
    // is stored, that name is kept and the second Save does not call the chooser.
    viewer.model.file_name = folder + "drawing.wmf";
    std::string asked;
    viewer.choose_save_file = [&] {
        asked = "yes";
        return folder + "copy.png";
    };
    viewer.save();
    EXPECT_EQ(asked, "yes");
    EXPECT_TRUE(fs::exists(folder + "copy.png"));
    EXPECT_EQ(viewer.windowTitle(), "Raster Viewer - copy.png");
    // Now Save writes in place without asking.
    asked.clear();
    viewer.save();
    EXPECT_TRUE(asked.empty());

    // A file that cannot be read leaves the viewer empty.
    {
        message_scope messages;
        test_env::write_file(folder + "broken.jpg", "not a picture");
        TOVImageViewerFrm other;
        other.choose_open_file = [&] { return folder + "broken.jpg"; };
        other.open_file();
        EXPECT_TRUE(other.model.current.isNull());
        // Without a picture there is no file to write back to, so the failed open must leave the
        // model asking for a name.
        EXPECT_TRUE(other.model.save_needs_name());
        EXPECT_EQ(other.statusBar()->currentMessage(), "");
        EXPECT_EQ(messages.texts().size(), 1u);
    }

    // A failed Save As keeps the old name.
    message_scope messages;
    // The unknown ending makes the save fail. The name may change only after a successful write;
    // otherwise the next plain Save would go to copy.xyz instead of copy.png.
    viewer.choose_save_file = [&] { return folder + "copy.xyz"; };
    viewer.save_as();
    EXPECT_EQ(viewer.model.file_name, folder + "copy.png");
    EXPECT_EQ(messages.texts().size(), 1u);
}

} // namespace
