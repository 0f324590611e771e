/*
 * Builds a modal-style entry form for a borehole's name and four numbers, and lets it close with
 * OK only when every edit is filled and the numbers parse. EditExit checks one numeric edit, both
 * when the user leaves it and again from bbtnOkClick. A caller reads the results through number()
 * after the dialog was accepted, since number() reports no parse failure itself.
 */
#include "boreholemanager/ui/new_borehole_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "boreholemanager/location_fields.h"
#include "boreholemanager/ui/dialog_buttons.h"
#include "core/message_box.h"

TdlgNewBorehole::TdlgNewBorehole(QWidget* parent) : QDialog(parent)
{
    setObjectName("dlgNewBorehole");
    setWindowTitle("New Borehole");
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox("  Required Fields  ", this);
    auto* grid = new QGridLayout(box);
    // The object name is set to the same text as the member name, so an edit can be looked up by
    // name; the row fixes its place in the grid.
    auto edit = [&](const char* name, const char* caption, int row) {
        auto* e = new QLineEdit(box);
        e->setObjectName(name);
        grid->addWidget(new QLabel(caption, box), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    edtName = edit("edtName", "Borehole Name", 0);
    edtEasting = edit("edtEasting", "Easting", 1);
    edtNorthing = edit("edtNorthing", "Northing", 2);
    edtElevation = edit("edtElevation", "Elevation", 3);
    edtTotalDepth = edit("edtTotalDepth", "Total Depth", 4);
    outer->addWidget(box);
    auto* buttons = new QHBoxLayout();
    auto button = [&](const char* caption, const char* name) { return add_named_button(this, buttons, caption, name); };
    bbtnOk = button("OK", "bbtnOk");
    bbtnCancel = button("Cancel", "bbtnCancel");
    bbtnHelp = button("Help", "bbtnHelp");
    outer->addLayout(buttons);
    bbtnOk->setDefault(true);
    connect(bbtnOk, &QPushButton::clicked, this, [this] { bbtnOkClick(); });
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // edtName is left out because it may hold any text; it is only checked for being blank, on OK.
    for (QLineEdit* e : {edtEasting, edtNorthing, edtElevation, edtTotalDepth})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { EditExit(e); });
    edtName->setFocus();
}

bool TdlgNewBorehole::EditExit(QLineEdit* edit)
{
    double v = 0;
    // A blank edit passes here so the user can move through the form in any order; bbtnOkClick
    // refuses blanks.
    if (edit->text().trimmed().isEmpty() || read_fixed_number(edit->text().toStdString(), v)) return true;
    message_box(dialog_kind::information, "Entry must be a valid number.");
    edit->selectAll();
    edit->setFocus();
    return false;
}

void TdlgNewBorehole::bbtnOkClick()
{
    // Blanks are looked for first, because EditExit lets them through. With an empty name and
    // "abc" as Easting, the blank name is reported and the bad number only on the next OK.
    for (QLineEdit* e : {edtName, edtEasting, edtNorthing, edtElevation, edtTotalDepth}) {
        if (e->text().trimmed().isEmpty()) {
            message_box(dialog_kind::information, "The field cannot be blank.");
            e->setFocus();
            return;
        }
    }
    // A number edit still holding a bad text (OK pressed without leaving
    // it) is checked here as well.
    for (QLineEdit* e : {edtEasting, edtNorthing, edtElevation, edtTotalDepth})
        if (!EditExit(e)) return;
    accept();
}

double TdlgNewBorehole::number(const QLineEdit* edit) const
{
    double v = 0;
    read_fixed_number(edit->text().toStdString(), v);
    return v;
}
