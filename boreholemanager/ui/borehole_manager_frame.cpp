/*
 * Shows the project's boreholes as a list beside a Location page and one page for each data sheet
 * of the dictionary, and keeps them in step with the current row of the Location record set.
 * Choosing a list row moves the record set, and dsBoreholeDataChange then stores the current
 * borehole and refreshes just the page in view; other pages catch up in on_page_changed. Typing
 * goes straight into the record set's pending edit, which is posted when the row or the page
 * changes. filling_ marks times when code, not the user, changes the widgets.
 */
#include "boreholemanager/ui/borehole_manager_frame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholemanager/data_checks.h"
#include "boreholemanager/frame_rules.h"
#include "boreholemanager/routine_ids.h"
#include "boreholedb/ui/db_sheet_forms.h"
#include "boreholemanager/ui/database_sheet.h"
#include "boreholemanager/ui/tab_view_dialog.h"
#include "widgets/editor_platform.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "platform/record_set.h"
#include "plotfile/symbol_library.h"
#include "widgets/font_dialogs.h"

namespace {

// dm may be null and the record set closed, so code that touches qLocation goes through this test
// or location_has_row first.
bool location_open() { return dm && dm->qLocation.active(); }

// An open set can still have no current row, for instance in a project without boreholes, and its
// fields must not be read then.
bool location_has_row() { return location_open() && !dm->qLocation.empty() && dm->qLocation.row_index() >= 0; }

// Windows RGB (red in the low byte) as a Qt colour.
QColor rgb_colour(int64_t c)
{
    // 0xFF8040 gives red 0x40 = 64, green 0x80 = 128 and blue 0xFF = 255.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Asks to save one pending edit: Yes posts, Cancel keeps the program open,
// No leaves the edit pending.
void ask_to_save(db_record_set& set, const std::string& text, bool& can_close)
{
    const dialog_result answer =
        message_dialog(dialog_kind::confirmation, text, dialog_button::yes | dialog_button::no | dialog_button::cancel,
                       dialog_result::yes);
    // can_close is only ever set to false here, so a Cancel given to one question survives a Yes
    // or No to the next.
    if (answer == dialog_result::yes)
        set.post();
    else if (answer == dialog_result::cancel)
        can_close = false;
}

} // namespace

TBM::TBM(QWidget* parent) : QWidget(parent)
{
    setObjectName("BM");
    auto* outer = new QVBoxLayout(this);
    DrillnestGroupBox = new QGroupBox("Borehole Data Manager", this);
    DrillnestGroupBox->setObjectName("DrillnestGroupBox");
    outer->addWidget(DrillnestGroupBox);
    auto* inner = new QVBoxLayout(DrillnestGroupBox);

    Splitter1 = new QSplitter(Qt::Horizontal, DrillnestGroupBox);
    Splitter1->setObjectName("Splitter1");
    inner->addWidget(Splitter1);

    dbgBoreList = new QTableWidget(0, 2, Splitter1);
    dbgBoreList->setObjectName("dbgBoreList");
    dbgBoreList->setHorizontalHeaderLabels({" ", "Name"});
    dbgBoreList->setColumnWidth(0, 17);
    dbgBoreList->setColumnWidth(1, 73);
    dbgBoreList->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgBoreList->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgBoreList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgBoreList->setProperty("HelpContext", 316);
    // The filter sees the space key and the focus change before the table does; see eventFilter.
    dbgBoreList->installEventFilter(this);
    connect(dbgBoreList, &QTableWidget::cellClicked, this, [this](int r, int c) { dbgBoreListCellClick(r, c); });
    // The signal also comes when only the column changes and while the list is being filled. Both
    // are ignored, since neither picks another borehole.
    connect(dbgBoreList, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (!filling_ && row >= 0 && row != previous) go_to_list_row(row);
    });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });

    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({140, 760});

    pmTabView = new QMenu(this);
    pmTabView->setObjectName("pmTabView");
    pmiTabView = pmTabView->addAction("Select Tabs to View...", this, [this] { pmiTabViewClick(); });
    pmiResetTabs = pmTabView->addAction("Reset Tabs", this, [this] { pmiResetTabsClick(); });
    pmiResetTabColumns = pmTabView->addAction("Reset Tab Columns", this, [this] { pmiResetTabColumnsClick(); });
    // The signal covers the whole tab widget, so the menu opens only if the click was at the
    // height of the tabs and not on a page.
    connect(PageControl1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (tab_menu_allowed(at.y())) pmTabView->popup(PageControl1->mapToGlobal(at));
    });

    ShowXYZValues_ = new QAction("Show XYZ Values", this);
    ShowXYZValues_->setObjectName("ShowXYZValues_");
    ShowXYZValues_->setCheckable(true);
    // The switch is read by RefreshDataTab, so refreshing the current page is enough; the others
    // read it when they are next shown.
    connect(ShowXYZValues_, &QAction::triggered, this, [this] { RefreshDataTab(PageControl1->currentIndex()); });

    build_location_page();

    ToolBar1 = new QToolBar("New Functions", this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setStyleSheet("background: aqua");
    ToolBar1->addSeparator();
    outer->addWidget(ToolBar1);

    if (dm) {
        // The callback and the attachment both refer to this frame and are undone in the
        // destructor.
        dm->SetChangeCallback([this] { XyzFlagChanged(); });
        dm->Attach(this);
        // A database that is already open is left as it is; only a closed one is opened here, with
        // the retry question if that fails.
        if (!dm->qLocation.active()) ReopenDatabase();
    }
    // Needs the columns of the open Location set, so it follows the opening of the database.
    BuildOptionalFieldEditors();
    BuildTabs();
    // Connected after BuildTabs, so that adding pages and choosing the first one does not post
    // edits or refresh sheets in a half-built frame.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) { on_page_changed(page); });
    // The stored choice is applied through the check box: if it differs from the present state,
    // the toggled signal runs cbxShowOptFieldsClick, which shows or hides the group. Without a
    // stored value the fields are shown, and ShowOptionalFields stores that.
    if (settings_store && settings_store->value_exists("GENERAL", "DISPLAY_OPTIONAL_FIELDS")) {
        cbxShowOptFields->setChecked(settings_store->read_bool("GENERAL", "DISPLAY_OPTIONAL_FIELDS", true));
    } else {
        ShowOptionalFields(true);
    }
    // The tool bar is for trying new functions: shown only in experimental
    // mode, and only when it holds more than its separator.
    ToolBar1->setVisible(experimental_mode && ToolBar1->actions().size() > 1);

    // Filling the list moves its selection with filling_ set, so no row change is reported. The
    // caption and the current borehole are therefore brought up to date by the two calls that
    // follow.
    refresh_borehole_list();
    dsBoreholeStateChange();
    dsBoreholeDataChange();
    register_routines();
    create_maintenance_actions();
    create_action_list();
    register_maintenance_routines(true);
}

// The registered routines and the change callback hold this frame's pointer, so they are withdrawn
// before it goes; a later call would otherwise reach a destroyed object.
TBM::~TBM()
{
    namespace R = routine::TBM;
    register_routine(R::show_location_page, nullptr);
    register_routine(R::location_page_is_current, nullptr);
    register_routine(R::set_borehole_list_visible, nullptr);
    register_routine(R::current_sheet, nullptr);
    register_routine(R::current_borehole_id, nullptr);
    register_maintenance_routines(false);
    if (dm) {
        dm->SetChangeCallback(nullptr);
        dm->Detach(this);
    }
}

void TBM::register_routines()
{
    namespace R = routine::TBM;
    register_routine(R::show_location_page, [this] { PageControl1->setCurrentWidget(LocationPage); });
    register_routine(R::location_page_is_current, [this] { return PageControl1->currentWidget() == LocationPage; });
    register_routine(R::set_borehole_list_visible, [this](bool visible) { dbgBoreList->setVisible(visible); });
    // The routine returns a reference and so cannot answer "none". On a page without a sheet, such
    // as Location, it throws, and callers have to be ready for that.
    register_routine(R::current_sheet, [this]() -> TAbstractDbWex& {
        TAbstractDbWex* sheet = page_sheet(PageControl1->currentIndex());
        if (!sheet) throw std::runtime_error("The current page shows no database sheet.");
        return *sheet;
    });
    // Answers from the global that dsBoreholeDataChange sets, not from the record set, so it keeps
    // the last borehole while the set has no row.
    register_routine(R::current_borehole_id, [] { return static_cast<int>(g_current_bh_id); });
}

// ---- The Location page ----

void TBM::build_location_page()
{
    LocationPage = new QWidget();
    LocationPage->setObjectName("LocationPage");
    LocationPage->setProperty("HelpContext", 318);
    PageControl1->addTab(LocationPage, "Location");
    auto* page_layout = new QHBoxLayout(LocationPage);

    HeaderGroupBox = new QGroupBox("Location Information", LocationPage);
    HeaderGroupBox->setObjectName("HeaderGroupBox");
    page_layout->addWidget(HeaderGroupBox, 3);
    auto* header_layout = new QVBoxLayout(HeaderGroupBox);

    pnlLocationEdits = new QScrollArea(HeaderGroupBox);
    pnlLocationEdits->setObjectName("pnlLocationEdits");
    // The edits are placed by hand, so the scroll area must keep the size the code gives their
    // parent instead of stretching it.
    pnlLocationEdits->setWidgetResizable(false);
    pnlLocationEdits->setMinimumWidth(310);
    header_layout->addWidget(pnlLocationEdits);
    auto* edits = new QWidget();
    edits->setObjectName("LocationEdits");

    pmLocationOptions = new QMenu(this);
    pmLocationOptions->setObjectName("pmLocationOptions");
    // The slot is tied to the action's triggered signal, which setChecked does not send, so the
    // code can set the check mark without running pmiViewOptionalFieldsClick.
    pmiViewOptionalFields = pmLocationOptions->addAction("View Optional Fields", this, [this] { pmiViewOptionalFieldsClick(); });
    pmiViewOptionalFields->setObjectName("pmiViewOptionalFields");
    pmiViewOptionalFields->setCheckable(true);
    pmiViewOptionalFields->setChecked(true);
    pmiChooseOptionalFields = pmLocationOptions->addAction("Choose Optional Fields...");
    pmiChooseOptionalFields->setObjectName("pmiChooseOptionalFields");
    pmLocationOptions->addSeparator();
    edits->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edits, &QWidget::customContextMenuRequested, this,
            [this, edits](const QPoint& at) { pmLocationOptions->popup(edits->mapToGlobal(at)); });

    RequiredGroupBox = new QGroupBox("Required Fields", edits);
    RequiredGroupBox->setObjectName("RequiredGroupBox");
    RequiredGroupBox->setGeometry(0, 0, 272, 190);
    // The same grid as the optional fields: columns at 8 and 136, label
    // rows 40 apart from 16, each edit 16 below its label.
    add_required_edit("Name", "Name", 8, 16, 201);
    add_required_edit("Easting", "Easting", 8, 56, 121);
    add_required_edit("Northing", "Northing", 136, 56, 121);
    add_required_edit("Elevation", "Elevation", 8, 96, 121);
    add_required_edit("TotalDepth", "Total Depth", 136, 96, 121);
    auto* symbol_label = new QLabel("Symbol", RequiredGroupBox);
    symbol_label->setGeometry(8, 136, 121, 16);
    SymbolImage = new QLabel(RequiredGroupBox);
    SymbolImage->setObjectName("SymbolImage");
    SymbolImage->setGeometry(8, 152, 33, 25);
    lblNeedsXYZCalc = new QLabel("XYZ Not Calculated", RequiredGroupBox);
    lblNeedsXYZCalc->setObjectName("lblNeedsXYZCalc");
    lblNeedsXYZCalc->setGeometry(136, 156, 130, 16);
    lblNeedsXYZCalc->setVisible(false);

    cbxShowOptFields = new QCheckBox("Optional Fields", edits);
    cbxShowOptFields->setObjectName("cbxShowOptFields");
    cbxShowOptFields->setGeometry(0, 194, 200, 20);
    // Checked before the signal is connected: the handler resizes OptionalGroupBox, which does not
    // exist yet at this point.
    cbxShowOptFields->setChecked(true);
    connect(cbxShowOptFields, &QCheckBox::toggled, this, [this] { cbxShowOptFieldsClick(); });

    OptionalGroupBox = new QGroupBox("Optional Fields", edits);
    OptionalGroupBox->setObjectName("OptionalGroupBox");
    OptionalGroupBox->setGeometry(0, 216, 272, 25);
    edits->resize(280, 250);
    pnlLocationEdits->setWidget(edits);

    CommentsGroupBox = new QGroupBox("Comments", LocationPage);
    CommentsGroupBox->setObjectName("CommentsGroupBox");
    CommentsGroupBox->setMinimumWidth(200);
    page_layout->addWidget(CommentsGroupBox, 1);
    auto* comments_layout = new QVBoxLayout(CommentsGroupBox);
    dbmemBhComments = new QPlainTextEdit(CommentsGroupBox);
    dbmemBhComments->setObjectName("dbmemBhComments");
    dbmemBhComments->setFont(QFont("Courier New"));
    dbmemBhComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    comments_layout->addWidget(dbmemBhComments);
    // textChanged is also sent when show_location_values fills the box, so without the filling_
    // test merely showing a borehole would start an edit.
    connect(dbmemBhComments, &QPlainTextEdit::textChanged, this, [this] {
        if (filling_ || !location_has_row()) return;
        // The first change puts the row into edit mode; later ones add to the same pending edit
        // until it is posted.
        if (!dm->qLocation.editing()) dm->qLocation.edit();
        dm->qLocation.field("Comments").set(dbmemBhComments->toPlainText().toStdString());
    });
}

void TBM::add_required_edit(const char* field, const char* caption, int left, int top, int width)
{
    auto* label = new QLabel(caption, RequiredGroupBox);
    label->setGeometry(left, top, width, 16);
    auto* edit = new QLineEdit(RequiredGroupBox);
    edit->setObjectName(QString("edt") + (std::string(field) == "TotalDepth" ? "TotalDepth" : field));
    edit->setGeometry(left, top + 16, width, 21);
    bind_edit(edit, field);
}

// Ties an edit to a Location column in both directions: the pair in bound_edits_ lets
// show_location_values fill it, and the signal writes typed text to the field. textEdited is sent
// for the user's typing and not for setText.
void TBM::bind_edit(QLineEdit* edit, const std::string& field)
{
    bound_edits_.emplace_back(edit, field);
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString& text) {
        if (filling_ || !location_has_row()) return;
        db_record_set& q = dm->qLocation;
        const int index = q.field_index(field);
        // A column the Location set lacks, or a read-only one, takes no input; the test comes
        // before edit() so that no empty edit is started.
        if (index < 0 || (q.field_def(index).flags & db_field_flag::read_only)) return;
        if (!q.editing()) q.edit();
        const std::string value = text.toStdString();
        const db_field_kind kind = q.field_def(index).kind;
        double number = 0;
        // An empty text clears the field to null. Integer columns are parsed as a real and cut
        // off, so "12.7" is set as 12. A text that does not parse, such as a lone "-" at the start
        // of a number, is handed over as text.
        if (value.empty())
            q.field(index).clear();
        else if (kind == db_field_kind::real && try_str_to_real(value, number))
            q.field(index).set(number);
        else if (kind == db_field_kind::integer && try_str_to_real(value, number))
            q.field(index).set(static_cast<int64_t>(number));
        else
            q.field(index).set(value);
        (void)edit;
    });
}

// Fills the bound edits and the comments from the current row. Without a row they are blanked and
// the edits disabled; a column that is not in the set shows as blank.
void TBM::show_location_values()
{
    // Setting the comments sends textChanged, which must not be taken for typing.
    filling_ = true;
    const bool has_row = location_has_row();
    for (auto& [edit, field] : bound_edits_) {
        std::string text;
        if (has_row && dm->qLocation.field_index(field) >= 0) text = dm->qLocation.field(field).as_text();
        edit->setText(QString::fromStdString(text));
        edit->setEnabled(has_row);
    }
    const std::string comments =
        has_row && dm->qLocation.field_index("Comments") >= 0 ? dm->qLocation.field("Comments").as_text() : "";
    dbmemBhComments->setPlainText(QString::fromStdString(comments));
    filling_ = false;
}

void TBM::post_location_edit()
{
    // Does nothing unless an edit is pending, so it can be called on each page change.
    if (location_open() && dm->qLocation.editing()) dm->qLocation.post();
}

void TBM::BuildOptionalFieldEditors()
{
    // The borehole list's controls rest while the editors are made (the
    // change callback with them), on every way out.
    struct controls_off {
        controls_off()
        {
            if (dm) dm->qLocation.disable_controls();
        }
        ~controls_off()
        {
            if (dm) dm->qLocation.enable_controls();
        }
    } off;

    // The names of the columns the open set really has are passed along with the dictionary's
    // fields; with the set closed the list is empty.
    std::vector<std::string> columns;
    if (location_open())
        for (int i = 0; i < dm->qLocation.field_count(); ++i) columns.push_back(dm->qLocation.field_def(i).name);
    // A dictionary that cannot be read gives no editors.
    const std::vector<location_field_definition> fields = location_field_definitions();

    // The box's present height goes in, and the value held after the call becomes the full height.
    // That is why RebuildOptionalFieldEditors first shrinks the box to its starting height.
    int height = OptionalGroupBox->height();
    const std::vector<optional_field_place> places = place_optional_fields(fields, columns, height);
    for (const optional_field_place& p : places) {
        auto* label = new QLabel(QString::fromStdString(p.caption), OptionalGroupBox);
        label->setObjectName(QString::fromStdString("lbl" + p.field_name));
        label->setGeometry(p.left, p.top, 121, 16);
        // A widget added to a parent that is already visible stays hidden until it is shown, which
        // is the case when the editors are rebuilt later.
        label->show();
        auto* edit = new QLineEdit(OptionalGroupBox);
        edit->setObjectName(QString::fromStdString("dbedt" + p.field_name));
        edit->setGeometry(p.left, p.top + 16, 121, 21);
        edit->show();
        bind_edit(edit, p.field_name);
    }
    if (!places.empty()) {
        optional_full_height_ = height;
        OptionalGroupBox->resize(OptionalGroupBox->width(), height);
    }
    // The scroll area does not size its content, so the parent is fitted to the group by hand.
    // With the group at 216 and 25 high that is 216 + 25 + 8 = 249.
    OptionalGroupBox->parentWidget()->resize(280, OptionalGroupBox->y() + OptionalGroupBox->height() + 8);
    OptionalGroupBox->setVisible(!places.empty());
    pmiViewOptionalFields->setChecked(!places.empty());
    // Without the blocker the check box would run cbxShowOptFieldsClick, and ShowOptionalFields
    // would overwrite the user's stored choice while the editors are only being built.
    const QSignalBlocker quiet(cbxShowOptFields);
    cbxShowOptFields->setChecked(pmiViewOptionalFields->isChecked());
    // The new editors are still blank and get the current row's values here.
    show_location_values();
}

// Removes the labels and edits of the optional fields and makes them afresh, for use after the
// choice of fields has changed. Other children of the group, such as a layout, are passed over.
void TBM::RebuildOptionalFieldEditors()
{
    // Works on a copy of the child list, because deleting a widget takes it out of its parent's
    // own list during the loop.
    const QObjectList children = OptionalGroupBox->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* w = qobject_cast<QWidget*>(*it);
        if (!w || (!qobject_cast<QLabel*>(w) && !qobject_cast<QLineEdit*>(w))) continue;
        // The pair has to leave bound_edits_ before the widget is deleted, or show_location_values
        // would write to a destroyed edit.
        bound_edits_.erase(std::remove_if(bound_edits_.begin(), bound_edits_.end(),
                                          [w](const auto& b) { return b.first == w; }),
                           bound_edits_.end());
        delete w;
    }
    // Back to the height build_location_page gave the empty group, so that the new layout does not
    // start from the old one's height.
    OptionalGroupBox->resize(OptionalGroupBox->width(), 25);
    optional_full_height_ = 25;
    BuildOptionalFieldEditors();
}

// Shows or hides the group and stores the choice. The full height is kept in
// optional_full_height_, since hiding shrinks the box and its own height can no longer tell.
void TBM::ShowOptionalFields(bool show)
{
    if (show) {
        OptionalGroupBox->setVisible(true);
        OptionalGroupBox->resize(OptionalGroupBox->width(), optional_full_height_);
    } else {
        OptionalGroupBox->setVisible(false);
        OptionalGroupBox->resize(OptionalGroupBox->width(), 16);
    }
    if (settings_store) settings_store->write_bool("GENERAL", "DISPLAY_OPTIONAL_FIELDS", show);
}

void TBM::cbxShowOptFieldsClick()
{
    ShowOptionalFields(cbxShowOptFields->isChecked());
    // Setting the action's check does not send triggered, so the two handlers do not call each
    // other in a circle.
    pmiViewOptionalFields->setChecked(cbxShowOptFields->isChecked());
}

void TBM::pmiViewOptionalFieldsClick()
{
    // The action has toggled its own check already.
    const bool checked = pmiViewOptionalFields->isChecked();
    OptionalGroupBox->setVisible(checked);
    // If this changes the check box, cbxShowOptFieldsClick runs, and through it the height is set
    // and the choice is stored.
    cbxShowOptFields->setChecked(checked);
}

// Draws the borehole's symbol on a white picture and shows whether its XYZ values still need
// calculating. With no row or no symbol stored, symbol 14 in colour 0 is drawn; with no symbol
// table set, the picture stays white.
void TBM::ShowLocationPreview()
{
    QPixmap picture(SymbolImage->size());
    picture.fill(Qt::white);
    bool needs_xyz = false;
    int symbol = 14;
    int32_t colour = 0;
    if (location_has_row() && dm->qLocation.field_index("SymbolTypeId") >= 0 &&
        !dm->qLocation.field("SymbolTypeId").is_null()) {
        symbol = static_cast<int>(dm->qLocation.field("SymbolTypeId").as_integer());
        colour = static_cast<int32_t>(dm->qLocation.field("Color").as_integer());
        needs_xyz = dm->qLocation.field("NeedXYZCalc").as_boolean();
    }
    const std::string library = settings_store ? settings_store->read_string("TABLES", "SYMBOL_TABLE", "") : "";
    if (!library.empty()) {
        try {
            // The painter lives inside the try block, so it has finished with the picture, on an
            // error as well, before the label takes it.
            QPainter canvas(&picture);
            draw_symbol_sample(library, symbol, colour, canvas, 0, 0, picture.width(), picture.height(), 10);
        } catch (const std::exception&) {
            // A library that cannot be read leaves the preview empty.
        }
    }
    SymbolImage->setPixmap(picture);
    lblNeedsXYZCalc->setVisible(needs_xyz);
}

void TBM::XyzFlagChanged()
{
    // Touches only the label, so a change of the flag does not redraw the symbol or refill the
    // edits.
    lblNeedsXYZCalc->setVisible(location_has_row() && dm->qLocation.field_index("NeedXYZCalc") >= 0 &&
                                dm->qLocation.field("NeedXYZCalc").as_boolean());
}

bool TBM::ReopenDatabase()
{
    if (!dm) return false;
    for (;;) {
        // Only a result of 1 counts as opened. The loop repeats as long as the user chooses Retry,
        // and Cancel, the default answer, returns false with the database closed.
        if (dm->RefreshDatabase() == 1) return true;
        // The refresh has reported why; the database stays closed until
        // it opens again.
        const dialog_result answer =
            message_dialog(dialog_kind::error, "The project database could not be opened again.",
                           dialog_button::retry | dialog_button::cancel, dialog_result::cancel);
        if (answer != dialog_result::retry) return false;
    }
}

// ---- Data tabs ----

void TBM::BuildTabs()
{
    const bool coloured = settings_store && settings_store->read_bool("GENERAL", "COLORED_DATASHEETS", false);
    QFont font = dbgBoreList->font();
    QColor font_colour = palette().color(QPalette::Text);
    // The list's own font and the palette's text colour go in as starting values. What comes back
    // is used for the list and for each sheet.
    read_setting_qfont_3d("GENERAL", "DATASHEET_FONT", font, font_colour);
    dbgBoreList->setFont(font);
    QPalette list_palette = dbgBoreList->palette();
    list_palette.setColor(QPalette::Text, font_colour);
    dbgBoreList->setPalette(list_palette);

    try {
        TdmDict& dict = get_data_dictionary();
        memory_data_set& sheets = dict.cdTabSheet;
        if (!sheets.active()) sheets.open();
        for (sheets.first(); !sheets.eof(); sheets.next()) {
            const std::string caption = sheets.text("Caption");
            const std::string table = sheets.text("TableName");
            // CreateTab decides the treatment: 0 is a page that exists already and is only shown
            // or hidden, 1 and 2 make a new sheet. A null becomes -1 and, like any other number,
            // is skipped.
            const int64_t kind = sheets.is_null("CreateTab") ? -1 : sheets.integer("CreateTab");
            const bool visible = sheets.boolean("Visible");
            try {
                // A failure to refresh the column definitions is swallowed on purpose, so that the
                // sheet is still attempted.
                if (dict.cdTabColumn.active()) dict.RefreshDataSet(dict.cdTabColumn);
            } catch (const std::exception&) {
            }
            if (kind == 0) {
                const int page = FindPageByCaption(caption);
                if (page >= 0) PageControl1->setTabVisible(page, visible);
                continue;
            }
            if (kind != 1 && kind != 2) continue;
            auto* tab = new QWidget();
            tab->setProperty("HelpContext", static_cast<qlonglong>(sheets.integer("HelpContext")));
            try {
                const std::string name = identifier_chars_only(kind == 1 ? caption : table) + "Wex";
                const QColor base =
                    coloured ? rgb_colour(sheets.integer("Background")) : palette().color(QPalette::Window);
                // The sheet is built before the page is added, so on failure the loose widget can
                // simply be deleted and no empty tab is left behind.
                create_tab_sheet(*tab, static_cast<int>(kind), name, table, base, font_colour, font);
            } catch (const std::exception& e) {
                status_message(e.what());
                delete tab;
                continue;
            }
            const int page = PageControl1->addTab(tab, QString::fromStdString(caption));
            PageControl1->setTabVisible(page, visible);
        }
    } catch (const std::exception& e) {
        // A dictionary that cannot be read gives the Location page alone.
        status_message(e.what());
    }
    // Set last, because hiding and adding pages can change which page is current.
    PageControl1->setCurrentWidget(LocationPage);
}

int TBM::FindPageByCaption(const std::string& caption) const
{
    const QString wanted = QString::fromStdString(caption);
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->tabText(i) == wanted) return i;
    return -1;
}

db_sheet_view* TBM::page_view(int page) const
{
    // Null for page -1, which currentIndex gives when there is no page, and for a page without a
    // sheet; callers test the result.
    return page >= 0 ? tab_sheet_view(PageControl1->widget(page)) : nullptr;
}

TAbstractDbWex* TBM::page_sheet(int page) const
{
    db_sheet_view* view = page_view(page);
    return view ? &view->sheet() : nullptr;
}

// Reloads the sheet of one page and does nothing for a page without one. Errors end in a message
// box, because this runs from Qt signal handlers and an exception must not pass through Qt's event
// loop.
void TBM::RefreshDataTab(int page)
{
    db_sheet_view* view = page_view(page);
    if (!view) return;
    try {
        refresh_tab_sheet(*view, ShowXYZValues_->isChecked());
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
}

void TBM::SaveSheetColumns(const std::string& table_name)
{
    for (int i = 0; i < PageControl1->count(); ++i) {
        db_sheet_view* view = page_view(i);
        if (view && view->sheet().TableName == table_name) {
            // Only the first page with this table is saved; further pages showing the same table
            // are not looked at.
            view->save_columns();
            return;
        }
    }
}

void TBM::SetTabVisible(int page, bool visible)
{
    if (page < 0 || page >= PageControl1->count()) return;
    PageControl1->setTabVisible(page, visible);
}

void TBM::on_page_changed(int page)
{
    // A pending Location edit is posted before another page shows.
    post_location_edit();
    // Page changes also arrive while the application shuts down, when sheets should no longer be
    // loaded.
    if (QApplication::closingDown()) return;
    if (PageControl1->widget(page) == LocationPage) {
        show_location_values();
        ShowLocationPreview();
    } else {
        RefreshDataTab(page);
    }
}

bool TBM::tab_menu_allowed(int y) const
{
    // The tab bar lies at the top of the widget, so a y up to its height is on the tabs. 20 stands
    // in while the bar has no height yet.
    const int height = PageControl1->tabBar()->height() > 0 ? PageControl1->tabBar()->height() : 20;
    return y <= height;
}

void TBM::pmiTabViewClick()
{
    TdlgTabView dialog(*this, this);
    run_modal_form(dialog);
}

// Makes every page that has a dictionary row visible and puts it back at its TabIndex. Pages
// without a row are not moved on their own account.
void TBM::pmiResetTabsClick()
{
    TdmDict& dict = get_data_dictionary();
    memory_data_set& sheets = dict.cdTabSheet;
    if (!sheets.active()) sheets.open();
    // The pages are remembered as widgets, not by number, because each move in the second loop
    // renumbers the tabs.
    std::vector<std::pair<QWidget*, int>> found;
    for (int i = 0; i < PageControl1->count(); ++i) {
        if (!sheets.locate("Caption", ds_value(PageControl1->tabText(i).toStdString()))) continue;
        sheets.edit();
        sheets.set_boolean("Visible", true);
        sheets.post();
        found.emplace_back(PageControl1->widget(i), static_cast<int>(sheets.integer("TabIndex")));
    }
    for (const auto& [page, index] : found) {
        const int from = PageControl1->indexOf(page);
        PageControl1->setTabVisible(from, true);
        // A stored index beyond the pages present is limited to the last one: 12 with 8 pages
        // becomes 7.
        const int to = std::clamp(index, 0, PageControl1->count() - 1);
        // Moving a tab in the bar moves its page in the tab widget too, so the two stay matched.
        PageControl1->tabBar()->moveTab(from, to);
    }
}

void TBM::pmiResetTabColumnsClick()
{
    const int page = PageControl1->currentIndex();
    // The Location page has no sheet columns to reset.
    if (PageControl1->widget(page) == LocationPage) return;
    if (db_sheet_view* view = page_view(page)) view->rebuild_columns(true);
}

// ---- The borehole list ----

void TBM::refresh_borehole_list()
{
    // Emptying and refilling the table changes its current cell; the flag keeps go_to_list_row
    // from being called for that.
    filling_ = true;
    dbgBoreList->setRowCount(0);
    // The fill walks the record set through all its rows, which must not happen while a row is
    // being edited.
    if (location_open() && !dm->qLocation.editing()) {
        db_record_set& q = dm->qLocation;
        const int current = q.row_index();
        q.disable_controls();
        dbgBoreList->setRowCount(q.record_count());
        int row = 0;
        for (q.first(); !q.eof(); q.next(), ++row) {
            auto* check = new QTableWidgetItem();
            check->setData(Qt::CheckStateRole, q.field("Enabled").as_boolean() ? Qt::Checked : Qt::Unchecked);
            // The item is not user-checkable, so a click does not flip the box by itself;
            // toggle_enabled changes the field first and then the mark.
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            dbgBoreList->setItem(row, 0, check);
            auto* name = new QTableWidgetItem(QString::fromStdString(q.field("Name").as_text()));
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            dbgBoreList->setItem(row, 1, name);
        }
        // Puts the cursor back by stepping from the first row to the number noted before the walk.
        // If there was no current row, nothing is selected in the list either.
        q.first();
        for (int i = 0; i < current && !q.eof(); ++i) q.next();
        q.enable_controls();
        if (current >= 0) dbgBoreList->setCurrentCell(current, 1);
    }
    filling_ = false;
}

void TBM::go_to_list_row(int row)
{
    if (!location_open()) return;
    db_record_set& q = dm->qLocation;
    // A pending edit is posted before the cursor moves. If posting fails, the row stays current
    // and its edit is kept.
    if (q.editing() && !q.post()) return;
    q.first();
    // List rows were added in the order of the record set, so row n of the list is reached by n
    // steps from the first record.
    for (int i = 0; i < row && !q.eof(); ++i) q.next();
    dsBoreholeDataChange();
}

void TBM::toggle_enabled(int row)
{
    if (!location_open() || row < 0) return;
    db_record_set& q = dm->qLocation;
    if (q.row_index() != row) go_to_list_row(row);
    const int index = q.field_index("Enabled");
    // Checked before editing starts, so a set whose Enabled column is missing or read-only is left
    // unchanged.
    if (index < 0 || (q.field_def(index).flags & db_field_flag::read_only)) return;
    if (!q.editing()) q.edit();
    q.field(index).set_boolean(!q.field(index).as_boolean());
    q.post();
    // The mark is read back from the field after posting instead of being flipped, so the list
    // shows what the record set holds.
    if (QTableWidgetItem* item = dbgBoreList->item(row, 0))
        item->setData(Qt::CheckStateRole, q.field("Enabled").as_boolean() ? Qt::Checked : Qt::Unchecked);
}

void TBM::dbgBoreListCellClick(int row, int column)
{
    if (column == 0) toggle_enabled(row);
}

void TBM::dbgBoreListKeyPress(int key)
{
    // Space works only with the check column current. Entering the list selects the Name column,
    // so the user has to move left first.
    if (key == Qt::Key_Space && dbgBoreList->currentColumn() == 0) toggle_enabled(dbgBoreList->currentRow());
}

bool TBM::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dbgBoreList) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space) {
                dbgBoreListKeyPress(key);
                // Space is consumed even when it toggles nothing, so the table never applies its
                // own meaning of the key.
                return true;
            }
        } else if (event->type() == QEvent::FocusIn && dbgBoreList->currentRow() >= 0) {
            // Entering the list selects its Name column.
            dbgBoreList->setCurrentCell(dbgBoreList->currentRow(), 1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The Name column takes the list's width less 50: a list 140 wide gives 90, and one narrower than
// 50 gives 0 instead of a negative width.
void TBM::Splitter1Moved() { dbgBoreList->setColumnWidth(1, std::max(0, dbgBoreList->width() - 50)); }

void TBM::Update(IInterface*)
{
    // A re-opened project: the list, the caption and the current borehole.
    refresh_borehole_list();
    dsBoreholeStateChange();
    dsBoreholeDataChange();
}

// ---- The current borehole ----

void TBM::dsBoreholeStateChange()
{
    if (!location_open()) return;
    DrillnestGroupBox->setTitle(QString::fromStdString(borehole_count_caption(dm->qLocation.record_count())));
}

// Makes the current Location row the current borehole: its name goes to the settings, its BhId to
// g_current_bh_id, and the page in view is refreshed. While a row is being edited or inserted it
// does nothing, so a refill cannot overwrite what the user is typing.
void TBM::dsBoreholeDataChange()
{
    if (!location_open() || dm->qLocation.current_state() != db_record_set::state::browse) return;
    // With no row, or with a row whose name is null, the last borehole's id and name stay in
    // place.
    if (location_has_row() && !dm->qLocation.field("Name").is_null()) {
        if (settings_store)
            settings_store->write_string("GENERAL", "BOREHOLE_NAME", dm->qLocation.field("Name").as_text());
        g_current_bh_id = static_cast<int32_t>(dm->qLocation.field("BhId").as_integer());
    }
    const int page = PageControl1->currentIndex();
    if (PageControl1->widget(page) == LocationPage) {
        show_location_values();
        ShowLocationPreview();
    } else {
        RefreshDataTab(page);
    }
}

// Asks about each pending edit in turn, the Location row first and then the sheets page by page. A
// Cancel does not stop the later questions. can_close is never set to true here, so the caller has
// to start it as true.
void TBM::CloseQuery(bool& can_close)
{
    if (location_open() && dm->qLocation.editing()) ask_to_save(dm->qLocation, "Save Location Data?", can_close);
    for (int i = 0; i < PageControl1->count(); ++i) {
        TAbstractDbWex* sheet = page_sheet(i);
        if (sheet && sheet->DataSet && sheet->DataSet->editing())
            ask_to_save(*sheet->DataSet, "Save " + sheet->TableName + " Data?", can_close);
    }
}
