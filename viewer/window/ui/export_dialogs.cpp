// The picture and shapefile export dialogs.
#include "viewer/window/ui/export_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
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

#include "core/message_box.h"
#include "viewer/scene/avi_writer.h"
#include "viewer/window/ui/viewer_ui_services.h"
#include <QDoubleSpinBox>
#include <QRadioButton>
#include "widgets/colour_picker.h"
#include "widgets/editor_platform.h"

namespace {

// Builds the export, import, print and movie option forms in code and runs them modally. Most of
// the run functions first offer the values to a replaceable hook, and only when it is empty do
// they create a form, fill it from the caller's values, show it and copy the edits back after OK.
// The colour, BMP and TIFF codes are translated between stored values and list rows on the way.
// Forms with linked fields use a flag to stop one field's update from setting off the other's.
constexpr std::array<int, 6> bmp_codes = {1, 2, 3, 5, 6, 7};
// In both code tables the position is the row of the combo box and the value is the stored code,
// so the tables and the item lists in TBitmapDlg must keep the same order.
constexpr std::array<int, 4> tiff_codes = {2, 3, 4, 5};

struct mode_text {
    const char* caption;
    const char* filter;
    const char* extension;
};
// Indexed by the dialog's mode: 0 BMP, 1 JPEG, 2 PNG, 3 TIFF. The constructor's branches rely on
// the same numbering.
constexpr std::array<mode_text, 4> mode_texts = {{
    {"Export Windows Bitmap", "Windows Bitmap (*.bmp)|*.bmp", "bmp"},
    {"Export JPEG", "JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg", "jpg"},
    {"Export PNG", "PNG (*.png)|*.png", "png"},
    {"Export TIFF", "TIFF (*.tif,*.tiff)|*.tif;*.tiff", "tif"},
}};

// An unknown mode becomes 0, the BMP dialog, so mode_ is a valid index into mode_texts.
int clamped_mode(int mode) { return mode < 0 || mode > 3 ? 0 : mode; }

} // namespace

// Code 5 gives row 3, "16 Bit Color". A code that is not in the table, such as 4, selects the
// first row.
int bmp_format_item(int code)
{
    for (size_t i = 0; i < bmp_codes.size(); ++i)
        if (bmp_codes[i] == code) return static_cast<int>(i);
    return 0;
}

// The reverse of bmp_format_item. Row -1, which a combo box reports when nothing is selected,
// gives the first code instead of reading outside the table.
int bmp_format_code(int item)
{
    return item >= 0 && item < static_cast<int>(bmp_codes.size()) ? bmp_codes[static_cast<size_t>(item)] : bmp_codes[0];
}

// Unlike the BMP lookup, an unknown code falls back to the last row, "True Color".
int tiff_format_item(int code)
{
    for (size_t i = 0; i < tiff_codes.size(); ++i)
        if (tiff_codes[i] == code) return static_cast<int>(i);
    return static_cast<int>(tiff_codes.size()) - 1;
}

// The slider runs from 0 to 100, but a result of 0 is raised to 1.
int jpeg_quality_result(int slider) { return slider == 0 ? 1 : slider; }

// Starting from 800 by 600, a width of 400 gives a height of 300. The product is formed in double
// because two sizes of 100000 would overflow an int. A start width of zero or less cannot be
// divided by, so the start height is returned.
int aspect_height(int width, int start_width, int start_height)
{
    if (start_width <= 0) return start_height;
    return static_cast<int>(std::nearbyint(static_cast<double>(width) * start_height / start_width));
}

// The same ratio the other way round: from 800 by 600, a height of 300 gives a width of 400.
int aspect_width(int height, int start_width, int start_height)
{
    if (start_height <= 0) return start_width;
    return static_cast<int>(std::nearbyint(static_cast<double>(height) * start_width / start_height));
}

// Builds the groups common to all picture types, then one options group for the mode. show_values
// and collect recognise the mode by testing which option controls are not null, so a new control
// needs the same treatment in both.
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
    // The range also limits values set by the program, so a stored width of 5 is shown, and later
    // collected, as 10.
    for (QSpinBox* edit : {WidthEd, HeightEd}) edit->setRange(10, 100000);
    AspectCb = new QCheckBox("Maintain Aspect Ratio", size_group);
    size_form->addRow("Width", WidthEd);
    size_form->addRow("Height", HeightEd);
    size_form->addRow(AspectCb);
    layout->addWidget(size_group);
    // valueChanged is emitted for setValue calls as well as for typing, which is why the two
    // handlers check syncing_.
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
        // The row number itself is the stored compression value, 0 to 2, with no table in between.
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
    // Colours are packed with red in the lowest byte, so 0x0000FF is shown as the style colour
    // #ff0000.
    const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    button->setStyleSheet(QString("background-color: %1").arg(c.name()));
}

void TBitmapDlg::show_values(const bitmap_export_values& v)
{
    folder_ = v.folder;
    BMPNameEd->setText(QString::fromStdString(v.file_name));
    BMPNameEd->setToolTip(BMPNameEd->text());
    // While the flag is set, filling one size box does not recompute the other from a ratio that
    // belongs to earlier values.
    syncing_ = true;
    WidthEd->setValue(v.width);
    HeightEd->setValue(v.height);
    syncing_ = false;
    // Read back from the boxes and not from v, so the ratio matches the sizes as limited by their
    // range.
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
        // The toggled signal is emitted only when the check box changes. If it already had the
        // right state the colour button would not be updated, so its state is set directly.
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

// Writes the common fields and those of the dialog's own mode. Settings of the other picture types
// in v stay as they were.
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
        // An index of -1 would become a huge number as size_t, so it is raised to row 0 first.
        v.tiff_colour_format = tiff_codes[static_cast<size_t>(std::max(0, TifColorFormatCmb->currentIndex()))];
        // With no row selected the stored code is left alone, so a compression code the list
        // cannot show survives an OK.
        if (TifCompressionCmb->currentIndex() >= 0) v.tiff_compression = TifCompressionCmb->currentIndex();
    }
}

// The name box is read-only, so this is how the user sets the file. An empty answer leaves the
// current name in place.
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
    // "map" becomes "map.bmp" in BMP mode. Any extension already there is kept, so "map.v2" stays
    // as it is.
    if (std::filesystem::path(chosen).extension().empty()) chosen += std::string(".") + m.extension;
    BMPNameEd->setText(QString::fromStdString(chosen));
    BMPNameEd->setToolTip(BMPNameEd->text());
}

// With the aspect box ticked, the height is computed from the start sizes and not from the current
// ones, so rounding errors do not build up over repeated edits. Unticked, the two current sizes
// become the new start sizes, and ticking the box again continues with that ratio.
void TBitmapDlg::width_changed(int width)
{
    if (syncing_) return;
    if (!AspectCb->isChecked()) {
        start_width_ = width;
        start_height_ = HeightEd->value();
        return;
    }
    // Blocks height_changed during setValue. Otherwise it would recompute the width from the
    // rounded height and could alter what the user is typing.
    syncing_ = true;
    HeightEd->setValue(aspect_height(width, start_width_, start_height_));
    syncing_ = false;
}

// Mirror of width_changed: the edited height drives the width, or is recorded as part of a new
// ratio when the aspect box is off.
void TBitmapDlg::height_changed(int height)
{
    if (syncing_) return;
    if (!AspectCb->isChecked()) {
        start_width_ = WidthEd->value();
        start_height_ = height;
        return;
    }
    syncing_ = true;
    WidthEd->setValue(aspect_width(height, start_width_, start_height_));
    syncing_ = false;
}

// Returns a reference, so a caller can assign a function that answers in place of the form.
// Assigning an empty function brings the form back.
std::function<bool(bitmap_export_values&)>& bitmap_export_dialog_hook()
{
    static std::function<bool(bitmap_export_values&)> hook;
    return hook;
}

// Cancel leaves values untouched. OK with no file name copies the edits but still returns false,
// so the result has to be checked before exporting. A hook's answer is returned without that name
// test.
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

// A tick list of shapes with a layer name and a folder. The fields are public because
// run_shape_export_dialog fills and reads them directly.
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
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { try_accept(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        const auto tick = [this](Qt::CheckState state) {
            for (int i = 0; i < ItemList->count(); ++i) ItemList->item(i)->setCheckState(state);
        };
        // The helper is captured by value because it is a local variable of the constructor, which
        // has ended by the time a button is clicked.
        connect(all, &QPushButton::clicked, this, [tick] { tick(Qt::Checked); });
        connect(none, &QPushButton::clicked, this, [tick] { tick(Qt::Unchecked); });
    }
    // Checks the layer name, then the folder, then the ticks, stopping at the first one that fails
    // with the focus on the field concerned. The form closes at the first ticked row found. With
    // nothing ticked it stays open without a message.
    void try_accept()
    {
        if (LayerEd->text().trimmed().isEmpty()) {
            message_box(dialog_kind::warning, "Enter a Layer Name.");
            LayerEd->setFocus();
            return;
        }
        // With an error code the directory test returns false for an unreadable or malformed path
        // instead of throwing out of the button handler.
        std::error_code ec;
        if (!std::filesystem::is_directory(FolderEd->text().toStdString(), ec)) {
            message_box(dialog_kind::warning, "Select a location for the Shape files.");
            FolderEd->setFocus();
            return;
        }
        for (int i = 0; i < ItemList->count(); ++i)
            if (ItemList->item(i)->checkState() == Qt::Checked) {
                accept();
                return;
            }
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

// On OK the entries are reduced to the ticked ones, in their original order, and folder and layer
// take the edited texts. On Cancel all three stay unchanged.
bool run_shape_export_dialog(std::vector<shape_export_entry>& entries, std::string& folder, std::string& layer)
{
    if (const auto& hook = shape_export_dialog_hook()) return hook(entries, folder, layer);
    TShapeExportFrm form;
    for (const shape_export_entry& e : entries) {
        // Giving the list as parent appends the item and hands over its ownership. Row i therefore
        // matches entries[i], which the erase loop below depends on.
        auto* item = new QListWidgetItem(QString::fromStdString(e.text), form.ItemList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    form.FolderEd->setText(QString::fromStdString(folder));
    form.LayerEd->setText(QString::fromStdString(layer));
    if (run_modal_form(form) != QDialog::Accepted) return false;
    folder = form.FolderEd->text().toStdString();
    layer = form.LayerEd->text().trimmed().toStdString();
    // Runs from the end so that erasing does not shift entries still to be checked. With A, B and
    // C where only C is ticked, B goes at index 1, then A at index 0.
    for (int i = form.ItemList->count() - 1; i >= 0; --i)
        if (form.ItemList->item(i)->checkState() != Qt::Checked) entries.erase(entries.begin() + i);
    return true;
}

// ---- Rotation movie ----

namespace {

// Radians in one degree: multiplying by it gives radians, dividing by it gives degrees.
constexpr double degree = 3.14159265358979323846 / 180;

// Shows the rotation axis both as a vector and as direction and dip, and keeps the two in step
// while either is edited. run_morph_movie_dialog uses the same form with the axis and frame fields
// hidden.
class TRotateFrm : public QDialog {
public:
    TRotateFrm()
    {
        setWindowTitle("Animated Rotation");
        auto* layout = new QVBoxLayout(this);
        auto* axis = new QGroupBox("Rotation Axis", this);
        auto* axis_form = new QFormLayout(axis);
        // Goes through the addresses of the members so that the loop can create each box as well
        // as set it up. The two angle boxes get their narrower ranges afterwards.
        for (QDoubleSpinBox** e : {&XRotEd, &YRotEd, &ZRotEd, &DirectionEd, &DipEd}) {
            *e = new QDoubleSpinBox(axis);
            (*e)->setDecimals(2);
            (*e)->setRange(-1e6, 1e6);
        }
        DirectionEd->setRange(0, 360);
        DipEd->setRange(-90, 90);
        axis_form->addRow("X (east)", XRotEd);
        axis_form->addRow("Y (north)", YRotEd);
        axis_form->addRow("Z (up)", ZRotEd);
        axis_form->addRow("Direction (North = 0 degrees.)", DirectionEd);
        axis_form->addRow("Dip (Down = -90, Horizontal = 0, Up = 90 degrees.)", DipEd);
        layout->addWidget(axis);
        auto* frames = new QGroupBox("Frames", this);
        auto* frames_form = new QFormLayout(frames);
        FramesEd = new QSpinBox(frames);
        FramesEd->setRange(1, 999);
        DegreesEd = new QDoubleSpinBox(frames);
        DegreesEd->setRange(-90, 90);
        DegreesEd->setDecimals(2);
        FPSEd = new QSpinBox(frames);
        FPSEd->setRange(1, 999);
        frames_form->addRow("Number of Frames", FramesEd);
        frames_form->addRow("Degrees Per Frame", DegreesEd);
        frames_form->addRow("Frames Per Second", FPSEd);
        layout->addWidget(frames);
        auto* options = new QGroupBox("Options", this);
        auto* options_form = new QFormLayout(options);
        AviRb = new QRadioButton("Create AVI File", options);
        FramesRb = new QRadioButton("Create Frames", options);
        FilenameEd = new QLineEdit(options);
        PlayCb = new QCheckBox("Play Animation", options);
        FolderEd = new QLineEdit(options);
        PrefixEd = new QLineEdit(options);
        // Radio buttons exclude each other within one parent. The separate group box keeps the
        // pixel format choice independent of the AVI or frames choice.
        auto* pixel = new QGroupBox("Pixel Format", options);
        auto* pixel_column = new QVBoxLayout(pixel);
        TrueColorRb = new QRadioButton("True Color (24 bit)", pixel);
        EightBitRb = new QRadioButton("256 Colors (8 bit)", pixel);
        pixel_column->addWidget(TrueColorRb);
        pixel_column->addWidget(EightBitRb);
        auto* browse = new QPushButton("...", options);
        auto* file_row = new QHBoxLayout;
        file_row->addWidget(FilenameEd, 1);
        file_row->addWidget(browse);
        options_form->addRow(AviRb);
        options_form->addRow("File", file_row);
        options_form->addRow(PlayCb);
        options_form->addRow(FramesRb);
        options_form->addRow("Output Folder", FolderEd);
        options_form->addRow("Frame Prefix", PrefixEd);
        options_form->addRow(pixel);
        layout->addWidget(options);
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { try_accept(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // The two output buttons are exclusive, so watching one of them notices a change in either
        // direction.
        connect(AviRb, &QRadioButton::toggled, this, [this] { enable_options(); });
        connect(browse, &QPushButton::clicked, this, [this] {
            viewer_file_request request;
            request.title = "Animated Rotation";
            request.filter = "AVI (*.avi)|*.avi|All Files (*.*)|*.*";
            request.default_extension = "avi";
            request.folder = folder_;
            const std::string chosen = choose_save_file(request);
            if (!chosen.empty()) FilenameEd->setText(QString::fromStdString(chosen));
        });
        for (QDoubleSpinBox* e : {XRotEd, YRotEd, ZRotEd})
            connect(e, &QDoubleSpinBox::valueChanged, this, [this] { vector_changed(); });
        for (QDoubleSpinBox* e : {DirectionEd, DipEd})
            connect(e, &QDoubleSpinBox::valueChanged, this, [this] { direction_changed(); });
    }

    void show_values(const rotation_values& v)
    {
        folder_ = v.folder;
        // Held while the three components are set, so direction and dip are computed once from the
        // complete vector and not from a half-filled one.
        updating_ = true;
        // The view's order is east, up, north.
        XRotEd->setValue(v.axis[0]);
        YRotEd->setValue(v.axis[2]);
        ZRotEd->setValue(v.axis[1]);
        updating_ = false;
        vector_changed();
        FramesEd->setValue(v.frames);
        // The sign is turned here and turned back in collect, so a stored step of -3 appears as 3.
        // Both places have to change together.
        DegreesEd->setValue(-v.degrees);
        FPSEd->setValue(v.rate);
        FilenameEd->setText(QString::fromStdString(v.avi_file));
        FolderEd->setText(QString::fromStdString(v.folder));
        PrefixEd->setText(QString::fromStdString(v.prefix));
        PlayCb->setChecked(v.play);
        (v.create_avi ? AviRb : FramesRb)->setChecked(true);
        (v.pixel_format == 3 ? EightBitRb : TrueColorRb)->setChecked(true);
        // Choosing "Create Frames" on a new form does not toggle the AVI button, so its signal
        // would not come and the fields must be enabled explicitly.
        enable_options();
    }
    void collect(rotation_values& v) const
    {
        v.axis[0] = XRotEd->value();
        v.axis[2] = YRotEd->value();
        v.axis[1] = ZRotEd->value();
        v.frames = FramesEd->value();
        v.degrees = -DegreesEd->value();
        v.rate = FPSEd->value();
        v.avi_file = FilenameEd->text().toStdString();
        v.create_avi = AviRb->isChecked();
        v.play = PlayCb->isChecked();
        v.folder = FolderEd->text().toStdString();
        // Ends the folder with a separator, so "out" becomes "out/". An empty folder stays empty,
        // since a lone "/" would mean the root directory.
        if (!v.folder.empty() && v.folder.back() != '/') v.folder += '/';
        v.prefix = PrefixEd->text().toStdString();
        // The codes have the same meaning as in the BMP list: 6 is 24 bit colour and 3 is 256
        // colours.
        v.pixel_format = TrueColorRb->isChecked() ? 6 : 3;
    }
    // Updates direction and dip from the vector. A zero vector has no direction, so the two boxes
    // then keep what they show.
    void vector_changed()
    {
        if (updating_) return;
        double d = DirectionEd->value(), p = DipEd->value();
        if (!vector_to_direction(XRotEd->value(), YRotEd->value(), ZRotEd->value(), d, p)) return;
        updating_ = true;
        DirectionEd->setValue(d);
        DipEd->setValue(p);
        updating_ = false;
    }
    // Replaces the vector with one of length 1, whatever length was typed before. Direction 90
    // with dip 0 gives (1, 0, 0). The boxes keep two decimals, so 0.7071 is held as 0.71.
    void direction_changed()
    {
        if (updating_) return;
        double x = 0, y = 0, z = 0;
        direction_to_vector(DirectionEd->value(), DipEd->value(), x, y, z);
        updating_ = true;
        XRotEd->setValue(x);
        YRotEd->setValue(y);
        ZRotEd->setValue(z);
        updating_ = false;
    }
    void enable_options()
    {
        const bool avi = AviRb->isChecked();
        for (QWidget* w : std::initializer_list<QWidget*>{FilenameEd, PlayCb}) w->setEnabled(avi);
        for (QWidget* w : std::initializer_list<QWidget*>{FolderEd, PrefixEd, TrueColorRb, EightBitRb}) w->setEnabled(!avi);
    }
    // Reports one problem at a time and accepts only when none is left. Only the target of the
    // chosen output is checked: the file name for an AVI, the folder for frames.
    void try_accept()
    {
        std::error_code ec;
        if (AviRb->isChecked() && FilenameEd->text().isEmpty()) {
            message_box(dialog_kind::warning, "You must enter an output file name.");
            FilenameEd->setFocus();
        } else if (FramesRb->isChecked() && !std::filesystem::is_directory(FolderEd->text().toStdString(), ec)) {
            message_box(dialog_kind::warning, "You must enter an output path.");
            FolderEd->setFocus();
        } else if (XRotEd->value() == 0 && YRotEd->value() == 0 && ZRotEd->value() == 0) {
            message_box(dialog_kind::warning, "The coordinates (0, 0, 0) do not define a valid Rotation Axis.");
            XRotEd->setFocus();
        } else {
            accept();
        }
    }

    QDoubleSpinBox *XRotEd = nullptr, *YRotEd = nullptr, *ZRotEd = nullptr, *DirectionEd = nullptr, *DipEd = nullptr;
    QSpinBox *FramesEd = nullptr, *FPSEd = nullptr;
    QDoubleSpinBox* DegreesEd = nullptr;
    QRadioButton *AviRb = nullptr, *FramesRb = nullptr, *TrueColorRb = nullptr, *EightBitRb = nullptr;
    QLineEdit *FilenameEd = nullptr, *FolderEd = nullptr, *PrefixEd = nullptr;
    QCheckBox* PlayCb = nullptr;

private:
    std::string folder_;
    // True while the form itself writes to the linked boxes. Without it, vector_changed and
    // direction_changed would call each other and rounding could alter the typed value.
    bool updating_ = false;
};

} // namespace

// Direction is measured clockwise from north, with x east, y north and z up. Direction 90 and dip
// 0 give x = 1, and a dip of -90 gives z = -1.
void direction_to_vector(double direction, double dip, double& x, double& y, double& z)
{
    z = std::sin(dip * degree);
    x = std::cos(dip * degree) * std::sin(direction * degree);
    y = std::cos(dip * degree) * std::cos(direction * degree);
}

// The inverse of direction_to_vector for a vector of any length. The direction ends up from 0 up
// to but not including 360. A zero vector returns false and leaves both results untouched.
bool vector_to_direction(double x, double y, double z, double& direction, double& dip)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) return false;
    // Rounding can push the quotient slightly beyond 1, where asin would return NaN, hence the
    // clamp. The max in the next step guards the square root in the same way.
    dip = std::asin(std::clamp(z / length, -1.0, 1.0)) / degree;
    const double h = std::sqrt(std::max(0.0, length * length - z * z));
    // A vertical axis has no compass direction, so 0 is used and the division by h is avoided.
    if (h == 0) {
        direction = 0;
    } else if (x != 0) {
        direction = std::asin(std::clamp(x / h, -1.0, 1.0)) / degree;
        // asin covers only -90 to 90, the northern half. For (1, -1, 0) it gives 45, and the
        // mirror turns that into 135. For (-1, 1, 0) it gives -45, which becomes 315 when 360 is
        // added below.
        if (y < 0) direction = 180 - direction;
        direction = std::fmod(direction, 360.0);
        if (direction < 0) direction += 360;
    } else {
        direction = y >= 0 ? 0 : 180;
    }
    return true;
}

std::function<bool(rotation_values&)>& rotation_dialog_hook()
{
    static std::function<bool(rotation_values&)> hook;
    return hook;
}

// values changes only after OK, or as the hook decides. The form has already checked the output
// target and the axis by then.
bool run_rotation_dialog(rotation_values& values)
{
    if (const auto& hook = rotation_dialog_hook()) return hook(values);
    TRotateFrm form;
    form.show_values(values);
    if (run_modal_form(form) != QDialog::Accepted) return false;
    form.collect(values);
    return true;
}

// ---- DXF import ----

namespace {

// Chooses a drawing and how its elevations are treated. A single number serves both options: it is
// an offset with 3D elevations and a fixed elevation in 2D, each with its own box.
class TDXFFrm : public QDialog {
public:
    TDXFFrm()
    {
        setWindowTitle("DXF Import");
        auto* layout = new QVBoxLayout(this);
        auto* file = new QGroupBox("&File Name", this);
        auto* file_row = new QHBoxLayout(file);
        DXFNameEd = new QLineEdit(file);
        DXFNameEd->setReadOnly(true);
        auto* browse = new QPushButton("...", file);
        file_row->addWidget(DXFNameEd, 1);
        file_row->addWidget(browse);
        layout->addWidget(file);
        auto* options = new QGroupBox("&Options", this);
        auto* form = new QFormLayout(options);
        ThreeDRb = new QRadioButton("&Include 3D Elevations", options);
        FlatRb = new QRadioButton("&2D Only", options);
        OffsetEd = new QDoubleSpinBox(options);
        ElevationEd = new QDoubleSpinBox(options);
        for (QDoubleSpinBox* e : {OffsetEd, ElevationEd}) {
            e->setDecimals(4);
            e->setRange(-1e9, 1e9);
        }
        form->addRow(ThreeDRb);
        form->addRow("Vertical Offset", OffsetEd);
        form->addRow(FlatRb);
        form->addRow("Elevation", ElevationEd);
        layout->addWidget(options);
        auto* colour = new QGroupBox("Default &Color", this);
        auto* colour_row = new QHBoxLayout(colour);
        DefaultColorBtn = new QPushButton(colour);
        colour_row->addWidget(DefaultColorBtn);
        layout->addWidget(colour);
        auto* buttons = new QDialogButtonBox(this);
        OkBtn = buttons->addButton(QDialogButtonBox::Ok);
        buttons->addButton("Close", QDialogButtonBox::RejectRole);
        buttons->addButton(QDialogButtonBox::Help);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // Calls the form's own update, which hides QWidget's repaint function of the same name.
        connect(ThreeDRb, &QRadioButton::toggled, this, [this] { update(); });
        connect(browse, &QPushButton::clicked, this, [this] {
            viewer_file_request request;
            request.title = "DXF Import";
            request.filter = "DXF Drawing (*.dxf)|*.dxf|All Files (*.*)|*.*";
            request.default_extension = "dxf";
            request.folder = folder_;
            const std::string chosen = choose_open_file(request);
            if (!chosen.empty()) DXFNameEd->setText(QString::fromStdString(chosen));
            update();
        });
        connect(DefaultColorBtn, &QPushButton::clicked, this, [this] {
            pick_colour(colour_);
            paint();
        });
    }
    void show_values(const dxf_import_values& v)
    {
        folder_ = v.folder;
        DXFNameEd->setText(QString::fromStdString(v.file_name));
        (v.use_3d ? ThreeDRb : FlatRb)->setChecked(true);
        (v.use_3d ? OffsetEd : ElevationEd)->setValue(v.value);
        colour_ = v.colour;
        paint();
        // Called last because it depends on the file name and on the chosen option. Selecting 2D
        // on a new form does not toggle the 3D button, so the signal alone would not do it.
        update();
    }
    void collect(dxf_import_values& v) const
    {
        v.file_name = DXFNameEd->text().toStdString();
        v.use_3d = ThreeDRb->isChecked();
        // Reads the box of the option selected now. A number typed for the other option is
        // dropped.
        v.value = (v.use_3d ? OffsetEd : ElevationEd)->value();
        v.colour = colour_;
    }
    // The edit of the chosen option only; OK once a drawing is chosen.
    void update()
    {
        OffsetEd->setEnabled(ThreeDRb->isChecked());
        ElevationEd->setEnabled(!ThreeDRb->isChecked());
        OkBtn->setEnabled(!DXFNameEd->text().isEmpty());
    }
    void paint()
    {
        const QColor c(colour_ & 0xFF, (colour_ >> 8) & 0xFF, (colour_ >> 16) & 0xFF);
        DefaultColorBtn->setStyleSheet(QString("background-color: %1").arg(c.name()));
    }

    QLineEdit* DXFNameEd = nullptr;
    QRadioButton *ThreeDRb = nullptr, *FlatRb = nullptr;
    QDoubleSpinBox *OffsetEd = nullptr, *ElevationEd = nullptr;
    QPushButton *DefaultColorBtn = nullptr, *OkBtn = nullptr;

private:
    std::string folder_;
    int32_t colour_ = 0;
};

} // namespace

std::function<bool(dxf_import_values&)>& dxf_import_dialog_hook()
{
    static std::function<bool(dxf_import_values&)> hook;
    return hook;
}

// Returns true only with a file name. The form keeps OK disabled until there is one, and Cancel
// leaves values as they were.
bool run_dxf_import_dialog(dxf_import_values& values)
{
    if (const auto& hook = dxf_import_dialog_hook()) return hook(values);
    TDXFFrm form;
    form.show_values(values);
    if (run_modal_form(form) != QDialog::Accepted) return false;
    form.collect(values);
    return !values.file_name.empty();
}

// ---- Printing ----

std::function<bool(int&)>& print_quality_dialog_hook()
{
    static std::function<bool(int&)> hook;
    return hook;
}

// Any resolution other than 720 or 360 selects draft, so a stored 300 becomes 180 after OK. Cancel
// keeps the 300.
bool run_print_quality_dialog(int& resolution)
{
    if (const auto& hook = print_quality_dialog_hook()) return hook(resolution);
    QDialog form;
    form.setWindowTitle("Rendering Quality");
    auto* layout = new QVBoxLayout(&form);
    auto* group = new QGroupBox("Rendering Quality", &form);
    auto* column = new QVBoxLayout(group);
    auto* draft = new QRadioButton("&Draft (slow, 180dpi)", group);
    auto* good = new QRadioButton("&Good (slower, 360dpi)", group);
    auto* best = new QRadioButton("&Best (slowest, 720dpi)", group);
    for (QRadioButton* b : {draft, good, best}) column->addWidget(b);
    (resolution == 720 ? best : resolution == 360 ? good : draft)->setChecked(true);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &form, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
    if (run_modal_form(form) != QDialog::Accepted) return false;
    resolution = best->isChecked() ? 720 : good->isChecked() ? 360 : 180;
    return true;
}

std::function<bool(QPrinter&)>& printer_dialog_hook()
{
    static std::function<bool(QPrinter&)> hook;
    return hook;
}

// The dialog works directly on the caller's printer, so there is nothing to copy back after it is
// accepted.
bool run_printer_dialog(QPrinter& printer)
{
    if (const auto& hook = printer_dialog_hook()) return hook(printer);
    QPrintDialog dialog(&printer);
    return run_modal_form(dialog) == QDialog::Accepted;
}

// ---- Morph movie ----

std::function<bool(morph_movie_values&)>& morph_movie_dialog_hook()
{
    static std::function<bool(morph_movie_values&)> hook;
    return hook;
}

bool run_morph_movie_dialog(morph_movie_values& values)
{
    if (const auto& hook = morph_movie_dialog_hook()) return hook(values);
    // The rotation form without its axis and frame groups.
    TRotateFrm form;
    form.setWindowTitle("Morph Movie");
    // Carries only the fields the two movies share. The number of frames, the step and the axis
    // keep the defaults of rotation_values and are not copied back.
    rotation_values r;
    r.avi_file = values.avi_file;
    r.rate = values.rate;
    r.prefix = values.prefix;
    r.folder = values.folder;
    r.create_avi = values.create_avi;
    r.play = values.play;
    r.pixel_format = values.pixel_format;
    form.show_values(r);
    // The parent of XRotEd is the axis group box, so hiding it hides all five axis fields.
    // try_accept still tests them, using the axis that r was created with.
    for (QWidget* w : std::initializer_list<QWidget*>{form.XRotEd->parentWidget(), form.FramesEd, form.DegreesEd})
        w->setVisible(false);
    if (run_modal_form(form) != QDialog::Accepted) return false;
    form.collect(r);
    values.avi_file = r.avi_file;
    values.rate = r.rate;
    values.prefix = r.prefix;
    // Comes back from collect with a "/" at the end, unless it is empty.
    values.folder = r.folder;
    values.create_avi = r.create_avi;
    values.play = r.play;
    values.pixel_format = r.pixel_format;
    return true;
}

// ---- Movie compression ----

bool run_avi_compression_form(avi_compression& choice)
{
    QDialog form;
    form.setWindowTitle("Video Compression");
    auto* layout = new QFormLayout(&form);
    auto* codec = new QComboBox(&form);
    codec->addItems({"Full Frames (Uncompressed)", "Motion JPEG"});
    // Any codec other than motion_jpeg is shown as uncompressed, and is stored as such after OK.
    codec->setCurrentIndex(choice.codec == avi_compression::motion_jpeg ? 1 : 0);
    auto* quality = new QSpinBox(&form);
    quality->setRange(1, 100);
    quality->setValue(std::clamp(choice.jpeg_quality, 1, 100));
    // Sets the starting state by hand, because the signal connected next reports only later
    // changes of the codec.
    quality->setEnabled(codec->currentIndex() == 1);
    QObject::connect(codec, &QComboBox::currentIndexChanged, quality, [quality](int i) { quality->setEnabled(i == 1); });
    layout->addRow("Compressor", codec);
    layout->addRow("Quality", quality);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &form, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
    const int result = run_modal_form(form);
    // Has to be tested before the comparison with Accepted. When the form could not be shown, the
    // movie goes ahead with the choice as passed in instead of counting as cancelled.
    if (result == form_not_shown) return true;
    if (result != QDialog::Accepted) return false;
    choice.codec = codec->currentIndex() == 1 ? avi_compression::motion_jpeg : avi_compression::uncompressed;
    // Stored for uncompressed movies too, so the quality is kept for a later switch to Motion
    // JPEG.
    choice.jpeg_quality = quality->value();
    return true;
}

// ---- Spin options ----

std::function<bool(int&, double&)>& spin_options_dialog_hook()
{
    static std::function<bool(int&, double&)> hook;
    return hook;
}

// Without a hook the result is true even after Cancel, which only leaves the two values unchanged.
// A caller cannot tell from it whether OK was pressed.
bool run_spin_options_dialog(int& frames_per_second, double& degrees)
{
    if (const auto& hook = spin_options_dialog_hook()) return hook(frames_per_second, degrees);
    QDialog form;
    form.setWindowTitle("Spin Options");
    auto* layout = new QFormLayout(&form);
    auto* fps = new QSpinBox(&form);
    fps->setRange(1, 999);
    fps->setValue(std::clamp(frames_per_second, 1, 999));
    auto* step = new QDoubleSpinBox(&form);
    step->setRange(0.1, 99);
    step->setDecimals(2);
    // A step of 0 or below is shown as 0.1, the smallest the box accepts. The limited value
    // reaches the caller only through OK.
    step->setValue(std::clamp(degrees, 0.1, 99.0));
    layout->addRow("Frames Per Second", fps);
    layout->addRow("Degrees Per Frame", step);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, &form);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &form, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
    if (run_modal_form(form) == QDialog::Accepted) {
        frames_per_second = fps->value();
        degrees = step->value();
    }
    return true;
}
