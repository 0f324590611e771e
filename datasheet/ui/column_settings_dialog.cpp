/*
 * Edits column titles and data types in a three-column table filled from column_settings_form. The
 * two kinds of edit travel differently: a type picked from the popup menu goes into the form at
 * once, while titles stay in the table cells until state() collects them. OK collects the titles
 * and then applies the form to the sheet. Rows count from 1 in the form and the menu code but from
 * 0 in the table widget.
 */
#include "datasheet/ui/column_settings_dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "widgets/dialog_buttons.h"
#include "widgets/editor_platform.h"

namespace {
QTableWidgetItem* text_item(const std::string& text, bool editable)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}
}  // namespace

TTemplateForm::TTemplateForm(datasheet_grid& grid, int column, QWidget* parent)
    : QDialog(parent), sheet_(grid), form_(grid, column)
{
    setWindowTitle("Column Settings");
    auto* layout = new QVBoxLayout(this);
    Grid = new QTableWidget(int(form_.rows.size()), 3, this);
    Grid->setObjectName("Grid");
    Grid->setHorizontalHeaderLabels({" Column", "            Title", " Data Type"});
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(20);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->setColumnWidth(0, 50);
    Grid->setColumnWidth(1, 100);
    Grid->setColumnWidth(2, 70);
    // With all triggers on, a title cell opens for typing as soon as it becomes current. The
    // number and type cells stay read-only because text_item took their editable flag away.
    Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (int r = 0; r < int(form_.rows.size()); ++r) {
        Grid->setItem(r, 0, text_item(form_.rows[r].number, false));
        Grid->setItem(r, 1, text_item(form_.rows[r].title, true));
        Grid->setItem(r, 2, text_item(form_.rows[r].type, false));
    }
    layout->addWidget(Grid);
    TypePopup = new QMenu(this);
    TypePopup->setObjectName("TypePopup");
    for (const std::string& item : column_type_menu_items()) {
        QAction* action = TypePopup->addAction(QString::fromStdString(item));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, item] { type_chosen(item); });
    }
    const dialog_button_row buttons = add_dialog_buttons(this, layout, "&Ok", "&Cancel");
    OkButton = buttons.ok;
    CancelButton = buttons.cancel;
    auto* help = new QPushButton("&Help", this);
    help->setObjectName("HelpButton");
    buttons.row->addWidget(help);
    connect(OkButton, &QPushButton::clicked, this, &TTemplateForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The form's current row counts from 1, so a current_row of 3 selects table row 2, in the
    // title column.
    if (!form_.rows.empty()) Grid->setCurrentCell(form_.current_row - 1, 1);
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (col == 2 && row >= 0) type_cell_selected(row + 1);
    });
}

void TTemplateForm::type_cell_selected(int row)
{
    if (row < 1 || row > Grid->rowCount()) return;
    const QString current = Grid->item(row - 1, 2)->text();
    for (QAction* action : TypePopup->actions()) {
        QString name = action->text();
        // An ampersand in an action's text marks its keyboard shortcut and is not part of the type
        // name, so it has to go before the comparison with the cell.
        name.remove('&');
        action->setChecked(name == current);
    }
    modified_ = true;
    // popup() returns without waiting for a choice, so the row is remembered here for type_chosen,
    // which runs later from the action's signal.
    menu_row_ = row;
    const QRect cell = Grid->visualItemRect(Grid->item(row - 1, 2));
    TypePopup->popup(Grid->viewport()->mapToGlobal(cell.topLeft()));
}

void TTemplateForm::type_chosen(const std::string& item)
{
    // Zero means the menu has not been opened over any row yet.
    if (menu_row_ < 1) return;
    form_.choose_type(menu_row_, item);
    // The cell takes its text from the form after the choice, so it shows the type as stored and
    // not the menu caption.
    Grid->item(menu_row_ - 1, 2)->setText(QString::fromStdString(form_.rows[menu_row_ - 1].type));
    // Moving to the title column makes the type cell no longer current. The menu opens on a change
    // of current cell, so without this step a second click on the same type cell would not bring
    // it up again.
    Grid->setCurrentCell(menu_row_ - 1, 1);
}

const column_settings_form& TTemplateForm::state()
{
    // Titles are matched to the form by row position, so the table must keep the order and number
    // of rows it was built with.
    for (int r = 0; r < int(form_.rows.size()); ++r) form_.rows[r].title = Grid->item(r, 1)->text().toStdString();
    return form_;
}

void TTemplateForm::OkButtonClick()
{
    // Going through state() matters here: applying form_ directly would miss the titles typed into
    // the table.
    state().apply(sheet_);
    accept();
}

void show_column_settings(datasheet_grid& grid, int column)
{
    TTemplateForm form(grid, column, QApplication::activeWindow());
    run_modal_form(form);
}
