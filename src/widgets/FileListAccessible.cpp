// A file dialog's list of files as an accessible list: one item per file of the folder shown.
#include "widgets/FileListAccessible.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QFileDialog>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <unordered_map>

#include "widgets/ListItemAccessible.h"

namespace {

// The name Qt's file dialog gives its list of files; its other lists (the places beside it, the
// folder box's popup) show their model's top rows, which Qt's interface reads right.
const char kFileListName[] = "listView";

bool IsFileList(const QListView& view) {
    if (view.objectName() != QLatin1String(kFileListName)) {
        return false;
    }
    for (const QObject* above = view.parent(); above != nullptr; above = above->parent()) {
        if (qobject_cast<const QFileDialog*>(above) != nullptr) {
            return true;
        }
    }
    return false;
}

class TFileItemAccessible : public TListItemAccessible {
  public:
    TFileItemAccessible(QListView* view, const QModelIndex& index)
        : TListItemAccessible(view), m_view(view), m_index(index) {}

    const QPersistentModelIndex& Index() const { return m_index; }

    bool isValid() const override { return !m_view.isNull() && m_index.isValid(); }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) {
            return {};
        }
        return m_index.data(Qt::DisplayRole).toString();
    }

  protected:
    QModelIndex ItemIndex() const override { return m_index; }

  private:
    QPointer<QListView> m_view;
    QPersistentModelIndex m_index;
};

class TFileListAccessible : public QAccessibleWidget {
  public:
    explicit TFileListAccessible(QListView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~TFileListAccessible() override {
        for (const auto& [row, id] : m_items) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override {
        const QAbstractItemModel* model = View()->model();
        return model != nullptr ? model->rowCount(View()->rootIndex()) : 0;
    }
    // An item made for a row that now holds another file, or a file of another folder, is
    // dropped and made anew.
    QAccessibleInterface* child(int row) const override {
        if (row < 0 || row >= childCount()) {
            return nullptr;
        }
        const QModelIndex index =
            View()->model()->index(row, View()->modelColumn(), View()->rootIndex());
        if (const auto found = m_items.find(row); found != m_items.end()) {
            auto* made =
                static_cast<TFileItemAccessible*>(QAccessible::accessibleInterface(found->second));
            if (made != nullptr && made->Index() == index) {
                return made;
            }
            QAccessible::deleteAccessibleInterface(found->second);
            m_items.erase(found);
        }
        auto* item = new TFileItemAccessible(View(), index);
        m_items.emplace(row, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* item = dynamic_cast<const TFileItemAccessible*>(child);
        if (item == nullptr || !item->isValid() || item->Index().parent() != View()->rootIndex()) {
            return -1;
        }
        return item->Index().row();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint point = View()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = View()->indexAt(point);
        return index.isValid() && index.parent() == View()->rootIndex() ? child(index.row())
                                                                        : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = View()->currentIndex();
        if (!View()->hasFocus() || !current.isValid() || current.parent() != View()->rootIndex()) {
            return nullptr;
        }
        return child(current.row());
    }

  private:
    QListView* View() const { return static_cast<QListView*>(widget()); }

    // Items are made when first asked for and live as long as the list's interface.
    mutable std::unordered_map<int, QAccessible::Id> m_items;
};

QAccessibleInterface* FileListFactory(const QString& className, QObject* object) {
    auto* view = qobject_cast<QListView*>(object);
    if (view == nullptr || className != QLatin1String(QListView::staticMetaObject.className()) ||
        !IsFileList(*view)) {
        return nullptr;
    }
    return new TFileListAccessible(view);
}

// The dialog builds its widgets when it is first shown, and Qt may make the list's interface
// while the list is built, before it has the name the factory knows; that one goes.
void ReplaceMadeInterfaces(QFileDialog& dialog) {
    for (auto* view : dialog.findChildren<QListView*>(QLatin1String(kFileListName))) {
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(view);
        if (made != nullptr && dynamic_cast<TFileListAccessible*>(made) == nullptr) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
    }
}

// Replaces the made interfaces each time the dialog shows.
class TShowWatcher : public QObject {
  public:
    explicit TShowWatcher(QFileDialog& dialog) : QObject(&dialog) {
        dialog.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            ReplaceMadeInterfaces(*static_cast<QFileDialog*>(watched));
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void UseFileListAccessibility(QFileDialog& dialog) {
    static const bool installed = [] {
        QAccessible::installFactory(&FileListFactory);
        return true;
    }();
    static_cast<void>(installed);
    new TShowWatcher(dialog);
    ReplaceMadeInterfaces(dialog);
}
