#pragma once
// "Select Columns to Import": the column-selection dialog of the
// previous-generation datasheet import, a view over ov99_import_state.
#include <QDialog>

#include "datasheet/ov99_import.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;

class TOV99ImportFrm : public QDialog {
public:
    TOV99ImportFrm(ov99_import_state& state, TdmLoad& module, const ov99_lists& lists, QWidget* parent = nullptr);

    // The selection of the controls, marked in the state; false (after
    // the warning) when the dialog stays open.
    bool btnOKClick();
    ov99_selection selection() const;
    // The lithology type imports of the menu below btnImportLitho.
    void ImportFromDatabase();
    void ImportFromTab();
    void ImportFromKeyFile();

    QComboBox* BHNameCmb;
    QComboBox* EastingCmb;
    QComboBox* NorthingCmb;
    QComboBox* ElevCmb;
    QComboBox* TDCmb;
    QComboBox* TDDepthCmb;
    QComboBox* SymbCmb;
    QSpinBox* DecPlacesEd;
    QComboBox* LithCmb;
    QComboBox* LithDepthCmb;
    QComboBox* GeoChemCmb;
    QComboBox* ChemDepthCmb;
    QComboBox* GeoPhysicsCmb;
    QComboBox* PhysDepthCmb;
    QComboBox* ZoneCmb;
    QComboBox* ZoneDepthCmb;
    QPushButton* btnImportLitho;
    QMenu* pmImportLitho;
    QListWidget* StratClb;
    QCheckBox* IncludeBlankCb;
    QLabel* IncludeBlankText;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

private:
    ov99_import_state& state_;
    TdmLoad& module_;
};

// Registers import_ov99_data: the whole import with this dialog.
void register_ov99_import_form();
