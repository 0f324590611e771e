#pragma once
// The dialogs of the project commands: "Create New Project" (TdlgNewDB),
// which asks for the new project's folder and what to carry over from the
// current project, and "Restore Database Backup" (TdlgRestore), which
// lists the project's backups.
#include <QDialog>

#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

// The save dialog of the Borehole Manager's file commands (title, filter
// "description|patterns|...", default extension, initial folder); the
// chosen file, empty when cancelled. boreholemanager_hooks() may answer
// in its place.
std::string bm_choose_save_file(const std::string& title, const std::string& filter, const std::string& extension,
                                const std::string& folder);

class TdlgNewDB : public QDialog {
    Q_OBJECT
public:
    explicit TdlgNewDB(QWidget* parent = nullptr);
    void FormCreate();
    void sbtnNameClick();
    // Refuses an empty folder and the current project's folder (the
    // focus goes back to edtName and the dialog stays); else accepts.
    void btnOKClick();
    // "Enabled " or "All" check every box.
    void rgBoreholeDataClick();
    // 0 "None", 1 "Enabled ", 2 "All".
    int borehole_data() const;
    // The check box of that object name.
    QCheckBox* check_box(const std::string& name) const;

    QLineEdit* edtName = nullptr;
    QToolButton* sbtnName = nullptr;
    QCheckBox *chkLith = nullptr, *chkStrat = nullptr, *chkInterval = nullptr, *chkPoint = nullptr,
              *chkHydroStrat = nullptr, *chkWellConst = nullptr;
    QRadioButton* rgBoreholeData[3] = {nullptr, nullptr, nullptr};
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
};

class TdlgRestore : public QDialog {
    Q_OBJECT
public:
    TdlgRestore(const std::vector<std::string>& names, QWidget* parent = nullptr);
    // Selects the last item (the highest number).
    void FormShow();
    // With no item selected warns and keeps the dialog open.
    void btnOkClick();
    std::string selected() const;

    QListWidget* lbxFiles = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
