/*
 * Shows a wex_sheet in an editable table view and surrounds it with menus, a tool bar and status
 * panels. The model holds no cells of its own: it reads and writes the sheet directly, so code
 * that changes the grid behind it has to end in refresh(). A key that leaves the in-cell editor
 * passes through the delegate, which commits the text to the sheet and then calls back into the
 * frame to pick the next cell. Any change of the current cell goes through the model's
 * selecting(), where the sheet may gain a row. An adapter at the end lends the same frame to
 * dialogs through hooks.
 */
#include "datasheet/ui/wex_frame.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include "core/number_text.h"
#include "core/run_context.h"
#include "datasheet/column_computations.h"
#include "datasheet/datasheet_filter.h"
#include "datasheet/grid_operations.h"
#include "datasheet/resampler.h"
#include "datasheet/ui/grid_view_binding.h"
#include "datasheet/ui/tablet_digitizer.h"
#include "diagramprograms/ui/ui_services.h"
#include "plotfile/ui/table_dialogs.h"
#include "plotfile/ui/ui_services.h"

// The grid's data cells as a table model: model row r, column c is the
// sheet's cell (c + 1, r + 1); row 0 gives the column headers and
// column 0 the row headers.
class wex_grid_model : public QAbstractTableModel {
public:
    explicit wex_grid_model(wex_sheet& sheet) : sheet_(sheet) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // One less than the grid's count, because grid row 0 holds the titles: 11 grid rows give
        // 10 model rows. The max keeps a grid with no rows from reporting -1.
        return parent.isValid() ? 0 : std::max(0, sheet_.Grid.RowCount() - 1);
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : std::max(0, sheet_.Grid.ColCount() - 1);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The edit role gets the same text as the display role, so the editor opens with what the
        // cell shows.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        return QString::fromStdString(sheet_.Grid.Cell(index.column() + 1, index.row() + 1));
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole) return false;
        // Edits go through the sheet's edit_cell, not straight to Grid.SetCell, so the sheet takes
        // part in what a typed change does.
        sheet_.edit_cell(index.column() + 1, index.row() + 1, value.toString().toStdString());
        emit dataChanged(index, index);
        return true;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        return orientation == Qt::Horizontal ? QString::fromStdString(sheet_.Grid.Cell(section + 1, 0))
                                             : QString::fromStdString(sheet_.Grid.Cell(0, section + 1));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
    }

    // The pair has nothing between it because the data are read live; it only makes the views ask
    // again for sizes and texts. A view loses its current index on a reset, which is why the
    // frame's position code has a fallback.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Selecting a data cell; the row the sheet appends is announced.
    void selecting(int col, int row)
    {
        // Qt wants an insertion announced before it happens, so the append is predicted here, and
        // this test has to agree with the rule inside sheet_.select_cell. With RowCount 11 the
        // last data row is 10 and the model has rows 0 to 9, so the new row gets model index 10,
        // the same number as the selected grid row.
        const bool will_append = !sheet_.fixed_rows && row == sheet_.Grid.RowCount() - 1;
        bool appended = false;
        if (will_append) beginInsertRows({}, row, row);
        sheet_.select_cell(col, row, appended);
        if (will_append) endInsertRows();
    }

private:
    // A reference, so the sheet has to outlive the model; the frame's destructor deletes the model
    // before its sheet member ends.
    wex_sheet& sheet_;
};

// Keeps track of the open in-cell editor, so that an owner can end the
// edit (OK pressed while typing) with the text kept. Tab, Shift+Tab,
// Enter, Down and Up in the editor commit it and move as the frame's
// rules say.
class wex_cell_delegate : public QStyledItemDelegate {
public:
    enum class move { tab, back_tab, next_row, row_above };
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Remembered here because the base class makes the editor and the view owns it;
        // finish_editing() has no other way to reach it.
        open_editor = editor;
        return editor;
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        // Without a moved handler the keys fall through to the base class and its usual Tab and
        // Enter handling.
        if (editor && event->type() == QEvent::KeyPress && moved) {
            const auto* key = static_cast<QKeyEvent*>(event);
            std::optional<move> to;
            switch (key->key()) {
            // Shift+Tab may arrive as Key_Backtab or as Key_Tab with the Shift modifier; both mean
            // backwards.
            case Qt::Key_Tab: to = (key->modifiers() & Qt::ShiftModifier) ? move::back_tab : move::tab; break;
            case Qt::Key_Backtab: to = move::back_tab; break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Down: to = move::next_row; break;
            case Qt::Key_Up: to = move::row_above; break;
            default: break;
            }
            if (to) {
                // The order matters: the text is committed while the editor still exists, and the
                // move comes last because selecting the next cell can append a row. NoHint keeps
                // the view from making a move of its own on top of the frame's.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                open_editor = nullptr;
                moved(*to);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
    // The view destroys editors on its own account, and the QPointer then turns null instead of
    // dangling. It is mutable because createEditor is const.
    mutable QPointer<QWidget> open_editor;
    std::function<void(move)> moved;
};

// A table view that owns the tracking delegate and can close its editor on request. The frame uses
// it directly for finish_editing() and to install the delegate's moved handler.
class wex_grid_view : public QTableView {
public:
    explicit wex_grid_view(QWidget* parent) : QTableView(parent), delegate(new wex_cell_delegate(this))
    {
        setItemDelegate(delegate);
    }
    // Enter on the grid opens the editor over the current cell, its text
    // selected.
    void keyPressEvent(QKeyEvent* event) override
    {
        // While an editor is open the key is left to the normal path, so a second edit is not
        // started over the first.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState &&
            currentIndex().isValid()) {
            edit(currentIndex());
            return;
        }
        QTableView::keyPressEvent(event);
    }
    // Commits and closes as the delegate does on a key, but leaves the current cell where it is.
    // With no editor open it does nothing, so callers need not check first.
    void finish_editing()
    {
        if (QWidget* editor = delegate->open_editor) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        // The view disposes of a closed editor later, from the event loop; clearing the pointer
        // now keeps a second call from committing the same editor again.
        delegate->open_editor = nullptr;
    }
    wex_cell_delegate* delegate;
};

// The model is built on sheet_, which works because sheet_ is declared before model_ and view_ and
// members are constructed in that order.
TWex::TWex(QWidget* parent) : QWidget(parent), model_(new wex_grid_model(sheet_)), view_(new wex_grid_view(this))
{
    model_->setParent(this);
    QFont font("Arial");
    font.setPointSize(8);
    setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_->setObjectName("Grid");
    view_->setModel(model_);
    QPalette palette = view_->palette();
    // 8454143 is 0x80FFFF with blue in the highest byte, so red and green are FF and blue is 80.
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0x80));  // 8454143 as a Windows colour
    view_->setPalette(palette);
    view_->verticalHeader()->setDefaultSectionSize(24);
    view_->horizontalHeader()->setMinimumSectionSize(10);
    view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view_->setTabKeyNavigation(true);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::EditKeyPressed);
    // The actions come first, since build_menus finds them by name; the menu bar and tool bar it
    // creates are then ready for the layout.
    build_actions();
    build_menus();
    layout->addWidget(main_menu_);
    layout->addWidget(tool_bar_);
    layout->addWidget(view_);
    status_ = new QStatusBar(this);
    status_->setObjectName("Status");
    status_->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(status_);
        panels_[i]->setMinimumWidth(50);
        status_->addWidget(panels_[i]);
    }
    layout->addWidget(status_);
    // The commands receive only a datasheet_grid and know nothing of this frame, so the binding is
    // given the view and refresh() as the way back.
    bind_grid_view(sheet_.Grid, view_, [this] { refresh(); });
    // The selection model exists only after setModel, and a later setModel would replace it and
    // lose this connection. Clicks, keys and select_cell all arrive here, with model indexes
    // turned into grid ones: model (row 4, column 2) is grid column 3, row 5.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (current.isValid()) model_->selecting(current.column() + 1, current.row() + 1);
                show_position();
            });
    view_->delegate->moved = [this](wex_cell_delegate::move to) {
        using move = wex_cell_delegate::move;
        // Tab and Enter leave the choice of cell to the sheet's rules. Up keeps the grid's own
        // column, raised to at least 1 because column 0 holds the row headers.
        if (to == move::tab || to == move::back_tab) move_after_tab(to == move::back_tab);
        else if (to == move::next_row) move_after_enter();
        else select_cell(std::max(sheet_.Grid.Col, 1), wex_sheet::row_above(view_->currentIndex().row() + 1));
        // The closed editor had the focus; giving it to the grid lets the next typed key start an
        // edit there.
        view_->setFocus();
    };
    view_->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so it is the viewport that maps
    // it to the screen.
    connect(view_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(view_->viewport()->mapToGlobal(at)); });
    // Runs after the model is set, because it walks the model's columns.
    apply_default_width();
    show_position();
}

namespace {

// One action of the frame: its name, caption, hint and what it runs on
// the grid (none: the action stays disabled).
struct wex_action_row {
    const char* name;
    const char* caption;
    const char* hint;
    void (*run)(datasheet_grid& grid);
    QKeySequence::StandardKey key = QKeySequence::UnknownKey;
};

void wex_filter(datasheet_grid& grid)
{
    end_filter_run(run_filter_command(
        &grid,
        [&grid](const std::string& menu) {
            // The hook is read when the filter asks, not when the frame is built. With no hook
            // installed the answer is true, so the filter goes on without an options step.
            const auto& show = column_computation_hooks().show_options;
            return !show || show(menu, grid);
        },
        program_run_context()));
}

// The table stores plain pointers of the form void (*)(datasheet_grid&); these wrappers give
// routines that shape, for instance the refresh and digitizer ones, which take a pointer.
void wex_refresh(datasheet_grid& grid) { refresh_grid(&grid); }
void wex_delete_columns(datasheet_grid& grid) { delete_grid_columns(grid); }
void wex_insert_column(datasheet_grid& grid) { insert_grid_column(grid); }
void wex_delete_rows(datasheet_grid& grid) { delete_grid_rows(grid); }
void wex_insert_rows(datasheet_grid& grid) { insert_grid_rows(grid); }
void wex_goto_row(datasheet_grid& grid) { goto_grid_row(grid); }
void wex_digitize_points(datasheet_grid& grid) { digitize_points(&grid); }
void wex_digitize_lines(datasheet_grid& grid) { digitize_lines(&grid); }

// The name is the key by which the menus and the tool bar find an action, so a rename has to be
// made there as well: a missing name yields null, which add_as dereferences. A doubled && shows as
// one ampersand, while a single one marks the mnemonic.
const wex_action_row wex_action_rows[] = {
    {"column_absolute", "Absolute", "Compute absolute value of column items.", grid_column_absolute},
    {"column_column_math", "Column && Column Math ...", "Perform math using data within two columns.", grid_column_math},
    {"column_constant_math", "Column && Constant Math ...", "Perform math with column data and a specified constant.",
     grid_column_constant_math},
    {"column_delete", "Delete", "Delete column.", wex_delete_columns},
    {"column_filter", "&Filter ...", "Column Filter", grid_column_filter},
    {"column_fix", "&Fix...", "Column Fix", grid_column_fix},
    {"column_increment", "Increment", "Increment items within a column.", increment_grid_column},
    {"column_insert", "Insert", "Insert column.", wex_insert_column},
    {"column_merge", "Merge ...", "Merge data from two columns.", merge_grid_columns},
    {"column_statistics", "&Statistics ...", "Column Statistics", grid_column_statistics},
    {"combine_lines_colors", "&Lines && Color Columns ...", "Combines Lines/Colors", combine_line_colour_columns},
    {"combine_symbols_colors", "&Symbols && Color Columns ...", "Combine Symbols/Colors",
     combine_symbol_colour_columns},
    {"copy", "&Copy", "Copy", copy_grid_block, QKeySequence::Copy},
    {"copy_all", "Copy All", "Copy All Data To Windows Clipboard", copy_all_grid_cells},
    {"cut", "Cu&t", "Cut", cut_grid_block, QKeySequence::Cut},
    {"cut_all", "Cut All", "Cut All", cut_all_grid_cells},
    {"delete", "&Delete", "Delete", delete_grid_block, QKeySequence::Delete},
    {"digitize_lines", "Lines ...", "Digitize lines.", wex_digitize_lines},
    {"digitize_points", "&Points ...", "Digitize points.", wex_digitize_points},
    {"filter", "&Filter ...", "Filter", wex_filter},
    {"goto_first", "&First", "Goto First", goto_first_grid_row},
    {"goto_last", "&Last", "Goto Last", goto_last_grid_row},
    {"goto_specific", "&Specific ...", "Goto Specific", wex_goto_row},
    {"paste", "&Paste", "Paste", paste_clipboard_into_grid, QKeySequence::Paste},
    {"random", "Random", "Fill column with random data.", nullptr},
    {"random_complete", "&Complete...", "Random Complete", run_random_column_for_grid},
    {"random_geochem", "&Geochemistry/Geophysics ...", "Random Geochem", nullptr},
    {"random_normal", "&Normal ...", "Random Normal", run_random_normal_column_for_grid},
    {"refresh", "&Refresh", "Refresh", wex_refresh},
    {"resample_depths", "Resample &Depths ...", "Resample Depths", resample_grid_depths},
    {"resample_intervals", "Resample &Intervals ...", "Resample Intervals", resample_grid_intervals},
    {"random_sand", "&Sand/Gravel/Clay ...", "Random Sand", nullptr},
    {"row_delete", "Delete", "Delete row.", wex_delete_rows},
    {"row_insert", "Insert", "Insert row.", wex_insert_rows},
    {"row_sort", "&Sort ...", "Sort Rows", sort_grid_rows},
};

} // namespace

// Turns each table row into an action that is a direct child of the frame and carries the row's
// name as object name, which is what action() searches for. Rows without a routine still get an
// action, so the menus can show them greyed.
void TWex::build_actions()
{
    for (const wex_action_row& row : wex_action_rows) {
        auto* a = new QAction(QString::fromUtf8(row.caption), this);
        a->setObjectName(row.name);
        a->setToolTip(QString::fromUtf8(row.hint));
        a->setStatusTip(QString::fromUtf8(row.hint));
        if (row.key != QKeySequence::UnknownKey) {
            // The grid's own keys run these; the menus only show them.
            a->setShortcut(row.key);
            a->setShortcutContext(Qt::WidgetShortcut);
        }
        if (row.run) {
            auto* run = row.run;
            connect(a, &QAction::triggered, this, [this, run] {
                // Text still in the editor has to reach the sheet before the command reads, moves
                // or deletes cells.
                finish_editing();
                run(sheet_.Grid);
            });
        } else {
            a->setEnabled(false);
        }
    }
    // These two stand outside the table because they change the sheet's column width, while table
    // routines receive only the grid.
    for (const auto& [name, caption, wider] : {std::tuple{"EnlargeColumnsAction", "Increase Default Column Width", true},
                                               std::tuple{"ShrinkColumnsAction", "Decrease Default Column Width", false}}) {
        auto* a = new QAction(caption, this);
        // The tool bar's buttons are short; the menus and hints say it all.
        a->setIconText(wider ? "Wider" : "Narrower");
        a->setObjectName(name);
        a->setToolTip(caption);
        a->setStatusTip(caption);
        // A structured binding cannot be captured by a lambda before C++20, so the flag is copied
        // into an ordinary variable.
        const bool widen = wider;
        connect(a, &QAction::triggered, this, [this, widen] {
            if (widen) sheet_.widen_columns();
            else sheet_.narrow_columns();
            apply_default_width();
        });
    }
}

// The search stops at direct children, so items created inside the menus are not found. An unknown
// name gives null.
QAction* TWex::action(const char* name) const { return findChild<QAction*>(name, Qt::FindDirectChildrenOnly); }

QLabel* TWex::status_panel(int index) const { return index >= 0 && index < 3 ? panels_[index] : nullptr; }

// Fills the popup, the menu bar and the tool bar with the same QAction objects, so enabling,
// disabling or renaming an action shows in each place at once. The items made by add_as are the
// exception.
void TWex::build_menus()
{
    auto add = [this](QMenu* menu, const char* name) { menu->addAction(action(name)); };
    // A popup item that shows its own text for an action of the frame.
    auto add_as = [this](QMenu* menu, const char* name, const char* caption) {
        QAction* target = action(name);
        auto* item = menu->addAction(QString::fromUtf8(caption));
        // The prefix keeps the item's name apart from that of the action it stands for.
        item->setObjectName(QString("popup_") + name);
        // The enabled state is copied once; a later change of the target does not reach this item.
        item->setEnabled(target->isEnabled());
        // Triggering the target, not its routine, keeps the step that ends an open edit first.
        connect(item, &QAction::triggered, target, &QAction::trigger);
    };
    popup_ = new QMenu(this);
    popup_->setObjectName("Popup");
    for (const char* name : {"cut", "copy", "paste", "delete"}) add(popup_, name);
    popup_->addSeparator();
    add(popup_, "cut_all");
    add(popup_, "copy_all");
    popup_->addSeparator();
    QMenu* columns = popup_->addMenu("Columns");
    add(columns, "column_insert");
    add(columns, "column_delete");
    QMenu* math = columns->addMenu("Math");
    for (const char* name : {"column_absolute", "column_column_math", "column_constant_math"}) add(math, name);
    add(columns, "column_merge");
    add(columns, "column_increment");
    columns->addSeparator();
    QMenu* combine = columns->addMenu("Combine");
    add(combine, "combine_symbols_colors");
    add(combine, "combine_lines_colors");
    for (const char* name : {"column_statistics", "column_filter", "resample_depths", "resample_intervals", "column_fix"})
        add(columns, name);
    QMenu* rows = popup_->addMenu("Rows");
    add(rows, "row_insert");
    add(rows, "row_delete");
    rows->addSeparator();
    QMenu* go_to = rows->addMenu("Go-to");
    for (const char* name : {"goto_first", "goto_last", "goto_specific"}) add(go_to, name);
    add(rows, "row_sort");
    popup_->addSeparator();
    QMenu* digitize = popup_->addMenu("Digitize");
    add(digitize, "digitize_points");
    add(digitize, "digitize_lines");
    // An item of its own that runs nothing.
    QAction* lone_filter = popup_->addAction("Filter ...");
    lone_filter->setObjectName("popup_filter");
    lone_filter->setEnabled(false);
    QMenu* random = popup_->addMenu("&Random");
    add_as(random, "random_complete", "&Completely Random ...");
    add_as(random, "random_normal", "&Normal Distribution ...");
    random->addSeparator();
    add(random, "random_geochem");
    add(random, "random_sand");
    popup_->addSeparator();
    add(popup_, "refresh");

    main_menu_ = new QMenuBar(this);
    main_menu_->setObjectName("ToolBar1");
    // Keeps the bar inside this frame on platforms that would otherwise move it to the top of the
    // screen.
    main_menu_->setNativeMenuBar(false);
    QMenu* edit = main_menu_->addMenu("&Edit");
    for (const char* name : {"cut", "copy", "paste", "delete"}) add(edit, name);
    edit->addSeparator();
    add(edit, "cut_all");
    add(edit, "copy_all");
    edit->addSeparator();
    QMenu* column = main_menu_->addMenu("&Column");
    add(column, "column_insert");
    add(column, "column_delete");
    QMenu* row = main_menu_->addMenu("&Row");
    add(row, "row_insert");
    add(row, "row_delete");

    tool_bar_ = new QToolBar(this);
    tool_bar_->setObjectName("ToolBar2");
    tool_bar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tool_bar_->setIconSize(QSize(16, 16));
    // A null entry stands for a separator.
    const char* const buttons[] = {"cut", "copy", "paste", "delete", nullptr, "cut_all", "copy_all", nullptr,
                                   "column_insert", "column_delete", nullptr, "row_insert", "row_delete", nullptr,
                                   "EnlargeColumnsAction", "ShrinkColumnsAction"};
    for (const char* name : buttons) {
        if (!name) tool_bar_->addSeparator();
        else tool_bar_->addAction(action(name));
    }
}

void TWex::apply_default_width()
{
    const int width = sheet_.default_width();
    view_->horizontalHeader()->setDefaultSectionSize(width);
    // The default size serves columns added later; this loop sets the present ones, including
    // those the user has dragged to another width.
    for (int c = 0; c < model_->columnCount(); ++c) view_->setColumnWidth(c, width);
}

// Reads the view's current cell as grid coordinates, with (1, 1) when there is none, and lets the
// sheet change them in place. The selection that follows can append a row like any other.
void TWex::move_after_tab(bool backward)
{
    const QModelIndex at = view_->currentIndex();
    int col = at.isValid() ? at.column() + 1 : 1, row = at.isValid() ? at.row() + 1 : 1;
    sheet_.cell_after_tab(col, row, backward);
    select_cell(col, row);
}

void TWex::move_after_enter()
{
    const QModelIndex at = view_->currentIndex();
    const int col = at.isValid() ? at.column() + 1 : 1, row = at.isValid() ? at.row() + 1 : 1;
    select_cell(col, sheet_.row_after_enter(row));
}

void TWex::show_position()
{
    const QModelIndex at = view_->currentIndex();
    // After a model reset the view has no current index, so the sheet's own Col and Row are shown
    // instead.
    const int col = at.isValid() ? at.column() + 1 : sheet_.Grid.Col, row = at.isValid() ? at.row() + 1 : sheet_.Grid.Row;
    panels_[0]->setText(QString::fromStdString("Column: " + int_to_text_grouped(col)));
    panels_[1]->setText(QString::fromStdString("Row: " + int_to_text_grouped(row)));
    // The title row is left out: a RowCount of 101 shows 100.
    panels_[2]->setText(QString::fromStdString("Total Rows: " + int_to_text_grouped(sheet_.Grid.RowCount() - 1)));
}

bool TWex::eventFilter(QObject* watched, QEvent* event)
{
    // The move is only observed and still reaches the view, so selecting by dragging works. The
    // panels tell the current cell, not the one under the pointer.
    if (watched == view_->viewport() && event->type() == QEvent::MouseMove) show_position();
    return QWidget::eventFilter(watched, event);
}

TWex::~TWex()
{
    // The tablet digitizer must not go on writing into a freed sheet.
    if (const TPtDigFrm* digitizer = digitizer_window(); digitizer && digitizer->grid == &sheet_.Grid)
        close_digitizer();
    // The view and its model go first: while the view is taken down its
    // headers still read the sheet, which the members' end would free.
    view_->viewport()->removeEventFilter(this);
    delete view_;
    delete model_;
}

QTableView* TWex::Grid() const { return view_; }

// Call this after changing the sheet directly. The reset drops an open editor without committing
// it, so finish_editing() has to come first when the typed text is to be kept.
void TWex::refresh()
{
    model_->reset();
    show_position();
}

void TWex::SetRowCount(int rows)
{
    sheet_.Grid.SetRowCount(rows);
    refresh();
}

void TWex::SetColCount(int cols)
{
    sheet_.Grid.SetColCount(cols);
    refresh();
}

void TWex::SetCell(int col, int row, const std::string& text)
{
    sheet_.Grid.SetCell(col, row, text);
    // Row 0 and column 0 are headers in the model and need the header signal. The cell (3, 0)
    // announces horizontal sections 0 to 2, (0, 5) vertical sections 0 to 4, and the max keeps the
    // corner (0, 0) at section 0.
    if (row == 0 || col == 0) {
        emit model_->headerDataChanged(row == 0 ? Qt::Horizontal : Qt::Vertical, 0,
                                       std::max(0, (row == 0 ? col : row) - 1));
    } else {
        // Grid cell (3, 5) is model row 4, column 2.
        const QModelIndex index = model_->index(row - 1, col - 1);
        emit model_->dataChanged(index, index);
    }
}

void TWex::renumber_rows()
{
    sheet_.renumber_rows();
    refresh();
}

void TWex::select_cell(int col, int row)
{
    // Column 0 and row 0 are headers and have no model index, so such calls are ignored.
    if (col >= 1 && row >= 1) view_->setCurrentIndex(model_->index(row - 1, col - 1));
}

void TWex::finish_editing() { view_->finish_editing(); }

// TWex behind the text table dialog's grid, where the two text columns
// share the grid's width, less the row-number column, and behind the
// contact picker's pick grid, whose columns keep the frame's width.
class wex_text_rows_sheet : public text_rows_sheet, public QObject {
public:
    // The frame starts without a parent, and the dialog that places it becomes its owner.
    // col_count includes the row-number column, so 3 means two text columns.
    explicit wex_text_rows_sheet(int col_count, bool share_width = true) : frame(new TWex)
    {
        frame->SetColCount(col_count);
        if (share_width) frame->Grid()->viewport()->installEventFilter(this);
    }
    ~wex_text_rows_sheet() override
    {
        // Deletes the frame only if no window has adopted it; otherwise the parent does so, and a
        // second delete would crash.
        if (frame && !frame->parent()) delete frame;
    }
    QWidget* widget() override { return frame; }
    int RowCount() const override { return frame->RowCount(); }
    void SetRowCount(int rows) override { frame->SetRowCount(rows); }
    std::string Cell(int col, int row) const override { return frame->Cell(col, row); }
    void SetCell(int col, int row, const std::string& text) override { frame->SetCell(col, row, text); }
    void renumber_rows() override { frame->renumber_rows(); }
    void finish_editing() override { frame->finish_editing(); }
    void focus_grid() override { frame->Grid()->setFocus(); }
    void select_cell(int col, int row) override { frame->select_cell(col, row); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (frame && watched == frame->Grid()->viewport() && event->type() == QEvent::Resize) {
            // The viewport already excludes the row headers. Half the width suits two text
            // columns: 401 pixels give 199 each, and the few left over keep a horizontal scroll
            // bar away.
            const int width = frame->Grid()->viewport()->width() / 2 - 1;
            for (int c = 0; c < frame->sheet().Grid.ColCount() - 1; ++c) frame->Grid()->setColumnWidth(c, width);
        }
        // False lets the view handle the resize itself as well.
        return false;
    }

private:
    // Turns null when the parent window destroys the frame before this adapter, which the
    // destructor and the event filter both check.
    QPointer<TWex> frame;
};

// Each hook call builds a new frame, so dialogs do not share cells. It has to run before such a
// dialog asks for its grid.
void register_wex_text_rows_sheet()
{
    plotfile_ui_hooks().text_rows_sheet = [](int col_count) { return std::make_unique<wex_text_rows_sheet>(col_count); };
    diagramprograms_ui_hooks().pick_grid = [](int col_count) {
        auto sheet = std::make_unique<wex_text_rows_sheet>(col_count, false);
        sheet->widget()->setObjectName("PickGrid");
        return sheet;
    };
}
