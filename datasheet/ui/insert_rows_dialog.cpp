/*
 * Asks where blank rows should go in a datasheet grid and how many. The dialog starts from the
 * texts that insert_rows_form draws from the grid, values() returns that state with the edited
 * texts, and ask_insert_rows() has result() turn them into numbers after OK.
 */
#include "datasheet/ui/insert_rows_dialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "datasheet/grid_operations.h"
#include "widgets/editor_platform.h"
#include "widgets/dialog_buttons.h"

TInsertRowsForm::TInsertRowsForm(const datasheet_grid& grid, QWidget* parent) : QDialog(parent), form_(grid)
{
    setWindowTitle("Insert Row(s) ...");
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    RowNumber = new QLineEdit(QString::fromStdString(form_.RowNumber), this);
    RowNumber->setObjectName("RowNumber");
    Insertions = new QLineEdit(QString::fromStdString(form_.Insertions), this);
    Insertions->setObjectName("Insertions");
    fields->addRow("Insert blank row(s) above row #:", RowNumber);
    fields->addRow("Number of blank rows to be inserted:", Insertions);
    layout->addLayout(fields);
    const dialog_button_row buttons = add_dialog_buttons(this, layout, "O&k", "&Cancel");
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies form_ and replaces only the two texts, unparsed, so the rest of the state reaches
// result() unchanged.
insert_rows_form TInsertRowsForm::values() const
{
    insert_rows_form f = form_;
    f.RowNumber = RowNumber->text().toStdString();
    f.Insertions = Insertions->text().toStdString();
    return f;
}

bool ask_insert_rows(const datasheet_grid& grid, int& first_row, int& row_count)
{
    TInsertRowsForm form(grid, QApplication::activeWindow());
    const bool ok = run_modal_form(form) == QDialog::Accepted;
    if (ok) {
        form.values().result(grid, first_row, row_count);
    } else {
        // Cancel changes first_row too, which the dialogs for rows and columns in grid_dialogs.cpp
        // do not do. The caller's row is brought into the grid's range, while row_count keeps the
        // value it came with.
        first_row = clamp_grid_row(grid, first_row);
    }
    return ok;
}
