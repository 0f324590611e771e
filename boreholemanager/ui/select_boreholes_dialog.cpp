/*
 * Collects region, type, value, date and optional-field criteria for boreholes, turns them into
 * one statement and runs it on the connection. The widgets hold the choices: criteria() reads them
 * into a borehole_criteria, from which both the summary and the statement are built, and
 * run_statement executes the latter. Editing a criterion ticks its check box, except while
 * filling_ marks the change as the program's own. DrawMap and BoreMapImageMouseUp share the map
 * frame set by fill_from_database, one turning coordinates into pixels and the other turning them
 * back. SetMode switches between filtering and selecting.
 */
#include "boreholemanager/ui/select_boreholes_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "boreholemanager/data_checks.h"
#include "boreholemanager/ui/dialog_buttons.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "platform/database.h"

namespace {

// Stands at index 0 of the name combos and of the field combo, with -1 or an empty column name as
// its data, so an index above 0 means a real pick.
constexpr const char* select_none_item = "- none -";
// Side of the square map in pixels. The label and its picture both take it, so a mouse position in
// the label is also a position in the picture.
constexpr int select_map_size = 240;

QString select_qs(const std::string& text) { return QString::fromStdString(text); }
std::string select_text_of(const QLineEdit* edit) { return edit->text().toStdString(); }

QLineEdit* select_make_edit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Starts the combo with the none entry under id -1; fill_names appends after it and leaves it in
// place.
QComboBox* select_make_names(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItem(select_none_item, QVariant(qlonglong(-1)));
    return combo;
}

// Reads a check box and its combo as one criterion. With the none entry current the id is -1 and
// the name is that entry's caption; the check box is passed on as it stands, not compared with the
// id.
type_criterion select_type_of(const QCheckBox* check, const QComboBox* combo)
{
    return {check->isChecked(), combo->currentData().toLongLong(), combo->currentText().toStdString()};
}

} // namespace

// Makes the widgets first, then connects the handlers, and lastly fills in the data, sets the mode
// and paints the map. The order matters: fill_from_database writes to controls made earlier, and
// DrawMap needs the frame it works out.
TdlgSelectBoreholes::TdlgSelectBoreholes(QWidget* owner, db_connection& connection)
    : QDialog(owner), connection_(connection)
{
    setObjectName("dlgSelectBoreholes");
    setWindowTitle("Filter Boreholes");
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    outer->addLayout(left, 1);

    // The criteria: a check box and a label button each.
    auto* select_by = new QGroupBox("Select By:", this);
    select_by->setObjectName("grpSelectBy");
    auto* grid = new QGridLayout(select_by);
    // Adds one criterion row and returns its check box. A click on the check box is passed on as a
    // click on the label, so ticking or clearing a criterion also brings up its page. setChecked
    // from code sends no clicked signal and so leaves the page alone.
    auto criterion = [&](const char* check_name, const char* caption, const std::string& page, int row) {
        auto* check = new QCheckBox(select_by);
        check->setObjectName(check_name);
        auto* label = new QPushButton(caption, select_by);
        // Skips the four letters "ckbx", so ckbxSurface gets the label lblSurface.
        label->setObjectName(QString("lbl") + (check_name + 4));
        label->setFlat(true);
        label->setStyleSheet("text-align: left");
        grid->addWidget(check, row, 0);
        grid->addWidget(label, row, 1);
        page_labels_.emplace_back(page, label);
        connect(label, &QPushButton::clicked, this, [this, page = page, check_name = std::string(check_name)] {
            // The surface criterion has two pages, and the radio buttons decide between them at
            // the time of the click. They are reached through this because they do not exist yet
            // when the handler is made.
            if (check_name == "ckbxSurface") return show_page(rbSurfaceCircle->isChecked() ? "Circlular" : "Rectilinear");
            show_page(page);
        });
        connect(check, &QCheckBox::clicked, this, [this, label] { label->click(); });
        return check;
    };
    ckbxSurface = criterion("ckbxSurface", "Surface Region", "Rectilinear", 0);
    rbSurfaceRect = new QRadioButton("Rectilinear Region", select_by);
    rbSurfaceRect->setObjectName("rbSurfaceRect");
    rbSurfaceRect->setChecked(true);
    rbSurfaceCircle = new QRadioButton("Circular Region", select_by);
    rbSurfaceCircle->setObjectName("rbSurfaceCircle");
    grid->addWidget(rbSurfaceRect, 1, 1);
    grid->addWidget(rbSurfaceCircle, 2, 1);
    connect(rbSurfaceRect, &QRadioButton::clicked, this, [this] { show_page("Rectilinear"); });
    // Page keys are compared as plain text, so "Circlular" must be spelled alike here, in the
    // page() call and in the tests on current_page.
    connect(rbSurfaceCircle, &QRadioButton::clicked, this, [this] { show_page("Circlular"); });
    ckbxVertical = criterion("ckbxVertical", "Vertical Region", "Vertical", 3);
    ckbxLitho = criterion("ckbxLitho", "Lithology Type", "Litho", 4);
    ckbxStrata = criterion("ckbxStrata", "Stratigraphy Type", "Strata", 5);
    ckbxHydroStrata = criterion("ckbxHydroStrata", "Hydro Stratigraphy", "HydroStrata", 6);
    ckbxIData = criterion("ckbxIData", "Interval Data Values", "I-Data", 7);
    ckbxPData = criterion("ckbxPData", "Point Data Values", "P-Data", 8);
    ckbxAquifer = criterion("ckbxAquifer", "Water Level Dates", "Water", 9);
    ckbxOpt = criterion("ckbxOpt", "Optional Fields", "Optional", 10);
    // Hydro Stratigraphy stays off: its check box and label are hidden.
    ckbxHydroStrata->hide();
    // Index 4 is the fifth criterion() call, counted from 0. A criterion added or moved ahead of
    // it changes the index needed here.
    page_labels_[4].second->hide();
    btnShowSummary = new QPushButton("Show Summary", select_by);
    btnShowSummary->setObjectName("btnShowSummary");
    btnSQL = new QPushButton("SQL Statement", select_by);
    btnSQL->setObjectName("btnSQL");
    grid->addWidget(btnShowSummary, 11, 0, 1, 2);
    grid->addWidget(btnSQL, 12, 0, 1, 2);
    connect(btnShowSummary, &QPushButton::clicked, this, [this] {
        show_page("Summary");
        BuildSummary();
    });
    connect(btnSQL, &QPushButton::clicked, this, [this] { btnSQLClick(); });

    auto* middle = new QHBoxLayout();
    middle->addWidget(select_by);
    left->addLayout(middle);

    // The criteria pages.
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName("PageControl1");
    middle->addWidget(PageControl1, 1);
    // Adds an empty page under the key that show_page looks up and returns its grid. Controls
    // created with PageControl1 as parent are moved to the page widget when the grid takes them
    // in.
    auto page = [&](const std::string& name) {
        auto* w = new QWidget(PageControl1);
        w->setObjectName(select_qs("tbs" + name));
        PageControl1->addWidget(w);
        pages_.emplace_back(name, w);
        auto* grid_layout = new QGridLayout(w);
        // The edits stay at the top of the page.
        grid_layout->setRowStretch(20, 1);
        return grid_layout;
    };
    auto row = [](QGridLayout* g, int r, const char* caption, QWidget* a, QWidget* b = nullptr) {
        g->addWidget(new QLabel(caption), r, 0);
        g->addWidget(a, r, 1);
        if (b) g->addWidget(b, r, 2);
    };
    QGridLayout* g = page("Rectilinear");
    g->addWidget(new QLabel("From"), 0, 1);
    g->addWidget(new QLabel("To"), 0, 2);
    edtEastFrom = select_make_edit(PageControl1, "edtEastFrom");
    edtEastTo = select_make_edit(PageControl1, "edtEastTo");
    edtNorthFrom = select_make_edit(PageControl1, "edtNorthFrom");
    edtNorthTo = select_make_edit(PageControl1, "edtNorthTo");
    row(g, 1, "Easting", edtEastFrom, edtEastTo);
    row(g, 2, "Northing", edtNorthFrom, edtNorthTo);
    g = page("Circlular");
    edtEastOrigin = select_make_edit(PageControl1, "edtEastOrigin");
    edtNorthOrigin = select_make_edit(PageControl1, "edtNorthOrigin");
    edtRadius = select_make_edit(PageControl1, "edtRadius");
    row(g, 0, "Origin Easting", edtEastOrigin);
    row(g, 1, "Origin Northing", edtNorthOrigin);
    row(g, 2, "Radius", edtRadius);
    g = page("Vertical");
    g->addWidget(new QLabel("From"), 0, 1);
    g->addWidget(new QLabel("To"), 0, 2);
    edtElevFrom = select_make_edit(PageControl1, "edtElevFrom");
    edtElevTo = select_make_edit(PageControl1, "edtElevTo");
    edtTDFrom = select_make_edit(PageControl1, "edtTDFrom");
    edtTDTo = select_make_edit(PageControl1, "edtTDTo");
    row(g, 1, "Elevation", edtElevFrom, edtElevTo);
    row(g, 2, "Total Depth", edtTDFrom, edtTDTo);
    g = page("Litho");
    cbxLNames = select_make_names(PageControl1, "cbxLNames");
    row(g, 0, "Lithology", cbxLNames);
    g = page("Strata");
    cbxSNames = select_make_names(PageControl1, "cbxSNames");
    row(g, 0, "Stratigraphy", cbxSNames);
    g = page("HydroStrata");
    cbxHSNames = select_make_names(PageControl1, "cbxHSNames");
    row(g, 0, "Hydro Stratigraphy", cbxHSNames);
    g = page("I-Data");
    cbxINames = select_make_names(PageControl1, "cbxINames");
    edtIDataFrom = select_make_edit(PageControl1, "edtIDataFrom");
    edtIDataTo = select_make_edit(PageControl1, "edtIDataTo");
    row(g, 0, "Interval Data", cbxINames);
    row(g, 1, "Interval Data Values", edtIDataFrom, edtIDataTo);
    g = page("P-Data");
    cbxPNames = select_make_names(PageControl1, "cbxPNames");
    edtPDataFrom = select_make_edit(PageControl1, "edtPDataFrom");
    edtPDataTo = select_make_edit(PageControl1, "edtPDataTo");
    row(g, 0, "Point Data", cbxPNames);
    row(g, 1, "Point Data Values", edtPDataFrom, edtPDataTo);
    g = page("Water");
    ckDateFrom = new QCheckBox("From", PageControl1);
    ckDateFrom->setObjectName("ckDateFrom");
    ckDateTo = new QCheckBox("To", PageControl1);
    ckDateTo->setObjectName("ckDateTo");
    dtpDateFrom = new QDateEdit(PageControl1);
    dtpDateFrom->setObjectName("dtpDateFrom");
    dtpDateFrom->setDisplayFormat("yyyy-MM-dd");
    dtpDateTo = new QDateEdit(PageControl1);
    dtpDateTo->setObjectName("dtpDateTo");
    dtpDateTo->setDisplayFormat("yyyy-MM-dd");
    // Both ends of the date range count at the start; clearing one makes criteria() leave that
    // date out.
    ckDateFrom->setChecked(true);
    ckDateTo->setChecked(true);
    g->addWidget(ckDateFrom, 0, 0);
    g->addWidget(dtpDateFrom, 0, 1);
    g->addWidget(ckDateTo, 1, 0);
    g->addWidget(dtpDateTo, 1, 1);
    g = page("Optional");
    cbxOpt = new QComboBox(PageControl1);
    cbxOpt->setObjectName("cbxOpt");
    cbxOp = new QComboBox(PageControl1);
    cbxOp->setObjectName("cbxOp");
    // The items go in by operator number, so btnOptAddClick can store the combo's index as the
    // operator.
    for (int i = 0; i < condition_operator_count; ++i) cbxOp->addItem(condition_operator_caption(i));
    edtValue = select_make_edit(PageControl1, "edtValue");
    lbOptFields = new QListWidget(PageControl1);
    lbOptFields->setObjectName("lbOptFields");
    auto* add = new QPushButton("Add", PageControl1);
    add->setObjectName("btnOptAdd");
    auto* remove = new QPushButton("Remove", PageControl1);
    remove->setObjectName("btnOptRemove");
    auto* clear = new QPushButton("Clear All", PageControl1);
    clear->setObjectName("btnOptClearAll");
    g->addWidget(cbxOpt, 0, 0);
    g->addWidget(cbxOp, 0, 1);
    g->addWidget(edtValue, 0, 2);
    g->addWidget(add, 1, 0);
    g->addWidget(remove, 1, 1);
    g->addWidget(clear, 1, 2);
    g->addWidget(lbOptFields, 2, 0, 1, 3);
    connect(add, &QPushButton::clicked, this, [this] { btnOptAddClick(); });
    connect(remove, &QPushButton::clicked, this, [this] { btnOptRemoveClick(); });
    connect(clear, &QPushButton::clicked, this, [this] { btnOptClearAllClick(); });
    g = page("Summary");
    memSummary = new QPlainTextEdit(PageControl1);
    memSummary->setObjectName("memSummary");
    memSummary->setReadOnly(true);
    g->addWidget(memSummary, 0, 0);

    // Select mode's update choices.
    pnlUpdate = new QWidget(this);
    pnlUpdate->setObjectName("pnlUpdate");
    auto* update_layout = new QHBoxLayout(pnlUpdate);
    // Builds a box with two exclusive choices and stores the buttons in out, which must have room
    // for two. Index 0 is the caption a and the default; criteria() and SetMode rely on these
    // positions.
    auto radio_group = [&](const char* title, const char* name, const char* a, const char* b, QRadioButton** out) {
        auto* box = new QGroupBox(title, pnlUpdate);
        box->setObjectName(name);
        auto* l = new QVBoxLayout(box);
        auto* group = new QButtonGroup(box);
        for (int i = 0; i < 2; ++i) {
            out[i] = new QRadioButton(i ? b : a, box);
            out[i]->setObjectName(QString(name) + QString::number(i));
            group->addButton(out[i]);
            l->addWidget(out[i]);
            connect(out[i], &QRadioButton::clicked, this, [this] {
                // These choices are part of the criteria, so a summary on view has to be rebuilt.
                // The same page also shows the SQL text, which such a click replaces with the
                // summary.
                if (current_page() == "Summary") BuildSummary();
            });
        }
        out[0]->setChecked(true);
        update_layout->addWidget(box);
    };
    radio_group("Updates", "rgrpInclude", "Points inside the Range", "Points outside the Range", rgrpInclude);
    radio_group("Selection ", "rgrpSelection", "Enables Boreholes", "Disables Boreholes", rgrpSelection);
    left->addWidget(pnlUpdate);

    auto* buttons = new QHBoxLayout();
    auto button = [&](const char* caption, const char* name) { return add_named_button(this, buttons, caption, name); };
    bbtnOk = button("OK", "bbtnOk");
    btnApply = button("&Apply", "btnApply");
    bbtnCancel = button("Cancel", "bbtnCancel");
    bbtnHelp = button("Help", "bbtnHelp");
    btnEnableAll = button("Enable All", "btnEnableAll");
    btnDisableAll = button("Disable All", "btnDisableAll");
    left->addLayout(buttons);
    bbtnOk->setDefault(true);
    connect(bbtnOk, &QPushButton::clicked, this, [this] { bbtnOkClick(); });
    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnEnableAll, &QPushButton::clicked, this, [this] { btnEnableAllClick(); });
    connect(btnDisableAll, &QPushButton::clicked, this, [this] { btnDisableAllClick(); });

    // The map.
    auto* map_panel = new QVBoxLayout();
    BoreMapImage = new QLabel(this);
    BoreMapImage->setObjectName("BoreMapImage");
    // The fixed size keeps the label from stretching in the layout, which would shift mouse
    // positions against the drawn markers.
    BoreMapImage->setFixedSize(select_map_size, select_map_size);
    QPixmap blank(select_map_size, select_map_size);
    blank.fill(Qt::white);
    BoreMapImage->setPixmap(blank);
    ckbxDisabled = new QCheckBox("Show Disabled Boreholes", this);
    ckbxDisabled->setObjectName("ckbxDisabled");
    ckbxDisabled->setChecked(true);
    connect(ckbxDisabled, &QCheckBox::clicked, this, [this] { DrawMap(); });
    map_panel->addWidget(BoreMapImage);
    map_panel->addWidget(ckbxDisabled);
    map_panel->addStretch();
    outer->addLayout(map_panel);

    // Editing a criterion checks it.
    for (QLineEdit* e : {edtEastFrom, edtEastTo, edtNorthFrom, edtNorthTo})
        connect(e, &QLineEdit::textChanged, this, [this] {
            // textChanged also fires when code sets the text, so without this test filling in the
            // extents would count as an edit by the user.
            if (filling_) return;
            ckbxSurface->setChecked(true);
            // Typing on the rectangle's page also makes the rectangle the active shape, so the
            // region last edited is the one that criteria() reports.
            if (current_page() == "Rectilinear") rbSurfaceRect->setChecked(true);
        });
    for (QLineEdit* e : {edtEastOrigin, edtNorthOrigin, edtRadius})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (filling_) return;
            ckbxSurface->setChecked(true);
            if (current_page() == "Circlular") rbSurfaceCircle->setChecked(true);
        });
    for (QLineEdit* e : {edtElevFrom, edtElevTo, edtTDFrom, edtTDTo})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!filling_) ckbxVertical->setChecked(true);
        });
    for (QLineEdit* e : {edtIDataFrom, edtIDataTo})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!filling_) ckbxIData->setChecked(true);
        });
    for (QLineEdit* e : {edtPDataFrom, edtPDataTo})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!filling_) ckbxPData->setChecked(true);
        });
    for (QDateEdit* d : {dtpDateFrom, dtpDateTo})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (!filling_) ckbxAquifer->setChecked(true);
        });
    for (auto [combo, check] : {std::pair{cbxLNames, ckbxLitho}, std::pair{cbxSNames, ckbxStrata},
                                std::pair{cbxHSNames, ckbxHydroStrata}, std::pair{cbxINames, ckbxIData},
                                std::pair{cbxPNames, ckbxPData}}) {
        // Plain copies for the handler below, because structured bindings cannot be captured by a
        // lambda before C++20.
        QCheckBox* box = check;
        QComboBox* names = combo;
        // activated comes from a pick by the user and not from filling the list. Going back to the
        // none entry, index 0, clears the criterion again.
        connect(names, &QComboBox::activated, this, [box, names] { box->setChecked(names->currentIndex() > 0); });
    }
    // Runs after the handler that sets the check box, since slots are called in the order of their
    // connection. It changes the edits under filling_, so a pick of the none entry leaves the box
    // cleared.
    connect(cbxINames, &QComboBox::activated, this,
            [this] { fill_value_range(cbxINames, edtIDataFrom, edtIDataTo, "Interval", "IntervalTypeId"); });
    connect(cbxPNames, &QComboBox::activated, this,
            [this] { fill_value_range(cbxPNames, edtPDataFrom, edtPDataTo, "Point", "PointTypeId"); });
    // The edits that must hold numbers. edtValue is not among them, as an optional condition may
    // compare text; btnOptAddClick checks that one.
    for (QLineEdit* e : {edtEastFrom, edtEastTo, edtNorthFrom, edtNorthTo, edtEastOrigin, edtNorthOrigin, edtRadius,
                         edtElevFrom, edtElevTo, edtTDFrom, edtTDTo, edtIDataFrom, edtIDataTo, edtPDataFrom,
                         edtPDataTo})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { edtRealExit(e); });

    fill_from_database();
    show_page("Rectilinear");
    // The dialog opens in filter mode.
    mode_ = true;
    SetMode(false);
    DrawMap();
}

TdlgSelectBoreholes::~TdlgSelectBoreholes() = default;

// Appends one entry per row, with the first column as caption and the second, an integer id, as
// data, so the query must select them in that order. If it cannot be prepared, the combo keeps the
// entries it has. Nothing is cleared, so a second call would double the names.
void TdlgSelectBoreholes::fill_names(QComboBox* combo, const std::string& sql)
{
    db_statement s = connection_.prepare(sql);
    while (s.valid() && s.next_row()) combo->addItem(select_qs(s.text(0)), QVariant(qlonglong(s.integer(1))));
}

// Gives the criteria their starting values from the data and settles the map frame. filling_ stays
// set throughout, so the edit handlers do not tick criteria; the check boxes are set here by hand
// instead.
void TdlgSelectBoreholes::fill_from_database()
{
    filling_ = true;
    db_statement extents = connection_.prepare(
        "SELECT Max([Easting]) AS MaxEasting, Min([Easting]) AS MinEasting, Max([Northing]) AS MaxNorthing, "
        "Min([Northing]) AS MinNorthing, Max([Elevation]) AS MaxElevation, Min([Elevation]) AS MinElevation, "
        "Max([TotalDepth]) AS MaxTotalDepth, Min([TotalDepth]) AS MinTotalDepth FROM Location");
    // With no boreholes the extents are null and the edits stay empty.
    bool have_extents = false;
    if (extents.valid() && extents.next_row() && !extents.is_null(0)) {
        have_extents = true;
        // Writes a pair of edits from its maximum and minimum columns. A null column, such as
        // Elevation when no borehole has one, leaves its edit as it was.
        auto put = [&](QLineEdit* to, int max_col, QLineEdit* from, int min_col) {
            if (!extents.is_null(max_col)) to->setText(select_qs(filter_number_text(extents.real(max_col))));
            if (!extents.is_null(min_col)) from->setText(select_qs(filter_number_text(extents.real(min_col))));
        };
        put(edtEastTo, 0, edtEastFrom, 1);
        put(edtNorthTo, 2, edtNorthFrom, 3);
        put(edtElevTo, 4, edtElevFrom, 5);
        put(edtTDTo, 6, edtTDFrom, 7);
        // Half the width of the extents, rounded to one decimal. Eastings from 1000 to 1500.5 give
        // 250.25, rounded to 250.3, and the origin below becomes 1250.3.
        const double half_e = std::round((extents.real(0) - extents.real(1)) / 2 * 10) / 10;
        const double half_n = std::round((extents.real(2) - extents.real(3)) / 2 * 10) / 10;
        edtEastOrigin->setText(select_qs(filter_number_text(std::round((extents.real(1) + half_e) * 10) / 10)));
        edtNorthOrigin->setText(select_qs(filter_number_text(std::round((extents.real(3) + half_n) * 10) / 10)));
        // The longer half is the radius: with halves of 250.3 and 150 it is 250.3. The circle
        // reaches the sides in the longer direction but not the corners of the rectangle.
        edtRadius->setText(select_qs(filter_number_text(std::max(half_e, half_n))));
        x_min_ = extents.real(1);
        x_max_ = extents.real(0);
        y_min_ = extents.real(3);
        y_max_ = extents.real(2);
    }
    // The dialog opens with the rectangle of the full extents as its one
    // active criterion.
    ckbxSurface->setChecked(have_extents);
    ckbxVertical->setChecked(false);
    FillOptionalFields();
    fill_names(cbxLNames, "SELECT [Name], [LithTypeId] FROM LithType ORDER BY 1");
    fill_names(cbxSNames, "SELECT [Name], [StratTypeId] FROM StratType ORDER BY [G-Value]");
    fill_names(cbxHSNames, "SELECT [Name], [HydroStratTypeId] FROM HydroStratType ORDER BY [G-Value]");
    fill_names(cbxINames, "SELECT [Name], [IntervalTypeId] FROM IntervalType ORDER BY 1");
    fill_names(cbxPNames, "SELECT [Name], [PointTypeId] FROM PointType ORDER BY 1");
    db_statement dates = connection_.prepare("SELECT Min([Date]) AS MinDate, Max([Date]) AS MaxDate FROM Aquifer");
    // An aggregate query yields a row even for an empty table, so it is the null test that detects
    // missing dates; the date edits then keep the values they were created with.
    if (dates.valid() && dates.next_row() && !dates.is_null(0)) {
        // The first ten characters are the date part: "2001-05-14 00:00:00" gives "2001-05-14".
        dtpDateFrom->setDate(QDate::fromString(select_qs(dates.text(0)).left(10), "yyyy-MM-dd"));
        dtpDateTo->setDate(QDate::fromString(select_qs(dates.text(1)).left(10), "yyyy-MM-dd"));
    }
    // The map frame: the project dimensions when there are any.
    if (project_data) {
        // Only the frame is replaced. The edits keep the extents of the boreholes, so a borehole
        // outside the project dimensions still lies within the default rectangle but falls off the
        // map.
        x_min_ = project_data->Xmin;
        x_max_ = project_data->Xmax;
        y_min_ = project_data->Ymin;
        y_max_ = project_data->Ymax;
    }
    // Has to follow the choice of frame above. Boreholes that share one easting or northing can
    // give a range of 0, which DrawMap and BoreMapImageMouseUp test before dividing.
    x_range_ = x_max_ - x_min_;
    y_range_ = y_max_ - y_min_;
    // Read once and handed to build_filter_statement by each BuildStatement call.
    location_columns_ = connection_.column_names("Location");
    filling_ = false;
}

// Rebuilds the field list, with the caption as the text and the column name as the data. Clearing
// it drops the current pick, so the combo is back on the none entry afterwards; conditions already
// added are not touched.
void TdlgSelectBoreholes::FillOptionalFields()
{
    cbxOpt->clear();
    cbxOpt->addItem(select_none_item, QString());
    cbxOpt->addItem("Name", QString("Name"));
    for (const location_field_definition& f : location_field_definitions()) {
        // IsRequired or IsOV alone does not keep an editable field out; both together do.
        if (!f.IsEditable || (f.IsRequired && f.IsOV)) continue;
        cbxOpt->addItem(select_qs(f.ShortDesc.empty() ? f.FieldName : f.ShortDesc), select_qs(f.FieldName));
    }
}

// Shows or hides the controls that belong to select mode and sets the title to match. The criteria
// already entered stay as they are.
void TdlgSelectBoreholes::SetMode(bool select)
{
    if (select == mode_) return;
    mode_ = select;
    pnlUpdate->setVisible(select);
    btnEnableAll->setVisible(select);
    btnDisableAll->setVisible(select);
    if (select) {
        setWindowTitle("Select Boreholes");
        setProperty("ov_help_context", 451);
    } else {
        // Filter mode hides these choices, so both return to their first entry and an earlier pick
        // does not come back with select mode.
        rgrpInclude[0]->setChecked(true);
        rgrpSelection[0]->setChecked(true);
        setWindowTitle("Filter Boreholes");
        setProperty("ov_help_context", 450);
    }
}

// Brings the page with this key to the front and underlines its label. An unknown key leaves the
// page as it is but removes the underlines; "Summary" has a page and no label, so nothing is
// underlined then.
void TdlgSelectBoreholes::show_page(const std::string& page)
{
    for (const auto& [name, widget] : pages_)
        if (name == page) PageControl1->setCurrentWidget(widget);
    for (const auto& [name, label] : page_labels_) {
        QFont f = label->font();
        // Both surface pages share the label registered under "Rectilinear".
        f.setUnderline(name == page || (name == "Rectilinear" && page == "Circlular"));
        label->setFont(f);
    }
}

// The key of the page in front, found by comparing widgets; empty when none matches.
std::string TdlgSelectBoreholes::current_page() const
{
    for (const auto& [name, widget] : pages_)
        if (widget == PageControl1->currentWidget()) return name;
    return "";
}

// Accepts a number or an empty edit, blanks around it ignored. Otherwise it warns, quoting the
// text as typed, and puts the focus back in the edit; the text itself is not changed.
bool TdlgSelectBoreholes::edtRealExit(QLineEdit* edit)
{
    std::string text = select_text_of(edit);
    trim_text(text);
    double v = 0;
    if (text.empty() || try_str_to_real(text, v)) return true;
    message_box(dialog_kind::warning, "The value '" + select_text_of(edit) + "' is not a valid number.");
    edit->setFocus();
    return false;
}

// Offers the smallest and largest stored value of the picked type as the range. Both edits are
// emptied first, so they stay empty for the none entry and for a type without values.
void TdlgSelectBoreholes::fill_value_range(QComboBox* names, QLineEdit* from, QLineEdit* to, const char* table,
                                           const char* type_column)
{
    filling_ = true;
    from->clear();
    to->clear();
    const qlonglong id = names->currentData().toLongLong();
    if (id >= 0) {
        // Table and column names cannot be bound as parameters, so they go into the text, and
        // callers pass literals for them. The id is bound.
        db_statement s = connection_.prepare(std::string("SELECT Min([Value]) AS MinVal, Max([Value]) AS MaxVal FROM [") +
                                             table + "] WHERE " + type_column + " = ?");
        if (s.valid()) {
            s.bind(1, int64_t(id));
            if (s.next_row() && !s.is_null(0)) {
                from->setText(select_qs(filter_number_text(s.real(0))));
                to->setText(select_qs(filter_number_text(s.real(1))));
            }
        }
    }
    filling_ = false;
}

// Takes a snapshot of the widgets. Numbers are handed on as typed, without parsing, so bad text
// has to be dealt with by whatever reads the result. Values of unticked criteria are copied too,
// next to their cleared flags.
borehole_criteria TdlgSelectBoreholes::criteria() const
{
    borehole_criteria c;
    c.filter_mode = !mode_;
    // The update choices count in select mode alone; filter mode fixes them at inside and enable.
    // With both second buttons chosen in select mode, outside is true and enable is false.
    c.outside = mode_ && rgrpInclude[1]->isChecked();
    c.enable = !mode_ || rgrpSelection[0]->isChecked();
    c.surface = ckbxSurface->isChecked();
    c.circle = rbSurfaceCircle->isChecked();
    c.easting = {select_text_of(edtEastFrom), select_text_of(edtEastTo)};
    c.northing = {select_text_of(edtNorthFrom), select_text_of(edtNorthTo)};
    c.east_origin = select_text_of(edtEastOrigin);
    c.north_origin = select_text_of(edtNorthOrigin);
    c.radius = select_text_of(edtRadius);
    c.vertical = ckbxVertical->isChecked();
    c.elevation = {select_text_of(edtElevFrom), select_text_of(edtElevTo)};
    c.total_depth = {select_text_of(edtTDFrom), select_text_of(edtTDTo)};
    c.optional = ckbxOpt->isChecked();
    // The list box shows these as text, but the stored conditions are what is used.
    c.conditions = conditions;
    c.litho = select_type_of(ckbxLitho, cbxLNames);
    c.strata = select_type_of(ckbxStrata, cbxSNames);
    c.hydro = select_type_of(ckbxHydroStrata, cbxHSNames);
    const type_criterion i = select_type_of(ckbxIData, cbxINames), p = select_type_of(ckbxPData, cbxPNames);
    c.idata = {i.checked, i.type_id, i.name, {select_text_of(edtIDataFrom), select_text_of(edtIDataTo)}};
    c.pdata = {p.checked, p.type_id, p.name, {select_text_of(edtPDataFrom), select_text_of(edtPDataTo)}};
    c.water = ckbxAquifer->isChecked();
    // A date whose own check box is cleared is not assigned. The ISO form sorts as text in date
    // order.
    if (ckDateFrom->isChecked()) c.date_from = dtpDateFrom->date().toString("yyyy-MM-dd").toStdString();
    if (ckDateTo->isChecked()) c.date_to = dtpDateTo->date().toString("yyyy-MM-dd").toStdString();
    return c;
}

// Reads the widgets anew on each call, so the statement follows what is on screen. Bad input comes
// back as the error of the result, not as a message box.
io_result<filter_statement> TdlgSelectBoreholes::BuildStatement() const
{
    return build_filter_statement(criteria(), location_columns_);
}

// Replaces the text of the summary page but does not bring it to the front; callers have it there
// already.
void TdlgSelectBoreholes::BuildSummary()
{
    memSummary->clear();
    for (const std::string& line : filter_summary(criteria())) memSummary->appendPlainText(select_qs(line));
}

// Puts the statement on the summary page without running it. When it cannot be built, the error
// text appears in its place.
void TdlgSelectBoreholes::btnSQLClick()
{
    show_page("Summary");
    memSummary->clear();
    const auto built = BuildStatement();
    memSummary->appendPlainText(select_qs(built ? built.value.display_text() : built.error.text));
}

// Checks the entered condition and adds it to both conditions and lbOptFields. On a problem
// nothing is added and the entries stay for correction; on success the field and value are reset
// and the criterion is ticked.
void TdlgSelectBoreholes::btnOptAddClick()
{
    if (cbxOpt->currentIndex() <= 0) {
        message_box(dialog_kind::information, "Pick a field.");
        cbxOpt->setFocus();
        return;
    }
    optional_condition c;
    c.field_name = cbxOpt->currentData().toString().toStdString();
    c.caption = cbxOpt->currentText().toStdString();
    // A combo without a current item reports -1, which is taken as the first operator.
    c.op = cbxOp->currentIndex() < 0 ? 0 : cbxOp->currentIndex();
    c.value = select_text_of(edtValue);
    // The column's kind: numbers for the numeric columns, text otherwise.
    db_statement probe = connection_.prepare("SELECT L.\"" + replace_all_text(c.field_name, "\"", "\"\"") +
                                             "\" FROM Location L LIMIT 0");
    const std::string declared = probe.valid() ? upper_case(probe.declared_type(0)) : "";
    // Looks for fragments of the declared type in upper case: "integer" matches INT and "Float"
    // matches FLOA. VARCHAR(50) matches none and counts as text, as does a column whose probe
    // failed.
    const bool number = declared.find("INT") != std::string::npos || declared.find("REAL") != std::string::npos ||
                        declared.find("FLOA") != std::string::npos || declared.find("DOUB") != std::string::npos ||
                        declared.find("NUM") != std::string::npos;
    c.kind = number ? condition_value_kind::number : condition_value_kind::text;
    const std::string problem = optional_condition_problem(c);
    if (!problem.empty()) {
        // A value left empty is merely pointed out; one that was typed but does not fit gets a
        // warning.
        message_box(c.value.empty() ? dialog_kind::information : dialog_kind::warning, problem);
        edtValue->setFocus();
        return;
    }
    // The list row and the index in conditions must stay equal, as btnOptRemoveClick uses one
    // number for both.
    conditions.push_back(c);
    lbOptFields->addItem(select_qs(optional_condition_text(c)));
    cbxOpt->setCurrentIndex(0);
    edtValue->clear();
    ckbxOpt->setChecked(true);
}

void TdlgSelectBoreholes::btnOptRemoveClick()
{
    const int row = lbOptFields->currentRow();
    // currentRow is -1 when the list has no current row.
    if (row < 0 || row >= static_cast<int>(conditions.size())) return;
    // takeItem hands ownership to the caller, so the item has to be deleted here.
    delete lbOptFields->takeItem(row);
    conditions.erase(conditions.begin() + row);
    // Without conditions the criterion has nothing to test, so it is switched off.
    if (conditions.empty()) ckbxOpt->setChecked(false);
}

void TdlgSelectBoreholes::btnOptClearAllClick()
{
    lbOptFields->clear();
    conditions.clear();
    ckbxOpt->setChecked(false);
}

// Closes and reopens qLocation so that it reads the changed rows. This is skipped when the data
// module works on another connection, which is told by comparing addresses.
void TdlgSelectBoreholes::refresh_borehole_list()
{
    if (!dm || &dm->connection() != &connection_) return;
    dm->qLocation.close();
    dm->qLocation.open();
}

// Builds the statement, runs it and refreshes the list; true only if all of it succeeded. Each
// failure is reported here, so callers need no message of their own.
bool TdlgSelectBoreholes::run_statement()
{
    const auto built = BuildStatement();
    if (!built) {
        message_box(dialog_kind::warning, built.error.text);
        return false;
    }
    // Stops before the database is touched when no criterion contributed a condition.
    if (!built.value.has_conditions()) {
        message_box(dialog_kind::information, "No criteria selected.");
        return false;
    }
    // An io_error that tests true means failure. The last argument is true in filter mode,
    // matching the filter_mode that criteria() gave the statement.
    const io_error e = run_filter_statement(connection_, built.value, !mode_);
    if (e) {
        message_box(dialog_kind::error, e.text);
        return false;
    }
    refresh_borehole_list();
    return true;
}

// Closes the dialog on success; after a failure it stays open with the criteria intact.
void TdlgSelectBoreholes::bbtnOkClick()
{
    if (run_statement()) accept();
}

// Keeps the dialog open. The map is repainted whether or not the statement ran, and refilling the
// field list resets the pick in cbxOpt.
void TdlgSelectBoreholes::btnApplyClick()
{
    run_statement();
    DrawMap();
    FillOptionalFields();
}

// Ignores the criteria on screen. Without a data module nothing is changed and the map is just
// repainted.
void TdlgSelectBoreholes::btnEnableAllClick()
{
    if (dm) dm->EnableAllBoreholes(true);
    DrawMap();
}

void TdlgSelectBoreholes::btnDisableAllClick()
{
    if (dm) dm->EnableAllBoreholes(false);
    DrawMap();
}

// Paints a marker for each borehole over the picture already shown, which is not cleared first.
// Rows come in BhId order, so where markers overlap the higher BhId lies on top.
void TdlgSelectBoreholes::DrawMap()
{
    QPixmap image = BoreMapImage->pixmap();
    if (image.isNull()) {
        image = QPixmap(select_map_size, select_map_size);
        image.fill(Qt::white);
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int w = image.width(), h = image.height();
    db_statement rows = connection_.prepare("SELECT Easting, Northing, Enabled FROM Location ORDER BY BhId");
    while (rows.valid() && rows.next_row()) {
        // A borehole without coordinates has no place on the map, and a range of 0 would mean
        // dividing by zero below.
        if (rows.is_null(0) || rows.is_null(1) || x_range_ == 0 || y_range_ == 0) continue;
        // Scales the offset from the frame's edge to pixels: with x_min_ 0, x_range_ 1000 and w
        // 240, easting 250 lands at x 60.
        const int x = static_cast<int>(std::lround((rows.real(0) - x_min_) / x_range_ * w));
        // Pixel rows grow downward and northings upward, hence the subtraction: in a like frame,
        // northing 250 lands at y 240 - 60 = 180.
        const int y = static_cast<int>(std::lround(h - (rows.real(1) - y_min_) / y_range_ * h));
        const bool enabled = rows.integer(2) != 0;
        // A disabled borehole is grey while the check box is on and white otherwise. The white
        // marker covers the one from an earlier pass, which is how disabled boreholes vanish from
        // a picture that is not cleared.
        p.setPen(enabled ? QColor(Qt::black) : QColor(ckbxDisabled->isChecked() ? QColor(192, 192, 192) : Qt::white));
        p.setBrush(enabled ? QColor(Qt::red) : (ckbxDisabled->isChecked() ? QColor(192, 192, 192) : QColor(Qt::white)));
        // Both corners belong to the rectangle, so the marker is 5 pixels wide and centred on the
        // point.
        p.drawEllipse(QRect(QPoint(x - 2, y - 2), QPoint(x + 2, y + 2)));
    }
    // Painting has to end before the picture is handed to the label.
    p.end();
    BoreMapImage->setPixmap(image);
}

// A right click puts the clicked coordinates in the tooltip. Another click looks up the nearest
// borehole, puts its coordinates and name there and moves the mouse pointer onto it.
void TdlgSelectBoreholes::BoreMapImageMouseUp(int x, int y, bool right_button)
{
    const double w = BoreMapImage->width(), h = BoreMapImage->height();
    // Undoes the scaling of DrawMap: x 60 of 240 in a range of 1000 gives 250 above x_min_.
    const double wx = x / w * x_range_ + x_min_;
    const double wy = (h - y) / h * y_range_ + y_min_;
    if (right_button) {
        BoreMapImage->setToolTip(select_qs("X=" + format_real(2, wx) + " Y=" + format_real(2, wy)));
        return;
    }
    if (!dm) return;
    std::string name;
    const int64_t id = dm->FindNearestBorehole(false, name, wx, wy);
    // No borehole was found; the tooltip keeps its former text.
    if (id <= 0) return;
    auto row = dm->OpenLocationRow(id);
    if (!row || row->eof()) return;
    const double e = row->field("Easting").as_real(), n = row->field("Northing").as_real();
    BoreMapImage->setToolTip(select_qs("X=" + format_real(6, e) + " Y=" + format_real(6, n) + "\r" + name));
    // The tooltip is set even without a usable range; just the pointer move needs the division.
    if (x_range_ != 0 && y_range_ != 0) {
        // Same scaling as in DrawMap, so the pointer lands on the centre of the marker;
        // mapToGlobal is needed because setPos expects screen coordinates.
        const QPoint at(static_cast<int>(std::lround((e - x_min_) / x_range_ * w)),
                        static_cast<int>(std::lround(h - (n - y_min_) / y_range_ * h)));
        QCursor::setPos(BoreMapImage->mapToGlobal(at));
    }
}
