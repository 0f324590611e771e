#pragma once
// The LAS bulk importer form TfrmLasBulkImporter ("LAS Bulk Curve
// Importer"), its list of unprocessed files TfrmErr and the scan list
// TfrmScan ("List of files"). The form runs the bulk import and the
// folder scan that boreholemanager_hooks() hands it, with a status monitor
// of its own over its gauge and status panel.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;
class TStatusMonitor;
class db_connection;
class label_status_panel;
class bar_status_gauge;

class TfrmLasBulkImporter : public QDialog {
    Q_OBJECT
public:
    TfrmLasBulkImporter(QWidget* owner, db_connection* connection, const std::string& folder);
    ~TfrmLasBulkImporter() override;

    void ChkIfReady();
    void btnImportClick();
    void btnListFilesClick();
    std::vector<std::string> curve_lines() const;

    QLineEdit* edtLasDir = nullptr;
    QToolButton* btnBrowse = nullptr;
    QPlainTextEdit* memCurves = nullptr;
    QRadioButton* rbWellName = nullptr;
    QRadioButton* rbApiNumber = nullptr;
    QCheckBox* cbAddWells = nullptr;
    QCheckBox* cbAddCurves = nullptr;
    QCheckBox* cbListCurves = nullptr;
    QPushButton* btnListFiles = nullptr;
    QPushButton* btnImport = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QLabel* pnlStatus = nullptr;

private:
    void set_running(bool running);
    db_connection* connection_;
    std::unique_ptr<label_status_panel> panel_;
    std::unique_ptr<bar_status_gauge> gauge_;
    std::unique_ptr<TStatusMonitor> monitor_;
};

// "Unprocessed LAS Files": the messages of a bulk import.
class TfrmErr : public QDialog {
    Q_OBJECT
public:
    TfrmErr(QWidget* owner, const std::vector<std::string>& lines);
    QPlainTextEdit* mem = nullptr;
};

// "List of files": the scan list; Ctrl+C copies every row.
class TfrmScan : public QDialog {
    Q_OBJECT
public:
    TfrmScan(QWidget* owner, const std::vector<std::vector<std::string>>& rows);
    void cmdCopyAllExecute();
    QTableWidget* sg1 = nullptr;
    QAction* cmdCopyAll = nullptr;
};

// The Borehole Manager's bulk-LAS action: the form over the connection,
// the folder preset, shown modally. Its result.
int show_las_bulk_importer(QWidget* owner, db_connection& connection, const std::string& folder);
