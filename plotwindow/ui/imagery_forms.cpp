/*
 * Holds the program's picture windows: a slide show, a three-point image calibrator that can also
 * clip, and a raster viewer with its resize, sharpen, rotate and save-option dialogs. The forms
 * handle widgets and events, while models and free functions from other units do the arithmetic
 * and image work. The viewer's dialogs change their reference arguments only after acceptance. The
 * viewer is a modeless window that deletes itself on closing, whereas the slide show and
 * calibrator live on the stack during a modal loop. The registration at the end makes the viewer
 * and calibrator reachable from the rest of the program.
 */
#include "plotwindow/ui/imagery_forms.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "commands/program_routines.h"
#include "commands/ui/tree_form.h"
#include "core/error_report.h"
#include "core/general_routines.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/raster/raster.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/ui/help_viewer.h"
#include "core/ui/ui_services.h"
#include "plotwindow/routine_ids.h"
#include "widgets/editor_platform.h"

namespace fs = std::filesystem;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QPushButton* imagery_button(const char* caption, const char* name, QWidget* parent, QLayout* layout,
                            bool checkable = false)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setCheckable(checkable);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------
// Picture slide show

TPicShowForm::TPicShowForm(slide_show_model m, QWidget* parent) : QDialog(parent), model(std::move(m))
{
    setObjectName("TPicShowForm");
    setWindowTitle("PicShow");
    auto* layout = new QVBoxLayout(this);
    Image = new QLabel(this);
    Image->setObjectName("Image");
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image->setMinimumSize(320, 240);
    // The picture and the button panel pass their mouse presses through eventFilter, which brings
    // a hidden panel back.
    Image->installEventFilter(this);
    layout->addWidget(Image, 1);
    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName("ButtonPanel");
    ButtonPanel->installEventFilter(this);
    auto* buttons = new QHBoxLayout(ButtonPanel);
    Stretch = imagery_button("&Stretch", "Stretch", ButtonPanel, buttons, true);
    Loop = imagery_button("&Loop", "Loop", ButtonPanel, buttons, true);
    StartButton = imagery_button("&Play", "StartButton", ButtonPanel, buttons);
    StopButton = imagery_button("S&top", "StopButton", ButtonPanel, buttons);
    ReverseButton = imagery_button("&Rev", "ReverseButton", ButtonPanel, buttons);
    BackButton = imagery_button("&Back", "BackButton", ButtonPanel, buttons);
    NextButton = imagery_button("&Next", "NextButton", ButtonPanel, buttons);
    ResetButton = imagery_button("&Reset", "ResetButton", ButtonPanel, buttons);
    EndButton = imagery_button("&End", "EndButton", ButtonPanel, buttons);
    HideButton = imagery_button("&Hide", "HideButton", ButtonPanel, buttons);
    HelpButton = imagery_button("Help", "HelpButton", ButtonPanel, buttons);
    ExitButton = imagery_button("Exit", "ExitButton", ButtonPanel, buttons);
    layout->addWidget(ButtonPanel);
    PlayTimer = new QTimer(this);
    // The timer fires once per start because the delay can differ from row to row; play_tick
    // starts it again with the next delay.
    PlayTimer->setSingleShot(true);

    connect(PlayTimer, &QTimer::timeout, this, [this] { play_tick(); });
    // The direction is +1 for Play and -1 for Rev, and both use the same timer.
    connect(StartButton, &QPushButton::clicked, this, [this] { play(+1); });
    connect(ReverseButton, &QPushButton::clicked, this, [this] { play(-1); });
    // Stop sets the flag and leaves the timer alone; the next tick still comes and asks the model
    // whether to go on.
    connect(StopButton, &QPushButton::clicked, this, [this] { model.stop = true; });
    // The comma makes one statement of two steps: the model moves first, then the form shows where
    // it now stands.
    connect(NextButton, &QPushButton::clicked, this, [this] { model.next(), show_current(); });
    connect(BackButton, &QPushButton::clicked, this, [this] { model.back(), show_current(); });
    connect(ResetButton, &QPushButton::clicked, this, [this] { model.reset(), show_current(); });
    connect(EndButton, &QPushButton::clicked, this, [this] { model.end(), show_current(); });
    connect(Stretch, &QPushButton::toggled, this, [this](bool on) { Image->setScaledContents(on); });
    connect(Loop, &QPushButton::toggled, this, [this](bool on) { model.loop = on; });
    connect(HideButton, &QPushButton::clicked, this, [this] { hide_panel(); });
    connect(ExitButton, &QPushButton::clicked, this, [this] { close(); });
    connect(HelpButton, &QPushButton::clicked, this, [] { show_help_topic("picture_slide_show.htm"); });

    // Showing: both toggles released, the first row's picture.
    model.loop = false;
    // The last row is worked out once here, before the first picture is shown. Rows are counted
    // from 1.
    model.compute_last_row();
    model.current_row = 1;
    show_current();
}

// Shows the picture named in a row, or an error and an empty picture area. The caption is set
// before the file is looked for, so it names the missing file too.
void TPicShowForm::show_picture(int row)
{
    // The caption shows the name lower-cased; the file is opened by the
    // cell's own spelling, as names are case-sensitive on this platform,
    // and by the lower-cased one when only that exists.
    const std::string name = model.file_name(row);
    setWindowTitle(qs(name));
    Image->setScaledContents(Stretch->isChecked());
    // The error code makes the file tests return false on a bad path where the other overload
    // could throw.
    std::error_code ec;
    // Calling an empty std::function throws, so a model without a cell routine gives an empty
    // name.
    std::string file = model.cell ? model.cell(model.file_column, row) : std::string();
    // With "Photo.PNG" in the cell and just "photo.png" on disk, the first test fails and the
    // lower-cased name is taken; the next test then decides whether that one exists.
    if (!file.empty() && !fs::is_regular_file(file, ec)) file = name;
    if (name.empty() || !fs::is_regular_file(file, ec)) {
        // The old picture is removed so that it doesn't stay under the new caption.
        Image->clear();
        show_error_screen(0, "Error: Unable to locate " + name + " file.");
        return;
    }
    io_result<QImage> picture = load_picture_file(file);
    if (picture.error) {
        Image->clear();
        show_error_screen(0, picture.error.text);
        return;
    }
    Image->setPixmap(QPixmap::fromImage(picture.value));
}

// Starts a run or turns a running one round. The stop flag is cleared because an earlier Stop
// leaves it set. A delay of 0 lets the first step run from the event loop after the click has been
// handled, and restarting the one timer means two runs can't overlap.
void TPicShowForm::play(int direction)
{
    model.stop = false;
    direction_ = direction;
    PlayTimer->start(0);
}

void TPicShowForm::play_tick()
{
    PlayTimer->stop();
    // An empty result ends the run: the timer isn't started again and playing() becomes false. A
    // result of 2000 would bring the next step two seconds later.
    const std::optional<int> delay = model.play_step(direction_);
    if (!delay) return;
    show_picture(model.shown_row);
    // The timer starts after the picture has been loaded and shown, so a slow load doesn't use up
    // the picture's delay.
    PlayTimer->start(*delay);
}

// True while a next step is waiting, from play() until the model ends the run.
bool TPicShowForm::playing() const { return PlayTimer->isActive(); }

void TPicShowForm::hide_panel()
{
    ButtonPanel->hide();
    // Changing a window flag hides a visible window in Qt, so the visibility is noted first and
    // the window shown again afterwards. One that wasn't on screen stays hidden.
    const bool was_visible = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, true);
    if (was_visible) show();
}

void TPicShowForm::restore_panel()
{
    // Most clicks find the panel visible; returning here spares the window the hiding and showing
    // again that a flag change brings.
    if (ButtonPanel->isVisible()) return;
    ButtonPanel->show();
    const bool was_visible = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, false);
    if (was_visible) show();
}

void TPicShowForm::closeEvent(QCloseEvent* event)
{
    // The timer is stopped as well as the flag set, so no tick loads a picture after the window
    // has closed.
    model.stop = true;
    PlayTimer->stop();
    QDialog::closeEvent(event);
}

// Handles clicks on the form's own area; those on the picture and the panel come through
// eventFilter.
void TPicShowForm::mousePressEvent(QMouseEvent* event)
{
    restore_panel();
    QDialog::mousePressEvent(event);
}

bool TPicShowForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) restore_panel();
    // The event isn't consumed, so the widget that was clicked still gets it.
    return QDialog::eventFilter(watched, event);
}

// Runs the slide show over any table that can give its row count and the text of a cell by column
// and row. It returns when the window closes, so the two routines have to work for that long.
void show_picture_slide_show(std::function<int()> row_count, std::function<std::string(int, int)> cell,
                             QWidget* parent)
{
    slide_show_model model;
    model.row_count = std::move(row_count);
    model.cell = std::move(cell);
    // Without a settings store the model keeps the column numbers it was made with.
    if (settings_store) {
        model.file_column = read_setting_integer("PICSHOW", "FILE_COLUMN");
        model.delay_column = read_setting_integer("PICSHOW", "DELAY_COLUMN");
    }
    TPicShowForm form(std::move(model), parent);
    run_modal_form(form);
}

// ---------------------------------------------------------------------------
// Image calibrator

namespace {

// Asks for one pair of coordinates. The form doesn't check the texts; its caller fills the edits
// before the loop and reads them after acceptance.
class TXYForm : public QDialog {
public:
    explicit TXYForm(const std::string& caption)
    {
        setObjectName("TXYForm");
        setWindowTitle(qs(caption));
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("X:", this));
        x = new QLineEdit(this);
        x->setObjectName("x");
        row->addWidget(x);
        row->addWidget(new QLabel("Y:", this));
        y = new QLineEdit(this);
        y->setObjectName("y");
        row->addWidget(y);
        layout->addLayout(row);
        auto* buttons = new QHBoxLayout;
        auto* ok = new QPushButton("OK", this);
        ok->setObjectName("OkButton");
        ok->setDefault(true);
        auto* cancel = new QPushButton("Cancel", this);
        cancel->setObjectName("CancelButton");
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    QLineEdit* x;
    QLineEdit* y;
};

} // namespace

// Offers the present values for editing and returns false, leaving both untouched, when the form
// isn't accepted.
bool ask_xy_coordinates(const std::string& caption, double& x, double& y)
{
    TXYForm form(caption);
    form.x->setText(qs(format_real(6, x)));
    form.y->setText(qs(format_real(6, y)));
    if (run_modal_form(form) != QDialog::Accepted) return false;
    // Text that can't be read as a number gives -1.7e308, not the earlier value, and the function
    // still returns true.
    x = str_to_real_def(form.x->text().toStdString(), -1.7e308);
    y = str_to_real_def(form.y->text().toStdString(), -1.7e308);
    return true;
}

// The zoomed picture; it reports the mouse and its clicks to the form.
class calibrator_workspace : public QWidget {
public:
    // The form is held as a plain pointer. The workspace is a child within that form, so it
    // doesn't outlive it.
    calibrator_workspace(TPicCalForm* form, QWidget* parent) : QWidget(parent), form_(form)
    {
        setObjectName("Workspace");
        // Without tracking, Qt reports moves only while a button is held, and the position display
        // would stand still.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The whole bitmap is stretched over the widget, so zooming needs no scaled copy: set_zoom
        // just resizes the widget.
        painter.drawImage(rect(), form_->bitmap);
    }
    void mouseMoveEvent(QMouseEvent* e) override { form_->mouse_at(e->position().x(), e->position().y()); }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The position is refreshed first because click() uses the pixel stored by mouse_at.
        form_->mouse_at(e->position().x(), e->position().y());
        form_->click();
    }

private:
    TPicCalForm* form_;
};

TPicCalForm::TPicCalForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("TPicCalForm");
    setWindowTitle("Image Calibrator");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Size(%)", this));
    Size = new QSpinBox(this);
    Size->setObjectName("Size");
    // With 1 as the lowest percentage the zoom factor stays between 0.01 and 20 and can't become
    // zero.
    Size->setRange(1, 2000);
    Size->setValue(100);
    top->addWidget(Size);
    Prompt = new QLabel("Click on Point #1 (of 3) ...", this);
    Prompt->setObjectName("Prompt");
    top->addWidget(Prompt, 1);
    Position = new QLabel(this);
    Position->setObjectName("Position");
    top->addWidget(Position);
    layout->addLayout(top);
    auto* grid = new QGridLayout;
    ScrollPanel = new QWidget(this);
    ScrollPanel->setObjectName("ScrollPanel");
    ScrollPanel->setMinimumSize(200, 200);
    // The workspace is a child of ScrollPanel, which cuts off what lies outside it; scrolling
    // moves the child to negative positions.
    Workspace = new calibrator_workspace(this, ScrollPanel);
    // Nothing can be clicked until load_image has a picture and shows the workspace.
    Workspace->hide();
    Hbar = new QScrollBar(Qt::Horizontal, this);
    Hbar->setObjectName("Hbar");
    Vbar = new QScrollBar(Qt::Vertical, this);
    Vbar->setObjectName("Vbar");
    grid->addWidget(ScrollPanel, 0, 0);
    grid->addWidget(Vbar, 0, 1);
    grid->addWidget(Hbar, 1, 0);
    layout->addLayout(grid, 1);
    auto* close_button = new QPushButton("Close", this);
    close_button->setObjectName("CloseButton");
    close_button->setAutoDefault(false);
    layout->addWidget(close_button, 0, Qt::AlignRight);
    connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(Size, &QSpinBox::valueChanged, this, [this](int v) { set_zoom(v); });
    connect(Hbar, &QScrollBar::valueChanged, this, [this] { place_workspace(); });
    connect(Vbar, &QScrollBar::valueChanged, this, [this] { place_workspace(); });
    // Fills the primary screen's free area; without a screen the default geometry stays.
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
}

// Takes over the stored scroll and zoom steps and the world coordinates of the three points. It
// has to run before load_image, because set_zoom works out the scroll ranges from
// scroll_increment.
void TPicCalForm::read_settings()
{
    fieldmap = read_fieldmap_settings();
    scroll_increment = fieldmap.scroll_increments;
    Size->setSingleStep(fieldmap.scale_increments);
    // Only the world coordinates come from the settings, as starting texts for the coordinate
    // form; the pixel positions are set by the clicks.
    for (int i = 0; i < 3; ++i) points[i].x = fieldmap.x[i], points[i].y = fieldmap.y[i];
    place_workspace();
}

// Loads the picture to calibrate and shows it at 100 percent. On failure it reports the file and
// returns false with the previous bitmap and size unchanged, though image_file already holds the
// new name.
bool TPicCalForm::load_image(const std::string& file)
{
    image_file = file;
    const std::string short_name = fs::path(file).filename().string();
    const raster_kind kind = raster_kind_from_extension(file);
    // Kinds outside this list aren't opened at all; the picture stays null and gets the same
    // message as a file that fails to load.
    const bool drawable = kind == raster_bmp || kind == raster_tiff || kind == raster_jpeg || kind == raster_png ||
                          kind == raster_pcx || kind == raster_tga || kind == raster_wmf || kind == raster_emf;
    QImage picture;
    if (drawable) {
        // The form takes no input while the file loads, and is enabled again before a message can
        // appear.
        setEnabled(false);
        begin_busy();
        io_result<QImage> loaded = load_picture_file(file);
        end_busy();
        setEnabled(true);
        if (!loaded.error) picture = loaded.value;
    }
    if (picture.isNull()) {
        message_box(dialog_kind::error, short_name + " is not a valid bitmap image.");
        return false;
    }
    status_message("Allocating memory for " + std::to_string(picture.width()) + " x " +
                   std::to_string(picture.height()) + " image ...");
    // The form works on a converted copy in memory: one bit per pixel with a plain threshold when
    // black and white is set, otherwise 32-bit colour. The markers go into this copy, not into the
    // file.
    bitmap = read_setting_boolean("FIELDMAP", "BLACK_AND_WHITE")
                 ? picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                 : picture.convertToFormat(QImage::Format_RGB32);
    image_width = bitmap.width();
    image_height = bitmap.height();
    Workspace->show();
    Size->setValue(100);
    // setValue sends no signal if the box already shows 100, so the zoom is applied directly as
    // well.
    set_zoom(100);
    status_done();
    return true;
}

// Resizes the workspace and refits the scroll bars: 250 percent gives a factor of 2.5. It needs
// image_width and image_height to be set, as load_image does before calling it.
void TPicCalForm::set_zoom(int percent)
{
    zoom = percent / 100.0;
    Workspace->resize(calibrator_workspace_size(zoom, image_width), calibrator_workspace_size(zoom, image_height));
    // The bars count steps of scroll_increment, not pixels; place_workspace turns them back into
    // pixels.
    const int hmax = calibrator_scroll_maximum(Workspace->width(), scroll_increment);
    const int vmax = calibrator_scroll_maximum(Workspace->height(), scroll_increment);
    Hbar->setMaximum(hmax);
    Vbar->setMaximum(vmax);
    // A step of 0 would leave the bar's arrows without effect, so small pictures get at least 1.
    Hbar->setSingleStep(std::max(1, calibrator_scroll_change(hmax, scroll_increment)));
    Hbar->setPageStep(std::max(1, calibrator_scroll_change(hmax, scroll_increment)));
    Vbar->setSingleStep(std::max(1, calibrator_scroll_change(vmax, scroll_increment)));
    Vbar->setPageStep(std::max(1, calibrator_scroll_change(vmax, scroll_increment)));
    // A bar whose value didn't change sends no signal, so the position is set here explicitly.
    place_workspace();
    Workspace->update();
}

void TPicCalForm::place_workspace()
{
    // The offset is negative because the picture moves against the bar: with an increment of 10
    // and a bar at 12, the workspace starts 120 pixels to the left.
    Workspace->move(-scroll_increment * Hbar->value(), -scroll_increment * Vbar->value());
}

// Turns a position on the zoomed workspace into a pixel of the unzoomed picture, stores it for
// click(), and shows it followed by its world coordinates.
void TPicCalForm::mouse_at(double x, double y)
{
    mouse_pixel_x = calibrator_mouse_pixel(x, zoom);
    mouse_pixel_y = calibrator_mouse_pixel(y, zoom);
    double wx = 0, wy = 0;
    coefficients.world(points[0], mouse_pixel_x, mouse_pixel_y, wx, wy);
    Position->setText(qs(std::to_string(mouse_pixel_x) + ", " + std::to_string(mouse_pixel_y) + "   " +
                         format_real(2, wx) + ", " + format_real(2, wy)));
}

// Takes the three calibration points in turn. click_state is the number of the point awaited: at 2
// the pixel goes to points[1] and the form asks for "Point #2", after which the state becomes 3.
void TPicCalForm::click()
{
    // Clicks without a picture, and those after the third point, do nothing.
    if (bitmap.isNull() || click_state < 1 || click_state > 3) return;
    const int i = click_state - 1;
    // The marker is drawn into the bitmap itself, so it survives repainting and zooming.
    draw_calibration_triangle(bitmap, mouse_pixel_x, mouse_pixel_y);
    Workspace->update();
    points[i].px = mouse_pixel_x;
    points[i].py = mouse_pixel_y;
    const std::string n = std::to_string(click_state);
    Prompt->setText(qs("Enter XY Coordinates For Point #" + n + " ..."));
    // Cancelling the coordinates of any point closes the whole calibrator, not just that question.
    if (!ask_xy_coordinates("Point #" + n, points[i].x, points[i].y)) {
        reject();
        return;
    }
    if (click_state < 3) {
        ++click_state;
        Prompt->setText(qs("Click on Point #" + std::to_string(click_state) + " (of 3) ..."));
        return;
    }
    // 4 lies outside the accepted range, so no later click can start a point again while finish()
    // runs its dialogs.
    click_state = 4;
    finish();
}

void TPicCalForm::finish()
{
    if (!coefficients.solve(points))
        message_box(dialog_kind::error, "Error: Invalid calibration points.\nCheck your points and recalibrate.");
    write_fieldmap_points(points);
    // The world rectangle has to be known before offer_clip, which proposes it as the area to cut
    // and replaces it when a clip is saved.
    world = calibrated_image_rect(coefficients, points[0], image_width, image_height);
    Prompt->clear();
    offer_clip();
    accept();
}

// Lets the user cut a rectangle, given in world units, out of the calibrated image and save it.
// Each early return leaves world and image_file describing the full image; they change together at
// the end, after the file has been written.
void TPicCalForm::offer_clip()
{
    // "No" is the preset answer.
    if (message_dialog(dialog_kind::confirmation, "Clip image?", dialog_button::yes | dialog_button::no,
                       dialog_result::no) != dialog_result::yes)
        return;
    // The clipped image goes to a file of its own; the source is kept.
    const fs::path source(image_file);
    const raster_kind kind = raster_kind_from_extension(image_file);
    // Clips are saved in these four formats. "map.tif" is offered as "map_clip.tif", but "map.pcx"
    // becomes "map_clip.bmp".
    const bool savable = kind == raster_bmp || kind == raster_tiff || kind == raster_jpeg || kind == raster_png;
    const std::string output =
        (source.parent_path() / (source.stem().string() + "_clip" + (savable ? source.extension().string() : ".bmp")))
            .string();
    settings_store->write_string("CLIP_IMAGE", "OUTPUT_FILE", output);
    // A picture can run either way along an axis, so left may exceed right; min and max put the
    // corners in order for the settings.
    settings_store->write_float("RECTANGLE_DIMENSIONS", "X_MIN", std::min(world.left, world.right));
    settings_store->write_float("RECTANGLE_DIMENSIONS", "Y_MIN", std::min(world.bottom, world.top));
    settings_store->write_float("RECTANGLE_DIMENSIONS", "X_MAX", std::max(world.left, world.right));
    settings_store->write_float("RECTANGLE_DIMENSIONS", "Y_MAX", std::max(world.bottom, world.top));
    // The options form works on the settings just written, which is why the file name and the
    // rectangle are read back afterwards.
    if (!show_menu_options("CLIP_IMAGE")) return;
    const std::string chosen = read_setting_string("CLIP_IMAGE", "OUTPUT_FILE");
    std::error_code ec;
    // The canonical paths are compared, so another spelling of the source, for example through
    // ".." or a link, is refused too, as is an empty name.
    if (chosen.empty() || fs::weakly_canonical(chosen, ec) == fs::weakly_canonical(source, ec)) {
        message_box(dialog_kind::error, "The clipped image needs a file other than " +
                                            source.filename().string() + ".");
        return;
    }
    const pixel_box box = world_rect_to_pixels(
        coefficients, points[0], image_width, image_height, read_setting_real("RECTANGLE_DIMENSIONS", "X_MIN"),
        read_setting_real("RECTANGLE_DIMENSIONS", "Y_MIN"), read_setting_real("RECTANGLE_DIMENSIONS", "X_MAX"),
        read_setting_real("RECTANGLE_DIMENSIONS", "Y_MAX"));
    // The rectangle may have been edited to lie beside the picture, leaving no pixels to copy.
    if (box.empty()) {
        message_box(dialog_kind::error, "The rectangle lies outside the image.");
        return;
    }
    // The right and bottom edges are exclusive: a box from 10 to 110 across and 20 to 70 down
    // copies 100 by 50 pixels.
    const QImage clipped = bitmap.copy(box.left, box.top, box.right - box.left, box.bottom - box.top);
    try {
        save_bitmap_file(chosen, clipped, 80, 5, 0, 5, 6);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return;
    }
    // The returned rectangle is the clipped image's.
    image_world_rect r;
    // The corners are calculated back from whole pixels, so the returned rectangle fits the saved
    // image and can differ slightly from the one typed in.
    coefficients.world(points[0], box.left, box.top, r.left, r.top);
    coefficients.world(points[0], box.right, box.bottom, r.right, r.bottom);
    r.width = r.right - r.left;
    // World y is taken as growing upwards, so the height is top minus bottom: 500 and 300 give
    // 200.
    r.height = r.top - r.bottom;
    world = r;
    image_file = chosen;
    message_box(dialog_kind::information, "done");
}

// Runs the calibrator and hands back the file and its world rectangle, however the form was
// closed. image_file is both input and output: after a clip it names the clipped file.
void show_image_calibrator(std::string& image_file, double& x_min, double& y_min, double& x_max, double& y_max,
                           QWidget* parent)
{
    TPicCalForm form(parent);
    form.read_settings();
    form.load_image(image_file);
    // Gives world a value before any calibration; it is what the caller gets if the form closes
    // before the third point is complete.
    form.world = calibrated_image_rect(form.coefficients, form.points[0], form.image_width, form.image_height);
    run_modal_form(form);
    image_file = form.image_file;
    x_min = form.world.left;
    // The lower limit of y is the rectangle's bottom and the upper one its top.
    y_min = form.world.bottom;
    x_max = form.world.right;
    y_max = form.world.top;
}

// ---------------------------------------------------------------------------
// Raster image viewer: dialogs

namespace {

// Makes the button row shared by the viewer's dialogs. Cancel is already connected; OK is handed
// back unconnected, because some dialogs check their input before accepting.
QHBoxLayout* ok_cancel_row(QDialog* dialog, QPushButton** ok_out)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton("OK", dialog);
    ok->setObjectName("OkButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", dialog);
    cancel->setObjectName("CancelButton");
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    *ok_out = ok;
    return row;
}

// Digits only: any other printable key is refused with a beep.
class digits_filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Keys with no text, such as the arrows, and control characters such as Backspace
            // pass. A "7" passes as well, while an "x" beeps and is swallowed by returning true.
            if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit()) {
                default_beep();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Asks for a new size and a resampling method. Leaving one edit adjusts the other when the aspect
// ratio is kept, and OK closes the form only if the size passes the check.
class TResizeFrm : public QDialog {
public:
    TResizeFrm(int width, int height, int method, QWidget* parent) : QDialog(parent)
    {
        setObjectName("TResizeFrm");
        setWindowTitle("Resize");
        // The ratio comes from the original size, 800 x 600 giving about 1.333, and is never
        // recalculated, so repeated changes don't pile up rounding errors. A height of 0 gives 1
        // to avoid the division.
        ratio_ = height > 0 ? static_cast<double>(width) / height : 1;
        auto* layout = new QVBoxLayout(this);
        auto* sizes = new QGridLayout;
        sizes->addWidget(new QLabel("Original", this), 0, 0);
        auto* original = new QLabel(qs(std::to_string(width) + " x " + std::to_string(height)), this);
        original->setObjectName("OriginalLabel");
        sizes->addWidget(original, 0, 1);
        sizes->addWidget(new QLabel("New", this), 1, 0);
        WidthEdit = new QLineEdit(QString::number(width), this);
        WidthEdit->setObjectName("WidthEdit");
        HeightEdit = new QLineEdit(QString::number(height), this);
        HeightEdit->setObjectName("HeightEdit");
        auto* filter = new digits_filter(this);
        WidthEdit->installEventFilter(filter);
        HeightEdit->installEventFilter(filter);
        sizes->addWidget(WidthEdit, 1, 1);
        sizes->addWidget(new QLabel("x", this), 1, 2);
        sizes->addWidget(HeightEdit, 1, 3);
        layout->addLayout(sizes);
        AspectCheck = new QCheckBox("Maintain Aspect Ratio", this);
        AspectCheck->setObjectName("AspectCheck");
        AspectCheck->setChecked(true);
        layout->addWidget(AspectCheck);
        auto* box = new QGroupBox("Method", this);
        auto* radios = new QVBoxLayout(box);
        Methods = new QButtonGroup(this);
        // The numbers are the method codes and serve as button ids. They have gaps, so a button's
        // position can't stand for its code.
        const std::pair<int, const char*> methods[] = {
            {0, "Nearest Neighbor"}, {2, "Linear"}, {4, "BSpline"}, {5, "Lanczos"}, {6, "Mitchell"}};
        for (const auto& [code, caption] : methods) {
            auto* radio = new QRadioButton(caption, box);
            radio->setObjectName(QString("Method%1").arg(code));
            Methods->addButton(radio, code);
            radios->addWidget(radio);
            // A method that isn't in the list leaves no button checked; show_resize_dialog then
            // keeps the caller's method.
            if (code == method) radio->setChecked(true);
        }
        layout->addWidget(box);
        QPushButton* ok = nullptr;
        layout->addLayout(ok_cancel_row(this, &ok));
        connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
        // editingFinished comes on Enter or when the edit loses focus, not at each key, so a
        // half-typed number doesn't change the other edit. setText doesn't send it, so the two
        // edits can't trigger each other.
        connect(WidthEdit, &QLineEdit::editingFinished, this, [this] { width_left(); });
        connect(HeightEdit, &QLineEdit::editingFinished, this, [this] { height_left(); });
    }
    void width_left()
    {
        const int w = WidthEdit->text().toInt();
        // toInt gives 0 for text it can't read, and such a width leaves the height alone.
        if (AspectCheck->isChecked() && !WidthEdit->text().isEmpty() && !HeightEdit->text().isEmpty() && w > 0)
            HeightEdit->setText(QString::number(aspect_height(w, ratio_)));
    }
    void height_left()
    {
        const int h = HeightEdit->text().toInt();
        if (AspectCheck->isChecked() && !WidthEdit->text().isEmpty() && !HeightEdit->text().isEmpty() && h > 0)
            WidthEdit->setText(QString::number(aspect_width(h, ratio_)));
    }
    void confirm()
    {
        const std::string error = resize_size_error(WidthEdit->text().toStdString(), HeightEdit->text().toStdString());
        if (!error.empty()) {
            // The start of the error text tells which edit is at fault; that one is selected and
            // focused, and the form stays open.
            QLineEdit* edit = error.starts_with("Width") ? WidthEdit : HeightEdit;
            message_box(dialog_kind::warning, error);
            edit->selectAll();
            edit->setFocus();
            return;
        }
        accept();
    }
    QLineEdit* WidthEdit;
    QLineEdit* HeightEdit;
    QCheckBox* AspectCheck;
    QButtonGroup* Methods;

private:
    double ratio_ = 1;
};

class TSharpenFrm : public QDialog {
public:
    TSharpenFrm(int amount, QWidget* parent) : QDialog(parent)
    {
        setObjectName("TSharpenFrm");
        setWindowTitle("Sharpen");
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("Less", this));
        SharpenTb = new QSlider(Qt::Horizontal, this);
        SharpenTb->setObjectName("SharpenTb");
        // The range is set before the value, so an amount of 150 would be shown as 100.
        SharpenTb->setRange(0, 100);
        SharpenTb->setValue(amount);
        row->addWidget(SharpenTb, 1);
        row->addWidget(new QLabel("More", this));
        layout->addLayout(row);
        QPushButton* ok = nullptr;
        layout->addLayout(ok_cancel_row(this, &ok));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    QSlider* SharpenTb;
};

// Previews a rotation while the angle and the fit are chosen. The form leaves the caller's image
// alone; show_rotate_dialog does the full-size rotation after acceptance.
class TRotateFrm : public QDialog {
public:
    TRotateFrm(const QImage& image, QWidget* parent) : QDialog(parent), image_(image)
    {
        setObjectName("TRotateFrm");
        setWindowTitle("Rotate Preview");
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("Rotation Amount:", this));
        Angle = new QSpinBox(this);
        Angle->setObjectName("Angle");
        Angle->setRange(-360, 360);
        row->addWidget(Angle);
        ShrinkRb = new QRadioButton("&Shrink to fit", this);
        ShrinkRb->setObjectName("ShrinkRb");
        ExpandRb = new QRadioButton("&Expand to fit", this);
        ExpandRb->setObjectName("ExpandRb");
        ClipRb = new QRadioButton("&Clip", this);
        ClipRb->setObjectName("ClipRb");
        // Checked before the signals are connected, so the preview isn't drawn while the form is
        // still being built.
        ExpandRb->setChecked(true);
        row->addWidget(ShrinkRb);
        row->addWidget(ExpandRb);
        row->addWidget(ClipRb);
        layout->addLayout(row);
        Preview = new QLabel(this);
        Preview->setObjectName("Preview");
        Preview->setMinimumSize(200, 150);
        // With this policy the label ignores the size of its pixmap. Otherwise a new preview could
        // enlarge the label, and the resize would draw a larger one again.
        Preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        layout->addWidget(Preview, 1);
        QPushButton* ok = nullptr;
        layout->addLayout(ok_cancel_row(this, &ok));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(Angle, &QSpinBox::valueChanged, this, [this] { redraw(); });
        for (QRadioButton* r : {ShrinkRb, ExpandRb, ClipRb})
            connect(r, &QRadioButton::toggled, this, [this] { redraw(); });
        resize(420, 360);
    }
    rotate_fit fit() const
    {
        // Expand is the answer whenever neither of the other two is checked.
        return ShrinkRb->isChecked() ? rotate_fit::shrink : ClipRb->isChecked() ? rotate_fit::clip : rotate_fit::expand;
    }
    void redraw()
    {
        // The preview is drawn from the original image each time, so turning back and forth loses
        // no quality. The size is held at 1 or more in case the label has no area yet.
        Preview->setPixmap(QPixmap::fromImage(
            rotate_preview(image_, Angle->value(), fit(), std::max(1, Preview->width()), std::max(1, Preview->height()))));
    }
    QSpinBox* Angle;
    QRadioButton *ShrinkRb, *ExpandRb, *ClipRb;
    QLabel* Preview;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QDialog::resizeEvent(e);
        // The preview depends on the label's size, so it is drawn again after the base class has
        // handled the resize.
        redraw();
    }

private:
    QImage image_;
};

// Offers the save settings for JPEG, TIFF and BMP on three tabs. The numbers beside the captions
// are the codes stored in the settings and serve as button ids, so they must not be renumbered to
// match the order on screen.
class TSaveOptionsFrm : public QDialog {
public:
    explicit TSaveOptionsFrm(QWidget* parent) : QDialog(parent)
    {
        setObjectName("TSaveOptionsFrm");
        setWindowTitle("Save Options");
        auto* layout = new QVBoxLayout(this);
        Pages = new QTabWidget(this);
        Pages->setObjectName("Pages");
        layout->addWidget(Pages, 1);

        auto* jpeg = new QWidget;
        auto* jl = new QVBoxLayout(jpeg);
        auto* quality_row = new QHBoxLayout;
        quality_row->addWidget(new QLabel("Quality", jpeg));
        Quality = new QSlider(Qt::Horizontal, jpeg);
        Quality->setObjectName("Quality");
        Quality->setRange(0, 100);
        QualityLabel = new QLabel(jpeg);
        QualityLabel->setObjectName("QualityLabel");
        quality_row->addWidget(Quality, 1);
        quality_row->addWidget(QualityLabel);
        jl->addLayout(quality_row);
        JpegFormat = radio_group(jpeg, jl, "Format", "JpegFormat", {{2, "&8 Bit Gray Scale"}, {5, "&24 Bit Color"}});
        Pages->addTab(jpeg, "JPEG");
        connect(Quality, &QSlider::valueChanged, this, [this](int v) { QualityLabel->setNum(v); });

        auto* tiff = new QWidget;
        auto* tl = new QHBoxLayout(tiff);
        TiffCompression = radio_group(tiff, tl, "Compression", "TiffCompression",
                                      {{0, "&None"},
                                       {1, "&Pack Bits"},
                                       {2, "CCITT &Group 3 1d (Black/White Only)"},
                                       {3, "CCITT Group &3 2d (Black/White Only)"},
                                       {4, "CCITT Group &4 (Black/White Only)"},
                                       {5, "&ZLib"},
                                       {6, "&JPEG"}});
        TiffFormat = radio_group(tiff, tl, "Image Format", "TiffFormat",
                                 {{0, "&Black/White"},
                                  {1, "&16 Gray Levels"},
                                  {2, "&256 Gray Levels"},
                                  {3, "&Color - 16 Colors"},
                                  {4, "C&olor  - 256 Colors"},
                                  {5, "&True Color  (24 bit)"}});
        Pages->addTab(tiff, "TIFF");

        auto* bmp = new QWidget;
        auto* bl = new QVBoxLayout(bmp);
        // The codes skip 4: the 16-bit choice is 5.
        BmpFormat = radio_group(bmp, bl, "Pixel Format", "BmpFormat",
                                {{1, "&1 bit - Black/White"},
                                 {2, "&4 bit - 16 Colors"},
                                 {3, "&8 bit - 256 Colors"},
                                 {5, "1&6 bit - True Color"},
                                 {6, "&24 bit - True Color"},
                                 {7, "&32 bit - True Color"}});
        Pages->addTab(bmp, "BMP");
        QPushButton* ok = nullptr;
        layout->addLayout(ok_cancel_row(this, &ok));
        connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    }
    static void check(QButtonGroup* group, int code)
    {
        // A code without a button, such as an unknown stored value, changes nothing.
        if (QAbstractButton* b = group->button(code)) b->setChecked(true);
    }
    void confirm()
    {
        // The TIFF choices are checked whichever tab is open. A CCITT compression with a colour or
        // grey format brings up the TIFF tab, index 1, and keeps the dialog open.
        if (!tiff_save_options_valid(TiffCompression->checkedId(), TiffFormat->checkedId())) {
            Pages->setCurrentIndex(1);
            if (QAbstractButton* b = TiffFormat->checkedButton()) b->setFocus();
            message_box(dialog_kind::warning,
                        "Tiff files using Fax type compression (CCITT)\nmust use a Black/White output format.");
            return;
        }
        accept();
    }
    QTabWidget* Pages;
    QSlider* Quality;
    QLabel* QualityLabel;
    QButtonGroup *JpegFormat, *TiffCompression, *TiffFormat, *BmpFormat;

private:
    QButtonGroup* radio_group(QWidget* page, QBoxLayout* layout, const char* title, const char* name,
                              std::initializer_list<std::pair<int, const char*>> codes)
    {
        auto* box = new QGroupBox(title, page);
        box->setObjectName(name);
        auto* radios = new QVBoxLayout(box);
        // The group belongs to the dialog while the buttons sit in the box on the page. The group
        // makes the buttons exclusive and maps them to their codes.
        auto* group = new QButtonGroup(this);
        for (const auto& [code, caption] : codes) {
            auto* radio = new QRadioButton(caption, box);
            // The name joins the group and the code, for example "TiffFormat3".
            radio->setObjectName(QString("%1%2").arg(name).arg(code));
            group->addButton(radio, code);
            radios->addWidget(radio);
        }
        layout->addWidget(box);
        return group;
    }
};

// Two semicolons separate the entries of the file dialog, and the first entry is the one it starts
// with.
const char* const picture_filter =
    "All Formats (*.png *.jpeg *.jpg *.pcx *.tga *.bmp *.tiff *.tif *.gif);;Bitmap (*.bmp);;JPEG (*.jpeg *.jpg);;"
    "TIFF file (*.tiff *.tif);;Portable Network Graphic (*.png);;PC Paintbrush (*.pcx);;Targa (*.tga);;"
    "Gif Image (*.gif)";

} // namespace

bool show_resize_dialog(int& width, int& height, int& method, QWidget* parent)
{
    TResizeFrm form(width, height, method, parent);
    if (run_modal_form(form) != QDialog::Accepted) return false;
    // The texts can be converted without a further test, because the form is accepted only after
    // its size check.
    width = form.WidthEdit->text().toInt();
    height = form.HeightEdit->text().toInt();
    // checkedId is -1 when no button is checked, and the method then stays as it was.
    if (form.Methods->checkedId() >= 0) method = form.Methods->checkedId();
    return true;
}

bool show_sharpen_dialog(int& amount, QWidget* parent)
{
    TSharpenFrm form(amount, parent);
    if (run_modal_form(form) != QDialog::Accepted) return false;
    amount = form.SharpenTb->value();
    return true;
}

bool show_rotate_dialog(QImage& image, QWidget* parent)
{
    TRotateFrm form(image, parent);
    // Draws a first preview before the form appears.
    form.redraw();
    if (run_modal_form(form) != QDialog::Accepted) return false;
    // The rotation is done on the full image, not on the scaled preview.
    image = rotate_image(image, form.Angle->value(), form.fit());
    return true;
}

bool show_save_options_dialog(int& jpeg_quality, int& jpeg_format, int& tiff_compression, int& bmp_pixel_format,
                              int& tiff_format, QWidget* parent)
{
    TSaveOptionsFrm form(parent);
    form.Quality->setValue(jpeg_quality);
    // The slider sends no signal if it already stands at this value, 0 for a new slider, so the
    // label is set directly.
    form.QualityLabel->setNum(jpeg_quality);
    TSaveOptionsFrm::check(form.JpegFormat, jpeg_format);
    TSaveOptionsFrm::check(form.TiffCompression, tiff_compression);
    TSaveOptionsFrm::check(form.TiffFormat, tiff_format);
    TSaveOptionsFrm::check(form.BmpFormat, bmp_pixel_format);
    form.Pages->setCurrentIndex(0);
    if (run_modal_form(form) != QDialog::Accepted) return false;
    jpeg_quality = form.Quality->value();
    // A group with nothing checked keeps the caller's value, so a stored code that the dialog
    // doesn't know isn't overwritten with -1.
    auto take = [](QButtonGroup* group, int& value) {
        if (group->checkedId() >= 0) value = group->checkedId();
    };
    take(form.JpegFormat, jpeg_format);
    take(form.TiffCompression, tiff_compression);
    take(form.TiffFormat, tiff_format);
    take(form.BmpFormat, bmp_pixel_format);
    return true;
}

// ---------------------------------------------------------------------------
// Raster image viewer

TOVImageViewerFrm::TOVImageViewerFrm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("TOVImageViewerFrm");
    setWindowTitle("Raster Viewer");
    // The window frees itself when closed, so it has to be made with new, as show_raster_viewer
    // does.
    setAttribute(Qt::WA_DeleteOnClose);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName("ScrollBox");
    // The label gets no parent here because setWidget hands it to the scroll area, which then owns
    // it.
    Img = new QLabel;
    Img->setObjectName("Img");
    ScrollBox->setWidget(Img);
    setCentralWidget(ScrollBox);
    statusBar();
    QMenu* file = menuBar()->addMenu("&File");
    OpenAction = file->addAction("&Open...", this, [this] { open_file(); });
    SaveAction = file->addAction("&Save...", this, [this] { save(); });
    SaveAsAction = file->addAction("Save &As...", this, [this] { save_as(); });
    SaveOptionsAction = file->addAction("Save &Options...", this, [this] { save_options(); });
    file->addSeparator();
    ExitAction = file->addAction("E&xit", this, [this] { close(); });
    EditMenu = menuBar()->addMenu("&Edit");
    ResizeAction = EditMenu->addAction("&Resize", this, [this] { resize_image(); });
    SharpenAction = EditMenu->addAction("&Sharpen", this, [this] { sharpen(); });
    RotateAction = EditMenu->addAction("R&otate", this, [this] { rotate(); });
    UndoAction = EditMenu->addAction("&Undo", this, [this] { undo(); });
    // The state of the edit actions is brought up to date each time the menu opens, so the
    // commands needn't do it themselves.
    connect(EditMenu, &QMenu::aboutToShow, this, [this] { update_edit_menu(); });
    // The file choice goes through replaceable routines; an empty string from them means that
    // nothing was chosen.
    choose_open_file = [this] {
        return QFileDialog::getOpenFileName(this, "Open", QString(), picture_filter).toStdString();
    };
    choose_save_file = [this] {
        return QFileDialog::getSaveFileName(this, "Save As", QString(), picture_filter).toStdString();
    };
    update_edit_menu();
    resize(800, 600);
}

// Brings the label and the status line in line with the model; it is called after a command has
// changed the current image.
void TOVImageViewerFrm::show_image()
{
    if (model.current.isNull()) {
        Img->clear();
        Img->resize(0, 0);
        statusBar()->clearMessage();
        return;
    }
    Img->setPixmap(QPixmap::fromImage(model.current));
    // The label takes the image's full size, and the scroll area provides bars when that exceeds
    // the window.
    Img->resize(model.current.size());
    statusBar()->showMessage(qs(model.status_text()));
}

void TOVImageViewerFrm::update_edit_menu()
{
    UndoAction->setEnabled(model.can_undo());
    ResizeAction->setEnabled(model.can_edit());
    SharpenAction->setEnabled(model.can_edit());
    RotateAction->setEnabled(model.can_edit());
}

void TOVImageViewerFrm::open_file()
{
    const std::string file = choose_open_file ? choose_open_file() : std::string();
    if (file.empty()) return;
    begin_busy();
    try {
        model.open(file);
    } catch (const std::exception& e) {
        // The busy state is ended on this path too, and before the message, so the user doesn't
        // answer it under a busy display.
        end_busy();
        // Nothing is shown and nothing named, so Save asks for a name.
        model.current = QImage();
        model.file_name.clear();
        setWindowTitle("Raster Viewer");
        show_image();
        message_box(dialog_kind::error, e.what());
        return;
    }
    end_busy();
    setWindowTitle(qs(model.caption()));
    show_image();
}

void TOVImageViewerFrm::save()
{
    // An image without a usable name goes through the Save As dialog.
    if (model.save_needs_name()) return save_as();
    try {
        model.save(model.file_name, false);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
}

void TOVImageViewerFrm::save_as()
{
    const std::string file = choose_save_file ? choose_save_file() : std::string();
    if (file.empty()) return;
    try {
        // false means that nothing was saved although no error was thrown; the caption and the
        // picture then stay as they are.
        if (!model.save(file, true)) return;
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return;
    }
    setWindowTitle(qs(model.caption()));
    show_image();
}

void TOVImageViewerFrm::save_options()
{
    // The dialog receives references into the model's settings, so OK changes them in place and
    // Cancel leaves them alone.
    raster_save_settings& s = model.settings;
    show_save_options_dialog(s.jpeg_quality, s.jpeg_format, s.tiff_compression, s.bmp_pixel_format, s.tiff_format,
                             this);
}

void TOVImageViewerFrm::resize_image()
{
    // Repeats the test behind the menu item, so a direct call without an editable image does
    // nothing.
    if (!model.can_edit()) return;
    // The dialog starts with the present size and the Mitchell method, and these variables then
    // carry the user's choice back.
    int width = model.current.width(), height = model.current.height(), method = sf_mitchell;
    if (!show_resize_dialog(width, height, method, this)) return;
    begin_busy();
    try {
        model.resize(width, height, method);
    } catch (const std::exception& e) {
        end_busy();
        message_box(dialog_kind::error, e.what());
        return;
    }
    end_busy();
    show_image();
}

void TOVImageViewerFrm::sharpen()
{
    if (!model.can_edit()) return;
    // The slider starts at 10 on each call; the last amount used isn't remembered.
    int amount = 10;
    if (!show_sharpen_dialog(amount, this)) return;
    begin_busy();
    model.sharpen(amount);
    end_busy();
    show_image();
}

// The dialog returns an image that is already rotated, so no model method does the work and the
// undo copy is kept here.
void TOVImageViewerFrm::rotate()
{
    if (!model.can_edit()) return;
    QImage image = model.current;
    if (!show_rotate_dialog(image, this)) return;
    // The old image has to be saved before current is replaced, or Undo would bring back the
    // rotated one.
    model.undo = model.current;
    model.current = image;
    show_image();
}

void TOVImageViewerFrm::undo()
{
    model.undo_last();
    show_image();
}

// Opens a new viewer and returns at once. The window deletes itself when closed, so the returned
// pointer may be used only while it is open.
TOVImageViewerFrm* show_raster_viewer(QWidget* parent)
{
    if (!parent) parent = QApplication::activeWindow();
    auto* viewer = new TOVImageViewerFrm(parent);
    // The flag makes it a window of its own even with a parent, which would otherwise hold it as
    // an embedded widget.
    viewer->setWindowFlag(Qt::Window, true);
    viewer->show();
    return viewer;
}

// Must run before the viewer routine or the calibrator hook is used.
void register_imagery_tools()
{
    register_routine(routine::show_raster_viewer, [] { show_raster_viewer(); });
    core_ui_hooks().main_menu.show_image_calibrator = [](std::string& file, std::array<double, 4>& values) {
        // The array holds x_min, y_min, x_max and y_max in this order, and the calibrator writes
        // its results straight into it.
        show_image_calibrator(file, values[0], values[1], values[2], values[3]);
    };
}
