/*
 * Asks the user for rows and columns of a datasheet grid and hands the answers, along with the
 * clipboard's text, to the grid operations through datasheet_grid_hooks(). A dialog builds a form
 * state from the grid, shows it in its edits or combo boxes, and values() returns a copy of that
 * state holding what the widgets contain now. The ask_ functions run a dialog modally and leave it
 * to the state's result() to turn the entries into numbers. The grid operations reach these
 * dialogs only after install_grid_operation_hooks() has filled the hooks.
 */
#include "datasheet/ui/grid_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include "datasheet/grid_operations.h"
#include "datasheet/ui/grid_view_binding.h"
#include "datasheet/ui/insert_rows_dialog.h"
#include "widgets/dialog_buttons.h"
#include "widgets/editor_platform.h"

namespace {
// The owner becomes the Qt parent and so deletes the edit; the object name lets findChild() reach
// it.
QLineEdit* named_edit(QWidget* owner, const char* name, const std::string& text)
{
    auto* edit = new QLineEdit(QString::fromStdString(text), owner);
    edit->setObjectName(name);
    return edit;
}

// The items are added in their given order, so currentIndex() can be handed back later as a
// position in the form's list. The selection is set last, because an index means nothing until the
// items are in.
QComboBox* column_combo(QWidget* owner, const char* name, const std::vector<std::string>& items, int selected)
{
    auto* combo = new QComboBox(owner);
    combo->setObjectName(name);
    for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
    combo->setCurrentIndex(selected);
    return combo;
}

QGroupBox* group(QWidget* owner, const char* title, QWidget* child)
{
    auto* box = new QGroupBox(title, owner);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(child);
    return box;
}

// accept() and reject() end the modal run with the code that accepted() compares.
void add_buttons(QDialog* form, QVBoxLayout* layout)
{
    const dialog_button_row buttons = add_dialog_buttons(form, layout, "O&k", "&Cancel");
    QObject::connect(buttons.ok, &QPushButton::clicked, form, &QDialog::accept);
    QObject::connect(buttons.cancel, &QPushButton::clicked, form, &QDialog::reject);
}

// A result other than Accepted counts as a refusal, so closing the dialog with Escape is the same
// as Cancel.
bool accepted(QDialog& form) { return run_modal_form(form) == QDialog::Accepted; }
}  // namespace

// form_ is built from the grid before the body runs, which is why the edit can start with its
// text.
TGetRowForm::TGetRowForm(const datasheet_grid& grid, const std::string& caption, QWidget* parent)
    : QDialog(parent), form_(grid, caption)
{
    setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Row Number:", this));
    RowNumber = named_edit(this, "RowNumber", form_.RowNumber);
    layout->addWidget(RowNumber);
    add_buttons(this, layout);
}

// Starting from a copy of form_ keeps whatever else the state took from the grid. The text goes
// over as typed; reading it as a number is left to result().
get_row_form TGetRowForm::values() const
{
    get_row_form f = form_;
    f.RowNumber = RowNumber->text().toStdString();
    return f;
}

TGetRowsForm::TGetRowsForm(const datasheet_grid& grid, const std::string& caption, QWidget* parent)
    : QDialog(parent), form_(grid, caption)
{
    setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(this);
    StartingRow = named_edit(this, "StartingRow", form_.StartingRow);
    EndingRow = named_edit(this, "EndingRow", form_.EndingRow);
    layout->addWidget(group(this, "Starting Row", StartingRow));
    layout->addWidget(group(this, "Ending Row", EndingRow));
    add_buttons(this, layout);
}

get_rows_form TGetRowsForm::values() const
{
    get_rows_form f = form_;
    f.StartingRow = StartingRow->text().toStdString();
    f.EndingRow = EndingRow->text().toStdString();
    return f;
}

TDeleteColumnForm::TDeleteColumnForm(const datasheet_grid& grid, QWidget* parent) : QDialog(parent), form_(grid)
{
    setWindowTitle("Delete Column(s) ...");
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    StartingColumn = column_combo(this, "StartingColumn", form_.items, form_.StartingColumn);
    EndingColumn = column_combo(this, "EndingColumn", form_.items, form_.EndingColumn);
    fields->addRow("Starting Column:", StartingColumn);
    fields->addRow("Ending Column:", EndingColumn);
    layout->addLayout(fields);
    add_buttons(this, layout);
}

// The combo boxes were filled from form_.items in order, so their indexes fit the state's own
// StartingColumn and EndingColumn without conversion.
delete_column_form TDeleteColumnForm::values() const
{
    delete_column_form f = form_;
    f.StartingColumn = StartingColumn->currentIndex();
    f.EndingColumn = EndingColumn->currentIndex();
    return f;
}

TInsertColumnForm::TInsertColumnForm(const datasheet_grid& grid, QWidget* parent) : QDialog(parent), form_(grid)
{
    setWindowTitle("Insert Column ...");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Insert blank column to left of column: ", this));
    Column = column_combo(this, "Column", form_.items, form_.Column);
    layout->addWidget(Column);
    add_buttons(this, layout);
}

insert_column_form TInsertColumnForm::values() const
{
    insert_column_form f = form_;
    f.Column = Column->currentIndex();
    return f;
}

// The row is written only after OK. The active window becomes the parent so that the dialog opens
// over it; with no active window the parent is null and the dialog stands alone.
bool ask_grid_row(const datasheet_grid& grid, const std::string& caption, int& row)
{
    TGetRowForm form(grid, caption, QApplication::activeWindow());
    if (!accepted(form)) return false;
    row = form.values().result(grid);
    return true;
}

bool ask_grid_row_range(const datasheet_grid& grid, const std::string& caption, int& first, int& last)
{
    TGetRowsForm form(grid, caption, QApplication::activeWindow());
    if (!accepted(form)) return false;
    form.values().result(grid, first, last);
    return true;
}

bool ask_delete_columns(const datasheet_grid& grid, int& first, int& last)
{
    TDeleteColumnForm form(grid, QApplication::activeWindow());
    if (!accepted(form)) return false;
    // Unlike the row dialogs, OK is not yet a yes here: result() can still answer false, and the
    // caller then sees the same false as after Cancel.
    return form.values().result(grid, first, last);
}

bool ask_insert_column(const datasheet_grid& grid, int& column)
{
    TInsertColumnForm form(grid, QApplication::activeWindow());
    if (!accepted(form)) return false;
    column = form.values().result(grid);
    return true;
}

void install_grid_operation_hooks()
{
    auto& h = datasheet_grid_hooks();
    // A clipboard without text, such as one holding only an image, gives false and leaves the
    // caller's string as it was.
    h.clipboard_text = [](std::string& text) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasText()) return false;
        text = data->text().toStdString();
        return true;
    };
    h.set_clipboard_text = [](const std::string& text) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        return true;
    };
    // The hooks pass a grid that can be changed, while the ask_ functions take it as const, so
    // small lambdas sit between the two.
    h.ask_grid_row = [](datasheet_grid& grid, const std::string& caption, int& row) {
        return ask_grid_row(grid, caption, row);
    };
    h.ask_grid_row_range = [](datasheet_grid& grid, const std::string& caption, int& first, int& last) {
        return ask_grid_row_range(grid, caption, first, last);
    };
    h.ask_delete_columns = [](datasheet_grid& grid, int& first, int& last) {
        return ask_delete_columns(grid, first, last);
    };
    h.ask_insert_column = [](datasheet_grid& grid, int& column) { return ask_insert_column(grid, column); };
    h.ask_insert_rows = [](datasheet_grid& grid, int& row, int& count) { return ask_insert_rows(grid, row, count); };
    // The repaint, cell editor and focus hooks live in the same hooks object, so this one call
    // sets up both groups.
    install_grid_view_hooks();
}
