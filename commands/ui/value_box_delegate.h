#pragma once
// How the option trees draw their nodes: a check box or a radio button,
// and the value part of the text in a framed box behind the caption part
// (a colour swatch, a line, pattern or symbol sample, or the value's text).
#include <QStyledItemDelegate>
#include <functional>

#include "commands/menu_definition.h"

// The role under which each node keeps its item's index.
inline constexpr int option_item_index_role = Qt::UserRole + 1;

bool option_item_is_radio(MenuItemKind kind);
// Items whose node carries a check box or a radio button.
bool option_item_has_mark(MenuItemKind kind);

class value_box_delegate : public QStyledItemDelegate {
public:
    // item_of gives the record of an item index, null for none.
    value_box_delegate(std::function<const MenuItemRecord*(int)> item_of, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<const MenuItemRecord*(int)> item_of_;
};
