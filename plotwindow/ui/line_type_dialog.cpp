/*
 * Lets the user pick style, width and colour of a line from radio buttons with drawn samples
 * beside them. The public record line_type carries the data both ways: the caller fills it,
 * showing the dialog moves it into the controls, and closing moves the controls back into it.
 * Between the two the controls alone hold the state, and update_form redraws the samples from
 * them. Buttons and samples are found by position, so the order of the text tables is part of the
 * record's meaning.
 */
#include "plotwindow/ui/line_type_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "widgets/editor_platform.h"
#include "plotwindow/line_type_sample.h"
#include "plotwindow/ui/colour_button.h"
#include "widgets/dialog_buttons.h"

namespace {
// Labels and sample images share this size, so the pixmaps fit without scaling.
constexpr int sample_width = 120, sample_height = 16;

// The texts of one row: name and image are the object names of the radio button and of the sample
// label, and hint is the tool tip of both.
struct button_text {
    const char* name;
    const char* caption;
    const char* hint;
    const char* image;
};
// The position in the table is the style value: FormShow checks button number style, and FormClose
// stores the position of the checked one.
constexpr button_text style_texts[] = {
    {"Solid", "Solid", "Solid Style", "SolidImage"},
    {"Dash", "Dash", "Dashed Line Style", "DashImage"},
    {"Dot", "Dot", "Dot Line Style", "DotImage"},
    {"DashDot", "Dash Dot", "Dash-Dot Line Style", "DashDotImage"},
    {"DashDotDot", "Dash Dot Dot", "Dash-Dot-Dot Line Style", "DashDotDotImage"},
};
// Position i stands for a width of i + 1 pixels.
constexpr button_text width_texts[] = {
    {"OnePixel", "1", "Line Width = 1 Pixel", "OnePixelImage"},
    {"TwoPixels", "2", "Line Width = 2 Pixels", "TwoPixelImage"},
    {"ThreePixels", "3", "Line Width = 3 Pixels", "ThreePixelImage"},
    {"FourPixels", "4", "Line Width = 4 Pixels", "FourPixelImage"},
    {"FivePixels", "5", "Line Width = 5 Pixels", "FivePixelImage"},
};
} // namespace

TLineTypeDialog::TLineTypeDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Select Line Properties ...");
    auto* outer = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    outer->addLayout(groups);

    // Fills one group with five rows of button and sample. image_base places the samples in the
    // shared image array, 0 for the styles and 5 for the widths, so the sample for width 3 is
    // image 5 + 2 = 7.
    auto add_rows = [this](QGroupBox* box, const button_text (&texts)[5], std::array<QRadioButton*, 5>& buttons,
                           int image_base) {
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < 5; ++i) {
            auto* b = new QRadioButton(texts[i].caption, box);
            b->setObjectName(texts[i].name);
            b->setToolTip(texts[i].hint);
            auto* image = new QLabel(box);
            image->setObjectName(texts[i].image);
            image->setToolTip(texts[i].hint);
            image->setFixedSize(sample_width, sample_height);
            // A QLabel has no click signal, so the dialog watches its mouse events in eventFilter.
            image->installEventFilter(this);
            grid->addWidget(b, i, 0);
            grid->addWidget(image, i, 1);
            buttons[static_cast<size_t>(i)] = b;
            images_[static_cast<size_t>(image_base + i)] = image;
        }
    };
    auto* style_box = new QGroupBox("Style", this);
    add_rows(style_box, style_texts, style_buttons_, 0);
    // Only the style buttons need this, as the checked width changes neither the samples nor the
    // visibility of the width group. The clicked signal is not sent by setChecked, which is why
    // FormShow calls update_form itself.
    for (QRadioButton* b : style_buttons_) connect(b, &QRadioButton::clicked, this, [this] { update_form(); });
    groups->addWidget(style_box);

    width_panel_ = new QGroupBox("Width (Solid Lines Only)", this);
    width_panel_->setObjectName("WidthPanel");
    add_rows(width_panel_, width_texts, width_buttons_, 5);
    groups->addWidget(width_panel_);

    auto* colour_box = new QGroupBox("Color", this);
    auto* colour_layout = new QVBoxLayout(colour_box);
    colour_button_ = new colour_button("ColorButton", colour_box);
    colour_button_->setFixedSize(60, 40);
    colour_button_->on_click = [this] { update_form(); };
    colour_layout->addWidget(colour_button_);
    colour_layout->addStretch(1);
    groups->addWidget(colour_box);

    const dialog_button_row buttons = add_dialog_buttons(this, outer, "O&k");
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TLineTypeDialog::FormShow()
{
    // Every button of a group is cleared first, so that a style byte
    // outside 0..4 leaves none checked.
    for (auto* group : {&style_buttons_, &width_buttons_})
        for (QRadioButton* b : *group) {
            // Qt refuses to uncheck the checked button of an exclusive group, so exclusiveness is
            // lifted for the moment of clearing.
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    if (line_type.style < 5) style_buttons_[line_type.style]->setChecked(true);
    // Widths outside 2..5 fall back to 1: a width of 0 or 9 checks the first button, a width of 4
    // the one at position 3.
    const int width = line_type.width >= 2 && line_type.width <= 5 ? line_type.width : 1;
    width_buttons_[static_cast<size_t>(width - 1)]->setChecked(true);
    colour_button_->set_colour(line_type.colour);
    update_form();
}

void TLineTypeDialog::update_form()
{
    width_panel_->setVisible(style_buttons_[0]->isChecked());
    for (int i = 0; i < 10; ++i) {
        TLineTypeRec sample;
        // The first five samples vary the style at width 1 and the others vary the width of a
        // solid line: i = 3 is style 3, i = 7 is style 0 with width 3.
        sample.style = static_cast<uint8_t>(i < 5 ? i : 0);
        sample.width = i < 5 ? 1 : i - 4;
        sample.colour = colour_button_->colour();
        QImage image(sample_width, sample_height, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled before the sample is drawn.
        image.fill(Qt::white);
        draw_line_type_sample(sample, image);
        images_[static_cast<size_t>(i)]->setPixmap(QPixmap::fromImage(image));
    }
}

void TLineTypeDialog::pic_click(int i)
{
    if (i < 0 || i >= 10) return;
    QRadioButton* b = i < 5 ? style_buttons_[static_cast<size_t>(i)] : width_buttons_[static_cast<size_t>(i - 5)];
    // click, unlike setChecked, sends the clicked signal, so a style picked by its image also runs
    // update_form.
    b->click();
}

void TLineTypeDialog::ColorButtonClick() { colour_button_->click(); }

void TLineTypeDialog::FormClose()
{
    // A style of -1 means that no button is checked. It takes the branch of the styles that are
    // not solid, where the width becomes 1.
    int style = -1, width = 1;
    for (int i = 0; i < 5; ++i) {
        if (style_buttons_[static_cast<size_t>(i)]->isChecked()) style = i;
        if (width_buttons_[static_cast<size_t>(i)]->isChecked()) width = i + 1;
    }
    if (style == 0) {
        line_type.style = 0;
        line_type.width = width;
    } else {
        // No style checked keeps the style byte the dialog was given.
        if (style > 0) line_type.style = static_cast<uint8_t>(style);
        line_type.width = 1;
    }
    line_type.colour = colour_button_->colour();
}

// Loads the controls from line_type at every show, so the record must be filled before the dialog
// is shown.
void TLineTypeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// accept and reject both end here, so the controls are written into line_type after a cancel too.
// The caller's record is protected by show_line_type_dialog, which copies back only after OK.
void TLineTypeDialog::done(int result)
{
    FormClose();
    QDialog::done(result);
}

bool TLineTypeDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 10; ++i)
            if (watched == images_[static_cast<size_t>(i)]) {
                pic_click(i);
                // Returning true ends the handling of this release; other events go on to the base
                // class.
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

bool show_line_type_dialog(TLineTypeRec& line_type)
{
    TLineTypeDialog dialog(QApplication::activeWindow());
    dialog.line_type = line_type;
    if (run_modal_form(dialog) != QDialog::Accepted) return false;
    line_type = dialog.line_type;
    return true;
}
