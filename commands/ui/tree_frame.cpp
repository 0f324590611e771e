#include "commands/ui/tree_frame.h"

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

#include "commands/ui/font_dialogs.h"
#include "commands/ui/popup_editors.h"
#include "commands/ui/tree_form.h"
#include "core/settings_store.h"
#include "core/ui/colour_picker.h"

namespace {
constexpr int item_index_role = Qt::UserRole + 1;

QColor windows_colour(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
bool is_radio(MenuItemKind k) { return k == MenuItemKind::BCHOICE || k == MenuItemKind::CHOICE; }
bool has_mark(MenuItemKind k) { return k == MenuItemKind::BOOLEAN || is_radio(k); }
// Kinds whose node the tree draws alone, without a framed value box.
bool tree_draws_alone(MenuItemKind k)
{
    return k == MenuItemKind::BLANK || k == MenuItemKind::FONT2D || k == MenuItemKind::FONT3D || has_mark(k);
}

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
    return e;
}

// Draws a node's value in a framed box behind its caption: a colour
// swatch, a line or pattern sample, or the value's text.
class frame_value_delegate : public QStyledItemDelegate {
public:
    frame_value_delegate(tree_frame_model& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int i = index.data(item_index_role).toInt();
        if (i < 0 || i >= model_.item_count()) return QStyledItemDelegate::paint(painter, option, index);
        const MenuItemRecord& item = model_.items()[static_cast<size_t>(i)];
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        if (is_radio(item.kind)) {
            opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            const int size = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &opt, opt.widget);
            QStyleOptionButton radio;
            radio.rect = QRect(opt.rect.left() + 2, opt.rect.center().y() - size / 2, size, size);
            radio.state = (item.checked ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
            style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, painter, opt.widget);
            opt.rect.setLeft(opt.rect.left() + size + 6);
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            return;
        }
        if (tree_draws_alone(item.kind)) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            return;
        }
        std::string caption_part, value_part;
        options_model::split_node_text(opt.text.toStdString(), caption_part, value_part);
        const QString shown = value_part.empty() ? QString("- blank -") : QString::fromStdString(value_part);
        opt.text = QString::fromStdString(caption_part);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const QRect text_rect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        const QFontMetrics fm(opt.font);
        const int left = text_rect.left() + fm.horizontalAdvance(opt.text) + 2;
        const QRect box(left, text_rect.top() + 1, fm.horizontalAdvance(shown) + 4, text_rect.height() - 2);
        const value_box_painters& painters = value_box_painter_hooks();
        painter->save();
        painter->setPen(Qt::black);
        painter->drawRect(box.adjusted(-1, -1, 0, 0));
        const QRect inner = box.adjusted(0, 0, -1, -1);
        switch (item.kind) {
        case MenuItemKind::COLOR: painter->fillRect(inner, windows_colour(item.colour)); break;
        case MenuItemKind::LTYPE: {
            painter->fillRect(inner, opt.palette.base());
            TLineTypeRec lt;
            parse_line_type(item.text_value, lt);
            if (painters.line_type) painters.line_type(*painter, inner, lt);
            break;
        }
        case MenuItemKind::PATTERN: {
            painter->fillRect(inner, windows_colour(item.pattern_background));
            TPatternFillRec p;
            p.number = item.integer_value;
            p.density = item.real_value;
            p.background = item.pattern_background;
            p.foreground = item.pattern_foreground;
            p.thickness = item.choice_number;
            if (painters.pattern) painters.pattern(*painter, inner, p);
            break;
        }
        default:
            painter->fillRect(inner, opt.palette.base());
            painter->drawText(inner.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, shown);
            break;
        }
        painter->restore();
    }

private:
    tree_frame_model& model_;
};
} // namespace

tree_frame_editors& tree_frame_default_editors()
{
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
    tree_->setItemDelegate(new frame_value_delegate(model_, tree_));
    tree_->installEventFilter(this);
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
        QTreeWidgetItem* n = item.parent >= 0 ? new QTreeWidgetItem(nodes_[static_cast<size_t>(item.parent)])
                                              : new QTreeWidgetItem(tree_);
        n->setData(0, item_index_role, static_cast<int>(i));
        if (!has_mark(item.kind)) n->setFlags(n->flags() & ~Qt::ItemIsUserCheckable);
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
    const bool was_building = building_;
    building_ = true;
    const MenuItemRecord& item = model_.items()[static_cast<size_t>(i)];
    QTreeWidgetItem* n = nodes_[static_cast<size_t>(i)];
    n->setText(0, QString::fromStdString(model_.node_text(i)));
    if (has_mark(item.kind)) n->setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
    building_ = was_building;
}

void TTreeFrame::on_item_changed(QTreeWidgetItem* n, int)
{
    if (building_) return;
    const int i = n->data(0, item_index_role).toInt();
    if (i < 0 || i >= model_.item_count() || !has_mark(model_.items()[static_cast<size_t>(i)].kind)) return;
    // Every toggle is written through, by mouse or by keyboard.
    const std::vector<int> changed = model_.set_mark(i, n->checkState(0) == Qt::Checked);
    for (int c : changed) refresh_node(c);
    refresh_node(i);  // a radio button cannot be unchecked by itself
    TreeToggleCheckbox(n);
}

void TTreeFrame::TreeToggleCheckbox(QTreeWidgetItem* n) { tree_->setCurrentItem(n); }

void TTreeFrame::TreeClick()
{
    QTreeWidgetItem* n = tree_->currentItem();
    if (!n) return;
    const int i = n->data(0, item_index_role).toInt();
    if (i < 0 || i >= model_.item_count()) return;
    model_.edit_item(i, editors_);
    refresh_node(i);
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
    QTreeWidgetItem* n = tree_->itemAt(event->position().toPoint());
    if (!n) return;
    const int i = n->data(0, item_index_role).toInt();
    if (i < 0 || i >= model_.item_count()) return;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(model_.define_line(i)));
}

void TTreeFrame::ExpandButtonClick()
{
    tree_->hide();
    tree_->expandAll();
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
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            TreeKeyUp(static_cast<QKeyEvent*>(event));
        }
    } else if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress) {
        TreeMouseDown(static_cast<QMouseEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}
