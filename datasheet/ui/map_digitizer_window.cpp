/*
 * Shows a map image, scaled and scrolled, and passes mouse moves and left clicks on it to a
 * map_digitizer, which works on the sheet of the memo frame beside it and draws back through
 * digitizer_window_canvas. Marks are painted into display_, the unscaled picture, and
 * show_display() derives the visible pixmap from it with the effects applied. size_factor links
 * bitmap pixels to displayed pixels and has to change together with the size of Workspace. Menu
 * forms pass their entries through the stored settings, so read_options() must follow a form
 * before its values are used.
 */
#include "datasheet/ui/map_digitizer_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "commands/dispatcher.h"
#include "commands/ui/tree_form.h"
#include "core/message_box.h"
#include "core/raster/raster.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "datasheet/routine_ids.h"
#include "datasheet/ui/memo_frame.h"

// The image control: shows the display bitmap stretched over Workspace
// and reports the mouse in displayed pixels.
class digitizer_image : public QLabel {
public:
    explicit digitizer_image(TCrtDigForm* form, QWidget* parent) : QLabel(parent), form_(form)
    {
        setObjectName("Image");
        // Without tracking, Qt reports moves only while a button is held, and the coordinates in
        // the status bar would stand still.
        setMouseTracking(true);
        // The label stretches the pixmap to its own size, so zooming only resizes widgets and
        // leaves display_ at its full resolution.
        setScaledContents(true);
    }

protected:
    // The position is relative to the label, which moves along with Workspace, so scrolling needs
    // no correction here.
    void mouseMoveEvent(QMouseEvent* e) override { form_->image_mouse_move(e->position().x(), e->position().y()); }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton) return;
        // mouse_down() takes no coordinates, so the digitizer must first be told where this click
        // is.
        form_->image_mouse_move(e->position().x(), e->position().y());
        form_->image_mouse_down();
    }

private:
    TCrtDigForm* form_;
};

// Marks and lines go into the display bitmap; the view follows.
class digitizer_window_canvas : public digitizer_canvas {
public:
    explicit digitizer_window_canvas(TCrtDigForm& form) : form_(form) {}
    void set_pen(const TLineTypeRec& l) override
    {
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                              Qt::DashDotDotLine};
        // The colour holds red in its lowest byte, then green, then blue: 0x0000FF is pure red.
        // The width is at least 1, and a style of 5 or more is drawn solid.
        pen_ = QPen(QColor(l.colour & 0xFF, (l.colour >> 8) & 0xFF, (l.colour >> 16) & 0xFF), std::max(1, l.width),
                    styles[l.style < 5 ? l.style : 0]);
    }
    void line(int x1, int y1, int x2, int y2) override
    {
        draw(pen_, [&](QPainter& p) { p.drawLine(x1, y1, x2, y2); });
    }
    void triangle(int x, int y, int s) override
    {
        draw(red(), [&](QPainter& p) {
            // A polyline does not close itself, so the first corner is repeated. For x 100, y 50
            // and s 5 the corners are (95, 55), (105, 55) and (100, 45).
            const QPoint pts[4] = {{x - s, y + s}, {x + s, y + s}, {x, y - s}, {x - s, y + s}};
            p.drawPolyline(pts, 4);
        });
    }
    void cross(int x, int y, int s) override
    {
        draw(red(), [&](QPainter& p) {
            p.drawLine(x - s, y - s, x + s, y + s);
            p.drawLine(x - s, y + s, x + s, y - s);
        });
    }
    // Takes bitmap pixels and scales them to displayed ones: at 150 percent, px 200 becomes 300.
    void center_on(int px, int py) override
    {
        const double f = form_.digitizer().size_factor;
        form_.center_on_displayed(static_cast<int>(std::lround(px * f)), static_cast<int>(std::lround(py * f)));
    }
    // The point stays in bitmap pixels, because the form's zoom() scales it with the factor that
    // holds after the change.
    void zoom(int direction, int px, int py) override { form_.zoom(direction, px, py); }
    void message(const std::string& text) override { message_box(dialog_kind::information, text); }

private:
    static QPen red() { return QPen(Qt::red, 1, Qt::SolidLine); }
    // Runs f with a painter on the unscaled bitmap and then rebuilds the visible pixmap, effects
    // included, so a mark costs a pass over the whole image.
    template <class F>
    void draw(const QPen& pen, F&& f)
    {
        // Before an image is loaded there is nothing to paint on, and the mark is dropped.
        if (form_.display_.isNull()) return;
        {
            // The inner block ends the painter before show_display() reads the same image.
            QPainter p(&form_.display_);
            p.setPen(pen);
            f(p);
        }
        form_.show_display();
    }
    TCrtDigForm& form_;
    QPen pen_{Qt::black};
};

namespace {

// The effects of the image control, as our own pixel operations.
QImage with_effects(QImage image, bool emboss, bool gray, bool flip, bool mirror, bool negative, int contrast,
                    int brightness, int saturation, int sharpness, QColor tint)
{
    if (image.isNull()) return image;
    // The pixel loop below treats a scan line as an array of QRgb, which needs 32 bits per pixel.
    // The image was passed by value, so the caller's copy keeps its pixels.
    image = image.convertToFormat(QImage::Format_RGB32);
    // A scale of -1 reverses an axis: mirror swaps left and right, flip swaps top and bottom. The
    // size stays the same.
    if (mirror || flip)
        image = image.transformed(QTransform().scale(mirror ? -1 : 1, flip ? -1 : 1));
    // Weighs each pixel with its eight neighbours, channel by channel. The result goes into a
    // second image, since writing in place would feed changed pixels into the sums of the next
    // ones. Beyond the border the nearest edge pixel is repeated, so the image keeps its size.
    auto convolve = [](const QImage& src, const int k[3][3], int divisor, int offset) {
        QImage out(src.size(), QImage::Format_RGB32);
        const int w = src.width(), h = src.height();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum[3] = {0, 0, 0};
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) {
                        const QRgb c = src.pixel(std::clamp(x + i, 0, w - 1), std::clamp(y + j, 0, h - 1));
                        const int kv = k[j + 1][i + 1];
                        sum[0] += qRed(c) * kv;
                        sum[1] += qGreen(c) * kv;
                        sum[2] += qBlue(c) * kv;
                    }
                out.setPixel(x, y,
                             qRgb(std::clamp(sum[0] / divisor + offset, 0, 255),
                                  std::clamp(sum[1] / divisor + offset, 0, 255),
                                  std::clamp(sum[2] / divisor + offset, 0, 255)));
            }
        return out;
    };
    if (emboss) {
        // The weights add up to 1, so even areas keep their colour, and only differences along the
        // diagonal from top left to bottom right stand out.
        static const int k[3][3] = {{-2, -1, 0}, {-1, 1, 1}, {0, 1, 2}};
        image = convolve(image, k, 1, 0);
    }
    if (sharpness > 0) {
        const int s = std::min(sharpness, 100);
        // The weights add up to 100, the divisor, so even areas do not change. With s 50 the
        // centre counts 300 and four neighbours -50 each: a pixel of 120 among neighbours of 100
        // becomes (36000 - 20000) / 100 = 160.
        const int k[3][3] = {{0, -s, 0}, {-s, 100 + 4 * s, -s}, {0, -s, 0}};
        image = convolve(image, k, 100, 0);
    }
    // With all of these at their neutral settings the pass over the pixels is skipped.
    const bool per_pixel = gray || negative || contrast || brightness || saturation || tint.isValid();
    if (per_pixel) {
        // Percentages become factors around 1: contrast 50 gives 1.5, and -100 gives 0, which
        // flattens the channel to the middle value.
        const double cf = (100.0 + std::clamp(contrast, -100, 100)) / 100.0;
        const double sf = (100.0 + std::clamp(saturation, -100, 100)) / 100.0;
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                double c[3] = {double(qRed(line[x])), double(qGreen(line[x])), double(qBlue(line[x]))};
                // Taken from the original channels before the loop changes them, so all three are
                // measured against the same grey. The weights add up to 1.
                const double grey = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
                for (double& v : c) {
                    if (gray) v = grey;
                    // Saturation moves the channel away from or towards the grey, contrast then
                    // spreads it around 128, and brightness is added last. A value of 200 with
                    // saturation 0, contrast 50 and brightness 10 becomes 72 * 1.5 + 128 + 25.5 =
                    // 261.5. After gray the difference is zero, so saturation has no effect.
                    v = grey + (v - grey) * sf;
                    v = (v - 128) * cf + 128 + brightness * 2.55;
                    if (negative) v = 255 - v;
                }
                // An invalid colour stands for no tint; otherwise the result is the average of
                // pixel and tint.
                if (tint.isValid()) {
                    c[0] = (c[0] + tint.red()) / 2;
                    c[1] = (c[1] + tint.green()) / 2;
                    c[2] = (c[2] + tint.blue()) / 2;
                }
                // Values are limited only here, so a step may pass 255 and a later one still bring
                // it back. The 261.5 from above turns into -6.5 when negated, and ends as 0.
                line[x] = qRgb(std::clamp(int(c[0]), 0, 255), std::clamp(int(c[1]), 0, 255),
                               std::clamp(int(c[2]), 0, 255));
            }
        }
    }
    return image;
}

// Decides in load_image_file() both whether a file is decoded and which message a failure gives. A
// kind that is not listed is refused.
bool readable_kind(raster_kind kind)
{
    switch (kind) {
    case raster_bmp:
    case raster_tiff:
    case raster_jpeg:
    case raster_png:
    case raster_pcx:
    case raster_tga:
    case raster_wmf:
    case raster_emf: return true;
    default: return false;
    }
}

} // namespace

// Builds the window in order of need: the sheet and the canvas before the digitizer that is given
// both, and the effects panel, Size box and scroll bars before read_options(), which sets them up.
TCrtDigForm::TCrtDigForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("CrtDigForm");
    setWindowTitle("On-Screen Map Digitizer");
    // The window deletes itself once a close is accepted, which is why show_map_digitizer() keeps
    // no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Created without a parent; it gets one when the layout of the central widget takes it in.
    memo_ = new TMemoFrame;
    canvas_ = std::make_unique<digitizer_window_canvas>(*this);
    digitizer_ = std::make_unique<map_digitizer>(memo_->sheet(), *canvas_);

    QMenu* file = menuBar()->addMenu("&File");
    connect(file->addAction("Load &Bitmap ..."), &QAction::triggered, this, [this] { load_bitmap(); });
    connect(file->addAction("&Calibrate..."), &QAction::triggered, this, [this] { calibrate(); });
    connect(file->addAction("E&xit"), &QAction::triggered, this, &QWidget::close);
    QMenu* edit = menuBar()->addMenu("&Edit");
    connect(edit->addAction("Copy Bitmap to Clipboard"), &QAction::triggered, this, [this] { copy_bitmap(); });
    QAction* coordinates = edit->addAction("Bitmap Coordinates");
    coordinates->setObjectName("BitmapCoordinates");
    coordinates->setStatusTip("List Bitmap Coordinates");
    coordinates->setToolTip("List Bitmap Coordinates");
    connect(coordinates, &QAction::triggered, this, [this] { bitmap_coordinates(); });
    QMenu* view = menuBar()->addMenu("&View");
    connect(view->addAction("Options..."), &QAction::triggered, this, [this] { options(); });
    connect(view->addAction("GoTo ..."), &QAction::triggered, this, [this] { go_to(); });

    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Size(%)"));
    size_ = new QSpinBox;
    size_->setObjectName("Size");
    size_->setRange(1, 5000);
    size_->setValue(100);
    top->addWidget(size_);
    top->addWidget(new QLabel("Mode"));
    mode_ = new QComboBox;
    mode_->setObjectName("Mode");
    for (const char* item : digitizer_mode_items) mode_->addItem(item);
    mode_->setCurrentText("Center Image");
    top->addWidget(mode_, 1);
    top->addWidget(new QLabel("Elevation"));
    elevation_ = new QLineEdit("0");
    elevation_->setObjectName("Elevation");
    top->addWidget(elevation_);
    left->addLayout(top);

    effects_ = new QWidget;
    effects_->setObjectName("EffectsPanel");
    auto* fx = new QHBoxLayout(effects_);
    // The text doubles as object name. A toggle rebuilds the picture from display_, and with no
    // image loaded that merely sets an empty pixmap.
    auto check = [&](const char* text) {
        auto* b = new QCheckBox(text);
        b->setObjectName(text);
        fx->addWidget(b);
        connect(b, &QCheckBox::toggled, this, [this] { show_display(); });
        return b;
    };
    emboss_ = check("Emboss");
    grayscale_ = check("Grayscale");
    flip_ = check("Flip");
    mirror_ = check("Mirror");
    negative_ = check("Negative");
    auto spin = [&](const char* label, const char* name) {
        fx->addWidget(new QLabel(label));
        auto* s = new QSpinBox;
        s->setObjectName(name);
        s->setRange(-100, 100);
        fx->addWidget(s);
        connect(s, &QSpinBox::valueChanged, this, [this] { show_display(); });
        return s;
    };
    contrast_ = spin("Constrast", "Contrast");
    brightness_ = spin("Brightness", "Brightness");
    saturation_ = spin("Saturation", "Saturation");
    sharpness_ = spin("Sharpness", "Sharpness");
    // Narrower than the other spin boxes, since with_effects() only sharpens for values above 0.
    sharpness_->setRange(0, 100);
    tint_ = new QComboBox;
    tint_->setObjectName("Tint");
    // Index 0 has to stay the entry without a tint, because show_display() takes a colour name
    // from any later index.
    tint_->addItem("None");
    for (const char* c : {"red", "green", "blue", "yellow", "cyan", "magenta", "gray"}) tint_->addItem(c);
    connect(tint_, &QComboBox::currentIndexChanged, this, [this] { show_display(); });
    fx->addWidget(tint_);
    effects_->hide();
    left->addWidget(effects_);

    scroll_panel_ = new QWidget;
    scroll_panel_->setObjectName("ScrollPanel");
    // Workspace is in no layout, so it can be moved freely, to negative positions too, and the
    // panel cuts off what lies outside.
    workspace_ = new QWidget(scroll_panel_);
    workspace_->setObjectName("Workspace");
    image_ = new digitizer_image(this, workspace_);
    workspace_->hide();
    hbar_ = new QScrollBar(Qt::Horizontal, scroll_panel_);
    hbar_->setObjectName("Hbar");
    vbar_ = new QScrollBar(Qt::Vertical, scroll_panel_);
    vbar_->setObjectName("Vbar");
    // A bar counts steps, not pixels: value 5 with a scroll step of 20 puts Workspace at x -100.
    // Each bar leaves the other axis where it is.
    connect(hbar_, &QScrollBar::valueChanged, this,
            [this](int v) { workspace_->move(-scroll_step_ * v, workspace_->y()); });
    connect(vbar_, &QScrollBar::valueChanged, this,
            [this](int v) { workspace_->move(workspace_->x(), -scroll_step_ * v); });
    left->addWidget(scroll_panel_, 1);
    columns->addLayout(left, 1);
    columns->addWidget(memo_);
    setCentralWidget(central);

    for (int k = 0; k < 2; ++k) {
        status_[k] = new QLabel;
        // k is also the stretch factor, so the hint in the second label takes the rest of the
        // line.
        statusBar()->addWidget(status_[k], k);
    }
    statusBar()->setFixedHeight(fontMetrics().height() + 8);

    read_options();
    memo_->setup("Data Window", "txt", "ASCII Text (*.txt)|*.txt|All files (*.*)|*.*");
    // Connected after the controls have their first values, so setting those up does not reach the
    // digitizer.
    connect(size_, &QSpinBox::valueChanged, this, [this] { size_changed(); });
    connect(mode_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        digitizer_->set_mode_text(t.toStdString());
        refresh_hint();
    });
    refresh_hint();
    if (QScreen* s = QGuiApplication::primaryScreen()) setGeometry(s->availableGeometry());
}

TCrtDigForm::~TCrtDigForm() = default;

// The mask keeps the index within the two labels; panel 3 reads the second one.
QString TCrtDigForm::status_text(int panel) const { return status_[panel & 1]->text(); }

void TCrtDigForm::refresh_hint() { status_[1]->setText(QString::fromStdString(digitizer_->hint())); }

// Replaces the digitizer's options with the stored ones and applies them to the controls. An
// elevation typed since the last save_state() is not in the settings, so the options lose it here
// until the edit is read again.
void TCrtDigForm::read_options()
{
    // The image size belongs to the loaded bitmap and not to the settings, so it is put back after
    // the options change.
    const int w = digitizer_->image_width, h = digitizer_->image_height;
    digitizer_->options = read_map_digitizer_options();
    digitizer_->image_width = w;
    digitizer_->image_height = h;
    effects_->setVisible(digitizer_->options.display_effects);
    size_->setSingleStep(std::max(1, digitizer_->options.scale_increments));
    // layout_scroll() divides by this step, so it must not be 0.
    scroll_step_ = std::max(1, digitizer_->options.scroll_increments);
    layout_scroll();
}

// The elevation lives in its edit until this point, so it is copied into the options before they
// are written.
void TCrtDigForm::save_state()
{
    digitizer_->options.elevation = elevation_->text().toStdString();
    save_map_digitizer_state(digitizer_->options);
}

// The effects are worked out afresh from display_, which itself stays without them, so they do not
// add up from call to call.
void TCrtDigForm::show_display()
{
    QColor tint;
    if (tint_->currentIndex() > 0) tint = QColor(tint_->currentText());
    const QImage shown = with_effects(display_, emboss_->isChecked(), grayscale_->isChecked(), flip_->isChecked(),
                                      mirror_->isChecked(), negative_->isChecked(), contrast_->value(),
                                      brightness_->value(), saturation_->value(), sharpness_->value(), tint);
    image_->setPixmap(QPixmap::fromImage(shown));
}

// Reads and decodes the file before touching the window's own image, so a failure returns false
// with the previous picture still in place.
bool TCrtDigForm::load_image_file(const std::string& file)
{
    const std::string bare = std::filesystem::path(file).filename().string();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    // The destructor enables the window and restores the cursor on whichever path the function is
    // left, an exception included.
    struct restore {
        TCrtDigForm* f;
        ~restore()
        {
            f->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore_on_exit{this};
    const raster_kind kind = raster_kind_from_extension(file);
    QImage picture;
    try {
        // The file is read whatever its kind. An exception shows its own text for a readable kind
        // and the general message for another; a kind that is not decoded leaves picture null and
        // is caught by the check below.
        const std::string stream = load_file_stream(file);
        if (readable_kind(kind)) picture = load_bitmap_from_stream(stream);
    } catch (const std::exception& e) {
        if (!readable_kind(kind)) {
            message_box(dialog_kind::error, bare + " is not a valid bitmap image.");
        } else {
            message_box(dialog_kind::error, e.what());
        }
        return false;
    }
    if (picture.isNull()) {
        message_box(dialog_kind::error, bare + " is not a valid bitmap image.");
        return false;
    }
    status_message("Allocating memory for " + std::to_string(picture.width()) + " x " +
                   std::to_string(picture.height()) + " image ...");
    // The two-colour image is turned back into RGB32, because coloured marks are painted into it
    // later.
    if (digitizer_->options.black_and_white)
        display_ = picture.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither)
                       .convertToFormat(QImage::Format_RGB32);
    else
        display_ = picture.convertToFormat(QImage::Format_RGB32);
    // The size has to be known before size_changed() runs, which multiplies it by the factor.
    digitizer_->image_width = display_.width();
    digitizer_->image_height = display_.height();
    show_display();
    workspace_->show();
    // The spin box signals only when its value changes, so at 100 the call is made directly.
    // Either way a new image starts at full size.
    if (size_->value() == 100)
        size_changed();
    else
        size_->setValue(100);
    status_done();
    return true;
}

void TCrtDigForm::load_bitmap()
{
    if (!show_menu_options("FIELDMAP_OPEN")) return;
    // The form leaves the chosen file name in the settings, and this brings it into image_name for
    // the next line.
    read_options();
    load_image_file(digitizer_->options.image_name);
}

// Applies the percentage of the Size box and returns to the top left corner. At 250 percent an
// image of 800 x 600 gets a Workspace of 2000 x 1500.
void TCrtDigForm::size_changed()
{
    digitizer_->size_factor = size_->value() / 100.0;
    const int w = static_cast<int>(std::lround(digitizer_->size_factor * digitizer_->image_width));
    const int h = static_cast<int>(std::lround(digitizer_->size_factor * digitizer_->image_height));
    workspace_->resize(w, h);
    image_->setGeometry(0, 0, w, h);
    hbar_->setValue(0);
    vbar_->setValue(0);
    // Bars that already stand at 0 send no signal, and center_on_displayed() moves Workspace
    // without them, so it is moved back explicitly.
    workspace_->move(0, 0);
    layout_scroll();
}

// Places the bars by hand along the bottom and right edges, leaving the corner free, and fits
// their ranges to the size of Workspace.
void TCrtDigForm::layout_scroll()
{
    const int bar = style() ? hbar_->sizeHint().height() : 16;
    const int vw = vbar_->sizeHint().width();
    hbar_->setGeometry(0, scroll_panel_->height() - bar, std::max(0, scroll_panel_->width() - vw), bar);
    vbar_->setGeometry(scroll_panel_->width() - vw, 0, vw, std::max(0, scroll_panel_->height() - bar));
    const int step = scroll_step_;
    // The range is the width in scroll steps, rounded up: 1000 pixels at step 30 give 34.
    const int hmax = std::max(0, (workspace_->width() + step - 1) / step);
    const int vmax = std::max(0, (workspace_->height() + step - 1) / step);
    hbar_->setMaximum(hmax);
    vbar_->setMaximum(vmax);
    // One click moves the bar by its maximum divided by the step, again rounded up and at least 1:
    // a maximum of 34 at step 30 gives 2.
    hbar_->setSingleStep(std::max(1, (hmax + step - 1) / step));
    hbar_->setPageStep(hbar_->singleStep());
    vbar_->setSingleStep(std::max(1, (vmax + step - 1) / step));
    vbar_->setPageStep(vbar_->singleStep());
    hbar_->raise();
    vbar_->raise();
}

void TCrtDigForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The bars are not in a layout, so a resize has to place them again.
    layout_scroll();
}

// Puts a point, given in displayed pixels, in the middle of the area that the bars leave free.
// With 784 free pixels across, x 1000 moves Workspace to 392 - 1000 = -608.
void TCrtDigForm::center_on_displayed(int x, int y)
{
    workspace_->move((scroll_panel_->width() - vbar_->width()) / 2 - x,
                     (scroll_panel_->height() - hbar_->height()) / 2 - y);
}

// Changes the scale by one increment in the given direction and keeps the bitmap point px, py in
// the middle. Workspace is hidden meanwhile, so the steps between are not seen.
void TCrtDigForm::zoom(int direction, int px, int py)
{
    workspace_->hide();
    const int step = std::max(1, digitizer_->options.scale_increments);
    {
        // Keeps the new value from calling size_changed(), which would set the bars and Workspace
        // back to the corner.
        const QSignalBlocker quiet(size_);
        size_->setValue(std::max(size_->minimum(), size_->value() + direction * step));
    }
    // Read back from the box, which limits the value to its range. From 100 with an increment of
    // 25 and direction -1 the factor is 0.75, and px 400 is centred as 300.
    digitizer_->size_factor = size_->value() / 100.0;
    const int w = static_cast<int>(std::lround(digitizer_->size_factor * digitizer_->image_width));
    const int h = static_cast<int>(std::lround(digitizer_->size_factor * digitizer_->image_height));
    workspace_->resize(w, h);
    image_->setGeometry(0, 0, w, h);
    layout_scroll();
    // Centring comes after layout_scroll(), since a smaller range can change a bar's value and so
    // move Workspace.
    center_on_displayed(static_cast<int>(std::lround(px * digitizer_->size_factor)),
                        static_cast<int>(std::lround(py * digitizer_->size_factor)));
    workspace_->show();
}

void TCrtDigForm::image_mouse_move(double x, double y)
{
    status_[0]->setText(QString::fromStdString(digitizer_->mouse_move(x, y)));
}

void TCrtDigForm::image_mouse_down()
{
    // The digitizer sees the elevation only through its options, so the edit is read at the click
    // for the value typed last.
    digitizer_->options.elevation = elevation_->text().toStdString();
    // Remembered so that the frame is refreshed when the click added rows, even if the sheet does
    // not count as modified.
    const int rows = memo_->sheet().Grid.RowCount();
    digitizer_->mouse_down();
    if (memo_->sheet().Grid.RowCount() != rows || memo_->sheet().modified()) memo_->refresh();
    // A calibration that ended switches the list back to centring.
    if (digitizer_->mode() == dm_center && mode_->currentText() != "Center Image") {
        // The digitizer is already in this mode, so the list is changed without sending the mode
        // to it again.
        const QSignalBlocker quiet(mode_);
        mode_->setCurrentText("Center Image");
    }
    refresh_hint();
}

void TCrtDigForm::calibrate()
{
    if (!show_menu_options("FIELDMAP_CALIBRATION")) return;
    // What was entered in the form reaches the digitizer only through this call, so it comes
    // before the calibration starts.
    read_options();
    digitizer_->start_calibration();
    refresh_hint();
}

void TCrtDigForm::options()
{
    // Saved first so that the reading below brings back the elevation now in the edit. The form's
    // answer does not matter: after a refusal the settings are simply read again.
    save_state();
    show_menu_options("FIELDMAP_OPTIONS");
    read_options();
}

void TCrtDigForm::go_to()
{
    if (!show_menu_options("FIELDMAP_GOTO")) return;
    read_options();
    double u = 0, v = 0;
    // map_to_pixel() answers in pixels of the unscaled bitmap, so u and v still have to be scaled:
    // u 200 at 150 percent is centred as 300. If it fails, the view stays where it is.
    if (!digitizer_->map_to_pixel(digitizer_->options.goto_x, digitizer_->options.goto_y, u, v)) {
        message_box(dialog_kind::warning, "The calibration in force cannot place that map point on the image.");
        return;
    }
    center_on_displayed(static_cast<int>(std::lround(u * digitizer_->size_factor)),
                        static_cast<int>(std::lround(v * digitizer_->size_factor)));
}

void TCrtDigForm::copy_bitmap()
{
    // The copy carries the marks drawn so far, but neither the effects nor the zoom, as those
    // exist only in what is shown.
    if (!display_.isNull()) QGuiApplication::clipboard()->setImage(display_);
}

void TCrtDigForm::bitmap_coordinates()
{
    digitizer_->write_bitmap_coordinates();
    memo_->refresh();
}

void TCrtDigForm::closeEvent(QCloseEvent* event)
{
    // When the frame does not close its sheet, the window stays open and no state is saved.
    if (!memo_->close_sheet()) {
        event->ignore();
        return;
    }
    save_state();
    event->accept();
}

// Each call opens a further window with a sheet of its own.
void show_map_digitizer()
{
    auto* form = new TCrtDigForm;
    form->show();
}

// Has to run before the dispatcher can open the digitizer by its routine id.
void register_map_digitizer_routine() { register_routine(routine::show_map_digitizer, show_map_digitizer); }
