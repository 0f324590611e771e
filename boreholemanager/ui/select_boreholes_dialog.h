#pragma once
// "Select Boreholes" / "Filter Boreholes": sets the Enabled flag of the
// boreholes that meet the chosen criteria (borehole_filter.h builds and
// runs the statement), with a small map of the borehole locations.
#include <QDialog>
#include <string>
#include <vector>

#include "boreholemanager/borehole_filter.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;
class db_connection;

class TdlgSelectBoreholes : public QDialog {
    Q_OBJECT
public:
    TdlgSelectBoreholes(QWidget* owner, db_connection& connection);
    ~TdlgSelectBoreholes() override;

    // true: "Select Boreholes"; false: "Filter Boreholes".
    void SetMode(bool select);
    bool mode() const { return mode_; }
    // The criteria as the controls hold them.
    borehole_criteria criteria() const;
    io_result<filter_statement> BuildStatement() const;
    void BuildSummary();
    void DrawMap();
    void FillOptionalFields();

    void bbtnOkClick();
    void btnApplyClick();
    void btnSQLClick();
    void btnOptAddClick();
    void btnOptRemoveClick();
    void btnOptClearAllClick();
    void btnEnableAllClick();
    void btnDisableAllClick();
    // Shows the page of that name ("Rectilinear", "Circlular", "Vertical",
    // "Litho", "Strata", "HydroStrata", "I-Data", "P-Data", "Water",
    // "Optional", "Summary"), underlining the label that names it.
    void show_page(const std::string& page);
    std::string current_page() const;
    // The leave check of a number edit: false, with the warning, when the
    // text is not a number.
    bool edtRealExit(QLineEdit* edit);
    // The image point clicked: the hint it sets.
    void BoreMapImageMouseUp(int x, int y, bool right_button);

    QCheckBox *ckbxSurface = nullptr, *ckbxVertical = nullptr, *ckbxLitho = nullptr, *ckbxStrata = nullptr,
              *ckbxHydroStrata = nullptr, *ckbxIData = nullptr, *ckbxPData = nullptr, *ckbxAquifer = nullptr,
              *ckbxOpt = nullptr;
    QRadioButton *rbSurfaceRect = nullptr, *rbSurfaceCircle = nullptr;
    QLineEdit *edtEastFrom = nullptr, *edtEastTo = nullptr, *edtNorthFrom = nullptr, *edtNorthTo = nullptr;
    QLineEdit *edtEastOrigin = nullptr, *edtNorthOrigin = nullptr, *edtRadius = nullptr;
    QLineEdit *edtElevFrom = nullptr, *edtElevTo = nullptr, *edtTDFrom = nullptr, *edtTDTo = nullptr;
    QComboBox *cbxLNames = nullptr, *cbxSNames = nullptr, *cbxHSNames = nullptr;
    QComboBox* cbxINames = nullptr;
    QLineEdit *edtIDataFrom = nullptr, *edtIDataTo = nullptr;
    QComboBox* cbxPNames = nullptr;
    QLineEdit *edtPDataFrom = nullptr, *edtPDataTo = nullptr;
    QCheckBox *ckDateFrom = nullptr, *ckDateTo = nullptr;
    QDateEdit *dtpDateFrom = nullptr, *dtpDateTo = nullptr;
    QComboBox *cbxOpt = nullptr, *cbxOp = nullptr;
    QLineEdit* edtValue = nullptr;
    QListWidget* lbOptFields = nullptr;
    QPlainTextEdit* memSummary = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QWidget* pnlUpdate = nullptr;
    QRadioButton *rgrpInclude[2] = {nullptr, nullptr}, *rgrpSelection[2] = {nullptr, nullptr};
    QPushButton *bbtnOk = nullptr, *btnApply = nullptr, *bbtnCancel = nullptr, *bbtnHelp = nullptr;
    QPushButton *btnEnableAll = nullptr, *btnDisableAll = nullptr, *btnShowSummary = nullptr, *btnSQL = nullptr;
    QLabel* BoreMapImage = nullptr;
    QCheckBox* ckbxDisabled = nullptr;

    // The optional conditions, one per list item.
    std::vector<optional_condition> conditions;

private:
    void fill_from_database();
    void fill_names(QComboBox* combo, const std::string& sql);
    void fill_value_range(QComboBox* names, QLineEdit* from, QLineEdit* to, const char* table, const char* type_column);
    // The work of OK and Apply; false when nothing ran.
    bool run_statement();
    void refresh_borehole_list();

    db_connection& connection_;
    bool mode_ = false;
    double x_min_ = 0, x_max_ = 100, y_min_ = 0, y_max_ = 100, x_range_ = 100, y_range_ = 100;
    bool filling_ = false;
    std::vector<std::pair<std::string, QPushButton*>> page_labels_;
    std::vector<std::pair<std::string, QWidget*>> pages_;
    std::vector<std::string> location_columns_;
};
