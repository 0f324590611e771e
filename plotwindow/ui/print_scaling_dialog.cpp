/*
 * Lets the user scale a plot file and print it. The object state holds the plot size, page, scales
 * and margins. The change handlers turn typed text into state and redraw the preview from it,
 * while show_scales and show_margins write state back into the edits. The constructor loads the
 * saved settings, the first show reads the plot and the page, and the destructor stores the
 * settings. Printing fills a job from state and closes the dialog whether or not it succeeds.
 */
#include "plotwindow/ui/print_scaling_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/ui/help_viewer.h"
#include "plotfile/plot_export.h"
#include "widgets/editor_platform.h"
#include "widgets/numeric_edits.h"

namespace {

// A filled rectangle of the layout preview, placed by the dialog.
class preview_shape : public QWidget {
public:
    preview_shape(const char* name, QColor fill, bool framed, QWidget* parent)
        : QWidget(parent), fill_(fill), framed_(framed)
    {
        setObjectName(name);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), fill_);
        if (framed_) {
            p.setPen(Qt::black);
            // A one-pixel pen draws the right and bottom edges just outside the rectangle it is
            // given. In a widget 100 wide the right edge would fall at x = 100 and be cut off; one
            // less puts it at 99.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    QColor fill_;
    bool framed_;
};

constexpr int preview_panel_width = 224;
constexpr int preview_panel_height = 230;

double read_or(const char* key, double fallback)
{
    return settings_store ? settings_store->read_float("PRINTER", key, fallback) : fallback;
}

// The value of a real edit, or false when its text is no number.
bool edit_value(const TRealEdit* edit, double& value) { return try_str_to_real(edit->Value(), value); }

// Writes with setText, which does not emit textEdited. The change handlers listen to that signal
// alone, so a value written here does not come back as if the user had typed it.
void set_edit(TRealEdit* edit, int decimals, double value)
{
    edit->setText(QString::fromStdString(format_real(decimals, value)));
}

void place(QWidget* shape, const preview_rect& r) { shape->setGeometry(r.left, r.top, r.width, r.height); }

} // namespace

QPrinter& program_printer()
{
    // Built at the first call and shared by later ones, so what the user sets in the printer
    // dialog still holds for the next print.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

TPrinterScalingForm::TPrinterScalingForm(const std::string& file, bool equal, QPrinter& printer, QWidget* parent)
    : QDialog(parent), plot_file(file), equal_scales(equal), printer_(printer)
{
    setObjectName("PrinterScalingForm");
    setWindowTitle("Printer Scaling Options");
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left);

    MarginsGroupBox = new QGroupBox("Margins (inches)", this);
    auto* margins = new QGridLayout(MarginsGroupBox);
    auto margin_edit = [&](const char* name, int row, int column) {
        auto* edit = new TRealEdit(MarginsGroupBox);
        edit->setObjectName(name);
        edit->setMinimumWidth(70);
        margins->addWidget(edit, row, column);
        return edit;
    };
    TopMargin = margin_edit("TopMargin", 0, 1);
    LeftMargin = margin_edit("LeftMargin", 1, 0);
    RightMargin = margin_edit("RightMargin", 1, 2);
    LowerMargin = margin_edit("LowerMargin", 2, 1);
    left->addWidget(MarginsGroupBox);

    auto* options = new QGroupBox("Scaling Options", this);
    auto* options_layout = new QVBoxLayout(options);
    EqualScalesButton = new QCheckBox("Horizontal Scale = Vertical Scale", options);
    EqualScalesButton->setObjectName("EqualScalesButton");
    options_layout->addWidget(EqualScalesButton);
    auto* option_buttons = new QHBoxLayout;
    FillPageButton = new QPushButton("&Fill Page", options);
    FillPageButton->setObjectName("FillPageButton");
    CenterButton = new QPushButton("&Center", options);
    CenterButton->setObjectName("CenterButton");
    option_buttons->addWidget(FillPageButton);
    option_buttons->addWidget(CenterButton);
    options_layout->addLayout(option_buttons);
    left->addWidget(options);

    ScalesGroupBox = new QGroupBox("Scales", this);
    auto* scales = new QVBoxLayout(ScalesGroupBox);
    auto scale_group = [&](const char* title, const char* name, QLabel*& units_label, TRealEdit*& edit) {
        auto* group = new QGroupBox(title, ScalesGroupBox);
        group->setObjectName(name);
        auto* row = new QHBoxLayout(group);
        units_label = new QLabel("1 inch = ", group);
        edit = new TRealEdit(group);
        edit->setMinimumWidth(90);
        row->addWidget(units_label);
        row->addWidget(edit);
        row->addWidget(new QLabel("units.", group));
        scales->addWidget(group);
        return group;
    };
    XscaleGroupBox = scale_group("Horizontal (X) Scale", "XscaleGroupBox", HorizontalScaleUnitsLabel, Xscale);
    Xscale->setObjectName("Xscale");
    HorizontalScaleUnitsLabel->setObjectName("HorizontalScaleUnitsLabel");
    YscaleGroupBox = scale_group("Vertical (Y) Scale", "YscaleGroupBox", VerticalScaleUnitsLabel, Yscale);
    Yscale->setObjectName("Yscale");
    VerticalScaleUnitsLabel->setObjectName("VerticalScaleUnitsLabel");
    left->addWidget(ScalesGroupBox);

    auto* misc = new QGroupBox("Miscellaneous", this);
    auto* misc_layout = new QVBoxLayout(misc);
    ConvertToBW = new QCheckBox("Convert graphics to black && white.", misc);
    ConvertToBW->setObjectName("ConvertToBW");
    misc_layout->addWidget(ConvertToBW);
    left->addWidget(misc);

    auto* buttons = new QHBoxLayout;
    ConfigurePrinterButton = new QPushButton("&Configure", this);
    ConfigurePrinterButton->setObjectName("ConfigurePrinterButton");
    StartPrintingButton = new QPushButton("&Print", this);
    StartPrintingButton->setObjectName("StartPrintingButton");
    CancelButton = new QPushButton("&Cancel", this);
    CancelButton->setObjectName("CancelButton");
    HelpButton = new QPushButton("&Help", this);
    HelpButton->setObjectName("HelpButton");
    for (QPushButton* b : {ConfigurePrinterButton, StartPrintingButton, CancelButton, HelpButton}) buttons->addWidget(b);
    left->addLayout(buttons);

    auto* right = new QVBoxLayout;
    layout->addLayout(right);
    auto* preview = new QGroupBox("Layout Preview", this);
    auto* preview_layout = new QVBoxLayout(preview);
    LayoutPreview = new QWidget(preview);
    LayoutPreview->setObjectName("LayoutPreview");
    LayoutPreview->setFixedSize(preview_panel_width, preview_panel_height);
    preview_layout->addWidget(LayoutPreview);
    ClearPageShape = new preview_shape("ClearPageShape", Qt::white, false, LayoutPreview);
    PageCartoon = new preview_shape("PageCartoon", Qt::white, true, LayoutPreview);
    DiagramCartoon = new preview_shape("DiagramCartoon", QColor(128, 128, 255), true, LayoutPreview);
    PageWidth = new QLabel(LayoutPreview);
    PageWidth->setObjectName("PageWidth");
    PageHeight = new QLabel(LayoutPreview);
    PageHeight->setObjectName("PageHeight");
    right->addWidget(preview);

    auto* units = new QGroupBox("Units", this);
    units->setObjectName("UnitsRgp");
    auto* units_layout = new QVBoxLayout(units);
    auto* units_group = new QButtonGroup(units);
    // A caption's index is the unit number handed to set_units and stored under UNITS, so another
    // order would change the meaning of saved settings.
    const char* unit_captions[4] = {"inches", "feet", "centimeters", "meters"};
    for (int i = 0; i < 4; ++i) {
        UnitsRgp[i] = new QRadioButton(unit_captions[i], units);
        units_group->addButton(UnitsRgp[i], i);
        units_layout->addWidget(UnitsRgp[i]);
    }
    UnitsRgp[0]->setChecked(true);
    right->addWidget(units);
    right->addStretch();

    // These signals come from the user only: idClicked, textEdited and clicked stay silent when
    // code calls setChecked or setText. FormCreate and FormActivate therefore call the handlers
    // themselves after they set a widget.
    connect(units_group, &QButtonGroup::idClicked, this, [this] { UnitsRgpClick(); });
    connect(Xscale, &QLineEdit::textEdited, this, [this] { XscaleChange(); });
    connect(Yscale, &QLineEdit::textEdited, this, [this] { YscaleChange(); });
    connect(LeftMargin, &QLineEdit::textEdited, this, [this] { change_left_margin(); });
    connect(RightMargin, &QLineEdit::textEdited, this, [this] { change_right_margin(); });
    connect(TopMargin, &QLineEdit::textEdited, this, [this] { change_top_margin(); });
    connect(LowerMargin, &QLineEdit::textEdited, this, [this] { LowerMarginChange(); });
    connect(EqualScalesButton, &QCheckBox::clicked, this, [this] { EqualScalesButtonClick(); });
    connect(FillPageButton, &QPushButton::clicked, this, [this] { FillPageButtonClick(); });
    connect(CenterButton, &QPushButton::clicked, this, [this] { CenterButtonClick(); });
    connect(ConfigurePrinterButton, &QPushButton::clicked, this, [this] { ConfigurePrinterButtonClick(); });
    connect(StartPrintingButton, &QPushButton::clicked, this, [this] { StartPrintingButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    FormCreate();
}

// Runs however the dialog was closed, so units, margins and the black-and-white choice are kept
// after Cancel too. The child widgets can still be read, as QWidget deletes them after this body.
TPrinterScalingForm::~TPrinterScalingForm() { FormDestroy(); }

void TPrinterScalingForm::FormCreate()
{
    ConvertToBW->setChecked(settings_store && settings_store->read_bool("PRINTER", "MONOCHROME", false));
    const int units = settings_store ? settings_store->read_integer("PRINTER", "UNITS", 0) : 0;
    state.left_margin = read_or("LEFT_MARGIN", 0.5);
    state.right_margin = read_or("RIGHT_MARGIN", 0.5);
    state.top_margin = read_or("TOP_MARGIN", 0.5);
    state.lower_margin = read_or("LOWER_MARGIN", 0.5);
    // A stored number outside 0 to 3 would index past the four buttons, so it falls back to the
    // first: 2 selects button 2, but 7 selects button 0.
    UnitsRgp[units >= 0 && units < 4 ? units : 0]->setChecked(true);
    UnitsRgpClick();
}

// Starts the scaling afresh at the first show, and again once the printer was configured, when the
// page may have another size. Scales typed before are replaced and the check box goes back to
// equal_scales. If the plot can't be read, the dialog stays open with the plot size state already
// had.
void TPrinterScalingForm::FormActivate()
{
    printed = false;
    const io_result<plot_extents_info> extents = get_plot_extents(plot_file);
    if (extents) {
        state.plot_width = extents.value.width;
        state.plot_height = extents.value.height;
    } else {
        show_io_error(extents.error);
    }
    state.page = page_of_device(printer_);
    state.fitting_scales(state.x_scale, state.y_scale);
    EqualScalesButton->setChecked(equal_scales);
    state.equal_scales = equal_scales;
    show_scales();
    show_margins();
    FillPageButtonClick();
    CenterButtonClick();
}

void TPrinterScalingForm::FormDestroy()
{
    if (!settings_store) return;
    settings_store->write_bool("PRINTER", "MONOCHROME", ConvertToBW->isChecked());
    settings_store->write_integer("PRINTER", "UNITS", state.units());
    settings_store->write_float("PRINTER", "LEFT_MARGIN", state.left_margin);
    settings_store->write_float("PRINTER", "RIGHT_MARGIN", state.right_margin);
    settings_store->write_float("PRINTER", "TOP_MARGIN", state.top_margin);
    settings_store->write_float("PRINTER", "LOWER_MARGIN", state.lower_margin);
}

// A dialog can get this event more than once, for example when its window is restored. The flag
// keeps a later one from refitting the scales over the user's values.
void TPrinterScalingForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

// The edits get rounded text, but state keeps the full value until the user types, so repeated
// calls lose no precision.
void TPrinterScalingForm::show_scales()
{
    set_edit(Xscale, 4, state.scale_to_display(state.x_scale));
    set_edit(Yscale, 4, state.scale_to_display(state.y_scale));
}

void TPrinterScalingForm::show_margins()
{
    set_edit(LeftMargin, 3, state.margin_to_display(state.left_margin));
    set_edit(RightMargin, 3, state.margin_to_display(state.right_margin));
    set_edit(TopMargin, 3, state.margin_to_display(state.top_margin));
    set_edit(LowerMargin, 3, state.margin_to_display(state.lower_margin));
}

// Redraws titles, labels and preview from state. It leaves the text of the scale and margin edits
// alone, so a handler can call it at each keystroke; code that changes those values itself must
// also call show_scales or show_margins.
void TPrinterScalingForm::refresh_screen()
{
    const bool equal = EqualScalesButton->isChecked();
    ScalesGroupBox->setTitle(equal ? "Scale" : "Scales");
    XscaleGroupBox->setTitle(equal ? "" : "Horizontal (X) Scale");
    YscaleGroupBox->setVisible(!equal);
    const QString per_unit = QString("1 %1 =").arg(state.unit_singular());
    HorizontalScaleUnitsLabel->setText(per_unit);
    VerticalScaleUnitsLabel->setText(per_unit);
    MarginsGroupBox->setTitle(QString("Margins (%1)").arg(state.unit_plural()));

    state.refresh_preview();
    place(PageCartoon, state.page_cartoon);
    place(ClearPageShape, state.page_cartoon);
    place(DiagramCartoon, state.diagram_cartoon);
    PageWidth->setText(QString::fromStdString(format_real(1, state.page.width * state.unit_factor()) +
                                              state.unit_suffix()));
    PageHeight->setText(QString::fromStdString(format_real(1, state.page.height * state.unit_factor()) +
                                               state.unit_suffix()));
    PageWidth->adjustSize();
    PageHeight->adjustSize();
    const preview_rect& page = state.page_cartoon;
    // Centred under the page: with the page at 20 and 100 wide, a label 40 wide goes to 20 + (100
    // - 40) / 2 = 50.
    PageWidth->move(page.left + (page.width - PageWidth->width()) / 2, page.top + page.height + 2);
    PageHeight->move(page.left + page.width + 2, page.top + (page.height - PageHeight->height()) / 2);
    // The plot shape may leave the page shape; the page stays visible.
    DiagramCartoon->raise();
    // Raised after the plot shape, which could otherwise cover them.
    PageWidth->raise();
    PageHeight->raise();
}

// The edits are rewritten because their text is still in the old unit. This also drops text that
// was no number, as state has kept the last value that could be read.
void TPrinterScalingForm::UnitsRgpClick()
{
    for (int i = 0; i < 4; ++i)
        if (UnitsRgp[i]->isChecked()) state.set_units(i);
    refresh_screen();
    show_scales();
    show_margins();
}

// Runs at each change the user types. Text that is no number leaves state and preview as they
// were, so the last readable scale stays in force.
void TPrinterScalingForm::XscaleChange()
{
    double value;
    if (!edit_value(Xscale, value)) return;
    state.equal_scales = EqualScalesButton->isChecked();
    state.edit_x_scale(value);
    // Copies the text instead of calling show_scales, which would rewrite the X edit while the
    // user types in it. YscaleChange does not run, since setText emits no textEdited.
    if (state.equal_scales) Yscale->setText(Xscale->text());
    refresh_screen();
}

// Copies nothing back to X: with equal scales the Y group is hidden, so the user types here when
// the two scales are separate.
void TPrinterScalingForm::YscaleChange()
{
    double value;
    if (!edit_value(Yscale, value)) return;
    state.edit_y_scale(value);
    refresh_screen();
}

// The typed margin is in the chosen unit and is converted before it is stored. The other three
// margin handlers work the same way. None of them calls fill_page, so the scale edits keep their
// text until the user presses Fill Page.
void TPrinterScalingForm::change_left_margin()
{
    double value;
    if (!edit_value(LeftMargin, value)) return;
    state.left_margin = state.margin_from_display(value);
    refresh_screen();
}

void TPrinterScalingForm::change_right_margin()
{
    double value;
    if (!edit_value(RightMargin, value)) return;
    state.right_margin = state.margin_from_display(value);
    refresh_screen();
}

void TPrinterScalingForm::change_top_margin()
{
    double value;
    if (!edit_value(TopMargin, value)) return;
    state.top_margin = state.margin_from_display(value);
    refresh_screen();
}

void TPrinterScalingForm::LowerMarginChange()
{
    double value;
    if (!edit_value(LowerMargin, value)) return;
    state.lower_margin = state.margin_from_display(value);
    refresh_screen();
}

// A change of the box fits the plot to the page again, so scales typed before are replaced rather
// than carried over.
void TPrinterScalingForm::EqualScalesButtonClick()
{
    FillPageButtonClick();
    CenterButtonClick();
}

void TPrinterScalingForm::FillPageButtonClick()
{
    // Copied from the box before fill_page runs, so the fit uses the current choice. show_scales
    // then replaces whatever scales were typed.
    state.equal_scales = EqualScalesButton->isChecked();
    state.fill_page();
    show_scales();
    refresh_screen();
}

void TPrinterScalingForm::CenterButtonClick()
{
    // The preview is laid out with centring margins, then the margins go
    // back: the plot prints where the preview shows it.
    refresh_screen();
    // Has to follow refresh_screen, which lays the plot out with the plain margins and would undo
    // the centring.
    state.centre();
    place(DiagramCartoon, state.diagram_cartoon);
}

void TPrinterScalingForm::ConfigurePrinterButtonClick()
{
    // Works on printer_ itself. After OK the page may differ, so the whole fit is done again;
    // after Cancel the scales and preview stay.
    QPrintDialog dialog(&printer_, this);
    if (dialog.exec() == QDialog::Accepted) FormActivate();
}

// The dialog hides at once, so each path from here has to end in accept or reject; the user has no
// button left to close it with.
void TPrinterScalingForm::StartPrintingButtonClick()
{
    hide();
    const int32_t across = state.pages_across(), down = state.pages_down();
    // Asks only when more than one page is needed: 2 across and 3 down give 6 pages. Any answer
    // but OK ends without printing.
    if (across > 1 || down > 1) {
        char text[160];
        std::snprintf(text, sizeof text, "At the current scale this graphic requires %d pages.%sPress OK to continue.",
                      across * down, "\n");
        if (message_dialog(dialog_kind::information, text, dialog_button::ok | dialog_button::cancel,
                           dialog_result::ok) != dialog_result::ok) {
            reject();
            return;
        }
    }
    scaled_print_job job;
    job.plot_file = plot_file;
    job.x_scale = state.x_scale;
    job.y_scale = state.y_scale;
    job.outline_only = ConvertToBW->isChecked();
    job.wide_plot = state.wide_plot();
    job.pages = state.page_offsets();
    job.tables = read_plot_library_tables();
    begin_busy();
    const io_error failure = print_plot_at_scale(printer_, job);
    end_busy();
    status_done();
    if (failure) {
        show_io_error(failure);
        reject();
        return;
    }
    // The one place that sets printed to true, reached only when print_plot_at_scale returned no
    // error.
    printed = true;
    accept();
}

void TPrinterScalingForm::CancelButtonClick()
{
    printed = false;
    reject();
}

void TPrinterScalingForm::BitBtn1Click() { show_help_topic("printer_scaling.htm"); }

// The static printer outlives the form, as the constructor requires. The form is destroyed on
// return, and that is when its settings are written.
void show_print_scaling_dialog(const std::string& plot_file, bool equal_scales)
{
    TPrinterScalingForm form(plot_file, equal_scales, program_printer());
    run_modal_form(form);
}
