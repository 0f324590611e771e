#include "widgets/numeric_edits.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

#include "widgets/editor_platform.h"
#include "core/number_text.h"

namespace {

std::string utf8_of(char32_t key)
{
    return QString::fromUcs4(&key, 1).toUtf8().toStdString();
}

bool is_sign_or_digit(char32_t key) { return key == '+' || key == '-' || (key >= '0' && key <= '9'); }

// With the editor disabled only the control keys other than backspace
// pass (the clipboard copy key among them).
bool refused_by_disabled_editor(char32_t key, bool editor_enabled)
{
    return !editor_enabled && (key >= 32 || key == 8);
}

// The real edit's key rule with its text check passed in (a control may
// override the check).
template <typename TextCheck>
bool real_key_rule(const std::string& text, char32_t key, bool editor_enabled, const TextCheck& text_is_valid)
{
    const locale_separators& seps = current_locale_separators();
    const std::string k = utf8_of(key);
    bool valid;
    if (is_sign_or_digit(key) || k == seps.decimal || k == seps.thousand) valid = true;
    else if (key < 32 && key != 13) valid = true;
    else valid = text_is_valid(text + k);
    return valid && !refused_by_disabled_editor(key, editor_enabled);
}

std::string trimmed_blanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Digits with the thousand separator between groups of three from the right.
std::string group_digit_run(const std::string& digits)
{
    const std::string& separator = current_locale_separators().thousand;
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// The character a key gives to the key filter, as the desktop's character
// message would carry it; 0 for keys that give none. Return and Enter
// are the dialog's keys (they press the default button) and never reach
// the filter; Delete and the movement keys give no character.
char32_t character_of_key(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Escape:
        return 27;
    default:
        break;
    }
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
        // Control with a letter gives the letter's control code.
        if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
            return static_cast<char32_t>(event.key() - Qt::Key_A + 1);
        return 0;
    }
    const QList<uint> characters = event.text().toUcs4();
    return characters.isEmpty() ? 0 : static_cast<char32_t>(characters.front());
}

} // namespace

// ---------------------------------------------------------------- rules

bool real_edit_text_is_valid(const std::string& text)
{
    const std::string& thousand = current_locale_separators().thousand;
    if (!thousand.empty() && text.find(thousand) != std::string::npos) return false;
    double value = 0.0;
    return try_str_to_real(text, value);
}

bool real_edit_key_is_valid(const std::string& text, char32_t key, bool editor_enabled)
{
    return real_key_rule(text, key, editor_enabled, real_edit_text_is_valid);
}

std::string group_real_text(const std::string& text)
{
    std::string rest = trimmed_blanks(text);
    // Exponent forms come only from the program; their mantissa is short
    // and a decimal separator appended after the exponent would spoil them.
    if (rest.find_first_of("eE") != std::string::npos) return rest;
    std::string sign;
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
        sign = rest.substr(0, 1);
        rest.erase(0, 1);
    }
    const std::string& decimal = current_locale_separators().decimal;
    const size_t point = rest.find(decimal);
    if (point == 0) return sign + rest + "0";
    if (point == std::string::npos) return sign + group_digit_run(rest) + decimal + "0";
    return sign + group_digit_run(rest.substr(0, point)) + rest.substr(point);
}

std::string real_edit_zero_text() { return "0" + current_locale_separators().decimal + "0"; }

std::string real_edit_text_for_value(const std::string& value)
{
    std::string plain = remove_thousand_separators(value);
    if (!real_edit_text_is_valid(plain)) plain = real_edit_zero_text();
    return group_real_text(plain);
}

bool integer_edit_key_is_valid(char32_t key, bool editor_enabled)
{
    const bool valid = is_sign_or_digit(key) || utf8_of(key) == current_locale_separators().thousand ||
                       (key < 32 && key != 13);
    return valid && !refused_by_disabled_editor(key, editor_enabled);
}

std::string group_integer_text(int64_t value)
{
    std::string digits = std::to_string(value);
    std::string sign;
    if (value < 0) {
        sign = "-";
        digits.erase(0, 1);
    }
    return sign + group_digit_run(digits);
}

int32_t integer_edit_read(const std::string& text, int32_t min_value)
{
    return str_to_int_def(remove_thousand_separators(text), min_value);
}

integer_limit_result limit_integer(int32_t value, int32_t min_value, int32_t max_value)
{
    if (min_value == max_value) return {value, false};
    if (value < min_value) return {min_value, true};
    if (value > max_value) return {max_value, true};
    return {value, false};
}

numeric_exit_result real_edit_exit(const std::string& text)
{
    const std::string value = remove_thousand_separators(text);
    if (!text.empty() && real_edit_text_is_valid(value)) return {real_edit_text_for_value(value), false, false};
    return {real_edit_text_for_value(value), true, true};
}

numeric_exit_result integer_edit_exit(const std::string& text, int32_t min_value, int32_t max_value)
{
    if (text.empty()) {
        const integer_limit_result limited = limit_integer(min_value, min_value, max_value);
        return {group_integer_text(limited.value), true, true};
    }
    const integer_limit_result limited = limit_integer(integer_edit_read(text, min_value), min_value, max_value);
    // A correction shows the limit first; the text is then read again.
    const std::string shown = limited.corrected ? std::to_string(limited.value) : text;
    if (integer_edit_read(shown, min_value) == limited.value)
        return {group_integer_text(limited.value), limited.corrected, false};
    return {shown, limited.corrected, false};
}

int numeric_edit_minimum_height(int font_height, int system_font_height)
{
    const int border = 1;
    return 4 * border + font_height + std::min(font_height, system_font_height) / 4 + 2;
}

// ---------------------------------------------------------------- base

numeric_edit_base::numeric_edit_base(QWidget* parent) : QLineEdit(parent)
{
    // Every character arrives as a key press and passes the filter.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    update_minimum_height();
}

void numeric_edit_base::SetEditorEnabled(bool enabled)
{
    editor_enabled_ = enabled;
    apply_editing_state();
}

void numeric_edit_base::SetReadOnly(bool read_only)
{
    read_only_ = read_only;
    apply_editing_state();
}

// The keyboard, paste, cut and drops change the text only when both
// switches allow it; the program's own writes always do.
void numeric_edit_base::apply_editing_state() { setReadOnly(read_only_ || !editor_enabled_); }

void numeric_edit_base::keyPressEvent(QKeyEvent* event)
{
    const char32_t key = character_of_key(*event);
    if (key != 0 && !IsValidChar(key)) {
        event->accept();
        default_beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void numeric_edit_base::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (auto_select_ && event->reason() != Qt::MouseFocusReason &&
        !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void numeric_edit_base::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a popup taking the focus does not leave the
    // control: it is still the focus of its own window.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    DoExit();
}

void numeric_edit_base::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) update_minimum_height();
}

void numeric_edit_base::update_minimum_height()
{
    setMinimumHeight(numeric_edit_minimum_height(QFontMetrics(font()).height(),
                                                 QFontMetrics(QApplication::font()).height()));
}

void numeric_edit_base::signal_correction(bool beep, bool refocus)
{
    if (refocus) {
        selectAll();
        // The focus is on its way elsewhere; it is taken back after.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
    }
    if (beep) default_beep();
}

// ---------------------------------------------------------------- TRealEdit

TRealEdit::TRealEdit(QWidget* parent) : numeric_edit_base(parent) { SetValue(real_edit_zero_text()); }

std::string TRealEdit::Value() const { return remove_thousand_separators(text().toStdString()); }

void TRealEdit::SetValue(const std::string& value) { setText(QString::fromStdString(real_edit_text_for_value(value))); }

bool TRealEdit::IsValidChar(char32_t key) const
{
    return real_key_rule(text().toStdString(), key, EditorEnabled(),
                         [this](const std::string& t) { return IsValidText(t); });
}

bool TRealEdit::IsValidText(const std::string& text) const { return real_edit_text_is_valid(text); }

void TRealEdit::DoExit()
{
    const numeric_exit_result exit = real_edit_exit(text().toStdString());
    setText(QString::fromStdString(exit.text));
    signal_correction(exit.beep, exit.refocus);
}

QString TRealEdit::value_qstring() const { return QString::fromStdString(Value()); }

void TRealEdit::set_value_qstring(const QString& value) { SetValue(value.toStdString()); }

// ---------------------------------------------------------------- TIntegerEdit

TIntegerEdit::TIntegerEdit(QWidget* parent) : numeric_edit_base(parent) { setText("0"); }

int32_t TIntegerEdit::Value() const { return integer_edit_read(text().toStdString(), min_value_); }

int32_t TIntegerEdit::CheckValue(int32_t value)
{
    const integer_limit_result limited = limit_integer(value, min_value_, max_value_);
    if (limited.corrected) {
        setText(QString::number(limited.value));
        selectAll();
        default_beep();
    }
    return limited.value;
}

void TIntegerEdit::SetValue(int32_t n) { setText(QString::fromStdString(group_integer_text(CheckValue(n)))); }

bool TIntegerEdit::IsValidChar(char32_t key) const { return integer_edit_key_is_valid(key, EditorEnabled()); }

void TIntegerEdit::DoExit()
{
    const numeric_exit_result exit = integer_edit_exit(text().toStdString(), min_value_, max_value_);
    setText(QString::fromStdString(exit.text));
    signal_correction(exit.beep, exit.refocus);
}
