/*
 * Opens the small popup editors with a scripted user and checks which value comes back after OK,
 * Cancel, a click or the mouse leaving. A test first puts a form_driver in scope and then calls an
 * edit_ or pick_ function with a variable; the driver hands the opened dialog to its handler,
 * which works the widgets and returns the dialog's result, and the function then writes the
 * variable or leaves it. Without a driver no form opens. What Cancel and leaving mean differs from
 * editor to editor, so most have a table of their own. The PopupEditorRules tests check the
 * arithmetic behind the forms without opening any.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSlider>
#include <QToolButton>

#include "commands/ui/popup_editors.h"
#include "commands/ui/ui_services.h"
#include "core/globals.h"
#include "tests/widgets/editor_test_support.h"
#include "tests/support/test_env.h"

using editor_test::beep_counter;
using editor_test::click_at;
using editor_test::form_driver;
using editor_test::locale_scope;
using editor_test::pointer_scope;
using editor_test::press_cancel;
using editor_test::press_key;
using editor_test::press_ok;
using close_kind = popup_editor_form::close_kind;

namespace {

// QRect's right() and bottom() are the last pixels inside the area, one less than left + width and
// top + height, so frames are compared with these edges without a correction.
QRect work_area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The mouse leaves the form to its left, or above it.
int leave_left(popup_editor_form& form)
{
    // The position is relative to the form: x = -3 is just outside its left edge while y = 10 is
    // level with it. The result is handed back because a driver's handler has to return it.
    form.MouseLeft({-3, 10});
    return form.result();
}
int leave_above(popup_editor_form& form)
{
    form.MouseLeft({10, -3});
    return form.result();
}

// Gives a handler its editor's real type, and so also checks that the function called opened that
// editor and no other.
template <typename Form>
Form& as(QDialog& dialog)
{
    auto* form = dynamic_cast<Form*>(&dialog);
    EXPECT_NE(form, nullptr);
    return *form;
}

// GoogleTest builds the fixture anew for each test, so the pointer starts at (100, 80) with no
// moves counted. batch_mode is a global, so it is set here instead of being taken as some earlier
// test left it.
struct PopupEditor : ::testing::Test {
    pointer_scope pointer{QPoint(100, 80)};
    void SetUp() override { batch_mode = false; }
};

} // namespace

// ---------------------------------------------------------------- placing

TEST(PopupEditorRules, FormsMoveIntoTheWorkArea)
{
    // Here the right and bottom edges are limits, not last pixels: a form at 1900 that is 200 wide
    // would end at 2100, so it moves to 1920 - 200 = 1720. The top is not limited in turn, which
    // is why the form of height 1200 ends at 1040 - 1200 = -160.
    const screen_rect area{0, 0, 1920, 1040};
    struct {
        int left, top, width, height;
        int left_after, top_after;
    } cases[] = {
        {100, 100, 200, 150, 100, 100},   // inside: stays
        {1900, 1000, 200, 150, 1720, 890}, // bottom-right corner: up and left
        {1720, 890, 200, 150, 1720, 890},  // touching both edges is inside
        {1721, 100, 200, 150, 1720, 100},
        {100, 1020, 200, 150, 100, 890},
        {50, 500, 200, 1200, 50, -160},    // taller than the area: its bottom comes inside
    };
    for (const auto& c : cases) {
        // Both are passed by reference and changed in place, so the case's own numbers are copied
        // first and stay available for the failure text.
        int left = c.left, top = c.top;
        keep_inside_work_area(left, top, c.width, c.height, area);
        EXPECT_EQ(left, c.left_after) << c.left << "," << c.top;
        EXPECT_EQ(top, c.top_after) << c.left << "," << c.top;
    }
}

TEST_F(PopupEditor, OpeningNearTheCornerMovesTheFormInsideAndThePointerOntoTheValue)
{
    const QRect area = work_area();
    // Five pixels from the corner there is no room for the form, so it has to be moved.
    pointer.position = area.bottomRight() - QPoint(5, 5);
    QRect frame;
    QPoint value_centre;
    bool focused = false;
    // Everything is measured inside the handler, while the form is still on the screen, and
    // compared after the editor has returned.
    form_driver driver([&](QDialog& d) {
        auto& form = as<TTinyAngleForm>(d);
        frame = form.frameGeometry();
        value_centre = form.ArrowAngle->mapToGlobal(form.ArrowAngle->rect().center());
        focused = form.focusWidget() == form.ArrowAngle;
        return press_cancel(form);
    });
    double angle = 10;
    edit_angle_value("Bearing", angle);
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();
    // The form moves only as far as it must, so its last row and column of pixels fall on those of
    // the area.
    EXPECT_EQ(frame.bottom(), area.bottom());
    EXPECT_EQ(frame.right(), area.right());
    EXPECT_EQ(pointer.last_move, value_centre);
    EXPECT_TRUE(focused);
}

// Unlike the angle editor, these two open with their corner exactly at the pointer, even where
// they reach past the work area.
TEST_F(PopupEditor, IntegerAndRealEditorsStayAtThePointer)
{
    const QRect area = work_area();
    pointer.position = area.bottomRight() - QPoint(5, 5);
    QPoint top_left;
    // One driver serves both calls, and its count shows that each editor really opened. Without
    // that the second comparison could pass on the position left by the first.
    form_driver driver([&](QDialog& d) {
        top_left = d.frameGeometry().topLeft();
        return press_cancel(d);
    });
    int32_t n = 1;
    edit_integer_value("N", false, 0, 10, n);
    EXPECT_EQ(top_left, pointer.position);
    double x = 1;
    edit_real_value("X", false, 2, 0, 1, x);
    EXPECT_EQ(top_left, pointer.position);
    EXPECT_EQ(driver.opened(), 2) << "both editors opened";
}

TEST_F(PopupEditor, NoFormWhereNobodyCanSeeIt)
{
    // No runner: the offscreen platform shows nothing and nothing changes.
    double angle = 12.345;
    edit_angle_value("A", angle);
    EXPECT_EQ(angle, 12.345);
    // Several of these values lie outside what the editor offers, such as 77 in 0 to 10 or column
    // 3 with a single titled column, and must still come back as they were.
    int32_t meridian = -9, column = 3, integer = 77, type_id = 4;
    edit_central_meridian(meridian);
    pick_data_column("C", column, {"", "a"});
    edit_integer_value("I", true, 0, 10, integer);
    pick_data_track("T", 1, type_id);
    EXPECT_EQ(meridian, -9);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(integer, 77);
    EXPECT_EQ(type_id, 4);
    // An opened real editor that is cancelled gives back the number as shown, here 1.23. That all
    // five decimals survive shows that the value never went through a form.
    double real = 1.23456;
    edit_real_value("R", true, 2, 0, 10, real);
    EXPECT_EQ(real, 1.23456);
    std::string text = "as it was", font = "Liberation Sans";
    edit_string_value("S", text);
    pick_font_name(font);
    EXPECT_EQ(text, "as it was");
    EXPECT_EQ(font, "Liberation Sans");
}

// ---------------------------------------------------------------- angle

TEST(PopupEditorRules, BearingArrowLines)
{
    // Image 110 wide: centre 55, radius 54; barbs 2 long at +-30 degrees
    // from the reverse direction, coordinates rounded half to even.
    struct {
        double angle;
        // The angle is a bearing, clockwise from the top, and y grows downwards: 0 points from the
        // centre (55, 55) up to (55, 1), and 90 points right to (109, 55).
        line_segment shaft, barb1, barb2;
    } cases[] = {
        {0, {55, 55, 55, 1}, {55, 1, 56, 3}, {55, 1, 54, 3}},
        {90, {55, 55, 109, 55}, {109, 55, 107, 56}, {109, 55, 107, 54}},
        {180, {55, 55, 55, 109}, {55, 109, 54, 107}, {55, 109, 56, 107}},
        {45, {55, 55, 93, 17}, {93, 17, 92, 19}, {93, 17, 91, 18}},
    };
    // At 45 degrees the tip is 55 + 54 * 0.707 = 93.18 across and 16.82 down, rounded to (93, 17).
    // The barbs are measured from this rounded tip: the first ends at 93 - 0.52 = 92.48, so 92.
    // From the unrounded tip it would be 92.66 and give 93, so the order of rounding shows in the
    // picture.
    for (const auto& c : cases) {
        const auto lines = bearing_arrow_lines(110, c.angle);
        const line_segment expected[3] = {c.shaft, c.barb1, c.barb2};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(lines[i].x1, expected[i].x1) << c.angle << " line " << i;
            EXPECT_EQ(lines[i].y1, expected[i].y1) << c.angle << " line " << i;
            EXPECT_EQ(lines[i].x2, expected[i].x2) << c.angle << " line " << i;
            EXPECT_EQ(lines[i].y2, expected[i].y2) << c.angle << " line " << i;
        }
    }
}

// A step is one degree, and `limited` tells that it was cut short: 359.5 + 1 passes 360 and is
// limited, while 359 + 1 lands on 360 and is not. At 360 a further step up changes nothing but is
// still limited.
TEST(PopupEditorRules, SpinningStopsAtZeroAndThreeSixty)
{
    struct {
        double angle;
        int direction;
        double result;
        bool limited;
    } cases[] = {
        {10, 1, 11, false}, {10, -1, 9, false},   {359.5, 1, 360, true}, {360, 1, 360, true},
        {359, 1, 360, false}, {0.4, -1, 0, true}, {0, -1, 0, true},      {1, -1, 0, false},
    };
    for (const auto& c : cases) {
        // Set back for each case, so that a true left by the case before can't pass for this one's
        // answer.
        bool limited = false;
        EXPECT_EQ(spin_angle(c.angle, c.direction, limited), c.result) << c.angle << " " << c.direction;
        EXPECT_EQ(limited, c.limited) << c.angle << " " << c.direction;
    }
}

// Only OK changes the angle, and text that is not a number then gives undefined_value. Cancel and
// leaving to the left both keep 45.678 with all its decimals, although the form shows two.
TEST_F(PopupEditor, AngleEditorReturnRules)
{
    struct {
        std::function<int(TTinyAngleForm&)> close;
        double expected;
    } cases[] = {
        {[](TTinyAngleForm& f) { f.ArrowAngle->setText("123.5"); return press_ok(f); }, 123.5},
        {[](TTinyAngleForm& f) { f.ArrowAngle->setText("north"); return press_ok(f); }, undefined_value},
        {[](TTinyAngleForm& f) { f.ArrowAngle->setText("123.5"); return press_cancel(f); }, 45.678},
        {[](TTinyAngleForm& f) { f.ArrowAngle->setText("123.5"); return leave_left(f); }, 45.678},
    };
    for (const auto& c : cases) {
        form_driver driver([&](QDialog& d) { return c.close(as<TTinyAngleForm>(d)); });
        double angle = 45.678;
        edit_angle_value("Bearing", angle);
        EXPECT_EQ(angle, c.expected);
    }
}

TEST_F(PopupEditor, AngleEditorShowsTwoDecimalsAndSpinsWithOne)
{
    beep_counter beeps;
    form_driver driver([&](QDialog& d) {
        auto& f = as<TTinyAngleForm>(d);
        EXPECT_EQ(f.ArrowAngle->text(), "359.68");
        // The arrow is drawn at a whole degree: 359.678 is drawn at 360 while the text keeps two
        // decimals.
        EXPECT_EQ(f.drawn_angle(), 360);
        EXPECT_FALSE(f.ArrowImage->pixmap().isNull());
        // 359.68 + 1 passes 360, so the value stops there with the first beep. The step down to
        // 359 is a full one and silent; from 0.5 the step is cut at 0 and beeps again.
        f.SpinUp->click();
        EXPECT_EQ(f.ArrowAngle->text(), "360.0");
        EXPECT_EQ(beeps.count, 1);
        f.SpinDown->click();
        EXPECT_EQ(f.ArrowAngle->text(), "359.0");
        EXPECT_EQ(f.drawn_angle(), 359);
        f.ArrowAngle->setText("0.5");
        f.SpinDown->click();
        EXPECT_EQ(f.ArrowAngle->text(), "0.0");
        EXPECT_EQ(beeps.count, 2);
        // Leaving to the right or below keeps the form open.
        f.MouseLeft({f.width() + 5, 10});
        // y = -5 lies above the top edge, and the angle editor stays open there. The real editor
        // closes on such a move.
        f.MouseLeft({10, -5});
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.closed_by(), close_kind::none);
        return press_ok(f);
    });
    double angle = 359.678;
    edit_angle_value("Bearing", angle);
    // OK reads the text as the last spin left it, "0.0", and nothing of the opening value remains.
    EXPECT_EQ(angle, 0.0);
}

// ---------------------------------------------------------------- central meridian

TEST(PopupEditorRules, CentralMeridianItemsHoldTheMeridianInTheirFirstFourCharacters)
{
    const std::vector<std::string> items = central_meridian_items();
    ASSERT_EQ(items.size(), 60u);
    // Each zone is 6 degrees wide and its meridian lies in the middle: zone 29 runs from -12 to
    // -6, and 6 * 29 - 183 = -9.
    for (int n = 1; n <= 60; ++n) {
        const std::string& item = items[n - 1];
        EXPECT_EQ(meridian_of_item(item), 6 * n - 183) << item;
        char zone[16];
        std::snprintf(zone, sizeof zone, "[ZONE %02d:", n);
        EXPECT_NE(item.find(zone), std::string::npos) << item;
        // The numbers are padded to one width, so the bracket stands in the same place in each
        // item and the first four characters can be read as the meridian.
        EXPECT_EQ(item.find('['), items[0].find('[')) << "aligned: " << item;
    }
    EXPECT_EQ(items[0], "-177  [ZONE 01: -180 to -174]");
    EXPECT_EQ(items[28], "  -9  [ZONE 29:  -12 to   -6]");
    EXPECT_EQ(items[59], " 177  [ZONE 60:  174 to  180]");
}

// The starting value 1234 is no zone's meridian, so the box opens with that text and no zone
// chosen, and OK alone keeps it. Typing over a chosen zone undoes the choice: "21" is the meridian
// of zone 34, yet the value stays 1234.
TEST_F(PopupEditor, CentralMeridianEditorReturnsOnlyAChosenZone)
{
    struct {
        std::function<int(TTinyCMForm&)> close;
        int32_t expected;
    } cases[] = {
        {[](TTinyCMForm& f) { return press_ok(f); }, 1234},
        {[](TTinyCMForm& f) { f.CentralMeridian->setCurrentIndex(28); return press_ok(f); }, -9},
        {[](TTinyCMForm& f) { f.CentralMeridian->setCurrentIndex(59); return press_ok(f); }, 177},
        {[](TTinyCMForm& f) { f.CentralMeridian->setCurrentIndex(28); return press_cancel(f); }, 1234},
        {[](TTinyCMForm& f) { f.CentralMeridian->setCurrentIndex(28); return leave_left(f); }, 1234},
        {[](TTinyCMForm& f) {
             f.CentralMeridian->setCurrentIndex(28);
             f.CentralMeridian->setEditText("21");
             return press_ok(f);
         },
         1234},
    };
    for (const auto& c : cases) {
        form_driver driver([&](QDialog& d) {
            auto& f = as<TTinyCMForm>(d);
            // Shown with a thousands separator and fully selected, so that typing replaces it.
            EXPECT_EQ(f.CentralMeridian->currentText(), "1,234");
            EXPECT_EQ(f.CentralMeridian->lineEdit()->selectedText(), "1,234");
            return c.close(f);
        });
        int32_t meridian = 1234;
        edit_central_meridian(meridian);
        EXPECT_EQ(meridian, c.expected);
    }
}

// ---------------------------------------------------------------- data column

TEST(PopupEditorRules, ColumnCountIsTheLastTitledColumn)
{
    // Title 0 belongs to the row heading and is not counted. The count is the number of the last
    // column with a title: X is 1, Y is 2 and Z is 5, so blanks between titles count and blanks
    // after the last do not.
    struct {
        std::vector<std::string> titles;
        int count;
    } cases[] = {
        {{}, 0},
        {{"row"}, 0},
        {{"row", "", ""}, 0},
        {{"", "X", "Y", "", "", "Z", "", ""}, 5},
        {{"", "only"}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(data_column_count(c.titles), c.count) << c.titles.size();
    // Title 149 is the last one here, so without the limit the count would be 149.
    std::vector<std::string> wide(150, "t");
    EXPECT_EQ(data_column_count(wide), 99) << "columns above 99 are not offered";
}

TEST_F(PopupEditor, ColumnEditorListsTitlesAndReturnsTheClickedColumn)
{
    const std::vector<std::string> titles = {"", "X", "Y", "", "", "Z", "", ""};
    // List rows start at 0 and columns at 1, so a click on row 3 gives column 4 and column 2 opens
    // with row 1 selected. Column 0 has no row, so nothing is selected and Cancel leaves it at 0.
    struct {
        int32_t column;
        int selected_row;
        int click_row;  // -1: Cancel
        int32_t expected;
    } cases[] = {
        {2, 1, 3, 4},
        {5, 4, 0, 1},
        {8, -1, 4, 5},   // above the last titled column: none selected
        {0, -1, -1, 0},
        {2, 1, -1, 2},
    };
    for (const auto& c : cases) {
        form_driver driver([&](QDialog& d) {
            auto& f = as<TTinyColumnForm>(d);
            EXPECT_EQ(f.ListBox->count(), 5);
            EXPECT_EQ(f.ListBox->item(0)->text(), "X");
            // An untitled column keeps its blank row. Leaving it out would shift the rows below it
            // and return the wrong column for them.
            EXPECT_EQ(f.ListBox->item(2)->text(), "");
            EXPECT_EQ(f.ListBox->item(4)->text(), "Z");
            const auto selected = f.ListBox->selectedItems();
            EXPECT_EQ(selected.isEmpty() ? -1 : f.ListBox->row(selected.front()), c.selected_row) << c.column;
            // The form reaches down to the bottom of the work area.
            EXPECT_EQ(f.frameGeometry().bottom(), work_area().bottom());
            if (c.click_row < 0) return press_cancel(f);
            // visualItemRect is measured in the viewport, so the click has to go there and not to
            // the list box itself.
            click_at(f.ListBox->viewport(), f.ListBox->visualItemRect(f.ListBox->item(c.click_row)).center());
            EXPECT_FALSE(f.isVisible()) << "a click closes the form at once";
            // The click has already closed the form, so its result is read as it stands and no
            // button is pressed.
            return f.result();
        });
        int32_t column = c.column;
        pick_data_column("Data Column", column, titles);
        EXPECT_EQ(column, c.expected) << c.column;
    }
}

// ---------------------------------------------------------------- font name

TEST_F(PopupEditor, FontNameEditorKeepsTheNameAndStaysWhenTheMouseLeaves)
{
    form_driver driver([&](QDialog& d) {
        auto& f = as<TTinyFontNameForm>(d);
        EXPECT_EQ(f.FontName->currentText(), "Quenmark Display");
        // A move to the left closes the angle editor, but this form ignores it and goes on until a
        // button is pressed.
        f.MouseLeft({-5, 5});
        EXPECT_TRUE(f.isVisible());
        const QRect area = work_area();
        // A pixel of difference is allowed, because the centre of an even width is rounded.
        EXPECT_LE(std::abs(f.frameGeometry().center().x() - area.center().x()), 1);
        return press_ok(f);
    });
    std::string name = "Quenmark Display";
    pick_font_name(name);
    EXPECT_EQ(name, "Quenmark Display");

    form_driver cancelled([&](QDialog& d) {
        as<TTinyFontNameForm>(d).FontName->setEditText("Liberation Serif");
        return press_cancel(d);
    });
    pick_font_name(name);
    EXPECT_EQ(name, "Quenmark Display") << "Cancel keeps the name";

    // The newest driver answers, although the two before it are still in scope; otherwise the name
    // could not change below.
    form_driver chosen([&](QDialog& d) {
        as<TTinyFontNameForm>(d).FontName->setEditText("Liberation Serif");
        return press_ok(d);
    });
    pick_font_name(name);
    EXPECT_EQ(name, "Liberation Serif");
}

// ---------------------------------------------------------------- integer

TEST(PopupEditorRules, TrackBarTickFrequency)
{
    // Only the distance between the ends counts, in either order: 100 to 0 behaves like 0 to 100.
    // The limits belong to the finer step, so 10 has ticks of 1 and 11 has ticks of 2. Above 1000
    // the step is 250, and a range without length still gives 1 and not 0.
    struct {
        int minimum, maximum, ticks;
    } cases[] = {
        {0, 10, 1},   {0, 11, 2},    {0, 20, 2},     {0, 21, 5},      {0, 50, 5},     {0, 51, 10},
        {0, 100, 10}, {0, 101, 20},  {0, 201, 50},   {0, 500, 50},    {0, 501, 100},  {0, 1000, 100},
        {0, 1001, 250}, {100, 0, 10}, {-600, 0, 100}, {5, 5, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(track_bar_tick_frequency(c.minimum, c.maximum), c.ticks) << c.minimum << ".." << c.maximum;
}

// The bar runs from 0 to 100, while the value starts at 1234: the range limits the bar and not the
// number. Text that can't be read gives 0, where the real editor gives undefined_value.
TEST_F(PopupEditor, IntegerEditorReturnRules)
{
    struct {
        std::function<int(TTinyIntegerForm&)> close;
        int32_t expected;
    } cases[] = {
        {[](TTinyIntegerForm& f) { f.Variable->setText("99"); return press_ok(f); }, 99},
        // typed values are not limited to the range
        {[](TTinyIntegerForm& f) { f.Variable->setText("5,000"); return press_ok(f); }, 5000},
        {[](TTinyIntegerForm& f) { f.Variable->setText("lots"); return press_ok(f); }, 0},
        // Cancel gives the value as it was shown on opening
        {[](TTinyIntegerForm& f) { f.Variable->setText("99"); return press_cancel(f); }, 1234},
        // leaving keeps what was typed
        {[](TTinyIntegerForm& f) { f.Variable->setText("77"); return leave_left(f); }, 77},
        {[](TTinyIntegerForm& f) { f.TrackBar->setValue(40); return press_ok(f); }, 40},
    };
    for (const auto& c : cases) {
        form_driver driver([&](QDialog& d) {
            auto& f = as<TTinyIntegerForm>(d);
            EXPECT_EQ(f.Variable->text(), "1,234");
            EXPECT_EQ(f.Variable->selectedText(), "1,234");
            return c.close(f);
        });
        int32_t value = 1234;
        // The second argument asks for the track bar; the two numbers after it are its ends.
        edit_integer_value("Count", true, 0, 100, value);
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(PopupEditor, IntegerEditorTrackBar)
{
    int with_bar = 0, without_bar = 0;
    form_driver driver([&](QDialog& d) {
        auto& f = as<TTinyIntegerForm>(d);
        // The same handler meets both forms and tells them apart by the hidden bar: the first call
        // asks for one and the second does not.
        if (f.TrackBar->isHidden()) {
            without_bar = f.height();
            return press_cancel(f);
        }
        with_bar = f.height();
        EXPECT_EQ(f.TrackBar->minimum(), 0);
        EXPECT_EQ(f.TrackBar->maximum(), 100);
        EXPECT_EQ(f.TrackBar->tickInterval(), 10);
        EXPECT_EQ(f.TrackBar->value(), 30);
        EXPECT_EQ(f.Variable->text(), "30");
        // Moving the bar rewrites the text, and OK takes the text, so 65 comes back.
        f.TrackBar->setValue(65);
        EXPECT_EQ(f.Variable->text(), "65");
        EXPECT_EQ(f.windowTitle(), "Size");
        return press_ok(f);
    });
    int32_t value = 30;
    edit_integer_value("Size", true, 0, 100, value);
    EXPECT_EQ(value, 65);
    edit_integer_value("Size", false, 0, 100, value);
    // without_bar starts at 0 and would be smaller than with_bar even if the second form had never
    // opened, so it has to be shown to be set.
    EXPECT_GT(without_bar, 0);
    EXPECT_LT(without_bar, with_bar) << "a hidden track bar takes no room";
}

// ---------------------------------------------------------------- real

TEST(PopupEditorRules, RealTrackBarPositions)
{
    // The position is the value's share of the range times 10, with halves rounded to even: 25 of
    // 100 is 2.5 and gives 2, 35 is 3.5 and gives 4. Values outside stop at the ends, even one so
    // large that multiplying by 10 would overflow. A range without length gives 0 instead of
    // dividing by it, and a reversed one works: 3 between 10 and 0 is 7.
    struct {
        double value, low, high;
        int position;
    } cases[] = {
        {50, 0, 100, 5}, {0, 0, 100, 0},   {100, 0, 100, 10}, {-10, 0, 100, 0}, {1000, 0, 100, 10},
        {25, 0, 100, 2}, {35, 0, 100, 4},  {7, 5, 5, 0},      {-1.7e308, 0, 1, 0}, {3, 10, 0, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(real_track_position(c.value, c.low, c.high, 0, 10), c.position) << c.value << " " << c.low;
    // The way back from the bar to a number: 3 of 10 between -1 and 1 is -1 + 0.3 * 2 = -0.4.
    EXPECT_DOUBLE_EQ(real_track_value(7, 0, 100, 0, 10), 70.0);
    EXPECT_DOUBLE_EQ(real_track_value(3, -1, 1, 0, 10), -0.4);
}

// The editor opens with two decimals, and Cancel gives back the number as shown, so 1.23456 comes
// back as 1.23. Leaving to the left or above keeps what was typed, as OK does.
TEST_F(PopupEditor, RealEditorReturnRules)
{
    struct {
        std::function<int(TTinyRealForm&)> close;
        double expected;
    } cases[] = {
        {[](TTinyRealForm& f) { f.Variable->setText("2.5"); return press_ok(f); }, 2.5},
        {[](TTinyRealForm& f) { f.Variable->setText("x"); return press_ok(f); }, undefined_value},
        {[](TTinyRealForm& f) { f.Variable->setText("2.5"); return press_cancel(f); }, 1.23},
        {[](TTinyRealForm& f) { f.Variable->setText("2.5"); return leave_left(f); }, 2.5},
        {[](TTinyRealForm& f) { f.Variable->setText("3.5"); return leave_above(f); }, 3.5},
        {[](TTinyRealForm& f) { f.TrackBar->setValue(7); return press_ok(f); }, 7.0},
    };
    for (const auto& c : cases) {
        form_driver driver([&](QDialog& d) {
            auto& f = as<TTinyRealForm>(d);
            EXPECT_EQ(f.Variable->text(), "1.23");
            // 1.23 on a bar for 0 to 10 rounds to position 1. Setting the bar does not turn the
            // text into 1.0.
            EXPECT_EQ(f.TrackBar->value(), 1);
            return c.close(f);
        });
        double value = 1.23456;
        edit_real_value("Factor", true, 2, 0, 10, value);
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(PopupEditor, RealEditorTrackBarAtTheMiddleAndInTheLocalesForm)
{
    // Decimal comma and thousands point, in force before the editor opens because the text is
    // formatted then.
    locale_scope german(",", ".");
    form_driver driver([&](QDialog& d) {
        auto& f = as<TTinyRealForm>(d);
        EXPECT_FALSE(f.TrackBarPanel->isHidden());
        EXPECT_EQ(f.TrackBar->value(), 5) << "50 between 0 and 100";
        // The call allows three decimals, but 50 is shown with one.
        EXPECT_EQ(f.Variable->text(), "50,0") << "placing the bar leaves the text";
        f.TrackBar->setValue(8);
        EXPECT_EQ(f.Variable->text(), "80,0");
        // Read with the locale's signs this is 1234.5, which lies above the bar's end of 100 and
        // is accepted. The move to the right after it must not close the form.
        f.Variable->setText("1.234,5");
        f.MouseLeft({f.width() + 3, 5});
        EXPECT_TRUE(f.isVisible());
        return press_ok(f);
    });
    double value = 50;
    edit_real_value("Percent", true, 3, 0, 100, value);
    EXPECT_EQ(value, 1234.5);
}

// ---------------------------------------------------------------- string

TEST_F(PopupEditor, StringEditorReturnsItsTextHoweverItCloses)
{
    const std::function<int(QDialog&)> closes[] = {
        [](QDialog& f) { return press_ok(f); },
        [](QDialog& f) { return press_cancel(f); },
        [](QDialog& f) { return leave_left(as<TTinyStringForm>(f)); },
    };
    for (const auto& close : closes) {
        form_driver driver([&](QDialog& d) {
            auto& f = as<TTinyStringForm>(d);
            EXPECT_EQ(f.Variable->text(), "old text");
            EXPECT_EQ(f.Variable->selectedText(), "old text");
            // The title bar's close button is left out, which leaves the ways of closing listed
            // above.
            EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
            f.Variable->setText("new text");
            return close(f);
        });
        std::string value = "old text";
        edit_string_value("Title", value);
        EXPECT_EQ(value, "new text");
    }
}

// ---------------------------------------------------------------- data type

TEST_F(PopupEditor, DataTypeEditorReturnRules)
{
    std::vector<int> kinds_asked;
    // The hook refers to the local kinds_asked, so it has to be emptied before this test returns.
    commands_ui_hooks().data_types = [&](int kind) {
        kinds_asked.push_back(kind);
        if (kind == 1) return std::vector<data_type_record>{{3, "Gamma"}, {7, "Lithology"}, {9, "Porosity"}};
        return std::vector<data_type_record>{{11, "Water level"}, {12, "Sample"}};
    };
    // Kind 1 offers the ids 3, 7 and 9, so id 7 opens on row 1. A right click chooses and closes
    // at once, as in the second case, where row 2 gives 9. Id 42 is not in the list, so nothing is
    // selected and Enter replaces it by -1.
    struct {
        int kind;
        int32_t current;
        int selected_row;
        std::function<int(TI_TrackForm&)> close;
        int32_t expected;
    } cases[] = {
        {1, 7, 1, [](TI_TrackForm& f) { press_key(f.ListBox, Qt::Key_Return, "\r"); return f.result(); }, 7},
        {1, 7, 1,
         [](TI_TrackForm& f) {
             click_at(f.ListBox->viewport(), f.ListBox->visualItemRect(f.ListBox->item(2)).center(), Qt::RightButton);
             return f.result();
         },
         9},
        {2, 12, 1, [](TI_TrackForm& f) { f.ListBox->setCurrentRow(0); return press_ok(f); }, 11},
        // no type selected: OK gives -1
        {1, 42, -1, [](TI_TrackForm& f) { press_key(f.ListBox, Qt::Key_Enter, "\r"); return f.result(); }, -1},
        {1, 7, 1, [](TI_TrackForm& f) { f.ListBox->setCurrentRow(0); return press_cancel(f); }, 7},
        {1, 7, 1, [](TI_TrackForm& f) { f.ListBox->setCurrentRow(0); return leave_left(f); }, 7},
    };
    for (const auto& c : cases) {
        form_driver driver([&](QDialog& d) {
            auto& f = as<TI_TrackForm>(d);
            const auto selected = f.ListBox->selectedItems();
            EXPECT_EQ(selected.isEmpty() ? -1 : f.ListBox->row(selected.front()), c.selected_row) << c.current;
            // The form ends 40 pixels above the bottom of the whole screen, not of the work area.
            // The + 1 turns QRect's last pixel into the edge on both sides.
            EXPECT_EQ(f.frameGeometry().bottom() + 1,
                      QGuiApplication::primaryScreen()->geometry().bottom() + 1 - 40);
            EXPECT_TRUE(f.ListBox->hasFocus() || f.focusWidget() == f.ListBox);
            return c.close(f);
        });
        int32_t id = c.current;
        pick_data_track("Data type", c.kind, id);
        EXPECT_EQ(id, c.expected) << c.kind << " " << c.current;
    }
    EXPECT_EQ(kinds_asked.front(), 1);
    // The third case is the first of kind 2, so this place also shows that the list was asked for
    // once in each of the cases before it.
    EXPECT_EQ(kinds_asked[2], 2);
    EXPECT_EQ(pointer.moves, 0) << "the data type editor leaves the pointer alone";
    commands_ui_hooks().data_types = {};
}

// Names are compared with their case. Where two records share a name the first one wins, so
// "Gamma" gives 4 and the id 15 can't be reached by name.
TEST_F(PopupEditor, DataTypeNamesAreFoundFromTheFirstRecord)
{
    const std::vector<data_type_record> records = {{4, "Gamma"}, {8, "Resistivity"}, {15, "Gamma"}};
    EXPECT_EQ(data_type_id_of_name(records, "Gamma"), 4);
    EXPECT_EQ(data_type_id_of_name(records, "Resistivity"), 8);
    EXPECT_EQ(data_type_id_of_name(records, "gamma"), -1);
    // Until the borehole database installs its lists they are empty.
    commands_ui_hooks().data_types = {};
    EXPECT_TRUE(data_types_of_kind(1).empty());
    form_driver driver([&](QDialog& d) {
        EXPECT_EQ(as<TI_TrackForm>(d).ListBox->count(), 0);
        return press_ok(d);
    });
    int32_t id = 5;
    // With an empty list nothing can be selected, so OK replaces the old id 5 by -1.
    pick_data_track("Data type", 2, id);
    EXPECT_EQ(id, -1);
}

// ---------------------------------------------------------------- list file

TEST_F(PopupEditor, FileListEditorOffersTheLinesOfItsFile)
{
    const std::string folder = test_env::make_folder("list_files");
    const std::string file = folder + "/units.txt";
    test_env::write_file(file, "metres\r\nfeet\r\n\r\nfathoms\r\n");
    std::vector<std::string> entries;
    ASSERT_TRUE(read_list_file_entries(file, entries));
    // The CR LF ends are removed and the blank line stays as an entry of its own, so "fathoms" is
    // entry 3. The line end after the last entry adds no fifth.
    EXPECT_EQ(entries, (std::vector<std::string>{"metres", "feet", "", "fathoms"}));
    EXPECT_EQ(list_entry_to_select(entries, "fathoms"), 3);
    // A value that is not in the list selects the first entry; -1 comes back only for an empty
    // list.
    EXPECT_EQ(list_entry_to_select(entries, "cubits"), 0);
    EXPECT_EQ(list_entry_to_select({}, "x"), -1);

    // The value returned is the entry shown, however the form closes. So "cubits" turns into
    // "metres" though nothing was picked, and Cancel still returns the "fathoms" chosen before it.
    struct {
        const char* current;
        const char* shown;
        std::function<int(TUniformFPickForm&)> close;
        const char* expected;
    } cases[] = {
        {"feet", "feet", [](TUniformFPickForm& f) { return press_ok(f); }, "feet"},
        {"cubits", "metres", [](TUniformFPickForm& f) { return press_ok(f); }, "metres"},
        {"feet", "feet", [](TUniformFPickForm& f) { f.Variable->setCurrentIndex(3); return leave_left(f); }, "fathoms"},
        {"feet", "feet", [](TUniformFPickForm& f) { f.Variable->setCurrentIndex(3); return press_cancel(f); }, "fathoms"},
    };
    for (const auto& c : cases) {
        form_driver driver([&](QDialog& d) {
            auto& f = as<TUniformFPickForm>(d);
            EXPECT_EQ(f.Variable->count(), 4);
            EXPECT_EQ(f.Variable->maxVisibleItems(), 10);
            EXPECT_EQ(f.Variable->currentText().toStdString(), c.shown);
            EXPECT_EQ(pointer.last_move, f.Variable->mapToGlobal(f.Variable->rect().center()));
            return c.close(f);
        });
        std::string value = c.current;
        pick_file_uniform(file, "Units", value);
        EXPECT_EQ(value, c.expected) << c.current;
    }
}

// The error is shown once and the form opens all the same with an empty list. OK then returns the
// empty text, so the old value "metres" is lost.
TEST_F(PopupEditor, AMissingListFileIsReportedAndGivesAnEmptyValue)
{
    message_scope messages;
    const std::string file = test_env::home() + "/no_such_list.txt";
    form_driver driver([&](QDialog& d) {
        EXPECT_EQ(as<TUniformFPickForm>(d).Variable->count(), 0);
        return press_ok(d);
    });
    std::string value = "metres";
    pick_file_uniform(file, "Units", value);
    EXPECT_EQ(value, "");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].first, dialog_kind::error);
    EXPECT_EQ(messages.messages[0].second, "Error: Unable to open " + file + " file.");
}
