#pragma once
// TLASOvImportDlg ("LAS Import"): the three pages over
// las_import_dialog_state, which holds every decision; the dialog shows
// the state and hands it the user's clicks and choices.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class Tdm;
class las_import_dialog_state;

class TLASOvImportDlg : public QDialog {
    Q_OBJECT
public:
    TLASOvImportDlg(QWidget* owner, Tdm& data);
    ~TLASOvImportDlg() override;

    las_import_dialog_state& state() { return *state_; }
    void LASNameEdChange(const QString& name);
    void OKBtnClick();
    void BackBtnClick();
    void UpdateControls();
    void ReportBtnClick();
    // The right-click menu entry of a number edit ("Get <label> from the
    // database."), empty when there is nothing to get; GetEditVal copies
    // the borehole's value into the edit.
    std::string edtContextEntry(QLineEdit* edit);
    void GetEditVal(QLineEdit* edit);
    // The report's rows: Name, Units, Min and Max of every curve row as
    // the grid shows them.
    std::vector<std::vector<std::string>> report_rows() const;

    QStackedWidget* pages = nullptr;
    QLineEdit* LASNameEd = nullptr;
    QToolButton* browseBtn = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblWrap = nullptr;
    QTableWidget* HeaderGrd = nullptr;
    QTableWidget* CurveGrd = nullptr;
    QPushButton *btnSelectAll = nullptr, *btnUnselectAll = nullptr;
    QPushButton *SelectAllBtn = nullptr, *UnselectAllBtn = nullptr;
    QPushButton *ReportBtn = nullptr, *MinMaxBtn = nullptr;
    QCheckBox* IgnoreNullCb = nullptr;
    QLabel* NullLbl = nullptr;
    QCheckBox* FilterCb = nullptr;
    QLineEdit *MaxEd = nullptr, *MinEd = nullptr;
    QCheckBox* ConvertCb = nullptr;
    QRadioButton *FtMetersRb = nullptr, *MetersFtRb = nullptr, *CustomRb = nullptr;
    QLineEdit* CustomEd = nullptr;
    QCheckBox* NullValuesCb = nullptr;
    QLineEdit* NullReplaceEd = nullptr;
    QComboBox* cbxName = nullptr;
    QLineEdit *edtEasting = nullptr, *edtNorthing = nullptr, *edtElevation = nullptr, *edtTotalDepth = nullptr;
    QCheckBox* FormatCommentsCb = nullptr;
    QPushButton *BackBtn = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill_header_grid();
    void fill_curve_grid();
    // The marks and targets shown again after a toggle or a mapping; the
    // other cells keep what the user typed into them.
    void update_header_marks();
    void update_curve_marks();
    void header_clicked(int row, int column);
    void curve_clicked(int row, int column);
    void read_options();
    void show_options();
    std::unique_ptr<las_import_dialog_state> state_;
};

// The Borehole Manager's LAS action: the dialog over the data module,
// shown modally; true when it wrote a borehole.
bool show_las_import_dialog(QWidget* owner, Tdm& data);
// Hands the dialog to boreholemanager_hooks().
void install_las_import_dialog();
