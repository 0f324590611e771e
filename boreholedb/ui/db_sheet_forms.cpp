/*
 * Shows and edits a table sheet in a Qt grid, with the dialogs that grow from it: date, delete
 * question, lookup editor, spreadsheet form and column names. The model copies the rows of the
 * sheet's record set or memory set into a cache, and the delegate draws from that cache. An edit
 * goes the other way: the data cursor is moved to the grid's row, the sheet changes and posts it,
 * and a reload reads the rows again. Skipping the cursor move would change the wrong row. The
 * hooks registered at the end let code without Qt open these dialogs.
 */
#include "boreholedb/ui/db_sheet_forms.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTime>
#include <QToolBar>
#include <QVBoxLayout>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/edit_rules.h"
#include "boreholedb/sheet_queries.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "platform/memory_data_set.h"
#include "plotfile/pattern_library.h"
#include "plotfile/symbol_library.h"
#include "widgets/colour_picker.h"
#include "widgets/editor_platform.h"

namespace {

// Red sits in the low byte, then green, then blue: 255 gives pure red and 16711680 (0xFF0000)
// gives pure blue. Bits above the lowest 24 are masked away.
QColor windows_colour(int64_t value)
{
    // A negative number is no plain colour triple, and masking it would give an unrelated shade,
    // so it is drawn black.
    if (value < 0) return Qt::black;
    return QColor(static_cast<int>(value & 0xff), static_cast<int>((value >> 8) & 0xff),
                  static_cast<int>((value >> 16) & 0xff));
}

// Reads a cell as a whole number. A double loses its fraction toward zero (2.9 gives 2), and null
// or text gives 0, so a caller that must tell null from zero asks raw_null first, as the model
// does for raw_role.
int64_t raw_integer(const db_value& v)
{
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    return 0;
}

bool raw_null(const db_value& v) { return std::holds_alternative<std::monostate>(v); }

// A filter "Name (*.a,*.b)|*.a;*.b|..." as the Qt file dialog takes it.
QString qt_file_filter(const std::string& filter)
{
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    // The parts come in pairs of name and masks; a last part without a partner is dropped. "Text
    // Files (*.txt)|*.txt|All Files (*.*)|*.*" becomes "Text Files (*.txt);;All Files (*.*)". The
    // masks in brackets after the name are cut off and rebuilt from the second part, with spaces
    // where the semicolons were.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i].section(" (", 0, 0) + " (" + parts[i + 1].replace(';', ' ') + ")";
    return filters.join(";;");
}

// The model answers these roles and the delegate asks for them, so a cell can be drawn without
// touching the data cursor. They start above Qt::UserRole to keep clear of Qt's own roles.
enum sheet_roles { kind_role = Qt::UserRole + 1, raw_role, fill_role, swatch_role, symbol_colour_role, ellipsis_role };

} // namespace

// ---- the sheet model ----

db_sheet_model::db_sheet_model(TAbstractDbWex& sheet, QObject* parent) : QAbstractTableModel(parent), sheet_(sheet)
{
    reload();
}

// Fills the row cache by walking the data set from first to last, then puts the cursor back where
// it was. The walk is skipped while a row is being edited, because it would move the cursor away
// from that row; the cache then stays empty until a later reload. The reset signals around it make
// attached views drop their indexes, the current cell among them.
void db_sheet_model::reload()
{
    beginResetModel();
    rows_.clear();
    visible_.clear();
    for (size_t c = 0; c < sheet_.Columns.size(); ++c) visible_.push_back(static_cast<int>(c));
    // Reads the row the cursor stands on, so the caller must have moved there first. The key is
    // what later leads back to that row.
    auto read_row = [this](int64_t key) {
        row_values row;
        row.key = key;
        for (const sheet_column& c : sheet_.Columns) {
            // A boolean cell carries no text, since the delegate draws a check box from the raw
            // value.
            row.text.push_back(sheet_.kind_of(c.field_name) == sheet_cell_kind::boolean ? std::string()
                                                                                         : sheet_.text(c.field_name));
            row.raw.push_back(sheet_.value(c.field_name));
        }
        row.fill = sheet_.pattern();
        const int right = sheet_.swatch_right(0, 10000);
        // The swatch edge is asked for on a scale of 10000 and kept as a percentage, so it fits
        // whatever width the column has when drawn. A result of 4550 is kept as 45; 10000 or more
        // is kept as -1, meaning the full width.
        row.swatch_percent = right >= 10000 ? -1 : right / 100;
        rows_.push_back(std::move(row));
    };
    if (memory_data_set* memory = sheet_.MemorySet; memory && memory->active() && !sheet_.data_editing()) {
        // A value set's rows are known by their position.
        const int here = memory->recno();
        // The key stored is the position plus one, so the first row has key 1. move_to does not
        // use it for a memory set and compares positions counted from zero.
        for (memory->first(); !memory->eof(); memory->next()) read_row(memory->recno() + 1);
        memory->first();
        for (int i = 0; i < here && !memory->eof(); ++i) memory->next();
    }
    db_record_set* set = sheet_.DataSet;
    if (set && set->active() && !set->editing()) {
        // Zero stands for "no row was current". In that case the cursor goes to the first row
        // after the walk instead of being left past the end.
        const int64_t here = set->row_index() >= 0 ? set->bookmark() : 0;
        for (set->first(); !set->eof(); set->next()) read_row(set->bookmark());
        if (here) set->goto_bookmark(here);
        else set->first();
    }
    endResetModel();
}

// Brings the data cursor to a grid row and tells whether it got there. Code that edits, toggles or
// deletes calls this first, because the grid's current cell and the cursor move independently. A
// cursor already on the row is left alone. A memory set is stepped to the position from its start,
// while a record set jumps by the bookmark cached in the last reload.
bool db_sheet_model::move_to(int row)
{
    if (memory_data_set* memory = sheet_.MemorySet) {
        if (row < 0 || row >= static_cast<int>(rows_.size()) || !memory->active()) return false;
        if (memory->recno() == row) return true;
        memory->first();
        for (int i = 0; i < row && !memory->eof(); ++i) memory->next();
        return memory->recno() == row;
    }
    db_record_set* set = sheet_.DataSet;
    if (!set || row < 0 || row >= static_cast<int>(rows_.size())) return false;
    if (set->row_index() >= 0 && set->bookmark() == rows_[static_cast<size_t>(row)].key) return true;
    return set->goto_bookmark(rows_[static_cast<size_t>(row)].key);
}

const std::string& db_sheet_model::field_of(int column) const
{
    return sheet_.Columns.at(static_cast<size_t>(column)).field_name;
}

int db_sheet_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int db_sheet_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(sheet_.Columns.size());
}

QVariant db_sheet_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const row_values& row = rows_[static_cast<size_t>(index.row())];
    const size_t c = static_cast<size_t>(index.column());
    // The sheet's column list can be rebuilt before the rows are read again, as rebuild_columns
    // does, so a cached row may be shorter than the list. Such cells answer with nothing.
    if (c >= row.text.size()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(row.text[c]);
    case kind_role:
        return static_cast<int>(sheet_.kind_of(sheet_.Columns[c].field_name));
    case raw_role:
        // Null is passed on as an empty QVariant so that the delegate can tell an unset colour or
        // symbol from the value 0.
        return raw_null(row.raw[c]) ? QVariant() : QVariant(static_cast<qlonglong>(raw_integer(row.raw[c])));
    // A symbol is drawn in the colour held by its own row's "Color" column. A sheet without that
    // column gives 0, which is black.
    case symbol_colour_role: {
        for (size_t i = 0; i < sheet_.Columns.size(); ++i)
            if (sheet_.Columns[i].field_name == "Color") return static_cast<qlonglong>(raw_integer(row.raw[i]));
        return 0;
    }
    case swatch_role:
        return row.swatch_percent;
    case ellipsis_role:
        return sheet_.Columns[c].ellipsis && !sheet_.Columns[c].read_only;
    case fill_role:
        // Five whole numbers in a fixed order that the delegate's pattern case unpacks by
        // position, so both places must change together. The density travels as thousandths: 0.25
        // is sent as 250 and divided by 1000 again when drawn.
        return QVariant::fromValue(QList<qlonglong>{row.fill.number, static_cast<qlonglong>(row.fill.density * 1000),
                                                    row.fill.background, row.fill.foreground, row.fill.thickness});
    default:
        return {};
    }
}

QVariant db_sheet_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= static_cast<int>(sheet_.Columns.size())) return {};
    return QString::fromStdString(sheet_.Columns[static_cast<size_t>(section)].caption);
}

Qt::ItemFlags db_sheet_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!index.isValid()) return f;
    const sheet_column& c = sheet_.Columns[static_cast<size_t>(index.column())];
    const sheet_cell_kind kind = sheet_.kind_of(c.field_name);
    // In-place typing is offered for plain cells alone. Colours, symbols, patterns and check boxes
    // change through the click, double-click and edit button routes of the view.
    if (!c.read_only && !sheet_.field_read_only(c.field_name) && kind == sheet_cell_kind::plain) f |= Qt::ItemIsEditable;
    return f;
}

// Writes one typed cell through the sheet and posts it at once, so no edit is left pending between
// cells. A refused post or an exception cancels the edit, shows the reason, and the reload brings
// the stored value back. True is returned in those cases too, because the input has been dealt
// with; false means that no edit was begun.
bool db_sheet_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !move_to(index.row()) || !sheet_.data_active()) return false;
    try {
        sheet_.edit_row();
        write_cell(sheet_, field_of(index.column()), value.toString().toStdString());
        if (!sheet_.post_data()) {
            // The error text is fetched while the failed edit is still in place, before the
            // cancel. A refusal without a text passes silently.
            if (sheet_.DataSet && !sheet_.DataSet->last_error().empty())
                message_box(dialog_kind::error, sheet_.DataSet->last_error());
            sheet_.cancel_data();
        }
    } catch (const std::exception& e) {
        sheet_.cancel_data();
        message_box(dialog_kind::error, e.what());
    }
    reload();
    return true;
}

// ---- drawing ----

void db_sheet_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = static_cast<sheet_cell_kind>(index.data(kind_role).toInt());
    const QVariant raw = index.data(raw_role);
    const bool focused = option.state & QStyle::State_HasFocus;
    const QRect r = option.rect;
    // Even rows on white, odd rows in the grid's colour.
    auto stripe = [&] {
        // The focused cell is left out so that the white does not hide its background.
        if (!focused && index.row() % 2 == 0) painter->fillRect(r, Qt::white);
    };
    painter->save();
    switch (kind) {
    case sheet_cell_kind::colour:
        if (!raw.isNull()) {
            // The standard drawing comes first to lay down the background; the colour box then
            // covers it, leaving a narrow margin.
            QStyledItemDelegate::paint(painter, option, index);
            painter->setBrush(windows_colour(raw.toLongLong()));
            painter->drawRect(r.adjusted(1, 1, -2, -2));
            break;
        }
        stripe();
        QStyledItemDelegate::paint(painter, option, index);
        break;
    case sheet_cell_kind::symbol:
        stripe();
        QStyledItemDelegate::paint(painter, option, index);
        if (!raw.isNull()) {
            // The standard drawing has just written the symbol's number as text. This fill wipes
            // it out before the sample is drawn on top.
            painter->fillRect(r.adjusted(1, 1, -1, -1), index.row() % 2 == 0 ? Qt::white : option.palette.base().color());
            try {
                draw_symbol_sample(read_setting_string("TABLES", "SYMBOL_TABLE"), static_cast<int>(raw.toLongLong()),
                                   static_cast<int32_t>(index.data(symbol_colour_role).toLongLong()), *painter,
                                   r.left() + 1, r.top() + 1, r.right() - 1, r.bottom() - 1, 20);
            } catch (const std::exception&) {
            }
        }
        break;
    case sheet_cell_kind::pattern:
        if (!raw.isNull()) {
            const QList<qlonglong> f = index.data(fill_role).value<QList<qlonglong>>();
            TPatternFillRec fill;
            // If the list does not have its five parts, the fill keeps the defaults of its type.
            if (f.size() == 5) {
                fill.number = static_cast<int32_t>(f[0]);
                fill.density = static_cast<double>(f[1]) / 1000.0;
                fill.background = static_cast<int32_t>(f[2]);
                fill.foreground = static_cast<int32_t>(f[3]);
                fill.thickness = static_cast<int32_t>(f[4]);
            }
            const int percent = index.data(swatch_role).toInt();
            // Turns the stored percentage into a pixel edge. With the cell from 10 to 110 and 45
            // percent, the edge is at 55; -1 takes the right border of the cell.
            const int edge = percent < 0 ? r.right() : r.left() + (r.right() - r.left()) * percent / 100;
            const QColor back = index.row() % 2 == 0 ? QColor(Qt::white) : option.palette.base().color();
            painter->setBrush(back);
            painter->setPen(option.palette.base().color());
            painter->drawRect(r.adjusted(1, 1, -2, -2));
            // A swatch with no width left inside its margins is not drawn, so a very small
            // percentage shows just the empty frame.
            if (edge - 1 > r.left() + 1) {
                try {
                    draw_pattern_sample(read_setting_string("TABLES", "PATTERN_TABLE"), *painter, fill, r.left() + 1,
                                        r.top() + 1, edge - 1, r.bottom() - 1, false);
                } catch (const std::exception&) {
                }
            }
            break;
        }
        stripe();
        QStyledItemDelegate::paint(painter, option, index);
        break;
    case sheet_cell_kind::boolean: {
        stripe();
        if (focused || index.row() % 2 != 0) painter->fillRect(r, option.palette.base());
        QStyleOptionButton box;
        box.rect = r.adjusted(2, 2, -2, -2);
        const int side = std::min(box.rect.width(), box.rect.height());
        // The box is a square as large as the shorter side, centred across the cell. In a cell 60
        // wide and 20 high the inner area is 56 by 16, giving a box of 16.
        box.rect = QRect(box.rect.center().x() - side / 2, box.rect.top(), side, side);
        // A null raw value converts to 0, so an unset boolean looks the same as false.
        box.state = QStyle::State_Enabled | (raw.toLongLong() ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
        break;
    }
    default:
        stripe();
        QStyledItemDelegate::paint(painter, option, index);
    }
    // The current cell of a column with an edit button shows it.
    if (focused && index.data(ellipsis_role).toBool()) {
        QStyleOptionButton button;
        button.rect = button_rect(r);
        button.text = "...";
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }
    painter->restore();
}

// Gives the button's place at the right end of the cell, at most 18 pixels wide. Painting and hit
// testing both use it, which keeps the drawn button and the area that reacts the same. The plus
// one is there because QRect::right() is the last pixel inside: a cell of 0 to 99 gives a button
// of 82 to 99.
QRect db_sheet_delegate::button_rect(const QRect& cell)
{
    const int width = std::min(18, cell.width());
    return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

// Catches a left-button release on the painted edit button and hands the cell to the edit_button
// callback. The delegate's parent must be the item view, since the current cell is asked from it.
// Returning true keeps the click from being handled further as an ordinary one.
bool db_sheet_delegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease && index.data(ellipsis_role).toBool() && edit_button) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        auto* view = qobject_cast<QAbstractItemView*>(parent());
        // The button is painted on the current cell alone, so a release in the same spot of
        // another cell must not count.
        if (mouse->button() == Qt::LeftButton && button_rect(option.rect).contains(mouse->position().toPoint()) &&
            view && view->currentIndex() == index) {
            edit_button(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---- the sheet view ----

db_sheet_view::db_sheet_view(std::unique_ptr<TAbstractDbWex> sheet, QWidget* parent)
    : db_sheet_view(*sheet, parent)
{
    owned_ = std::move(sheet);
}

db_sheet_view::~db_sheet_view()
{
    // An owned sheet keeps the layout the user left in the dictionary.
    if (!owned_) return;
    // The layout is written into the sheet, so it has to be taken while the owned sheet still
    // exists. A view on a borrowed sheet leaves above without touching it, which matters where
    // that sheet is destroyed before the view.
    take_layout();
    owned_.reset();
}

// Copies the grid's column visibility and widths into the sheet's columns.
void db_sheet_view::take_layout()
{
    for (size_t c = 0; c < sheet_.Columns.size(); ++c) {
        const int column = static_cast<int>(c);
        sheet_column& s = sheet_.Columns[c];
        s.visible = !grid_->isColumnHidden(column);
        const int width = grid_->columnWidth(column);
        // A hidden column reports a width of 0 and keeps its stored one. A width equal to the one
        // shown was not changed by the user: stored 40 but shown as 70 for the title stays 40, and
        // dragging it to 90 stores 90.
        if (s.visible && width > 0 && (c >= shown_widths_.size() || width != shown_widths_[c])) s.width = width;
    }
}

void db_sheet_view::save_columns()
{
    take_layout();
    sheet_.SaveColumns();
}

// Builds the column list anew and shows it. For a multi sheet the type columns are added after
// BuildColumns, and the reload comes last because the cached rows must match the final list.
void db_sheet_view::rebuild_columns(bool defaults)
{
    sheet_.BuildColumns(defaults);
    if (auto* multi = dynamic_cast<TdbMultiWex*>(&sheet_)) multi->add_type_columns();
    reload();
}

// Changes the sheet's column as well as the grid. With the grid alone, the next reload would set
// the visibility back from the sheet.
void db_sheet_view::set_column_visible(const std::string& field, bool visible)
{
    for (size_t c = 0; c < sheet_.Columns.size(); ++c)
        if (sheet_.Columns[c].field_name == field) {
            sheet_.Columns[c].visible = visible;
            grid_->setColumnHidden(static_cast<int>(c), !visible);
        }
}

// Builds the grid, its context menu and the shortcuts on a sheet it does not own; the sheet must
// stay alive as long as the view is used. The columns are sized last, once the model has supplied
// the header.
db_sheet_view::db_sheet_view(TAbstractDbWex& sheet, QWidget* parent) : QWidget(parent), sheet_(sheet)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTableView(this);
    grid_->setObjectName("Grid");
    model_ = new db_sheet_model(sheet, this);
    grid_->setModel(model_);
    auto* delegate = new db_sheet_delegate(grid_);
    delegate->edit_button = [this](const QModelIndex& index) {
        grid_->setCurrentIndex(index);
        edit_button_click();
    };
    grid_->setItemDelegate(delegate);
    // A double-click is not among the triggers, because it goes to the sheet's own double-click
    // action.
    grid_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(grid_);
    popup_ = new QMenu(this);
    auto action = [this](const char* caption, const char* hint, auto fn) {
        QAction* a = popup_->addAction(caption);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    // The edit actions work on the grid's in-place editor when one is
    // open (the keys reach the editor itself too).
    auto on_editor = [](auto what) {
        return [what] {
            // Without an in-place editor under the keyboard focus the action does nothing; the
            // cell as a whole is not cut or pasted.
            if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) (editor->*what)();
        };
    };
    auto keyed = [this](QAction* a, QKeySequence::StandardKey key) {
        a->setShortcut(QKeySequence(key));
        // The shortcut works just while the focus is inside this view, so two sheets in one window
        // do not compete for the same key. The action is also added to the view itself, so that it
        // responds while the popup menu is closed.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    };
    keyed(action("Cu&t", "Cut", on_editor(&QLineEdit::cut)), QKeySequence::Cut);
    keyed(action("&Copy", "Copy", on_editor(&QLineEdit::copy)), QKeySequence::Copy);
    keyed(action("&Paste", "Paste", on_editor(&QLineEdit::paste)), QKeySequence::Paste);
    // "Delete" has no behaviour in this frame.
    popup_->addAction("Delete")->setEnabled(false);
    keyed(action("&Undo", "Undo", on_editor(&QLineEdit::undo)), QKeySequence::Undo);
    QMenu* rows = popup_->addMenu("Rows");
    if (auto* multi = dynamic_cast<TdbMultiWex*>(&sheet_)) {
        // The value sheets edit their types here.
        QAction* names = new QAction("Show Column Names dialog...", popup_);
        names->setObjectName("mmiShowNameDlg");
        // The entry and its separator are both inserted before the action that was first so far,
        // which puts them at the top in this order.
        QAction* first = popup_->actions().front();
        popup_->insertAction(first, names);
        popup_->insertSeparator(first);
        connect(names, &QAction::triggered, this, [this, multi] {
            try {
                multi->ShowNameDlg();
            } catch (const std::exception& e) {
                message_box(dialog_kind::error, e.what());
            }
            // The dialog may have changed the names the sheet is showing, so the rows are read
            // again even after an error.
            reload();
        });
    }
    connect(rows->addAction("Insert ..."), &QAction::triggered, this, [this] {
        if (sheet_.MemorySet && sheet_.MemorySet->active()) sheet_.MemorySet->insert();
        if (sheet_.DataSet && sheet_.DataSet->active()) sheet_.DataSet->insert();
    });
    connect(rows->addAction("Delete ..."), &QAction::triggered, this, [this] {
        // Moves the data cursor to the grid's current row. Without this, the row removed would be
        // the one the cursor last stood on.
        if (select_current().empty()) return;
        try {
            // A lookup sheet also has a record set, so it is tested first; otherwise its rows
            // would go through the plain delete and bypass DeleteCurrent.
            if (auto* lookup = dynamic_cast<TdbFkWex*>(&sheet_))
                lookup->DeleteCurrent();
            else if (sheet_.MemorySet)
                sheet_.MemorySet->remove();
            else if (sheet_.DataSet)
                sheet_.DataSet->delete_row();
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
        }
        reload();
    });
    rows->addSeparator();
    QMenu* go = rows->addMenu("Go-to");
    connect(go->addAction("First"), &QAction::triggered, this, [this] { grid_->selectRow(0); });
    connect(go->addAction("Last"), &QAction::triggered, this, [this] { grid_->selectRow(model_->rowCount() - 1); });
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup_->popup(grid_->viewport()->mapToGlobal(p)); });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { double_click(); });
    // A single click flips a cell the sheet lets toggle, and the change is posted at once. The
    // cursor is moved first, since the toggle works on the current data row.
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && model_->move_to(index.row()) &&
            sheet_.toggle_on_click(model_->field_of(index.column()))) {
            sheet_.DataSet->post();
            reload();
        }
    });
    show_columns();
}

void db_sheet_view::show_columns()
{
    // A column is at least as wide as its title needs, so that no title is
    // cut; the stored width counts where it is wider.
    // The widths shown are remembered, so that only a width the user
    // changed goes back into the layout the dictionary keeps.
    const QHeaderView* header = grid_->horizontalHeader();
    shown_widths_.assign(sheet_.Columns.size(), 0);
    for (size_t c = 0; c < sheet_.Columns.size(); ++c) {
        const int column = static_cast<int>(c);
        shown_widths_[c] = std::max(sheet_.Columns[c].width, header->sectionSizeHint(column));
        grid_->setColumnWidth(column, shown_widths_[c]);
        grid_->setColumnHidden(column, !sheet_.Columns[c].visible);
    }
}

// Reads the data again and then applies the columns, in that order, because the header must know
// its sections before they can be sized. The grid's current cell is lost in the model's reset, so
// a method that needs it calls select_current beforehand.
void db_sheet_view::reload()
{
    model_->reload();
    show_columns();
}

// Moves the data cursor to the grid's current row and gives the field of its column. An empty
// result means there is no current cell or its row could not be reached, and the callers then
// stop.
std::string db_sheet_view::select_current()
{
    const QModelIndex index = grid_->currentIndex();
    if (!index.isValid() || !model_->move_to(index.row())) return {};
    return model_->field_of(index.column());
}

// Runs an action of the sheet on the current cell. The action returns true when it has something
// to store; the row is then posted and the grid reloaded. On false there is neither a post nor a
// reload.
void db_sheet_view::run_on_current(bool (TAbstractDbWex::*action)(const std::string&))
{
    const std::string field = select_current();
    if (field.empty() || !(sheet_.*action)(field)) return;
    if (!sheet_.DataSet->post() && !sheet_.DataSet->last_error().empty())
        message_box(dialog_kind::error, sheet_.DataSet->last_error());
    reload();
}

void db_sheet_view::edit_button_click() { run_on_current(&TAbstractDbWex::EditButtonClick); }

void db_sheet_view::double_click() { run_on_current(&TAbstractDbWex::DblClick); }

void db_sheet_view::key_space()
{
    const std::string field = select_current();
    if (!field.empty() && sheet_.toggle_on_key(field, ' ')) {
        sheet_.DataSet->post();
        reload();
    }
}

// ---- date dialog ----

bool parse_time_text(const std::string& text, int& hours, int& minutes, int& seconds)
{
    const QString t = QString::fromStdString(text).trimmed();
    const QLocale locale;
    for (const QString& format : {locale.timeFormat(QLocale::LongFormat), locale.timeFormat(QLocale::ShortFormat),
                                  QString("HH:mm:ss"), QString("H:mm:ss"), QString("HH:mm"), QString("H:mm")}) {
        const QTime time = QTime::fromString(t, format);
        if (time.isValid()) {
            hours = time.hour();
            minutes = time.minute();
            seconds = time.second();
            return true;
        }
    }
    return false;
}

TdlgDate::TdlgDate(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Select Date");
    setWindowFlag(Qt::Tool);
    auto* layout = new QVBoxLayout(this);
    calendar = new QCalendarWidget(this);
    time_edit = new QLineEdit(this);
    time_edit->setObjectName("TimeEdit");
    layout->addWidget(calendar);
    layout->addWidget(time_edit);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void TdlgDate::SetDateTime(const std::string& value)
{
    QDateTime when = QDateTime::fromString(QString::fromStdString(value), "yyyy-MM-dd HH:mm:ss");
    // The second attempt accepts ISO text such as "2020-03-05T14:30:00". If that fails as well,
    // the calendar and the time box stay as they were.
    if (!when.isValid()) when = QDateTime::fromString(QString::fromStdString(value), Qt::ISODate);
    if (!when.isValid()) return;
    calendar->setSelectedDate(when.date());
    time_edit->setText(when.time().toString("HH:mm:ss"));
}

// Joins the chosen day and the typed time into text of the form "yyyy-MM-dd HH:mm:ss". A time that
// cannot be read is reported and midnight of the chosen day is returned, so the result has the
// same form in either case.
std::string TdlgDate::GetDateTime()
{
    const QDate date = calendar->selectedDate();
    int h = 0, m = 0, s = 0;
    if (!parse_time_text(time_edit->text().toStdString(), h, m, s)) {
        message_box(dialog_kind::error, "Invalid time.");
        time_edit->setFocus();
        return QDateTime(date, QTime(0, 0)).toString("yyyy-MM-dd HH:mm:ss").toStdString();
    }
    return QDateTime(date, QTime(h, m, s)).toString("yyyy-MM-dd HH:mm:ss").toStdString();
}

// ---- delete question ----

TdlgFkDeletes::TdlgFkDeletes(const fk_delete_question& question, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(question.caption));
    auto* layout = new QVBoxLayout(this);
    lblWarning = new QLabel(QString::fromStdString(question.warning), this);
    layout->addWidget(lblWarning);
    layout->addWidget(new QLabel("What do you want to do with these?", this));
    rbDelete = new QRadioButton("Delete all the entries", this);
    rbChange = new QRadioButton("Change the entries to:", this);
    rbDelete->setChecked(true);
    cbxNewValue = new QComboBox(this);
    for (const auto& [name, key] : question.others)
        cbxNewValue->addItem(QString::fromStdString(name), static_cast<qlonglong>(key));
    if (cbxNewValue->count() > 0) cbxNewValue->setCurrentIndex(0);
    // With no other row there is nothing to re-point to.
    rbChange->setEnabled(!question.others.empty());
    layout->addWidget(rbDelete);
    layout->addWidget(rbChange);
    layout->addWidget(cbxNewValue);
    connect(rbDelete, &QRadioButton::toggled, this, &TdlgFkDeletes::rbClick);
    connect(rbChange, &QRadioButton::toggled, this, &TdlgFkDeletes::rbClick);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Setting the default choice happened before the signals were connected, so the list's first
    // state is set by hand here.
    rbClick();
}

// Makes the list of new values usable while "Change" is chosen and gives it the window's grey
// otherwise.
void TdlgFkDeletes::rbClick()
{
    const bool change = rbChange->isChecked();
    cbxNewValue->setEnabled(change);
    QPalette p = cbxNewValue->palette();
    p.setColor(QPalette::Base, change ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
    cbxNewValue->setPalette(p);
}

// ---- lookup editor ----

TdlgFkEditor::TdlgFkEditor(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Foreign Key Editor");
    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    file_menu_ = menu->addMenu("File");
    edit_menu_ = menu->addMenu("Edit");
    auto& hooks = lookup_editor_hooks();
    const std::string table_files = "OV Tables (*.tab)|*.tab|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
    connect(file_menu_->addAction("Import from Another Project..."), &QAction::triggered, this, [this] {
        auto& h = lookup_editor_hooks();
        if (!h.import_from_database) return;
        // This import picks its source itself, so no file path is passed and the lambda drops the
        // unused argument.
        run_lookup_exchange(frmDbFkWex, [&h](const std::string&, const std::string& table) { h.import_from_database(table); }, {});
        view_->reload();
    });
    connect(file_menu_->addAction("Import from an ASCII File..."), &QAction::triggered, this, [this, table_files] {
        // The suggested file name comes from the referencing table, while the title names the
        // lookup table.
        choose_and_run("Choose " + frmDbFkWex.TableName + " File", table_files, frmDbFkWex.ReferencingTable + ".tab",
                       false, lookup_editor_hooks().import_from_tab);
    });
    connect(file_menu_->addAction("Import from Strivex Keys..."), &QAction::triggered, this, [this] {
        choose_and_run("Choose " + frmDbFkWex.TableName + " File",
                       "Strivex Key Word (*.key)|*.key|Text Files (*.txt)|*.txt|All Files (*.*)|*.*",
                       frmDbFkWex.TableName + ".key", false, lookup_editor_hooks().import_from_key_file);
    });
    file_menu_->addSeparator();
    connect(file_menu_->addAction("Export to an ASCII File..."), &QAction::triggered, this, [this, table_files] {
        choose_and_run("Choose " + frmDbFkWex.TableName + " File", table_files, frmDbFkWex.ReferencingTable + ".tab",
                       true, lookup_editor_hooks().export_to_tab);
    });
    (void)hooks;
    case_menu_ = edit_menu_->addMenu("Change case of Names to");
    connect(case_menu_->addAction("Proper Case"), &QAction::triggered, this,
            [this] { change_name_case(frmDbFkWex, name_case::proper); view_->reload(); });
    connect(case_menu_->addAction("Upper Case"), &QAction::triggered, this,
            [this] { change_name_case(frmDbFkWex, name_case::upper); view_->reload(); });
    connect(case_menu_->addAction("Lower Case"), &QAction::triggered, this,
            [this] { change_name_case(frmDbFkWex, name_case::lower); view_->reload(); });
    view_ = new db_sheet_view(frmDbFkWex, this);
    layout->addWidget(view_);
    // A double-click on a plain cell picks its row.
    disconnect(view_->grid(), &QAbstractItemView::doubleClicked, view_, nullptr);
    connect(view_->grid(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        // Besides giving the field, this places the record set on the clicked row. A caller that
        // gets the pick result finds the chosen row as the current one.
        const std::string field = view_->select_current();
        if (frmDbFkWex.kind_of(field) != sheet_cell_kind::plain) {
            view_->double_click();
            return;
        }
        // The value 101 differs from both OK (1) and Cancel (0), so the opener can tell a picked
        // row from a plain close.
        done(QDialog::Accepted + 100);  // Yes: a pick
    });
    auto* bottom = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    auto* help = new QPushButton("Help", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(help);
    layout->addLayout(bottom);
    if (!read_setting_boolean("GENERAL", "COLORED_DATASHEETS")) {
        QPalette p = view_->grid()->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Window));
        view_->grid()->setPalette(p);
    }
    resize(520, 360);
}

// Finishes the pending edit and closes the lookup while the sheet is still connected to its data,
// so the caller's query must outlive the editor. Exceptions are shown here because one leaving a
// destructor would end the program.
TdlgFkEditor::~TdlgFkEditor()
{
    try {
        FormClose();
        close_lookup_editor(frmDbFkWex);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
    // The record set belongs to the caller, so the sheet lets go of it before being destroyed
    // itself.
    frmDbFkWex.DataSet = nullptr;
}

// Call after the table and data set are assigned: the legend entries and the case menu's caption
// are worked out from them. The rows are read on each call, but the menu is extended once, guarded
// by shown_, as a second pass would add the entries again.
void TdlgFkEditor::FormShow()
{
    view_->reload();
    if (shown_) return;
    shown_ = true;
    const std::vector<std::string> legend = legend_menu_items(frmDbFkWex);
    // The two texts are for showing all and for hiding the unused, in that order. Any other count
    // leaves the menu without legend entries.
    if (legend.size() == 2) {
        QAction* first = edit_menu_->actions().value(0);
        auto* on = new QAction(QString::fromStdString(legend[0]), edit_menu_);
        auto* off = new QAction(QString::fromStdString(legend[1]), edit_menu_);
        connect(on, &QAction::triggered, this, [this] { ShowAllInLegend(frmDbFkWex); view_->reload(); });
        connect(off, &QAction::triggered, this, [this] { HideUnusedInLegend(frmDbFkWex); view_->reload(); });
        edit_menu_->insertAction(first, on);
        edit_menu_->insertAction(first, off);
        edit_menu_->insertSeparator(first);
    }
    case_menu_->setTitle(QString::fromStdString(case_menu_caption(frmDbFkWex, case_menu_->title().toStdString())));
}

void TdlgFkEditor::FormClose()
{
    db_record_set* set = frmDbFkWex.DataSet;
    // An edit still open is stored; if the post is refused it is cancelled, so the set is not left
    // in edit mode.
    if (set && set->editing() && !set->post()) set->cancel();
}

// Asks for a file in the project folder and passes it to an import or export. An absent hook or a
// cancelled file dialog ends it with nothing changed. The view is reloaded afterwards because an
// import may have altered rows.
void TdlgFkEditor::choose_and_run(const std::string& title, const std::string& filter, const std::string& file,
                                  bool save, const std::function<void(const std::string&, const std::string&)>& run)
{
    if (!run) return;
    const QString filters = qt_file_filter(filter);
    const QString start = QString::fromStdString(project_folder() + file);
    const QString chosen = save ? QFileDialog::getSaveFileName(this, QString::fromStdString(title), start, filters)
                                : QFileDialog::getOpenFileName(this, QString::fromStdString(title), start, filters);
    if (chosen.isEmpty()) return;
    run_lookup_exchange(frmDbFkWex, run, chosen.toStdString());
    view_->reload();
}

// ---- Edit Grid ----

TfrmEditGrid::TfrmEditGrid(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Edit Grid");
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QToolBar(this);
    layout->setMenuBar(tools);
    QAction* save = tools->addAction("Save");
    save->setToolTip("Save changes back to database");
    connect(save, &QAction::triggered, this, &TfrmEditGrid::cmdSaveExecute);
    connect(tools->addAction("Cancel"), &QAction::triggered, this, &QDialog::reject);
    connect(tools->addAction("First"), &QAction::triggered, this, [this] { Grid->setCurrentCell(1, 1); });
    connect(tools->addAction("Last"), &QAction::triggered, this, [this] { Grid->setCurrentCell(Grid->rowCount() - 1, 1); });
    connect(tools->addAction("Refresh"), &QAction::triggered, this, [this] {
        // Loads the sheet again without calling take_cells, so text typed but not saved is
        // dropped.
        if (sheet_) LoadSheet(*sheet_, model.caption);
    });
    connect(tools->addAction("Delete Rows"), &QAction::triggered, this, [this] {
        // Brings in the typed text and the grid's selection, which decides the rows to delete.
        take_cells();
        if (model.delete_rows()) show_cells();
    });
    Grid = new QTableWidget(this);
    Grid->setObjectName("Grid");
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid);
    Status = new QStatusBar(this);
    for (int i = 0; i < 4; ++i) Status->addWidget(new QLabel(Status));
    layout->addWidget(Status);
    Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked);
    // Lets grid_key see a key before the table widget acts on it. While a cell editor is open the
    // keys go to that editor, so they do not pass through here.
    Grid->installEventFilter(this);
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int r, int c, int, int) {
        // Qt reports -1 when no cell is current, and 0 is a heading; both become 1, the first data
        // position.
        model.col = std::max(c, 1);
        model.row = std::max(r, 1);
        update_status();
    });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        model.Mode = edit_grid::mode::cell_editing;
        update_status();
    });
    // A click on a fixed cell selects all data cells, a row or a column.
    connect(Grid, &QTableWidget::cellPressed, this, [this](int r, int c) {
        if (r != 0 && c != 0) {
            model.Mode = edit_grid::mode::range_select;
            update_status();
            return;
        }
        take_cells();
        // take_cells must run before this, as it overwrites the model's selection with the grid's.
        // The model takes the column first and then the row, the reverse of the grid.
        model.select_cell(c, r);
        show_selection();
    });
    connect(Grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        model.Mode = edit_grid::mode::range_select;
        update_status();
    });
    resize(640, 400);
}

void TfrmEditGrid::show_selection()
{
    Grid->clearSelection();
    const edit_grid_range& s = model.selection;
    // NoUpdate moves the current cell without altering the selection; the whole range is then
    // selected in one step. The range constructor expects top, left, bottom, right, while the
    // model's range is written left, top, right, bottom.
    Grid->setCurrentCell(model.row, model.col, QItemSelectionModel::NoUpdate);
    Grid->setRangeSelected(QTableWidgetSelectionRange(s.top, s.left, s.bottom, s.right), true);
    update_status();
}

void TfrmEditGrid::open_editor()
{
    model.Mode = edit_grid::mode::cell_editing;
    if (QTableWidgetItem* item = Grid->item(model.row, model.col)) Grid->editItem(item);
    update_status();
}

// Handles a key pressed on the grid while no cell is being edited, and returns true when the key
// is used up. The grid's text and selection are taken into the model first, so each command works
// on what the user sees.
bool TfrmEditGrid::grid_key(int key, Qt::KeyboardModifiers modifiers)
{
    const bool control = modifiers & Qt::ControlModifier;
    take_cells();
    if (control && key == Qt::Key_A) {
        model.select_all();
        show_selection();
        return true;
    }
    if (control && (key == Qt::Key_C || key == Qt::Key_X)) {
        // Cut is a copy followed by clearing, so the clipboard is filled before the cells are
        // emptied.
        QApplication::clipboard()->setText(QString::fromStdString(model.copy_text()));
        if (key == Qt::Key_X) {
            model.clear_selection();
            show_cells();
            show_selection();
        }
        return true;
    }
    if (control && key == Qt::Key_V) {
        paste_text(QApplication::clipboard()->text().toStdString());
        show_selection();
        return true;
    }
    // Other combinations with Ctrl or Alt go on to the grid. Shift is not tested, so Shift with
    // Delete clears the cells as Delete does.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
    switch (key) {
    case Qt::Key_Delete:
        model.clear_selection();
        show_cells();
        show_selection();
        return true;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open_editor();
        return true;
    case Qt::Key_Escape:
        // No editor is open here: back to range select, the form stays.
        model.Mode = edit_grid::mode::range_select;
        update_status();
        return true;
    case Qt::Key_Down:
        model.key_down();
        // Moving down can change the model's row count. The cells are rebuilt just in that case,
        // because the grid must have the row before it can be selected.
        if (Grid->rowCount() != model.RowCount()) show_cells();
        show_selection();
        return true;
    default:
        return false;
    }
}

bool TfrmEditGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (grid_key(key->key(), key->modifiers())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmEditGrid::LoadSheet(TAbstractDbWex& sheet, const std::string& caption)
{
    sheet_ = &sheet;
    model.LoadSheet(sheet, caption);
    setWindowTitle(QString::fromStdString(caption));
    show_cells();
}

// Rebuilds the grid from the model. Text in the grid that has not been through take_cells is
// replaced. The table widget owns its items and deletes the old one when a new one is set in its
// place.
void TfrmEditGrid::show_cells()
{
    Grid->setColumnCount(model.ColCount());
    Grid->setRowCount(model.RowCount());
    for (int r = 0; r < model.RowCount(); ++r)
        for (int c = 0; c < model.ColCount(); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(model.Cell(c, r)));
            if (r == 0 || c == 0) {
                // A heading cell is enabled but neither selectable nor editable, so it still
                // reports the press that selects a row or column.
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(palette().color(QPalette::Button));
            }
            Grid->setItem(r, c, item);
        }
    for (int c = 0; c < model.ColCount(); ++c) Grid->setColumnWidth(c, model.ColWidth(c));
    update_status();
}

// Copies the grid's texts and selection into the model. The loops stop at the smaller of both
// sizes, since the two can differ until show_cells has run. A grid position without an item leaves
// the model's cell as it is.
void TfrmEditGrid::take_cells()
{
    for (int r = 1; r < model.RowCount() && r < Grid->rowCount(); ++r)
        for (int c = 1; c < model.ColCount() && c < Grid->columnCount(); ++c)
            if (const QTableWidgetItem* item = Grid->item(r, c)) model.SetCell(c, r, item->text().toStdString());
    const auto ranges = Grid->selectedRanges();
    if (!ranges.isEmpty())
        model.selection = {std::max(ranges[0].leftColumn(), 1), std::max(ranges[0].topRow(), 1),
                           std::max(ranges[0].rightColumn(), 1), std::max(ranges[0].bottomRow(), 1)};
}

void TfrmEditGrid::paste_text(const std::string& text)
{
    take_cells();
    // The typed text was taken in first; done after the paste, it would overwrite the pasted cells
    // with the grid's old content.
    model.paste(text);
    show_cells();
}

void TfrmEditGrid::update_status()
{
    const std::vector<std::string> panels = model.status_panels();
    const auto labels = Status->findChildren<QLabel*>();
    // The labels are found in the order they were created, so panel 0 goes to the first. Extra
    // panels or labels on either side are ignored.
    for (int i = 0; i < labels.size() && i < static_cast<int>(panels.size()); ++i)
        labels[i]->setText(QString::fromStdString(panels[static_cast<size_t>(i)]));
}

void TfrmEditGrid::cmdSaveExecute()
{
    if (!sheet_) return;
    take_cells();
    // The form closes when the save was kept. With another result it stays open, with the entered
    // cells still in it.
    if (model.Save(*sheet_, program_run_context()) == edit_grid::save_result::kept) done(QDialog::Accepted);
}

void edit_data_as_spreadsheet(TAbstractDbWex& sheet, const std::string& page_caption, QWidget* parent)
{
    std::string name;
    // The borehole's name stays empty in the title when no location is open or its name is null. A
    // page "Samples" and a borehole "B-12" give "Samples for Borehole B-12".
    if (dm && dm->qLocation.active() && !dm->qLocation.field("Name").is_null())
        name = dm->qLocation.field("Name").as_text();
    TfrmEditGrid form(parent ? parent : QApplication::activeWindow());
    form.LoadSheet(sheet, page_caption + " for Borehole " + name);
    run_modal_form(form);
    // Whatever the form ended with, the sheet shows what the table holds.
    try {
        sheet.Reopen();
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
}

// ---- the type list dialog ----

TdlgName::TdlgName(const std::string& table, db_record_set& names, QWidget* parent)
    : QDialog(parent), table_(table), names_(names)
{
    setWindowTitle(QString::fromStdString(table + " Data Columns"));
    setProperty("HelpContext", same_text_ci(table, "Interval") ? 326 : 328);
    sheet_ = std::make_unique<TAbstractDbWex>(table + "Type");
    sheet_->DataSet = &names;
    if (!names.active()) names.open();
    struct column_def {
        const char* field;
        const char* caption;
        bool visible;
    };
    const column_def columns[] = {{"Name", "Name", true},
                                  {"MinValue", "Min Value", true},
                                  {"MaxValue", "Max Value", true},
                                  {"RangeChecking", "Range Checking", false},
                                  {"Units", "Units", true},
                                  {"DetectionLimit", "Detection Limit", false},
                                  {"Desc", "Description", true}};
    for (const column_def& c : columns) {
        // A field the type table lacks is skipped, so the same list can serve tables with
        // different columns.
        if (!sheet_->has_field(c.field)) continue;
        sheet_column column;
        column.field_name = c.field;
        column.caption = c.caption;
        column.visible = c.visible;
        column.width = std::string(c.field) == "Desc" ? 200 : 90;
        sheet_->Columns.push_back(column);
    }
    auto* layout = new QVBoxLayout(this);
    dbgNames = new db_sheet_view(*sheet_, this);
    dbgNames->setObjectName("dbgNames");
    layout->addWidget(dbgNames);
    popup = new QMenu(this);
    connect(popup->addAction("Delete a row"), &QAction::triggered, this, &TdlgName::Deletearow1Click);
    connect(popup->addAction("Insert a row"), &QAction::triggered, this, &TdlgName::Insertarow1Click);
    // The view's general row menu would open as well; it is disconnected so that this dialog's own
    // menu appears alone.
    QObject::disconnect(dbgNames->grid(), &QWidget::customContextMenuRequested, nullptr, nullptr);
    connect(dbgNames->grid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup->popup(dbgNames->grid()->viewport()->mapToGlobal(p)); });
    auto* buttons = new QHBoxLayout();
    btnFindMinMax = new QPushButton("Set Min Max Values", this);
    btnFindMinMax->setToolTip("Set Min/Max values from the data");
    auto* help = new QPushButton("Help", this);
    btnOk = new QPushButton("Close", this);
    buttons->addWidget(btnFindMinMax);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    connect(btnFindMinMax, &QPushButton::clicked, this, &TdlgName::btnFindMinMaxClick);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        btnOkClick();
        accept();
    });
    resize(640, 300);
}

TdlgName::~TdlgName() = default;

// Finishes the work on the names and shows the result; the button's handler accepts the dialog
// after this.
void TdlgName::btnOkClick()
{
    close_names_dialog(names_);
    dbgNames->reload();
}

void TdlgName::btnFindMinMaxClick()
{
    try {
        set_min_max_from_data(table_, names_);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
    dbgNames->reload();
}

void TdlgName::Deletearow1Click()
{
    // Puts the record set on the grid's current row, without which another row would be deleted.
    if (dbgNames->select_current().empty()) return;
    if (!names_.delete_row() && !names_.last_error().empty()) message_box(dialog_kind::error, names_.last_error());
    dbgNames->reload();
}

void TdlgName::Insertarow1Click()
{
    // A row still being edited must be stored before a new one is begun. If its post is refused,
    // no row is added and the edit stays open.
    if (names_.editing() && !names_.post()) return;
    names_.append();
}

void show_names_dialog(const std::string& table, db_record_set& names)
{
    TdlgName dialog(table, names, QApplication::activeWindow());
    run_modal_form(dialog);
    // This runs for each way of leaving the dialog, including the window's close box, which does
    // not go through btnOkClick. After the Close button it is therefore the second call. The
    // caller gets the record set back closed.
    close_names_dialog(names);
    names.close();
}

// ---- the Tables tab's lookup editors ----

bool open_lookup_table_editor(const std::string& lookup_table, const std::string& referencing_table,
                              const std::string& caption, bool allow_deletes)
{
    if (!dm || !dm->connection().is_open()) {
        message_box(dialog_kind::error, "No project database is open.");
        return false;
    }
    try {
        TdmDict& dict = get_data_dictionary();
        // The query is declared before the editor and so destroyed after it. This order is needed
        // because the editor's destructor still posts or cancels on the query.
        std::unique_ptr<sheet_query> types = BuildSheetQuery(dict, lookup_table, dm->connection());
        CreateFields(dict, lookup_table, *types);
        bind_lookup_rules(*dm, types->query);
        // The background starts at -1 for "none given", because 0 is a real colour, black.
        int64_t help = 0, background = -1;
        memory_data_set& tabs = dict.cdTabSheet;
        if (!tabs.active()) tabs.open();
        if (tabs.locate("TableName", ds_value(lookup_table), true)) {
            if (!tabs.is_null("HelpContext")) help = tabs.integer("HelpContext");
            if (!tabs.is_null("Background")) background = tabs.integer("Background");
        }
        TdlgFkEditor editor(QApplication::activeWindow());
        editor.frmDbFkWex.SetTableName(lookup_table);
        editor.frmDbFkWex.SetDataSet(&types->query, types.get());
        editor.frmDbFkWex.ReferencingTable = referencing_table;
        editor.frmDbFkWex.AllowDelete = allow_deletes;
        editor.setWindowTitle(QString::fromStdString(caption));
        editor.setProperty("HelpContext", static_cast<qlonglong>(help));
        // Applied after the editor's constructor, so a background from the dictionary replaces the
        // window colour used when coloured data sheets are switched off.
        if (background >= 0) {
            QPalette p = editor.view()->grid()->palette();
            p.setColor(QPalette::Base, windows_colour(background));
            editor.view()->grid()->setPalette(p);
        }
        editor.view()->reload();
        editor.FormShow();
        run_modal_form(editor);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return false;
    }
    return true;
}

// ---- hooks ----

void register_database_sheet_forms()
{
    db_sheet_services& hooks = db_sheet_hooks();
    hooks.pick_colour = [](int32_t& colour) {
        const int32_t before = colour;
        pick_colour(colour);
        // Choosing the colour that was already set counts as no change, the same as cancelling.
        return colour != before;
    };
    hooks.show_names_dialog = show_names_dialog;
    hooks.now = [] { return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString(); };
    hooks.choose_date = [](std::string& when) {
        TdlgDate dialog(QApplication::activeWindow());
        dialog.SetDateTime(when);
        if (run_modal_form(dialog) != QDialog::Accepted) return false;
        // The caller's text is replaced after acceptance alone, so a cancelled dialog leaves it as
        // it was.
        when = dialog.GetDateTime();
        return true;
    };
    hooks.open_picture = [](const std::string& folder, const std::string& file, const std::string& filter) {
        // Folder and file are joined as they are, so the folder must end in a separator.
        // Cancelling gives an empty string.
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), "Open", QString::fromStdString(folder + file),
                                            qt_file_filter(filter))
            .toStdString();
    };
    hooks.lookup_editor = [](TAbstractDbWex& sheet, TLookupField& field) {
        // A lookup field without a query of its own cannot be edited. The query is held by the
        // field's shared pointer, so the field must stay alive while the editor is open.
        auto* types = field.lookup_data_set.get();
        if (!types) return false;
        TdlgFkEditor editor(QApplication::activeWindow());
        editor.frmDbFkWex.SetTableName(field.field_name);
        editor.frmDbFkWex.SetDataSet(&types->query, types);
        editor.frmDbFkWex.ReferencingTable = sheet.TableName;
        editor.setWindowTitle(QString::fromStdString(field.field_name) + " Table");
        editor.FormShow();
        // Just a double-clicked row counts as a pick. Closing with OK gives false, though edits
        // made in the editor are kept.
        return run_modal_form(editor) == QDialog::Accepted + 100;
    };
    lookup_editor_hooks().ask_delete = [](const fk_delete_question& question, bool& change, int64_t& key) {
        TdlgFkDeletes dialog(question, QApplication::activeWindow());
        // False tells the caller that the user cancelled, and neither answer has been set then.
        if (run_modal_form(dialog) != QDialog::Accepted) return false;
        change = dialog.rbChange->isChecked();
        // With no other rows the list is empty and the key becomes 0. The change choice is
        // disabled in that case, so the key is not to be used.
        key = dialog.cbxNewValue->currentData().toLongLong();
        return true;
    };
}
