// The picture and shapefile export dialogs.
#include "viewer/window/ui/export_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <filesystem>

#include "viewer/window/ui/viewer_ui_services.h"
#include "widgets/colour_picker.h"
#include "widgets/editor_platform.h"

namespace {

constexpr std::array<int, 6> bmp_codes = {1, 2, 3, 5, 6, 7};
constexpr std::array<int, 4> tiff_codes = {2, 3, 4, 5};

struct mode_text {
    const char* caption;
    const char* filter;
    const char* extension;
};
constexpr std::array<mode_text, 4> mode_texts = {{
    {"Export Windows Bitmap", "Windows Bitmap (*.bmp)|*.bmp", "bmp"},
    {"Export JPEG", "JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg", "jpg"},
    {"Export PNG", "PNG (*.png)|*.png", "png"},
    {"Export TIFF", "TIFF (*.tif,*.tiff)|*.tif;*.tiff", "tif"},
}};

int clamped_mode(int mode) { return mode < 0 || mode > 3 ? 0 : mode; }

} // namespace

int bmp_format_item(int code)
{
    for (size_t i = 0; i < bmp_codes.size(); ++i)
        if (bmp_codes[i] == code) return static_cast<int>(i);
    return 0;
}

int bmp_format_code(int item)
{
    return item >= 0 && item < static_cast<int>(bmp_codes.size()) ? bmp_codes[static_cast<size_t>(item)] : bmp_codes[0];
}

int tiff_format_item(int code)
{
    for (size_t i = 0; i < tiff_codes.size(); ++i)
        if (tiff_codes[i] == code) return static_cast<int>(i);
    return static_cast<int>(tiff_codes.size()) - 1;
}

int jpeg_quality_result(int slider) { return slider == 0 ? 1 : slider; }

int aspect_height(int width, int start_width, int start_height)
{
    if (start_width <= 0) return start_height;
    return static_cast<int>(std::nearbyint(static_cast<double>(width) * start_height / start_width));
}

int aspect_width(int height, int start_width, int start_height)
{
    if (start_height <= 0) return start_width;
    return static_cast<int>(std::nearbyint(static_cast<double>(height) * start_width / start_height));
}

TBitmapDlg::TBitmapDlg(int mode, QWidget* parent) : QDialog(parent), mode_(clamped_mode(mode))
{
    setWindowTitle(mode_texts[static_cast<size_t>(mode_)].caption);
    auto* layout = new QVBoxLayout(this);

    auto* file_group = new QGroupBox("File Name", this);
    auto* file_row = new QHBoxLayout(file_group);
    BMPNameEd = new QLineEdit(file_group);
    BMPNameEd->setReadOnly(true);
    BrowseBtn = new QPushButton("...", file_group);
    file_row->addWidget(BMPNameEd, 1);
    file_row->addWidget(BrowseBtn);
    layout->addWidget(file_group);
    connect(BrowseBtn, &QPushButton::clicked, this, [this] { browse(); });

    auto* size_group = new QGroupBox("Dimensions (pixels)", this);
    auto* size_form = new QFormLayout(size_group);
    WidthEd = new QSpinBox(size_group);
    HeightEd = new QSpinBox(size_group);
    for (QSpinBox* edit : {WidthEd, HeightEd}) edit->setRange(10, 100000);
    AspectCb = new QCheckBox("Maintain Aspect Ratio", size_group);
    size_form->addRow("Width", WidthEd);
    size_form->addRow("Height", HeightEd);
    size_form->addRow(AspectCb);
    layout->addWidget(size_group);
    connect(WidthEd, &QSpinBox::valueChanged, this, [this](int w) { width_changed(w); });
    connect(HeightEd, &QSpinBox::valueChanged, this, [this](int h) { height_changed(h); });

    auto* colour_group = new QGroupBox("Background Color", this);
    auto* colour_row = new QHBoxLayout(colour_group);
    BGColorBtn = new QPushButton(colour_group);
    colour_row->addWidget(BGColorBtn);
    layout->addWidget(colour_group);
    connect(BGColorBtn, &QPushButton::clicked, this, [this] {
        pick_colour(background_);
        paint_colour(BGColorBtn, background_);
    });

    if (mode_ == 0) {
        auto* group = new QGroupBox("BMP Color Options", this);
        auto* row = new QHBoxLayout(group);
        BMPFormatCmb = new QComboBox(group);
        BMPFormatCmb->addItems({"Black/White", "16 Colors", "256 Colors", "16 Bit Color", "24 Bit Color", "32 bit Color"});
        row->addWidget(BMPFormatCmb);
        layout->addWidget(group);
    } else if (mode_ == 1) {
        auto* group = new QGroupBox("Quality/Compression Options", this);
        auto* grid = new QVBoxLayout(group);
        QualityEd = new QSlider(Qt::Horizontal, group);
        QualityEd->setRange(0, 100);
        grid->addWidget(QualityEd);
        auto* ends = new QHBoxLayout;
        ends->addWidget(new QLabel("0\nHighest Compression", group));
        ends->addStretch(1);
        ends->addWidget(new QLabel("100\nHighest Quality", group));
        grid->addLayout(ends);
        layout->addWidget(group);
    } else if (mode_ == 2) {
        auto* group = new QGroupBox("PNG Options", this);
        auto* form = new QFormLayout(group);
        PngCompCmb = new QComboBox(group);
        PngCompCmb->addItems({"Low", "Medium", "High"});
        PngProgressiveCb = new QCheckBox("Progressive Save", group);
        PngTransparentCb = new QCheckBox("Transparent", group);
        PngTransparentColorBtn = new QPushButton(group);
        form->addRow("Compression", PngCompCmb);
        form->addRow(PngProgressiveCb);
        form->addRow(PngTransparentCb, PngTransparentColorBtn);
        layout->addWidget(group);
        connect(PngTransparentCb, &QCheckBox::toggled, PngTransparentColorBtn, &QWidget::setEnabled);
        connect(PngTransparentColorBtn, &QPushButton::clicked, this, [this] {
            pick_colour(transparent_);
            paint_colour(PngTransparentColorBtn, transparent_);
        });
    } else {
        auto* group = new QGroupBox("TIFF Options", this);
        auto* form = new QFormLayout(group);
        TifColorFormatCmb = new QComboBox(group);
        TifColorFormatCmb->addItems({"256 Gray Levels", "16 Colors", "256 Colors", "True Color"});
        TifCompressionCmb = new QComboBox(group);
        TifCompressionCmb->addItems({"None", "Packbits"});
        form->addRow("Color Format", TifColorFormatCmb);
        form->addRow("Compression", TifCompressionCmb);
        layout->addWidget(group);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    OkBtn = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TBitmapDlg::paint_colour(QPushButton* button, int32_t colour)
{
    const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    button->setStyleSheet(QString("background-color: %1").arg(c.name()));
}

void TBitmapDlg::show_values(const bitmap_export_values& v)
{
    folder_ = v.folder;
    BMPNameEd->setText(QString::fromStdString(v.file_name));
    BMPNameEd->setToolTip(BMPNameEd->text());
    syncing_ = true;
    WidthEd->setValue(v.width);
    HeightEd->setValue(v.height);
    syncing_ = false;
    start_width_ = WidthEd->value();
    start_height_ = HeightEd->value();
    AspectCb->setChecked(true);
    background_ = v.background;
    paint_colour(BGColorBtn, background_);
    if (BMPFormatCmb != nullptr) BMPFormatCmb->setCurrentIndex(bmp_format_item(v.bmp_format));
    if (QualityEd != nullptr) QualityEd->setValue(v.jpeg_quality);
    if (PngCompCmb != nullptr) {
        PngCompCmb->setCurrentIndex(v.png_compression >= 0 && v.png_compression <= 2 ? v.png_compression : 0);
        PngProgressiveCb->setChecked(v.png_progressive);
        PngTransparentCb->setChecked(v.png_transparent);
        PngTransparentColorBtn->setEnabled(v.png_transparent);
        transparent_ = v.png_transparent_colour;
        paint_colour(PngTransparentColorBtn, transparent_);
    }
    if (TifColorFormatCmb != nullptr) {
        TifColorFormatCmb->setCurrentIndex(tiff_format_item(v.tiff_colour_format));
        // A code other than 0 and 1 leaves the list without a choice.
        TifCompressionCmb->setCurrentIndex(v.tiff_compression == 0 || v.tiff_compression == 1 ? v.tiff_compression : -1);
    }
}

void TBitmapDlg::collect(bitmap_export_values& v) const
{
    v.file_name = BMPNameEd->text().toStdString();
    v.width = WidthEd->value();
    v.height = HeightEd->value();
    v.background = background_;
    if (BMPFormatCmb != nullptr) v.bmp_format = bmp_format_code(BMPFormatCmb->currentIndex());
    if (QualityEd != nullptr) v.jpeg_quality = jpeg_quality_result(QualityEd->value());
    if (PngCompCmb != nullptr) {
        v.png_compression = PngCompCmb->currentIndex();
        v.png_progressive = PngProgressiveCb->isChecked();
        v.png_transparent = PngTransparentCb->isChecked();
        v.png_transparent_colour = transparent_;
    }
    if (TifColorFormatCmb != nullptr) {
        v.tiff_colour_format = tiff_codes[static_cast<size_t>(std::max(0, TifColorFormatCmb->currentIndex()))];
        if (TifCompressionCmb->currentIndex() >= 0) v.tiff_compression = TifCompressionCmb->currentIndex();
    }
}

void TBitmapDlg::browse()
{
    viewer_file_request request;
    const mode_text& m = mode_texts[static_cast<size_t>(mode_)];
    request.title = m.caption;
    request.filter = m.filter;
    request.default_extension = m.extension;
    request.folder = folder_;
    request.file_name = BMPNameEd->text().toStdString();
    std::string chosen = choose_save_file(request);
    if (chosen.empty()) return;
    if (std::filesystem::path(chosen).extension().empty()) chosen += std::string(".") + m.extension;
    BMPNameEd->setText(QString::fromStdString(chosen));
    BMPNameEd->setToolTip(BMPNameEd->text());
}

void TBitmapDlg::width_changed(int width)
{
    if (syncing_ || !AspectCb->isChecked()) return;
    syncing_ = true;
    HeightEd->setValue(aspect_height(width, start_width_, start_height_));
    syncing_ = false;
}

void TBitmapDlg::height_changed(int height)
{
    if (syncing_ || !AspectCb->isChecked()) return;
    syncing_ = true;
    WidthEd->setValue(aspect_width(height, start_width_, start_height_));
    syncing_ = false;
}

std::function<bool(bitmap_export_values&)>& bitmap_export_dialog_hook()
{
    static std::function<bool(bitmap_export_values&)> hook;
    return hook;
}

bool run_bitmap_export_dialog(bitmap_export_values& values)
{
    if (const auto& hook = bitmap_export_dialog_hook()) return hook(values);
    TBitmapDlg form(values.mode);
    form.show_values(values);
    if (run_modal_form(form) != QDialog::Accepted) return false;
    form.collect(values);
    return !values.file_name.empty();
}

// ---- Shapefile export ----

namespace {

class TShapeExportFrm : public QDialog {
public:
    TShapeExportFrm()
    {
        setWindowTitle("Export 3D Shape");
        auto* layout = new QVBoxLayout(this);
        ItemList = new QListWidget(this);
        layout->addWidget(ItemList, 1);
        auto* select = new QHBoxLayout;
        auto* all = new QPushButton("Select All", this);
        auto* none = new QPushButton("Select &None", this);
        select->addWidget(all);
        select->addWidget(none);
        layout->addLayout(select);
        auto* form = new QFormLayout;
        LayerEd = new QLineEdit(this);
        FolderEd = new QLineEdit(this);
        form->addRow("Layer Name", LayerEd);
        form->addRow("Location", FolderEd);
        layout->addLayout(form);
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        const auto tick = [this](Qt::CheckState state) {
            for (int i = 0; i < ItemList->count(); ++i) ItemList->item(i)->setCheckState(state);
        };
        connect(all, &QPushButton::clicked, this, [tick] { tick(Qt::Checked); });
        connect(none, &QPushButton::clicked, this, [tick] { tick(Qt::Unchecked); });
    }
    QListWidget* ItemList = nullptr;
    QLineEdit* LayerEd = nullptr;
    QLineEdit* FolderEd = nullptr;
};

} // namespace

std::function<bool(std::vector<shape_export_entry>&, std::string&, std::string&)>& shape_export_dialog_hook()
{
    static std::function<bool(std::vector<shape_export_entry>&, std::string&, std::string&)> hook;
    return hook;
}

bool run_shape_export_dialog(std::vector<shape_export_entry>& entries, std::string& folder, std::string& layer)
{
    if (const auto& hook = shape_export_dialog_hook()) return hook(entries, folder, layer);
    TShapeExportFrm form;
    for (const shape_export_entry& e : entries) {
        auto* item = new QListWidgetItem(QString::fromStdString(e.text), form.ItemList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    form.FolderEd->setText(QString::fromStdString(folder));
    form.LayerEd->setText(QString::fromStdString(layer));
    if (run_modal_form(form) != QDialog::Accepted) return false;
    folder = form.FolderEd->text().toStdString();
    layer = form.LayerEd->text().toStdString();
    // The folder may be new.
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    for (int i = form.ItemList->count() - 1; i >= 0; --i)
        if (form.ItemList->item(i)->checkState() != Qt::Checked) entries.erase(entries.begin() + i);
    return true;
}
