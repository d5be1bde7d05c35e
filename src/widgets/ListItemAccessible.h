// One row of an item view as a screen reader reads it: a list item in the view's window, with the
// view as its parent and no children of its own. What the row says and whether it still exists are
// the subclass's; where it lies and its state follow from its model index.
#pragma once

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>

class TListItemAccessible : public QAccessibleInterface {
  public:
    explicit TListItemAccessible(QAbstractItemView* view) : m_list(view) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

  protected:
    // The row's index in the view's model; asked only while isValid().
    virtual QModelIndex ItemIndex() const = 0;

  private:
    QPointer<QAbstractItemView> m_list;
};
