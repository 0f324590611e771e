/*
 * Pins down how the real and integer edit controls filter keys, group digits, read and limit
 * values, and give up or take back the focus. The table tests call a free function with each case,
 * and several then repeat the case on a fresh control, so that a failure shows whether the rule or
 * its use in the control changed. A locale_scope is opened before a text is read or formatted,
 * because the expected texts depend on the separators. Beeps are counted by a beep_counter, and
 * the focus tests need a shown, active window and processed events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMenu>
#include <QVBoxLayout>
#include <memory>

#include "widgets/numeric_edits.h"
#include "tests/widgets/editor_test_support.h"

using editor_test::beep_counter;
using editor_test::locale_scope;
using editor_test::press_key;
using editor_test::type_text;

namespace {

// The decimal separator comes first and the thousand separator second. The two constants below are
// mirror images, so code that takes one separator for the other, or has one of them fixed, fails
// in at least one locale.
struct locale_case {
    const char* decimal;
    const char* thousand;
};
constexpr locale_case english{".", ","};
constexpr locale_case german{",", "."};

// A window with two edits, so that the focus can leave the first.
template <typename Edit>
struct focus_window {
    QWidget window;
    // Both edits are children of window, which deletes them. Members are initialised in the order
    // of their declaration, so window has to stay above the two pointers.
    Edit* edit = new Edit(&window);
    QLineEdit* other = new QLineEdit(&window);
    focus_window()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // A widget has the keyboard focus only while its window is active. The window is therefore
        // activated, and the events are processed, before the first edit asks for the focus.
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        edit->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }
    // Moves the focus on as the Tab key would. The second round of events lets work run that was
    // posted during the first, such as an edit taking the focus back.
    void leave_edit()
    {
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// The entries of the control's context menu that would change its text
// and can be chosen.
int enabled_editing_actions(QLineEdit& edit)
{
    // Qt hands the ownership of this menu to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    int n = 0;
    for (QAction* action : menu->actions()) {
        const QString name = action->text();
        if ((name.contains("Paste") || name.contains("Cut") || name.contains("Delete") || name.contains("Undo")) &&
            action->isEnabled())
            ++n;
    }
    return n;
}

} // namespace

// ---------------------------------------------------------------- key filter

TEST(NumericEditKeys, RealEditKeyFilterInTwoLocales)
{
    struct {
        locale_case locale;
        const char* text;
        // Control keys are written as their character codes, the same ones the typing tests send:
        // 8 is backspace, 3 is Ctrl+C, 22 is Ctrl+V, 24 is Ctrl+X and 13 is the carriage return.
        char32_t key;
        bool editor_enabled;
        bool valid;
    } cases[] = {
        // digits, signs and both separators pass whatever the text
        {english, "12", U'5', true, true},
        {english, "12", U'+', true, true},
        {english, "12", U'-', true, true},
        {english, "12", U'.', true, true},
        {english, "12", U',', true, true},
        {english, "1.5.", U'.', true, true},
        // any other key passes only when the text stays a number
        {english, "12", U'a', true, false},
        {english, "12", U'e', true, false},
        {english, "12", U';', true, false},
        {english, "12", U'\u00e9', true, false},
        {english, "12", U' ', true, true},
        // control keys pass, carriage return does not
        {english, "12", 8, true, true},
        {english, "12", 3, true, true},
        {english, "12", 22, true, true},
        {english, "12", 13, true, false},
        // a disabled editor lets only control keys other than backspace pass
        {english, "12", U'5', false, false},
        {english, "12", U'.', false, false},
        {english, "12", 8, false, false},
        {english, "12", 3, false, true},
        {english, "12", 24, false, true},
        // in a German locale the roles of comma and point swap, both pass
        {german, "12", U',', true, true},
        {german, "12", U'.', true, true},
        {german, "12", U'7', true, true},
        {german, "12", U'a', true, false},
        {german, "12", 13, true, false},
        {german, "12", U',', false, false},
        {german, "12", 3, false, true},
    };
    for (const auto& c : cases) {
        locale_scope locale(c.locale.decimal, c.locale.thousand);
        // The key is printed as a uint32_t because C++20 deletes the stream operator that would
        // write a char32_t to a narrow stream.
        EXPECT_EQ(real_edit_key_is_valid(c.text, c.key, c.editor_enabled), c.valid)
            << c.locale.decimal << " text " << c.text << " key " << static_cast<uint32_t>(c.key) << " enabled "
            << c.editor_enabled;
        TRealEdit edit;
        edit.setText(c.text);
        edit.SetEditorEnabled(c.editor_enabled);
        // The control has to reach the same verdict from its own text and its own enabled state,
        // which the free function gets as arguments.
        EXPECT_EQ(edit.IsValidChar(c.key), c.valid) << "control, key " << static_cast<uint32_t>(c.key);
    }
}

// This check is stricter than the one on leaving the control: "1,234.5" is refused here, while
// real_edit_exit accepts it in the table further down. A caller that wants to let grouped text
// through has to take the separators out first.
TEST(NumericEditKeys, RealEditTextCheckRefusesThousandSeparators)
{
    struct {
        locale_case locale;
        const char* text;
        bool valid;
    } cases[] = {
        {english, "1234.5", true},   {english, "-0.5", true},  {english, ".5", true},
        {english, "1e5", true},      {english, "1,234.5", false}, {english, "1234,5", false},
        {english, "", false},        {english, "-", false},    {english, "abc", false},
        {german, "1234,5", true},    {german, "1.234,5", false}, {german, "1234.5", false},
    };
    for (const auto& c : cases) {
        locale_scope locale(c.locale.decimal, c.locale.thousand);
        EXPECT_EQ(real_edit_text_is_valid(c.text), c.valid) << c.locale.decimal << " " << c.text;
    }
}

// The integer filter gets no text, so its verdict rests on the key, the enabled state and the
// locale. The thousand separator passes and the decimal separator does not, which is why comma and
// point change places between the two locales.
TEST(NumericEditKeys, IntegerEditKeyFilterInTwoLocales)
{
    struct {
        locale_case locale;
        char32_t key;
        bool editor_enabled;
        bool valid;
    } cases[] = {
        {english, U'0', true, true},  {english, U'9', true, true},  {english, U'-', true, true},
        {english, U'+', true, true},  {english, U',', true, true},  {english, U'.', true, false},
        {english, U'a', true, false}, {english, U' ', true, false}, {english, 8, true, true},
        {english, 3, true, true},     {english, 13, true, false},   {english, U'5', false, false},
        {english, 8, false, false},   {english, 3, false, true},    {german, U'.', true, true},
        {german, U',', true, false},  {german, U'4', true, true},   {german, U'.', false, false},
    };
    for (const auto& c : cases) {
        locale_scope locale(c.locale.decimal, c.locale.thousand);
        EXPECT_EQ(integer_edit_key_is_valid(c.key, c.editor_enabled), c.valid)
            << c.locale.decimal << " key " << static_cast<uint32_t>(c.key) << " enabled " << c.editor_enabled;
    }
}

// ---------------------------------------------------------------- grouping

TEST(NumericEditGrouping, RealTextsInTwoLocales)
{
    // Only the digits before the decimal separator are grouped. A whole number gains a decimal
    // part ("1234" becomes "1,234.0"), a trailing separator stays bare ("1234." becomes "1,234."),
    // and a text that begins with the separator gains a zero (".5" becomes ".50"). Texts with an
    // exponent come back unchanged, and blanks around the number are dropped.
    struct {
        locale_case locale;
        const char* text;
        const char* grouped;
    } cases[] = {
        {english, "1234567.891", "1,234,567.891"},
        {english, "-1234", "-1,234.0"},
        {english, "1234", "1,234.0"},
        {english, "123", "123.0"},
        {english, "123456", "123,456.0"},
        {english, "+1234.5", "+1,234.5"},
        {english, "0.0", "0.0"},
        {english, "1234.", "1,234."},
        {english, ".5", ".50"},
        {english, "-.5", "-.50"},
        {english, "0.000001234", "0.000001234"},
        {english, " 1234.5 ", "1,234.5"},
        {english, "1.5e10", "1.5e10"},
        {english, "12345E-3", "12345E-3"},
        {german, "1234567,891", "1.234.567,891"},
        {german, "-1234", "-1.234,0"},
        {german, ",5", ",50"},
        {german, "999", "999,0"},
    };
    for (const auto& c : cases) {
        locale_scope locale(c.locale.decimal, c.locale.thousand);
        EXPECT_EQ(group_real_text(c.text), c.grouped) << c.locale.decimal << " " << c.text;
    }
}

TEST(NumericEditGrouping, IntegerTextsInTwoLocales)
{
    struct {
        locale_case locale;
        // The 64-bit type also holds the magnitude of -2147483648, which does not fit an int32_t.
        // The sign must not count as a digit: "-123" stays as it is and does not become "-,123".
        int64_t value;
        const char* grouped;
    } cases[] = {
        {english, 0, "0"},
        {english, 100, "100"},
        {english, 1234, "1,234"},
        {english, 1234567, "1,234,567"},
        {english, -123, "-123"},
        {english, -1234, "-1,234"},
        {english, -100000, "-100,000"},
        {english, 2147483647, "2,147,483,647"},
        {english, -2147483648LL, "-2,147,483,648"},
        {german, 1234, "1.234"},
        {german, -1234567, "-1.234.567"},
    };
    for (const auto& c : cases) {
        locale_scope locale(c.locale.decimal, c.locale.thousand);
        EXPECT_EQ(group_integer_text(c.value), c.grouped) << c.locale.decimal << " " << c.value;
    }
}

// A real edit has two outcomes. A number, grouped correctly or not at all, is shown grouped and in
// silence; anything else becomes zero with a beep and a request for the focus. Beep and refocus go
// together here, so the table has one flag for both.
TEST(NumericEditGrouping, LeavingARealEditInTwoLocales)
{
    struct {
        locale_case locale;
        const char* typed;
        const char* shown;
        bool beep;
    } cases[] = {
        {english, "1234567.891", "1,234,567.891", false},
        {english, "-1234", "-1,234.0", false},
        {english, "1,234,567.891", "1,234,567.891", false},
        // separators that do not group in threes make no number (they
        // once read 123: "12,5" typed for 12.5 became 125)
        {english, "1,2,3", "0.0", true},
        {english, "12,5", "0.0", true},
        {english, "", "0.0", true},
        {english, "abc", "0.0", true},
        {english, "1.2.3", "0.0", true},
        {english, "-", "0.0", true},
        {german, "1234567,891", "1.234.567,891", false},
        {german, "1.234,5", "1.234,5", false},
        // the English form is no number here (it once read 1,2345)
        {german, "1,234.5", "0,0", true},
        {german, "12.5", "0,0", true},
        {german, "", "0,0", true},
    };
    for (const auto& c : cases) {
        locale_scope locale(c.locale.decimal, c.locale.thousand);
        const numeric_exit_result r = real_edit_exit(c.typed);
        EXPECT_EQ(r.text, c.shown) << c.locale.decimal << " " << c.typed;
        EXPECT_EQ(r.beep, c.beep) << c.typed;
        EXPECT_EQ(r.refocus, c.beep) << c.typed;

        beep_counter beeps;
        TRealEdit edit;
        edit.setText(c.typed);
        // DoExit is called directly, without a window or a focus change. The request for the focus
        // is checked above on the returned result, and in a real window by the focus tests.
        edit.DoExit();
        EXPECT_EQ(edit.text().toStdString(), c.shown) << "control, " << c.typed;
        EXPECT_EQ(beeps.count, c.beep ? 1 : 0) << "control, " << c.typed;
    }
}

// An integer edit has three outcomes. A value within the limits is grouped in silence; a value
// outside them is replaced by the nearer limit with a beep, but the focus may go; an empty text
// becomes the minimum, or 0 without limits, with a beep and a request for the focus. So 5000 with
// limits 1 to 2400 gives "2,400", beep true and refocus false.
TEST(NumericEditGrouping, LeavingAnIntegerEditInTwoLocales)
{
    struct {
        locale_case locale;
        int32_t min_value, max_value;
        const char* typed;
        const char* shown;
        bool beep;
        bool refocus;
    } cases[] = {
        {english, 1, 2400, "5000", "2,400", true, false},
        {english, 1, 2400, "0", "1", true, false},
        {english, 1, 2400, "1500", "1,500", false, false},
        {english, 1, 2400, "1,500", "1,500", false, false},
        {english, 1, 2400, "1,5,00", "1", false, false},
        {english, 1, 2400, "", "1", true, true},
        // a text that is no integer reads as the minimum, silently
        {english, 1, 2400, "abc", "1", false, false},
        {english, 1, 2400, "12.5", "1", false, false},
        // equal limits: no limit at all
        {english, 0, 0, "-99999", "-99,999", false, false},
        {english, 0, 0, "2000000000", "2,000,000,000", false, false},
        {english, 0, 0, "", "0", true, true},
        {english, -10, 10, "-11", "-10", true, false},
        {german, 0, 0, "1.234", "1.234", false, false},
        {german, 0, 0, "1234567", "1.234.567", false, false},
        {german, 1, 2400, "5.000", "2.400", true, false},
    };
    for (const auto& c : cases) {
        locale_scope locale(c.locale.decimal, c.locale.thousand);
        const numeric_exit_result r = integer_edit_exit(c.typed, c.min_value, c.max_value);
        EXPECT_EQ(r.text, c.shown) << c.locale.decimal << " " << c.typed;
        EXPECT_EQ(r.beep, c.beep) << c.typed;
        EXPECT_EQ(r.refocus, c.refocus) << c.typed;

        beep_counter beeps;
        TIntegerEdit edit;
        // A new integer edit has the limits 0 to 100, so both are set before the exit. With the
        // default maximum, the case "1500" would end as 100.
        edit.SetMinValue(c.min_value);
        edit.SetMaxValue(c.max_value);
        edit.setText(c.typed);
        edit.DoExit();
        EXPECT_EQ(edit.text().toStdString(), c.shown) << "control, " << c.typed;
        EXPECT_EQ(beeps.count, c.beep ? 1 : 0) << "control, " << c.typed;
    }
}

TEST(NumericEditGrouping, BothControlsReadBackTheirOwnGroupedTexts)
{
    for (const locale_case& l : {english, german}) {
        locale_scope locale(l.decimal, l.thousand);
        TIntegerEdit integer;
        // Equal limits switch limiting off. Without this the default range of 0 to 100 would
        // change both 1234 and -7654321.
        integer.SetMinValue(0);
        integer.SetMaxValue(0);
        integer.SetValue(1234);
        EXPECT_EQ(integer.text().toStdString(), std::string("1") + l.thousand + "234");
        EXPECT_EQ(integer.Value(), 1234) << l.decimal;
        integer.SetValue(-7654321);
        EXPECT_EQ(integer.Value(), -7654321) << l.decimal;

        TRealEdit real;
        real.SetValue(std::string("1234") + l.decimal + "5");
        EXPECT_EQ(real.text().toStdString(), std::string("1") + l.thousand + "234" + l.decimal + "5");
        // Value takes out the thousand separators but keeps the decimal separator of the locale,
        // so the German text "1.234,5" reads back as "1234,5" and not as "1234.5".
        EXPECT_EQ(real.Value(), std::string("1234") + l.decimal + "5") << l.decimal;
    }
}

// ---------------------------------------------------------------- values and limits

TEST(NumericEditValues, NewControlsShowZero)
{
    for (const locale_case& l : {english, german}) {
        locale_scope locale(l.decimal, l.thousand);
        // The controls are created inside the locale scope because their first text already uses
        // its decimal separator: "0.0" in English, "0,0" in German.
        TRealEdit real;
        EXPECT_EQ(real.text().toStdString(), std::string("0") + l.decimal + "0");
        EXPECT_TRUE(real.EditorEnabled());
        TIntegerEdit integer;
        EXPECT_EQ(integer.text(), "0");
        EXPECT_EQ(integer.MinValue(), 0);
        EXPECT_EQ(integer.MaxValue(), 100);
    }
}

TEST(NumericEditValues, RealValueWriteReplacesNonNumbersWithZero)
{
    // One control serves all the cases, so each write also has to replace what the case before it
    // left behind. No locale_scope is opened here; the expected texts assume English separators.
    TRealEdit edit;
    struct {
        const char* written;
        const char* shown;
        const char* value;
    } cases[] = {
        {"1,234.5", "1,234.5", "1234.5"},
        {"-98765", "-98,765.0", "-98765.0"},
        {"twelve", "0.0", "0.0"},
        {"", "0.0", "0.0"},
        {"2.5e-7", "2.5e-7", "2.5e-7"},
    };
    for (const auto& c : cases) {
        edit.SetValue(c.written);
        EXPECT_EQ(edit.text().toStdString(), c.shown) << c.written;
        EXPECT_EQ(edit.Value(), c.value) << c.written;
    }
    // Reading does not check: a bad text typed in comes back as it stands.
    edit.setText("1,2x");
    // Separators are taken out only where they stand in front of groups of three: "1,2x" keeps its
    // comma, while "1,234x" loses it although the text is still no number.
    EXPECT_EQ(edit.Value(), "1,2x");
    edit.setText("1,234x");
    EXPECT_EQ(edit.Value(), "1234x");
}

TEST(NumericEditValues, IntegerLimits)
{
    // A value that equals a limit does not count as corrected, so 1 and 2400 pass unchanged. The
    // case 7, 7 shows that any equal pair means no limit, not only 0, 0.
    struct {
        int32_t min_value, max_value, value, limited;
        bool corrected;
    } cases[] = {
        {1, 2400, 5000, 2400, true}, {1, 2400, 0, 1, true},       {1, 2400, 1, 1, false},
        {1, 2400, 2400, 2400, false}, {0, 0, -5, -5, false},       {0, 0, 123456, 123456, false},
        {7, 7, 3, 3, false},          {-50, -10, -60, -50, true},  {-50, -10, 0, -10, true},
    };
    for (const auto& c : cases) {
        const integer_limit_result r = limit_integer(c.value, c.min_value, c.max_value);
        EXPECT_EQ(r.value, c.limited) << c.min_value << ".." << c.max_value << " " << c.value;
        EXPECT_EQ(r.corrected, c.corrected) << c.value;
    }
}

TEST(NumericEditValues, IntegerValueWriteLimitsWithABeep)
{
    beep_counter beeps;
    TIntegerEdit edit;
    edit.SetMinValue(1);
    edit.SetMaxValue(2400);
    edit.SetValue(1234);
    EXPECT_EQ(edit.text(), "1,234");
    // The count also covers the setters above: raising the minimum to 1 while the control still
    // shows its initial 0 must not beep.
    EXPECT_EQ(beeps.count, 0);
    edit.SetValue(5000);
    EXPECT_EQ(edit.text(), "2,400");
    EXPECT_EQ(edit.Value(), 2400);
    EXPECT_EQ(beeps.count, 1);
    // A text that is no integer reads as the minimum.
    edit.setText("x");
    EXPECT_EQ(edit.Value(), 1);
}

TEST(NumericEditValues, MinimumHeightFollowsTheFont)
{
    // 4 border pixels + character height + the smaller height / 4 + 2.
    EXPECT_EQ(numeric_edit_minimum_height(16, 16), 26);
    // 4 + 20 + 12 / 4 + 2 = 29, as the second height is the smaller one. In the next case the
    // first is smaller and the division drops the remainder: 4 + 11 + 11 / 4 + 2 = 19.
    EXPECT_EQ(numeric_edit_minimum_height(20, 12), 29);
    EXPECT_EQ(numeric_edit_minimum_height(11, 16), 19);
    TIntegerEdit edit;
    QFont big = edit.font();
    big.setPixelSize(40);
    edit.setFont(big);
    // The control has to recompute its minimum height when its font changes. The application font
    // supplies the second height, so the expected value is derived from the fonts in use and not
    // written as a fixed number.
    const int h = QFontMetrics(big).height();
    EXPECT_EQ(edit.minimumHeight(),
              numeric_edit_minimum_height(h, QFontMetrics(QApplication::font()).height()));
}

// ---------------------------------------------------------------- typing

TEST(NumericEditTyping, ARefusedKeyBeepsAndChangesNothing)
{
    beep_counter beeps;
    TRealEdit edit;
    edit.setText("12");
    edit.setCursorPosition(2);
    type_text(&edit, "3");
    EXPECT_EQ(edit.text(), "123");
    type_text(&edit, "x");
    EXPECT_EQ(edit.text(), "123");
    EXPECT_EQ(beeps.count, 1);
    type_text(&edit, ".5");
    EXPECT_EQ(edit.text(), "123.5");

    TIntegerEdit integer;
    integer.setText("");
    // The keys are judged one at a time, so the point is dropped and the rest goes in as "-1,05".
    // Grouping is not checked while typing; that waits until the control is left.
    type_text(&integer, "-1,0.5");
    EXPECT_EQ(integer.text(), "-1,05");
    // The counter runs on from the real edit above: one beep for the "x" and one for the point.
    EXPECT_EQ(beeps.count, 2) << "the point is no integer key";
}

TEST(NumericEditTyping, ReturnIsLeftToTheDialog)
{
    beep_counter beeps;
    TRealEdit edit;
    int returns = 0;
    QObject::connect(&edit, &QLineEdit::returnPressed, [&] { ++returns; });
    // The key filter refuses character 13, yet this key must neither beep nor be swallowed:
    // returnPressed has to arrive exactly once.
    press_key(&edit, Qt::Key_Return, "\r");
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(beeps.count, 0);
}

TEST(NumericEditTyping, ADisabledEditorKeepsItsTextButTheProgramSetsIt)
{
    QApplication::clipboard()->setText("999");
    beep_counter beeps;
    for (bool integer : {false, true}) {
        std::unique_ptr<numeric_edit_base> edit;
        if (integer) edit = std::make_unique<TIntegerEdit>();
        else edit = std::make_unique<TRealEdit>();
        edit->setText("12");
        edit->SetEditorEnabled(false);
        edit->setCursorPosition(2);
        // Both passes of the loop share one counter, so each pass compares with the count at its
        // own start.
        const int before = beeps.count;
        type_text(edit.get(), "5");
        press_key(edit.get(), Qt::Key_Backspace, "\b");
        press_key(edit.get(), Qt::Key_Delete, QString(QChar(0x7f)));
        press_key(edit.get(), Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
        // Something has to be selected, or Ctrl+X would leave the text alone even in an enabled
        // editor.
        edit->selectAll();
        press_key(edit.get(), Qt::Key_X, QString(QChar(24)), Qt::ControlModifier);
        EXPECT_EQ(edit->text(), "12") << integer;
        // The context menu offers neither paste nor cut.
        EXPECT_EQ(enabled_editing_actions(*edit), 0);
        // Five keys are sent but only two beep: Delete, Ctrl+V and Ctrl+X are ignored in silence.
        // This fits the key filter, where backspace is the control key that a disabled editor
        // refuses.
        EXPECT_EQ(beeps.count - before, 2) << "the digit and backspace are refused";
        // Copying still works.
        QApplication::clipboard()->setText("999");
        edit->selectAll();
        press_key(edit.get(), Qt::Key_C, QString(QChar(3)), Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "12");
        // The next control needs "999" on the clipboard again: a paste that got through would then
        // show as "12999".
        QApplication::clipboard()->setText("999");
    }
    TRealEdit real;
    real.SetEditorEnabled(false);
    // Disabling the editor holds back the user, not the program: SetValue still writes, and groups
    // as usual.
    real.SetValue("4321.5");
    EXPECT_EQ(real.text(), "4,321.5");
    TIntegerEdit integer;
    integer.SetEditorEnabled(false);
    integer.SetValue(77);
    EXPECT_EQ(integer.text(), "77");
}

TEST(NumericEditTyping, PasteAndCutWorkWithTheEditorEnabled)
{
    QApplication::clipboard()->setText("999");
    TRealEdit edit;
    edit.setText("12");
    edit.setCursorPosition(2);
    press_key(&edit, Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
    // Pasted digits go in as they are, without grouping, just like typed ones.
    EXPECT_EQ(edit.text(), "12999");
    edit.selectAll();
    EXPECT_GE(enabled_editing_actions(edit), 2) << "paste and cut are offered";
    edit.SetReadOnly(true);
    edit.selectAll();
    press_key(&edit, Qt::Key_X, QString(QChar(24)), Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "12999") << "a read-only control is not cut";
    edit.SetReadOnly(false);
    EXPECT_FALSE(edit.isReadOnly());
    // Read-only and disabled are kept apart, and either one makes the control read-only for Qt.
    // Taking back SetReadOnly alone must therefore not open a disabled editor.
    edit.SetEditorEnabled(false);
    edit.SetReadOnly(false);
    EXPECT_TRUE(edit.isReadOnly()) << "the disabled editor still holds";
}

// ---------------------------------------------------------------- focus

TEST(NumericEditFocus, LeavingAnEmptyRealEditTakesTheFocusBack)
{
    beep_counter beeps;
    focus_window<TRealEdit> w;
    // Everything below depends on this: an edit that never had the focus cannot lose it, and its
    // exit handling would not run.
    ASSERT_TRUE(w.edit->hasFocus());
    w.edit->clear();
    w.leave_edit();
    EXPECT_EQ(w.edit->text(), "0.0");
    EXPECT_TRUE(w.edit->hasFocus());
    EXPECT_EQ(w.edit->selectedText(), "0.0");
    // Taking the focus back must not count as leaving again, so there is one beep and not two.
    EXPECT_EQ(beeps.count, 1);
}

TEST(NumericEditFocus, LeavingAValidRealEditGroupsItAndLetsGo)
{
    beep_counter beeps;
    focus_window<TRealEdit> w;
    w.edit->setText("1234567.891");
    w.leave_edit();
    EXPECT_EQ(w.edit->text(), "1,234,567.891");
    EXPECT_TRUE(w.other->hasFocus());
    EXPECT_EQ(beeps.count, 0);
}

TEST(NumericEditFocus, LeavingAnIntegerEditAboveItsLimitShowsTheLimit)
{
    beep_counter beeps;
    focus_window<TIntegerEdit> w;
    w.edit->SetMinValue(1);
    w.edit->SetMaxValue(2400);
    // The new edit shows "0", which has to go so that the typed digits alone make up the text.
    w.edit->clear();
    type_text(w.edit, "5000");
    w.leave_edit();
    EXPECT_EQ(w.edit->text(), "2,400");
    EXPECT_EQ(beeps.count, 1);
    EXPECT_TRUE(w.other->hasFocus()) << "a corrected value lets the focus go";

    w.edit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    w.edit->clear();
    w.leave_edit();
    EXPECT_EQ(w.edit->text(), "1");
    EXPECT_TRUE(w.edit->hasFocus()) << "an empty text keeps the focus";
    // One beep came from the limit above and one from the empty text.
    EXPECT_EQ(beeps.count, 2);
}

TEST(NumericEditFocus, EnteringSelectsAllTextUnlessAutoSelectIsOff)
{
    focus_window<TRealEdit> w;
    // Selecting happens on entering, so the focus has to be elsewhere first; focus_window starts
    // with it in the edit.
    w.other->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    w.edit->SetValue("42");
    w.edit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.edit->selectedText(), "42.0");

    w.leave_edit();
    w.edit->SetAutoSelect(false);
    // A selection left over from the first visit would hide the result, so it is removed before
    // the focus returns.
    w.edit->deselect();
    // The reason matters: QLineEdit selects its text by itself when the focus arrives by Tab. With
    // OtherFocusReason, the selection depends on the control's own setting.
    w.edit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.edit->selectedText(), "");
}
