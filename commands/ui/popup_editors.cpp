/*
 * Small modal forms that edit one value each, with the free functions that open them and the
 * widget-free rules they use. An edit_ or pick_ function builds its form, copies the value in,
 * runs it with run_modal_form and then decides from closed_by() whether and how to write the value
 * back. The base form does the common work: showEvent calls the form's FormShow to load the
 * controls and then settles position, pointer, focus and selection, while done records how the
 * form was closed. What counts as keeping the value differs: some forms need OK, the number forms
 * discard an edit only on cancel, and the string and list-file forms take their control's content
 * however they close.
 */
#include "commands/ui/popup_editors.h"

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "widgets/editor_platform.h"
#include "widgets/font_dialogs.h"
#include "widgets/qt_text.h"
#include "commands/ui/ui_services.h"
#include "core/file_routines.h"
#include "core/error_report.h"
#include "core/number_text.h"
#include "platform/text_encoding.h"
#include "platform/safe_file_write.h"

namespace {

constexpr int arrow_image_size = 110;

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int round_to_int(double value) { return static_cast<int>(std::nearbyint(value)); }

// The result is null when no window of the program is active; the form then opens without a
// parent.
QWidget* dialog_parent() { return QApplication::activeWindow(); }

// Forms without title-bar buttons keep only their caption.
constexpr Qt::WindowFlags caption_only_flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// A row of buttons centred with 4 pixels between them.
QHBoxLayout* centred_button_row(std::initializer_list<QPushButton*> buttons)
{
    // Created without a parent: the form's layout takes ownership when the row is added with
    // addLayout.
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    row->addStretch();
    return row;
}

// A value edit centred in its own row.
QHBoxLayout* centred_row(QWidget* widget)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}

// The form opens with its top-left corner at the mouse pointer.
void place_at_pointer(QWidget& form) { form.move(mouse_pointer_position()); }

} // namespace

// ---------------------------------------------------------------- data types

std::vector<data_type_record> data_types_of_kind(int kind)
{
    // Without an installed hook the list is empty, and the picker opens with nothing to choose.
    const auto& source = commands_ui_hooks().data_types;
    if (!source) return {};
    return source(kind);
}

int32_t data_type_id_of_name(const std::vector<data_type_record>& records, const std::string& name)
{
    // The first match wins, so of two records with the same name the later one's id cannot be
    // reached by name. No match gives -1.
    for (const data_type_record& r : records)
        if (r.name == name) return r.id;
    return -1;
}

// ---------------------------------------------------------------- rules

void keep_inside_work_area(int& left, int& top, int width, int height, const screen_rect& work_area)
{
    // Only the bottom and right edges are tested, which is where a form opened at the pointer runs
    // over. With a work area from 0 to 1080, a form 200 high at top 1000 moves up to 880.
    const int bottom_limit = work_area.top + work_area.height;
    if (top + height > bottom_limit) top = bottom_limit - height;
    const int right_limit = work_area.left + work_area.width;
    if (left + width > right_limit) left = right_limit - width;
}

// Computes the shaft from the centre to the rim and two barbs at the tip. Bearings run clockwise
// from the top, so x goes with the sine and y with the cosine, subtracted because pixel rows count
// downwards. For width 110 and bearing 90 the centre is 55 and the radius 54, which puts the tip
// at (109, 55).
std::array<line_segment, 3> bearing_arrow_lines(int image_width, double bearing_degrees)
{
    const int c = image_width / 2;
    const int r = c - 1;
    const double t = bearing_degrees * std::numbers::pi / 180.0;
    const int tip_x = c + round_to_int(r * std::sin(t));
    const int tip_y = c - round_to_int(r * std::cos(t));
    std::array<line_segment, 3> lines;
    lines[0] = {c, c, tip_x, tip_y};
    // The barbs point back along the shaft, 30 degrees to either side, and are 2 pixels long. At
    // bearing 90 they end at (107, 56) and (107, 54).
    const double barb_angles[2] = {t + std::numbers::pi - std::numbers::pi / 6.0,
                                   t + std::numbers::pi + std::numbers::pi / 6.0};
    for (int i = 0; i < 2; ++i) {
        const double u = barb_angles[i];
        lines[i + 1] = {tip_x, tip_y, tip_x + round_to_int(2.0 * std::sin(u)), tip_y - round_to_int(2.0 * std::cos(u))};
    }
    return lines;
}

// Steps by one degree and stops at the ends instead of wrapping round: 359 goes up to 360 without
// a limit, while 360 going up stays at 360 with limited set. From 359.5 the step is cut to 360 and
// also counts as limited.
double spin_angle(double angle, int direction, bool& limited)
{
    double v = angle + (direction > 0 ? 1.0 : -1.0);
    limited = false;
    if (v > 360.0) {
        v = 360.0;
        limited = true;
    } else if (v < 0.0) {
        v = 0.0;
        limited = true;
    }
    return v;
}

std::vector<std::string> central_meridian_items()
{
    std::vector<std::string> items;
    items.reserve(60);
    for (int n = 1; n <= 60; ++n) {
        char buf[64];
        // The meridian has to fill exactly the first four characters, because meridian_of_item
        // cuts them out again. Zone 31 gives 3, with limits 0 and 6; zone 1 gives -177, with
        // limits -180 and -174.
        std::snprintf(buf, sizeof buf, "%4d  [ZONE %02d: %4d to %4d]", 6 * n - 183, n, 6 * n - 186, 6 * n - 180);
        items.emplace_back(buf);
    }
    return items;
}

int32_t meridian_of_item(const std::string& item) { return str_to_int_def(item.substr(0, 4), 0); }

// Returns the highest column with a title, not the number of titles, so blank ones in between
// count: {"", "X", "", "Z"} gives 3. Index 0 is not a data column, and columns above 99 are
// ignored.
int data_column_count(const std::vector<std::string>& title_row)
{
    int count = 0;
    for (int c = 1; c <= 99 && c < static_cast<int>(title_row.size()); ++c)
        if (!title_row[c].empty()) count = c;
    return count;
}

int track_bar_tick_frequency(int minimum, int maximum)
{
    // Widened to 64 bits before subtracting, since the distance between two int32 limits can
    // overflow an int. A range of 0 to 100 is not above 100 and so gets a tick every 10; 0 to 1000
    // gets one every 100.
    const int64_t d = std::llabs(static_cast<int64_t>(maximum) - minimum);
    if (d > 1000) return 250;
    if (d > 500) return 100;
    if (d > 200) return 50;
    if (d > 100) return 20;
    if (d > 50) return 10;
    if (d > 20) return 5;
    if (d > 10) return 2;
    return 1;
}

int real_track_position(double value, double low, double high, int track_min, int track_max)
{
    // An empty range would divide by zero, and an infinite or NaN value has no place on the bar;
    // both go to its start.
    if (high == low || !std::isfinite(value)) return track_min;
    const double p = std::nearbyint((value - low) / (high - low) * (track_max - track_min));
    // Written as a negated comparison so that a NaN also ends up at track_min. Both limits are
    // tested before the cast, because converting a double that does not fit an int is undefined.
    if (!(p >= track_min)) return track_min;
    if (p > track_max) return track_max;
    return static_cast<int>(p);
}

double real_track_value(int position, double low, double high, int track_min, int track_max)
{
    // Guards the division below; a bar with a single position stands for low.
    if (track_max == track_min) return low;
    // The counterpart of real_track_position for a bar that starts at 0: position 3 of 0 to 10
    // between 100 and 200 gives 130.
    return low + (high - low) * position / (track_max - track_min);
}

bool read_list_file_entries(const std::string& list_file, std::vector<std::string>& entries)
{
    // Cleared before anything can fail, so the caller never sees entries of an earlier list after
    // a false return.
    entries.clear();
    std::error_code ec;
    // A folder or a missing file is turned away here, and the error_code keeps the test from
    // throwing.
    if (list_file.empty() || !std::filesystem::is_regular_file(list_file, ec)) return false;
    std::string bytes;
    if (!read_whole_file(list_file, bytes)) return false;
    entries = split_lines(decode_file_text(bytes));
    return true;
}

int list_entry_to_select(const std::vector<std::string>& entries, const std::string& value)
{
    // An empty list selects nothing. In a filled one a value that is not found selects the first
    // entry, and of duplicates the first is taken.
    if (entries.empty()) return -1;
    const auto it = std::find(entries.begin(), entries.end(), value);
    return it == entries.end() ? 0 : static_cast<int>(it - entries.begin());
}

// ---------------------------------------------------------------- base form

popup_editor_form::popup_editor_form(QWidget* parent) : QDialog(parent) {}

QPushButton* popup_editor_form::make_ok_button()
{
    auto* ok = new QPushButton(tr("O&k"), this);
    ok->setObjectName("OkButton");
    // As the default button it is also pressed by Enter in the form's line edits.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    return ok;
}

QPushButton* popup_editor_form::make_cancel_button()
{
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName("CancelButton");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return cancel;
}

// Accepting and rejecting both end here, including Escape, which QDialog turns into a reject. A
// reason that is already set stays: MouseLeft records mouse_leave before it calls reject, and
// without the test that would be overwritten with cancel.
void popup_editor_form::done(int result)
{
    if (closed_by_ == close_kind::none) closed_by_ = result == QDialog::Accepted ? close_kind::ok : close_kind::cancel;
    QDialog::done(result);
}

// Takes a position in the form's own coordinates, so a negative x lies to the left of it and a
// negative y above its client area, title bar included. Each form chooses through the two flags
// which side closes it.
void popup_editor_form::MouseLeft(const QPoint& position)
{
    // Hiding the form can bring another leave event; one that comes before showing or after a
    // close has been recorded must not close it again.
    if (!isVisible() || closed_by_ != close_kind::none) return;
    const bool closes = (close_on_leaving_left_ && position.x() < 0) || (close_on_leaving_above_ && position.y() < 0);
    if (!closes) return;
    // Has to be set before reject, which runs straight into done.
    closed_by_ = close_kind::mouse_leave;
    reject();
}

void popup_editor_form::leaveEvent(QEvent* event)
{
    QDialog::leaveEvent(event);
    // The pointer is read afresh and converted to form coordinates, because a leave event tells
    // nothing about the side on which the pointer left.
    MouseLeft(mapFromGlobal(mouse_pointer_position()));
}

void popup_editor_form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Comes before the placing below: FormShow may change the form's height or position, and the
    // frame has to be final when it is compared with the work area.
    FormShow();
    if (keep_inside_work_area_) {
        if (const QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            // The frame is measured, not the client area, so title bar and borders stay on the
            // screen too; move also works with the frame's corner.
            const QRect frame = frameGeometry();
            int left = frame.left(), top = frame.top();
            keep_inside_work_area(left, top, frame.width(), frame.height(),
                                  {area.left(), area.top(), area.width(), area.height()});
            if (left != frame.left() || top != frame.top()) move(left, top);
        }
    }
    if (!value_control_) return;
    // Done after the last move, since the control's place on the screen depends on it. The pointer
    // starts inside the form, so a leave event needs a real movement out of it.
    if (move_pointer_) move_mouse_pointer(value_control_->mapToGlobal(value_control_->rect().center()));
    if (focus_value_control_) value_control_->setFocus(Qt::OtherFocusReason);
    // Runs after FormShow has set the text, so that typing replaces the old value. A combo box
    // that is not editable has no line edit and is skipped.
    if (select_value_text_) {
        if (auto* edit = qobject_cast<QLineEdit*>(value_control_)) edit->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(value_control_); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
    }
}

// ---------------------------------------------------------------- angle

TTinyAngleForm::TTinyAngleForm(QWidget* parent) : popup_editor_form(parent)
{
    setObjectName("TTinyAngleForm");
    setWindowTitle(tr("Bearing"));
    ArrowImage = new QLabel(this);
    ArrowImage->setObjectName("ArrowImage");
    ArrowImage->setFixedSize(arrow_image_size, arrow_image_size);
    ArrowAngle = new QLineEdit(this);
    ArrowAngle->setObjectName("ArrowAngle");
    ArrowAngle->setFixedWidth(70);
    SpinUp = new QToolButton(this);
    SpinUp->setObjectName("SpinButtonUp");
    SpinUp->setArrowType(Qt::UpArrow);
    SpinDown = new QToolButton(this);
    SpinDown->setObjectName("SpinButtonDown");
    SpinDown->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {SpinUp, SpinDown}) b->setFixedSize(18, 12);

    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    spin->addWidget(SpinUp);
    spin->addWidget(SpinDown);
    auto* value_row = new QHBoxLayout;
    value_row->setSpacing(2);
    value_row->addStretch();
    value_row->addWidget(ArrowAngle);
    value_row->addLayout(spin);
    value_row->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addWidget(ArrowImage, 0, Qt::AlignHCenter);
    layout->addLayout(value_row);
    layout->addLayout(centred_button_row({make_ok_button(), make_cancel_button()}));
    // Ties the form's size to its layout, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(SpinUp, &QToolButton::clicked, this, &TTinyAngleForm::SpinUpClick);
    connect(SpinDown, &QToolButton::clicked, this, &TTinyAngleForm::SpinDownClick);
    // textChanged also fires for text set by the program, so FormShow and the spin buttons redraw
    // the arrow through here as well. Text that is not a number leaves the arrow at its last
    // angle, and the 1e9 limit keeps the rounded value within an int.
    connect(ArrowAngle, &QLineEdit::textChanged, this, [this](const QString& text) {
        double v = 0.0;
        if (try_str_to_real(text.toStdString(), v) && std::fabs(v) < 1e9) drawn_angle_ = round_to_int(v);
        draw_arrow();
    });
    value_control_ = ArrowAngle;
    // Gives the label a picture before any text has been set.
    draw_arrow();
}

void TTinyAngleForm::FormShow() { ArrowAngle->setText(qs(format_real(2, angle))); }

void TTinyAngleForm::SpinUpClick() { spin(1); }
void TTinyAngleForm::SpinDownClick() { spin(-1); }

void TTinyAngleForm::spin(int direction)
{
    bool limited = false;
    // The step starts from the text in the edit, not from the angle the form was opened with.
    // Unreadable text counts as 0, so a step up from it gives 1.
    const double v = spin_angle(str_to_real_def(ArrowAngle->text().toStdString(), 0.0), direction, limited);
    // The beep tells the user that 0 or 360 stopped the step.
    if (limited) default_beep();
    ArrowAngle->setText(qs(format_real(1, v)));
}

void TTinyAngleForm::draw_arrow()
{
    QPixmap image(arrow_image_size, arrow_image_size);
    image.fill(palette().color(QPalette::Button));
    QPainter p(&image);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, arrow_image_size - 1, arrow_image_size - 1);
    p.setPen(Qt::black);
    // The circle sits one pixel inside the frame: drawEllipse outlines one pixel more than the
    // width it is given, so it covers pixels 1 to 108 of 0 to 109.
    p.drawEllipse(1, 1, arrow_image_size - 3, arrow_image_size - 3);
    for (const line_segment& l : bearing_arrow_lines(arrow_image_size, drawn_angle_)) p.drawLine(l.x1, l.y1, l.x2, l.y2);
    // Painting has to be finished before the pixmap is handed to the label.
    p.end();
    ArrowImage->setPixmap(image);
}

void edit_angle_value(const std::string& caption, double& angle)
{
    TTinyAngleForm form(dialog_parent());
    form.setWindowTitle(qs(caption));
    form.angle = angle;
    place_at_pointer(form);
    if (run_modal_form(form) == form_not_shown) return;
    // Only OK writes the angle back; cancel and leaving with the mouse keep it. A text that is not
    // a number becomes undefined_value.
    if (form.closed_by() == popup_editor_form::close_kind::ok)
        angle = str_to_real_def(form.ArrowAngle->text().toStdString(), undefined_value);
}

// ---------------------------------------------------------------- central meridian

TTinyCMForm::TTinyCMForm(QWidget* parent) : popup_editor_form(parent)
{
    setObjectName("TTinyCMForm");
    setWindowTitle(tr("Central Meridian"));
    CentralMeridian = new QComboBox(this);
    CentralMeridian->setObjectName("CentralMeridian");
    CentralMeridian->setEditable(true);
    // Keeps Enter from adding a typed text to the list of zones.
    CentralMeridian->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& item : central_meridian_items()) CentralMeridian->addItem(qs(item));
    QFont fixed = CentralMeridian->font();
    fixed.setFamily("Liberation Mono");
    // The hint makes Qt fall back to another fixed-pitch font if this family is missing, so the
    // padded columns still line up.
    fixed.setStyleHint(QFont::Monospace);
    CentralMeridian->setFont(fixed);
    CentralMeridian->setMinimumContentsLength(30);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addWidget(CentralMeridian);
    layout->addLayout(centred_button_row({make_ok_button(), make_cancel_button()}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    value_control_ = CentralMeridian;
    select_value_text_ = true;
}

void TTinyCMForm::FormShow()
{
    // Selecting nothing first clears the edit, so it must come before setEditText. The present
    // meridian is then shown as text without any zone being chosen.
    CentralMeridian->setCurrentIndex(-1);
    CentralMeridian->setEditText(qs(int_to_text_grouped(meridian)));
}

bool TTinyCMForm::selected_meridian(int32_t& value) const
{
    // A text typed over the chosen zone no longer selects it.
    const int index = CentralMeridian->currentIndex();
    if (index < 0 || CentralMeridian->currentText() != CentralMeridian->itemText(index)) return false;
    value = meridian_of_item(CentralMeridian->itemText(index).toStdString());
    return true;
}

void edit_central_meridian(int32_t& meridian)
{
    TTinyCMForm form(dialog_parent());
    form.meridian = meridian;
    place_at_pointer(form);
    if (run_modal_form(form) == form_not_shown) return;
    int32_t chosen = 0;
    // Both conditions are needed: OK pressed on the opening text alone selects no zone and leaves
    // the meridian as it was.
    if (form.closed_by() == popup_editor_form::close_kind::ok && form.selected_meridian(chosen)) meridian = chosen;
}

// ---------------------------------------------------------------- data column

TTinyColumnForm::TTinyColumnForm(const std::vector<std::string>& title_row, QWidget* parent)
    : popup_editor_form(parent), title_row_(title_row)
{
    setObjectName("TTinyColumnForm");
    setWindowTitle(tr("Data Column"));
    ListBox = new QListWidget(this);
    ListBox->setObjectName("ListBox");
    ListBox->setMinimumWidth(160);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addWidget(ListBox, 1);
    layout->addLayout(centred_button_row({make_cancel_button()}));
    connect(ListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // One click picks and closes, which is why the form has no OK button. List rows count from
        // 0 and columns from 1.
        column = ListBox->row(item) + 1;
        accept();
    });
    value_control_ = ListBox;
}

namespace {
// The height that brings a form's frame down to the screen's bottom edge,
// less a margin, but never below its minimum size; the frame's own height
// (title bar, borders) counts, as the forms' designed heights do.
int height_to_screen_bottom(const QWidget& form, int margin)
{
    const QScreen* s = form.screen();
    if (!s) return form.height();
    const QRect g = s->geometry();
    const QRect frame = form.frameGeometry();
    // Subtracted because the result is used as a height without the frame. On a screen 1080 high,
    // a frame at top 300 with 30 pixels of title and borders and a margin of 40 leaves 710.
    const int frame_extra = frame.height() - form.height();
    return std::max(g.top() + g.height() - frame.top() - margin - frame_extra, form.minimumSizeHint().height());
}
} // namespace

void TTinyColumnForm::FormShow()
{
    // Worked out on showing and not in the constructor, because it depends on where the form has
    // been placed.
    if (screen()) setFixedHeight(height_to_screen_bottom(*this, 0));
    ListBox->clear();
    const int count = data_column_count(title_row_);
    for (int c = 1; c <= count; ++c) ListBox->addItem(qs(title_row_[c]));
    // A column outside the listed ones leaves nothing selected. Setting the row from code does not
    // send itemClicked, so it does not close the form.
    if (column >= 1 && column <= count) ListBox->setCurrentRow(column - 1);
    else ListBox->setCurrentRow(-1);
}

void pick_data_column(const std::string& caption, int32_t& column, const std::vector<std::string>& title_row)
{
    TTinyColumnForm form(title_row, dialog_parent());
    form.setWindowTitle(qs(caption));
    form.column = column;
    place_at_pointer(form);
    if (run_modal_form(form) == form_not_shown) return;
    if (form.closed_by() == popup_editor_form::close_kind::ok) column = form.column;
}

// ---------------------------------------------------------------- font name

TTinyFontNameForm::TTinyFontNameForm(QWidget* parent) : popup_editor_form(parent)
{
    setObjectName("TTinyFontNameForm");
    setWindowTitle(tr("Font Name ..."));
    setProperty("help_context", font_help_context);
    FontName = new QFontComboBox(this);
    FontName->setObjectName("FontName");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addWidget(FontName);
    layout->addLayout(centred_button_row({make_ok_button(), make_cancel_button()}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    value_control_ = FontName;
    // FormShow centres this form in the work area, so the correction for forms opened at the
    // pointer is switched off.
    keep_inside_work_area_ = false;
    close_on_leaving_left_ = false;
}

void TTinyFontNameForm::FormShow()
{
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    // The name as it stands, also when no such font is installed.
    FontName->setCurrentFont(QFont(qs(font_name)));
    // Has to follow setCurrentFont, which puts the name of the font it selects into the edit.
    FontName->setEditText(qs(font_name));
}

void pick_font_name(std::string& font_name)
{
    TTinyFontNameForm form(dialog_parent());
    form.font_name = font_name;
    if (run_modal_form(form) == form_not_shown) return;
    if (form.closed_by() == popup_editor_form::close_kind::ok) font_name = form.FontName->currentText().toStdString();
}

// ---------------------------------------------------------------- integer

TTinyIntegerForm::TTinyIntegerForm(bool show_track_bar, int32_t minimum, int32_t maximum, QWidget* parent)
    : popup_editor_form(parent), show_track_bar_(show_track_bar), minimum_(minimum), maximum_(maximum)
{
    setObjectName("TTinyIntegerForm");
    Variable = new QLineEdit(this);
    Variable->setObjectName("Variable");
    Variable->setFixedWidth(120);
    TrackBar = new QSlider(Qt::Horizontal, this);
    TrackBar->setObjectName("TrackBar");
    TrackBar->setTickPosition(QSlider::TicksBelow);
    TrackBar->setMinimumWidth(180);
    TrackBar->setVisible(show_track_bar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addLayout(centred_row(Variable));
    layout->addWidget(TrackBar);
    layout->addLayout(centred_button_row({make_ok_button(), make_cancel_button()}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The link runs one way: moving the bar rewrites the text, but typing does not move the bar.
    // The text is what edit_integer_value reads.
    connect(TrackBar, &QSlider::valueChanged, this,
            [this](int position) { Variable->setText(qs(int_to_text_grouped(position))); });
    value_control_ = Variable;
    keep_inside_work_area_ = false;
    select_value_text_ = true;
}

void TTinyIntegerForm::FormShow()
{
    // Kept for edit_integer_value, which goes back to it when the form is cancelled.
    opening_text_ = int_to_text_grouped(value);
    Variable->setText(qs(opening_text_));
    if (show_track_bar_) {
        // Placing the bar leaves the text as it is, also for a value
        // outside the bar's range.
        const QSignalBlocker quiet(TrackBar);
        TrackBar->setRange(minimum_, maximum_);
        TrackBar->setTickInterval(track_bar_tick_frequency(minimum_, maximum_));
        // The slider clamps a value outside its range, while the text goes on showing the real
        // one.
        TrackBar->setValue(value);
    }
}

void edit_integer_value(const std::string& caption, bool show_track_bar, int32_t minimum, int32_t maximum,
                        int32_t& value)
{
    TTinyIntegerForm form(show_track_bar, minimum, maximum, dialog_parent());
    form.setWindowTitle(qs(caption));
    form.value = value;
    place_at_pointer(form);
    if (run_modal_form(form) == form_not_shown) return;
    // Only a cancel goes back to the opening text. Leaving with the mouse keeps the edit, unlike
    // in the angle form, where it discards it.
    const std::string text = form.closed_by() == popup_editor_form::close_kind::cancel
                                 ? form.text_on_opening()
                                 : form.Variable->text().toStdString();
    // The limits are not applied here; they shape the bar alone. Text that is not a number becomes
    // 0.
    value = str_to_int_def(text, 0);
}

// ---------------------------------------------------------------- real

namespace {
// The bar has fixed positions 0 to 10 whatever the real limits are, so a step is a tenth of the
// range: 5 for limits of 0 and 50.
constexpr int real_track_min = 0;
constexpr int real_track_max = 10;
} // namespace

TTinyRealForm::TTinyRealForm(bool show_track_bar, int decimals, double low, double high, QWidget* parent)
    : popup_editor_form(parent), show_track_bar_(show_track_bar), decimals_(decimals), low_(low), high_(high)
{
    setObjectName("TTinyRealForm");
    Variable = new QLineEdit(this);
    Variable->setObjectName("Variable");
    Variable->setFixedWidth(120);
    TrackBarPanel = new QWidget(this);
    TrackBarPanel->setObjectName("TrackBarPanel");
    TrackBar = new QSlider(Qt::Horizontal, TrackBarPanel);
    TrackBar->setObjectName("TrackBar");
    TrackBar->setRange(real_track_min, real_track_max);
    TrackBar->setTickPosition(QSlider::TicksBelow);
    TrackBar->setTickInterval(1);
    TrackBar->setMinimumWidth(180);
    auto* bar_layout = new QHBoxLayout(TrackBarPanel);
    bar_layout->setContentsMargins(0, 0, 0, 0);
    bar_layout->addWidget(TrackBar);
    TrackBarPanel->setVisible(show_track_bar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addLayout(centred_row(Variable));
    layout->addWidget(TrackBarPanel);
    layout->addLayout(centred_button_row({make_ok_button(), make_cancel_button()}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(TrackBar, &QSlider::valueChanged, this, [this](int position) {
        // Lets FormShow place the bar without its position being written into the text.
        if (placing_bar_) return;
        Variable->setText(
            qs(format_real(decimals_, real_track_value(position, low_, high_, real_track_min, real_track_max))));
    });
    value_control_ = Variable;
    keep_inside_work_area_ = false;
    close_on_leaving_above_ = true;
    select_value_text_ = true;
}

void TTinyRealForm::FormShow()
{
    opening_text_ = format_real(decimals_, value);
    Variable->setText(qs(opening_text_));
    if (show_track_bar_) {
        // Without the flag, a value of 27 between 0 and 100 would move the bar to position 3, and
        // the handler would replace the text with 30.
        placing_bar_ = true;
        TrackBar->setValue(real_track_position(value, low_, high_, TrackBar->minimum(), TrackBar->maximum()));
        placing_bar_ = false;
    }
}

void edit_real_value(const std::string& caption, bool show_track_bar, int decimals, double low, double high,
                     double& value)
{
    TTinyRealForm form(show_track_bar, decimals, low, high, dialog_parent());
    form.setWindowTitle(qs(caption));
    form.value = value;
    place_at_pointer(form);
    if (run_modal_form(form) == form_not_shown) return;
    const std::string text = form.closed_by() == popup_editor_form::close_kind::cancel
                                 ? form.text_on_opening()
                                 : form.Variable->text().toStdString();
    // After a cancel too the value is read back from text, so it returns as formatted with the
    // given decimals. Text that is not a number becomes undefined_value.
    value = str_to_real_def(text, undefined_value);
}

// ---------------------------------------------------------------- string

TTinyStringForm::TTinyStringForm(QWidget* parent) : popup_editor_form(parent)
{
    setObjectName("TTinyStringForm");
    setWindowFlags(caption_only_flags);
    Variable = new QLineEdit(this);
    Variable->setObjectName("Variable");
    Variable->setMinimumWidth(220);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addWidget(Variable);
    layout->addLayout(centred_button_row({make_ok_button()}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    value_control_ = Variable;
    select_value_text_ = true;
}

void TTinyStringForm::FormShow() { Variable->setText(qs(value)); }

void edit_string_value(const std::string& caption, std::string& value)
{
    TTinyStringForm form(dialog_parent());
    form.setWindowTitle(qs(caption));
    form.value = value;
    place_at_pointer(form);
    if (run_modal_form(form) == form_not_shown) return;
    // Taken however the form was closed, so Escape also stores what has been typed; there is no
    // cancel button here.
    value = form.Variable->text().toStdString();
}

// ---------------------------------------------------------------- data type

TI_TrackForm::TI_TrackForm(std::vector<data_type_record> records, QWidget* parent)
    : popup_editor_form(parent), records_(std::move(records))
{
    setObjectName("TI_TrackForm");
    setWindowFlags(caption_only_flags);
    setSizeGripEnabled(true);
    ListBox = new QListWidget(this);
    ListBox->setObjectName("ListBox");
    ListBox->setMinimumWidth(180);
    ListBox->installEventFilter(this);
    // Both need the filter: mouse presses arrive at the list's viewport, key presses at the list
    // itself.
    ListBox->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addWidget(ListBox, 1);
    layout->addLayout(centred_button_row({make_cancel_button()}));
    value_control_ = ListBox;
    // The pointer stays where the user has it instead of jumping to the middle of a long list.
    move_pointer_ = false;
}

void TI_TrackForm::FormShow()
{
    if (screen()) resize(width(), height_to_screen_bottom(*this, 40));
    ListBox->clear();
    int selected = -1;
    for (const data_type_record& r : records_) {
        // count() is read before the item is added and so is the row it will get. The first record
        // with the id is selected; an unknown id leaves -1, which selects nothing.
        if (selected < 0 && r.id == type_id) selected = ListBox->count();
        ListBox->addItem(qs(r.name));
    }
    ListBox->setCurrentRow(selected);
}

bool TI_TrackForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The press picks the item under it, then the form closes.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A press below the last item finds none and leaves the current row, and the form is still
        // accepted with that row.
        if (QListWidgetItem* item = ListBox->itemAt(mouse->position().toPoint())) ListBox->setCurrentItem(item);
        accept();
        return true;
    }
    if (watched == ListBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter accepts the current row here, as the form has no OK button to take it.
            accept();
            return true;
        }
    }
    return popup_editor_form::eventFilter(watched, event);
}

int32_t TI_TrackForm::selected_type_id() const
{
    const QList<QListWidgetItem*> selected = ListBox->selectedItems();
    if (selected.isEmpty()) return -1;
    // The rows hold only names, so the id is looked up again by name; among records with equal
    // names the first one's id is returned.
    return data_type_id_of_name(records_, selected.front()->text().toStdString());
}

void pick_data_track(const std::string& caption, int kind, int32_t& type_id)
{
    TI_TrackForm form(data_types_of_kind(kind), dialog_parent());
    form.setWindowTitle(qs(caption));
    form.type_id = type_id;
    place_at_pointer(form);
    if (run_modal_form(form) == form_not_shown) return;
    // An accepted form with nothing selected writes -1.
    if (form.closed_by() == popup_editor_form::close_kind::ok) type_id = form.selected_type_id();
}

// ---------------------------------------------------------------- list file

TUniformFPickForm::TUniformFPickForm(const std::string& list_file, QWidget* parent)
    : popup_editor_form(parent), list_file_(list_file)
{
    setObjectName("TUniformFPickForm");
    setWindowFlags(caption_only_flags);
    Variable = new QComboBox(this);
    Variable->setObjectName("Variable");
    Variable->setMaxVisibleItems(10);
    Variable->setMinimumWidth(220);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->addWidget(Variable);
    layout->addLayout(centred_button_row({make_ok_button()}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    value_control_ = Variable;
    focus_value_control_ = false;

    std::vector<std::string> entries;
    // The list is read once, while the form is built. If that fails, the error is shown and the
    // combo box stays empty.
    if (!read_list_file_entries(list_file_, entries)) {
        show_error_screen(0, "Error: Unable to open " + list_file_ + " file.");
        return;
    }
    for (const std::string& e : entries) Variable->addItem(qs(e));
}

void TUniformFPickForm::FormShow()
{
    std::vector<std::string> entries;
    for (int i = 0; i < Variable->count(); ++i) entries.push_back(Variable->itemText(i).toStdString());
    // The entries are compared as the combo box holds them. A value that is not in the list opens
    // on its first entry.
    Variable->setCurrentIndex(list_entry_to_select(entries, value));
}

std::string TUniformFPickForm::selected_entry() const
{
    // An index below 0 means that nothing is selected, as with an empty list.
    return Variable->currentIndex() < 0 ? std::string() : Variable->currentText().toStdString();
}

void pick_file_uniform(const std::string& list_file, const std::string& caption, std::string& value)
{
    TUniformFPickForm form(list_file, dialog_parent());
    form.setWindowTitle(qs(caption));
    form.value = value;
    place_at_pointer(form);
    if (run_modal_form(form) == form_not_shown) return;
    // Like the string editor, this takes the selection however the form was closed.
    value = form.selected_entry();
}
