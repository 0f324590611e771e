/*
 * Shows the limits and spacings of a grid_size_form as edits and keeps the form in step with them.
 * A text change copies the six edits into the form, has it recount, and puts the resulting node
 * counts into the labels. The dialog works on the caller's form by reference, so that form must
 * outlive it and keeps the typed texts even after Cancel. show_grid_size_dialog runs it modally
 * and is what the engine reaches through the confirm_dimensions hook.
 */
#include "gridding/ui/grid_size_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/services.h"
#include "widgets/editor_platform.h"
#include "widgets/dialog_buttons.h"

TGridSizeDialog::TGridSizeDialog(grid_size_form& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setWindowTitle("Grid Dimensions");
    auto* layout = new QVBoxLayout(this);
    auto* values = new QGridLayout;
    // A value takes two layout cells, caption then edit, so the column is doubled: column 1 puts
    // the caption in cell 2 and the edit in cell 3.
    const auto edit = [this, values](const char* name, const char* caption, const std::string& text, int row,
                                     int column) {
        auto* label = new QLabel(caption, this);
        auto* e = new QLineEdit(QString::fromStdString(text), this);
        e->setObjectName(name);
        label->setBuddy(e);
        values->addWidget(label, row, column * 2);
        values->addWidget(e, row, column * 2 + 1);
        return e;
    };
    Xmin = edit("Xmin", "X-Minimum", form.Xmin, 0, 0);
    Xmax = edit("Xmax", "X-Maximum", form.Xmax, 1, 0);
    Xspacing = edit("Xspacing", "X-Spacing", form.Xspacing, 2, 0);
    Ymin = edit("Ymin", "Y-Minimum", form.Ymin, 0, 1);
    Ymax = edit("Ymax", "Y-Maximum", form.Ymax, 1, 1);
    Yspacing = edit("Yspacing", "Y-Spacing", form.Yspacing, 2, 1);
    layout->addLayout(values);

    auto* nodes = new QGroupBox("Grid Nodes", this);
    auto* counts = new QGridLayout(nodes);
    const auto count = [this, nodes, counts](const char* name, const char* caption, int row) {
        counts->addWidget(new QLabel(caption, nodes), row, 0);
        auto* value = new QLabel(nodes);
        value->setObjectName(name);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        counts->addWidget(value, row, 1);
        return value;
    };
    Xnodes = count("Xnodes", "X-Direction:", 0);
    Ynodes = count("Ynodes", "Y-Direction:", 1);
    TotalNodes = count("TotalNodes", "Total Nodes:", 2);
    layout->addWidget(nodes);

    const dialog_button_row buttons = add_dialog_buttons(this, layout);
    auto* help = new QPushButton("&Help", this);
    help->setObjectName("HelpButton");
    help->setEnabled(false);
    buttons.row->addWidget(help);
    connect(buttons.ok, &QPushButton::clicked, this, &TGridSizeDialog::OkButtonClick);
    connect(buttons.cancel, &QPushButton::clicked, this, &TGridSizeDialog::CancelButtonClick);

    // Connected once the edits have their first texts and the count labels exist, because
    // update_form reads and writes them; the direct call below then fills the counts for the first
    // time.
    for (QLineEdit* e : {Xmin, Xmax, Xspacing, Ymin, Ymax, Yspacing})
        connect(e, &QLineEdit::textChanged, this, [this] { update_form(); });
    update_form();
}

void TGridSizeDialog::update_form()
{
    form_.Xmin = Xmin->text().toStdString();
    form_.Xmax = Xmax->text().toStdString();
    form_.Xspacing = Xspacing->text().toStdString();
    form_.Ymin = Ymin->text().toStdString();
    form_.Ymax = Ymax->text().toStdString();
    form_.Yspacing = Yspacing->text().toStdString();
    form_.update_form();
    Xnodes->setText(QString::fromStdString(form_.Xnodes));
    Ynodes->setText(QString::fromStdString(form_.Ynodes));
    TotalNodes->setText(QString::fromStdString(form_.TotalNodes));
}

void TGridSizeDialog::OkButtonClick()
{
    form_.accepted = true;
    // The busy state set here is ended by show_grid_size_dialog after the modal run, so another
    // caller of the dialog has to end it itself.
    if (core_hooks().busy) core_hooks().busy(true);
    accept();
}

void TGridSizeDialog::CancelButtonClick()
{
    form_.accepted = false;
    reject();
}

bool show_grid_size_dialog(grid_size_form& form)
{
    // Cleared first so that closing the window without either button handler counts as a refusal.
    form.accepted = false;
    TGridSizeDialog dialog(form, QApplication::activeWindow());
    const int result = run_modal_form(dialog);
    if (core_hooks().busy) core_hooks().busy(false);
    // form.accepted stays false on this path, so callers must go by the return value.
    if (result == form_not_shown) return true;
    return result == QDialog::Accepted && form.accepted;
}

void register_grid_size_dialog() { gridding_hooks().confirm_dimensions = &show_grid_size_dialog; }
