#pragma once
// The button row at the foot of a dialog: a stretch, then OK (the
// default button, "OkButton") and Cancel ("CancelButton"). The caller
// connects them and may add further buttons (Help) to the row.
#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QWidget;

struct dialog_button_row {
    QHBoxLayout* row = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// Adds the row to layout, its buttons owned by owner.
dialog_button_row add_dialog_buttons(QWidget* owner, QBoxLayout* layout, const QString& ok_text = "&Ok",
                                     const QString& cancel_text = "&Cancel");
