/*
 * Tests the line type, symbol and pattern pickers, along with the line samples and the grid
 * arithmetic. The dialog tests share one pattern: a form_driver is created first with a callback,
 * then a show function is called with the caller's own variables. The callback gets the open
 * dialog, changes its controls and closes it. The test then reads the caller's variables, which
 * should change on OK and stay put on Cancel. The drawing tests paint into small images and
 * inspect single pixels, while the grid test works on plain numbers. The symbol and pattern tests
 * read library files under the system folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <filesystem>
#include <functional>

#include "widgets/editor_platform.h"
#include "core/globals.h"
#include "plotwindow/line_type_sample.h"
#include "plotwindow/ui/colour_button.h"
#include "plotwindow/ui/library_grid.h"
#include "plotwindow/ui/line_type_dialog.h"
#include "plotwindow/ui/pattern_dialog.h"
#include "plotwindow/ui/symbol_dialog.h"
#include "tests/widgets/editor_test_support.h"
#include "tests/support/test_env.h"

namespace {
// File names are appended directly to this path, so the trailing slash has to stay.
const std::string system_folder = std::string(OV_SOURCE_DIR) + "/System/";

using editor_test::form_driver;
int ok(QDialog& d) { return editor_test::press_ok(d); }
int cancel(QDialog& d) { return editor_test::press_cancel(d); }
// Casting to a reference makes a dialog of the wrong type throw std::bad_cast, where a pointer
// cast would give a null to check for.
template <typename T>
T& as(QDialog& d)
{
    return dynamic_cast<T&>(d);
}
} // namespace

TEST(LineTypeDialog, WhatComesBack)
{
    // Each row gives a starting record, a way to close the dialog and the record expected
    // afterwards. Colours keep red in the low byte, so 255 is red and 65280 (0x00FF00) is green.
    struct {
        TLineTypeRec given;
        std::function<int(TLineTypeDialog&)> close;
        TLineTypeRec expected;
        const char* why;
    } cases[] = {
        {{0, 7, 255}, [](TLineTypeDialog& d) { return ok(d); }, {0, 1, 255}, "an odd width shows as one pixel"},
        {{0, 4, 255}, [](TLineTypeDialog& d) { return ok(d); }, {0, 4, 255}, "a solid width of 4 stays"},
        {{1, 3, 0}, [](TLineTypeDialog& d) { return ok(d); }, {1, 1, 0}, "a dashed line is one pixel wide"},
        {{1, 3, 0}, [](TLineTypeDialog& d) { return cancel(d); }, {1, 3, 0}, "Cancel keeps the record"},
        {{9, 2, 0}, [](TLineTypeDialog& d) { return ok(d); }, {9, 1, 0}, "an unknown style stays, one pixel wide"},
        {{0, 1, 0},
         [](TLineTypeDialog& d) {
             d.pic_click(3);  // the dash-dot sample
             return ok(d);
         },
         {3, 1, 0}, "a sample click checks its style"},
        {{0, 1, 0},
         [](TLineTypeDialog& d) {
             d.pic_click(9);  // the five-pixel sample
             return ok(d);
         },
         {0, 5, 0}, "a width sample click checks its width"},
        {{0, 2, 0},
         [](TLineTypeDialog& d) {
             d.color_button()->set_colour(65280);
             return cancel(d);
         },
         {0, 2, 0}, "a colour chosen and then cancelled is not kept"},
        {{0, 2, 0},
         [](TLineTypeDialog& d) {
             d.color_button()->set_colour(65280);
             return ok(d);
         },
         {0, 2, 65280}, "a chosen colour"},
    };
    for (const auto& c : cases) {
        // The driver has to exist before the show call, because the dialog is handled from inside
        // that call. One driver per pass keeps each row's callback away from the next row.
        form_driver driver([&](QDialog& d) { return c.close(as<TLineTypeDialog>(d)); });
        // The dialog writes into its argument, so it gets a copy and the table row stays as given.
        TLineTypeRec record = c.given;
        show_line_type_dialog(record);
        EXPECT_EQ(record.style, c.expected.style) << c.why;
        EXPECT_EQ(record.width, c.expected.width) << c.why;
        EXPECT_EQ(record.colour, c.expected.colour) << c.why;
    }
}

TEST(LineTypeDialog, WidthsOnlyForSolidLinesAndNoStyleForAnUnknownByte)
{
    // Style 12 matches none of the five style buttons, and width 6 falls back to the one-pixel
    // button. The panel checks belong inside the callback, since isVisible() is true only while
    // the dialog itself is showing.
    form_driver driver([](QDialog& d) {
        auto& dialog = as<TLineTypeDialog>(d);
        for (int s = 0; s < 5; ++s) EXPECT_FALSE(dialog.style_button(s)->isChecked());
        EXPECT_TRUE(dialog.width_button(1)->isChecked());
        EXPECT_FALSE(dialog.width_panel()->isVisible());
        // Picking sample 0, the solid style, is what brings the width panel into view.
        dialog.pic_click(0);
        EXPECT_TRUE(dialog.width_panel()->isVisible());
        return cancel(d);
    });
    TLineTypeRec record{12, 6, 0};
    show_line_type_dialog(record);
}

TEST(LineTypeSamples, CellAndImage)
{
    QImage image(40, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    {
        QPainter p(&image);
        draw_line_type_cell({0, 5, 255}, QRect(0, 0, 40, 4), p);
    }
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 4; ++y) ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::green)) << "a cell lower than the line";

    QImage cell(40, 12, QImage::Format_RGB32);
    cell.fill(Qt::green);
    QPainter p(&cell);
    // An unusual pen colour makes the later comparison meaningful: a default pen left behind by
    // the drawing code would not match it.
    const QPen before(QColor(1, 2, 3), 1, Qt::SolidLine);
    p.setPen(before);
    draw_line_type_cell({0, 3, 255}, QRect(0, 0, 40, 12), p);
    EXPECT_EQ(p.pen(), before) << "the canvas pen comes back as it was";
    // Painting is finished before the pixels are read back.
    p.end();
    EXPECT_EQ(cell.pixelColor(20, 6), QColor(255, 0, 0)) << "the red line across the middle";
    EXPECT_EQ(cell.pixelColor(20, 2), QColor(Qt::white));
    EXPECT_EQ(cell.pixelColor(0, 11), QColor(Qt::black)) << "the frame";

    QImage sample(30, 10, QImage::Format_RGB32);
    // The image is deliberately not filled first. QImage leaves new pixels uninitialised, so the
    // frame and white background checked below must come from the drawing call itself.
    draw_line_type_sample({0, 1, 16711680}, sample);
    EXPECT_EQ(sample.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(sample.pixelColor(15, 2), QColor(Qt::white));
    EXPECT_EQ(sample.pixelColor(15, 5), QColor(0, 0, 255)) << "Windows colours keep blue in the third byte";
}

TEST(LibraryGrid, ColumnsAndRows)
{
    // Columns come from the grid width over the pitch, e.g. 350 / 35 = 10, and rows are rounded
    // up: 325 entries in 10 columns need 33 rows, and in 9 columns 37, since 36 * 9 is only 324.
    struct {
        int grid_width, form_width, pitch, size, last, columns, rows;
    } cases[] = {
        {350, 600, 35, 34, 325, 10, 33},  // symbols 321..325 in the last row
        {459, 600, 51, 50, 250, 9, 28},   // patterns: two empty cells after 250
        {350, 300, 35, 34, 325, 9, 37},   // a form narrower than the cells: one column less
        {10, 10, 35, 34, 325, 1, 325},    // never fewer than one column
    };
    for (const auto& c : cases) {
        const int columns = library_grid_columns(c.grid_width, c.form_width, c.pitch, c.size);
        EXPECT_EQ(columns, c.columns) << c.grid_width;
        EXPECT_EQ(library_grid_rows(c.last, columns), c.rows) << c.grid_width;
    }
    // Numbers start at 1 and run along the rows: row 32, column 4 is 32 * 10 + 4 + 1 = 325. The
    // next cell would be 326, past the last entry, and gives 0. The cell size comes before the
    // pitch here, the reverse of library_grid_columns.
    library_grid grid(325, 34, 35, {});
    grid.setColumnCount(10);
    grid.setRowCount(33);
    EXPECT_EQ(grid.number_at(0, 0), 1);
    EXPECT_EQ(grid.number_at(32, 4), 325);
    EXPECT_EQ(grid.number_at(32, 5), 0) << "cells past the last entry are empty";
}

TEST(SymbolDialog, PicksANumberAndColourOnOkOnly)
{
    std::string library = system_folder + "ov_sym.sym";
    int32_t number = 14, colour = 255;
    {
        // Both a symbol and a colour are changed before Cancel, so the checks after this block
        // show that neither reaches the caller.
        form_driver driver([](QDialog& d) {
            auto& dialog = as<TSymbolDialog>(d);
            EXPECT_TRUE(dialog.has_library());
            EXPECT_EQ(dialog.current, 14);
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Select Symbol - " + system_folder + "ov_sym.sym");
            dialog.GridSelectCell(3);
            dialog.set_colour(65280);
            return cancel(d);
        });
        EXPECT_FALSE(show_symbol_dialog(library, number, colour, true));
    }
    EXPECT_EQ(number, 14);
    EXPECT_EQ(colour, 255);
    {
        form_driver driver([](QDialog& d) {
            auto& dialog = as<TSymbolDialog>(d);
            // The panel is found by its object name; if that name changed, findChild would return
            // null and this line would dereference it.
            EXPECT_FALSE(dialog.findChild<QGroupBox*>("ColorPanel")->isVisible());
            dialog.GridSelectCell(3);
            dialog.GridSelectCell(326);  // not a symbol: ignored
            return ok(d);
        });
        EXPECT_TRUE(show_symbol_dialog(library, number, colour, false));
    }
    EXPECT_EQ(number, 3);
    EXPECT_EQ(colour, 255) << "without the colour panel the colour comes back unchanged";
}

TEST(SymbolDialog, AMissingLibraryIsReported)
{
    // Created before the dialog opens, so that the message about the missing file is collected.
    message_scope messages;
    form_driver driver([](QDialog& d) {
        EXPECT_FALSE(as<TSymbolDialog>(d).has_library());
        return cancel(d);
    });
    std::string library = "/no/such/file.sym";
    int32_t number = 1, colour = 0;
    show_symbol_dialog(library, number, colour, true);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Quenmark symbol file [/no/such/file.sym] doesn't exist."});
}

TEST(PatternDialog, PicksAFillAndDrawsItAfterOk)
{
    std::string library = system_folder + "ov_pat.pat";
    TPatternFillRec fill;
    fill.number = 2;
    fill.density = 2.5;
    fill.thickness = 2;
    QImage canvas(60, 60, QImage::Format_RGB32);
    // The block ends the painter before the canvas is read and before the next block opens another
    // one; Qt allows only one active painter per image.
    canvas.fill(Qt::green);
    {
        form_driver driver([](QDialog& d) {
            auto& dialog = as<TPatternDlg>(d);
            EXPECT_TRUE(dialog.has_library());
            EXPECT_EQ(dialog.density_edit()->value(), 2.5);
            dialog.GridSelectCell(5);
            return cancel(d);
        });
        QPainter p(&canvas);
        EXPECT_FALSE(show_pattern_dialog(library, fill, &p, QRect(0, 0, 60, 60)));
    }
    EXPECT_EQ(fill.number, 2);
    EXPECT_EQ(canvas.pixelColor(30, 30), QColor(Qt::green)) << "nothing drawn on Cancel";
    {
        form_driver driver([](QDialog& d) {
            auto& dialog = as<TPatternDlg>(d);
            dialog.GridSelectCell(5);
            // The spin box limits the value to its range, so the record receives 10, not 14.
            dialog.line_width_edit()->setValue(14);  // shown as 10
            dialog.OkButtonClick();
            return d.result();
        });
        QPainter p(&canvas);
        EXPECT_TRUE(show_pattern_dialog(library, fill, &p, QRect(0, 0, 60, 60)));
    }
    EXPECT_EQ(fill.number, 5);
    EXPECT_EQ(fill.thickness, 10);
    EXPECT_EQ(fill.density, 2.5);
    // Counts the pixels still in the starting green. Zero means the gaps between the pattern's
    // strokes were painted as well as the strokes.
    int green = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 60; ++y) green += canvas.pixelColor(x, y) == QColor(Qt::green);
    EXPECT_EQ(green, 0) << "the chosen fill covers the rectangle";
}

TEST(PatternDialog, ADensityOutOfRangeKeepsTheDialogOpen)
{
    int beeps = 0;
    // The hook is shared by the whole program and captures a local variable by reference, so it
    // must be cleared before this test returns.
    widgets_hooks().beep = [&] { ++beeps; };
    std::string library = system_folder + "ov_pat.pat";
    TPatternFillRec fill;
    form_driver driver([](QDialog& d) {
        auto& dialog = as<TPatternDlg>(d);
        dialog.density_edit()->setValue(0.05);
        dialog.OkButtonClick();
        // QDialog's result is also 0 for a rejected dialog, so the visibility check on the next
        // line is needed to prove it is still open.
        EXPECT_EQ(d.result(), 0) << "still open";
        EXPECT_TRUE(d.isVisible());
        dialog.density_edit()->setValue(0.5);
        dialog.OkButtonClick();
        return d.result();
    });
    // With a null painter and an empty rectangle the dialog still returns its choice; there is
    // just no canvas to draw on.
    EXPECT_TRUE(show_pattern_dialog(library, fill, nullptr, QRect()));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(fill.density, 0.5);
    widgets_hooks().beep = nullptr;
}

TEST(PatternDialog, ADensityLeftAloneComesBackExactly)
{
    // The density edit shows two decimals; OK without touching it keeps
    // the caller's density, while a typed one is taken as shown.
    std::string library = system_folder + "ov_pat.pat";
    TPatternFillRec fill;
    fill.density = 2.345678;
    {
        form_driver driver([](QDialog& d) {
            auto& dialog = as<TPatternDlg>(d);
            EXPECT_NEAR(dialog.density_edit()->value(), 2.35, 1e-9);
            dialog.OkButtonClick();
            return d.result();
        });
        EXPECT_TRUE(show_pattern_dialog(library, fill, nullptr, QRect()));
    }
    // Exact equality is intended: reading the value back from the edit would give the rounded 2.35
    // and fail here.
    EXPECT_EQ(fill.density, 2.345678);
    {
        form_driver driver([](QDialog& d) {
            auto& dialog = as<TPatternDlg>(d);
            dialog.density_edit()->setValue(4.5);
            dialog.OkButtonClick();
            return d.result();
        });
        EXPECT_TRUE(show_pattern_dialog(library, fill, nullptr, QRect()));
    }
    EXPECT_EQ(fill.density, 4.5);
}

TEST(PatternDialog, AMissingLibraryIsReported)
{
    message_scope messages;
    form_driver driver([](QDialog& d) {
        EXPECT_FALSE(as<TPatternDlg>(d).has_library());
        EXPECT_FALSE(as<TPatternDlg>(d).OpenLibrary("/also/missing.pat"));
        return cancel(d);
    });
    std::string library = "/no/such/file.pat";
    TPatternFillRec fill;
    show_pattern_dialog(library, fill, nullptr, QRect());
    // The two messages differ in wording: the first comes from opening the dialog, the second from
    // the explicit OpenLibrary call. The extra parentheses stop the macro from splitting its
    // argument at the comma inside the braces.
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Pattern File [/no/such/file.pat] is missing.",
                                                          "Can't find the Pattern file [/also/missing.pat]"}));
    // The failed OpenLibrary call with another path must not replace the caller's library name.
    EXPECT_EQ(library, "/no/such/file.pat");
}

