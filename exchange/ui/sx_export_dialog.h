#pragma once
// TdlgSxExport ("Strivex Export"): the settings of a Strivex data-file
// export, run with a TSxDatWriter when OK is pressed.
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TRealEdit;

class TdlgSxExport : public QDialog {
    Q_OBJECT
public:
    explicit TdlgSxExport(QWidget* owner = nullptr);

    void FormCreate();
    void sbtnNameClick();
    // The bitmap choice is enabled only for a folder other than the
    // project folder (folder names are case-sensitive here).
    void edtPathExit();
    void btnOkClick();

    QLineEdit* edtPath = nullptr;
    QToolButton* sbtnName = nullptr;
    QGroupBox* rgBoreholeData = nullptr;
    QGroupBox* rgBitmapLink = nullptr;
    QGroupBox* rgFractureField = nullptr;
    QButtonGroup *BoreholeDataItems = nullptr, *BitmapLinkItems = nullptr, *FractureFieldItems = nullptr;
    QLineEdit* edtEndTextChar = nullptr;
    TRealEdit* edtSymbolSize = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Hands the dialog to the Borehole Manager's Strivex export action.
void install_sx_export_dialog();
