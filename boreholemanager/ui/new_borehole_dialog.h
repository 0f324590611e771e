#pragma once
// "New Borehole" (TdlgNewBorehole): the name and the four numbers of a
// new borehole.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TdlgNewBorehole : public QDialog {
    Q_OBJECT
public:
    explicit TdlgNewBorehole(QWidget* parent = nullptr);
    // Leaving a numeric edit: a text that is not a number in the "."
    // syntax shows "Entry must be a valid number.", selects it and keeps
    // the focus. False then.
    bool EditExit(QLineEdit* edit);
    // Stops at the first empty edit ("The field cannot be blank."); else
    // accepts.
    void bbtnOkClick();
    // The numbers as the edits hold them (checked on OK).
    double number(const QLineEdit* edit) const;

    QLineEdit *edtName = nullptr, *edtEasting = nullptr, *edtNorthing = nullptr, *edtElevation = nullptr,
              *edtTotalDepth = nullptr;
    QPushButton *bbtnOk = nullptr, *bbtnCancel = nullptr, *bbtnHelp = nullptr;
};
