#pragma once
// "Insert Row(s) ...": where blank rows go in a datasheet grid and how
// many, a thin view over insert_rows_form (datasheet/grid_dialog_forms.h).
#include <QDialog>

#include "datasheet/grid_dialog_forms.h"

class QLineEdit;

class TInsertRowsForm : public QDialog {
public:
    explicit TInsertRowsForm(const datasheet_grid& grid, QWidget* parent = nullptr);
    // The texts of the two edits.
    insert_rows_form values() const;

    QLineEdit* RowNumber;
    QLineEdit* Insertions;

private:
    insert_rows_form form_;
};

// Shows the dialog with the selection's top row and height; true on OK
// with the typed row and count. Whatever the result, the row is then
// kept within 1 to RowCount - 1 (a count below 1 inserts nothing).
bool ask_insert_rows(const datasheet_grid& grid, int& first_row, int& row_count);
