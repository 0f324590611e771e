#pragma once
// Edit controls for real numbers (TRealEdit) and integers (TIntegerEdit)
// placed on many dialogs. They refuse keys that cannot belong to a
// number, show the number grouped with the locale's thousand separator
// once the user leaves them, and beep and take the focus back after a
// bad entry. With EditorEnabled false the keyboard cannot change them,
// while the program still sets their values.
//
// The text is the only storage: the value is read from it each time.
// The rules are plain functions below, so that they are tested without
// a window; the controls apply them.
#include <QLineEdit>
#include <cstdint>
#include <string>

// ---- Rules of the real edit ----

// The text converts to a real by the locale's rules (its decimal
// separator; a thousand separator makes it invalid).
bool real_edit_text_is_valid(const std::string& text);
// Whether the character key may go into a real edit holding text. The
// digits, '+', '-' and the two locale separators always may, so do the
// control keys but carriage return (13); any other key may when text with
// the key appended is a valid number. With the editor disabled, keys from
// 32 up and backspace (8) are refused as well.
bool real_edit_key_is_valid(const std::string& text, char32_t key, bool editor_enabled);
// A valid number text without thousand separators, grouped: the digits
// before the decimal separator get the thousand separator between groups
// of three; a text without decimal separator gets the separator and "0"
// appended, one that starts with it gets a "0" at its end. A leading sign
// stays in front. Blanks around the text are dropped; a text in exponent
// form is kept as it stands.
std::string group_real_text(const std::string& text);
// The text that writing value into a real edit shows: the thousand
// separators removed, "0.0" (in the locale's form) when that is no number,
// then grouped.
std::string real_edit_text_for_value(const std::string& value);
// "0" + the decimal separator + "0".
std::string real_edit_zero_text();

// ---- Rules of the integer edit ----

// Digits, '+', '-', the thousand separator and the control keys but
// carriage return; with the editor disabled keys from 32 up and
// backspace are refused.
bool integer_edit_key_is_valid(char32_t key, bool editor_enabled);
// The decimal text with the thousand separator between groups of three
// digits; a minus sign stands in front and is not counted.
std::string group_integer_text(int64_t value);
// The text's value: thousand separators removed, read as an integer;
// min_value when that fails.
int32_t integer_edit_read(const std::string& text, int32_t min_value);
// Limiting: no limit when min_value equals max_value; otherwise a value
// below min_value becomes min_value and one above max_value becomes
// max_value, and corrected says so.
struct integer_limit_result {
    int32_t value = 0;
    bool corrected = false;
};
integer_limit_result limit_integer(int32_t value, int32_t min_value, int32_t max_value);

// ---- Leaving a control ----

// What leaving a control with this text does: the text it then shows,
// whether the default beep sounds, and whether the focus goes back to the
// control with all its text selected.
struct numeric_exit_result {
    std::string text;
    bool beep = false;
    bool refocus = false;
};
numeric_exit_result real_edit_exit(const std::string& text);
numeric_exit_result integer_edit_exit(const std::string& text, int32_t min_value, int32_t max_value);

// The least height of the controls: 4 border heights (1 pixel each) +
// the font's character height + the smaller of that and the system
// font's character height divided by 4 + 2 pixels.
int numeric_edit_minimum_height(int font_height, int system_font_height);

// ---- The controls ----

// What the two controls share: the key filter, the editor switch, the
// selection on entering and the check on leaving.
class numeric_edit_base : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool EditorEnabled READ EditorEnabled WRITE SetEditorEnabled)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
public:
    explicit numeric_edit_base(QWidget* parent);

    bool EditorEnabled() const { return editor_enabled_; }
    void SetEditorEnabled(bool enabled);
    // The control's own read-only switch; the keyboard edits the text only
    // when the control is not read-only and its editor is enabled.
    bool ReadOnly() const { return read_only_; }
    void SetReadOnly(bool read_only);
    bool AutoSelect() const { return auto_select_; }
    void SetAutoSelect(bool auto_select) { auto_select_ = auto_select; }

    // Whether the character key may go on to the normal key handling.
    virtual bool IsValidChar(char32_t key) const = 0;
    // The check and correction when the user leaves the control.
    virtual void DoExit() = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Beeps, and when asked gives the focus back with all text selected
    // (once the focus change under way has ended).
    void signal_correction(bool beep, bool refocus);

private:
    void apply_editing_state();
    void update_minimum_height();

    bool editor_enabled_ = true;
    bool read_only_ = false;
    bool auto_select_ = true;
};

class TRealEdit : public numeric_edit_base {
    Q_OBJECT
    Q_PROPERTY(QString Value READ value_qstring WRITE set_value_qstring)
public:
    explicit TRealEdit(QWidget* parent = nullptr);

    // The text without thousand separators (not checked to be a number).
    std::string Value() const;
    // Sets the text from value: separators removed, 0.0 when it is no
    // number, grouped.
    void SetValue(const std::string& value);

    bool IsValidChar(char32_t key) const override;
    virtual bool IsValidText(const std::string& text) const;
    void DoExit() override;

private:
    QString value_qstring() const;
    void set_value_qstring(const QString& value);
};

class TIntegerEdit : public numeric_edit_base {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE SetValue)
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
public:
    explicit TIntegerEdit(QWidget* parent = nullptr);

    // The text read as an integer; MinValue when it is none.
    int32_t Value() const;
    // Limits n (with a beep when it had to be corrected), groups it and
    // shows it.
    void SetValue(int32_t n);

    int32_t MinValue() const { return min_value_; }
    void SetMinValue(int32_t value) { min_value_ = value; }
    int32_t MaxValue() const { return max_value_; }
    void SetMaxValue(int32_t value) { max_value_ = value; }

    bool IsValidChar(char32_t key) const override;
    void DoExit() override;

private:
    // Limits value; a correction shows the limit (ungrouped), selects it
    // and beeps.
    int32_t CheckValue(int32_t value);

    int32_t min_value_ = 0;
    int32_t max_value_ = 100;
};
