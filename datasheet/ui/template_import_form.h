#pragma once
// "Import Old Template Data ...": the column titles, widths and types of a
// headerless datasheet from an old template file, or numbered columns; a
// thin view over template_import_state (datasheet/old_template.h).
#include <QDialog>

#include "datasheet/old_template.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class TTemplateImportForm : public QDialog {
public:
    TTemplateImportForm(datasheet_grid& grid, bool strat_flag, QWidget* parent = nullptr);

    // The template file button shows only while the box is checked.
    void update_form();
    void TemplateFileButtonClick();
    void OkButtonClick();

    // The sheet's column count after OK, 0 otherwise.
    int column_count() const { return state_.column_count; }
    template_import_state& state() { return state_; }

    QCheckBox* ImportButton;
    QPushButton* TemplateFileButton;
    QPlainTextEdit* Memo;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

private:
    template_import_state state_;
};

// Shows the dialog modally: the sheet's new column count, 0 when
// cancelled or the template file does not exist.
int show_template_import_form(datasheet_grid& grid, bool strat_flag);

// Makes the dialog the old template import of interactive runs.
void register_template_import_form();
