/*
 * Leads the user through four pages, files, template and keywords, mapping, and run, and then
 * feeds the choices to one TSXImporter that lives as long as the wizard. SetPage is the hub: it
 * switches the page, fills the mapping page from the template when that page is entered, and lets
 * UpdateButtons decide whether Next is open. The mapping is kept in the widgets themselves, as
 * cell texts, check marks and combo indexes, until RunImport reads them back. The count of added
 * boreholes decides the dialog result, whichever way the wizard is closed.
 */
#include "exchange/ui/sx_import_wizard.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "boreholedb/data_module.h"
#include "boreholedb/db_sheets.h"
#include "boreholemanager/data_checks.h"
#include "boreholemanager/frame_rules.h"
#include "boreholemanager/project_maintenance.h"
#include "commands/program_routines.h"
#include "core/globals.h"
#include "core/run_context.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/ui/help_viewer.h"
#include "exchange/load_data_module.h"
#include "exchange/routine_ids.h"
#include "exchange/sx_importer.h"
#include "plotfile/symbol_library.h"
#include "widgets/editor_platform.h"

namespace {

// Used for both the label and the pixmap drawn into it, so the picture fills the label without
// scaling.
constexpr int sx_symbol_image_size = 32;

// The open dialog of existing files; the filter is "description|patterns"
// pairs separated by "|".
std::vector<std::string> sx_choose_files(const std::string& title, const std::string& filter,
                                         const std::string& folder, bool multiple, const char* extension)
{
    // An installed hook replaces the Qt dialog completely, and its answer is returned as it is.
    if (const auto& choose = boreholemanager_hooks().choose_open_files) return choose(title, filter, folder, multiple, "");
    // No window may wait for a user in a batch run, so the answer is the same as for a cancelled
    // dialog: an empty list.
    if (batch_mode) return {};
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title), QString::fromStdString(folder));
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(extension);
    QStringList filters;
    const QStringList parts = QString::fromStdString(filter).split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted) return {};
    std::vector<std::string> out;
    for (const QString& f : dialog.selectedFiles()) out.push_back(f.toStdString());
    return out;
}

// The error_code overload keeps a bad path from throwing; the answer is then false. A folder also
// gives false.
bool sx_file_exists(const std::string& file)
{
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

// Both headers are hidden because row 0 of the grid holds the headings, so data rows start at 1.
// Cells cannot be typed into; their values come from the drop-down laid over them.
QTableWidget* sx_grid(QWidget* parent, const char* name, int rows)
{
    auto* grid = new QTableWidget(rows, 2, parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

// The combo is a child of the viewport, so the cell rectangle from visualItemRect can be used as
// its geometry without conversion. "None" takes index 0, which makes the first entity index 1, the
// same number as the first data row of the grid.
QComboBox* sx_drop_down(QTableWidget* grid, const char* name)
{
    auto* combo = new QComboBox(grid->viewport());
    combo->setObjectName(name);
    combo->addItem("None");
    combo->hide();
    return combo;
}

// MatchFixedString compares the whole text without regard to case, which agrees with same_text_ci
// in the overload for lists.
bool sx_list_has(QComboBox* combo, const std::string& name)
{
    return combo->findText(QString::fromStdString(name), Qt::MatchFixedString) >= 0;
}

bool sx_list_has(QListWidget* list, const std::string& name)
{
    for (int i = 0; i < list->count(); ++i)
        if (same_text_ci(list->item(i)->text().toStdString(), name)) return true;
    return false;
}

// A name already listed is left alone, so filling the page a second time neither doubles it nor
// resets its check mark. A new name starts checked, that is, selected for import.
void sx_add_checked(QListWidget* list, const std::string& name)
{
    if (sx_list_has(list, name)) return;
    auto* item = new QListWidgetItem(QString::fromStdString(name), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
}

// The index of a page is the order in which it is added. SetPage and UpdateButtons work with these
// indexes, so the four wizard pages must be created in the order 0 to 3.
QWidget* sx_page(QTabWidget* tabs, const char* name, const char* caption)
{
    auto* page = new QWidget(tabs);
    page->setObjectName(name);
    tabs->addTab(page, caption);
    return page;
}

} // namespace

// The order matters: first the widgets, then the fixed cell texts, then the connections, and
// FormShow at the end, which uses all of them.
TSX2BHWizFrm::TSX2BHWizFrm(QWidget* owner) : QDialog(owner), importer_(std::make_unique<TSXImporter>())
{
    setObjectName("SX2BHWizFrm");
    setWindowTitle("Strivex Import");
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    auto* titles = new QVBoxLayout(Panel1);
    MainTitleLbl = new QLabel(Panel1);
    MainTitleLbl->setObjectName("MainTitleLbl");
    QFont bold = MainTitleLbl->font();
    bold.setBold(true);
    MainTitleLbl->setFont(bold);
    SecondaryTitleLbl = new QLabel(Panel1);
    SecondaryTitleLbl->setObjectName("SecondaryTitleLbl");
    titles->addWidget(MainTitleLbl);
    titles->addWidget(SecondaryTitleLbl);
    layout->addWidget(Panel1);

    WizardPC = new QTabWidget(this);
    WizardPC->setObjectName("WizardPC");
    // With the tabs hidden the user moves by Back and Next, which go through SetPage and so keep
    // titles and buttons in step with the page.
    WizardPC->tabBar()->hide();
    layout->addWidget(WizardPC);

    // The files.
    InputTs = sx_page(WizardPC, "InputTs", "Input");
    {
        auto* row = new QHBoxLayout(InputTs);
        FilesLb = new QListWidget(InputTs);
        FilesLb->setObjectName("FilesLb");
        row->addWidget(FilesLb);
        auto* buttons = new QVBoxLayout;
        SelectBtn = new QPushButton("&Select", InputTs);
        SelectBtn->setObjectName("SelectBtn");
        ClearBtn = new QPushButton("&Remove Checked", InputTs);
        ClearBtn->setObjectName("ClearBtn");
        SelectAllBtn = new QPushButton("&Check All", InputTs);
        SelectAllBtn->setObjectName("SelectAllBtn");
        for (QPushButton* b : {SelectBtn, ClearBtn, SelectAllBtn}) buttons->addWidget(b);
        buttons->addStretch();
        row->addLayout(buttons);
    }
    // The template and keyword files.
    TemplateTS = sx_page(WizardPC, "TemplateTS", "Template");
    {
        auto* column = new QVBoxLayout(TemplateTS);
        // The edit and button arguments are references to the members, so the lambda sets the
        // members themselves while it builds the row.
        auto file_row = [&](const char* caption, const char* edit_name, const char* button_name, QLineEdit*& edit,
                            QToolButton*& button) {
            column->addWidget(new QLabel(caption, TemplateTS));
            auto* row = new QHBoxLayout;
            edit = new QLineEdit(TemplateTS);
            edit->setObjectName(edit_name);
            // The path is set by SetTemplateFile or SetKeywordFile after a choice, not by typing.
            edit->setReadOnly(true);
            button = new QToolButton(TemplateTS);
            button->setObjectName(button_name);
            button->setText("...");
            row->addWidget(edit);
            row->addWidget(button);
            column->addLayout(row);
        };
        file_row("Data Template (*.dat)", "TemplateEd", "TemplateBtn", TemplateEd, TemplateBtn);
        file_row("Strivex Keywords (*.key)", "KeywordEd", "KeywordBtn", KeywordEd, KeywordBtn);
        column->addStretch();
    }
    // The mapping.
    ConfigureTs = sx_page(WizardPC, "ConfigureTs", "Configure");
    {
        auto* column = new QVBoxLayout(ConfigureTs);
        ImportPC = new QTabWidget(ConfigureTs);
        ImportPC->setObjectName("ImportPC");
        column->addWidget(ImportPC);

        QWidget* location = sx_page(ImportPC, "LocationTs", "&Location");
        auto* loc = new QVBoxLayout(location);
        auto* coordinates = new QGroupBox("Coordinate Type", location);
        auto* cl = new QVBoxLayout(coordinates);
        CartesanRb = new QRadioButton("Cartesan Coordinates (meters, feet, etc.)", coordinates);
        CartesanRb->setObjectName("CartesanRb");
        // Checked before the signals are connected, so the longitude/latitude message cannot
        // appear while the form is being built.
        CartesanRb->setChecked(true);
        LLRb = new QRadioButton("Longitude/Latitude", coordinates);
        LLRb->setObjectName("LLRb");
        cl->addWidget(CartesanRb);
        cl->addWidget(LLRb);
        loc->addWidget(coordinates);
        auto* symbol_box = new QGroupBox("Borehole Symbol", location);
        auto* sl = new QVBoxLayout(symbol_box);
        SymbolImage = new QLabel(symbol_box);
        SymbolImage->setObjectName("SymbolImage");
        SymbolImage->setFixedSize(sx_symbol_image_size, sx_symbol_image_size);
        // A QLabel has no click signal, so eventFilter watches for the mouse release instead.
        SymbolImage->installEventFilter(this);
        sl->addWidget(SymbolImage);
        loc->addWidget(symbol_box);
        auto* edit_text = new QGroupBox("Edit-Text", location);
        auto* el = new QVBoxLayout(edit_text);
        ETIgnoreRb = new QRadioButton("&Ignore", edit_text);
        ETIgnoreRb->setObjectName("ETIgnoreRb");
        ETCommentsRb = new QRadioButton("&Add to Comments", edit_text);
        ETCommentsRb->setObjectName("ETCommentsRb");
        ETMapRb = new QRadioButton("&Map to Optional Fields", edit_text);
        ETMapRb->setObjectName("ETMapRb");
        for (QRadioButton* rb : {ETIgnoreRb, ETCommentsRb, ETMapRb}) el->addWidget(rb);
        // Starts with the heading row alone; FillConfigurePages adds one row for each edit-text
        // entity of the template.
        ETGrid = sx_grid(edit_text, "ETGrid", 1);
        el->addWidget(ETGrid);
        // Placed on the viewport for the same reason as the other drop-downs, but without items
        // here, because FormShow fills it with the location fields.
        cbxFields = new QComboBox(ETGrid->viewport());
        cbxFields->setObjectName("cbxFields");
        cbxFields->hide();
        loc->addWidget(edit_text);

        QWidget* survey = sx_page(ImportPC, "SurveyTs", "S&urvey");
        auto* sv = new QVBoxLayout(survey);
        SrvHorzRb = new QRadioButton("Dip from Horizontal - No Conversion Needed", survey);
        SrvHorzRb->setObjectName("SrvHorzRb");
        SrvHorzRb->setToolTip("e.g. Vertically down equals -90");
        SrvHorzRb->setChecked(true);
        SrvVertRb = new QRadioButton("Dip from Vertical - Convert to Dip from Horizontal", survey);
        SrvVertRb->setObjectName("SrvVertRb");
        SrvVertRb->setToolTip("e.g. Vertically down = 0");
        sv->addWidget(SrvHorzRb);
        sv->addWidget(SrvVertRb);
        sv->addStretch();

        QWidget* lith = sx_page(ImportPC, "LithTs", "&Lithology/Stratigraphy");
        auto* ll = new QVBoxLayout(lith);
        ll->addWidget(new QLabel("Lithology", lith));
        LithCmb = new QComboBox(lith);
        LithCmb->setObjectName("LithCmb");
        // Index 0 stands for no lithology; RunImport selects an entity only for an index above 0.
        // The stratigraphy combo follows the same rule.
        LithCmb->addItem("None");
        ll->addWidget(LithCmb);
        ll->addWidget(new QLabel("Stratigraphy", lith));
        StratCmb = new QComboBox(lith);
        StratCmb->setObjectName("StratCmb");
        StratCmb->addItem("None");
        ll->addWidget(StratCmb);
        ll->addWidget(new QLabel("Description Terminator", lith));
        TermEd = new QLineEdit("^", lith);
        TermEd->setObjectName("TermEd");
        TermEd->setMaxLength(1);
        ll->addWidget(TermEd);
        ll->addStretch();

        QWidget* idata = sx_page(ImportPC, "IDataTs", "&I-Data");
        // One heading row and 25 tracks, so the row number is the track number that RunImport
        // hands to the importer.
        GeoChemGrd = sx_grid(idata, "GeoChemGrd", 26);
        (new QVBoxLayout(idata))->addWidget(GeoChemGrd);
        GeoChemCmb = sx_drop_down(GeoChemGrd, "GeoChemCmb");
        QWidget* pdata = sx_page(ImportPC, "PDataTs", "&P-Data");
        GeoPhysGrd = sx_grid(pdata, "GeoPhysGrd", 26);
        (new QVBoxLayout(pdata))->addWidget(GeoPhysGrd);
        GeoPhysCmb = sx_drop_down(GeoPhysGrd, "GeoPhysCmb");
        // Returns the list so that the three pages differ only in names and caption. The items
        // come later, from FillConfigurePages.
        auto list_page = [&](const char* page_name, const char* caption, const char* list_name) {
            QWidget* page = sx_page(ImportPC, page_name, caption);
            auto* list = new QListWidget(page);
            list->setObjectName(list_name);
            (new QVBoxLayout(page))->addWidget(list);
            return list;
        };
        SymbolClb = list_page("SymbolsTs", "&Symbols", "SymbolClb");
        TextClb = list_page("TextTs", "&Text", "TextClb");
        BitmapClb = list_page("BitmapsTs", "&Bitmaps", "BitmapClb");
        QWidget* tadpoles = sx_page(ImportPC, "TadpolesTs", "Ta&dpoles");
        // The heading, then row 1 for fractures and row 2 for vectors. RunImport reads these two
        // rows by number.
        TadpoleGrd = sx_grid(tadpoles, "TadpoleGrd", 3);
        TadpoleGrd->setToolTip("Export to Fractures or Vectors");
        (new QVBoxLayout(tadpoles))->addWidget(TadpoleGrd);
        TadpoleCmb = sx_drop_down(TadpoleGrd, "TadpoleCmb");
    }
    // The run.
    CreateTs = sx_page(WizardPC, "CreateTs", "Create");
    {
        auto* column = new QVBoxLayout(CreateTs);
        column->addWidget(new QLabel("Status", CreateTs));
        StatusMem = new QPlainTextEdit(CreateTs);
        StatusMem->setObjectName("StatusMem");
        StatusMem->setReadOnly(true);
        column->addWidget(StatusMem);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BackBtn = new QPushButton("< &Back", this);
    BackBtn->setObjectName("BackBtn");
    NextBtn = new QPushButton("&Next >", this);
    NextBtn->setObjectName("NextBtn");
    CloseBtn = new QPushButton("Cancel", this);
    CloseBtn->setObjectName("CloseBtn");
    BitBtn2 = new QPushButton("Help", this);
    BitBtn2->setObjectName("BitBtn2");
    for (QPushButton* b : {BackBtn, NextBtn, CloseBtn, BitBtn2}) buttons->addWidget(b);
    layout->addLayout(buttons);

    // FormCreate: the grid headings and the importer's status lines.
    set_cell(GeoChemGrd, 0, 0, "Track");
    set_cell(GeoChemGrd, 0, 1, "Entity");
    set_cell(GeoPhysGrd, 0, 0, "Track");
    set_cell(GeoPhysGrd, 0, 1, "Entity");
    // Only the captions of the tracks are written here. The entity cells get their items in
    // FillConfigurePages, which also puts "None" in the rows left over.
    for (int r = 1; r <= 25; ++r) {
        set_cell(GeoChemGrd, r, 0, "Track " + std::to_string(r));
        set_cell(GeoPhysGrd, r, 0, "Track " + std::to_string(r));
    }
    set_cell(TadpoleGrd, 0, 0, "Page");
    set_cell(TadpoleGrd, 0, 1, "Entity");
    set_cell(TadpoleGrd, 1, 0, "Fractures");
    set_cell(TadpoleGrd, 1, 1, "None");
    set_cell(TadpoleGrd, 2, 0, "Vectors");
    set_cell(TadpoleGrd, 2, 1, "None");
    // Capturing this is sound because the wizard owns the importer, so the callback goes away
    // together with the form.
    importer_->status = [this](const std::string& text) { AddStatus(text); };

    connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtnClick(); });
    connect(BackBtn, &QPushButton::clicked, this, [this] { BackBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [] { show_help_topic("strivex_import.htm"); });
    connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] { ClearBtnClick(); });
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { SelectAllBtnClick(); });
    connect(TemplateBtn, &QToolButton::clicked, this, [this] { TemplateBtnClick(); });
    connect(KeywordBtn, &QToolButton::clicked, this, [this] { KeywordBtnClick(); });
    for (QTableWidget* grid : {GeoChemGrd, GeoPhysGrd, TadpoleGrd}) {
        // The grid is captured along with the form, so one pair of handlers serves all three
        // grids.
        connect(grid, &QTableWidget::cellClicked, this, [this, grid](int r, int c) { GridSelectCell(grid, r, c); });
        QComboBox* combo = drop_down_of(grid);
        // activated is sent for a choice by the user, not for setCurrentIndex in code, so
        // GridSelectCell can preset the combo without ending the edit at once. It is also sent
        // when the same item is picked again, which lets the combo hide in that case too.
        connect(combo, &QComboBox::activated, this, [this, grid] { DropDownExit(grid); });
    }
    // The column is ignored: a click on the entity name opens the field list just as a click on
    // the field does.
    connect(ETGrid, &QTableWidget::cellClicked, this, [this](int r, int) { ETGridSelectRow(r); });
    connect(cbxFields, &QComboBox::activated, this,
            [this](int index) { cbxFieldsChange(cbxFields->itemText(index).toStdString()); });
    // A change of choice toggles two buttons and so calls ETRadioClick twice. That method reads
    // the state of ETMapRb anew, so the result does not depend on the order of the two calls.
    for (QRadioButton* rb : {ETIgnoreRb, ETCommentsRb, ETMapRb})
        connect(rb, &QRadioButton::toggled, this, [this] { ETRadioClick(); });
    // toggled also fires when the button is switched off; the message belongs to switching it on.
    connect(LLRb, &QRadioButton::toggled, this, [this](bool on) {
        if (on) LLRbClick();
    });
    FormShow();
}

// Defaulted here, where TSXImporter is a complete type, since deleting it through the unique_ptr
// needs its full definition.
TSX2BHWizFrm::~TSX2BHWizFrm() = default;

// A cell that was never written has no item and reads as an empty string, which is not the same as
// "None" for the callers.
std::string TSX2BHWizFrm::cell_text(QTableWidget* grid, int row, int column) const
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// Creates the item on first use. The grid owns it from then on, so nothing here deletes it.
void TSX2BHWizFrm::set_cell(QTableWidget* grid, int row, int column, const std::string& text)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(QString::fromStdString(text));
}

// Any grid other than the two track grids gets TadpoleCmb, so this must not be called for ETGrid,
// whose drop-down is cbxFields.
QComboBox* TSX2BHWizFrm::drop_down_of(QTableWidget* grid) const
{
    return grid == GeoChemGrd ? GeoChemCmb : grid == GeoPhysGrd ? GeoPhysCmb : TadpoleCmb;
}

void TSX2BHWizFrm::FormShow()
{
    DrawSymbol();
    cbxFields->clear();
    cbxFields->addItem("None");
    // These location fields are not offered as targets for edit-text. The comparison ignores case,
    // so the spelling in the field definitions need not match this list exactly.
    static const char* const fixed[] = {"Easting", "Northing", "Latitude", "Longitude",
                                        "TotalDepth", "Elevation", "Name", "Enabled"};
    for (const location_field_definition& f : location_field_definitions()) {
        // Fields that are hidden or cannot be edited are left out as well.
        if (!f.IsDisplayed || !f.IsEditable) continue;
        bool skip = false;
        for (const char* name : fixed) skip = skip || same_text_ci(f.FieldName, name);
        if (!skip) cbxFields->addItem(QString::fromStdString(f.FieldName));
    }
    cbxFields->hide();
    ETIgnoreRb->setChecked(true);
    set_cell(ETGrid, 0, 0, "Edit-Text");
    set_cell(ETGrid, 0, 1, "Field");
    // Called directly too, because setChecked sends no signal when the button is already checked,
    // and the grid must be greyed in that case as well.
    ETRadioClick();
    SetPage(0);
}

// The import runs in the thread of the user interface, so without processEvents the lines would
// not be painted until it had finished.
void TSX2BHWizFrm::AddStatus(const std::string& text)
{
    StatusMem->appendPlainText(QString::fromStdString(text));
    QCoreApplication::processEvents();
}

// page must be 0 to 3, as it indexes the titles without a check. NextBtnClick starts the run at 3
// instead of going on, and BackBtnClick stops at 0, which keeps it in range.
void TSX2BHWizFrm::SetPage(int page)
{
    static const char* const titles[4][2] = {
        {"Select the Files to Import", "The Strivex files should have a similar format."},
        {"Select Strivex Template + Keyword Files", "The template and keywrod files should be represenattive of all the files."},
        {"Configure", "Map the Strivex data to the Borehole format."},
        {"Create", "Click on Finish to create the Orvane boreholes."},
    };
    // The page has to change before UpdateButtons is called below, because that method asks
    // WizardPC for the current page.
    WizardPC->setCurrentIndex(page);
    MainTitleLbl->setText(titles[page][0]);
    SecondaryTitleLbl->setText(titles[page][1]);
    NextBtn->setText(page == 3 ? "&Finish" : "&Next >");
    // Runs on every entry, also on the way back from the last page, so the filling code has to
    // cope with controls that already hold entries.
    if (page == 2) FillConfigurePages();
    UpdateButtons();
    // Comes after UpdateButtons, since a disabled button does not take the focus.
    if (page == 3) NextBtn->setFocus();
}

void TSX2BHWizFrm::UpdateButtons()
{
    switch (WizardPC->currentIndex()) {
    case 0:
        BackBtn->setEnabled(false);
        NextBtn->setEnabled(!files_.empty());
        // Being on the file page makes the template follow the file list again. With a.dat and
        // b.dat listed, the template page then proposes a.dat, even if another template was picked
        // on an earlier visit.
        template_default_ = true;
        break;
    case 1:
        // Done on every call until TemplateBtnClick clears the flag, so a caller that has set its
        // own template must clear the flag before it comes here.
        if (template_default_ && !files_.empty()) SetTemplateFile(files_.front());
        BackBtn->setEnabled(true);
        // Both files must exist on disk, because the next page loads the template straight away.
        NextBtn->setEnabled(sx_file_exists(template_file_) && sx_file_exists(keyword_file_));
        break;
    default:
        BackBtn->setEnabled(true);
        NextBtn->setEnabled(true);
        break;
    }
}

void TSX2BHWizFrm::NextBtnClick()
{
    const int page = WizardPC->currentIndex();
    // On the last page the button reads Finish and starts the import, which also closes the
    // wizard.
    if (page == 3) return RunImport();
    SetPage(page + 1);
}

void TSX2BHWizFrm::BackBtnClick()
{
    const int page = WizardPC->currentIndex();
    if (page > 0) SetPage(page - 1);
}

void TSX2BHWizFrm::CloseBtnClick() { done(boreholes_added_ > 0 ? Accepted : Rejected); }

// Escape and the close box of the window end here as well, through QDialog::reject. Once boreholes
// have been added the result is Accepted whatever was asked for, so the caller learns that the
// project has changed.
void TSX2BHWizFrm::done(int result) { QDialog::done(boreholes_added_ > 0 ? Accepted : result); }

// A file already listed is skipped, and case is ignored: after A.DAT, a.dat adds nothing. files_
// and FilesLb grow together and keep the same order. An empty list, as from a cancelled dialog,
// changes neither of them.
void TSX2BHWizFrm::AddFiles(const std::vector<std::string>& files)
{
    for (const std::string& f : files) {
        bool listed = false;
        for (const std::string& g : files_) listed = listed || same_text_ci(f, g);
        if (listed) continue;
        files_.push_back(f);
        auto* item = new QListWidgetItem(QString::fromStdString(f), FilesLb);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A check mark in this list selects a file for Remove Checked. It has no bearing on
        // whether the file is imported; RunImport passes on all of files_.
        item->setCheckState(Qt::Unchecked);
    }
    UpdateButtons();
}

void TSX2BHWizFrm::SelectBtnClick()
{
    AddFiles(sx_choose_files("Select Strivex Data Files", "Strivex Data (*.dat)|*.dat|All Files (*.*)|*.*", "", true, "dat"));
}

void TSX2BHWizFrm::ClearBtnClick()
{
    // Goes backwards so that taking a row out does not shift the rows still to be looked at.
    // takeItem gives up ownership, so the item has to be deleted here.
    for (int i = FilesLb->count() - 1; i >= 0; --i)
        if (FilesLb->item(i)->checkState() == Qt::Checked) delete FilesLb->takeItem(i);
    // files_ is built anew from what is left in the list, which keeps both in the same order. If
    // nothing is left, UpdateButtons closes Next.
    files_.clear();
    for (int i = 0; i < FilesLb->count(); ++i) files_.push_back(FilesLb->item(i)->text().toStdString());
    UpdateButtons();
}

void TSX2BHWizFrm::SelectAllBtnClick()
{
    for (int i = 0; i < FilesLb->count(); ++i) FilesLb->item(i)->setCheckState(Qt::Checked);
}

void TSX2BHWizFrm::SetTemplateFile(const std::string& file)
{
    TemplateEd->setText(QString::fromStdString(file));
    // Only a path that names an existing file becomes template_file_, the value FillConfigurePages
    // loads from.
    if (sx_file_exists(file)) template_file_ = file;
}

void TSX2BHWizFrm::SetKeywordFile(const std::string& file)
{
    KeywordEd->setText(QString::fromStdString(file));
    if (sx_file_exists(file)) keyword_file_ = file;
}

void TSX2BHWizFrm::TemplateBtnClick()
{
    // While no template is shown, the dialog opens in the folder of the first data file:
    // /data/a.dat gives /data. Otherwise the folder is left empty.
    const std::string folder = TemplateEd->text().isEmpty() && !files_.empty()
                                   ? std::filesystem::path(files_.front()).parent_path().string()
                                   : std::string();
    const std::vector<std::string> chosen = sx_choose_files(
        "Data Template (*.dat)", "Strivex Data|*.dat|Stratdraft Entity List (*.enm)|*.enm|All Files (*.*)|*.*", folder,
        false, "dat");
    if (chosen.empty()) return;
    // Must be cleared before UpdateButtons, which would otherwise put the first data file back
    // over the choice just made.
    template_default_ = false;
    SetTemplateFile(chosen.front());
    UpdateButtons();
}

// Works like TemplateBtnClick but has no default flag to clear, because UpdateButtons never
// proposes a keyword file.
void TSX2BHWizFrm::KeywordBtnClick()
{
    const std::string folder = KeywordEd->text().isEmpty() && !files_.empty()
                                   ? std::filesystem::path(files_.front()).parent_path().string()
                                   : std::string();
    const std::vector<std::string> chosen =
        sx_choose_files("Strivex Keywords (*.key)", "Keyword (*.key)|*.key|All Files (*.*)|*.*", folder, false, "key");
    if (chosen.empty()) return;
    SetKeywordFile(chosen.front());
    UpdateButtons();
}

void TSX2BHWizFrm::FillConfigurePages()
{
    try {
        // A template that cannot be loaded is reported, and the method ends before it touches any
        // of the mapping controls.
        importer_->LoadTemplate(template_file_);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return;
    }
    // Cuts the grid back to its heading, so the edit-text rows are built afresh. The other
    // controls keep their entries and rely on the duplicate checks below.
    ETGrid->setRowCount(1);
    for (const sx_entity& e : importer_->entities()) {
        const std::string& name = e.name;
        switch (e.kind) {
        case sx_line_kind::lith:
            // Both combos receive the same names in the same order, so looking in one of them is
            // enough.
            if (!sx_list_has(LithCmb, name)) {
                LithCmb->addItem(QString::fromStdString(name));
                StratCmb->addItem(QString::fromStdString(name));
            }
            break;
        case sx_line_kind::histogram:
        case sx_line_kind::curve: {
            // Histograms go to the I-Data page and curves to the P-Data page; the rest of the case
            // is the same for both.
            QComboBox* combo = e.kind == sx_line_kind::histogram ? GeoChemCmb : GeoPhysCmb;
            QTableWidget* grid = e.kind == sx_line_kind::histogram ? GeoChemGrd : GeoPhysGrd;
            if (sx_list_has(combo, name)) break;
            combo->addItem(QString::fromStdString(name));
            // The index of the new entry is also its row. The first entity makes the count 2 and
            // lands in row 1, Track 1; the 25th lands in row 25. A 26th would need row 26, which
            // the grid does not have, so it can be picked from the drop-down but is given no
            // track.
            if (combo->count() - 1 < grid->rowCount()) set_cell(grid, combo->count() - 1, 1, name);
            break;
        }
        case sx_line_kind::symbol_column: sx_add_checked(SymbolClb, name); break;
        case sx_line_kind::text_column: sx_add_checked(TextClb, name); break;
        case sx_line_kind::bitmap: sx_add_checked(BitmapClb, name); break;
        case sx_line_kind::edit_text: {
            // The new row index is the old row count: with the heading alone that is 1, the first
            // data row.
            const int row = ETGrid->rowCount();
            ETGrid->setRowCount(row + 1);
            set_cell(ETGrid, row, 0, name);
            set_cell(ETGrid, row, 1, "None");
            break;
        }
        case sx_line_kind::tadpole:
            if (sx_list_has(TadpoleCmb, name)) break;
            TadpoleCmb->addItem(QString::fromStdString(name));
            // The first tadpole entity is proposed for fractures in row 1 and the second for
            // vectors in row 2. Further ones appear only in the drop-down.
            if (TadpoleCmb->count() - 1 <= 2) set_cell(TadpoleGrd, TadpoleCmb->count() - 1, 1, name);
            break;
        default: break;
        }
    }
    // Proposes the first entity as lithology and the second as stratigraphy. With one entity,
    // stratigraphy stays at "None"; with no entity, both do.
    LithCmb->setCurrentIndex(LithCmb->count() > 1 ? 1 : 0);
    StratCmb->setCurrentIndex(StratCmb->count() > 2 ? 2 : 0);
    // The rows past the entities the drop-downs hold read "None".
    for (QTableWidget* grid : {GeoChemGrd, GeoPhysGrd}) {
        // With three entities the combo holds four entries, so rows 4 to 25 are reset. Together
        // with the rows written above, this gives each track an item in column 1, which
        // GridSelectCell needs to find the cell's rectangle.
        for (int r = drop_down_of(grid)->count(); r < grid->rowCount(); ++r) set_cell(grid, r, 1, "None");
        grid->setCurrentCell(1, 1);
    }
    ImportPC->setCurrentIndex(0);
}

void TSX2BHWizFrm::GridSelectCell(QTableWidget* grid, int row, int column)
{
    // Clicks on the heading row or on the caption column open nothing.
    if (row < 1 || column != 1) return;
    // DropDownExit writes to the current row of the grid, so that row must be the one the combo is
    // laid over.
    grid->setCurrentCell(row, column);
    QComboBox* combo = drop_down_of(grid);
    combo->setGeometry(grid->visualItemRect(grid->item(row, column)));
    const int index = combo->findText(QString::fromStdString(cell_text(grid, row, column)), Qt::MatchFixedString);
    // A text the combo does not know falls back to "None" at index 0.
    combo->setCurrentIndex(index >= 0 ? index : 0);
    combo->show();
    combo->setFocus();
}

void TSX2BHWizFrm::DropDownExit(QTableWidget* grid)
{
    QComboBox* combo = drop_down_of(grid);
    combo->hide();
    // The chosen text goes into the cell, and RunImport later reads it from there; the combo
    // itself holds no lasting state. Row 0 is guarded so that a heading is never overwritten.
    if (grid->currentRow() >= 1) set_cell(grid, grid->currentRow(), 1, combo->currentText().toStdString());
}

void TSX2BHWizFrm::ETGridSelectRow(int row)
{
    if (row < 1 || !ETGrid->isEnabled()) return;
    // Column 1 is made current whichever column was clicked, since cbxFieldsChange takes the row
    // to fill from the grid.
    ETGrid->setCurrentCell(row, 1);
    if (QTableWidgetItem* item = ETGrid->item(row, 1)) cbxFields->setGeometry(ETGrid->visualItemRect(item));
    const int index = cbxFields->findText(QString::fromStdString(cell_text(ETGrid, row, 1)), Qt::MatchFixedString);
    cbxFields->setCurrentIndex(index >= 0 ? index : 0);
    cbxFields->show();
}

// Keeps the rule that a location field is the target of at most one edit-text. If row 1 is mapped
// to a field and the same field is picked in row 2, a warning names the entity of row 1 and row 2
// keeps its old value. "None" may occur in any number of rows, and the current row is left out of
// the search so that its own field can be picked again.
void TSX2BHWizFrm::cbxFieldsChange(const std::string& field)
{
    const int current = ETGrid->currentRow();
    cbxFields->hide();
    if (current < 1) return;
    if (!same_text_ci(field, "None"))
        for (int r = 1; r < ETGrid->rowCount(); ++r)
            if (r != current && same_text_ci(cell_text(ETGrid, r, 1), field)) {
                message_box(dialog_kind::warning,
                            "The field [" + field + "] is already mapped to [" + cell_text(ETGrid, r, 0) + "].");
                return;
            }
    set_cell(ETGrid, current, 1, field);
}

// The grid is usable only while mapping is chosen. The text colour is set by hand to show this,
// and the cell texts stay, so switching away and back loses no mapping.
void TSX2BHWizFrm::ETRadioClick()
{
    const bool on = ETMapRb->isChecked();
    ETGrid->setEnabled(on);
    QPalette palette = ETGrid->palette();
    palette.setColor(QPalette::Text, on ? Qt::black : Qt::gray);
    ETGrid->setPalette(palette);
}

void TSX2BHWizFrm::LLRbClick()
{
    // The flag is cleared before the box opens, so the hint is given once and not at each later
    // change of the coordinate type.
    if (!ll_message_pending_) return;
    ll_message_pending_ = false;
    message_box(dialog_kind::information, "Convert your Longitude/Latitude data to meters or feet in Orvane.");
}

bool TSX2BHWizFrm::eventFilter(QObject* watched, QEvent* event)
{
    // The release is still passed on to the base class after the symbol dialog has closed.
    if (watched == SymbolImage && event->type() == QEvent::MouseButtonRelease) SymbolImageClick();
    return QDialog::eventFilter(watched, event);
}

void TSX2BHWizFrm::SymbolImageClick()
{
    std::string library = read_setting_string("TABLES", "SYMBOL_TABLE");
    // The symbol dialog of the plot window, handed down at start-up.
    const auto& pick = db_sheet_hooks().show_symbol_dialog;
    // The tests run from left to right: without a hook no dialog opens, and the library is stored
    // only if the dialog was confirmed and there is a settings store to write to.
    if (pick && pick(library, symbol_, colour_) && settings_store)
        settings_store->write_string("TABLES", "SYMBOL_TABLE", library);
    // Redrawn in every case, as the picture depends on the stored library as well as on symbol_
    // and colour_.
    DrawSymbol();
}

void TSX2BHWizFrm::DrawSymbol()
{
    QPixmap picture(sx_symbol_image_size, sx_symbol_image_size);
    // A new QPixmap has undefined contents, so it is filled before anything else; this white
    // square is what remains if no library is set.
    picture.fill(Qt::white);
    const std::string library = settings_store ? settings_store->read_string("TABLES", "SYMBOL_TABLE", "") : "";
    if (!library.empty()) {
        try {
            // The painter lives inside the try block so that it has finished with the pixmap, also
            // after an exception, before setPixmap uses it.
            QPainter canvas(&picture);
            draw_symbol_sample(library, symbol_, colour_, canvas, 0, 0, picture.width(), picture.height(), 10);
        } catch (const std::exception&) {
            // A library that cannot be read leaves the picture empty.
        }
    }
    SymbolImage->setPixmap(picture);
}

// Copies the state of all pages into the importer, then runs it over the listed files and closes
// the wizard. The importer learns of the user's choices here, so a new option on a page has to be
// read in this method to have any effect.
void TSX2BHWizFrm::RunImport()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the cursor back on every way out of the method, including an exception.
    struct restore {
        ~restore() { QApplication::restoreOverrideCursor(); }
    } restored;
    TSXImporter& im = *importer_;
    im.long_lat = LLRb->isChecked();
    im.symbol = symbol_;
    im.colour = colour_;
    im.keyword_file = keyword_file_;
    // The importer outlives a single call, so old field mappings are dropped before MapField adds
    // the current ones further down.
    im.ClearFieldMap();
    im.dip_from_vertical = SrvVertRb->isChecked();
    im.terminator = TermEd->text().toStdString();
    // Lithology and stratigraphy are both selected as kind lith, and the last argument tells them
    // apart: true here, false for stratigraphy. The -1 stands where the grids pass a track number.
    if (LithCmb->currentIndex() > 0) im.SelectEntity(sx_line_kind::lith, LithCmb->currentText().toStdString(), -1, true);
    if (StratCmb->currentIndex() > 0)
        im.SelectEntity(sx_line_kind::lith, StratCmb->currentText().toStdString(), -1, false);
    // The row is passed on as the track: an entity in the cell beside "Track 3" is selected with
    // 3. Rows that read "None" are skipped.
    for (int r = 1; r < GeoChemGrd->rowCount(); ++r)
        if (!same_text_ci(cell_text(GeoChemGrd, r, 1), "None"))
            im.SelectEntity(sx_line_kind::histogram, cell_text(GeoChemGrd, r, 1), r, false);
    for (int r = 1; r < GeoPhysGrd->rowCount(); ++r)
        if (!same_text_ci(cell_text(GeoPhysGrd, r, 1), "None"))
            im.SelectEntity(sx_line_kind::curve, cell_text(GeoPhysGrd, r, 1), r, false);
    // Pairs each check list with the kind its names are selected as, so that one loop can serve
    // all three. Names without a check mark are not selected.
    const std::pair<QListWidget*, sx_line_kind> lists[] = {{SymbolClb, sx_line_kind::symbol_column},
                                                           {BitmapClb, sx_line_kind::bitmap},
                                                           {TextClb, sx_line_kind::text_column}};
    for (const auto& [list, kind] : lists)
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                im.SelectEntity(kind, list->item(i)->text().toStdString(), -1, false);
    // The importer gets the two names as they stand, "None" included, and the loop below selects
    // those that name an entity.
    im.fracture_entity = cell_text(TadpoleGrd, 1, 1);
    im.vector_entity = cell_text(TadpoleGrd, 2, 1);
    for (const std::string& name : {im.fracture_entity, im.vector_entity})
        if (!same_text_ci(name, "NONE")) im.SelectEntity(sx_line_kind::tadpole, name, -1, false);
    // When another edit-text choice is active the map stays empty, even if the greyed grid still
    // shows fields.
    if (ETMapRb->isChecked())
        for (int r = 1; r < ETGrid->rowCount(); ++r)
            if (!same_text_ci(cell_text(ETGrid, r, 1), "None")) im.MapField(cell_text(ETGrid, r, 0), cell_text(ETGrid, r, 1));
    im.edit_text_to_comments = ETCommentsRb->isChecked();
    // With nothing selected the user gets a warning and the database is not touched.
    if (im.selected_count() > 0) {
        try {
            // Thrown inside the try block, so a missing project is reported by the same message
            // box as a failed import.
            if (!dm) throw std::runtime_error("No project database is open.");
            TdmLoad load;
            // The loader is given the connection string of the open project, so the import works
            // on that same database.
            load.set_connection_string(dm->ConnectionString());
            // The total is raised only when Import returns; if it throws, the earlier total
            // decides the result below.
            boreholes_added_ += im.Import(files_, load, program_run_context());
            AddStatus("------");
            AddStatus(" DONE");
            AddStatus("------");
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
        }
    } else {
        message_box(dialog_kind::warning, "Nothing has been selected for export to Orvane.");
    }
    // The wizard closes after a failure or a warning too, then with Rejected if no boreholes were
    // added.
    done(boreholes_added_ > 0 ? Accepted : Rejected);
}

void install_sx_import_wizard()
{
    register_routine(routine::run_strivex_import, [] {
        // The wizard is built anew for each run, so no files or mappings carry over from the last
        // one. The routine returns true when boreholes were added, because that is when the wizard
        // ends as Accepted.
        TSX2BHWizFrm wizard(QApplication::activeWindow());
        return run_modal_form(wizard) == QDialog::Accepted;
    });
}
