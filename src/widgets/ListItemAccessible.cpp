#include "widgets/ListItemAccessible.h"

#include <QItemSelectionModel>
#include <QWindow>

QWindow* TListItemAccessible::window() const {
    return m_list.isNull() ? nullptr : m_list->window()->windowHandle();
}

QAccessibleInterface* TListItemAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(m_list.data());
}

QRect TListItemAccessible::rect() const {
    if (!isValid()) {
        return {};
    }
    const QRect item = m_list->visualRect(ItemIndex());
    return {m_list->viewport()->mapToGlobal(item.topLeft()), item.size()};
}

QAccessible::State TListItemAccessible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    const QModelIndex index = ItemIndex();
    s.invisible = !m_list->isVisible();
    s.offscreen = !m_list->viewport()->rect().intersects(m_list->visualRect(index));
    s.selectable = true;
    s.selected = m_list->selectionModel() != nullptr && m_list->selectionModel()->isSelected(index);
    s.focusable = true;
    s.focused = m_list->hasFocus() && m_list->currentIndex() == index;
    return s;
}
