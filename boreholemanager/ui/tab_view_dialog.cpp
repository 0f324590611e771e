/*
 * Lets the user choose, order, rename and colour the frame's tabs, working on the dictionary's
 * TabSheet rows. TdlgTabView lists the pages and detaches the rows' after-post handler, so posts
 * made while it is open do not trigger it. A double click locates the row by caption and opens
 * TdlgTabSheet, which edits whatever row is current. OK applies the list to the tab widget and the
 * rows, then runs the saved handler once; leaving any other way loads the snapshot taken at the
 * start. The destructor reattaches the handler.
 */
#include "boreholemanager/ui/tab_view_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "boreholedb/data_dictionary.h"
#include "boreholemanager/ui/borehole_manager_frame.h"
#include "boreholemanager/ui/dialog_buttons.h"
#include "core/message_box.h"
#include "widgets/colour_picker.h"
#include "widgets/editor_platform.h"

namespace {

// Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. Bits above the low 24
// are ignored.
QColor tab_rgb_colour(int64_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The role under which a list item carries the address of its page, so that the item still finds
// the page after being moved or renamed.
constexpr int page_role = Qt::UserRole + 1;

QWidget* page_of(const QListWidgetItem* item)
{
    return reinterpret_cast<QWidget*>(item->data(page_role).value<quintptr>());
}

} // namespace

// Direct children are searched before any recursion, so a grid lying directly in the control wins
// over one nested in an earlier sibling.
void set_first_grid_colour(QWidget* control, int64_t colour)
{
    const QObjectList& children = control->children();
    for (QObject* child : children) {
        if (auto* grid = qobject_cast<QAbstractItemView*>(child)) {
            QPalette p = grid->palette();
            p.setColor(QPalette::Base, tab_rgb_colour(colour));
            grid->setPalette(p);
            return;
        }
    }
    for (QObject* child : children)
        if (auto* widget = qobject_cast<QWidget*>(child)) set_first_grid_colour(widget, colour);
}

TdlgTabView::TdlgTabView(TBM& frame, QWidget* parent) : QDialog(parent), frame_(frame)
{
    setObjectName("dlgTabView");
    setWindowTitle("Tabs to View");
    auto* outer = new QHBoxLayout(this);
    clbTabs = new QListWidget(this);
    clbTabs->setObjectName("clbTabs");
    clbTabs->setDragDropMode(QAbstractItemView::InternalMove);
    outer->addWidget(clbTabs, 1);
    auto* side = new QVBoxLayout();
    btnSelectAll = add_named_button(this, side, "Select All", "btnSelectAll", "Select all Tabs to view");
    btnDeSelectAll = add_named_button(this, side, "De-select All", "btnDeSelectAll", "Select No Tabs to view");
    btnUp = add_named_button(this, side, "Move Up", "btnUp", "Move the Tab up in the list");
    btnDown = add_named_button(this, side, "Move Down", "btnDown", "Move the Tab down in the list");
    side->addStretch();
    bbtnOK = add_named_button(this, side, "OK", "bbtnOK", "Accept changes");
    bbtnCancel = add_named_button(this, side, "Cancel", "bbtnCancel", "Cancel changes");
    bbtnHelp = add_named_button(this, side, "Help", "bbtnHelp", "Help adjusting Tab properties");
    outer->addLayout(side);
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
    connect(btnDeSelectAll, &QPushButton::clicked, this, [this] { btnDeSelectAllClick(); });
    connect(btnUp, &QPushButton::clicked, this, [this] { btnUpClick(); });
    connect(btnDown, &QPushButton::clicked, this, [this] { btnDownClick(); });
    connect(bbtnOK, &QPushButton::clicked, this, [this] { bbtnOKClick(); });
    connect(bbtnCancel, &QPushButton::clicked, this, [this] { bbtnCancelClick(); });
    connect(clbTabs, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { clbTabsDblClick(clbTabs->row(item)); });
    // Rechecking changes the item and so raises this signal again; the second call finds the item
    // checked and stops there.
    connect(clbTabs, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // The Location page is never unchecked.
        if (is_location(item) && item->checkState() != Qt::Checked) item->setCheckState(Qt::Checked);
    });

    QTabWidget* pages = frame_.PageControl1;
    for (int i = 0; i < pages->count(); ++i) {
        auto* item = new QListWidgetItem(pages->tabText(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The item is filled before it joins the list, so these settings raise no itemChanged.
        item->setData(page_role, QVariant::fromValue(reinterpret_cast<quintptr>(pages->widget(i))));
        item->setCheckState(pages->isTabVisible(i) ? Qt::Checked : Qt::Unchecked);
        clbTabs->addItem(item);
    }
    if (clbTabs->count() > 0) clbTabs->setCurrentRow(0);

    // The posts of this dialog stay pending until OK; Cancel puts the
    // rows back as they were.
    TdmDict& dict = get_data_dictionary();
    if (!dict.cdTabSheet.active()) dict.cdTabSheet.open();
    dict.cdTabSheet.merge_change_log();
    // bbtnCancelClick reloads this text, so it has to be taken before any edit the dialog makes.
    snapshot_ = dict.cdTabSheet.packet_text();
    // The handler is kept before it is cleared: OK calls the copy and the destructor puts it back.
    saved_after_post_ = dict.cdTabSheet.after_post;
    dict.cdTabSheet.after_post = nullptr;
}

TdlgTabView::~TdlgTabView()
{
    TdmDict& dict = get_data_dictionary();
    // Covers a dialog closed by neither OK nor Cancel, for instance from its title bar. The
    // rollback comes before the handler is reattached, so it runs with the handler still detached.
    if (!finished_) bbtnCancelClick();
    dict.cdTabSheet.after_post = saved_after_post_;
}

bool TdlgTabView::is_location(const QListWidgetItem* item) const { return page_of(item) == frame_.LocationPage; }

bool TdlgTabView::AnyTabChecked() const
{
    for (int i = 0; i < clbTabs->count(); ++i)
        if (clbTabs->item(i)->checkState() == Qt::Checked) return true;
    return false;
}

void TdlgTabView::btnSelectAllClick()
{
    for (int i = 0; i < clbTabs->count(); ++i) clbTabs->item(i)->setCheckState(Qt::Checked);
}

void TdlgTabView::btnDeSelectAllClick()
{
    // Location is passed over here, so the itemChanged handler has nothing to put back.
    for (int i = 0; i < clbTabs->count(); ++i)
        if (!is_location(clbTabs->item(i))) clbTabs->item(i)->setCheckState(Qt::Unchecked);
}

// Exchanges two different rows, and does nothing if either is out of range. Both callers pass
// neighbouring rows.
void TdlgTabView::swap_rows(int a, int b)
{
    if (a < 0 || b < 0 || a >= clbTabs->count() || b >= clbTabs->count()) return;
    const int low = std::min(a, b), high = std::max(a, b);
    // The higher row is taken first so that the lower index still holds. Swapping 1 and 2 in A B C
    // D takes C, then B, leaving A D; C goes in at 1 and B at 2, giving A C B D.
    QListWidgetItem* upper = clbTabs->takeItem(high);
    QListWidgetItem* lower = clbTabs->takeItem(low);
    clbTabs->insertItem(low, upper);
    clbTabs->insertItem(high, lower);
}

void TdlgTabView::btnUpClick()
{
    const int row = clbTabs->currentRow();
    if (row <= 0) return;
    swap_rows(row, row - 1);
    // The selection follows the moved item, so repeated clicks carry the same tab further up.
    clbTabs->setCurrentRow(row - 1);
}

void TdlgTabView::btnDownClick()
{
    const int row = clbTabs->currentRow();
    if (row < 0 || row + 1 >= clbTabs->count()) return;
    swap_rows(row, row + 1);
    clbTabs->setCurrentRow(row + 1);
}

void TdlgTabView::move_selected_to(int row)
{
    const int from = clbTabs->currentRow();
    if (from < 0) return;
    // The row is the item's final position. With five items, -1 becomes 4; once the item is taken
    // out four remain, and inserting at 4 appends it.
    if (row < 0 || row >= clbTabs->count()) row = clbTabs->count() - 1;
    QListWidgetItem* item = clbTabs->takeItem(from);
    clbTabs->insertItem(row, item);
    clbTabs->setCurrentRow(row);
}

void TdlgTabView::clbTabsDblClick(int row)
{
    if (row < 0 || row >= clbTabs->count()) return;
    QListWidgetItem* item = clbTabs->item(row);
    TdmDict& dict = get_data_dictionary();
    // This also makes the found row current, which is the row TdlgTabSheet reads and writes. A tab
    // without a row has nothing to edit.
    if (!dict.cdTabSheet.locate("Caption", ds_value(item->text().toStdString()))) return;
    TdlgTabSheet editor(this);
    if (run_modal_form(editor) != QDialog::Accepted) return;
    // The accepted post has already changed the row, so the item is refreshed from there. The tab
    // itself keeps its old caption until OK.
    item->setText(QString::fromStdString(dict.cdTabSheet.text("Caption")));
    item->setCheckState(dict.cdTabSheet.boolean("Visible") || is_location(item) ? Qt::Checked : Qt::Unchecked);
}

void TdlgTabView::bbtnOKClick()
{
    if (!AnyTabChecked()) {
        message_box(dialog_kind::error, "At least one Tab must be checked!");
        return;
    }
    TdmDict& dict = get_data_dictionary();
    memory_data_set& sheets = dict.cdTabSheet;
    QTabWidget* pages = frame_.PageControl1;
    for (int i = 0; i < clbTabs->count(); ++i) {
        QListWidgetItem* item = clbTabs->item(i);
        QWidget* page = page_of(item);
        // Looked up afresh for each item, since the moves below shift the positions of later
        // pages.
        const int at = pages->indexOf(page);
        if (at < 0) continue;
        const bool visible = is_location(item) || item->checkState() == Qt::Checked;
        // Visibility and text are set while the index still points at this page; the move makes it
        // stale.
        pages->setTabVisible(at, visible);
        pages->setTabText(at, item->text());
        // Positions before i are already settled. With pages A B C and the list C A B, the first
        // pass moves C from 2 to 0, and A and B then already stand at 1 and 2. The tab widget
        // moves the page along with its tab.
        pages->tabBar()->moveTab(at, i);
        if (sheets.locate("Caption", ds_value(item->text().toStdString()))) {
            sheets.edit();
            sheets.set_integer("TabIndex", i);
            sheets.set_boolean("Visible", visible);
            // A refused post is cancelled so that the row does not stay in edit state for the next
            // locate.
            if (!sheets.post()) sheets.cancel();
        }
        if (item->checkState() == Qt::Checked)
            set_first_grid_colour(page, sheets.is_null("Background") ? 0 : sheets.integer("Background"));
    }
    // The pending changes go to the dictionary file.
    if (saved_after_post_) saved_after_post_(sheets);
    dict.RefreshDataSet(sheets);
    // Set before closing, so that the destructor does not roll the accepted changes back.
    finished_ = true;
    accept();
}

void TdlgTabView::bbtnCancelClick()
{
    // Runs at most once, and not after OK, so the snapshot cannot overwrite accepted rows.
    if (!finished_) {
        TdmDict& dict = get_data_dictionary();
        // An unfinished edit or insert is dropped before the rows are replaced.
        if (dict.cdTabSheet.state() == memory_data_set::ds_state::edit || dict.cdTabSheet.state() == memory_data_set::ds_state::insert)
            dict.cdTabSheet.cancel();
        dict.cdTabSheet.load_packet(snapshot_, dict.cdTabSheet.file_name());
        finished_ = true;
    }
    reject();
}

TdlgTabSheet::TdlgTabSheet(QWidget* parent) : QDialog(parent)
{
    setObjectName("dlgTabSheet");
    setWindowTitle("Edit Tab Sheet");
    setFixedHeight(180);
    TdmDict& dict = get_data_dictionary();
    memory_data_set& sheet = dict.cdTabSheet;
    auto* outer = new QVBoxLayout(this);
    auto* caption_row = new QHBoxLayout();
    caption_row->addWidget(new QLabel("Caption", this));
    dbedtCaption = new QLineEdit(QString::fromStdString(sheet.text("Caption")), this);
    dbedtCaption->setObjectName("dbedtCaption");
    caption_row->addWidget(dbedtCaption);
    outer->addLayout(caption_row);
    auto* colour_row = new QHBoxLayout();
    colour_row->addWidget(new QLabel("Background", this));
    lblSwatch = new QLabel(this);
    lblSwatch->setObjectName("lblSwatch");
    lblSwatch->setFixedSize(40, 16);
    colour_row->addWidget(lblSwatch);
    btnChangeColor = new QToolButton(this);
    btnChangeColor->setObjectName("btnChangeColor");
    btnChangeColor->setText("...");
    colour_row->addWidget(btnChangeColor);
    outer->addLayout(colour_row);
    dbckVisible = new QCheckBox("Visible", this);
    dbckVisible->setObjectName("dbckVisible");
    dbckVisible->setChecked(sheet.boolean("Visible"));
    outer->addWidget(dbckVisible);
    outer->addStretch();
    auto* buttons = new QHBoxLayout();
    bbtnOk = add_named_button(this, buttons, "OK", "bbtnOk", "");
    bbtnCancel = add_named_button(this, buttons, "Cancel", "bbtnCancel", "");
    outer->addLayout(buttons);
    // Kept in a member because no control holds it; bbtnOkClick writes it back.
    background_ = sheet.is_null("Background") ? 0 : sheet.integer("Background");
    paint_swatch();
    connect(btnChangeColor, &QToolButton::clicked, this, [this] { btnChangeColorClick(); });
    connect(bbtnOk, &QPushButton::clicked, this, [this] { bbtnOkClick(); });
    connect(bbtnCancel, &QPushButton::clicked, this, [this] { bbtnCancelClick(); });
}

// Only the displayed colour is replaced; background_ keeps its negative value, and OK stores that
// value unless another colour was picked.
int64_t TdlgTabSheet::swatch_colour() const { return background_ < 0 ? 0 : background_; }

void TdlgTabSheet::paint_swatch()
{
    QPixmap swatch(lblSwatch->size());
    swatch.fill(tab_rgb_colour(swatch_colour()));
    lblSwatch->setPixmap(swatch);
    lblSwatch->setStyleSheet("border: 1px solid black");
}

void TdlgTabSheet::btnChangeColorClick()
{
    // The picker works on a 32-bit variable, so the value goes through a local copy, and
    // background_ takes whatever the copy holds afterwards.
    int32_t colour = static_cast<int32_t>(background_);
    pick_colour(colour);
    background_ = colour;
    paint_swatch();
}

void TdlgTabSheet::bbtnOkClick()
{
    // TdlgTabView finds rows by their caption, so an empty one is refused before the row is
    // touched.
    if (dbedtCaption->text().isEmpty()) {
        message_box(dialog_kind::information, "The Caption must have a value.");
        dbedtCaption->setFocus();
        return;
    }
    memory_data_set& sheet = get_data_dictionary().cdTabSheet;
    sheet.edit();
    sheet.set_text("Caption", dbedtCaption->text().toStdString());
    sheet.set_boolean("Visible", dbckVisible->isChecked());
    sheet.set_integer("Background", background_);
    // If the post is refused the edit is dropped, but the dialog stays open with the user's
    // entries.
    if (!sheet.post()) {
        sheet.cancel();
        return;
    }
    accept();
}

// The controls write nothing to the row before OK, so there is nothing to undo.
void TdlgTabSheet::bbtnCancelClick() { reject(); }
