// The typed cells of a datasheet: the pictures the painters leave in a
// cell rectangle, and what the editors write back after OK and Cancel.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "datasheet/ui/cell_pickers.h"
#include "plotwindow/ui/pattern_dialog.h"
#include "plotwindow/ui/symbol_dialog.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace {

using editor_test::form_driver;

// Gives the painters and editors a settings store that names the pattern, symbol and colour name
// tables, and turns a painted cell into an image whose pixels can be counted. SetUp swaps the
// global store out and TearDown swaps it back.
class CellPickers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global store is moved aside, not copied, so what a test writes never reaches the
        // settings of other tests.
        saved_ = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_string("TABLES", "PATTERN_TABLE", system_ + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", system_ + "ov_sym.sym");
        // Colour fields of line types and symbols read through the colour names.
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", system_ + "color_names.tab");
    }
    void TearDown() override
    {
        {
            // An unreadable library is reported through a posted event;
            // it is delivered here rather than in a later test's dialog.
            message_scope pending;
            QCoreApplication::processEvents();
        }
        // Goes back only after the pending events have run, so their handlers still see this
        // test's store.
        settings_store = std::move(saved_);
        test_env::reset_services();
    }
    // The cell text painted into a white 40 x 20 cell with a black pen.
    static QImage painted(void (*paint)(const std::string&, QPainter&, const QRect&), const std::string& cell)
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(Qt::black);
        paint(cell, p, QRect(0, 0, 40, 20));
        // Painting has to be finished before the image is handed to the caller.
        p.end();
        return image;
    }
    // Counts exact matches only; a pixel blended with its neighbour's colour is left out, so the
    // tests ask for a minimum and not for an exact number.
    static int pixels_of(const QImage& image, QColor colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
        return n;
    }
    // Measured against the white fill of painted(), so 0 means the painter left no visible mark.
    static int non_white(const QImage& image) { return image.width() * image.height() - pixels_of(image, Qt::white); }

    // Ends in a slash, so file names are appended directly. As a member initializer it is ready
    // before SetUp uses it.
    const std::string system_ = test_env::data_folder() + "/../../System/";
    std::unique_ptr<ini_store> saved_;
};

}  // namespace

TEST_F(CellPickers, AColourCellIsASwatchInsideItsRectangle)
{
    // Red sits in the low byte: 255 is 0x0000FF and gives red, while 16711680 is 0xFF0000 and
    // gives blue. The pixel (20, 10) is the middle of the 40 x 20 cell.
    const QImage red = painted(paint_color_cell, "255");
    EXPECT_EQ(red.pixelColor(20, 10), QColor(255, 0, 0));
    EXPECT_EQ(red.pixelColor(1, 1), QColor(Qt::black)) << "outlined with the canvas's pen, one pixel in";
    EXPECT_EQ(red.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(painted(paint_color_cell, "16711680").pixelColor(20, 10), QColor(0, 0, 255)) << "blue in the high byte";
    EXPECT_EQ(painted(paint_color_cell, "-5").pixelColor(20, 10), QColor(Qt::black)) << "a negative number is 0";
    EXPECT_EQ(painted(paint_color_cell, "abc").pixelColor(20, 10), QColor(Qt::black)) << "text that is no number is 0";
    EXPECT_EQ(non_white(painted(paint_color_cell, "")), 0) << "an empty cell draws nothing";
}

TEST_F(CellPickers, LinePatternAndSymbolCellsDrawTheirSamples)
{
    EXPECT_GT(pixels_of(painted(paint_line_type_cell, "0/1/255"), QColor(255, 0, 0)), 10);
    EXPECT_GT(pixels_of(painted(paint_pattern_cell, "2/2.5/255/0/1"), QColor(255, 0, 0)), 200) << "on its background";
    EXPECT_GT(pixels_of(painted(paint_symbol_cell, "5/255"), QColor(255, 0, 0)), 3) << "the symbol's colour";
    EXPECT_EQ(pixels_of(painted(paint_symbol_cell, "5"), QColor(255, 0, 0)), 0) << "a number alone is black";
    EXPECT_GT(non_white(painted(paint_symbol_cell, "5")), 3);
    for (auto paint : {paint_line_type_cell, paint_pattern_cell, paint_symbol_cell})
        EXPECT_EQ(non_white(painted(paint, "")), 0) << "an empty cell draws nothing";
}

TEST_F(CellPickers, AMissingLibraryDrawsNothing)
{
    settings_store->write_string("TABLES", "PATTERN_TABLE", "/no/such/file.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", "/no/such/file.sym");
    // The same cell texts do draw with the tables from SetUp, so a blank image here comes from the
    // missing files.
    EXPECT_EQ(non_white(painted(paint_pattern_cell, "2/2.5/255/0/1")), 0);
    EXPECT_EQ(non_white(painted(paint_symbol_cell, "5/255")), 0);
}

TEST_F(CellPickers, TheSymbolEditorWritesNumberAndColourOnOkOnly)
{
    // The leading zeros show whether the text was touched: a cell written back from the number 7
    // would lose them.
    std::string cell = "007";
    {
        // The driver has to exist before the editor is called, because its function works on the
        // dialog while edit_symbol_cell is still running.
        form_driver driver([](QDialog& d) {
            // A cast to a reference throws if some other dialog opens, so the wrong one cannot
            // pass unnoticed.
            auto& dialog = dynamic_cast<TSymbolDialog&>(d);
            EXPECT_EQ(dialog.current, 7);
            dialog.GridSelectCell(3);
            return editor_test::press_cancel(d);
        });
        EXPECT_FALSE(edit_symbol_cell(cell));
    }
    EXPECT_EQ(cell, "007") << "Cancel leaves the cell as it was";
    {
        form_driver driver([](QDialog& d) {
            auto& dialog = dynamic_cast<TSymbolDialog&>(d);
            dialog.GridSelectCell(3);
            dialog.set_colour(65280);
            return editor_test::press_ok(d);
        });
        EXPECT_TRUE(edit_symbol_cell(cell));
    }
    EXPECT_EQ(cell, "3/65280");
    EXPECT_EQ(read_setting_string("TABLES", "SYMBOL_TABLE"), system_ + "ov_sym.sym");
}

TEST_F(CellPickers, ThePatternEditorWritesTheCanonicalTextAndTheLibrary)
{
    std::string cell = "2/2.5/16777215/0/2";
    {
        form_driver driver([](QDialog& d) {
            dynamic_cast<TPatternDlg&>(d).GridSelectCell(5);
            return editor_test::press_ok(d);
        });
        QImage canvas(30, 20, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        EXPECT_TRUE(edit_pattern_cell(cell, &p, QRect(0, 0, 30, 20)));
        p.end();
        EXPECT_GT(non_white(canvas), 10) << "the chosen pattern is drawn into the cell at once";
    }
    // Only the number's prefix is compared as text; the fields are checked through parse_pattern,
    // where the thickness 2.5 of the old cell has become 2.
    EXPECT_EQ(cell.substr(0, 2), "5/");
    TPatternFillRec fill;
    parse_pattern(cell, fill);
    EXPECT_EQ(fill.number, 5);
    EXPECT_EQ(fill.thickness, 2);
    EXPECT_EQ(read_setting_string("TABLES", "PATTERN_TABLE"), system_ + "ov_pat.pat");
}

TEST_F(CellPickers, NoPickerOpensInBatchMode)
{
    // No form_driver is set up, so a dialog opened here would have nothing to close it. The flag
    // is global and is cleared right after the call; EXPECT_FALSE does not leave the test on
    // failure, so the reset is still reached.
    batch_mode = true;
    std::string cell = "007";
    EXPECT_FALSE(edit_color_cell(cell));
    batch_mode = false;
    EXPECT_EQ(cell, "007");
}
