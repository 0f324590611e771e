#pragma once
// "Datasheet Column Titles ...": the column templates of
// Tables/Template.Dat as a tree, the chosen one's fields in a memo, and
// OK setting up the grid's columns from it.
#include <QDialog>
#include <vector>

#include "datasheet/layouts.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TSetupTemplateForm : public QDialog {
public:
    // The templates read from file_name (column_template_file() when
    // empty); loaded() tells whether that worked.
    explicit TSetupTemplateForm(datasheet_grid& grid, const std::string& file_name = {}, QWidget* parent = nullptr);
    bool loaded() const { return loaded_; }

    void TreeChange();
    void OkButtonClick();
    void ExpandButtonClick();
    void CollapseButtonClick();

    QTreeWidget* Tree;
    QLabel* TemplateTitle;
    QLabel* TemplateSubtitle;
    QPlainTextEdit* Memo;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;
    QPushButton* ExpandButton;
    QPushButton* CollapseButton;

private:
    const column_template* selected() const;
    datasheet_grid& grid_;
    std::vector<column_template> templates_;
    bool loaded_ = false;
};

// The dialog on the grid, shown modally; true when closed with OK. A
// template file that cannot be read is reported and gives false.
bool show_setup_template_form(datasheet_grid& grid);
// Lets setup_datasheet_layout and the New command show the dialog.
void register_setup_template_form();
