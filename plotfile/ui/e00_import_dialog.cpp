/*
 * Shows a modal dialog with one clickable sample of a line type and hands the chosen colour, style
 * and width to the caller. The dialog's line_type is the state everything works on: a click passes
 * it to the line-type picker hook, and the sample is then painted again from it. The three
 * arguments are outputs only and are written after OK alone, so a cancelled dialog leaves them as
 * they were.
 */
#include "plotfile/ui/e00_import_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/editor_platform.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "widgets/dialog_buttons.h"

TE00ImportDlg::TE00ImportDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Arc/Info E00 Import Options");
    setProperty("help_context", 70);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("Line Type", this);
    auto* box_layout = new QVBoxLayout(box);
    sample_ = new QLabel(box);
    sample_->setObjectName("LnStylImg");
    sample_->setFixedSize(200, 24);
    sample_->setToolTip("Click to change the line type of the imported arcs");
    // A QLabel has no click signal, so the dialog watches the label's events and takes a mouse
    // release on it as the click.
    sample_->installEventFilter(this);
    box_layout->addWidget(sample_);
    layout->addWidget(box);
    const dialog_button_row buttons = add_dialog_buttons(this, layout, "OK", "Cancel");
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    draw_sample();
}

void TE00ImportDlg::draw_sample()
{
    QImage image(sample_->width(), sample_->height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter has to be finished before the image becomes a pixmap; the inner block ends
        // it in time.
        QPainter p(&image);
        if (const auto& paint = commands_ui_hooks().painters.line_type) paint(p, image.rect(), line_type);
    }
    sample_->setPixmap(QPixmap::fromImage(image));
}

void TE00ImportDlg::LnStylImgClick()
{
    if (const auto& pick = commands_ui_hooks().pickers.line_type) pick(line_type);
    draw_sample();
}

bool TE00ImportDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sample_ && event->type() == QEvent::MouseButtonRelease) {
        LnStylImgClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool show_e00_import_dialog(int32_t& colour, uint8_t& style, int32_t& width)
{
    TE00ImportDlg dialog(QApplication::activeWindow());
    if (run_modal_form(dialog) != QDialog::Accepted) return false;
    colour = dialog.line_type.colour;
    style = dialog.line_type.style;
    width = dialog.line_type.width;
    return true;
}
