/*
 * Shows a scanned log and turns two clicks on it into calibration points, each a pixel row with a
 * typed depth. LoadLog fills picture_, show_picture displays it at the chosen zoom, and a click
 * reaches ImageMouseDown, which marks the row and asks for its depth. The state member tells
 * whether the click is the top or the base one, so the top must come first.
 * show_raster_log_calibrator wraps the whole run and hands back values only if it was completed.
 */
#include "boreholemanager/ui/raster_log_calibrator.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/raster/raster.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "widgets/editor_platform.h"

namespace {

// The picture control: reports the row of a click.
class calibrator_image : public QLabel {
public:
    calibrator_image(TLogCalForm& form, QWidget* parent) : QLabel(parent), form_(form) { setCursor(Qt::CrossCursor); }

protected:
    // The position is in pixels of the label as displayed, zoom included; ImageMouseDown converts
    // it to a picture row.
    void mousePressEvent(QMouseEvent* event) override { form_.ImageMouseDown(static_cast<int>(event->position().y())); }

private:
    TLogCalForm& form_;
};

} // namespace

TLogCalForm::TLogCalForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Raster Log Calibrator");
    setProperty("HelpContext", 22);
    auto* layout = new QVBoxLayout(this);
    Prompt = new QLabel(this);
    layout->addWidget(Prompt);
    workspace_ = new QScrollArea(this);
    Image = new calibrator_image(*this, workspace_);
    // Lets the label stretch the pixmap to its own size, so show_picture zooms simply by resizing
    // the label.
    Image->setScaledContents(true);
    workspace_->setWidget(Image);
    workspace_->hide();
    layout->addWidget(workspace_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Image Size (%) ", this));
    Size = new QSpinBox(this);
    Size->setRange(1, 1000);
    Size->setValue(100);
    const int step = settings_store ? settings_store->read_integer("FIELDMAP", "SCALE_INCREMENTS", 1) : 1;
    // An increment of zero or less is ignored and the spin box keeps its own step.
    if (step > 0) Size->setSingleStep(step);
    // Scrolling moves the picture by the increment (16 pixels unless
    // FIELDMAP SCROLL_INCREMENTS says otherwise).
    const int scroll = settings_store ? settings_store->read_integer("FIELDMAP", "SCROLL_INCREMENTS", 16) : 16;
    workspace_->horizontalScrollBar()->setSingleStep(scroll > 0 ? scroll : 16);
    workspace_->verticalScrollBar()->setSingleStep(scroll > 0 ? scroll : 16);
    // Safe before a log is loaded, as show_picture returns while picture_ is null.
    connect(Size, &QSpinBox::valueChanged, this, [this](int) { show_picture(); });
    bottom->addWidget(Size);
    bottom->addStretch();
    layout->addLayout(bottom);
    update_form();
}

bool TLogCalForm::LoadLog(const std::string& file, bool monochrome)
{
    const raster_kind kind = raster_kind_from_extension(file);
    io_result<QImage> loaded;
    // GIF and unknown extensions are not even read; they fall into the same error message as a
    // file that cannot be loaded.
    if (kind != raster_unknown && kind != raster_gif) loaded = load_picture_file(file);
    if (kind == raster_unknown || kind == raster_gif || loaded.error || loaded.value.isNull()) {
        message_box(dialog_kind::error, file + " is not a valid bitmap image.");
        return false;
    }
    status_message("Allocating memory for " + std::to_string(loaded.value.width()) + " x " +
                   std::to_string(loaded.value.height()) + " image ...");
    // Reached only after a successful load, so a refused file leaves the earlier picture in place.
    picture_ = monochrome ? loaded.value.convertToFormat(QImage::Format_Mono) : loaded.value.convertToFormat(QImage::Format_RGB32);
    setWindowTitle(QString::fromStdString("Raster Log Calibrator (" + file + ")"));
    workspace_->show();
    Size->setValue(100);
    // Called explicitly because setValue gives no signal when the size is already 100.
    show_picture();
    return true;
}

// 150 % gives 1.5. The spin box range of 1 to 1000 keeps the result between 0.01 and 10, so
// dividing by it cannot hit zero.
double TLogCalForm::Scale() const { return Size->value() / 100.0; }

void TLogCalForm::set_size(int percent) { Size->setValue(percent); }

void TLogCalForm::show_picture()
{
    if (picture_.isNull()) return;
    const double s = Scale();
    Image->setPixmap(QPixmap::fromImage(picture_));
    // The pixmap stays at full size and only the label changes: a picture 2000 rows high at 25 %
    // gets a label 500 high.
    Image->resize(static_cast<int>(std::nearbyint(s * picture_.width())), static_cast<int>(std::nearbyint(s * picture_.height())));
}

void TLogCalForm::mark_row(int row, const QColor& colour)
{
    if (picture_.isNull()) return;
    // A one-bit picture has only two colours and could not show red and green marks apart.
    if (picture_.format() == QImage::Format_Mono) picture_ = picture_.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&picture_);
    painter.setPen(QPen(colour, 3));
    // Drawn into picture_ itself, in picture rows, so the mark stays at its place when the zoom
    // changes. The pen is 3 pixels wide, to remain visible on a reduced picture.
    painter.drawLine(0, row, picture_.width(), row);
    // Painting has to end before show_picture reads the image.
    painter.end();
    show_picture();
}

void TLogCalForm::update_form()
{
    Prompt->setText(state == 1 ? "Click on point at top of log ..." : "Click on point at base of log ...");
}

// Returns false on cancel and leaves depth untouched; otherwise asks until the text is a number.
// The current depth, with format_real(2, ...), is the proposed text.
bool TLogCalForm::ask_depth(double& depth)
{
    std::string text = format_real(2, depth);
    // A text that is not a number is asked again, with the text kept for
    // correcting it.
    for (;;) {
        // A prompt function set on the form replaces the dialog, which otherwise opens level with
        // the mouse, 16 pixels above the pointer.
        const bool ok = prompt ? prompt(text)
                               : prompt_depth_text(geometry().left() + 100, QCursor::pos().y() - 16, text);
        if (!ok) return false;
        double typed = 0;
        // Trimmed on a copy, so a rejected text comes back exactly as it was typed.
        std::string t = text;
        trim_text(t);
        if (!t.empty() && try_str_to_real(t, typed)) {
            depth = typed;
            return true;
        }
    }
}

void TLogCalForm::ImageMouseDown(int y)
{
    // Undoes the zoom: a click at y 150 with the size at 50 % is row 300 of the picture. The rows
    // returned thus do not depend on the zoom.
    const int row = static_cast<int>(std::nearbyint(y / Scale()));
    Prompt->clear();
    if (state == 1) {
        // Marked before the depth is asked, so the user sees the chosen line while typing.
        mark_row(row, Qt::red);
        top_row = row;
        if (ask_depth(top_depth)) {
            // The next click is then taken as the base; cancelling the top depth ends the
            // calibration instead.
            state = 2;
        } else {
            result = false;
            done(QDialog::Rejected);
        }
    } else {
        mark_row(row, Qt::green);
        base_row = row;
        if (ask_depth(base_depth)) result = true;
        // The second click closes the form whether or not a depth was given.
        done(result ? QDialog::Accepted : QDialog::Rejected);
    }
    update_form();
}

bool prompt_depth_text(int left, int top, std::string& text)
{
    QDialog prompt(nullptr, Qt::FramelessWindowHint);
    prompt.resize(316, 33);
    prompt.move(left, top);
    auto* layout = new QHBoxLayout(&prompt);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel("Depth:", &prompt));
    auto* st = new QLineEdit(QString::fromStdString(text), &prompt);
    layout->addWidget(st);
    auto* ok = new QPushButton("OK", &prompt);
    auto* cancel = new QPushButton("Cancel", &prompt);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &prompt, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &prompt, &QDialog::reject);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    const int shown = run_modal_form(prompt);
    // Copied back on Cancel too; ask_depth ignores the text in that case.
    text = st->text().toStdString();
    return shown == QDialog::Accepted;
}

bool show_raster_log_calibrator(const std::string& file, bool monochrome, double& top_depth, double& base_depth,
                                int& header_row, int& footer_row)
{
    TLogCalForm form;
    // The caller's depths become the texts first proposed in the two prompts.
    form.top_depth = top_depth;
    form.base_depth = base_depth;
    form.LoadLog(file, monochrome);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) form.setGeometry(screen->availableGeometry());
    run_modal_form(form);
    // Runs before the result is tested, so the status set while loading is also ended after a
    // cancel.
    status_done();
    // On a cancel none of the four reference arguments is changed.
    if (!form.result) return false;
    top_depth = form.top_depth;
    base_depth = form.base_depth;
    header_row = form.top_row;
    footer_row = form.base_row;
    return true;
}
