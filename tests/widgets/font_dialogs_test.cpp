/*
 * Checks the text form of 2D and 3D font records and the dialogs that edit it. An edit call parses
 * the text into a record, shows it in the controls, and writes the record back as text after OK or
 * Cancel. The drivers stand in for the modal run and act on the controls. Texts use the decimal
 * point and numeric colours, while the edit fields follow the locale. The fixture supplies the
 * colour-name table through the settings store, so it must be open before a name such as Red is
 * parsed.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "widgets/font_dialogs.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "tests/widgets/editor_test_support.h"
#include "tests/support/test_env.h"

using editor_test::form_driver;
using editor_test::locale_scope;
using editor_test::press_cancel;
using editor_test::press_ok;

namespace {

// A settings store whose colour-name table knows a few names.
struct FontDialog : ::testing::Test {
    // The store is opened after the user folder is renewed and before the table's path is written
    // to it. Each table line holds a name, a tab and the packed colour in decimal: Lime is 65280,
    // or 0x00FF00.
    void SetUp() override
    {
        batch_mode = false;
        test_env::fresh_user_folder();
        open_settings();
        const std::string table = user_folder + "color_names.tab";
        test_env::write_file(table, "Black\t0\r\nRed\t255\r\nLime\t65280\r\nWhite\t16777215\r\n");
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", table);
    }
    // Dropping the store keeps one test's table path out of the next test.
    void TearDown() override { settings_store.reset(); }
};

// Drivers receive a plain QDialog, and the cast fails the test when another kind of dialog was
// opened.
template <typename Dialog>
Dialog& as(QDialog& dialog)
{
    auto* d = dynamic_cast<Dialog*>(&dialog);
    EXPECT_NE(d, nullptr);
    return *d;
}

} // namespace

// ---------------------------------------------------------------- value texts

TEST_F(FontDialog, RecordsRoundTripThroughTheirTexts)
{
    // Heights are written with six decimals, and each one here fits in them, so the exact
    // comparison after the round trip holds.
    struct {
        const char* name;
        double height;
        int32_t colour, angle;
        const char* text;
    } cases[] = {
        {"Arial", 1.0, 0, 90, "Arial/1.000000/0/90"},
        {"Times New Roman", 0.123456, 16777215, -90, "Times New Roman/0.123456/16777215/-90"},
        {"Courier New", 250.5, 255, 45, "Courier New/250.500000/255/45"},
        {"Liberation Sans", 2.0, 65280, 0, "Liberation Sans/2.000000/65280/0"},
    };
    for (const auto& c : cases) {
        TFont2DRec font;
        font.name.set(c.name);
        font.height = c.height;
        font.colour = c.colour;
        font.angle = c.angle;
        EXPECT_EQ(font_2d_to_text(font), c.text);
        TFont2DRec back;
        parse_font_2d(font_2d_to_text(font), back);
        EXPECT_EQ(back.name.str(), c.name);
        EXPECT_EQ(back.height, c.height);
        EXPECT_EQ(back.colour, c.colour);
        EXPECT_EQ(back.angle, c.angle);
    }
    // The 3D text has three parts: name, whole-number size and colour, with no angle.
    TFont3DRec font3;
    font3.name.set("Liberation Serif");
    font3.size = 14;
    font3.colour = 8421504;
    EXPECT_EQ(font_3d_to_text(font3), "Liberation Serif/14/8421504");
    TFont3DRec back3;
    parse_font_3d(font_3d_to_text(font3), back3);
    EXPECT_EQ(back3.name.str(), "Liberation Serif");
    EXPECT_EQ(back3.size, 14);
    EXPECT_EQ(back3.colour, 8421504);
}

TEST(FontDialogText, HeightsUseThePointWhateverTheLocale)
{
    locale_scope german(",", ".");
    TFont2DRec font;
    // Only the height is set, so the rest of the expected text shows the record's defaults: Arial,
    // colour 0 and angle -90.
    font.height = 1234.5;
    EXPECT_EQ(font_2d_to_text(font), "Arial/1234.500000/0/-90");
}

// ---------------------------------------------------------------- 2D dialog

TEST_F(FontDialog, CancelRewritesTheTextInNormalForm)
{
    form_driver driver([](QDialog& d) {
        auto& dialog = as<TFont2DDialog>(d);
        dialog.Size2d->setText("9");
        return press_cancel(dialog);
    });
    std::string text = "Arial/1/Red/90";
    edit_font_2d(text);
    // Cancel drops the typed 9, but the text is still rewritten from the parsed record: 1 gains
    // its decimals and Red becomes 255. A caller cannot take a changed text as a sign of OK.
    EXPECT_EQ(text, "Arial/1.000000/255/90");
}

TEST_F(FontDialog, TwoDDialogShowsTheFontAndOkTakesTheControls)
{
    form_driver driver([](QDialog& d) {
        auto& dialog = as<TFont2DDialog>(d);
        EXPECT_EQ(dialog.windowTitle(), "Font");
        EXPECT_EQ(dialog.property("help_context").toInt(), 13588);
        EXPECT_TRUE(dialog.FontGroup->isHidden()) << "the 2D name is not edited";
        // The hidden group still carries the name. OK reads it back from this control, so it must
        // be filled even though the user cannot see it.
        EXPECT_EQ(dialog.FontName->currentText(), "Quenmark Plot");
        // The field shows two decimals: 2.456 appears as 2.46.
        EXPECT_EQ(dialog.Size2d->text(), "2.46");
        EXPECT_EQ(dialog.colour(), 65280);
        EXPECT_EQ(dialog.FontAngle->text(), "90");
        EXPECT_FALSE(dialog.AngleGroup->isHidden());
        dialog.Large->click();
        dialog.Diagonal->click();
        dialog.set_colour(0x123456);
        return press_ok(dialog);
    });
    std::string text = "Quenmark Plot/2.456/Lime/90";
    edit_font_2d(text);
    EXPECT_EQ(text, "Quenmark Plot/2.000000/1193046/45");
}

TEST_F(FontDialog, SizeAndAngleButtons)
{
    // The dialog is never shown, since click works on a hidden button. Vertical stands for 0 and
    // Horizontal for 90, and swapping them would turn the text of every font set this way.
    TFont2DDialog dialog;
    struct {
        QPushButton* button;
        QLineEdit* edit;
        const char* text;
    } cases[] = {
        {dialog.Small, dialog.Size2d, "0.5"},       {dialog.Medium, dialog.Size2d, "1.0"},
        {dialog.Large, dialog.Size2d, "2.0"},       {dialog.Vertical, dialog.FontAngle, "0"},
        {dialog.Diagonal, dialog.FontAngle, "45"},  {dialog.Horizontal, dialog.FontAngle, "90"},
    };
    for (const auto& c : cases) {
        c.button->click();
        EXPECT_EQ(c.edit->text(), c.text) << c.button->text().toStdString();
    }
}

TEST_F(FontDialog, ANegativeAngleHidesTheAngleGroupAndIsKept)
{
    form_driver driver([](QDialog& d) {
        auto& dialog = as<TFont2DDialog>(d);
        EXPECT_TRUE(dialog.AngleGroup->isHidden());
        dialog.Small->click();
        return press_ok(dialog);
    });
    // A negative angle takes the angle out of the user's hands: its group is hidden and -90 comes
    // back as it was, while the height still changes.
    std::string text = "Arial/1/0/-90";
    edit_font_2d(text);
    EXPECT_EQ(text, "Arial/0.500000/0/-90");
}

TEST_F(FontDialog, OkCutsTheNameAndMarksAHeightThatIsNoNumber)
{
    form_driver driver([](QDialog& d) {
        auto& dialog = as<TFont2DDialog>(d);
        // The name has 25 letters and is cut to 20, ending at T. A height that is no number
        // becomes undefined_value, but such an angle becomes 0.
        dialog.FontName->setEditText("ABCDEFGHIJKLMNOPQRSTUVWXY");
        dialog.Size2d->setText("tall");
        dialog.FontAngle->setText("steep");
        return press_ok(dialog);
    });
    std::string text = "Arial/1/0/90";
    edit_font_2d(text);
    TFont2DRec font;
    parse_font_2d(text, font);
    EXPECT_EQ(font.name.str(), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(font.height, undefined_value);
    EXPECT_EQ(font.angle, 0);
    // The 22 characters are the 20 of the name, the slash and the minus sign of the undefined
    // height.
    EXPECT_EQ(text.substr(0, 22), "ABCDEFGHIJKLMNOPQRST/-");
    EXPECT_EQ(text.substr(text.size() - 11), ".000000/0/0");
}

TEST_F(FontDialog, TwoDHeightsShowInTheLocaleAndGoBackWithThePoint)
{
    locale_scope german(",", ".");
    form_driver driver([](QDialog& d) {
        auto& dialog = as<TFont2DDialog>(d);
        EXPECT_EQ(dialog.Size2d->text(), "1,5");
        // The field takes the locale's thousand separator as well: "1.234,5" is read as 1234.5 and
        // stored with a point.
        dialog.Size2d->setText("1.234,5");
        return press_ok(dialog);
    });
    std::string text = "Arial/1.5/0/90";
    edit_font_2d(text);
    EXPECT_EQ(text, "Arial/1234.500000/0/90");
}

// ---------------------------------------------------------------- 3D dialog

TEST_F(FontDialog, ThreeDDialogCancelAndOk)
{
    // This driver lives to the end of the test, but each driver in the loop replaces its hook and
    // clears it afterwards. The cancel case must therefore run first.
    form_driver cancel([](QDialog& d) {
        auto& dialog = as<TFont3dDialog>(d);
        EXPECT_FALSE(dialog.FontName->isHidden());
        EXPECT_EQ(dialog.FontName->currentText(), "Arial");
        EXPECT_EQ(dialog.size3d->currentText(), "12");
        // The list holds every size from 4 to 36, which makes 33 entries.
        EXPECT_EQ(dialog.size3d->count(), 33);
        EXPECT_EQ(dialog.size3d->itemText(0), "4");
        EXPECT_EQ(dialog.size3d->itemText(32), "36");
        EXPECT_EQ(dialog.colour(), 255);
        dialog.size3d->setEditText("30");
        return press_cancel(dialog);
    });
    std::string text = "Arial/12/Red";
    edit_font_3d(text);
    EXPECT_EQ(text, "Arial/12/255");

    // A size that is no number becomes 0 here, unlike the 2D height. Typed sizes may lie outside
    // the list and contain thousand separators, so "1,000" gives 1000, and the name is again cut
    // to 20 characters.
    struct {
        const char* name;
        const char* size;
        const char* expected;
    } cases[] = {
        {"Liberation Serif", "18", "Liberation Serif/18/16777215"},
        {"Liberation Mono", "big", "Liberation Mono/0/16777215"},
        {"A name of twenty-five ch", "1,000", "A name of twenty-fiv/1000/16777215"},
    };
    for (const auto& c : cases) {
        form_driver ok([&](QDialog& d) {
            auto& dialog = as<TFont3dDialog>(d);
            dialog.FontName->setEditText(c.name);
            dialog.size3d->setEditText(c.size);
            dialog.set_colour(16777215);
            return press_ok(dialog);
        });
        std::string t = "Arial/12/Red";
        edit_font_3d(t);
        EXPECT_EQ(t, c.expected) << c.name;
    }
}

TEST_F(FontDialog, NoDialogWhereNobodyCanSeeIt)
{
    std::string text2 = "Arial/1/Red/90", text3 = "Arial/12/Red";
    edit_font_2d(text2);
    edit_font_3d(text3);
    // When no dialog can be shown the text is not even normalised: Red stays a name, whereas
    // Cancel would turn it into 255.
    EXPECT_EQ(text2, "Arial/1/Red/90");
    EXPECT_EQ(text3, "Arial/12/Red");
}
