/*
 * Shows one menu block as an option tree and passes each edit to the model, then redraws the
 * touched nodes from the model's records. Loading empties the tree and the node list, fills the
 * model, builds one node per record and refreshes them. Each node carries its record's index,
 * which links clicks, toggles and painting to the same entry of model_.items(). Toggled marks
 * arrive through itemChanged, clicks and Ctrl+Enter through TreeClick; both end by raising
 * OnTreeItemChange. Because the code's own node changes emit itemChanged too, building_ is held
 * true while it makes them.
 */
#include "commands/ui/tree_frame.h"

#include "commands/ui/value_box_delegate.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/font_dialogs.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/popup_editors.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "core/settings_store.h"
#include "widgets/colour_picker.h"
#include "core/ui/tables_frame.h"

namespace {
tree_frame_editors make_default_editors()
{
    tree_frame_editors e;
    e.edit_angle = edit_angle_value;
    e.edit_real = edit_real_value;
    e.edit_integer = edit_integer_value;
    e.pick_colour = pick_colour;
    e.pick_data_track = pick_data_track;
    e.edit_font_2d = edit_font_2d;
    e.edit_font_3d = edit_font_3d;
    e.edit_string = edit_string_value;
    // The pickers of the plot layers, as installed when the edit runs.
    e.edit_line_type = [](TLineTypeRec& line_type) {
        // Looked up at each edit, so a picker installed after the frame was made is still found;
        // with none installed the record stays as it is.
        if (const auto& pick = commands_ui_hooks().pickers.line_type) pick(line_type);
    };
    e.edit_pattern = [](std::string& library, TPatternFillRec& pattern) {
        if (const auto& pick = commands_ui_hooks().pickers.pattern) pick(library, pattern);
    };
    e.edit_reference_table = open_reference_table;
    return e;
}

} // namespace

tree_frame_editors& tree_frame_default_editors()
{
    // Built on the first call and then shared: a change made through the reference reaches only
    // frames constructed later, since each frame copies the struct.
    static tree_frame_editors editors = make_default_editors();
    return editors;
}

TTreeFrame::TTreeFrame(QWidget* parent) : QWidget(parent), editors_(tree_frame_default_editors())
{
    setObjectName("TreeFrame");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("Tree");
    tree_->setHeaderHidden(true);
    tree_->setExpandsOnDoubleClick(true);
    // The view does not own its delegate, so the delegate is made a child of the tree. The lambda
    // lends a pointer into the model's items, looked up anew for each paint; an index out of range
    // gives null, and the delegate then falls back to plain drawing.
    tree_->setItemDelegate(new value_box_delegate(
        [this](int i) -> const MenuItemRecord* {
            return i >= 0 && i < model_.item_count() ? &model_.items()[static_cast<size_t>(i)] : nullptr;
        },
        tree_));
    tree_->installEventFilter(this);
    // Key events reach the tree itself but mouse presses its viewport, so eventFilter has to watch
    // both.
    tree_->viewport()->installEventFilter(this);
    layout->addWidget(tree_, 1);

    button_panel_ = new QWidget(this);
    button_panel_->setObjectName("ButtonPanel");
    auto* buttons = new QHBoxLayout(button_panel_);
    buttons->setContentsMargins(0, 0, 0, 0);
    expand_button_ = new QPushButton("Expand", button_panel_);
    expand_button_->setObjectName("ExpandButton");
    expand_button_->setToolTip("Expand All:  Expand all nodes within currently highlighted \"limb\".");
    collapse_button_ = new QPushButton("Collapse", button_panel_);
    collapse_button_->setObjectName("CollapseButton");
    collapse_button_->setToolTip("Collapse:  Collapse all nodes within option tree.");
    buttons->addWidget(expand_button_);
    buttons->addWidget(collapse_button_);
    buttons->addStretch(1);
    layout->addWidget(button_panel_);

    connect(expand_button_, &QPushButton::clicked, this, &TTreeFrame::ExpandButtonClick);
    connect(collapse_button_, &QPushButton::clicked, this, &TTreeFrame::CollapseButtonClick);
    connect(tree_, &QTreeWidget::itemChanged, this, &TTreeFrame::on_item_changed);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) { TreeClick(); });
}

QTreeWidgetItem* TTreeFrame::node(int i) const
{
    return i >= 0 && i < static_cast<int>(nodes_.size()) ? nodes_[static_cast<size_t>(i)] : nullptr;
}

bool TTreeFrame::LoadMenu(const std::string& block_name)
{
    building_ = true;
    // clear() deletes the items that nodes_ points to, so both are emptied together, and before
    // the model loads, so that no node keeps an index into replaced records.
    tree_->clear();
    nodes_.clear();
    return show_loaded(model_.load(block_name));
}

bool TTreeFrame::LoadMenu(const menu_definition_file& file, const std::string& block_name)
{
    building_ = true;
    tree_->clear();
    nodes_.clear();
    return show_loaded(model_.load(file, block_name));
}

bool TTreeFrame::show_loaded(bool complete)
{
    building_ = true;
    tree_->setUpdatesEnabled(false);
    const auto& items = model_.items();
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItemRecord& item = items[i];
        // The parent's node must already exist, so a record's parent has to come earlier in the
        // list: with parents -1, 0, 0 the first item becomes a root and the next two its children.
        QTreeWidgetItem* n = item.parent >= 0 ? new QTreeWidgetItem(nodes_[static_cast<size_t>(item.parent)])
                                              : new QTreeWidgetItem(tree_);
        n->setData(0, option_item_index_role, static_cast<int>(i));
        // Tree items are user-checkable by default; kinds without a mark lose that flag.
        if (!option_item_has_mark(item.kind)) n->setFlags(n->flags() & ~Qt::ItemIsUserCheckable);
        nodes_.push_back(n);
    }
    tree_->setUpdatesEnabled(true);
    // The hint counts the items read, also when the block had no end.
    expand_button_->setToolTip(QString::fromStdString(model_.expand_hint()));
    refresh_tree();
    building_ = false;
    return complete;
}

void TTreeFrame::refresh_tree()
{
    tree_->hide();
    if (nodes_.empty()) return;  // an empty tree stays hidden
    for (size_t i = 0; i < nodes_.size(); ++i) refresh_node(static_cast<int>(i));
    const auto& items = model_.items();
    for (size_t i = 0; i < nodes_.size(); ++i) nodes_[i]->setExpanded(items[i].expanded);
    tree_->setCurrentItem(nodes_.front());
    tree_->show();
}

void TTreeFrame::refresh_node(int i)
{
    // Restored rather than simply set to false, because show_loaded gets here through refresh_tree
    // with the guard already up and needs it to stay up.
    const bool was_building = building_;
    building_ = true;
    const MenuItemRecord& item = model_.items()[static_cast<size_t>(i)];
    QTreeWidgetItem* n = nodes_[static_cast<size_t>(i)];
    n->setText(0, QString::fromStdString(model_.node_text(i)));
    if (option_item_has_mark(item.kind)) n->setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
    building_ = was_building;
}

void TTreeFrame::on_item_changed(QTreeWidgetItem* n, int)
{
    if (building_) return;
    const int i = n->data(0, option_item_index_role).toInt();
    if (i < 0 || i >= model_.item_count() || !option_item_has_mark(model_.items()[static_cast<size_t>(i)].kind)) return;
    // Every toggle is written through, by mouse or by keyboard.
    const std::vector<int> changed = model_.set_mark(i, n->checkState(0) == Qt::Checked);
    // One toggle may alter other records, so each index that set_mark returns is redrawn.
    for (int c : changed) refresh_node(c);
    refresh_node(i);  // a radio button cannot be unchecked by itself
    TreeToggleCheckbox(n);
    if (OnTreeItemChange) OnTreeItemChange(i);
}

void TTreeFrame::TreeToggleCheckbox(QTreeWidgetItem* n) { tree_->setCurrentItem(n); }

void TTreeFrame::TreeClick()
{
    QTreeWidgetItem* n = tree_->currentItem();
    if (!n) return;
    const int i = n->data(0, option_item_index_role).toInt();
    if (i < 0 || i >= model_.item_count()) return;
    // Nothing here checks whether the editor changed the value, so OnTreeItemChange is raised also
    // after an edit that left it alone.
    model_.edit_item(i, editors_);
    refresh_node(i);
    if (OnTreeItemChange) OnTreeItemChange(i);
}

void TTreeFrame::TreeKeyPress(QKeyEvent* event)
{
    QTreeWidgetItem* n = tree_->currentItem();
    if (!n) return;
    if (event->text() == "+") n->setExpanded(true);
    else if (event->text() == "-") n->setExpanded(false);
}

void TTreeFrame::TreeKeyUp(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) TreeClick();
}

void TTreeFrame::TreeMouseDown(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) return;
    // itemAt takes viewport coordinates, which the event has because eventFilter catches it on the
    // viewport. The item under the pointer counts, not the selected one.
    QTreeWidgetItem* n = tree_->itemAt(event->position().toPoint());
    if (!n) return;
    const int i = n->data(0, option_item_index_role).toInt();
    if (i < 0 || i >= model_.item_count()) return;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(model_.define_line(i)));
}

void TTreeFrame::ExpandButtonClick()
{
    tree_->hide();
    tree_->expandAll();
    // A tree without nodes stays hidden, as refresh_tree left it.
    if (!nodes_.empty()) tree_->show();
    tree_->setFocus();
}

void TTreeFrame::CollapseButtonClick()
{
    tree_->collapseAll();
    tree_->setFocus();
}

bool TTreeFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->text() == "+" || key->text() == "-") {
                TreeKeyPress(key);
                // Swallowed even with no current item, so the tree's own handling of these keys
                // does not run as well.
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            TreeKeyUp(static_cast<QKeyEvent*>(event));
        }
    } else if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress) {
        TreeMouseDown(static_cast<QMouseEvent*>(event));
    }
    // Key releases and mouse presses still go on to the tree, so normal selection takes place.
    return QWidget::eventFilter(watched, event);
}
