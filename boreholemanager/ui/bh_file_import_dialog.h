#pragma once
// "Import Orvane 2002/2004 BH Files" (TdlgBHFileImport): the borehole
// text files to import, the lithology and stratigraphy tables loaded
// first, the project dimensions switch and what happens to negative
// I-Data and P-Data values. import_bh_files shows it and runs the import
// in the Data Converter form.
#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

class TdlgBHFileImport : public QDialog {
    Q_OBJECT
public:
    explicit TdlgBHFileImport(QWidget* parent = nullptr);
    void FormCreate();
    void btnChooseBHClick();
    void btnPickLithClick();
    void btnPickStratClick();
    // Refuses an empty list; otherwise writes the settings and accepts.
    void btnOkClick();
    void rbNegValClick();
    // Puts folder + "/Lithology.tab" and "/Stratigraphy.tab" into the
    // table edits that are empty, when those files exist.
    void fill_table_edits(const std::string& folder);
    // The names of the list box, relative to folder().
    std::vector<std::string> file_names() const;
    const std::string& folder() const { return folder_; }
    // The open dialog's initial folder.
    void set_initial_folder(const std::string& folder) { initial_folder_ = folder; }

    QListWidget* lbxBhFiles = nullptr;
    QPushButton* btnChooseBH = nullptr;
    QLineEdit* edtLithFile = nullptr;
    QToolButton* btnPickLith = nullptr;
    QLineEdit* edtStratFile = nullptr;
    QToolButton* btnPickStrat = nullptr;
    QCheckBox* cbxImportDimensions = nullptr;
    QRadioButton *rbInclude = nullptr, *rbDiscard = nullptr, *rbReplace = nullptr;
    QLabel* lblNewValue = nullptr;
    QLineEdit* edtNewValue = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

private:
    void pick_table(QLineEdit* edit, const std::string& title);
    std::string folder_;
    std::string initial_folder_;
};

// Disconnects the project database, shows the dialog and on OK runs the
// import of the chosen files in the Data Converter form; the database is
// refreshed on every path, Cancel included.
void import_bh_files();
