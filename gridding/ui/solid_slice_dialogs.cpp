/*
 * Puts two form states of the solid model commands on screen: the limits, spacings and node counts
 * along three axes, and a list of slices to pick from. The dimensions dialog copies its edits into
 * the form on a text change and shows the recounted nodes; the picker writes its selection on OK
 * and lets the form decide whether the dialog may close. Both hold the caller's form by reference,
 * so it must outlive them. The engine calls the two show functions through solid_slice_hooks().
 */
#include "gridding/ui/solid_slice_dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/dialog_buttons.h"
#include "widgets/editor_platform.h"

TSolidModelDimensionsForm::TSolidModelDimensionsForm(solid_dimensions_form& form, QWidget* parent)
    : QDialog(parent), form_(form)
{
    setWindowTitle("Solid Model Dimensions");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* columns[4][2] = {{"Label1", "Minimum"}, {"Label2", "Maximum"}, {"Label3", "Spacing"}, {"Label7", "Nodes"}};
    // Column 0 of the layout is kept for the row captions and row 0 for these headings, hence the
    // shifts by one.
    for (int c = 0; c < 4; ++c) {
        auto* label = new QLabel(columns[c][1], this);
        label->setObjectName(columns[c][0]);
        grid->addWidget(label, 0, c + 1);
    }
    const char* rows[3][2] = {{"Label4", "X (Easting):"}, {"Label5", "Y(Northing):"}, {"Label6", "Z(Elevation):"}};
    for (int r = 0; r < 3; ++r) {
        auto* label = new QLabel(rows[r][1], this);
        label->setObjectName(rows[r][0]);
        grid->addWidget(label, r + 1, 0);
    }
    const auto edit = [this, grid](const char* name, const std::string& text, int row, int column, bool read_only) {
        auto* e = new QLineEdit(QString::fromStdString(text), this);
        e->setObjectName(name);
        e->setReadOnly(read_only);
        grid->addWidget(e, row, column);
        return e;
    };
    // The table holds the addresses of the member pointers, so the loop can create an edit and
    // store it in its member at once. Index a is the axis in the form's arrays: a = 1 fills layout
    // row 2 with the Y texts.
    QLineEdit** values[3][3] = {{&Xmin, &Xmax, &Xspacing}, {&Ymin, &Ymax, &Yspacing}, {&Zmin, &Zmax, &Zspacing}};
    const char* names[3][3] = {{"Xmin", "Xmax", "Xspacing"}, {"Ymin", "Ymax", "Yspacing"}, {"Zmin", "Zmax", "Zspacing"}};
    for (int a = 0; a < 3; ++a) {
        *values[a][0] = edit(names[a][0], form.minimum[a], a + 1, 1, false);
        *values[a][1] = edit(names[a][1], form.maximum[a], a + 1, 2, false);
        *values[a][2] = edit(names[a][2], form.spacing[a], a + 1, 3, false);
    }
    Xnodes = edit("Xnodes", "", 1, 4, true);
    Ynodes = edit("Ynodes", "", 2, 4, true);
    Znodes = edit("Znodes", "", 3, 4, true);
    // The total's caption runs the Cancel handler when clicked.
    auto* total = new QPushButton("Total Nodes:", this);
    total->setObjectName("Label8");
    total->setFlat(true);
    connect(total, &QPushButton::clicked, this, &TSolidModelDimensionsForm::CancelButtonClick);
    grid->addWidget(total, 4, 3);
    TotalNodes = edit("TotalNodes", "", 4, 4, true);
    layout->addLayout(grid);

    const dialog_button_row buttons = add_dialog_buttons(this, layout);
    buttons.ok->setText("&Ok");
    auto* help = new QPushButton(this);
    help->setObjectName("HelpButton");
    buttons.row->addWidget(help);
    connect(buttons.ok, &QPushButton::clicked, this, &TSolidModelDimensionsForm::OkButtonClick);
    connect(buttons.cancel, &QPushButton::clicked, this, &TSolidModelDimensionsForm::CancelButtonClick);
    // recount() reads these nine edits and writes the four count edits, so it may run only once
    // they all exist. The count edits stay unconnected, so filling them does not start another
    // recount.
    for (QLineEdit* e : {Xmin, Ymin, Zmin, Xmax, Ymax, Zmax, Xspacing, Yspacing, Zspacing})
        connect(e, &QLineEdit::textChanged, this, [this] { recount(); });
    recount();
}

// Copies the nine texts before form_.recount(), which works on the form and not on the edits. The
// form therefore holds what was typed last, also after Cancel.
void TSolidModelDimensionsForm::recount()
{
    QLineEdit* values[3][3] = {{Xmin, Xmax, Xspacing}, {Ymin, Ymax, Yspacing}, {Zmin, Zmax, Zspacing}};
    for (int a = 0; a < 3; ++a) {
        form_.minimum[a] = values[a][0]->text().toStdString();
        form_.maximum[a] = values[a][1]->text().toStdString();
        form_.spacing[a] = values[a][2]->text().toStdString();
    }
    form_.recount();
    Xnodes->setText(QString::fromStdString(form_.nodes[0]));
    Ynodes->setText(QString::fromStdString(form_.nodes[1]));
    Znodes->setText(QString::fromStdString(form_.nodes[2]));
    TotalNodes->setText(QString::fromStdString(form_.total_nodes));
}

void TSolidModelDimensionsForm::OkButtonClick()
{
    form_.confirmed = true;
    accept();
}

void TSolidModelDimensionsForm::CancelButtonClick()
{
    form_.confirmed = false;
    reject();
}

TPickSliceForm::TPickSliceForm(pick_slice_form& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setWindowTitle("Select the appropriate \"slice\" ...");
    auto* layout = new QVBoxLayout(this);
    ListBox = new QListWidget(this);
    ListBox->setObjectName("ListBox");
    // Row n of the list is items[n], which lets OkButtonClick hand a row number back as the
    // selection.
    for (const std::string& item : form.items) ListBox->addItem(QString::fromStdString(item));
    layout->addWidget(ListBox);
    const dialog_button_row buttons = add_dialog_buttons(this, layout);
    buttons.ok->setText("O&k");
    auto* help = new QPushButton(this);
    help->setObjectName("HelpButton");
    buttons.row->addWidget(help);
    connect(buttons.ok, &QPushButton::clicked, this, &TPickSliceForm::OkButtonClick);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TPickSliceForm::OkButtonClick()
{
    // -1 stands for no selection and replaces an earlier choice, so pressing OK again after a
    // refusal starts afresh.
    form_.selected = -1;
    for (int n = 0; n < ListBox->count(); ++n)
        if (ListBox->item(n)->isSelected()) form_.selected = n;
    if (form_.accept()) accept();
}

bool show_solid_dimensions_form(solid_dimensions_form& form)
{
    // Cleared first, because closing the window by other means than the buttons leaves the flag as
    // it stands here.
    form.confirmed = false;
    TSolidModelDimensionsForm dialog(form, QApplication::activeWindow());
    const int result = run_modal_form(dialog);
    if (result == form_not_shown) form.confirmed = true;
    return form.confirmed;
}

bool show_pick_slice_form(pick_slice_form& form)
{
    TPickSliceForm dialog(form, QApplication::activeWindow());
    const int result = run_modal_form(dialog);
    // An accepted dialog still counts as no pick while form.slice is negative.
    return result == QDialog::Accepted && form.slice >= 0;
}

void register_solid_slice_dialogs()
{
    solid_slice_hooks().confirm_dimensions = &show_solid_dimensions_form;
    solid_slice_hooks().pick_slice = &show_pick_slice_form;
}
