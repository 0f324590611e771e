/*
 * Asks for an easting and a northing in a small modal dialog. The constructor builds the two edits
 * and wires the buttons; ask_reference_point fills the edits, runs the form and hands the texts to
 * read_reference_point.
 */
#include "boreholemanager/ui/reference_point_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "boreholemanager/data_checks.h"
#include "widgets/editor_platform.h"

TdlgNorthEast::TdlgNorthEast(QWidget* parent) : QDialog(parent)
{
    setObjectName("dlgNorthEast");
    setWindowTitle("Reference Point");
    auto* layout = new QFormLayout(this);
    edtEast = new QLineEdit(this);
    edtEast->setObjectName("edtEast");
    edtNorth = new QLineEdit(this);
    edtNorth->setObjectName("edtNorth");
    layout->addRow("Easting", edtEast);
    layout->addRow("Northing", edtNorth);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addRow(buttons);
    // Either button just ends the modal run; the texts are not looked at until the dialog has
    // closed.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool ask_reference_point(TdlgNorthEast& dialog, double& east, double& north)
{
    // Both edits are overwritten before the form runs, so a reused dialog starts from the caller's
    // values and not from what was typed last.
    dialog.edtEast->setText(QString::fromStdString(reference_edit_text(east)));
    dialog.edtNorth->setText(QString::fromStdString(reference_edit_text(north)));
    if (run_modal_form(dialog) != QDialog::Accepted) return false;
    return read_reference_point(dialog.edtEast->text().toStdString(), dialog.edtNorth->text().toStdString(), east,
                                north);
}
