/*
 * Shows a map on which the user picks section end points, a section line or panels, depending on
 * the mode, and passes the answer back through a section_map_request. The widgets hold little
 * themselves: handlers forward clicks, typing and menu choices to state_, then redraw what its
 * return values call for. Drawing runs in two stages, base_map_ first and then picture_ with the
 * lines, and the map view paints picture_. A caller must run set_request, then initialize, then
 * exec, because initialize reads the mode and showing the form starts the first drawing. Resizes
 * are ignored until the form is shown and again once it is closing.
 */
#include "diagramprograms/ui/secloc_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <QVBoxLayout>

#include "commands/ui/tree_form.h"
#include "core/globals.h"
#include "core/status.h"
#include "diagramprograms/section_locator.h"
#include "widgets/ui_platform.h"

// The map image: paints the form's picture and the rubber band, and hands
// the mouse to the form.
class secloc_map_view : public QWidget {
public:
    explicit secloc_map_view(TSecLocForm* form) : QWidget(form), form_(form)
    {
        setObjectName("Map");
        // Without tracking, Qt sends move events only while a button is held, and the pointer text
        // in the status line would not follow a free mouse.
        setMouseTracking(true);
        setMinimumSize(200, 150);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawImage(0, 0, form_->picture_);
        const section_map_state& s = form_->state_;
        // The rubber band is painted over the picture on each repaint and never stored in
        // picture_, so moving it needs only an update() and leaves nothing to erase. The drag can
        // run in any direction, hence normalized(): a drag from (300, 200) to (100, 50) has its
        // corners swapped to give a proper rectangle.
        if (s.zoom_dragging) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = QRect(QPoint(s.zoom_rect.left, s.zoom_rect.top), QPoint(s.zoom_rect.right, s.zoom_rect.bottom))
                              .normalized();
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }
    void resizeEvent(QResizeEvent*) override { form_->FormResize(); }
    void mousePressEvent(QMouseEvent* e) override
    {
        form_->MapMouseDown(e->position().toPoint());
        pressed_ = true;
    }
    void mouseMoveEvent(QMouseEvent* e) override { form_->MapMouseMove(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Read before MapMouseUp, which hands the release to the state and may end the drag. Read
        // afterwards, the release that finishes a zoom could also count as a click and add a
        // point.
        const bool was_zooming = form_->state_.zoom_dragging;
        form_->MapMouseUp(e->position().toPoint());
        // A click needs both its press and its release on the map, so dragging off the widget
        // before letting go cancels it.
        if (pressed_ && !was_zooming && rect().contains(e->position().toPoint())) form_->MapClick();
        pressed_ = false;
    }

private:
    // Not owned. The form is this widget's parent and deletes it.
    TSecLocForm* form_;
    bool pressed_ = false;
};

TSecLocForm::TSecLocForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Fence Diagram Configuration");
    setProperty("help_context", 2);
    // The answer stays false unless the state changes it, so closing the window without Ok does
    // not by itself count as acceptance.
    state_.result = false;

    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    QAction* options = menus->addAction("&Options");
    connect(options, &QAction::triggered, this, [this] { OptionsOptionClick(); });
    QMenu* edit = menus->addMenu("&Edit");
    undo_ = edit->addAction("&Undo", this, [this] { UndoOptionClick(); });
    manual_ = edit->addAction("&Manually Specify Endpoints...", this, [this] { ManualEndpointsClick(); });
    reset_ = edit->addAction("Re&set", this, [this] { ResetOptionClick(); });
    QMenu* view = menus->addMenu("&View");
    view->addAction("Zoom &In", this, [this] { ZoomInOptionClick(); });
    view->addAction("Zoom &Out", this, [this] { ZoomOutOptionClick(); });
    view->addAction("Re&draw", this, [this] { RedrawOptionClick(); });
    panels_ = menus->addMenu("&Panels");
    const std::pair<const char*, panel_preset> presets[] = {
        {"&N/S Borders", panel_preset::ns_borders}, {"&E/W Borders", panel_preset::ew_borders},
        {"&Cross", panel_preset::cross},           {"&Diagonal", panel_preset::diagonal},
        {"N/&S", panel_preset::ns},                {"E/&W", panel_preset::ew},
        {"NE/SW", panel_preset::ne_sw},            {"NW/SE", panel_preset::nw_se},
        {"&Grid", panel_preset::grid},             {"&Hatch", panel_preset::hatch}};
    for (const auto& [caption, preset] : presets) {
        // A plain copy, because lambdas cannot capture structured bindings before C++20. Capturing
        // it by value also matters: the action fires long after the loop and the presets array are
        // gone.
        const panel_preset p = preset;
        panels_->addAction(caption, this, [this, p] { PresetClick(p); });
    }
    panels_->addSeparator();
    panels_->addAction("Spacing...", this, [this] { SpacingOptionClick(); });

    // What to do on the map, for the mode of the request.
    hint_ = new QLabel(this);
    hint_->setObjectName("HintPanel");
    hint_->setWordWrap(true);
    layout->addWidget(hint_);
    map_ = new secloc_map_view(this);
    layout->addWidget(map_, 1);
    status_ = new QLabel(this);
    status_->setObjectName("StatusPanel");
    layout->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    zoom_in_button_ = new QToolButton(this);
    zoom_in_button_->setObjectName("ZoomInButton");
    zoom_in_button_->setText("Zoom In");
    zoom_in_button_->setToolTip("Click and drag to create a zoom rectangle.");
    zoom_in_button_->setCheckable(true);
    connect(zoom_in_button_, &QToolButton::clicked, this, [this] { ZoomInOptionClick(); });
    auto* zoom_out = new QToolButton(this);
    zoom_out->setObjectName("ZoomOutButton");
    zoom_out->setText("Zoom Out");
    zoom_out->setToolTip("Zoom out to see the entire project.");
    connect(zoom_out, &QToolButton::clicked, this, [this] { ZoomOutOptionClick(); });
    auto* redraw = new QToolButton(this);
    redraw->setObjectName("RedrawButton");
    redraw->setText("Redraw");
    redraw->setToolTip("Redraw the project.");
    connect(redraw, &QToolButton::clicked, this, [this] { RedrawOptionClick(); });
    buttons->addWidget(zoom_in_button_);
    buttons->addWidget(zoom_out);
    buttons->addWidget(redraw);

    snap_ = new QCheckBox("Snap", this);
    snap_->setObjectName("Snap");
    snap_->setToolTip("\"Snap\" Points To Closest Borehole");
    connect(snap_, &QCheckBox::toggled, this, [this](bool on) { state_.snap_checked = on; });
    buttons->addWidget(snap_);

    swath_panel_ = new QWidget(this);
    auto* swath_layout = new QHBoxLayout(swath_panel_);
    swath_layout->setContentsMargins(0, 0, 0, 0);
    swath_layout->addWidget(new QLabel("Swath", swath_panel_));
    swath_edit_ = new QLineEdit(swath_panel_);
    swath_edit_->setObjectName("Swath");
    // textChanged also fires when the program sets the text, so SwathChange has to tell the two
    // apart through showing_swath_text_.
    connect(swath_edit_, &QLineEdit::textChanged, this, [this] { SwathChange(); });
    swath_layout->addWidget(swath_edit_);
    auto* up = new QToolButton(swath_panel_);
    up->setObjectName("SpinUp");
    up->setArrowType(Qt::UpArrow);
    connect(up, &QToolButton::clicked, this, [this] { SpinButtonUpClick(); });
    auto* down = new QToolButton(swath_panel_);
    down->setObjectName("SpinDown");
    down->setArrowType(Qt::DownArrow);
    connect(down, &QToolButton::clicked, this, [this] { SpinButtonDownClick(); });
    swath_layout->addWidget(up);
    swath_layout->addWidget(down);
    buttons->addWidget(swath_panel_);
    buttons->addStretch(1);

    auto* ok = new QPushButton("&Ok", this);
    ok->setObjectName("OkButton");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("CancelButton");
    connect(cancel, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
}

// Must run before initialize, which picks the visible menus and the hint from state_.mode.
void TSecLocForm::set_request(const section_map_request& request)
{
    state_.mode = request.mode;
    state_.force_snap = request.force_snap;
    state_.show_swath = request.show_swath;
    state_.show_boreholes = request.show_boreholes;
    state_.area = {request.x_min, request.y_min, request.x_max, request.y_max};
    snap_->setChecked(request.snap);
    // Set directly as well, since setChecked emits toggled only when the value changes. A request
    // whose snap equals the box's current state would otherwise never reach state_.
    state_.snap_checked = request.snap;
    // With snapping forced the user has no choice to make, so the box is hidden; its value is
    // still reported by snap_checked.
    snap_->setVisible(!request.force_snap);
}

bool TSecLocForm::snap_checked() const { return snap_->isChecked(); }

// Prepares the state and the mode-dependent controls before the form is shown. Resizes are blocked
// from here until FormShow, so layout changes in between do not trigger drawing.
void TSecLocForm::initialize()
{
    resize_blocked_ = true;
    status_message("Computing drill-hole locations ...");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Falls back to 96 dots per inch if the reported value is zero or negative.
    state_.ppi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    state_.image_width = map_->width();
    state_.image_height = map_->height();
    state_.initialize();
    setWindowTitle(QString::fromStdString(state_.caption));
    const int mode = state_.mode;
    // Mode 1 offers manual end points but no undo or reset; the other modes do the reverse. Only
    // mode 3 has the Panels menu. Mode 2, for example, shows Undo and Reset, hides the manual
    // entry and Panels, and gets the section line hint.
    undo_->setVisible(mode != 1);
    reset_->setVisible(mode != 1);
    manual_->setVisible(mode == 1);
    panels_->menuAction()->setVisible(mode == 3);
    hint_->setText(mode == 1   ? "Click the two end points of the profile on the map, then press Ok."
                   : mode == 2 ? "Click the points of the section line on the map in their order, then press Ok."
                               : "Click the two end points of each panel on the map, or choose a layout in the "
                                 "Panels menu, then press Ok.");
    QApplication::restoreOverrideCursor();
    status_message("");
}

void TSecLocForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Lifts the resize block and passes on the map's current size, which may differ from the one
// initialize saw. The redraw at the end is unconditional because FormResize draws nothing when the
// state reports no change.
void TSecLocForm::FormShow()
{
    resize_blocked_ = false;
    FormResize();
    swath_panel_->setVisible(state_.show_swath);
    state_.form_show();
    show_swath_text(state_.swath_text());
    redraw_base_map();
    redraw_lines();
}

// Called from the map's own resizeEvent, so it follows the map's size rather than the window's.
void TSecLocForm::FormResize()
{
    if (resize_blocked_) return;
    if (state_.resize(map_->width(), map_->height())) {
        redraw_base_map();
        redraw_lines();
    }
}

void TSecLocForm::closeEvent(QCloseEvent* event)
{
    resize_blocked_ = true;
    QDialog::closeEvent(event);
}

// Rebuilds only the background. Callers follow it with redraw_lines, since the screen shows
// picture_ and not base_map_.
void TSecLocForm::redraw_base_map()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    state_.draw_base_map(base_map_);
    QApplication::restoreOverrideCursor();
}

// Lines go into picture_ with base_map_ as the background, so undo, reset or a swath change can
// redraw them without rebuilding the base map.
void TSecLocForm::redraw_lines()
{
    state_.draw_lines(base_map_, picture_);
    map_->update();
}

void TSecLocForm::MapMouseDown(QPoint p)
{
    state_.mouse_pressed(p.x(), p.y());
    map_->update();
}

void TSecLocForm::MapMouseMove(QPoint p)
{
    state_.mouse_moved(p.x(), p.y());
    status_->setText(QString::fromStdString(state_.pointer_text(p.x(), p.y())));
    // Outside a zoom drag, a move changes only the status text, so the map is not repainted.
    if (state_.zoom_dragging) map_->update();
}

// Acts only at the end of a zoom drag; an ordinary click is left to MapClick, which the view calls
// after this.
void TSecLocForm::MapMouseUp(QPoint p)
{
    if (!state_.zoom_dragging) return;
    const bool changed = state_.mouse_released(p.x(), p.y());
    zoom_in_button_->setChecked(false);
    map_->unsetCursor();
    if (changed) redraw_lines();
    redraw_base_map();
    redraw_lines();
}

// Takes no point, because the state already has the one from MapMouseDown. The cross is therefore
// drawn where the button went down, not where it was released. Erasing and the cross change
// picture_ directly, and the cross comes after redraw_lines so that the redraw does not wipe it
// out.
void TSecLocForm::MapClick()
{
    const map_click_result r = state_.click();
    if (r.erase_profile) state_.erase_line(picture_, r.erased);
    if (r.redraw_lines) redraw_lines();
    if (r.draw_x) section_map_state::draw_cross(picture_, state_.mouse_down);
    setWindowTitle(QString::fromStdString(state_.caption));
    map_->update();
}

void TSecLocForm::ZoomInOptionClick()
{
    state_.zoom_in();
    // Keeps the button down when zoom is chosen from the menu, and also when a second click on the
    // button has just unchecked it. MapMouseUp releases it after the drag.
    zoom_in_button_->setChecked(true);
    map_->setCursor(screen_cursor(1));
}

void TSecLocForm::ZoomOutOptionClick()
{
    state_.zoom_out();
    redraw_base_map();
    redraw_lines();
}

void TSecLocForm::RedrawOptionClick() { redraw_lines(); }

void TSecLocForm::UndoOptionClick()
{
    state_.undo();
    redraw_lines();
}

void TSecLocForm::ResetOptionClick()
{
    state_.reset();
    redraw_lines();
}

void TSecLocForm::ManualEndpointsClick()
{
    show_menu_options("PROFILE");
    if (state_.auto_redraw) {
        redraw_base_map();
        redraw_lines();
    }
}

void TSecLocForm::OptionsOptionClick()
{
    // If the options menu is not confirmed, the current options stay in force.
    if (!show_menu_options("SECLOC_OPTIONS")) return;
    state_.auto_redraw = read_setting_boolean("SECLOC_OPTIONS", "AUTO_REDRAW");
    state_.label_boreholes = read_setting_boolean("SECLOC_OPTIONS", "LABEL_BOREHOLES");
    state_.plot_log_traces = read_setting_boolean("SECLOC_OPTIONS", "PLOT_LOG_TRACES");
    state_.warn_user = read_setting_boolean("SECLOC_OPTIONS", "WARN_USER");
    // Tests the value just read, so switching automatic redraw on takes effect at once.
    if (state_.auto_redraw) {
        redraw_base_map();
        redraw_lines();
    }
}

void TSecLocForm::SpacingOptionClick() { show_menu_options("PANEL_SPACING"); }

void TSecLocForm::PresetClick(panel_preset preset)
{
    if (state_.add_preset_panels(preset)) redraw_lines();
}

void TSecLocForm::OkButtonClick()
{
    // The state may refuse the answer, in which case the form stays open. This is the state's
    // accept; the call below is QDialog's, which ends exec.
    if (!state_.accept()) return;
    resize_blocked_ = true;
    accept();
}

void TSecLocForm::CancelButtonClick()
{
    state_.result = false;
    resize_blocked_ = true;
    reject();
}

// setText calls SwathChange before it returns. The flag makes that call do nothing, so text
// written by the program, such as the result of spin_up, is not fed back to the state as if typed.
void TSecLocForm::show_swath_text(const std::string& text)
{
    showing_swath_text_ = true;
    swath_edit_->setText(QString::fromStdString(text));
    showing_swath_text_ = false;
}

void TSecLocForm::SwathChange()
{
    if (showing_swath_text_) return;
    state_.swath_typed(swath_edit_->text().toStdString());
    if (state_.auto_redraw) redraw_lines();
}

void TSecLocForm::SpinButtonUpClick()
{
    show_swath_text(state_.spin_up());
    if (state_.auto_redraw) redraw_lines();
}

void TSecLocForm::SpinButtonDownClick()
{
    show_swath_text(state_.spin_down());
    if (state_.auto_redraw) redraw_lines();
}

// Returns the state's result rather than exec's code. The snap choice is copied back to the
// request even when the user cancels.
bool show_secloc_map(section_map_request& request)
{
    TSecLocForm form(QApplication::activeWindow());
    form.set_request(request);
    form.setWindowState(Qt::WindowMaximized);
    form.initialize();
    form.exec();
    request.snap = form.snap_checked();
    return form.state().result;
}

void register_secloc_form()
{
    section_locator_hooks().show_map = [](section_map_request& request) {
        // Where nobody can see the map it cannot be answered.
        if (!display_is_visible()) {
            status_message("The section locator map cannot be shown where nobody sees it: the stored lines are used.");
            // Returning true lets the caller carry on as if the map had been accepted, with the
            // request left untouched.
            return true;
        }
        return show_secloc_map(request);
    };
}
