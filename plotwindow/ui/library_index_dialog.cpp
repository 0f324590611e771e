/*
 * Asks how an index sheet of a library is to be made and then makes it, on the printer or as a
 * metafile. Showing the form fills in the page width from the printer and enables the controls of
 * the chosen output; OK does the whole job before the form closes. Both outputs take the library
 * file, the mode and the samples per row, and report failure as a text that is empty on success.
 * The printer belongs to the caller and is changed in place by the setup dialog and by the
 * document name.
 */
#include "plotwindow/ui/library_index_dialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/ui/help_viewer.h"
#include "plotfile/pattern_library.h"
#include "plotwindow/library_index.h"
#include "plotwindow/ui/library_editors.h"
#include "plotwindow/ui/print_scaling_dialog.h"
#include "widgets/editor_platform.h"
#include "widgets/ui_platform.h"

namespace {
// Shows the wait cursor for as long as the object lives. Qt stacks override cursors, so each one
// set needs its own restore; the destructor gives it on every way out of the scope, an exception
// included.
struct index_wait_cursor {
    index_wait_cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~index_wait_cursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

// Builds the controls and connects them. The printer is kept by reference and must outlive the
// form, while the library name is copied.
TPatIndexFrm::TPatIndexFrm(const std::string& library, bool symbols, QPrinter& printer, QWidget* parent)
    : QDialog(parent), library_(library), symbols_(symbols), printer_(printer)
{
    setObjectName("PatIndexFrm");
    setWindowTitle(symbols ? "Create a Symbol Index" : "Create a Pattern Index");
    help_context = symbols ? 1013 : 2520;
    auto* layout = new QVBoxLayout(this);
    auto* appearance = new QGroupBox("Appearance", this);
    auto* appearance_form = new QFormLayout(appearance);
    PerRowLabel = new QLabel(symbols ? "Symbols per Row" : "Patterns per Row", appearance);
    PerRowLabel->setObjectName("PerRowLabel");
    PatsPerRow = new QSpinBox(appearance);
    PatsPerRow->setObjectName("PatsPerRow");
    PatsPerRow->setRange(1, 1000);
    PatsPerRow->setValue(symbols ? 20 : 10);
    appearance_form->addRow(PerRowLabel, PatsPerRow);
    layout->addWidget(appearance);

    auto* output = new QGroupBox("Output", this);
    auto* output_form = new QFormLayout(output);
    PrinterRb = new QRadioButton("&Printer", output);
    PrinterRb->setObjectName("PrinterRb");
    // Checked before the signals are connected, so no handler runs yet; the enabling of the
    // controls is left to FormShow.
    PrinterRb->setChecked(true);
    MetafileRb = new QRadioButton("&Metafile (WMF)", output);
    MetafileRb->setObjectName("MetafileRb");
    PrintSetupBtn = new QPushButton("Printer &Setup", output);
    PrintSetupBtn->setObjectName("PrintSetupBtn");
    auto* printer_row = new QHBoxLayout;
    printer_row->addWidget(PrinterRb);
    printer_row->addWidget(PrintSetupBtn);
    printer_row->addStretch(1);
    output_form->addRow(printer_row);
    output_form->addRow(MetafileRb);
    PWLabel = new QLabel("Page Width (in)", output);
    PWLabel->setObjectName("PWLabel");
    PageWidth = new QLineEdit(output);
    PageWidth->setObjectName("PageWidth");
    output_form->addRow(PWLabel, PageWidth);
    layout->addWidget(output);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OkBtn");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    auto* help = new QPushButton("&Help", this);
    help->setObjectName("HelpButton");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    // A switch between the two outputs toggles both buttons and so runs PrinterRbClick twice. It
    // only reads the state of MetafileRb, so the repeated call does no harm.
    connect(PrinterRb, &QRadioButton::toggled, this, [this] { PrinterRbClick(); });
    connect(MetafileRb, &QRadioButton::toggled, this, [this] { PrinterRbClick(); });
    connect(PrintSetupBtn, &QPushButton::clicked, this, [this] { PrintSetupBtnClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { show_help_topic("library_index.htm"); });

    // The test runs anew at each call and not once here, because the printer's output format and
    // file name can change while the form is open. The member can be replaced by another function.
    printer_installed = [this] {
        // A printer that writes a named PDF file serves as one too.
        return !QPrinterInfo::availablePrinters().isEmpty() ||
               (printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty());
    };
}

void TPatIndexFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TPatIndexFrm::FormShow()
{
    double width = 8;
    // Pixels over pixels per inch give inches: 4800 pixels at 600 per inch are 8 inches. The
    // resolution is tested first because it is the divisor.
    if (printer_installed && printer_installed() && printer_.logicalDpiX() > 0)
        width = static_cast<double>(printer_.width()) / printer_.logicalDpiX();
    // Set at every show, so a width typed before the form was hidden is replaced.
    PageWidth->setText(QString::fromStdString(format_real(5, width)));
    PrinterRbClick();
}

void TPatIndexFrm::PrinterRbClick()
{
    // Everything is derived from this one button, as the two outputs exclude each other: the width
    // edit and its label follow it and the setup button gets the opposite.
    const bool metafile = MetafileRb->isChecked();
    PWLabel->setEnabled(metafile);
    PageWidth->setEnabled(metafile);
    PrintSetupBtn->setEnabled(!metafile);
}

void TPatIndexFrm::PrintSetupBtnClick()
{
    if (!display_is_visible()) return;
    QPrintDialog setup(&printer_, this);
    if (setup.exec() != QDialog::Accepted) return;
    // The setup may have changed paper or resolution, so the width is worked out again by the rule
    // of FormShow. After a cancel the old text stays.
    if (printer_.logicalDpiX() > 0)
        PageWidth->setText(
            QString::fromStdString(format_real(5, static_cast<double>(printer_.width()) / printer_.logicalDpiX())));
}

double TPatIndexFrm::page_width() const
{
    double value = 0;
    // Text that is no number becomes 0, so OkBtnClick needs only one test for a bad and for a
    // missing width.
    if (!try_str_to_real(PageWidth->text().toStdString(), value)) return 0;
    return value;
}

void TPatIndexFrm::OkBtnClick()
{
    const library_index_mode mode = symbols_ ? library_index_mode::symbols : library_index_mode::patterns;
    if (MetafileRb->isChecked()) {
        const double width = page_width();
        // Written as a negation so that a NaN, which fails every comparison, is refused together
        // with zero and negative widths.
        if (!(width > 0)) {
            message_box(dialog_kind::warning, "The Page Width must be greater than 0");
            accept();
            return;
        }
        const std::string file = choose_library_file(
            {"Save the Index", "Windows Metafile (*.wmf)|*.wmf|All Files (*.*)|*.*", "wmf", {}, true});
        // An empty name means that the file prompt was cancelled: nothing is written, and the form
        // closes all the same.
        if (!file.empty()) {
            index_wait_cursor hourglass;
            const std::string error = write_library_index_metafile(mode, library_, file, width, PatsPerRow->value(),
                                                                   screen_pixels_per_inch());
            if (!error.empty()) message_box(dialog_kind::error, error);
        }
        accept();
        return;
    }
    if (!printer_installed || !printer_installed()) {
        message_box(dialog_kind::warning, "No default printer has been installed.\r\n\r\nUse the Windows Control "
                                          "Panel to install a printer.");
        // The form stays open here, so the user can still switch to the metafile output.
        return;
    }
    {
        // The inner block ends the wait cursor before accept closes the form.
        index_wait_cursor hourglass;
        // The name has to be set before printing starts; QPrinter ignores a change while a job is
        // active.
        printer_.setDocName(symbols_ ? "Strivex Symbol Index" : "Strivex Pattern Index");
        const std::string error = print_library_index(mode, library_, printer_, PatsPerRow->value());
        if (!error.empty()) message_box(dialog_kind::error, error);
    }
    accept();
}

void show_library_index(const std::string& library, bool symbols)
{
    TPatIndexFrm form(library, symbols, program_printer(), QApplication::activeWindow());
    // The result of the modal run is not needed, since the index has already been made by the time
    // the form closes.
    run_modal_form(form);
}
