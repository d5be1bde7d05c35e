// The keyboard's way through the main window: Tab follows the window as it is laid out, from the
// page tree into the page beside it, then down to the exchange log and its controls, and back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "ToolWindowFixture.h"

namespace {

class TabOrderTest : public ToolWindowTest {
  protected:
    // Where a focused widget lies, in the window's words.
    std::string AreaOf(const QWidget* widget) const {
        if (widget == m_main->PageTree) {
            return "tree";
        }
        if (m_main->PagePane()->isAncestorOf(widget)) {
            return "page";
        }
        if (widget == m_main->ExchangeLog) {
            return "log";
        }
        if (widget == m_main->ClearLogButton) {
            return "clear";
        }
        if (widget == m_main->ScrollLogBox) {
            return "scroll";
        }
        return std::string("other: ") + widget->metaObject()->className() + "(" +
               widget->objectName().toStdString() + ")";
    }

    // The areas Tab (or Shift+Tab) passes from the tree until it reaches the tree again, each
    // named once however many stops it has.
    std::vector<std::string> Walk(Qt::KeyboardModifiers modifiers) {
        m_main->PageTree->setFocus();
        std::vector<std::string> areas;
        for (int step = 0; step < 100; ++step) {
            QWidget* from = QApplication::focusWidget();
            if (from == nullptr) {
                areas.emplace_back("nothing");
                return areas;
            }
            QTest::keyClick(from, Qt::Key_Tab, modifiers);
            const QWidget* focused = QApplication::focusWidget();
            if (focused == nullptr) {
                areas.emplace_back("nothing");
                return areas;
            }
            const std::string area = AreaOf(focused);
            if (area == "tree") {
                return areas;
            }
            if (areas.empty() || areas.back() != area) {
                areas.push_back(area);
            }
        }
        areas.emplace_back("no way back to the tree");
        return areas;
    }
};

TEST_F(TabOrderTest, TabGoesFromTheTreeToThePageAndThenToTheLog) {
    Start();
    m_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
    // The common page of one edit, and a relay page of an edit and many grids.
    for (int page : {0, 3}) {
        SCOPED_TRACE(page);
        m_controller->SelectPage(page);
        EXPECT_EQ(Walk(Qt::NoModifier),
                  (std::vector<std::string>{"page", "log", "clear", "scroll"}));
        EXPECT_EQ(Walk(Qt::ShiftModifier),
                  (std::vector<std::string>{"scroll", "clear", "log", "page"}));
    }
}

}  // namespace
