// A value the user typed that a page cannot hold, and took another instead, is said in the
// exchange log as well as at the edit, whichever page it was typed on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ToolWindowFixture.h"
#include "pages/RelayPage.h"

namespace {

class TypedValueLogTest : public ToolWindowTest {
  protected:
    QStringList LogLines() const { return ::LogLines(*m_main); }
};

TEST_F(TypedValueLogTest, ADurationAbove255IsReplacedAndTheLogSaysSo) {
    Start();
    QApplication::processEvents();
    // The page tree's indexes: 0 is the common page, n the relay n.
    for (int relay : {1, 4}) {
        SCOPED_TRACE(relay);
        m_controller->SelectPage(relay);
        auto* page =
            m_main->PagePane()->findChild<TRelayPage*>(QStringLiteral("relayPage%1").arg(relay));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible());
        page->DurationEdit->setFocus();
        page->DurationEdit->selectAll();
        QTest::keyClicks(page->DurationEdit, "300");
        EXPECT_EQ(page->DurationEdit->text(), "255");
        EXPECT_TRUE(LogLines().contains(
            QString::fromUtf8(
                "Реле %1, Длительность: 300 заменено на «255» (допустимо от 0 до 255)")
                .arg(relay)))
            << LogLines().join("\n").toStdString();
    }
}

}  // namespace
