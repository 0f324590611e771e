/*
 * Runs a three-page wizard that reads a LAS file, lets the user choose and map header items and
 * curves, and imports the result. The widgets make few decisions: a click or choice goes to the
 * state object first, and the grids and buttons are then redrawn from it. Naming a file makes the
 * state read it, after which both grids are refilled. Next copies the option widgets into the
 * state before the state judges the page, so the state works on what is on screen. On the last
 * page, a faultless Next hides the dialog, runs the import and closes with a result that the
 * caller tests. The installer at the end makes the dialog reachable through a hook.
 */
#include "exchange/ui/las_import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

#include "boreholedb/data_module.h"
#include "boreholemanager/project_maintenance.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/status.h"
#include "core/ui/status_form.h"
#include "exchange/las_import_dialog_state.h"
#include "widgets/editor_platform.h"
#include "platform/safe_file_write.h"

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

QTableWidgetItem* cell(const std::string& text)
{
    auto* item = new QTableWidgetItem(q(text));
    return item;
}

// The item is not user-checkable, so the view draws the box but a click does not flip it. The
// click arrives as cellClicked, the state toggles its own flag, and a fresh cell is made from that
// flag.
QTableWidgetItem* check_cell(bool selected)
{
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The check picture, drawn by the view; the picture's name is what a
    // screen reader hears.
    item->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::AccessibleTextRole, selected ? "CHECKED" : "UNCHECKED");
    return item;
}

// The mapping combo of a row: the list, the row's target chosen.
QComboBox* target_combo(QTableWidget* grid, int row, int column, const std::vector<std::string>& list,
                        const std::string& target)
{
    // An existing combo is refilled, not replaced. The marks are redrawn from inside a combo's own
    // activated handler, and setCellWidget deletes the widget it replaces, which would destroy the
    // sender while its signal is still being handled.
    auto* combo = qobject_cast<QComboBox*>(grid->cellWidget(row, column));
    if (!combo) {
        combo = new QComboBox(grid);
        grid->setCellWidget(row, column, combo);
    }
    // Clearing and refilling moves the current index several times; blocked, no listener can take
    // those moves for a choice.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const std::string& e : list) combo->addItem(q(e));
    // MatchFixedString ignores case, so a target "depth" finds a list entry "Depth". A target that
    // is not in the list is appended, so the row still shows what it is mapped to; an empty target
    // gets a blank entry in the same way.
    int index = combo->findText(q(target), Qt::MatchFixedString);
    if (index < 0) {
        combo->addItem(q(target));
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
    return combo;
}

// The object name is more than a label: edit_field() derives the database field from it, so
// renaming an edit changes which value its context menu fetches.
QLineEdit* number_edit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

TLASOvImportDlg::TLASOvImportDlg(QWidget* owner, Tdm& data)
    : QDialog(owner), state_(std::make_unique<las_import_dialog_state>(data))
{
    setObjectName("TLASOvImportDlg");
    setWindowTitle("LAS Import");
    // Lets the state ask for a name without knowing any widget. The value goes in as the proposal
    // and is overwritten only on OK; after Cancel it is unchanged and the result is false.
    // Capturing this is sound because the dialog owns the state.
    state_->ask_name = [this](const std::string& caption, const std::string& prompt, std::string& value) {
        bool ok = false;
        const QString answer = QInputDialog::getText(this, q(caption), q(prompt), QLineEdit::Normal, q(value), &ok);
        if (ok) value = s(answer);
        return ok;
    };
    auto* layout = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    layout->addWidget(pages);

    // "Select File".
    auto* file_page = new QWidget;
    auto* fl = new QGridLayout(file_page);
    // The file is chosen with the button or typed (read when the edit is
    // left or Enter is pressed).
    LASNameEd = new QLineEdit(file_page);
    browseBtn = new QToolButton(file_page);
    browseBtn->setText("...");
    lblVersion = new QLabel(file_page);
    lblWrap = new QLabel(file_page);
    HeaderGrd = new QTableWidget(0, 7, file_page);
    // The fill, update and click methods address these columns by number: 0 is the mark, 5 holds
    // the mapping combo, 6 the section. Inserting a column means changing those numbers too.
    HeaderGrd->setHorizontalHeaderLabels({"Select", "Name", "Value", "Units", "Description", "Field Name", "Section"});
    btnSelectAll = new QPushButton("&All", file_page);
    btnUnselectAll = new QPushButton("&None", file_page);
    fl->addWidget(new QLabel("LAS File", file_page), 0, 0);
    fl->addWidget(LASNameEd, 0, 1, 1, 3);
    fl->addWidget(browseBtn, 0, 4);
    fl->addWidget(lblVersion, 1, 1);
    fl->addWidget(lblWrap, 1, 2);
    fl->addWidget(HeaderGrd, 2, 0, 1, 5);
    fl->addWidget(btnSelectAll, 3, 0);
    fl->addWidget(btnUnselectAll, 3, 1);
    pages->addWidget(file_page);

    // "Select Curves".
    auto* curve_page = new QWidget;
    auto* cl = new QGridLayout(curve_page);
    CurveGrd = new QTableWidget(0, 8, curve_page);
    // Columns 0 and 5 are the mark and the combo, as in the header grid. Columns 6 and 7 take the
    // scanned limits and are read back by report_rows(), so their positions matter there as well.
    CurveGrd->setHorizontalHeaderLabels({"Select", "Name", "Units", "API", "Description", "Curve Name", "Min", "Max"});
    SelectAllBtn = new QPushButton("&All", curve_page);
    UnselectAllBtn = new QPushButton("&None", curve_page);
    ReportBtn = new QPushButton("&Report", curve_page);
    MinMaxBtn = new QPushButton("&Scan for Min/Max Values", curve_page);
    IgnoreNullCb = new QCheckBox("Ignore Null values", curve_page);
    IgnoreNullCb->setChecked(true);
    NullLbl = new QLabel(curve_page);
    cl->addWidget(CurveGrd, 0, 0, 1, 6);
    cl->addWidget(SelectAllBtn, 1, 0);
    cl->addWidget(UnselectAllBtn, 1, 1);
    cl->addWidget(ReportBtn, 1, 2);
    cl->addWidget(MinMaxBtn, 1, 3);
    cl->addWidget(IgnoreNullCb, 1, 4);
    cl->addWidget(NullLbl, 1, 5);
    pages->addWidget(curve_page);

    // "Options".
    auto* options_page = new QWidget;
    auto* ol = new QGridLayout(options_page);
    FilterCb = new QCheckBox("Filter Depth", options_page);
    auto* max_group = new QGroupBox("Maximum", options_page);
    auto* min_group = new QGroupBox("Minimum", options_page);
    MaxEd = new QLineEdit(max_group);
    MinEd = new QLineEdit(min_group);
    (new QVBoxLayout(max_group))->addWidget(MaxEd);
    (new QVBoxLayout(min_group))->addWidget(MinEd);
    ConvertCb = new QCheckBox("Convert Depth Units", options_page);
    FtMetersRb = new QRadioButton("Feet to Meters", options_page);
    MetersFtRb = new QRadioButton("Meters to Feet", options_page);
    CustomRb = new QRadioButton("Custom", options_page);
    // The three radio buttons share one parent and so exclude each other. Checked here, before the
    // signals are connected, this one does not call UpdateControls() while widgets are still being
    // built.
    CustomRb->setChecked(true);
    CustomEd = new QLineEdit(options_page);
    NullValuesCb = new QCheckBox("Convert Null Values to:", options_page);
    NullReplaceEd = new QLineEdit("NULL", options_page);
    NullReplaceEd->setMaxLength(31);
    auto* required = new QGroupBox("Required Borehole Data", options_page);
    auto* rl = new QGridLayout(required);
    cbxName = new QComboBox(required);
    cbxName->setEditable(true);
    edtEasting = number_edit(required, "edtEasting");
    edtNorthing = number_edit(required, "edtNorthing");
    edtElevation = number_edit(required, "edtElevation");
    edtTotalDepth = number_edit(required, "edtTotalDepth");
    FormatCommentsCb = new QCheckBox("Format Comments", required);
    rl->addWidget(new QLabel("Borehole Name", required), 0, 0);
    rl->addWidget(cbxName, 0, 1);
    // The row counter runs on past the loop: the four number edits take rows 1 to 4, and the check
    // box after them lands in row 5.
    int r = 1;
    for (auto [label, edit] : {std::pair{"Easting", edtEasting}, std::pair{"Northing", edtNorthing},
                               std::pair{"Elevation", edtElevation}, std::pair{"Total Depth", edtTotalDepth}}) {
        rl->addWidget(new QLabel(label, required), r, 0);
        rl->addWidget(edit, r++, 1);
    }
    rl->addWidget(FormatCommentsCb, r, 1);
    ol->addWidget(FilterCb, 0, 0);
    ol->addWidget(max_group, 1, 0);
    ol->addWidget(min_group, 1, 1);
    ol->addWidget(ConvertCb, 2, 0);
    ol->addWidget(FtMetersRb, 3, 0);
    ol->addWidget(MetersFtRb, 3, 1);
    ol->addWidget(CustomRb, 4, 0);
    ol->addWidget(CustomEd, 4, 1);
    ol->addWidget(NullValuesCb, 5, 0);
    ol->addWidget(NullReplaceEd, 5, 1);
    ol->addWidget(required, 0, 2, 6, 1);
    pages->addWidget(options_page);

    auto* buttons = new QHBoxLayout;
    BackBtn = new QPushButton("&Back", this);
    OKBtn = new QPushButton("&Next", this);
    CancelBtn = new QPushButton("Cancel", this);
    buttons->addStretch();
    buttons->addWidget(BackBtn);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    // Help contexts of the dialog and its three pages; rows twice the
    // font's point size high and 2 pixels more.
    setProperty("help_context", 345);
    file_page->setProperty("help_context", 346);
    curve_page->setProperty("help_context", 347);
    options_page->setProperty("help_context", 348);
    // A font of 9 points gives rows of 2 * 9 + 2 = 20 pixels. QFontInfo reports the font really in
    // use, so a point size is available even where the font was set in pixels.
    const int row_height = 2 * QFontInfo(font()).pointSize() + 2;
    for (QTableWidget* grid : {HeaderGrd, CurveGrd}) {
        grid->verticalHeader()->setDefaultSectionSize(row_height);
        // The filter lets eventFilter() see key presses before the grid acts on them.
        grid->installEventFilter(this);
    }
    for (QLineEdit* edit : {edtEasting, edtNorthing, edtElevation, edtTotalDepth}) {
        // The custom policy replaces the edit's standard menu. When there is nothing to fetch, the
        // handler returns early and no menu appears.
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QLineEdit::customContextMenuRequested, this, [this, edit](const QPoint& at) {
            const std::string entry = edtContextEntry(edit);
            if (entry.empty()) return;
            QMenu menu(edit);
            QAction* get = menu.addAction(q(entry));
            // exec() returns null when the menu is dismissed, so the edit is changed only if the
            // entry was really chosen.
            if (menu.exec(edit->mapToGlobal(at)) == get) GetEditVal(edit);
        });
    }

    connect(browseBtn, &QToolButton::clicked, this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, "LAS File", QString(),
                                                          "LAS Files (*.las);;All Files (*.*)");
        // setText() clears the edit's modified flag, so the textChanged handler below loads a
        // browsed file at once.
        if (!name.isEmpty()) LASNameEd->setText(name);
    });
    // Typing sets the modified flag, so this handler ignores keystrokes; otherwise each letter of
    // a path would trigger an attempt to read a file.
    connect(LASNameEd, &QLineEdit::textChanged, this, [this](const QString& name) {
        if (!LASNameEd->isModified()) LASNameEdChange(name);
    });
    connect(LASNameEd, &QLineEdit::editingFinished, this, [this] {
        if (!LASNameEd->isModified()) return;
        // Cleared before loading because editingFinished can come twice, once for Enter and again
        // when the focus leaves. The second time the flag is false and the file is not read again.
        LASNameEd->setModified(false);
        LASNameEdChange(LASNameEd->text());
    });
    connect(HeaderGrd, &QTableWidget::cellClicked, this, &TLASOvImportDlg::header_clicked);
    connect(CurveGrd, &QTableWidget::cellClicked, this, &TLASOvImportDlg::curve_clicked);
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { state_->select_all_headers(true); update_header_marks(); });
    connect(btnUnselectAll, &QPushButton::clicked, this, [this] { state_->select_all_headers(false); update_header_marks(); });
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { state_->select_all_curves(true); update_curve_marks(); });
    connect(UnselectAllBtn, &QPushButton::clicked, this, [this] { state_->select_all_curves(false); update_curve_marks(); });
    connect(MinMaxBtn, &QPushButton::clicked, this, [this] {
        // The scan is the one place where this box is read, so changing it has no effect on limits
        // already shown until the next scan.
        state_->ignore_nulls = IgnoreNullCb->isChecked();
        state_->MinMaxBtnClick();
        // Only the Min and Max cells change; what the user typed stays.
        const auto& curves = state_->reader.CurveItems;
        for (int row = 0; row < CurveGrd->rowCount() && row < static_cast<int>(curves.size()); ++row) {
            const TLASColVar& c = *curves[static_cast<size_t>(row)];
            // The pair -1e300 and 1e300 marks a curve without scanned limits. Its cells are left
            // alone, so these huge numbers do not reach the grid.
            if (c.CurveMin == -1e300 && c.CurveMax == 1e300) continue;
            CurveGrd->setItem(row, 6, cell(format_real_significant(6, c.CurveMin)));
            CurveGrd->setItem(row, 7, cell(format_real_significant(6, c.CurveMax)));
        }
        MaxEd->setText(q(state_->max_text));
        MinEd->setText(q(state_->min_text));
    });
    connect(ReportBtn, &QPushButton::clicked, this, &TLASOvImportDlg::ReportBtnClick);
    for (QCheckBox* box : {FilterCb, ConvertCb, NullValuesCb})
        connect(box, &QCheckBox::toggled, this, &TLASOvImportDlg::UpdateControls);
    // One button is enough here: the custom factor's edit depends only on whether Custom is
    // checked, and switching between the other two changes no control.
    connect(CustomRb, &QRadioButton::toggled, this, &TLASOvImportDlg::UpdateControls);
    // The typed name must be in the state before cbxNameExit() works with it, and the controls are
    // refreshed last because the answers they show may have changed.
    connect(cbxName->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        state_->borehole_name = s(cbxName->currentText());
        state_->cbxNameExit();
        UpdateControls();
    });
    connect(OKBtn, &QPushButton::clicked, this, &TLASOvImportDlg::OKBtnClick);
    connect(BackBtn, &QPushButton::clicked, this, &TLASOvImportDlg::BackBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // FormShow: the lists, the "Name" item, the first page.
    state_->FormShow();
    for (const std::string& name : state_->borehole_names) cbxName->addItem(q(name));
    // Adding the first item to an empty combo makes it current. Index -1 empties the edit again,
    // so an existing borehole is not chosen merely by opening the dialog.
    cbxName->setCurrentIndex(-1);
    fill_header_grid();
    UpdateControls();
}

// Defined here and not in the header, where the state class is only declared: unique_ptr needs the
// complete type to delete it.
TLASOvImportDlg::~TLASOvImportDlg() = default;

// The state reads first, because everything after it shows the reader's new contents. The grids
// are rebuilt completely, which drops anything typed into their cells for the previous file.
void TLASOvImportDlg::LASNameEdChange(const QString& name)
{
    state_->LASNameEdChange(s(name));
    const TLASReader& reader = state_->reader;
    lblVersion->setText(QString::fromStdString(format_fixed(1, reader.LasVersion)));
    lblWrap->setText(reader.IsWrapped ? "Multiple lines per depth step." : "One line per depth step.");
    {
        // Checking a button in code would emit toggled and run UpdateControls() in the middle of
        // the change. Blocked, the controls are updated once, at the end, after the grids are
        // filled.
        const QSignalBlocker b1(FtMetersRb), b2(MetersFtRb), b3(CustomRb);
        switch (state_->conversion) {
        case las_import_dialog_state::feet_to_meters: FtMetersRb->setChecked(true); break;
        case las_import_dialog_state::meters_to_feet: MetersFtRb->setChecked(true); break;
        case las_import_dialog_state::custom_factor: CustomRb->setChecked(true); break;
        }
    }
    fill_header_grid();
    fill_curve_grid();
    UpdateControls();
}

void TLASOvImportDlg::fill_header_grid()
{
    const auto& items = state_->reader.HeaderItems;
    // Row numbers double as indexes into HeaderItems, here and in the click handlers, so the grid
    // must not be sorted or have rows hidden by removal.
    HeaderGrd->setRowCount(static_cast<int>(items.size()));
    for (int row = 0; row < HeaderGrd->rowCount(); ++row) {
        const TLASVar& item = *items[static_cast<size_t>(row)];
        HeaderGrd->setItem(row, 0, check_cell(item.IsSelected));
        HeaderGrd->setItem(row, 1, cell(item.Mnemonic));
        // The name can be neither selected nor edited. The text cells beside it keep the default
        // flags and accept typing.
        HeaderGrd->item(row, 1)->setFlags(Qt::ItemIsEnabled);
        HeaderGrd->setItem(row, 2, cell(item.DataText));
        HeaderGrd->setItem(row, 3, cell(item.UnitText));
        HeaderGrd->setItem(row, 4, cell(item.DescText));
        HeaderGrd->setItem(row, 6, cell(item.SectionName));
        QComboBox* combo = target_combo(HeaderGrd, row, 5, state_->field_names, item.ImportTarget);
        // A combo kept from an earlier fill still has its old connection. Without this, after a
        // second file one choice would reach the state twice.
        combo->disconnect(this);
        connect(combo, &QComboBox::activated, this, [this, row, combo](int) {
            state_->cbxFieldsCloseUp(static_cast<size_t>(row), s(combo->currentText()));
            // Redraws the marks and targets of the whole grid, so effects of the choice on other
            // rows show too.
            update_header_marks();
        });
    }
}

void TLASOvImportDlg::fill_curve_grid()
{
    const auto& curves = state_->reader.CurveItems;
    CurveGrd->setRowCount(static_cast<int>(curves.size()));
    for (int row = 0; row < CurveGrd->rowCount(); ++row) {
        const TLASColVar& c = *curves[static_cast<size_t>(row)];
        // One limit that differs from its starting value is enough to count as scanned; only the
        // untouched pair gives two blank cells.
        const bool scanned = c.CurveMin != -1e300 || c.CurveMax != 1e300;
        // The first curve is the depth column. It is shown as checked whatever its own flag says,
        // and curve_clicked() and update_curve_marks() both leave row 0 out.
        CurveGrd->setItem(row, 0, check_cell(row == 0 || c.IsSelected));
        CurveGrd->setItem(row, 1, cell(c.Mnemonic));
        CurveGrd->setItem(row, 2, cell(c.UnitText));
        CurveGrd->setItem(row, 3, cell(c.DataText));
        CurveGrd->setItem(row, 4, cell(c.DescText));
        CurveGrd->setItem(row, 6, cell(scanned ? format_real_significant(6, c.CurveMin) : ""));
        CurveGrd->setItem(row, 7, cell(scanned ? format_real_significant(6, c.CurveMax) : ""));
        if (row == 0) {
            CurveGrd->removeCellWidget(row, 5);
            CurveGrd->setItem(row, 5, cell("Depth"));
            // Done after the row's cells have been set, since the flags belong to the items. It
            // makes the depth row read-only across all columns.
            for (int col = 0; col < CurveGrd->columnCount(); ++col)
                if (QTableWidgetItem* it = CurveGrd->item(row, col)) it->setFlags(Qt::ItemIsEnabled);
            continue;
        }
        QComboBox* combo = target_combo(CurveGrd, row, 5, state_->curve_names, c.ImportTarget);
        // As in the header grid, removes the connection of an earlier fill so that a choice is
        // handled once.
        combo->disconnect(this);
        connect(combo, &QComboBox::activated, this, [this, row, combo](int) {
            state_->cbxCurFieldsCloseUp(static_cast<size_t>(row), s(combo->currentText()));
            update_curve_marks();
        });
    }
}

void TLASOvImportDlg::update_header_marks()
{
    const auto& items = state_->reader.HeaderItems;
    // Bounded by both the grid and the reader, so a difference in their sizes cannot index past
    // either one.
    for (int row = 0; row < HeaderGrd->rowCount() && row < static_cast<int>(items.size()); ++row) {
        const TLASVar& item = *items[static_cast<size_t>(row)];
        HeaderGrd->setItem(row, 0, check_cell(item.IsSelected));
        // Called for its effect: the combo exists already, so its entries and choice are renewed
        // while the connection made by the fill stays.
        target_combo(HeaderGrd, row, 5, state_->field_names, item.ImportTarget);
    }
}

void TLASOvImportDlg::update_curve_marks()
{
    const auto& curves = state_->reader.CurveItems;
    // Starts at 1 because the depth row has no combo; target_combo() would create one there.
    for (int row = 1; row < CurveGrd->rowCount() && row < static_cast<int>(curves.size()); ++row) {
        const TLASColVar& c = *curves[static_cast<size_t>(row)];
        CurveGrd->setItem(row, 0, check_cell(c.IsSelected));
        target_combo(CurveGrd, row, 5, state_->curve_names, c.ImportTarget);
    }
}

void TLASOvImportDlg::header_clicked(int row, int column)
{
    if (column != 0) return;
    state_->toggle_header(static_cast<size_t>(row));
    update_header_marks();
}

void TLASOvImportDlg::curve_clicked(int row, int column)
{
    // Row 0 is refused so that the depth curve cannot be switched off by a click or a key.
    if (column != 0 || row < 1) return;
    state_->toggle_curve(static_cast<size_t>(row));
    update_curve_marks();
}

// Copies the options page into the state in one direction. It runs at each Next, on whichever
// page, so the state may be handed options the user has not visited yet.
void TLASOvImportDlg::read_options()
{
    las_import_dialog_state& st = *state_;
    st.filter = FilterCb->isChecked();
    st.max_text = s(MaxEd->text());
    st.min_text = s(MinEd->text());
    st.convert = ConvertCb->isChecked();
    // Custom is the fallback when neither of the named conversions is checked.
    st.conversion = FtMetersRb->isChecked()   ? las_import_dialog_state::feet_to_meters
                    : MetersFtRb->isChecked() ? las_import_dialog_state::meters_to_feet
                                              : las_import_dialog_state::custom_factor;
    st.custom_text = s(CustomEd->text());
    st.convert_null = NullValuesCb->isChecked();
    st.null_replacement = s(NullReplaceEd->text());
    st.borehole_name = s(cbxName->currentText());
    st.easting = s(edtEasting->text());
    st.northing = s(edtNorthing->text());
    st.elevation = s(edtElevation->text());
    st.total_depth = s(edtTotalDepth->text());
    st.format_comments = FormatCommentsCb->isChecked();
}

// Writes back only the borehole fields, the ones the state may have filled on the way from the
// curves page. The filter, conversion and null settings are not touched.
void TLASOvImportDlg::show_options()
{
    const las_import_dialog_state& st = *state_;
    cbxName->setCurrentText(q(st.borehole_name));
    edtEasting->setText(q(st.easting));
    edtNorthing->setText(q(st.northing));
    edtElevation->setText(q(st.elevation));
    edtTotalDepth->setText(q(st.total_depth));
}

void TLASOvImportDlg::OKBtnClick()
{
    // Must come before the state's handler, which would otherwise check the texts of the previous
    // Next.
    read_options();
    // Kept because the state's handler may move to another page, while the steps below depend on
    // the page that was left.
    const int from = state_->page;
    using fault = las_import_dialog_state::fault;
    const fault f = state_->OKBtnClick();
    // Comes after read_options() and the state's handler, so it shows either the user's own
    // entries or what the state put in their place.
    if (from == las_import_dialog_state::select_curves_page) show_options();
    if (from == las_import_dialog_state::options_page) {
        // Each fault of the options page puts the focus on the control to correct. The page then
        // stays as it is, and the shared lines at the end refresh the controls.
        switch (f) {
        case fault::none: break;
        case fault::no_curves: break;
        case fault::blank_easting: edtEasting->setFocus(); break;
        case fault::blank_northing: edtNorthing->setFocus(); break;
        case fault::blank_elevation: edtElevation->setFocus(); break;
        case fault::blank_total_depth: edtTotalDepth->setFocus(); break;
        case fault::filter: FilterCb->setFocus(); break;
        case fault::custom_zero: CustomEd->setFocus(); break;
        case fault::null_replacement:
            NullReplaceEd->setFocus();
            NullReplaceEd->selectAll();
            break;
        }
        if (f == fault::none) {
            // Disabled before the long run so that a further click cannot start a second import or
            // close the dialog during it.
            for (QPushButton* b : {BackBtn, OKBtn, CancelBtn}) b->setEnabled(false);
            hide();
            show_status_form("LAS Import");
            bool written = true;
            try {
                // The status line leaves its busy state however the rows end.
                struct done_at_end {
                    // Runs on leaving the try block, normally or by an exception, and so before
                    // the error box of the catch opens. The object's name hides QDialog::done()
                    // only inside that block.
                    ~done_at_end() { status_done(); }
                } done;
                // A failure to read the data has been told; the summary is
                // then empty.
                state_->ImportLAS(program_run_context());
            } catch (const std::exception& e) {
                // Only an exception clears this flag; it decides both the summary message and the
                // dialog's result.
                written = false;
                message_box(dialog_kind::error, e.what());
            }
            // Closed before the summary is shown, so the two do not stand on screen together.
            close_status_form();
            // What came in, said once it is in the database.
            if (written && !state_->import_summary.empty())
                message_box(dialog_kind::information, state_->import_summary);
            // Sets the result that show_las_import_dialog() compares with Accepted. The return
            // skips the page switch below, which has no use once the dialog is finished.
            done(written ? QDialog::Accepted : QDialog::Rejected);
            return;
        }
    }
    // The state's page number is used directly as the stack's index, so the order in which the
    // constructor adds the pages must match the state's constants.
    pages->setCurrentIndex(state_->page);
    UpdateControls();
}

// Does not read the options into the state. What was typed there stays in the widgets and is
// picked up by the next Next.
void TLASOvImportDlg::BackBtnClick()
{
    state_->BackBtnClick();
    pages->setCurrentIndex(state_->page);
    UpdateControls();
}

// Recomputes the controls from scratch, so it can be called after any change and in any order.
// Some answers come from the state; those tied to check boxes come from the widgets, because the
// state learns of them only in read_options().
void TLASOvImportDlg::UpdateControls()
{
    const las_import_dialog_state& st = *state_;
    OKBtn->setText(q(st.ok_caption()));
    OKBtn->setEnabled(st.next_enabled());
    BackBtn->setEnabled(st.back_enabled());
    FormatCommentsCb->setEnabled(st.format_comments_enabled());
    for (QPushButton* b : {MinMaxBtn, SelectAllBtn, UnselectAllBtn}) b->setEnabled(st.file_buttons_enabled());
    NullLbl->setText(q(st.null_label()));
    // The parent is the group box, so its title is greyed together with the edit.
    MaxEd->parentWidget()->setEnabled(FilterCb->isChecked());
    MinEd->parentWidget()->setEnabled(FilterCb->isChecked());
    for (QRadioButton* b : {FtMetersRb, MetersFtRb, CustomRb}) b->setEnabled(ConvertCb->isChecked());
    CustomEd->setEnabled(ConvertCb->isChecked() && CustomRb->isChecked());
    NullReplaceEd->setEnabled(NullValuesCb->isChecked());
}

bool TLASOvImportDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Any key but TAB in the Select column toggles the row's mark.
    auto* grid = qobject_cast<QTableWidget*>(watched);
    if (grid && event->type() == QEvent::KeyPress && grid->currentColumn() == 0 && grid->currentRow() >= 0) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys without text, such as the arrows, pass on to the grid and still move the current
        // cell; Space, for example, has text and toggles.
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab && !key->text().isEmpty()) {
            if (grid == HeaderGrd) header_clicked(grid->currentRow(), 0);
            else curve_clicked(grid->currentRow(), 0);
            // Swallows the key, so the grid does not also use it for its own search or editing.
            // This holds for the depth row too, where the toggle itself does nothing.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace {
// The Location field a number edit stands for: its name without "edt".
std::string edit_field(const QLineEdit* edit)
{
    // "edtEasting" becomes "Easting". Searching from position 0 tests for the prefix alone, and a
    // name without it is returned whole.
    const std::string name = s(edit->objectName());
    return name.rfind("edt", 0) == 0 ? name.substr(3) : name;
}
} // namespace

std::string TLASOvImportDlg::edtContextEntry(QLineEdit* edit)
{
    // Taken from the combo at this moment, so the lookup concerns the borehole now named there,
    // even if the state has not been told of it yet.
    state_->borehole_name = s(cbxName->currentText());
    std::string label, value;
    if (!state_->database_value(edit_field(edit), label, value)) return {};
    return "Get " + label + " from the database.";
}

// Looks the value up again instead of keeping it from the menu entry. If nothing is found, the
// edit keeps its text.
void TLASOvImportDlg::GetEditVal(QLineEdit* edit)
{
    state_->borehole_name = s(cbxName->currentText());
    std::string label, value;
    if (state_->database_value(edit_field(edit), label, value)) edit->setText(q(value));
}

std::vector<std::vector<std::string>> TLASOvImportDlg::report_rows() const
{
    const auto text = [this](int row, int column) {
        const QTableWidgetItem* item = CurveGrd->item(row, column);
        // A cell without an item counts as empty text, so each row has four entries; a curve not
        // scanned yet gives blanks for its limits.
        return item ? s(item->text()) : std::string();
    };
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < CurveGrd->rowCount(); ++row)
        rows.push_back({text(row, 1), text(row, 2), text(row, 6), text(row, 7)});
    return rows;
}

void TLASOvImportDlg::ReportBtnClick()
{
    // The name is fixed and lies in the current directory, so each report goes to the same file.
    const QString name = QDir::current().filePath("untitled.txt");
    std::string report;
    for (const std::string& line : las_import_dialog_state::report_lines(state_->file_name, report_rows()))
        report += line + "\r\n";
    // A non-empty return is taken as failure; the method then stops, so a report that was not
    // written is not opened.
    if (!write_file_safely(name.toStdString(), report).empty()) {
        message_box(dialog_kind::error, "The report '" + s(name) + "' cannot be written.");
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(name));
}

bool show_las_import_dialog(QWidget* owner, Tdm& data)
{
    TLASOvImportDlg dialog(owner, data);
    return run_modal_form(dialog) == QDialog::Accepted;
}

void install_las_import_dialog()
{
    // The data module is looked up when the action is used, not when the hook is installed.
    // Without one the action returns false and no dialog is built.
    boreholemanager_hooks().las_import_dialog = [](QWidget* owner) {
        return dm && show_las_import_dialog(owner, *dm);
    };
}
