/*
 * Writes points or line ends picked with a tablet puck into the cells of a datasheet.
 * open_digitizer asks for the options, makes the one window, which reads its settings and opens a
 * tablet context, and then makes the calibration. Packets reach the window as events; a button
 * press sends raw tablet coordinates to the calibration prompt while that is up, and otherwise
 * converted map coordinates to the sheet. Window, calibration and prompt find each other through
 * three file-level pointers. The context delivers packets only while enabled, which the Digitize
 * button and the prompt control.
 */
#include "datasheet/ui/tablet_digitizer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

#include "commands/ui/tree_form.h"
#include "core/error_report.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "datasheet/grid_dialog_forms.h"
#include "datasheet/grid_operations.h"
#include "datasheet/tablet_calibration.h"
#include "datasheet/ui/tablet_source.h"
#include "core/utilities_datasheet.h"
#include "widgets/editor_platform.h"
#include "widgets/numeric_edits.h"

namespace {
// One digitizing window at a time, with its calibration and, while it
// calibrates, the prompt.
TPtDigFrm* g_digitizer = nullptr;
// Lives from open_digitizer until the window is closed or destroyed. While it is null, Calibrate
// does nothing and presses record nothing.
std::unique_ptr<TdlgCalibrate> g_calibration;
// Points to a local of collect_calibration_points, so it is set only while that prompt runs.
TCalibMsgs* g_prompt = nullptr;

constexpr const char* points_caption = "Digitize Points";
constexpr const char* lines_caption = "Digitize Line End Points";
constexpr const char* first_end_caption = "Digitize Line End Points:Digitize 1st end point";
constexpr const char* second_end_caption = "Digitize Line End Points:Digitize 2nd end point";

QToolButton* speed_button(QWidget* parent, const char* name, const char* caption, const char* hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The prompt for the three calibration points, run modally.
void collect_calibration_points(TdlgCalibrate& calibration)
{
    TCalibMsgs prompt(g_digitizer);
    prompt.lblPt1->setText(QString::fromStdString(calibration.point_label(1)));
    prompt.lblPt2->setText(QString::fromStdString(calibration.point_label(2)));
    prompt.lblPt3->setText(QString::fromStdString(calibration.point_label(3)));
    // Packets arriving during the modal run find the prompt through this pointer; it is cleared
    // before the local goes out of scope.
    g_prompt = &prompt;
    run_modal_form(prompt);
    g_prompt = nullptr;
}

// mode is 0 for points and 1 for lines. Cancelling the options returns before an existing window
// is touched.
void open_digitizer(datasheet_grid* grid, int mode)
{
    if (!grid) return;
    const auto& ask = tablet_digitizer_hooks().show_options_for_grid;
    const std::vector<std::string> titles = grid_title_row(*grid);
    if (!(ask ? ask("DIGITIZE_OPTIONS", titles) : show_menu_options_for_grid("DIGITIZE_OPTIONS", titles))) return;
    tablet_calibration_services& calibration = tablet_calibration_hooks();
    // Only empty hooks are filled, so a replacement set by a caller stays in place.
    if (!calibration.show_menu_options)
        calibration.show_menu_options = [](const std::string& menu) { return show_menu_options(menu); };
    if (!calibration.collect_points) calibration.collect_points = collect_calibration_points;
    // A window closed by its frame is only hidden; a new choice of
    // columns needs a new window.
    delete g_digitizer;
    // A tool window over the main window, which keeps it in front.
    auto* window = new TPtDigFrm(QApplication::activeWindow());
    // The constructor has already shown the error and left context at -1, so the window is dropped
    // without another message.
    if (window->context == -1) {
        delete window;
        return;
    }
    // The fields and the calibration must be set before show(): showEvent picks the title by mode
    // and may queue a calibration, which does nothing without g_calibration.
    window->mode = mode;
    window->line_end = 1;
    window->grid = grid;
    g_calibration = std::make_unique<TdlgCalibrate>();
    window->show();
}
} // namespace

// reset_services() empties it with every other layer's.
tablet_digitizer_services& tablet_digitizer_hooks() { return layer_services<tablet_digitizer_services>(); }

TPtDigFrm* digitizer_window() { return g_digitizer; }
TdlgCalibrate* digitizer_calibration() { return g_calibration.get(); }
TCalibMsgs* calibration_prompt() { return g_prompt; }

void digitize_points(datasheet_grid* grid) { open_digitizer(grid, 0); }
void digitize_lines(datasheet_grid* grid) { open_digitizer(grid, 1); }

// close() runs closeEvent and hides the window; the delete then clears g_digitizer through the
// destructor.
void close_digitizer()
{
    if (!g_digitizer) return;
    g_digitizer->close();
    delete g_digitizer;
}

// Registers the window, builds the controls, reads the settings and opens the tablet last. A
// failed driver load or context is reported here and returns before context is assigned, which the
// caller has to test.
TPtDigFrm::TPtDigFrm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::Tool)
{
    g_digitizer = this;
    setObjectName("PtDigFrm");
    setWindowTitle(points_caption);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Next Row :", this));
    NextPointIe = new TIntegerEdit(this);
    NextPointIe->setObjectName("NextPointIe");
    NextPointIe->SetMinValue(1);
    NextPointIe->SetMaxValue(10000000);
    top->addWidget(NextPointIe);
    top->addWidget(new QLabel("X,Y :", this));
    StatusPnl = new QLabel(this);
    StatusPnl->setObjectName("StatusPnl");
    StatusPnl->setToolTip("The current coordinates of the digitizing puck.");
    StatusPnl->setMinimumWidth(180);
    StatusPnl->setFrameShape(QFrame::Panel);
    StatusPnl->setFrameShadow(QFrame::Sunken);
    top->addWidget(StatusPnl, 1);
    layout->addLayout(top);
    auto* bottom = new QHBoxLayout;
    OnBtn = speed_button(this, "OnBtn", "Digitize", "Enable and disable the digitizing mode.");
    OnBtn->setCheckable(true);
    CalibrateBTN = speed_button(this, "CalibrateBTN", "Calibrate", "Calibrate your drawing using 3 points on the tablet.");
    ExitButton = speed_button(this, "ExitButton", "Exit", "Close the digitizing window.");
    bottom->addWidget(OnBtn);
    bottom->addWidget(CalibrateBTN);
    bottom->addWidget(ExitButton);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel("Decimal Places :", this));
    DecPlacesSe = new QSpinBox(this);
    DecPlacesSe->setObjectName("DecPlacesSe");
    DecPlacesSe->setRange(0, 15);
    bottom->addWidget(DecPlacesSe);
    layout->addLayout(bottom);
    connect(OnBtn, &QToolButton::clicked, this, [this] { On1Click(); });
    connect(CalibrateBTN, &QToolButton::clicked, this, [this] { CalibrateBTNClick(); });
    connect(ExitButton, &QToolButton::clicked, this, [this] { Close1Click(); });

    start_row = read_setting_integer("DIGITIZE", "STARTING_ROW");
    calibrate_at_start = read_setting_boolean("DIGITIZE", "CALIBRATE");
    y_column = read_setting_integer("DIGITIZE", "Y_COLUMN");
    x_column = read_setting_integer("DIGITIZE", "X_COLUMN");
    x1_column = read_setting_integer("DIGITIZE", "X1_COLUMN");
    y1_column = read_setting_integer("DIGITIZE", "Y1_COLUMN");
    x2_column = read_setting_integer("DIGITIZE", "X2_COLUMN");
    y2_column = read_setting_integer("DIGITIZE", "Y2_COLUMN");
    // A stored 20 becomes 15, the upper limit of DecPlacesSe.
    decimals = std::clamp(read_setting_integer("DIGITIZE", "DECIMALS"), 0, 15);

    StatusPnl->clear();
    calibrating = false;
    waiting_for_release = false;
    switch (load_wintab()) {
    case -1: show_error_screen(0, tablet_missing_message); return;
    case -2: show_error_screen(0, tablet_invalid_message); return;
    default: break;
    }
    const int opened = open_tablet_context(this);
    // The context starts disabled, so no packets are asked for until Digitize or the calibration
    // prompt enables it.
    if (opened == 0 || !enable_tablet_context(opened, false)) {
        show_error_screen(0, tablet_context_message);
        return;
    }
    context = opened;
}

// Rejecting the prompt ends its modal run, which would otherwise wait for points from a window
// that is gone. The global pointer is cleared only if it still means this window.
TPtDigFrm::~TPtDigFrm()
{
    if (g_prompt) g_prompt->reject();
    if (context != -1) enable_tablet_context(context, false);
    g_calibration.reset();
    if (g_digitizer == this) g_digitizer = nullptr;
}

void TPtDigFrm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    NextPointIe->SetValue(start_row);
    DecPlacesSe->setValue(decimals);
    setWindowTitle(mode == 0 ? points_caption : lines_caption);
    // Queued, so the window finishes showing before the modal prompt opens over it. shown_once_
    // limits this to the first showing, as a window can get several show events.
    if (!shown_once_ && calibrate_at_start) QTimer::singleShot(0, this, [this] { CalibrateBTNClick(); });
    shown_once_ = true;
}

// The window survives a close hidden, so the calibration is dropped and the context disabled here
// and not left to the destructor.
void TPtDigFrm::closeEvent(QCloseEvent* e)
{
    g_calibration.reset();
    if (context != -1) enable_tablet_context(context, false);
    QWidget::closeEvent(e);
}

void TPtDigFrm::On1Click()
{
    // The click has already toggled the button, so this is the new state.
    const bool down = OnBtn->isChecked();
    // A release that came while the packets were off is never seen: the
    // next press counts.
    waiting_for_release = false;
    // Only a failure to switch on counts as a lost tablet; a failure to switch off is ignored.
    if (context != -1 && !enable_tablet_context(context, down) && down) {
        stop_digitizing(tablet_lost_message);
        return;
    }
    if (mode == 1) setWindowTitle(down ? first_end_caption : lines_caption);
}

// Pauses digitizing for the calibration. The prompt's hideEvent leaves the context disabled, so it
// is enabled again at the end if Digitize was down.
void TPtDigFrm::CalibrateBTNClick()
{
    if (!g_calibration) return;
    const bool digitizing = OnBtn->isChecked();
    if (digitizing) enable_tablet_context(context, false);
    g_calibration->calibrate();
    if (digitizing && context != -1) enable_tablet_context(context, true);
}

void TPtDigFrm::Close1Click()
{
    close();
    // Deferred, because this runs inside the clicked signal of a button that the window owns.
    deleteLater();
}

// Ends the prompt and resets the state first, and shows the message last, when nothing is half
// done any more. setChecked does not emit clicked, so On1Click does not run and the context is
// disabled here.
void TPtDigFrm::stop_digitizing(const std::string& message)
{
    if (g_prompt) g_prompt->reject();
    OnBtn->setChecked(false);
    calibrating = false;
    waiting_for_release = false;
    if (context != -1) enable_tablet_context(context, false);
    if (mode == 1) setWindowTitle(lines_caption);
    show_error_screen(0, message);
}

// Takes the three tablet event types and passes the others on. The type test is what makes the
// cast to tablet_packet_event valid.
bool TPtDigFrm::event(QEvent* e)
{
    if (e->type() == tablet_packet_event::event_type()) {
        const auto* packet = static_cast<tablet_packet_event*>(e);
        handle_packet(packet->serial, packet->context);
        return true;
    }
    if (e->type() == tablet_lost_event_type()) {
        stop_digitizing(tablet_lost_message);
        return true;
    }
    if (e->type() == tablet_outside_event_type()) {
        StatusPnl->setText(tablet_outside_text);
        return true;
    }
    return QWidget::event(e);
}

std::string TPtDigFrm::coordinate_text(double value) const { return format_fixed(decimals, value); }

void TPtDigFrm::handle_packet(int serial, int packet_context)
{
    tablet_packet packet;
    if (!read_tablet_packet(packet_context, serial, packet)) return;
    // Packets count only while Digitize is down or the prompt collects points.
    if (!OnBtn->isChecked() && !calibrating) return;
    double x = 0, y = 0;
    if (calibrating) {
        StatusPnl->clear();
    } else if (g_calibration) {
        g_calibration->tablet_to_map(packet.x, packet.y, x, y);
        StatusPnl->setText(QString::fromStdString(coordinate_text(x) + ", " + coordinate_text(y)));
    }
    // The button event is in the high 16 bits: 0x00020001 gives 2. The low half is dropped, so it
    // does not matter which button was used.
    const uint32_t button_event = packet.buttons >> 16;
    // One press gives one point: until the release is seen, further presses are ignored.
    if (!waiting_for_release && button_event == tablet_button_pressed) {
        waiting_for_release = true;
        default_beep();
        if (calibrating) {
            // The prompt needs raw tablet units, since the mapping is still to be worked out from
            // them.
            if (g_prompt) g_prompt->record_point(packet.x, packet.y);
        } else if (g_calibration) {
            record_point(x, y);
        }
    } else if (waiting_for_release && button_event == tablet_button_released) {
        waiting_for_release = false;
    }
}

// Writes one position to the sheet. In point mode each call fills a row; in line mode calls
// alternate between the two ends, with line_end telling which is due.
void TPtDigFrm::record_point(double x, double y)
{
    if (!grid) return;
    const std::string xs = coordinate_text(x), ys = coordinate_text(y);
    // A next row typed beyond the sheet means the first row after it, so
    // one block of new rows always makes room.
    const int next_row = std::clamp(NextPointIe->Value(), 1, std::max(grid->RowCount(), 1));
    if (mode == 0) {
        const int row = next_row;
        // Makes room for the row before writing. With 101 rows (0 to 100) a typed 500 is clamped
        // to 101, and rows 101 to 200 are added and numbered in column 0.
        if (row >= grid->RowCount()) {
            const int first = grid->RowCount();
            grid->SetRowCount(first + 100);
            for (int r = first; r < first + 100; ++r) grid->SetCell(0, r, int_to_text_grouped(r));
            status_done();
        }
        NextPointIe->SetValue(row + 1);
        grid->SetCell(y_column, row, ys);
        grid->SetCell(x_column, row, xs);
        set_current_cell(*grid, y_column + 1, row);
    } else if (line_end == 1) {
        // Lines stop at the last row: with 101 rows a typed 500 is clamped to 101 and then to 100,
        // and reaching that last row makes the sheet grow.
        const int row = std::min(next_row, std::max(grid->RowCount() - 1, 1));
        if (row >= grid->RowCount() - 1) {
            grow_datasheet_rows(*grid);
            status_done();
        }
        // Remembered because the next-row field moves on now and can be edited before the second
        // end arrives.
        line_row_ = row;
        NextPointIe->SetValue(row + 1);
        grid->SetCell(x1_column, row, xs);
        grid->SetCell(y1_column, row, ys);
        set_current_cell(*grid, grid->Col, row);
        setWindowTitle(second_end_caption);
        line_end = 2;
    } else {
        // The second end goes to the row of the first.
        grid->SetCell(x2_column, line_row_, xs);
        grid->SetCell(y2_column, line_row_, ys);
        set_current_cell(*grid, y2_column + 1, line_row_);
        setWindowTitle(first_end_caption);
        line_end = 1;
    }
    // A digitized sheet is never closed without the save question.
    grid->Tag = 1;
    refresh_grid(grid);
    // Optional callback, run after the cells, the title and line_end are all up to date.
    if (recorded) recorded();
}

TCalibMsgs::TCalibMsgs(QWidget* parent) : QDialog(parent)
{
    setObjectName("CalibMsgs");
    setWindowTitle("Digitize Point");
    auto* layout = new QVBoxLayout(this);
    lblPt1 = new QLabel("Point 1 (X,Y):", this);
    lblPt2 = new QLabel("Point 2 (X,Y):", this);
    lblPt3 = new QLabel("Point 3 (X,Y):", this);
    lblPt1->setObjectName("lblPt1");
    lblPt2->setObjectName("lblPt2");
    lblPt3->setObjectName("lblPt3");
    for (QLabel* l : {lblPt1, lblPt2, lblPt3}) layout->addWidget(l);
}

// Each showing starts again at point 1 and switches the tablet on for the prompt.
void TCalibMsgs::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    counter = 1;
    lblPt1->setEnabled(true);
    lblPt2->setEnabled(false);
    lblPt3->setEnabled(false);
    TPtDigFrm* window = g_digitizer;
    if (!window || window->context == -1 || !enable_tablet_context(window->context, true)) {
        // Queued because the modal loop starts only after the dialog is shown; a direct reject()
        // would come too early to end it.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    window->calibrating = true;
    window->waiting_for_release = false;
}

// Accepting, rejecting and closing all hide the dialog, so the calibrating state is undone here
// for each of them.
void TCalibMsgs::hideEvent(QHideEvent* e)
{
    if (TPtDigFrm* window = g_digitizer) {
        if (window->context != -1) enable_tablet_context(window->context, false);
        window->calibrating = false;
        window->waiting_for_release = false;
    }
    QDialog::hideEvent(e);
}

void TCalibMsgs::record_point(int tablet_x, int tablet_y)
{
    // After the increment, counter - 2 is the index of the point just taken: the first press gives
    // 2 and index 0, the third 4 and index 2. The range test below keeps a further press from
    // writing past the third entry.
    ++counter;
    TdlgCalibrate* calibration = g_calibration.get();
    if (counter >= 2 && counter <= 4 && calibration) {
        calibration->tablet_x[counter - 2] = tablet_x;
        calibration->tablet_y[counter - 2] = tablet_y;
    }
    if (counter == 2) {
        lblPt1->setEnabled(false);
        lblPt2->setEnabled(true);
    } else if (counter == 3) {
        lblPt2->setEnabled(false);
        lblPt3->setEnabled(true);
    } else if (counter >= 4) {
        lblPt3->setEnabled(false);
        // Cleared before accept(), so later packets are no longer sent to the prompt.
        if (g_digitizer) g_digitizer->calibrating = false;
        accept();
    }
}
