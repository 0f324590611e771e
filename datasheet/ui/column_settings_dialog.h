#pragma once
// "Column Settings": the title and data type of every column of the
// utilities datasheet in one table, a thin view over column_settings_form.
#include <QDialog>

#include "datasheet/column_settings.h"

class QMenu;
class QPushButton;
class QTableWidget;

class TTemplateForm : public QDialog {
public:
    TTemplateForm(datasheet_grid& grid, int column, QWidget* parent = nullptr);

    // Selecting a type cell pops the type menu up over it instead of
    // editing it, with the row's current type ticked.
    void type_cell_selected(int row);
    void OkButtonClick();
    // The titles as typed so far, into the state.
    const column_settings_form& state();

    QTableWidget* Grid;
    QMenu* TypePopup;
    QPushButton* OkButton;
    QPushButton* CancelButton;

private:
    void type_chosen(const std::string& item);
    datasheet_grid& sheet_;
    column_settings_form form_;
    int menu_row_ = 0;
    bool modified_ = false;
};

// Shows the dialog on the grid with the column as the current row;
// the caller repaints and decodes the column kinds again.
void show_column_settings(datasheet_grid& grid, int column);
