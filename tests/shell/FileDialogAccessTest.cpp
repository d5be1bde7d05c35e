// What a screen reader gets of the main window's file dialogs: the list of the folder's files,
// walked without a warning from Qt, whether the folder is empty or not.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFileSystemModel>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "shell/MainWindow.h"

namespace {

std::vector<std::string>* g_warnings = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void KeepWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Only the accessibility's own: the offscreen platform has warnings of its own.
    if (type == QtWarningMsg && g_warnings != nullptr && message.contains("ccessib")) {
        g_warnings->push_back(message.toStdString());
    }
    g_previousHandler(type, context, message);
}

// A screen reader's review of a window while it lives: Qt's warnings about accessible objects are
// kept meanwhile.
class ScreenReader {
  public:
    ScreenReader() {
        g_warnings = &warnings;
        g_previousHandler = qInstallMessageHandler(KeepWarning);
    }
    ~ScreenReader() {
        qInstallMessageHandler(g_previousHandler);
        g_warnings = nullptr;
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // Asks every object under `root` for each of its children, as a screen reader's review does;
    // gives the names of the children of the object of `listName`, in alphabetical order.
    std::vector<std::string> Walk(QAccessibleInterface* root, const QString& listName) {
        std::set<QAccessibleInterface*> seen;
        std::vector<std::string> items;
        WalkFrom(root, listName, seen, items);
        std::sort(items.begin(), items.end());
        return items;
    }

    std::vector<std::string> warnings;

  private:
    static void WalkFrom(QAccessibleInterface* node, const QString& listName,
                         std::set<QAccessibleInterface*>& seen, std::vector<std::string>& items) {
        if (node == nullptr || !seen.insert(node).second) {
            return;
        }
        const bool isList = node->object() != nullptr && node->object()->objectName() == listName;
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (child == nullptr) {
                continue;
            }
            if (isList) {
                items.push_back(child->text(QAccessible::Name).toStdString());
            }
            WalkFrom(child, listName, seen, items);
        }
    }
};

struct FolderCase {
    const char* name;
    std::vector<const char*> files;
    // What the settings dialogs list (settings files only) and what the report's dialog lists.
    std::vector<std::string> settingsList;
    std::vector<std::string> reportList;
};

const FolderCase kFolders[] = {
    {"an empty folder", {}, {}, {}},
    {"a folder of files", {"b.txt", "a.txt", "report.pdf"}, {"a.txt", "b.txt"}, {"report.pdf"}},
};

TEST(FileDialogAccessTest, AScreenReaderReadsTheFolderFilesWithoutAWarning) {
    for (const FolderCase& c : kFolders) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        for (const char* file : c.files) {
            std::ofstream(folder.filePath(file).toStdString()) << "1";
        }
        ScreenReader reader;
        TMainWindow form;
        for (QFileDialog* dialog : {form.OpenDialog, form.SaveDialog, form.ReportDialog}) {
            SCOPED_TRACE(dialog->objectName().toStdString());
            auto* files = dialog->findChild<QFileSystemModel*>();
            ASSERT_NE(files, nullptr);
            QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
            dialog->setDirectory(folder.path());
            dialog->show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }));
            QApplication::processEvents();
            const std::vector<std::string> listed =
                reader.Walk(QAccessible::queryAccessibleInterface(dialog), "listView");
            EXPECT_EQ(listed, dialog == form.ReportDialog ? c.reportList : c.settingsList);
            dialog->hide();
        }
        EXPECT_EQ(reader.warnings, std::vector<std::string>());
    }
}

}  // namespace
