#pragma once
// "DBF Export" and "DBF Import": the utilities datasheet to and from a
// dBase table, thin views over dbf_export_state and dbf_import_state
// (datasheet/dbase_exchange.h).
#include <QDialog>

#include "datasheet/dbase_exchange.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

class TDBFExportFrm : public QDialog {
public:
    explicit TDBFExportFrm(datasheet_grid& grid, QWidget* parent = nullptr);

    void FormShow();
    void FormClose();
    void BrowseButtonClick();
    void OKBtnClick();
    dbf_export_state& state() { return state_; }
    // True once OK's table could not be written (the dialog has closed).
    bool failed() const { return failed_; }

    QLineEdit* FileName;
    QPushButton* BrowseButton;
    QListWidget* FieldList;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

private:
    dbf_export_state state_;
    bool failed_ = false;
};

class TDbfImportFrm : public QDialog {
public:
    explicit TDbfImportFrm(datasheet_grid& grid, QWidget* parent = nullptr);

    void FormShow();
    void FormClose();
    void FileNameClick();
    void ScanButtonClick();
    void AllBtnClick();
    void NoneBtnClick();
    void OKBtnClick();
    // The file whose fields Scan lists (what FileNameClick chooses).
    void set_file(const std::string& file);
    dbf_import_state& state() { return state_; }

    QPushButton* FileName;
    QPushButton* ScanButton;
    QTreeWidget* FieldList;
    QPushButton* AllBtn;
    QPushButton* NoneBtn;
    QCheckBox* Template;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

private:
    void read_checks();
    dbf_import_state state_;
};

// GU_2_DBF and DBF_2_GU: the dialog over the grid, shown modally. The
// export is false when its table could not be written. The import cannot
// fail once its table is read: a table that cannot be read is told at
// Scan, and the dialog stays open.
bool run_dbf_export(datasheet_grid& grid);
void run_dbf_import(datasheet_grid& grid);

// Makes the two dialogs the routines of GU_2_DBF and DBF_2_GU, and the
// save dialog that of GU_2_XLS.
void register_dbf_exchange_forms();
