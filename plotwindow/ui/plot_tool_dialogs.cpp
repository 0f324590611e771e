/*
 * Runs three modal dialogs, for clip limits, coordinate columns and bitmap export, and carries out
 * the export itself. The clip and column dialogs put their results into their own fields on OK.
 * The export dialog holds no figures of its own: each edit goes into a paint_export_options model,
 * which recalculates, and show_model then copies the model back to the controls. show_paint_export
 * prepares that model before the form is built, takes the result while the form still exists,
 * renders the plot to a bitmap and opens it in a program.
 */
#include "plotwindow/ui/plot_tool_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

#include "commands/ui/option_item_editors.h"
#include "core/utilities_datasheet.h"
#include "core/file_routines.h"
#include "core/globals.h"
#include "core/error_object.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/ui/shell_open.h"
#include "plotfile/plot_export.h"
#include "plotwindow/plot_window_tools.h"
#include "widgets/editor_platform.h"

// ---- TClipVSKFrm ----

TClipVSKFrm::TClipVSKFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName("TClipVSKFrm");
    setWindowTitle("Clip VSK Graphics");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto make = [this, form](const char* name, const char* label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        form->addRow(label, e);
        return e;
    };
    XMinRe = make("XMinRe", "West Edge (x min)");
    YMaxRe = make("YMaxRe", "North Edge (y max)");
    XMaxRe = make("XMaxRe", "East Edge (x max)");
    YMinRe = make("YMinRe", "South Edge (y min)");
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    OkBtn = new QPushButton("O&k", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setToolTip("Clip the VSK graphics file.");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("&Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &TClipVSKFrm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Works in two passes: all four texts are parsed into a local array first, and the fields are
// written only when every one of them is valid. A bad value therefore leaves the dialog open with
// the old fields intact.
void TClipVSKFrm::OkBtnClick()
{
    // This order decides which error is reported first, and it differs from the order on screen.
    // If both the north and the south edge are unreadable, the south edge is reported, although it
    // stands lower in the form.
    const std::pair<QLineEdit*, double*> edits[] = {
        {XMinRe, &x_min}, {YMinRe, &y_min}, {XMaxRe, &x_max}, {YMaxRe, &y_max}};
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::string text = edits[i].first->text().trimmed().toStdString();
        if (!parse_clip_value(text, values[i])) {
            message_box(dialog_kind::error, "'" + text + "' is not a valid floating point value.");
            // Focus and selection go to the rejected edit, so that typing replaces the bad text at
            // once.
            edits[i].first->setFocus();
            edits[i].first->selectAll();
            return;
        }
    }
    for (int i = 0; i < 4; ++i) *edits[i].second = values[i];
    accept();
}

// The four limits are both input and output: they fill the edits, and are overwritten only after
// OK. On cancel the caller's values stay as they were and the result is false.
bool show_clip_dialog(double& x_min, double& y_min, double& x_max, double& y_max, QWidget* parent)
{
    TClipVSKFrm form(parent);
    form.XMinRe->setText(QString::fromStdString(clip_value_text(x_min)));
    form.YMinRe->setText(QString::fromStdString(clip_value_text(y_min)));
    form.XMaxRe->setText(QString::fromStdString(clip_value_text(x_max)));
    form.YMaxRe->setText(QString::fromStdString(clip_value_text(y_max)));
    if (run_modal_form(form) != QDialog::Accepted) return false;
    x_min = form.x_min;
    y_min = form.y_min;
    x_max = form.x_max;
    y_max = form.y_max;
    return true;
}

// ---- TPointOpsForm ----

TPointOpsForm::TPointOpsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("TPointOpsForm");
    setWindowTitle("Search Options ...");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    XColumn = new QComboBox(this);
    XColumn->setObjectName("XColumn");
    XColumn->setToolTip("Defined datasheet column that contains x-coordinates.");
    Ycolumn = new QComboBox(this);
    Ycolumn->setObjectName("Ycolumn");
    Ycolumn->setToolTip("Define datasheet column that contains y-coordinate.");
    form->addRow("X-Column", XColumn);
    form->addRow("Y-Column", Ycolumn);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    OkBtn = new QPushButton("&OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("&Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // FormClose must run before accept, so that the chosen columns are already in the fields when
    // the modal loop ends. Cancel goes straight to reject and stores nothing.
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        FormClose();
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

// Fills both combo boxes with the same items, built from the texts in row 0 of the datasheet, and
// preselects the columns last saved in the settings.
void TPointOpsForm::FormCreate()
{
    const datasheet_grid& sheet = utilities_datasheet();
    const point_ops_columns c = point_ops_column_items(
        sheet.ColCount() - 1, [&sheet](int column) { return sheet.Cell(column, 0); },
        read_setting_integer("LOCATE", "X_COLUMN"), read_setting_integer("LOCATE", "Y_COLUMN"));
    for (const std::string& item : c.items) {
        XColumn->addItem(QString::fromStdString(item));
        Ycolumn->addItem(QString::fromStdString(item));
    }
    XColumn->setCurrentIndex(c.x_item);
    Ycolumn->setCurrentIndex(c.y_item);
}

// Item positions start at 0 and column numbers at 1, hence the added one: the third item has index
// 2 and is stored as column 3. A combo box with no selection has index -1 and gives column 0.
// Without a settings store the two fields are still set, but the choice is not remembered.
void TPointOpsForm::FormClose()
{
    x_column = XColumn->currentIndex() + 1;
    y_column = Ycolumn->currentIndex() + 1;
    if (settings_store) {
        settings_store->write_integer("LOCATE", "X_COLUMN", x_column);
        settings_store->write_integer("LOCATE", "Y_COLUMN", y_column);
    }
}

// ---- TOV2PaintForm ----

TOV2PaintForm::TOV2PaintForm(paint_export_options& model, QWidget* parent) : QDialog(parent), model_(model)
{
    setObjectName("TOV2PaintForm");
    setWindowTitle("Vistral/2D -> Paint Program Options");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* size_box = new QGroupBox("Size (Inches)", this);
    auto* size_form = new QFormLayout(size_box);
    auto* scale_box = new QGroupBox("Scale (Units Per Inch)", this);
    auto* scale_form = new QFormLayout(scale_box);
    auto make = [this](const char* name, QFormLayout* form, const char* label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        form->addRow(label, e);
        return e;
    };
    WidthRe = make("WidthRe", size_form, "Width");
    HeightRe = make("HeightRe", size_form, "Height");
    XScaleRe = make("XScaleRe", scale_form, "X Scale");
    XScaleRe->setToolTip("The horizontal scale in map or diagram units per inch.");
    YScaleRe = make("YScaleRe", scale_form, "Y Scale");
    top->addWidget(size_box);
    top->addWidget(scale_box);
    layout->addLayout(top);
    EqualScaleCb = new QCheckBox("Keep Same Proportions", this);
    EqualScaleCb->setObjectName("EqualScaleCb");
    layout->addWidget(EqualScaleCb);
    ShowAdvanced = new QCheckBox("Show Advanced Options", this);
    ShowAdvanced->setObjectName("ShowAdvanced");
    layout->addWidget(ShowAdvanced);

    AdvancedOptions = new QWidget(this);
    AdvancedOptions->setObjectName("AdvancedOptions");
    auto* advanced = new QFormLayout(AdvancedOptions);
    PixPerInchIe = new QSpinBox(AdvancedOptions);
    PixPerInchIe->setObjectName("PixPerInchIe");
    // The range has to be set before the value. A QSpinBox stops at 99 by default, so a resolution
    // of 300 would otherwise be cut to 99.
    PixPerInchIe->setRange(1, 2400);
    PixPerInchIe->setToolTip("Bitmap resolution in Pixels per inch. The values can range from 1 to 2400.");
    advanced->addRow("Pixels Per Inch", PixPerInchIe);
    PixelFormatCmb = new QComboBox(AdvancedOptions);
    PixelFormatCmb->setObjectName("PixelFormatCmb");
    // The items come from the model in its own order, because the index of the selected item is
    // what the model and the export work with.
    for (const std::string& item : model_.sizes.pixel_format_items()) PixelFormatCmb->addItem(QString::fromStdString(item));
    advanced->addRow("Colors (Bits Per Pixel)", PixelFormatCmb);
    BMPSizeEd = new QLineEdit(AdvancedOptions);
    BMPSizeEd->setObjectName("BMPSizeEd");
    BMPSizeEd->setReadOnly(true);
    advanced->addRow("Image Size", BMPSizeEd);
    DefaultApplication = new QRadioButton("Use default program to edit bitmap.", AdvancedOptions);
    DefaultApplication->setObjectName("DefaultApplication");
    CustomApplication = new QRadioButton("Use specific program to edit bitmap.", AdvancedOptions);
    CustomApplication->setObjectName("CustomApplication");
    advanced->addRow(DefaultApplication);
    advanced->addRow(CustomApplication);
    auto* program_row = new QHBoxLayout;
    CustomProgram = new QLineEdit(AdvancedOptions);
    CustomProgram->setObjectName("CustomProgram");
    BrowseButton = new QPushButton("Browse", AdvancedOptions);
    BrowseButton->setObjectName("BrowseButton");
    program_row->addWidget(CustomProgram, 1);
    program_row->addWidget(BrowseButton);
    advanced->addRow(program_row);
    layout->addWidget(AdvancedOptions);

    auto* buttons = new QHBoxLayout;
    OkBtn = new QPushButton("&OK", this);
    OkBtn->setObjectName("OKBtn");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("&Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    // The state at creation: proportions kept, the advanced panel hidden,
    // 96 pixels per inch, 16 colours, the default program.
    model_.sizes.equal_scale = true;
    EqualScaleCb->setChecked(true);
    AdvancedOptions->setVisible(model_.show_advanced);
    PixPerInchIe->setValue(model_.sizes.pixels_per_inch);
    PixelFormatCmb->setCurrentIndex(model_.sizes.pixel_format_item);
    (model_.custom_program ? CustomApplication : DefaultApplication)->setChecked(true);
    CustomProgram->setText(QString::fromStdString(model_.program_name));
    // The first fill comes before the connections below, so that setting the initial values does
    // not run the change handlers and make the model recalculate.
    show_model();

    // textEdited reports typing only, not setText, so the texts written by show_model do not come
    // back here as user input. The tag is captured by value, since the loop variable is gone when
    // the signal arrives.
    for (int tag = 0; tag < 4; ++tag)
        connect(edit(tag), &QLineEdit::textEdited, this, [this, tag] { ScaleReChange(tag); });
    connect(EqualScaleCb, &QCheckBox::toggled, this, [this] { EqualScaleCbClick(); });
    connect(ShowAdvanced, &QCheckBox::toggled, this, [this] { ShowAdvancedClick(); });
    connect(PixPerInchIe, &QSpinBox::valueChanged, this, [this](int v) { PixPerInchIeChange(v); });
    connect(PixelFormatCmb, &QComboBox::currentIndexChanged, this, [this](int i) { PixelFormatCmbChange(i); });
    // One connection covers both radio buttons: they share a parent and exclude each other, so
    // choosing the default program switches this one off and clears the flag.
    connect(CustomApplication, &QRadioButton::toggled, this,
            [this](bool on) { model_.custom_program = on; });
    // textChanged is used here, unlike the size and scale edits, because it also reports setText.
    // That is how a program picked with Browse reaches the model.
    connect(CustomProgram, &QLineEdit::textChanged, this,
            [this](const QString& t) { model_.program_name = t.toStdString(); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TOV2PaintForm::~TOV2PaintForm() = default;

// Maps a tag to its edit: 0 width, 1 height, 2 x scale, 3 y scale. The order must match edit_text
// in the model, and the tag must lie in 0..3, as it is not checked.
QLineEdit* TOV2PaintForm::edit(int tag) const
{
    QLineEdit* const edits[] = {WidthRe, HeightRe, XScaleRe, YScaleRe};
    return edits[tag];
}

void TOV2PaintForm::show_model()
{
    showing_ = true;
    // Only texts that differ are written. setText moves the cursor to the end, so rewriting an
    // unchanged edit would disturb someone typing in the middle of it.
    for (int tag = 0; tag < 4; ++tag)
        if (edit(tag)->text().toStdString() != model_.sizes.edit_text[tag])
            edit(tag)->setText(QString::fromStdString(model_.sizes.edit_text[tag]));
    BMPSizeEd->setText(QString::fromStdString(model_.sizes.size_text));
    BMPSizeEd->setStyleSheet(model_.sizes.size_warning ? "color: red" : "color: blue");
    showing_ = false;
}

// Passes the typed text to the model, lets it recalculate for that edit, and shows the outcome in
// all four edits and the image size. Nothing happens while show_model is writing.
void TOV2PaintForm::ScaleReChange(int tag)
{
    if (showing_) return;
    model_.sizes.edit_text[tag] = edit(tag)->text().toStdString();
    model_.sizes.ScaleReChange(tag);
    show_model();
}

void TOV2PaintForm::EqualScaleCbClick()
{
    model_.sizes.equal_scale = EqualScaleCb->isChecked();
    model_.sizes.EqualScaleCbClick();
    show_model();
}

void TOV2PaintForm::PixelFormatCmbChange(int item)
{
    model_.sizes.PixelFormatCmbChange(item);
    show_model();
}

void TOV2PaintForm::PixPerInchIeChange(int value)
{
    model_.sizes.PixPerInchIeChange(value);
    show_model();
}

void TOV2PaintForm::ShowAdvancedClick()
{
    model_.show_advanced = ShowAdvanced->isChecked();
    AdvancedOptions->setVisible(model_.show_advanced);
    // The window is fitted again after the panel appears or disappears, otherwise it would keep
    // the size of the earlier layout.
    adjustSize();
}

void TOV2PaintForm::BrowseButtonClick()
{
    option_file_chooser c;
    c.kind = option_file_chooser::mode::open_file;
    c.title = "Open";
    c.filter = "Programs (*.exe)|*.exe|All files (*.*)|*.*";
    c.file_name = "*.exe";
    std::string chosen;
    if (run_file_chooser(c, chosen) && !chosen.empty()) CustomProgram->setText(QString::fromStdString(chosen));
}

// The model supplies a question when the size needs confirming, and an empty text when it does
// not. Answering no returns to the open dialog with all entries kept; anything else accepts.
void TOV2PaintForm::OKBtnClick()
{
    const std::string question = model_.size_question();
    if (!question.empty() &&
        message_dialog(dialog_kind::confirmation, question, dialog_button::yes | dialog_button::no,
                       dialog_result::yes) == dialog_result::no)
        return;
    accept();
}

// False means only that the dialog was cancelled. A failed export is reported to the user here and
// still returns true.
bool show_paint_export(const std::string& plot_file, double x_min, double y_min, double x_max, double y_max,
                       double exaggeration, QWidget* parent)
{
    paint_export_options model(x_min, y_min, x_max, y_max, exaggeration);
    // Must come before the form is constructed, because the constructor reads its starting values
    // from the model.
    model.FormCreate();
    paint_export_options::result r;
    {
        // The inner block destroys the form before the export starts, while the model lives on and
        // is still asked for the exaggeration and the program below.
        TOV2PaintForm form(model, parent);
        if (run_modal_form(form) != QDialog::Accepted) return false;
        r = model.accept();
    }
    // Override cursors are stacked in Qt, so this call needs the matching restore after rendering.
    // A return added between the two would have to restore it as well.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string folder = settings_store && settings_store->value_exists("GENERAL", "PROJECT_FOLDER")
                             ? read_setting_string("GENERAL", "PROJECT_FOLDER")
                             : std::string();
    // Without a project folder the bitmap goes to the user folder, never
    // to whatever the current folder is.
    if (folder.empty()) folder = user_folder;
    // The folder must not be empty here, since back() needs a last character. A slash is added
    // only when missing, so "plots" and "plots/" both lead to "plots/untitled.bmp".
    if (folder.back() != '/') folder += '/';
    // The name is fixed, so repeated exports with the same folder go to the same file.
    const std::string bitmap = folder + "untitled.bmp";
    status_message("Exporting " + bitmap + "....");
    plot_image_request request;
    request.plot_file = plot_file;
    request.image_file = bitmap;
    request.kind = image_bmp;
    request.vertical_exaggeration = model.exaggeration();
    request.x_min = x_min;
    request.y_min = y_min;
    request.x_max = x_max;
    request.y_max = y_max;
    request.pixels_per_inch = r.pixels_per_inch;
    request.x_scale = r.x_scale;
    request.y_scale = r.y_scale;
    request.height_pixels = r.height_pixels;
    request.width_pixels = r.width_pixels;
    request.bmp_pixel_format = bmp_pixel_format_of_item(r.pixel_format_item);
    request.jpeg_quality = 80;
    const io_error failure = render_plot_to_image_file(request);
    QApplication::restoreOverrideCursor();
    status_done();
    if (failure) {
        show_io_error(failure);
        return true;
    }
    // A custom program that was selected but left without a name falls through to the default
    // program for the bitmap.
    if (model.custom_program && !model.program_name.empty()) run_program(model.program_name, {bitmap});
    else open_document(bitmap);
    return true;
}
