// The page tree's marks of unwritten values: a mark shows beside a page's name and moves nothing,
// so a click aimed at a row still lands on it after the rows above it gained or lost marks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "shell/MainWindow.h"
#include "widgets/Icons.h"

namespace {

// The page tree as the program builds it: the common page, then the relays under "Реле".
void FillTree(QTreeWidget& tree) {
    int index = 0;
    SetStateIndex(new QTreeWidgetItem(&tree, QStringList{QString::fromUtf8("Общие")}), index++);
    auto* relays = new QTreeWidgetItem(&tree, QStringList{QString::fromUtf8("Реле")});
    SetStateIndex(relays, -1);
    for (int n = 1; n <= 8; ++n) {
        SetStateIndex(new QTreeWidgetItem(relays, QStringList{QString::fromUtf8("Реле %1").arg(n)}),
                      index++);
    }
    tree.expandAll();
}

std::vector<QTreeWidgetItem*> Rows(QTreeWidget& tree) {
    std::vector<QTreeWidgetItem*> rows;
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        rows.push_back(*it);
    }
    return rows;
}

// Where a row lies in the viewport: left, top, width, height.
using RowPlace = std::tuple<int, int, int, int>;

// What the rows look like: each row's place, and the viewport's picture.
struct TreeShot {
    std::map<std::string, RowPlace> places;
    QImage picture;
};

TreeShot Shoot(QTreeWidget& tree) {
    QApplication::processEvents();
    TreeShot shot;
    for (QTreeWidgetItem* row : Rows(tree)) {
        const QRect place = tree.visualItemRect(row);
        shot.places[row->text(0).toStdString()] = {place.x(), place.y(), place.width(),
                                                   place.height()};
    }
    shot.picture = tree.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shot;
}

// The first column of the row's rectangle, left to right, that holds a pixel other than the
// row's background at its right end: where the row's name starts.
std::optional<int> TextStart(const QImage& picture, const QRect& row) {
    const QRgb background = picture.pixel(row.right() - 1, row.center().y());
    for (int x = row.left(); x < row.right(); ++x) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            if (picture.pixel(x, y) != background) {
                return x;
            }
        }
    }
    return std::nullopt;
}

// The columns of the row where the two pictures differ.
std::vector<int> ChangedColumns(const QImage& before, const QImage& after, const QRect& row) {
    std::vector<int> columns;
    for (int x = row.left(); x <= row.right(); ++x) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

TEST(PageTreeMarksTest, AMarkChangesNoRowsPlaceNorWhereItsNameStands) {
    TMainWindow form;
    FillTree(*form.PageTree);
    form.show();
    form.PageTree->setCurrentItem(nullptr);
    const TreeShot plain = Shoot(*form.PageTree);

    // Marked as the forms controller marks a page with unwritten values.
    const QIcon mark = UnwrittenMarkIcon();
    const std::vector<QString> marked{QString::fromUtf8("Общие"), QString::fromUtf8("Реле 1"),
                                      QString::fromUtf8("Реле 2"), QString::fromUtf8("Реле 5")};
    for (QTreeWidgetItem* row : Rows(*form.PageTree)) {
        if (std::find(marked.begin(), marked.end(), row->text(0)) != marked.end()) {
            row->setIcon(0, mark);
        }
    }
    const TreeShot marks = Shoot(*form.PageTree);

    EXPECT_EQ(marks.places, plain.places);
    for (const QString& name : marked) {
        SCOPED_TRACE(name.toStdString());
        const auto [left, top, width, height] = plain.places.at(name.toStdString());
        const QRect row(left, top, width, height);
        const std::optional<int> textStart = TextStart(plain.picture, row);
        ASSERT_TRUE(textStart.has_value());
        const std::vector<int> changed = ChangedColumns(plain.picture, marks.picture, row);
        ASSERT_FALSE(changed.empty()) << "the mark does not show";
        EXPECT_LT(changed.back(), *textStart) << "the mark reaches into the name";
    }

    // Taking the marks off again puts every pixel back.
    for (QTreeWidgetItem* row : Rows(*form.PageTree)) {
        row->setIcon(0, QIcon());
    }
    const TreeShot cleared = Shoot(*form.PageTree);
    EXPECT_EQ(cleared.places, plain.places);
    EXPECT_EQ(cleared.picture, plain.picture);
}

}  // namespace
