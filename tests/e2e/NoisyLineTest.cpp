// The window on a line that flips bits both ways: what it writes and reads ends right in the
// module and on the pages, or is named, and the window says what the line went through.
#include <QLabel>

#include "ToolFixture.h"

namespace {

class NoisyWindowTest : public ToolTest {
  protected:
    void SetUp() override {
        ToolTest::SetUp();
        m_lineNoise.FlipToModulePercent = 0.2;
        m_lineNoise.FlipToToolPercent = 0.2;
        m_lineNoise.Seed = 5;
    }

    QString PortPanelTip() const {
        const auto* panel = m_main->findChild<QLabel*>("StatusPanel1");
        return panel != nullptr ? panel->toolTip() : QString();
    }
};

}  // namespace

// «Записать всё» reads the module for its backup and writes every page; damaged commands and
// answers are sent again, and the module ends with the pages' values.
TEST_F(NoisyWindowTest, WriteAllLeavesTheModuleEqualToThePages) {
    StartModule();
    StartTool();
    ConnectToModule();
    ASSERT_TRUE(m_controller->IsConnected());
    const TModuleState wanted = PatternedState(10, 1);
    SetPages(*m_controller, wanted);

    Run(&TMainWindow::WriteAllPages);

    ASSERT_GT(m_module->DamagedBytes(TLineDirection::ToModule), 0U);
    ASSERT_GT(m_module->DamagedBytes(TLineDirection::ToTool), 0U);
    EXPECT_TRUE(m_errorWindows.empty());
    EXPECT_EQ(m_module->Snapshot(), wanted);
    // The log closes the write with what the line went through; the port's tooltip has the
    // connection's totals.
    EXPECT_FALSE(LogLines().filter(QString::fromUtf8("Запись: Линия с помехами: ")).isEmpty())
        << LogLines().join('\n').toStdString();
    EXPECT_TRUE(PortPanelTip().contains(QString::fromUtf8("повторов: ")))
        << PortPanelTip().toStdString();
    EXPECT_FALSE(PortPanelTip().contains(QString::fromUtf8("повторов: 0,")));
}

// «Читать всё» on the noisy line takes into the pages only what two reads agreed on, and says
// that it read the lists twice.
TEST_F(NoisyWindowTest, ReadAllShowsTheModulesValues) {
    const TModuleState stored = PatternedState(10, 4);
    StartModule(stored);
    StartTool();
    ConnectToModule();
    ASSERT_TRUE(m_controller->IsConnected());

    Run(&TMainWindow::ReadAllPages);

    EXPECT_TRUE(m_errorWindows.empty());
    EXPECT_EQ(PagesState(*m_controller), stored);
    EXPECT_FALSE(LogLines().filter(QString::fromUtf8("читаются второй раз")).isEmpty());
}
