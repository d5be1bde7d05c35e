// Item views whose rows keep the room of an icon that comes and goes.
#pragma once

#include <QStyledItemDelegate>

// Lays out every item as if it had an icon of the view's icon size, drawn or not: an icon that
// appears later (the page tree's mark of unwritten values) then neither makes its row taller
// nor pushes the text aside, so the rows under the pointer stay where they were.
class TIconRoomDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
