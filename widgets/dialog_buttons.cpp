/*
 * Builds a dialog's OK and Cancel row, appends it to the caller's layout and returns the pointers
 * for connecting.
 */
#include "widgets/dialog_buttons.h"

#include <QBoxLayout>
#include <QPushButton>

dialog_button_row add_dialog_buttons(QWidget* owner, QBoxLayout* layout, const QString& ok_text,
                                     const QString& cancel_text)
{
    dialog_button_row buttons;
    // Has no parent until addLayout below hands it to the layout, which then owns it.
    buttons.row = new QHBoxLayout;
    buttons.row->addStretch(1);
    buttons.ok = new QPushButton(ok_text, owner);
    buttons.ok->setObjectName("OkButton");
    buttons.ok->setDefault(true);
    buttons.cancel = new QPushButton(cancel_text, owner);
    buttons.cancel->setObjectName("CancelButton");
    buttons.row->addWidget(buttons.ok);
    buttons.row->addWidget(buttons.cancel);
    layout->addLayout(buttons.row);
    return buttons;
}
