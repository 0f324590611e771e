#pragma once
// The small dialogs of the datasheet grid operations, thin Qt views over
// the states of datasheet/grid_dialog_forms.h, and the platform side of
// datasheet_grid_hooks(): the dialogs and the system clipboard's text.
// "Insert Row(s) ..." is in insert_rows_dialog.h.
#include <QDialog>
#include <string>

#include "datasheet/grid_dialog_forms.h"

class QComboBox;
class QLineEdit;

class TGetRowForm : public QDialog {
public:
    TGetRowForm(const datasheet_grid& grid, const std::string& caption, QWidget* parent = nullptr);
    get_row_form values() const;
    QLineEdit* RowNumber;

private:
    get_row_form form_;
};

class TGetRowsForm : public QDialog {
public:
    TGetRowsForm(const datasheet_grid& grid, const std::string& caption, QWidget* parent = nullptr);
    get_rows_form values() const;
    QLineEdit* StartingRow;
    QLineEdit* EndingRow;

private:
    get_rows_form form_;
};

class TDeleteColumnForm : public QDialog {
public:
    explicit TDeleteColumnForm(const datasheet_grid& grid, QWidget* parent = nullptr);
    delete_column_form values() const;
    QComboBox* StartingColumn;
    QComboBox* EndingColumn;

private:
    delete_column_form form_;
};

class TInsertColumnForm : public QDialog {
public:
    explicit TInsertColumnForm(const datasheet_grid& grid, QWidget* parent = nullptr);
    insert_column_form values() const;
    QComboBox* Column;

private:
    insert_column_form form_;
};

// Each true on OK with the clamped result; false on Cancel (or when the
// form could not be shown), the outputs then left as they were.
bool ask_grid_row(const datasheet_grid& grid, const std::string& caption, int& row);
bool ask_grid_row_range(const datasheet_grid& grid, const std::string& caption, int& first, int& last);
bool ask_delete_columns(const datasheet_grid& grid, int& first, int& last);
bool ask_insert_column(const datasheet_grid& grid, int& column);

// Fills the dialogs, the clipboard (QClipboard's text stands in for the
// plain-text clipboard format) and the bound views' hooks of
// datasheet_grid_hooks().
void install_grid_operation_hooks();
