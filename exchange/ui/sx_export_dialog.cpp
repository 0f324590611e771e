/*
 * Builds the export settings form in code, turns its choices into the fields of a TSxDatWriter and
 * runs that writer when OK is pressed. The radio groups carry numeric ids, and those ids, not the
 * captions, are what btnOkClick reads. The folder in edtPath decides whether the bitmap choice is
 * open to the user, and it is checked again when the field loses focus or a folder has been
 * browsed. The dialog is reached through a hook of the Borehole Manager that has to be installed
 * first.
 */
#include "exchange/ui/sx_export_dialog.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "boreholemanager/project_maintenance.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/status.h"
#include "core/ui/help_viewer.h"
#include "exchange/sx_dat_writer.h"
#include "widgets/editor_platform.h"
#include "widgets/folder_picker.h"
#include "widgets/numeric_edits.h"

namespace {

// Strips trailing slashes so that two spellings of a folder compare equal: "/a/b//" becomes
// "/a/b". The size test keeps a lone "/" as the root folder.
std::string sx_dialog_folder(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The ids follow the order of the captions from 0, so reordering a list changes what btnOkClick
// exports. The list must not be empty, because button 0 is checked at the end. The box owns the
// button group and the buttons.
QGroupBox* radio_group(QWidget* parent, QVBoxLayout* layout, const char* name, const char* caption,
                       std::initializer_list<const char*> items, QButtonGroup*& group)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto* inner = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    int id = 0;
    for (const char* item : items) {
        auto* b = new QRadioButton(item, box);
        inner->addWidget(b);
        group->addButton(b, id++);
    }
    group->button(0)->setChecked(true);
    layout->addWidget(box);
    return box;
}

} // namespace

TdlgSxExport::TdlgSxExport(QWidget* owner) : QDialog(owner)
{
    setObjectName("dlgSxExport");
    setWindowTitle("Strivex Export");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Directory to Save Strivex Dat files:", this));
    auto* path_row = new QHBoxLayout;
    edtPath = new QLineEdit(this);
    edtPath->setObjectName("edtPath");
    edtPath->setToolTip("Location for the new project");
    // Loss of focus is seen through eventFilter, which then calls edtPathExit.
    edtPath->installEventFilter(this);
    sbtnName = new QToolButton(this);
    sbtnName->setObjectName("sbtnName");
    sbtnName->setText("...");
    sbtnName->setToolTip("Select a directory");
    path_row->addWidget(edtPath);
    path_row->addWidget(sbtnName);
    layout->addLayout(path_row);
    rgBoreholeData = radio_group(this, layout, "rgBoreholeData", "Borehole Data to Export",
                                 {"Current Borehole only", "Enabled Boreholes", "All Boreholes"}, BoreholeDataItems);
    rgBoreholeData->setToolTip("What borehole data to copy to the new project");
    rgBitmapLink = radio_group(this, layout, "rgBitmapLink", "Bitmap disposition",
                               {"Copy Bitmaps to the new location", "Link to Bitmaps in their current location"},
                               BitmapLinkItems);
    // Starts disabled because FormCreate fills in the project folder, and setting the text in code
    // sends no focus event that would check it.
    rgBitmapLink->setEnabled(false);
    rgFractureField = radio_group(this, layout, "rgFractureField", "Fracture Field for Value",
                                  {"None", "Radius", "Aperture"}, FractureFieldItems);
    auto* end_row = new QHBoxLayout;
    end_row->addWidget(new QLabel("End-of-Text Character", this));
    edtEndTextChar = new QLineEdit("^", this);
    edtEndTextChar->setObjectName("edtEndTextChar");
    edtEndTextChar->setMaxLength(1);
    end_row->addWidget(edtEndTextChar);
    layout->addLayout(end_row);
    auto* size_row = new QHBoxLayout;
    size_row->addWidget(new QLabel("Default Symbol Size", this));
    edtSymbolSize = new TRealEdit(this);
    edtSymbolSize->setObjectName("edtSymbolSize");
    edtSymbolSize->setAlignment(Qt::AlignRight);
    edtSymbolSize->SetValue("0.5");
    size_row->addWidget(edtSymbolSize);
    layout->addLayout(size_row);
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
    connect(sbtnName, &QToolButton::clicked, this, [this] { sbtnNameClick(); });
    // accept() stands after the catch, so the dialog closes after an export that raised as well,
    // once the message has been read.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        try {
            btnOkClick();
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
        }
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] { show_help_topic("bm_2_sx.htm"); });
    FormCreate();
}

void TdlgSxExport::FormCreate() { edtPath->setText(QString::fromStdString(sx_dialog_folder(project_folder()))); }

// The event is passed on to the base class in every case, so the line edit still handles its own
// loss of focus.
bool TdlgSxExport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtPath && event->type() == QEvent::FocusOut) edtPathExit();
    return QDialog::eventFilter(watched, event);
}

void TdlgSxExport::sbtnNameClick()
{
    std::string folder = edtPath->text().toStdString();
    browse_for_folder("Project Folder", folder);
    edtPath->setText(QString::fromStdString(folder));
    // Setting the text in code does not go through eventFilter, so the bitmap choice is brought up
    // to date by hand.
    edtPathExit();
    show();
}

void TdlgSxExport::edtPathExit()
{
    const std::string path = sx_dialog_folder(edtPath->text().trimmed().toStdString());
    rgBitmapLink->setEnabled(path != sx_dialog_folder(project_folder()));
}

void TdlgSxExport::btnOkClick()
{
    TSxDatWriter writer;
    // checkedId() is -1 when no button is checked; max turns that into 0, "None". Radius gives 1
    // and Aperture 2.
    writer.fracture_field = static_cast<uint8_t>(std::max(0, FractureFieldItems->checkedId()));
    // Only id 1, the link choice, turns copying off, so a disabled group left at its first button
    // still means copy.
    writer.copy_bitmaps = BitmapLinkItems->checkedId() != 1;
    const int scope = BoreholeDataItems->checkedId();
    double size = 0.5;
    // Text that is not a number leaves the writer's own symbol size in place.
    if (try_str_to_real(edtSymbolSize->Value(), size)) writer.symbol_size = size;
    const std::string end = edtEndTextChar->text().toStdString();
    writer.end_of_text = end.empty() ? '^' : end.front();
    writer.SetFolder(edtPath->text().toStdString());
    // Blocks input to the form while the export runs.
    setEnabled(false);
    // The form comes back and the status line is cleared also when the
    // export raises.
    struct enable_again {
        // Declared after the writer, so it is destroyed first, and when an exception leaves this
        // method the form is enabled again before the handler in the constructor shows its
        // message.
        QWidget* w;
        ~enable_again()
        {
            w->setEnabled(true);
            status_done();
        }
    } again{this};
    // A failure has been told through the program's context.
    (void)writer.Export(scope >= 0 && scope <= 2 ? scope : 0);
}

void install_sx_export_dialog()
{
    // The owner passed by the caller is not used. The dialog lives on the stack, so run_modal_form
    // must not return before the user is finished with it.
    boreholemanager_hooks().sx_export_dialog = [](QWidget*) {
        TdlgSxExport dialog(nullptr);
        run_modal_form(dialog);
    };
}
