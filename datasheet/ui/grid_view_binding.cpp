/*
 * Keeps a datasheet grid and the table view that shows it in step, in both directions. Changes of
 * the view's current cell or selection are written into the grid by a slot, and the repaint hook
 * puts the grid's selection back onto the view. Both sides find each other through one map keyed
 * by the grid's address, so a grid must stay at its address while it is bound. The syncing flag in
 * a binding stops the two directions from answering each other.
 */
#include "datasheet/ui/grid_view_binding.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTableView>
#include <map>

#include "core/status.h"
#include "datasheet/datasheet_filter.h"
#include "datasheet/grid_operations.h"

namespace {
// The view is a QPointer, so it reads as null once the widget is gone. syncing is true while
// show_selection() is changing the view.
struct binding {
    QPointer<QTableView> view;
    std::function<void()> reset;
    bool syncing = false;
};

// Created on first use. Inserting or erasing other grids leaves references to a std::map entry
// valid, so a binding& can be held across such changes.
std::map<const datasheet_grid*, binding>& bindings()
{
    static std::map<const datasheet_grid*, binding> map;
    return map;
}

// The edit box that a view lays over its current cell.
class line_edit_editor : public grid_cell_editor {
public:
    // Copy, cut and paste use the edit directly and need it to be alive; the cell_editor hook
    // hands this object out only after finding an open edit.
    QPointer<QLineEdit> edit;
    bool visible() const override { return edit && edit->isVisible(); }
    bool has_selected_text() const override { return edit && edit->hasSelectedText(); }
    void copy_selection() override { edit->copy(); }
    void cut_selection() override { edit->cut(); }
    void paste_at_caret(const std::string& text) override { edit->insert(QString::fromStdString(text)); }
};

// An item view makes its cell editors children of its viewport, so a focused line edit elsewhere
// in the window, or in another view, does not count.
QLineEdit* open_editor(QTableView* view)
{
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return edit && view && edit->parentWidget() == view->viewport() ? edit : nullptr;
}

// The grid's selection and current cell onto the view.
void show_selection(datasheet_grid& grid, binding& b)
{
    if (!b.view || !b.view->model()) return;
    QAbstractItemModel* model = b.view->model();
    // The selection model signals at once, between the two changes below. Without the flag the
    // slot would copy the new current cell with the old selection back into the grid.
    b.syncing = true;
    const grid_selection& s = grid.Selection;
    // The grid counts rows and columns from 1 and the model from 0: Row 3, Col 2 is index(2, 1).
    const QModelIndex current = model->index(grid.Row - 1, grid.Col - 1);
    // NoUpdate moves the current cell without touching the selection, which is set as a block
    // further down.
    if (current.isValid()) b.view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    // A selection may run from either end, so the corners are sorted first: Top 5 and Bottom 2
    // select model rows 1 to 4. A corner outside the model gives an invalid index and the
    // selection stays as it is.
    const QModelIndex top_left = model->index(std::min(s.Top, s.Bottom) - 1, std::min(s.Left, s.Right) - 1);
    const QModelIndex bottom_right = model->index(std::max(s.Top, s.Bottom) - 1, std::max(s.Left, s.Right) - 1);
    if (top_left.isValid() && bottom_right.isValid())
        b.view->selectionModel()->select(QItemSelection(top_left, bottom_right), QItemSelectionModel::ClearAndSelect);
    b.syncing = false;
}
}  // namespace

void bind_grid_view(datasheet_grid& grid, QTableView* view, std::function<void()> reset)
{
    bindings()[&grid] = binding{view, std::move(reset)};
    datasheet_grid* g = &grid;
    // Only the grid's address is captured, as a key, because the view is already being destroyed
    // when this runs.
    QObject::connect(view, &QObject::destroyed, [g] { bindings().erase(g); });
    const auto track = [g, view] {
        binding& b = bindings()[g];
        if (b.syncing || !view->selectionModel()) return;
        const QModelIndex current = view->selectionModel()->currentIndex();
        if (current.isValid()) {
            g->Col = current.column() + 1;
            g->Row = current.row() + 1;
        }
        // Only the first range is taken over, as the grid holds a single rectangle. Model columns
        // 0 to 2 and rows 4 to 6 become {1, 5, 3, 7}, in the order left, top, right, bottom.
        const QItemSelection selection = view->selectionModel()->selection();
        if (!selection.isEmpty()) {
            const QItemSelectionRange& r = selection.first();
            g->Selection = {r.left() + 1, r.top() + 1, r.right() + 1, r.bottom() + 1};
        } else if (current.isValid()) {
            // With nothing selected the grid still gets a block, the current cell alone.
            g->Selection = {g->Col, g->Row, g->Col, g->Row};
        }
    };
    // The view needs its model before it is bound: without a selection model nothing is connected,
    // and this is not tried again later.
    const auto connect_model = [view, track] {
        if (!view->selectionModel()) return;
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view, track);
        QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view, track);
    };
    connect_model();
    const auto key = [view](QKeySequence sequence, void (*operation)(datasheet_grid&), datasheet_grid* target) {
        auto* shortcut = new QShortcut(sequence, view);
        // This context limits the keys to the view and its children, so two bound views in one
        // window do not compete for the same key.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, view, [operation, target] { operation(*target); });
    };
    key(QKeySequence::Copy, &copy_grid_block, g);
    key(QKeySequence::Cut, &cut_grid_block, g);
    key(QKeySequence::Paste, &paste_clipboard_into_grid, g);
    key(QKeySequence::Delete, &delete_grid_block, g);
}

void install_grid_view_hooks()
{
    auto& h = datasheet_grid_hooks();
    h.repaint = [](datasheet_grid& grid) {
        const auto found = bindings().find(&grid);
        if (found == bindings().end() || !found->second.view) return;
        // The order matters: a model reset clears the view's selection, so the grid's selection
        // has to be shown after it.
        if (found->second.reset) found->second.reset();
        show_selection(grid, found->second);
        found->second.view->setFocus();
    };
    h.cell_editor = [](const datasheet_grid& grid) -> grid_cell_editor* {
        // One object serves all grids, so the returned pointer speaks for the grid of the latest
        // call only.
        static line_edit_editor editor;
        const auto found = bindings().find(&grid);
        if (found == bindings().end()) return nullptr;
        editor.edit = open_editor(found->second.view);
        return editor.edit ? &editor : nullptr;
    };
    h.active_control = [] {
        focused_control control;
        QWidget* focus = QApplication::focusWidget();
        if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
            control.kind = focused_control::edit_control;
            // The callback may run after the edit has been deleted; the QPointer then turns it
            // into a no-op.
            QPointer<QLineEdit> target = edit;
            // del() removes the selection, or the one character after the caret.
            control.delete_selection_or_next_character = [target] {
                if (target) target->del();
            };
        } else if (qobject_cast<QAbstractItemView*>(focus)) {
            control.kind = focused_control::string_grid;
        }
        return control;
    };
}

// A run that did not take place leaves the progress alone, and an empty output name gives no
// message.
void end_filter_run(const filter_run& run)
{
    if (run.ran) status_done();
    if (!run.output.empty()) status_message("Filtered rows written to " + run.output);
}
