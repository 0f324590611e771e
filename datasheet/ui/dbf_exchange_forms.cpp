/*
 * Runs the dialogs that carry the datasheet to and from dBase tables and chooses the file name for
 * a saved workbook. Each dbf dialog copies its widgets into a state object, asks that object to do
 * the work, and closes or stays open according to the outcome. List rows and state entries are
 * tied together by position alone, so they have to be filled in the same order. The export lists
 * its fields on opening, whereas the import lists them when a chosen file is scanned. The
 * registration function makes all this reachable from the routine table.
 */
#include "datasheet/ui/dbf_exchange_forms.h"

#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "commands/program_routines.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/status.h"
#include "core/ui/help_viewer.h"
#include "core/ui/widget_helpers.h"
#include "datasheet/routine_ids.h"
#include "datasheet/xls_exchange.h"
#include "widgets/dialog_buttons.h"
#include "widgets/editor_platform.h"

namespace {

const char* const dbf_name_hint = "Outpu for Dbase, Foxpro or other Dbf compatable Database Manager's";

// The owner is both the parent of the button and the context of the connection, so button and
// handler end together with the dialog.
QPushButton* add_help_button(QWidget* owner, const dialog_button_row& buttons)
{
    auto* help = new QPushButton("&Help", owner);
    help->setObjectName("HelpBtn");
    buttons.row->addWidget(help);
    QObject::connect(help, &QPushButton::clicked, owner, [] { show_help_topic("dbase_exchange.htm"); });
    return help;
}

} // namespace

TDBFExportFrm::TDBFExportFrm(datasheet_grid& grid, QWidget* parent)
    : QDialog(parent), state_(grid, program_run_context())
{
    setWindowTitle("DBF Export");
    auto* layout = new QVBoxLayout(this);
    auto* name_group = new QGroupBox("DBF Database Name", this);
    name_group->setToolTip(dbf_name_hint);
    auto* name_row = new QHBoxLayout(name_group);
    FileName = new QLineEdit(name_group);
    FileName->setObjectName("FileName");
    name_row->addWidget(FileName);
    BrowseButton = new QPushButton("&Browse", name_group);
    BrowseButton->setObjectName("BrowseButton");
    BrowseButton->setToolTip("Use the file dialog to find the path and name the Dbf file.");
    name_row->addWidget(BrowseButton);
    layout->addWidget(name_group);
    auto* type_group = new QGroupBox("Field Type (number or text)", this);
    auto* type_layout = new QVBoxLayout(type_group);
    auto* note = new QLabel("Use the checkboxes to select the fields that should be saved as numbers. Unchecked fields "
                            "will be saved as character fields with a maximum length of 80.",
                            type_group);
    note->setWordWrap(true);
    type_layout->addWidget(note);
    FieldList = new QListWidget(type_group);
    FieldList->setObjectName("FieldList");
    FieldList->setToolTip("Check the field if it should be saved as a number.");
    type_layout->addWidget(FieldList);
    layout->addWidget(type_group);
    const dialog_button_row buttons = add_dialog_buttons(this, layout, "&OK");
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    HelpBtn = add_help_button(this, buttons);
    resize(420, 460);
    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // finished is emitted for OK, Cancel and the window's close button alike, so the clean-up runs
    // on each way out. It empties the state, which is why the outcome is kept apart in failed_ for
    // the caller to read afterwards.
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
    FormShow();
}

void TDBFExportFrm::FormShow()
{
    // fill() has to come before the loop, which builds one list row for each entry it produced.
    state_.fill();
    status_done();
    FieldList->clear();
    for (const dbf_export_entry& e : state_.entries) {
        auto* item = new QListWidgetItem(QString::fromStdString(e.name), FieldList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every field starts ticked, meaning it is saved as a number. The user unticks the text
        // fields, and OKBtnClick carries the ticks back into the entries.
        item->setCheckState(Qt::Checked);
    }
}

void TDBFExportFrm::FormClose()
{
    FieldList->clear();
    state_.clear();
}

void TDBFExportFrm::BrowseButtonClick()
{
    const std::string current = FileName->text().toStdString();
    std::error_code ec;
    // The error code overload makes a path that cannot be examined count as absent instead of
    // throwing. The dialog starts from the typed name if that exists, and otherwise with no
    // preset.
    const QString start = std::filesystem::exists(current, ec) ? FileName->text() : QString();
    QFileDialog dialog(this, "DBF Export", start, "Database (*.dbf);;All Files (*.*)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one, so "wells" comes back as "wells.dbf".
    dialog.setDefaultSuffix("dbf");
    if (run_modal_form(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        FileName->setText(dialog.selectedFiles().front());
}

void TDBFExportFrm::OKBtnClick()
{
    // The ticks are copied just before the state does its work; there is no handler that follows
    // single clicks. Row k belongs to entry k, and the second bound keeps the index inside the
    // entries should the list be longer.
    for (int k = 0; k < FieldList->count() && k < static_cast<int>(state_.entries.size()); ++k)
        state_.entries[static_cast<size_t>(k)].numeric = FieldList->item(k)->checkState() == Qt::Checked;
    state_.file_name = FileName->text().toStdString();
    const dbf_export_state::outcome outcome = state_.ok();
    // The dialog stays up with the name and ticks as they were, and the focus goes to Browse so
    // that another file can be picked.
    if (outcome == dbf_export_state::outcome::stay_open) {
        BrowseButton->setFocus();
        return;
    }
    // Failure closes the dialog through accept() just as success does, so the dialog result cannot
    // tell them apart. The flag must be set before accept(), and callers have to ask failed().
    failed_ = outcome == dbf_export_state::outcome::failed;
    status_done();
    accept();
}

TDbfImportFrm::TDbfImportFrm(datasheet_grid& grid, QWidget* parent)
    : QDialog(parent), state_(grid, [this](const std::string& text) {
          // The state is handed a way to measure text in pixels without knowing about widgets. The
          // font is looked up at each call, so a later change of the dialog's font is followed.
          // Capturing this is sound here because the QDialog base is complete before state_ is
          // built, and state_ does not outlive the form.
          return QFontMetrics(font()).horizontalAdvance(QString::fromStdString(text));
      }, program_run_context())
{
    setWindowTitle("DBF Import");
    auto* layout = new QVBoxLayout(this);
    auto* name_group = new QGroupBox("DBF Database Name", this);
    name_group->setToolTip(dbf_name_hint);
    auto* name_row = new QHBoxLayout(name_group);
    // The file name is a button whose caption is the chosen path; clicking it opens the file
    // chooser, and the path cannot be typed.
    FileName = new QPushButton(name_group);
    FileName->setObjectName("FileName");
    name_row->addWidget(FileName, 1);
    ScanButton = new QPushButton("&Scan", name_group);
    ScanButton->setObjectName("ScanButton");
    name_row->addWidget(ScanButton);
    layout->addWidget(name_group);
    auto* import_group = new QGroupBox("Import", this);
    auto* import_layout = new QVBoxLayout(import_group);
    FieldList = new QTreeWidget(import_group);
    FieldList->setObjectName("FieldList");
    FieldList->setRootIsDecorated(false);
    FieldList->setHeaderLabels({"Field", "Type", "Length", "Decimals"});
    FieldList->setToolTip("Check the fields that you want to import.");
    import_layout->addWidget(FieldList);
    auto* select_row = new QHBoxLayout;
    AllBtn = new QPushButton("&Select All", import_group);
    AllBtn->setObjectName("AllBtn");
    AllBtn->setToolTip("Selects all fields for import. Limited to 49 fields.");
    NoneBtn = new QPushButton("Clear &All", import_group);
    NoneBtn->setObjectName("NoneBtn");
    NoneBtn->setToolTip("Deselect all fields.");
    select_row->addWidget(AllBtn);
    select_row->addWidget(NoneBtn);
    select_row->addStretch();
    import_layout->addLayout(select_row);
    layout->addWidget(import_group);
    auto* template_group = new QGroupBox("Create Template", this);
    auto* template_layout = new QVBoxLayout(template_group);
    Template = new QCheckBox("Create template titles based on the imported table.", template_group);
    Template->setObjectName("Template");
    Template->setToolTip("Use the field names to create a Orvane data template. Names are limited to 20 characters.");
    template_layout->addWidget(Template);
    layout->addWidget(template_group);
    const dialog_button_row buttons = add_dialog_buttons(this, layout, "&OK");
    OKBtn = buttons.ok;
    OKBtn->setToolTip("Import the DBF file.");
    CancelBtn = buttons.cancel;
    CancelBtn->setToolTip("Cancel the import.");
    HelpBtn = add_help_button(this, buttons);
    resize(460, 480);
    connect(FileName, &QPushButton::clicked, this, [this] { FileNameClick(); });
    connect(ScanButton, &QPushButton::clicked, this, [this] { ScanButtonClick(); });
    connect(AllBtn, &QPushButton::clicked, this, [this] { AllBtnClick(); });
    connect(NoneBtn, &QPushButton::clicked, this, [this] { NoneBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
    FormShow();
}

void TDbfImportFrm::FormShow() { FileName->setText(QString()); }

void TDbfImportFrm::FormClose() { state_.close(); }

// Keeps the state's path and the button caption in step, so a path should be set through here and
// not in either place alone. It reads nothing from the file; that is left to ScanButtonClick.
void TDbfImportFrm::set_file(const std::string& file)
{
    state_.file_name = file;
    FileName->setText(QString::fromStdString(file));
}

void TDbfImportFrm::FileNameClick()
{
    // The chooser works on a copy, so a choice that is given up leaves both the state and the
    // caption as they were.
    std::string file = state_.file_name;
    if (choose_input_file(file, "DBase-Format Database File", "dbf")) set_file(file);
}

void TDbfImportFrm::ScanButtonClick()
{
    setWindowTitle(QString::fromStdString("DBF Import - " + state_.file_name));
    FieldList->clear();
    // The list was emptied first and is refilled from whatever entries the scan leaves, so a scan
    // that yields none shows an empty list and no rows of an earlier file.
    state_.scan();
    for (const dbf_import_entry& e : state_.entries) {
        auto* item = new QTreeWidgetItem(FieldList, QStringList{QString::fromStdString(e.name), QString(QChar(e.type)),
                                                                QString::number(e.length), QString::number(e.decimals)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The first tick comes from the entry, so the state decides which fields are proposed,
        // unlike the export, which ticks them all.
        item->setCheckState(0, e.checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Copies the ticks from the list into the entries, row k to entry k. Clicks on single rows are not
// tracked, so this has to run before the state acts on its entries.
void TDbfImportFrm::read_checks()
{
    for (int k = 0; k < FieldList->topLevelItemCount() && k < static_cast<int>(state_.entries.size()); ++k)
        state_.entries[static_cast<size_t>(k)].checked = FieldList->topLevelItem(k)->checkState(0) == Qt::Checked;
}

void TDbfImportFrm::AllBtnClick()
{
    // The boxes are set first and then read back, so that the list remains the one source of the
    // ticks and the entries follow it.
    for (int k = 0; k < FieldList->topLevelItemCount(); ++k) FieldList->topLevelItem(k)->setCheckState(0, Qt::Checked);
    read_checks();
}

void TDbfImportFrm::NoneBtnClick()
{
    for (int k = 0; k < FieldList->topLevelItemCount(); ++k)
        FieldList->topLevelItem(k)->setCheckState(0, Qt::Unchecked);
    read_checks();
}

void TDbfImportFrm::OKBtnClick()
{
    read_checks();
    // When the dialog stays open, focus_list tells whether the field list is the place to act;
    // otherwise the focus is left alone. Ticks and file name are kept, so the user can correct the
    // input and press OK again.
    switch (state_.ok()) {
    case dbf_import_state::outcome::stay_open:
        if (state_.focus_list) FieldList->setFocus();
        return;
    case dbf_import_state::outcome::closed:
        status_done();
        accept();
        return;
    }
}

bool run_dbf_export(datasheet_grid& grid)
{
    TDBFExportFrm form(grid, QApplication::activeWindow());
    run_modal_form(form);
    // The flag is set by OK alone, so a cancelled export returns true: giving up is not reported
    // as a failure.
    return !form.failed();
}

void run_dbf_import(datasheet_grid& grid)
{
    TDbfImportFrm form(grid, QApplication::activeWindow());
    run_modal_form(form);
}

void register_dbf_exchange_forms()
{
    // The export passes its success on to the routine table; the import's lambda returns nothing.
    register_routine(routine::datasheet_to_dbf, [](datasheet_grid& grid) { return run_dbf_export(grid); });
    register_routine(routine::dbf_to_datasheet, [](datasheet_grid& grid) { run_dbf_import(grid); });
    // GU_2_XLS asks where the workbook goes; a batch run takes the proposed
    // name without a dialog.
    xls_save_chooser() = [](const std::string& proposed) -> std::string {
        if (batch_mode) return proposed;
        QFileDialog dialog(QApplication::activeWindow(), "Save the workbook", QString::fromStdString(proposed),
                           "Excel Workbook (*.xlsx);;All Files (*.*)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("xlsx");
        const int result = run_modal_form(dialog);
        // Where nobody can see a window the dialog is not shown.
        if (result == form_not_shown) return proposed;
        // An empty name stands for a choice the user gave up. The case of a dialog that was not
        // shown has to be tested before this, because it is not Accepted either and would
        // otherwise be taken for a cancel instead of yielding the proposed name.
        if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return dialog.selectedFiles().front().toStdString();
    };
}
