/*
 * Asks for the folder and contents of a new project, and in a second dialog for the backup to
 * restore. Neither dialog creates or restores anything: the choices stay in the widgets and the
 * caller reads them after accept(). In TdlgNewDB the borehole data choice drives the check boxes,
 * since taking boreholes along forces every type and name table to be copied too. TdlgRestore
 * sorts the names it is given and preselects the last one each time it is shown.
 */
#include "boreholemanager/ui/new_database_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "boreholemanager/project_maintenance.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "widgets/folder_picker.h"

namespace {

// The object name given here is what TdlgNewDB::check_box searches for, so a renamed box can no
// longer be found under its old name.
QCheckBox* make_check(QWidget* parent, QLayout* layout, const char* name, const char* caption, const char* hint,
                      bool checked)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setToolTip(hint);
    box->setChecked(checked);
    layout->addWidget(box);
    return box;
}

QPushButton* make_button(QWidget* parent, QLayout* layout, const char* name, const char* caption, const char* hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    layout->addWidget(b);
    return b;
}

} // namespace

TdlgNewDB::TdlgNewDB(QWidget* parent) : QDialog(parent)
{
    setObjectName("dlgNewDB");
    setWindowTitle("Create New Project");
    auto* layout = new QVBoxLayout(this);
    auto* name_row = new QHBoxLayout;
    name_row->addWidget(new QLabel("Name", this));
    edtName = new QLineEdit(this);
    edtName->setObjectName("edtName");
    edtName->setToolTip("Location for the new project");
    name_row->addWidget(edtName, 1);
    sbtnName = new QToolButton(this);
    sbtnName->setObjectName("sbtnName");
    sbtnName->setText("...");
    sbtnName->setToolTip("Select a directory");
    name_row->addWidget(sbtnName);
    layout->addLayout(name_row);

    layout->addWidget(new QLabel("Include data from current project for:", this));
    chkLith = make_check(this, layout, "chkLith", "Lithology Types", "Copy the Lithology type table", true);
    chkStrat = make_check(this, layout, "chkStrat", "Stratigraphy Types", "Copy the Stratigraphy type table", true);
    chkInterval = make_check(this, layout, "chkInterval", "Interval Names", "Copy the Interval data names", true);
    chkPoint = make_check(this, layout, "chkPoint", "Point Names", "Copy the Point data names", true);
    chkHydroStrat = make_check(this, layout, "chkHydroStrat", "HydroStratigraphy Types",
                               "Copy the Hydro Stratigraphy type table", false);
    // Hidden, so the user cannot tick it. It starts unchecked, and rgBoreholeDataClick checks it
    // along with the others.
    chkHydroStrat->setVisible(false);
    chkWellConst = make_check(this, layout, "chkWellConst", "Well Construction Types",
                              "Copy the Well Construction material type table", true);

    auto* group = new QGroupBox("Borehole Data", this);
    group->setObjectName("rgBoreholeData");
    group->setToolTip("What borehole data to copy to the new project");
    auto* group_layout = new QVBoxLayout(group);
    const char* items[] = {"None", "Enabled ", "All"};
    // The index of a button is the value borehole_data() returns, so the order of the captions
    // matters.
    for (int i = 0; i < 3; ++i) {
        rgBoreholeData[i] = new QRadioButton(items[i], group);
        rgBoreholeData[i]->setObjectName(QString("rgBoreholeData%1").arg(i));
        group_layout->addWidget(rgBoreholeData[i]);
        // Changing the choice toggles two buttons, the old one off and the new one on; testing
        // "on" runs the handler once, for the new choice.
        connect(rgBoreholeData[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) rgBoreholeDataClick();
        });
    }
    // Fires the handler connected above, which returns at once for 0, so the initial check marks
    // stay as set.
    rgBoreholeData[0]->setChecked(true);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    btnOK = make_button(this, buttons, "btnOK", "OK", "Begin the process of creating of a new project");
    btnOK->setDefault(true);
    btnCancel = make_button(this, buttons, "btnCancel", "Cancel", "Cancel and close");
    btnHelp = make_button(this, buttons, "btnHelp", "Help", "Help creating a new project");
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbtnName, &QToolButton::clicked, this, [this] { sbtnNameClick(); });
    // Comes last because it writes to edtName, which must exist by then.
    FormCreate();
}

// Starts with the current project's folder, the one btnOKClick compares against, so the user edits
// a nearby path instead of typing a whole one.
void TdlgNewDB::FormCreate() { edtName->setText(QString::fromStdString(project_folder())); }

void TdlgNewDB::sbtnNameClick()
{
    // The folder goes in as the starting point and comes back in the same variable; whatever it
    // holds afterwards is written to the edit.
    std::string folder = edtName->text().toStdString();
    browse_for_folder("Project Folder", folder);
    edtName->setText(QString::fromStdString(folder));
    // Brings the dialog back to the front after the folder picker has closed.
    raise();
    activateWindow();
}

void TdlgNewDB::btnOKClick()
{
    const std::string folder = edtName->text().trimmed().toStdString();
    // Stays null when the folder is acceptable. The empty case is tested first, so the comparison
    // with the current project gets a non-empty folder.
    const char* refusal = nullptr;
    if (folder.empty())
        refusal = "You must choose a project folder.";
    else if (same_project_folder(folder, project_folder()))
        refusal = "You must choose a new project folder.";
    if (refusal) {
        message_box(dialog_kind::warning, refusal);
        edtName->setFocus();
        return;
    }
    // Applied once more because a box can be unticked after the radio button was chosen. With
    // "All" selected and chkLith cleared by hand, OK checks chkLith again before accepting.
    rgBoreholeDataClick();
    accept();
}

void TdlgNewDB::rgBoreholeDataClick()
{
    // "None" leaves the boxes alone: going from "All" back to "None" keeps them checked, and the
    // user may then clear them one by one.
    if (borehole_data() == 0) return;
    for (QCheckBox* box : {chkLith, chkStrat, chkInterval, chkPoint, chkHydroStrat, chkWellConst}) box->setChecked(true);
}

int TdlgNewDB::borehole_data() const
{
    for (int i = 0; i < 3; ++i)
        if (rgBoreholeData[i]->isChecked()) return i;
    // No button checked counts as "None".
    return 0;
}

QCheckBox* TdlgNewDB::check_box(const std::string& name) const
{
    // Gives null when no check box has that name.
    return findChild<QCheckBox*>(QString::fromStdString(name));
}

// The names are shown as passed in, and selected() returns the text of one of them.
TdlgRestore::TdlgRestore(const std::vector<std::string>& names, QWidget* parent) : QDialog(parent)
{
    setObjectName("dlgRestore");
    setWindowTitle("Restore Database Backup");
    setFixedWidth(324);
    setMinimumHeight(190);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Choose the backup database to restore:", this));
    lbxFiles = new QListWidget(this);
    lbxFiles->setObjectName("lbxFiles");
    // Sorted by text; the order decides which backup FormShow preselects, as it takes the last
    // row.
    lbxFiles->setSortingEnabled(true);
    for (const std::string& n : names) lbxFiles->addItem(QString::fromStdString(n));
    lbxFiles->sortItems();
    layout->addWidget(lbxFiles, 1);
    auto* buttons = new QHBoxLayout;
    btnOk = make_button(this, buttons, "btnOk", "OK", "");
    btnOk->setDefault(true);
    btnCancel = make_button(this, buttons, "btnCancel", "Cancel", "");
    btnHelp = make_button(this, buttons, "btnHelp", "Help", "");
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click takes the same path as OK, including its check for a selection.
    connect(lbxFiles, &QListWidget::itemDoubleClicked, this, [this] { btnOkClick(); });
}

// The preselection is made on showing rather than in the constructor, so it is renewed each time
// the dialog appears.
void TdlgRestore::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TdlgRestore::FormShow()
{
    if (lbxFiles->count() > 0) lbxFiles->setCurrentRow(lbxFiles->count() - 1);
}

void TdlgRestore::btnOkClick()
{
    // Both tests are needed: an empty list has no current item, and Ctrl+click can deselect an
    // item that remains the current one.
    if (!lbxFiles->currentItem() || !lbxFiles->currentItem()->isSelected()) {
        message_box(dialog_kind::warning, "Please select a file to restore.\rThe largest number should be the most recent.");
        return;
    }
    accept();
}

std::string TdlgRestore::selected() const
{
    // Goes by the current item alone; btnOkClick has made sure it is also selected when the dialog
    // was accepted. Empty when there is none.
    return lbxFiles->currentItem() ? lbxFiles->currentItem()->text().toStdString() : std::string();
}
