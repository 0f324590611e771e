/*
 * Shows the raster export options and returns what the user confirmed. The dialog holds controls
 * while the state object holds the values and does the calculations: a handler copies the changed
 * control into the state, calls the state's method of the same purpose, and show_state writes the
 * resulting texts back. The flag showing_ marks the times when the program itself fills controls,
 * so that handlers testing it don't take this for user input. The constructor ends with
 * FormCreate; the caller then runs FormShow, the modal loop and, after acceptance, OkBtnClick.
 */
#include "plotwindow/ui/bitmap_export_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>
#include <memory>

#include "core/message_box.h"
#include "core/raster/raster.h"
#include "core/ui/help_viewer.h"
#include "plotwindow/ui/colour_button.h"
#include "widgets/dialog_buttons.h"
#include "widgets/editor_platform.h"

namespace {

QWidget* named_panel(const char* name, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    return panel;
}

} // namespace

// Builds the panels of all four formats whatever the kind is; FormCreate later hides those that
// don't apply. The signals are connected after the start values are set, so setting 96 and 80 runs
// no handler, and FormCreate comes last because it needs the finished controls.
TBMPOpsFrm::TBMPOpsFrm(int kind, double plot_width, double plot_height, double vertical_exaggeration,
                       QWidget* parent)
    : QDialog(parent), state(kind, plot_width, plot_height, vertical_exaggeration)
{
    setWindowTitle("Bitmap Export Options");
    auto* layout = new QVBoxLayout(this);

    Toppnl = named_panel("Toppnl", this);
    auto* top = new QVBoxLayout(Toppnl);
    auto* size_box = new QGroupBox("Size (Inches)", Toppnl);
    auto* size_form = new QFormLayout(size_box);
    auto* scale_box = new QGroupBox("Scale (Units per Inch)", Toppnl);
    auto* scale_form = new QFormLayout(scale_box);
    // The position in these arrays is the tag: 0 width, 1 height, 2 X scale, 3 Y scale. The same
    // number indexes edits_ and the state's edit_text, so the order must stay the same in all of
    // them.
    const char* names[4] = {"WidthRe", "HeightRe", "XScaleRe", "YScaleRe"};
    const char* labels[4] = {"Width :", "Height:", "X: ", "Y: "};
    for (int tag = 0; tag < 4; ++tag) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(names[tag]);
        edit->setProperty("tag", tag);
        (tag < 2 ? size_form : scale_form)->addRow(labels[tag], edit);
        edits_[tag] = edit;
        // textEdited is sent for typing but not for setText, so the texts written by show_state
        // don't come back here as edits.
        connect(edit, &QLineEdit::textEdited, this, [this, tag] { ScaleReChange(tag); });
    }
    // These are second names for the same four widgets, not further controls.
    WidthRe = edits_[0];
    HeightRe = edits_[1];
    XScaleRe = edits_[2];
    YScaleRe = edits_[3];
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(size_box);
    boxes->addWidget(scale_box);
    top->addLayout(boxes);
    EqualScaleCb = new QCheckBox("Keep Same Proportions", Toppnl);
    EqualScaleCb->setObjectName("EqualScaleCb");
    top->addWidget(EqualScaleCb);
    auto* resolution = new QFormLayout;
    PixPerInchIe = new QSpinBox(Toppnl);
    PixPerInchIe->setObjectName("PixPerInchIe");
    // The lower limit of 1 keeps a resolution of zero from reaching the state.
    PixPerInchIe->setRange(1, 2400);
    PixPerInchIe->setValue(96);
    resolution->addRow("Pixels per Inch", PixPerInchIe);
    PixelFormatCmb = new QComboBox(Toppnl);
    PixelFormatCmb->setObjectName("PixelFormatCmb");
    resolution->addRow("Colors (bits per pixel)", PixelFormatCmb);
    top->addLayout(resolution);
    layout->addWidget(Toppnl);

    BMPpnl = named_panel("BMPpnl", this);
    auto* bmp = new QVBoxLayout(BMPpnl);
    BMPSizeEd = new QLineEdit(BMPpnl);
    BMPSizeEd->setObjectName("BMPSizeEd");
    BMPSizeEd->setReadOnly(true);
    bmp->addWidget(BMPSizeEd);
    layout->addWidget(BMPpnl);

    JPEGPnl = named_panel("JPEGPnl", this);
    auto* jpeg = new QVBoxLayout(JPEGPnl);
    CompQualLbl = new QLabel(JPEGPnl);
    CompQualLbl->setObjectName("CompQualLbl");
    QualitySb = new QScrollBar(Qt::Horizontal, JPEGPnl);
    QualitySb->setObjectName("QualitySb");
    QualitySb->setRange(1, 100);
    QualitySb->setValue(80);
    jpeg->addWidget(CompQualLbl);
    jpeg->addWidget(QualitySb);
    layout->addWidget(JPEGPnl);

    PNGPnl = named_panel("PNGPnl", this);
    auto* png = new QVBoxLayout(PNGPnl);
    auto* compression = new QGroupBox("Compression", PNGPnl);
    compression->setObjectName("PngCompressRg");
    auto* compression_row = new QHBoxLayout(compression);
    auto* compression_group = new QButtonGroup(compression);
    const char* levels[3] = {"Low", "Medium", "High"};
    for (int i = 0; i < 3; ++i) {
        PngCompressRg[i] = new QRadioButton(levels[i], compression);
        // The button's id is its position, 0 to 2, the same numbering as png_compression_item in
        // the state.
        compression_group->addButton(PngCompressRg[i], i);
        compression_row->addWidget(PngCompressRg[i]);
    }
    png->addWidget(compression);
    auto* transparent = new QHBoxLayout;
    TranspCb = new QCheckBox("Transparent", PNGPnl);
    TranspCb->setObjectName("TranspCb");
    TranspColorBtn = new colour_button("TranspColorBtn", PNGPnl);
    transparent->addWidget(TranspCb);
    transparent->addWidget(TranspColorBtn);
    png->addLayout(transparent);
    auto* background = new QHBoxLayout;
    BackgroundCb = new QCheckBox("Background", PNGPnl);
    BackgroundCb->setObjectName("BackgroundCb");
    BackgroundColorBtn = new colour_button("BackgroundColorBtn", PNGPnl);
    background->addWidget(BackgroundCb);
    background->addWidget(BackgroundColorBtn);
    png->addLayout(background);
    ProgressiveCb = new QCheckBox("Save Progressive", PNGPnl);
    ProgressiveCb->setObjectName("ProgressiveCb");
    png->addWidget(ProgressiveCb);
    layout->addWidget(PNGPnl);

    TiffPnl = named_panel("TiffPnl", this);
    auto* tiff = new QFormLayout(TiffPnl);
    TiffCompressionCmb = new QComboBox(TiffPnl);
    TiffCompressionCmb->setObjectName("TiffCompressionCmb");
    // The item's index is what the state stores, so the order of tiff_compression_names decides
    // the meaning of a stored choice.
    for (const char* name : tiff_compression_names) TiffCompressionCmb->addItem(name);
    tiff->addRow("Tiff Compression", TiffCompressionCmb);
    layout->addWidget(TiffPnl);

    BtnPnl = named_panel("BtnPnl", this);
    auto* buttons_layout = new QVBoxLayout(BtnPnl);
    buttons_layout->setContentsMargins(0, 0, 0, 0);
    const dialog_button_row buttons = add_dialog_buttons(BtnPnl, buttons_layout, "&OK", "&Cancel");
    OkBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    HelpBtn = new QPushButton("&Help", BtnPnl);
    HelpBtn->setObjectName("HelpButton");
    buttons.row->addWidget(HelpBtn);
    // The client area ends at the bottom of the button panel.
    layout->addWidget(BtnPnl);
    // The window keeps to the size its layout asks for, so it shrinks when FormCreate hides panels
    // and the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // clicked, unlike toggled, isn't sent by setChecked, so filling the box in FormCreate doesn't
    // start a recalculation.
    connect(EqualScaleCb, &QCheckBox::clicked, this, [this] { EqualScaleCbClick(); });
    connect(PixPerInchIe, &QSpinBox::valueChanged, this, [this] { PixPerInchIeChange(); });
    connect(PixelFormatCmb, &QComboBox::currentIndexChanged, this, [this] { PixelFormatCmbChange(); });
    connect(QualitySb, &QScrollBar::valueChanged, this, [this] { QualitySbChange(); });
    // OK just closes the dialog with Accepted; the controls are read afterwards by OkBtnClick.
    connect(OkBtn, &QPushButton::clicked, this, [this] { accept(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [] { show_help_contents(); });

    FormCreate();
}

void TBMPOpsFrm::FormCreate()
{
    // The state is prepared first, since the caption, the visible panel and the list of pixel
    // formats are taken from it below.
    state.FormCreate();
    setWindowTitle(QString::fromStdString(state.caption()));
    BMPpnl->setVisible(state.panel() == bitmap_export_options::bmp_panel);
    JPEGPnl->setVisible(state.panel() == bitmap_export_options::jpeg_panel);
    PNGPnl->setVisible(state.panel() == bitmap_export_options::png_panel);
    TiffPnl->setVisible(state.panel() == bitmap_export_options::tiff_panel);
    // Clearing and refilling the combo box changes its current index: the first item added becomes
    // current. Without the flag PixelFormatCmbChange would pass that passing index to the state as
    // a choice.
    showing_ = true;
    PixelFormatCmb->clear();
    for (const std::string& item : state.pixel_format_items()) PixelFormatCmb->addItem(QString::fromStdString(item));
    PixelFormatCmb->setCurrentIndex(state.pixel_format_item);
    EqualScaleCb->setChecked(state.equal_scale);
    QualitySb->setValue(state.quality);
    TiffCompressionCmb->setCurrentIndex(state.tiff_compression_item);
    // There are three buttons, so a stored value outside 0 to 2 is pulled to the nearest end; 7
    // would select "High".
    PngCompressRg[std::clamp(state.png_compression_item, 0, 2)]->setChecked(true);
    TranspCb->setChecked(state.png_transparent);
    TranspColorBtn->set_colour(state.png_transparent_colour);
    BackgroundCb->setChecked(state.png_background);
    BackgroundColorBtn->set_colour(state.png_background_colour);
    ProgressiveCb->setChecked(state.png_progressive);
    showing_ = false;
    show_state();
}

// Second step of the preparation, run by the caller once the dialog is built; the texts are
// redrawn because the state may have set them.
void TBMPOpsFrm::FormShow()
{
    state.FormShow();
    show_state();
}

// Writes the state's texts into the controls. It ends by clearing showing_, so it belongs at the
// end of a handler, after the state has finished its work.
void TBMPOpsFrm::show_state()
{
    showing_ = true;
    // An edit is rewritten only when its text differs. While the user types in one, its text
    // normally equals the state's copy already, and an unneeded setText would throw the cursor to
    // the end.
    for (int tag = 0; tag < 4; ++tag)
        if (edits_[tag]->text().toStdString() != state.edit_text[tag])
            edits_[tag]->setText(QString::fromStdString(state.edit_text[tag]));
    BMPSizeEd->setText(QString::fromStdString(state.size_text));
    BMPSizeEd->setStyleSheet(state.size_warning ? "color: red" : "color: blue");
    CompQualLbl->setText(QString::fromStdString(state.quality_label()));
    showing_ = false;
}

// Only the edited field is copied, along with the proportion box. Typing in the X scale, for
// example, updates edit_text[2] and calls the state with tag 2; whatever the state changes in the
// other fields comes back through show_state.
void TBMPOpsFrm::ScaleReChange(int tag)
{
    if (showing_) return;
    state.edit_text[tag] = edits_[tag]->text().toStdString();
    state.equal_scale = EqualScaleCb->isChecked();
    state.ScaleReChange(tag);
    show_state();
}

void TBMPOpsFrm::EqualScaleCbClick()
{
    state.equal_scale = EqualScaleCb->isChecked();
    // There is no single edited field here, so the four texts are all brought up to date before
    // the state recalculates.
    for (int tag = 0; tag < 4; ++tag) state.edit_text[tag] = edits_[tag]->text().toStdString();
    state.EqualScaleCbClick();
    show_state();
}

void TBMPOpsFrm::PixelFormatCmbChange()
{
    // Changes made while FormCreate fills the list are ignored.
    if (showing_) return;
    state.PixelFormatCmbChange(PixelFormatCmb->currentIndex());
    show_state();
}

void TBMPOpsFrm::PixPerInchIeChange()
{
    state.PixPerInchIeChange(PixPerInchIe->value());
    show_state();
}

void TBMPOpsFrm::QualitySbChange()
{
    state.QualitySbChange(QualitySb->value());
    show_state();
}

// Copies the controls into the state once more and lets the state produce the result. It is called
// after the modal loop has ended, while the dialog object still exists, so the widgets can still
// be read.
bitmap_export_options::result TBMPOpsFrm::OkBtnClick()
{
    for (int tag = 0; tag < 4; ++tag) state.edit_text[tag] = edits_[tag]->text().toStdString();
    // An empty combo box reports -1, which becomes item 0.
    state.pixel_format_item = std::max(0, PixelFormatCmb->currentIndex());
    state.pixels_per_inch = PixPerInchIe->value();
    state.quality = QualitySb->value();
    state.tiff_compression_item = std::max(0, TiffCompressionCmb->currentIndex());
    // If no button is checked the earlier value stays.
    for (int i = 0; i < 3; ++i)
        if (PngCompressRg[i]->isChecked()) state.png_compression_item = i;
    state.png_transparent = TranspCb->isChecked();
    state.png_transparent_colour = TranspColorBtn->colour();
    state.png_background = BackgroundCb->isChecked();
    state.png_background_colour = BackgroundColorBtn->colour();
    state.png_progressive = ProgressiveCb->isChecked();
    return state.accept();
}

bool show_bitmap_export_options(int kind, double plot_width, double plot_height, double vertical_exaggeration,
                                float& x_scale, float& y_scale, int& pixels_per_inch, int& pixel_format_item,
                                int& jpeg_quality)
{
    // The dialog is made inside the try block so that a failure in its constructor also ends in
    // the message and false.
    try {
        auto dialog = std::make_unique<TBMPOpsFrm>(kind, plot_width, plot_height, vertical_exaggeration);
        dialog->FormShow();
        // Anything but acceptance returns before the outputs are touched, so the caller's values
        // survive a cancel.
        if (run_modal_form(*dialog) != QDialog::Accepted) return false;
        const bitmap_export_options::result r = dialog->OkBtnClick();
        x_scale = r.x_scale;
        y_scale = r.y_scale;
        pixels_per_inch = r.pixels_per_inch;
        pixel_format_item = r.pixel_format_item;
        jpeg_quality = r.quality;
        return true;
    } catch (const std::exception&) {
        message_box(dialog_kind::error, "Unable to create or show the Bitmap Options dialog.");
        return false;
    }
}
