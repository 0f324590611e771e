/*
 * Builds the modal dialog that imports column data from an old template file. The choices live in
 * state_: the check box and the file button write to it, and update_form shows or hides the file
 * button from it. show_template_import_form runs the dialog and calls the state's accept after OK,
 * then returns the column count.
 */
#include "datasheet/ui/template_import_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/ui/help_viewer.h"
#include "core/ui/widget_helpers.h"
#include "datasheet/routine_ids.h"
#include "widgets/editor_platform.h"
#include "widgets/dialog_buttons.h"

TTemplateImportForm::TTemplateImportForm(datasheet_grid& grid, bool strat_flag, QWidget* parent)
    : QDialog(parent), state_(grid, strat_flag)
{
    setWindowTitle("Import Old Template Data ...");
    auto* layout = new QVBoxLayout(this);
    ImportButton = new QCheckBox("Import column data from old template file ...", this);
    ImportButton->setObjectName("ImportButton");
    // Set before the toggled handler is connected, so filling in the initial state does not run
    // that handler.
    ImportButton->setChecked(state_.import_checked);
    ImportButton->setEnabled(state_.import_enabled);
    layout->addWidget(ImportButton);
    TemplateFileButton = new QPushButton(QString::fromStdString(state_.template_file), this);
    TemplateFileButton->setObjectName("TemplateFileButton");
    layout->addWidget(TemplateFileButton);
    auto* note = new QGroupBox("Note", this);
    auto* note_layout = new QVBoxLayout(note);
    Memo = new QPlainTextEdit(note);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    note_layout->addWidget(Memo);
    layout->addWidget(note);
    const dialog_button_row buttons = add_dialog_buttons(this, layout, "O&k");
    OkButton = buttons.ok;
    CancelButton = buttons.cancel;
    HelpButton = new QPushButton("&Help", this);
    HelpButton->setObjectName("HelpButton");
    buttons.row->addWidget(HelpButton);
    setFixedSize(420, 320);

    // On show: the note and the button's visibility.
    std::vector<std::string> memo;
    // A load error is shown and the construction goes on; the note then holds whatever lines are
    // in memo.
    show_io_error(load_memo_text(memo, "TEMPLATE"));
    QString text;
    for (const std::string& line : memo) text += QString::fromStdString(line) + "\n";
    Memo->setPlainText(text);
    update_form();

    connect(ImportButton, &QCheckBox::toggled, this, [this](bool checked) {
        // The state has to change before update_form, which asks the state whether the file button
        // is visible.
        state_.import_checked = checked;
        update_form();
    });
    connect(TemplateFileButton, &QPushButton::clicked, this, [this] { TemplateFileButtonClick(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [] { show_help_contents(); });
}

void TTemplateImportForm::update_form() { TemplateFileButton->setVisible(state_.template_button_visible()); }

void TTemplateImportForm::TemplateFileButtonClick()
{
    // The chooser works on a copy, so a cancelled choice leaves both the stored path and the
    // button's caption as they were.
    std::string file = state_.template_file;
    if (choose_input_file(file, "Define name of existing Orvane template file", "tem")) {
        state_.template_file = file;
        TemplateFileButton->setText(QString::fromStdString(file));
    }
}

void TTemplateImportForm::OkButtonClick()
{
    // When the state refuses, the dialog closes as if cancelled, and show_template_import_form
    // returns 0.
    if (state_.ok())
        accept();
    else
        reject();
}

int show_template_import_form(datasheet_grid& grid, bool strat_flag)
{
    TTemplateImportForm form(grid, strat_flag, QApplication::activeWindow());
    if (run_modal_form(form) != QDialog::Accepted) return 0;
    // Reached after OK alone; the count is read after this call, not before it.
    form.state().accept();
    return form.column_count();
}

void register_template_import_form()
{
    register_routine(routine::show_template_import_form,
                     [](datasheet_grid& grid, bool strat_flag) { return show_template_import_form(grid, strat_flag); });
}
