// Item views whose rows keep the room of an icon that comes and goes.
#include "widgets/IconRoomDelegate.h"

void TIconRoomDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    // The view hands in its icon size; an icon of the item would replace it with its own.
    const QSize room = option->decorationSize;
    QStyledItemDelegate::initStyleOption(option, index);
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->decorationSize = room;
}
