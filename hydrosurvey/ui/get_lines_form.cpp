/*
 * Lets the user pick seismic lines from a list in a modal dialog and hands back their positions,
 * not their names. The list is filled in the order given and is not sorted, so a row number is
 * also an index into the caller's vector.
 */
#include "hydrosurvey/ui/get_lines_form.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "hydrosurvey/seismic_map.h"
#include "widgets/editor_platform.h"

TGetLinesForm::TGetLinesForm(const std::vector<std::string>& lines, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Select Seismic Lines ...");
    auto* layout = new QVBoxLayout(this);
    ListBox = new QListWidget(this);
    ListBox->setObjectName("ListBox");
    // Extended selection allows ranges with Shift and single additions with Ctrl.
    ListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const std::string& line : lines) ListBox->addItem(QString::fromStdString(line));
    layout->addWidget(ListBox);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("O&k", QDialogButtonBox::AcceptRole);
    ok->setObjectName("OkButton");
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole)->setObjectName("CancelButton");
    buttons->addButton(QDialogButtonBox::Help)->setObjectName("HelpButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::vector<int> TGetLinesForm::selected() const
{
    std::vector<int> rows;
    // Walking the rows from the top returns the indexes in ascending order, whatever order they
    // were clicked in.
    for (int k = 0; k < ListBox->count(); ++k)
        if (ListBox->item(k)->isSelected()) rows.push_back(k);
    return rows;
}

void register_get_lines_form()
{
    seismic_map_hooks().choose_lines = [](const std::vector<std::string>& lines, std::vector<int>& chosen) {
        TGetLinesForm form(lines, QApplication::activeWindow());
        // On Cancel the caller's chosen is left untouched. Accepting with nothing selected returns
        // true with an empty list, so the caller has to allow for both.
        if (run_modal_form(form) != QDialog::Accepted) return false;
        chosen = form.selected();
        return true;
    };
}
