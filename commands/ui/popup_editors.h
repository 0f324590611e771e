#pragma once
// The small modal forms that the option trees open to edit one value:
// an angle, a UTM central meridian, a datasheet column, a font name, an
// integer, a real, a text, an interval- or point-data type, and an entry
// of a list file. Each opening function takes the value by reference and
// leaves the result in it; what comes back depends on how the form was
// closed (OK, Cancel, or the mouse leaving it), as each function says.
//
// The forms open at the mouse pointer. Where nobody can see a window
// (batch mode, the offscreen platform) no form is shown and the value
// stays as it was (see editor_platform.h).
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QToolButton;

// ---- Opening functions ----

// OK: the edit's text read as a real (the undefined value when it is no
// number); Cancel or leaving: unchanged.
void edit_angle_value(const std::string& caption, double& angle);
// OK with a zone chosen from the list: its central meridian; otherwise
// unchanged.
void edit_central_meridian(int32_t& meridian);
// title_row is row 0 of the datasheet grid (column 0 first). Clicking a
// column title gives its column number at once; otherwise unchanged.
void pick_data_column(const std::string& caption, int32_t& column, const std::vector<std::string>& title_row);
// OK: the font combo's text; Cancel: unchanged.
void pick_font_name(std::string& font_name);
// OK or leaving: the edit's text read as an integer (0 when it is none);
// Cancel: the text shown on opening, read the same way.
void edit_integer_value(const std::string& caption, bool show_track_bar, int32_t minimum, int32_t maximum,
                        int32_t& value);
// OK or leaving: the edit's text read as a real (the undefined value when
// it is no number); Cancel: the text shown on opening, read the same way.
void edit_real_value(const std::string& caption, bool show_track_bar, int decimals, double low, double high,
                     double& value);
// The edit's text, however the form closes.
void edit_string_value(const std::string& caption, std::string& value);
// kind 1 lists the interval data types, kind 2 the point data types.
// Enter or a mouse press in the list: the id of the selected type (-1
// when none is selected); otherwise unchanged.
void pick_data_track(const std::string& caption, int kind, int32_t& type_id);
// The entry chosen from the lines of list_file (empty when there is
// none), however the form closes. A missing file is reported.
void pick_file_uniform(const std::string& list_file, const std::string& caption, std::string& value);

// ---- The data types of the borehole database ----

struct data_type_record {
    int32_t id = 0;
    std::string name;
};
// The interval (kind 1) or point (kind 2) data types in the order of the
// database's query. The borehole database installs the source as
// commands_ui_hooks().data_types (commands/ui/ui_services.h); until then
// the lists are empty.
std::vector<data_type_record> data_types_of_kind(int kind);
// The id of the first record named name; -1 when there is none.
int32_t data_type_id_of_name(const std::vector<data_type_record>& records, const std::string& name);

// ---- Rules of the editors, for use without a window ----

// Top-left corner of a form (frame rectangle) moved up until its bottom
// is inside the work area, then left until its right edge is.
struct screen_rect {
    int left = 0, top = 0, width = 0, height = 0;
};
void keep_inside_work_area(int& left, int& top, int width, int height, const screen_rect& work_area);

// The three lines of the bearing arrow in an image of this width: the
// shaft from the centre to the tip, then the two barbs.
struct line_segment {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
std::array<line_segment, 3> bearing_arrow_lines(int image_width, double bearing_degrees);
// Spinning the angle: one degree up or down, kept within 0 to 360;
// limited says the end was reached (the editor beeps).
double spin_angle(double angle, int direction, bool& limited);

// The 60 zones' list items; the first four characters of each hold the
// zone's central meridian 6n - 183.
std::vector<std::string> central_meridian_items();
// The central meridian of a list item (0 when it has none).
int32_t meridian_of_item(const std::string& item);

// The highest column number from 1 to 99 whose title is not empty; 0
// when none is.
int data_column_count(const std::vector<std::string>& title_row);

// The track bar's tick frequency for the range minimum to maximum.
int track_bar_tick_frequency(int minimum, int maximum);
// The real editor's track bar position of value between low and high,
// limited to the bar's ends; the bar's minimum when low equals high.
int real_track_position(double value, double low, double high, int track_min, int track_max);
// The value a track bar position stands for.
double real_track_value(int position, double low, double high, int track_min, int track_max);

// The lines of a list file, each one entry; false when the file cannot
// be read.
bool read_list_file_entries(const std::string& list_file, std::vector<std::string>& entries);
// The entry to select: value's index when it is an entry, else 0; -1 for
// an empty list.
int list_entry_to_select(const std::vector<std::string>& entries, const std::string& value);

// ---- The forms ----

// What the editors share: closing by OK, Cancel or the mouse leaving;
// keeping inside the work area; the pointer and focus on the value
// control as the form shows.
class popup_editor_form : public QDialog {
    Q_OBJECT
public:
    enum class close_kind { none, ok, cancel, mouse_leave };
    close_kind closed_by() const { return closed_by_; }

    // The mouse left the form at this point (form coordinates).
    void MouseLeft(const QPoint& position);

    void done(int result) override;

protected:
    explicit popup_editor_form(QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The editor's own work as it shows, before it is placed.
    virtual void FormShow() {}

    QWidget* value_control_ = nullptr;
    bool keep_inside_work_area_ = true;
    bool close_on_leaving_left_ = true;
    bool close_on_leaving_above_ = false;
    bool move_pointer_ = true;
    bool focus_value_control_ = true;
    bool select_value_text_ = false;

    // OK and Cancel buttons as the forms caption them.
    QPushButton* make_ok_button();
    QPushButton* make_cancel_button();

private:
    close_kind closed_by_ = close_kind::none;
};

class TTinyAngleForm : public popup_editor_form {
    Q_OBJECT
public:
    explicit TTinyAngleForm(QWidget* parent = nullptr);
    double angle = 0.0;
    QLabel* ArrowImage = nullptr;
    QLineEdit* ArrowAngle = nullptr;
    QToolButton* SpinUp = nullptr;
    QToolButton* SpinDown = nullptr;
    void SpinUpClick();
    void SpinDownClick();
    // The angle the arrow shows, in whole degrees.
    int drawn_angle() const { return drawn_angle_; }

protected:
    void FormShow() override;

private:
    void spin(int direction);
    void draw_arrow();
    int drawn_angle_ = 0;
};

class TTinyCMForm : public popup_editor_form {
    Q_OBJECT
public:
    explicit TTinyCMForm(QWidget* parent = nullptr);
    int32_t meridian = 0;
    QComboBox* CentralMeridian = nullptr;
    // The meridian of the selected zone; false when none is selected.
    bool selected_meridian(int32_t& value) const;

protected:
    void FormShow() override;
};

class TTinyColumnForm : public popup_editor_form {
    Q_OBJECT
public:
    TTinyColumnForm(const std::vector<std::string>& title_row, QWidget* parent = nullptr);
    int32_t column = 0;
    QListWidget* ListBox = nullptr;

protected:
    void FormShow() override;

private:
    std::vector<std::string> title_row_;
};

class TTinyFontNameForm : public popup_editor_form {
    Q_OBJECT
public:
    explicit TTinyFontNameForm(QWidget* parent = nullptr);
    std::string font_name;
    QFontComboBox* FontName = nullptr;

protected:
    void FormShow() override;
};

class TTinyIntegerForm : public popup_editor_form {
    Q_OBJECT
public:
    TTinyIntegerForm(bool show_track_bar, int32_t minimum, int32_t maximum, QWidget* parent = nullptr);
    int32_t value = 0;
    QLineEdit* Variable = nullptr;
    QSlider* TrackBar = nullptr;
    // The edit's text as the form opened.
    const std::string& text_on_opening() const { return opening_text_; }

protected:
    void FormShow() override;

private:
    bool show_track_bar_;
    int32_t minimum_, maximum_;
    std::string opening_text_;
};

class TTinyRealForm : public popup_editor_form {
    Q_OBJECT
public:
    TTinyRealForm(bool show_track_bar, int decimals, double low, double high, QWidget* parent = nullptr);
    double value = 0.0;
    QLineEdit* Variable = nullptr;
    QWidget* TrackBarPanel = nullptr;
    QSlider* TrackBar = nullptr;
    const std::string& text_on_opening() const { return opening_text_; }

protected:
    void FormShow() override;

private:
    bool show_track_bar_;
    int decimals_;
    double low_, high_;
    bool placing_bar_ = false;
    std::string opening_text_;
};

class TTinyStringForm : public popup_editor_form {
    Q_OBJECT
public:
    explicit TTinyStringForm(QWidget* parent = nullptr);
    std::string value;
    QLineEdit* Variable = nullptr;

protected:
    void FormShow() override;
};

class TI_TrackForm : public popup_editor_form {
    Q_OBJECT
public:
    TI_TrackForm(std::vector<data_type_record> records, QWidget* parent = nullptr);
    int32_t type_id = 0;
    QListWidget* ListBox = nullptr;
    // The id of the selected item's type; -1 when none is selected.
    int32_t selected_type_id() const;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<data_type_record> records_;
};

class TUniformFPickForm : public popup_editor_form {
    Q_OBJECT
public:
    TUniformFPickForm(const std::string& list_file, QWidget* parent = nullptr);
    std::string value;
    QComboBox* Variable = nullptr;
    // The selected entry; empty when there is none.
    std::string selected_entry() const;

protected:
    void FormShow() override;

private:
    std::string list_file_;
};
