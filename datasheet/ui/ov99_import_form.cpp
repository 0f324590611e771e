/*
 * Lets the user match datasheet columns to borehole fields and returns the choice as one
 * ov99_selection. The caller supplies the column lists and the preselected indexes; the
 * constructor turns them into drop-downs and a check list, and selection() reads them back as
 * texts and mode numbers. OK passes that selection to the import state, which can refuse it with a
 * warning and so keep the dialog open. The lithology menu works on the load module at once, before
 * OK. Registration at the end plugs the file chooser, this dialog and a text prompt into the
 * import routine.
 */
#include "datasheet/ui/ov99_import_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "commands/program_routines.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/ui/help_viewer.h"
#include "core/ui/widget_helpers.h"
#include "exchange/load_data_module.h"
#include "exchange/ov99_well_writer.h"
#include "exchange/routine_ids.h"
#include "widgets/dialog_buttons.h"
#include "widgets/editor_platform.h"

namespace {

QComboBox* ov99_combo(QWidget* parent, const char* name, const std::vector<std::string>& items, int selected)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
    // An index past the end becomes -1, as when 3 is asked for in a list of 3 items. The call is
    // needed even then, because Qt makes the first added item current, and a column nobody picked
    // would look chosen.
    combo->setCurrentIndex(selected < static_cast<int>(items.size()) ? selected : -1);
    return combo;
}

QComboBox* ov99_mode_combo(QWidget* parent, const char* name)
{
    // The order of these texts matters: selection() passes on the index, so Elevation is 0,
    // PositiveDepth 1 and NegativeDepth 2.
    return ov99_combo(parent, name, {"Elevation", "PositiveDepth", "NegativeDepth"}, 0);
}

// A row of a caption, a drop-down and its depth mode.
QWidget* ov99_pair(QWidget* parent, QComboBox* first, QComboBox* second)
{
    // The two boxes arrive as children of the group box, and the layout moves them under this row
    // widget. They share the width two to one, in favour of the column name.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first, 2);
    layout->addWidget(second, 1);
    return row;
}

// With nothing selected the current text is empty, so an unmatched column reaches the import as an
// empty name.
std::string ov99_text(const QComboBox* combo) { return combo->currentText().toStdString(); }

std::string ov99_project_file(const std::string& name)
{
    std::string folder = project_folder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

} // namespace

TOV99ImportFrm::TOV99ImportFrm(ov99_import_state& state, TdmLoad& module, const ov99_lists& lists, QWidget* parent)
    : QDialog(parent), state_(state), module_(module)
{
    setObjectName("OV99ImportFrm");
    setWindowTitle("Select Columns to Import");
    auto* main = new QVBoxLayout(this);
    auto* pages = new QHBoxLayout;
    main->addLayout(pages);

    auto* location = new QGroupBox("Location", this);
    auto* loc = new QFormLayout(location);
    BHNameCmb = ov99_combo(location, "BHNameCmb", lists.text_columns, lists.name);
    EastingCmb = ov99_combo(location, "EastingCmb", lists.text_columns, lists.easting);
    NorthingCmb = ov99_combo(location, "NorthingCmb", lists.text_columns, lists.northing);
    ElevCmb = ov99_combo(location, "ElevCmb", lists.text_columns, lists.elevation);
    TDCmb = ov99_combo(location, "TDCmb", lists.text_columns, lists.total_depth);
    TDDepthCmb = ov99_mode_combo(location, "TDDepthCmb");
    SymbCmb = ov99_combo(location, "SymbCmb", lists.symbol_columns, lists.symbol);
    DecPlacesEd = new QSpinBox(location);
    DecPlacesEd->setObjectName("DecPlacesEd");
    // The spin box holds typed values within this range, so selection() needs no check of its own
    // for the decimals.
    DecPlacesEd->setRange(0, 10);
    DecPlacesEd->setValue(2);
    loc->addRow("Borehole Name", BHNameCmb);
    loc->addRow("Easting", EastingCmb);
    loc->addRow("Northing", NorthingCmb);
    loc->addRow("Elevation", ElevCmb);
    loc->addRow("Total Depth", ov99_pair(location, TDCmb, TDDepthCmb));
    loc->addRow("Symbol", SymbCmb);
    loc->addRow("Depth Decimals", DecPlacesEd);
    pages->addWidget(location);

    auto* down = new QGroupBox("Down Hole Data", this);
    auto* dh = new QFormLayout(down);
    LithCmb = ov99_combo(down, "LithCmb", lists.file_columns, lists.lithology);
    LithDepthCmb = ov99_mode_combo(down, "LithDepthCmb");
    GeoChemCmb = ov99_combo(down, "GeoChemCmb", lists.file_columns, lists.geochem);
    ChemDepthCmb = ov99_mode_combo(down, "ChemDepthCmb");
    GeoPhysicsCmb = ov99_combo(down, "GeoPhysicsCmb", lists.file_columns, lists.geophys);
    PhysDepthCmb = ov99_mode_combo(down, "PhysDepthCmb");
    ZoneCmb = ov99_combo(down, "ZoneCmb", lists.file_columns, lists.zone);
    ZoneDepthCmb = ov99_mode_combo(down, "ZoneDepthCmb");
    dh->addRow("Lithology", ov99_pair(down, LithCmb, LithDepthCmb));
    dh->addRow("GeoChemistry", ov99_pair(down, GeoChemCmb, ChemDepthCmb));
    dh->addRow("GeoPhysics", ov99_pair(down, GeoPhysicsCmb, PhysDepthCmb));
    dh->addRow("Zone", ov99_pair(down, ZoneCmb, ZoneDepthCmb));
    btnImportLitho = new QPushButton("Import Lithology", down);
    btnImportLitho->setObjectName("btnImportLitho");
    // The menu belongs to the dialog and is opened from the button's click handler below; each
    // entry catches its own errors.
    pmImportLitho = new QMenu(this);
    pmImportLitho->setObjectName("pmImportLitho");
    pmImportLitho->addAction("From a Quenmark database", this, [this] { ImportFromDatabase(); });
    pmImportLitho->addAction("From a Quenmark Tab file", this, [this] { ImportFromTab(); });
    pmImportLitho->addAction("From a Strivex Key file", this, [this] { ImportFromKeyFile(); });
    dh->addRow(btnImportLitho);
    pages->addWidget(down);

    auto* strat = new QGroupBox("Stratigraphy", this);
    auto* st = new QVBoxLayout(strat);
    StratClb = new QListWidget(strat);
    StratClb->setObjectName("StratClb");
    // The flags run parallel to the front of text_columns, so strat_checked must not be longer
    // than that list. With flags {true, false}, the first column is ticked and the second is
    // offered unticked.
    for (size_t i = 0; i < lists.strat_checked.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(lists.text_columns[i]), StratClb);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(lists.strat_checked[i] ? Qt::Checked : Qt::Unchecked);
    }
    st->addWidget(StratClb);
    // The box carries no text of its own; the explanation, which runs over several lines, is a
    // separate label beside it, and a click on that label does not toggle the box.
    IncludeBlankCb = new QCheckBox(strat);
    IncludeBlankCb->setObjectName("IncludeBlankCb");
    IncludeBlankCb->setChecked(true);
    IncludeBlankText = new QLabel("Include stratigraphy without depths.\r\n\r\nCheck to show formations pinching\r\n"
                                  "out between wells.\r\n\r\nUncheck to show formations\r\npinched out at the well.",
                                  strat);
    auto* blank = new QHBoxLayout;
    blank->addWidget(IncludeBlankCb, 0, Qt::AlignTop);
    blank->addWidget(IncludeBlankText, 1);
    st->addLayout(blank);
    pages->addWidget(strat);

    const dialog_button_row buttons = add_dialog_buttons(this, main, "&OK");
    btnOK = buttons.ok;
    btnOK->setObjectName("btnOK");
    btnCancel = buttons.cancel;
    btnCancel->setObjectName("btnCancel");
    btnHelp = new QPushButton("&Help", this);
    btnHelp->setObjectName("btnHelp");
    buttons.row->addWidget(btnHelp);

    // The dialog is accepted only when btnOKClick finds nothing to warn about, so a refused
    // selection stays on screen for correction.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (btnOKClick()) accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] { show_help_topic("ov99_2_bm.htm"); });
    connect(btnImportLitho, &QPushButton::clicked, this, [this] {
        // The menu opens at the button's lower left corner: for a button 25 pixels high, the point
        // (0, 25) is converted to screen coordinates. popup returns at once, and the chosen action
        // runs later.
        pmImportLitho->popup(btnImportLitho->mapToGlobal(QPoint(0, btnImportLitho->height())));
    });
}

ov99_selection TOV99ImportFrm::selection() const
{
    // Reads only the widgets, so it serves both the check on OK and the caller after the dialog
    // has closed, as long as the form still exists.
    ov99_selection s;
    s.name = ov99_text(BHNameCmb);
    s.easting = ov99_text(EastingCmb);
    s.northing = ov99_text(NorthingCmb);
    s.elevation = ov99_text(ElevCmb);
    s.total_depth = ov99_text(TDCmb);
    s.symbol = ov99_text(SymbCmb);
    s.lithology = ov99_text(LithCmb);
    s.zone = ov99_text(ZoneCmb);
    s.geochem = ov99_text(GeoChemCmb);
    s.geophys = ov99_text(GeoPhysicsCmb);
    // Ticked units are collected in list order, which is the order of the datasheet columns, and
    // named by their column text.
    for (int i = 0; i < StratClb->count(); ++i)
        if (StratClb->item(i)->checkState() == Qt::Checked) s.strat_units.push_back(StratClb->item(i)->text().toStdString());
    // A drop-down without a current item reports -1; the clamp turns that into 0, the Elevation
    // mode.
    s.total_depth_mode = std::max(0, TDDepthCmb->currentIndex());
    s.lithology_mode = std::max(0, LithDepthCmb->currentIndex());
    s.geochem_mode = std::max(0, ChemDepthCmb->currentIndex());
    s.geophys_mode = std::max(0, PhysDepthCmb->currentIndex());
    s.zone_mode = std::max(0, ZoneDepthCmb->currentIndex());
    s.depth_decimals = DecPlacesEd->value();
    s.include_blank = IncludeBlankCb->isChecked();
    return s;
}

bool TOV99ImportFrm::btnOKClick()
{
    // An empty text means the state accepts the selection; any other text is the warning to show.
    const std::string warning = state_.btnOKClick(selection());
    if (warning.empty()) return true;
    message_box(dialog_kind::warning, warning);
    return false;
}

void TOV99ImportFrm::ImportFromDatabase()
{
    // The import runs inside a Qt slot, and an exception must not escape into the event loop, so
    // it ends here as a message and the dialog stays usable.
    try {
        module_.ImportTypesFromDatabase("LithType", load_type_table::lith);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
}

void TOV99ImportFrm::ImportFromTab()
{
    const std::string file =
        exchange_choose_open_file("Choose Lithology File", "OV Tables (*.tab)|*.tab|Text Files (*.txt)|*.txt|All Files (*.*)|*.*",
                                  project_folder(), "Keywords.tab");
    // An empty name means no file was chosen, which is no error: the method leaves without a
    // message.
    if (file.empty()) return;
    try {
        module_.ImportTypesFromTab(file, load_type_table::lith, true);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
}

void TOV99ImportFrm::ImportFromKeyFile()
{
    const std::string file = exchange_choose_open_file(
        "Choose Lithology File", "Strivex Key Word (*.key)|*.key|*.txt|All Files (*.*)|*.*", project_folder(),
        "Lithology.key");
    // As with the tab file, no choice ends the command quietly, and only a real import can reach
    // the error message below.
    if (file.empty()) return;
    try {
        module_.ImportTypesFromKeyFile(file, load_type_table::lith);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
}

void register_ov99_import_form()
{
    // The routine itself holds no user interface; it is given these two steps as callbacks, so
    // run_ov99_import decides when the file is asked for and when the dialog appears.
    register_routine(routine::import_ov99_data, [](const ov99_options& options, run_context& context) {
        ov99_run_steps steps;
        steps.choose_file = [](std::string& file) {
            return choose_input_file(file, "Datasheet of the Older Version", "atd");
        };
        steps.show_dialog = [](ov99_import_state& state, TdmLoad& module, const ov99_lists& lists,
                               ov99_selection& selection) {
            // The form lives on the stack for the whole modal run, so its widgets can still be
            // read after it has closed.
            TOV99ImportFrm form(state, module, lists, QApplication::activeWindow());
            if (run_modal_form(form) != QDialog::Accepted) return false;
            // The caller's selection is written only on acceptance; after Cancel it keeps what it
            // held.
            selection = form.selection();
            return true;
        };
        return run_ov99_import(steps, options, context);
    });
    // A prompt installed earlier is kept; this one only fills an empty hook.
    if (!ov99_import_hooks().input_query)
        ov99_import_hooks().input_query = [](const std::string& caption, const std::string& prompt, std::string& text) {
            bool ok = false;
            const QString answer =
                QInputDialog::getText(QApplication::activeWindow(), QString::fromStdString(caption),
                                      QString::fromStdString(prompt), QLineEdit::Normal, QString::fromStdString(text), &ok);
            // On Cancel getText returns an empty string, so ok must be tested before the caller's
            // text is overwritten. An empty entry confirmed with OK does count: text becomes empty
            // and the result is true.
            if (ok) text = answer.toStdString();
            return ok;
        };
}
