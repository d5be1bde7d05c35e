// A file dialog's list of files as a screen reader reads it: one item per file of the folder
// shown, named by the file, following the dialog to another folder.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "widgets/FileListAccessible.h"

namespace {

class FileListAccessibleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_files.isValid());
        ASSERT_TRUE(m_empty.isValid());
        for (const char* name : {"two.txt", "one.txt"}) {
            std::ofstream(m_files.filePath(name).toStdString()) << "1";
        }
        m_dialog.setOption(QFileDialog::DontUseNativeDialog);
        m_dialog.setViewMode(QFileDialog::List);
        UseFileListAccessibility(m_dialog);
        ShowFolder(m_files.path());
    }

    // Shows the folder and waits until its files are read.
    void ShowFolder(const QString& path) {
        auto* files = m_dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
        m_dialog.setDirectory(path);
        m_dialog.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }));
        QApplication::processEvents();
    }

    QListView* FileList() const { return m_dialog.findChild<QListView*>("listView"); }

    std::vector<std::string> ItemNames(QAccessibleInterface* list) const {
        std::vector<std::string> names;
        for (int i = 0; i < list->childCount(); ++i) {
            names.push_back(list->child(i)->text(QAccessible::Name).toStdString());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir m_files;
    QTemporaryDir m_empty;
    QFileDialog m_dialog;
};

TEST_F(FileListAccessibleTest, EachFileOfTheFolderIsAListItem) {
    ASSERT_NE(FileList(), nullptr);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(FileList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(ItemNames(list), (std::vector<std::string>{"one.txt", "two.txt"}));
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* item = list->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(list->indexOfChild(item), i);
        EXPECT_EQ(list->child(i), item) << "an item is made once";
        EXPECT_EQ(list->childAt(item->rect().center().x(), item->rect().center().y()), item);
    }
    EXPECT_EQ(list->child(2), nullptr);
    EXPECT_EQ(list->child(-1), nullptr);
}

TEST_F(FileListAccessibleTest, TheSelectedAndTheCurrentFileSaySo) {
    QListView* view = FileList();
    ASSERT_NE(view, nullptr);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    const QModelIndex second = view->model()->index(1, view->modelColumn(), view->rootIndex());
    m_dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dialog));
    view->setFocus();
    view->setCurrentIndex(second);
    view->selectionModel()->select(second, QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(list->child(1)->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);
    EXPECT_TRUE(list->child(1)->state().focused);
    EXPECT_EQ(list->focusChild(), list->child(1));
}

TEST_F(FileListAccessibleTest, TheItemsFollowTheDialogToAnotherFolder) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(FileList());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 2);
    ShowFolder(m_empty.path());
    EXPECT_EQ(list->childCount(), 0);
    EXPECT_EQ(list->child(0), nullptr);
    ShowFolder(m_files.path());
    EXPECT_EQ(ItemNames(list), (std::vector<std::string>{"one.txt", "two.txt"}));
}

}  // namespace
