#pragma once
// The reference point of the closest-borehole search (TdlgNorthEast):
// an easting and a northing.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TdlgNorthEast : public QDialog {
    Q_OBJECT
public:
    explicit TdlgNorthEast(QWidget* parent = nullptr);
    QLineEdit* edtEast = nullptr;
    QLineEdit* edtNorth = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
};

// Shows the point in the dialog and runs it; on OK reads both edits.
// True exactly when OK was pressed and both are numbers.
bool ask_reference_point(TdlgNorthEast& dialog, double& east, double& north);
