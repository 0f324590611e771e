/*
 * Draws the nodes of an option tree: radio kinds get a radio button, the other kinds in
 * tree_draws_alone the style's normal item, and the rest a caption followed by a framed value box.
 * paint finds the record through the node's stored index and item_of_, taking the text from the
 * node but radio marks, colours and patterns from the record. Line-type, pattern and symbol boxes
 * are filled by the installed painters.
 */
#include "commands/ui/value_box_delegate.h"

#include <QApplication>
#include <QPainter>

#include "commands/options_model.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "core/settings_store.h"

namespace {
// Red sits in the low byte and blue in the third: 0x00FF8040 gives red 64, green 128, blue 255.
// The top byte is ignored.
QColor windows_colour(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Kinds whose value the tree draws itself (no framed box).
bool tree_draws_alone(MenuItemKind k)
{
    // A kind missing from this list gets the framed box, and its node text is then split into
    // caption and value.
    switch (k) {
    case MenuItemKind::HELP:
    case MenuItemKind::BLANK:
    case MenuItemKind::BOOLEAN:
    case MenuItemKind::BCHOICE:
    case MenuItemKind::CHOICE:
    case MenuItemKind::FONT2D:
    case MenuItemKind::FONT3D:
    case MenuItemKind::SPECIAL: return true;
    default: return false;
    }
}
} // namespace

bool option_item_is_radio(MenuItemKind k) { return k == MenuItemKind::BCHOICE || k == MenuItemKind::CHOICE; }
// TTreeFrame relies on this to decide which nodes are checkable and which toggles it writes
// through.
bool option_item_has_mark(MenuItemKind k) { return k == MenuItemKind::BOOLEAN || option_item_is_radio(k); }

value_box_delegate::value_box_delegate(std::function<const MenuItemRecord*(int)> item_of, QObject* parent)
    : QStyledItemDelegate(parent), item_of_(std::move(item_of))
{
}

void value_box_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const MenuItemRecord* record = item_of_ ? item_of_(index.data(option_item_index_role).toInt()) : nullptr;
    if (!record) return QStyledItemDelegate::paint(painter, option, index);
    const MenuItemRecord& item = *record;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    if (option_item_is_radio(item.kind)) {
        // A radio button in place of the check box.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        const int size = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &opt, opt.widget);
        QStyleOptionButton radio;
        radio.rect = QRect(opt.rect.left() + 2, opt.rect.center().y() - size / 2, size, size);
        radio.state = (item.checked ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, painter, opt.widget);
        // Moves the text clear of the button: with the left edge at 40 and size 16, the button
        // covers 42 to 57 and the item starts at 62.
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
    const QString shown_value = value_part.empty() ? QString("- blank -") : QString::fromStdString(value_part);
    opt.text = QString::fromStdString(caption_part);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const QRect text_rect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    const QFontMetrics fm(opt.font);
    // The box width comes from the value text even where a colour or picture is drawn instead.
    // With the text starting at 50, a caption 80 wide and a value 30 wide, the box starts at 132
    // and is 34 wide, leaving 2 pixels on each side of the value.
    const int left = text_rect.left() + fm.horizontalAdvance(opt.text) + 2;
    const QRect box(left, text_rect.top() + 1, fm.horizontalAdvance(shown_value) + 4, text_rect.height() - 2);
    painter->save();
    painter->setPen(Qt::black);
    painter->drawRect(box.adjusted(-1, -1, 0, 0));
    const QRect inner = box.adjusted(0, 0, -1, -1);
    const value_box_painters& painters = commands_ui_hooks().painters;
    switch (item.kind) {
    case MenuItemKind::COLOR: painter->fillRect(inner, windows_colour(item.colour)); break;
    case MenuItemKind::LTYPE: {
        painter->fillRect(inner, opt.palette.base());
        TLineTypeRec lt;
        parse_line_type(item.text_value, lt);
        // Without an installed painter the box keeps just its background; the same holds for
        // patterns and symbols.
        if (painters.line_type) painters.line_type(*painter, inner, lt);
        break;
    }
    case MenuItemKind::PATTERN: {
        painter->fillRect(inner, windows_colour(item.pattern_background));
        if (painters.pattern) painters.pattern(*painter, inner, item_pattern(item));
        break;
    }
    case MenuItemKind::SYMBOL:
        painter->fillRect(inner, opt.palette.base());
        if (painters.symbol) painters.symbol(*painter, inner, item.choice_number, item.current_value);
        break;
    default:
        painter->fillRect(inner, opt.palette.base());
        painter->drawText(inner.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, shown_value);
        break;
    }
    painter->restore();
}
