/*
 * Collects the choices for a borehole text file import and then runs it with the project database
 * closed. The dialog loads its defaults from the settings store, fills in table files found beside
 * the chosen files, and on OK writes the choices back to the store. import_bh_files hands only the
 * file names and the connection string to the Data Converter form; the other choices leave the
 * dialog through the settings. The database must be closed before the dialog shows and is
 * refreshed after both windows are gone.
 */
#include "boreholemanager/ui/bh_file_import_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "boreholedb/data_module.h"
#include "boreholemanager/project_maintenance.h"
#include "boreholemanager/ui/data_converter_form.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "widgets/editor_platform.h"

namespace fs = std::filesystem;

namespace {

// Asks for files in one of three ways, tried in order: the hook if the program has set one,
// nothing at all in batch mode, where no dialog may wait for a user, and otherwise Qt's own
// dialog. Callers take an empty result as cancelled.
std::vector<std::string> choose_files(const std::string& title, const std::string& filter, const std::string& folder,
                                      bool multiple, const std::string& file)
{
    if (const auto& choose = boreholemanager_hooks().choose_open_files) return choose(title, filter, folder, multiple, file);
    if (batch_mode) return {};
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title), QString::fromStdString(folder));
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    QStringList filters;
    const QStringList parts = QString::fromStdString(filter).split('|');
    // The filter is a list of "description|pattern" pairs, and Qt reads the pattern from the
    // parentheses in the description, so only the even parts are kept. "OV Tables
    // (*.tab)|*.tab|Text Files (*.txt)|*.txt" splits into four parts, of which 0 and 2 are used. A
    // last part without a partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
    dialog.setNameFilters(filters);
    if (!file.empty()) dialog.selectFile(QString::fromStdString(file));
    if (dialog.exec() != QDialog::Accepted) return {};
    std::vector<std::string> out;
    for (const QString& f : dialog.selectedFiles()) out.push_back(f.toStdString());
    return out;
}

} // namespace

TdlgBHFileImport::TdlgBHFileImport(QWidget* parent) : QDialog(parent)
{
    setObjectName("dlgBHFileImport");
    setWindowTitle("Import Orvane 2002/2004 BH Files");
    auto* layout = new QVBoxLayout(this);
    lbxBhFiles = new QListWidget(this);
    lbxBhFiles->setObjectName("lbxBhFiles");
    layout->addWidget(lbxBhFiles, 1);
    btnChooseBH = new QPushButton("Choose BH Files", this);
    btnChooseBH->setObjectName("btnChooseBH");
    layout->addWidget(btnChooseBH, 0, Qt::AlignLeft);

    auto* tables = new QGridLayout;
    // The edit and the button are taken as references to the member pointers, so the lambda sets
    // edtLithFile, btnPickLith and the others itself.
    auto add_table_row = [&](int row, const char* caption, QLineEdit*& edit, const char* edit_name, QToolButton*& pick,
                             const char* pick_name) {
        tables->addWidget(new QLabel(caption, this), row, 0);
        edit = new QLineEdit(this);
        edit->setObjectName(edit_name);
        tables->addWidget(edit, row, 1);
        pick = new QToolButton(this);
        pick->setObjectName(pick_name);
        pick->setText("...");
        tables->addWidget(pick, row, 2);
    };
    add_table_row(0, "Lithology Table:", edtLithFile, "edtLithFile", btnPickLith, "btnPickLith");
    add_table_row(1, "Stratigraphy Table:", edtStratFile, "edtStratFile", btnPickStrat, "btnPickStrat");
    layout->addLayout(tables);

    cbxImportDimensions = new QCheckBox("Import Project Dimensions", this);
    cbxImportDimensions->setObjectName("cbxImportDimensions");
    layout->addWidget(cbxImportDimensions);

    // The doubled ampersand shows as a single one; one alone would mark a shortcut key.
    auto* negatives = new QGroupBox("Negative I-Data && P-Data Values", this);
    auto* negative_layout = new QHBoxLayout(negatives);
    rbInclude = new QRadioButton("Include", negatives);
    rbInclude->setObjectName("rbInclude");
    rbDiscard = new QRadioButton("Discard", negatives);
    rbDiscard->setObjectName("rbDiscard");
    rbReplace = new QRadioButton("Replace", negatives);
    rbReplace->setObjectName("rbReplace");
    lblNewValue = new QLabel("New Value", negatives);
    lblNewValue->setObjectName("lblNewValue");
    edtNewValue = new QLineEdit(negatives);
    edtNewValue->setObjectName("edtNewValue");
    for (QWidget* w : std::initializer_list<QWidget*>{rbInclude, rbDiscard, rbReplace, lblNewValue, edtNewValue})
        negative_layout->addWidget(w);
    layout->addWidget(negatives);
    // Moving the choice toggles two buttons, the old one off and the new one on, so the handler
    // runs twice. It only reads the present state, which makes the repeat harmless.
    for (QRadioButton* rb : {rbInclude, rbDiscard, rbReplace})
        connect(rb, &QRadioButton::toggled, this, [this] { rbNegValClick(); });

    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton("OK", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    btnHelp = new QPushButton("Help", this);
    btnHelp->setObjectName("btnHelp");
    for (QPushButton* b : {btnOk, btnCancel, btnHelp}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(btnChooseBH, &QPushButton::clicked, this, [this] { btnChooseBHClick(); });
    connect(btnPickLith, &QToolButton::clicked, this, [this] { btnPickLithClick(); });
    connect(btnPickStrat, &QToolButton::clicked, this, [this] { btnPickStratClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it sets values in widgets created above and relies on them all being
    // there.
    FormCreate();
}

// Loads the starting state from the settings store. Without a store the dimensions are imported,
// negative values are included and the replacement is 0.
void TdlgBHFileImport::FormCreate()
{
    folder_.clear();
    cbxImportDimensions->setChecked(settings_store ? settings_store->read_bool("BM_EXCHANGE", "BH_IMPORT_DIMENSIONS", true)
                                                   : true);
    const int behaviour = settings_store ? settings_store->read_integer("GENERAL", "NEGATIVE_BEHAVIOR", 0) : 0;
    // The stored codes are 0 for Include, 1 for Discard and 2 for Replace, the same that
    // btnOkClick writes. Another number leaves all three buttons unchecked.
    QRadioButton* checked = behaviour == 0 ? rbInclude : behaviour == 1 ? rbDiscard : behaviour == 2 ? rbReplace : nullptr;
    if (checked) checked->setChecked(true);
    // Called directly because a button that does not change state sends no signal, and the new
    // value edit must match the choice from the start.
    rbNegValClick();
    const double replacement = settings_store ? settings_store->read_float("GENERAL", "NEGATIVE_REPLACEMENT", 0) : 0;
    edtNewValue->setText(QString::fromStdString(format_real_significant(15, replacement)));
}

void TdlgBHFileImport::fill_table_edits(const std::string& folder)
{
    std::error_code ec;
    const std::pair<QLineEdit*, const char*> tables[] = {{edtLithFile, "/Lithology.tab"},
                                                         {edtStratFile, "/Stratigraphy.tab"}};
    for (const auto& [edit, name] : tables) {
        const std::string file = folder + name;
        // A table the user has already named is never overwritten; only an empty edit takes the
        // file found in the folder.
        if (edit->text().isEmpty() && fs::exists(file, ec)) edit->setText(QString::fromStdString(file));
    }
}

void TdlgBHFileImport::btnChooseBHClick()
{
    const std::vector<std::string> files =
        choose_files("Choose Borehole Files", "Borehole files (*.bh)|*.bh", initial_folder_, true, "");
    // Cancelling the choice keeps the previous list, table names and folder.
    if (files.empty()) return;
    lbxBhFiles->clear();
    // The folder of the first file, with its separator, is the prefix cut from the names.
    // "/data/a.bh" gives the folder "/data/" and the list entry "a.bh"; a file from elsewhere
    // keeps its full name.
    std::string folder = fs::path(files.front()).parent_path().string() + "/";
    for (const std::string& f : files)
        lbxBhFiles->addItem(QString::fromStdString(f.compare(0, folder.size(), folder) == 0 ? f.substr(folder.size()) : f));
    // The separator is removed again because fill_table_edits adds its own, and folder_ is kept
    // without one.
    folder.pop_back();
    fill_table_edits(folder);
    folder_ = folder;
    // Runs after the table edits were filled, so the focus lands on the first table still missing,
    // or on OK when both are named.
    if (!edtLithFile->text().isEmpty() && !edtStratFile->text().isEmpty())
        btnOk->setFocus();
    else if (!edtLithFile->text().isEmpty())
        edtStratFile->setFocus();
    else
        edtLithFile->setFocus();
}

// Picking one table also fills the other from the same folder if its edit is empty. The chosen
// name is set first, so that fill_table_edits finds this edit occupied and leaves it alone.
void TdlgBHFileImport::pick_table(QLineEdit* edit, const std::string& title)
{
    const std::vector<std::string> files =
        choose_files(title, "OV Tables (*.tab)|*.tab|Text Files (*.txt)|*.txt|All Files (*.*)|*.*", initial_folder_,
                     false, edit->text().toStdString());
    if (files.empty()) return;
    edit->setText(QString::fromStdString(files.front()));
    fill_table_edits(fs::path(files.front()).parent_path().string());
}

void TdlgBHFileImport::btnPickLithClick() { pick_table(edtLithFile, "Choose Lithology File"); }

void TdlgBHFileImport::btnPickStratClick() { pick_table(edtStratFile, "Choose Stratigraphy File"); }

void TdlgBHFileImport::btnOkClick()
{
    if (lbxBhFiles->count() == 0) {
        message_box(dialog_kind::error, "No Boreholes were selected.");
        btnChooseBH->setFocus();
        return;
    }
    // The table names, the folder, the dimensions switch and the treatment of negative values are
    // passed on through the settings only, so they have to be written before the dialog is
    // accepted.
    if (settings_store) {
        settings_store->write_string("TABLES", "LITHOLOGY_TABLE", edtLithFile->text().toStdString());
        settings_store->write_string("TABLES", "STRATIGRAPHY_TABLE", edtStratFile->text().toStdString());
        settings_store->write_string("BM_EXCHANGE", "BH_IMPORT_FOLDER", folder_);
        settings_store->write_bool("BM_EXCHANGE", "BH_IMPORT_DIMENSIONS", cbxImportDimensions->isChecked());
        settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR",
                                      rbInclude->isChecked() ? 0 : rbDiscard->isChecked() ? 1 : 2);
        // A replacement text that is not a number falls back to 0. The value is stored even when
        // Replace is not chosen.
        settings_store->write_float("GENERAL", "NEGATIVE_REPLACEMENT",
                                    str_to_real_def(edtNewValue->text().toStdString(), 0));
    }
    accept();
}

void TdlgBHFileImport::rbNegValClick()
{
    // The new value matters only for Replace, so its edit and label are disabled for the other two
    // choices.
    const bool replace = rbReplace->isChecked();
    edtNewValue->setEnabled(replace);
    lblNewValue->setEnabled(replace);
}

std::vector<std::string> TdlgBHFileImport::file_names() const
{
    std::vector<std::string> names;
    // Gives the entries as they are shown: relative to folder() for files in that folder, and full
    // paths for the rest.
    for (int i = 0; i < lbxBhFiles->count(); ++i) names.push_back(lbxBhFiles->item(i)->text().toStdString());
    return names;
}

void import_bh_files()
{
    // The connection is closed before the dialog opens, not just before the import, so each way
    // out of the block below has to reach RefreshDatabase.
    if (dm) dm->CloseDatabase();
    bool imported = false;
    {
        // Both windows live in this inner block, so they are destroyed before the database is
        // refreshed.
        TfrmLoad form;
        TdlgBHFileImport dialog;
        dialog.set_initial_folder(project_folder());
        if (run_modal_form(dialog) == QDialog::Accepted) {
            form.file_list = dialog.file_names();
            // The lambda refers to the local form, which is valid because the form runs modally
            // and outlives its own button handler.
            form.set_button_handler([&form] { form.OkButtonTImportBHClick(); });
            form.connection_string = dm ? dm->ConnectionString() : std::string();
            form.run_modal();
            // Set once the form has run, whatever came of the import; only a cancelled dialog
            // leaves it false.
            imported = true;
        }
    }
    if (dm) dm->RefreshDatabase();
    // Asked with the project open again, so that a scan of the dimensions
    // form reads the boreholes that came in.
    if (imported) offer_project_dimension_update();
}
