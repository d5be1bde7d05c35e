// Leaving a module whose pages hold values it does not: closing the window, «Отключиться» and a
// new connect ask first, against the emulator; what each answer does to the module and the window.
#include <QTest>

#include "ToolFixture.h"
#include "pages/RelayPage.h"

namespace {

class LeaveUnwrittenTest : public ToolTest {
  protected:
    // A module read whole, then two zone cells of relay 2 changed on the page.
    void StartWithTwoUnwritten(TModuleFaults faults = {}) {
        m_stored = PatternedState(10, 5);
        StartModule(m_stored, std::move(faults));
        StartTool();
        ConnectToModule();
        Run(&TMainWindow::ReadAllPages);
        TRelayPage& relay2 = *m_controller->RelayPage(2);
        for (const TZoneEvent e : {zeAlarm, zeRestore}) {
            relay2.ZoneGrid->SetFocusCell(3, e);
            QTest::keyClick(relay2.ZoneGrid, Qt::Key_Space);
        }
        ASSERT_EQ(m_controller->UnwrittenCount(), 2);
    }
    // The window's close as the user asks for it (the frame, "Файл → Выход", Ctrl+X).
    bool CloseWindow() {
        const bool closed = m_main->close();
        QApplication::processEvents();
        return closed;
    }

    TModuleState m_stored;
};

}  // namespace

TEST_F(LeaveUnwrittenTest, ClosingAsksAndEachAnswerDoesWhatItSays) {
    struct TCase {
        const char* name;
        TLeaveAnswer answer;
        bool closes;
        bool moduleTakesPages;
    };
    const TCase cases[] = {
        {"Отмена", TLeaveAnswer::Stay, false, false},
        {"Выйти без записи", TLeaveAnswer::LeaveWithoutWriting, true, false},
        {"Записать изменения и выйти", TLeaveAnswer::WriteAndLeave, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_leaveQuestions.clear();
        StartWithTwoUnwritten();
        const TModuleState pages = PagesState(*m_controller);
        m_leaveAnswer = c.answer;
        EXPECT_EQ(CloseWindow(), c.closes);
        ASSERT_EQ(m_leaveQuestions.size(), 1u);
        EXPECT_EQ(m_leaveQuestions[0].first, 2);
        EXPECT_EQ(m_leaveQuestions[0].second, TLeaveReason::Exit);
        EXPECT_EQ(m_controller->IsConnected(), !c.closes);
        EXPECT_EQ(m_module->Snapshot(), c.moduleTakesPages ? pages : m_stored);
    }
}

// A write that fails leaves the values unwritten: the window stays, and so does the question.
TEST_F(LeaveUnwrittenTest, AFailedWriteKeepsTheWindowOpen) {
    TModuleFaults faults;
    faults.IgnoreWriteLetters = "A";
    StartWithTwoUnwritten(faults);
    m_leaveAnswer = TLeaveAnswer::WriteAndLeave;
    EXPECT_FALSE(CloseWindow());
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_TRUE(m_controller->IsConnected());
    EXPECT_FALSE(m_errorWindows.empty());
    EXPECT_EQ(m_controller->UnwrittenCount(), 1);
}

TEST_F(LeaveUnwrittenTest, NothingIsAskedWithNothingUnwrittenOrWhenClosedUnattended) {
    m_stored = PatternedState(10, 5);
    StartModule(m_stored);
    StartTool();
    ConnectToModule();
    Run(&TMainWindow::ReadAllPages);
    EXPECT_TRUE(CloseWindow());
    EXPECT_TRUE(m_leaveQuestions.empty());

    TearDown();
    SetUp();
    m_leaveQuestions.clear();
    StartWithTwoUnwritten();
    // SIGTERM and the end of the desktop session: nobody is there to answer.
    m_leaveAnswer = TLeaveAnswer::Stay;
    m_main->CloseUnattended();
    QApplication::processEvents();
    EXPECT_FALSE(m_main->isVisible());
    EXPECT_TRUE(m_leaveQuestions.empty());
    EXPECT_EQ(m_module->Snapshot(), m_stored);
}

TEST_F(LeaveUnwrittenTest, DisconnectAndANewConnectAskFirst) {
    StartWithTwoUnwritten();
    m_leaveAnswer = TLeaveAnswer::Stay;
    Run(&TMainWindow::DisconnectFromModule);
    EXPECT_TRUE(m_controller->IsConnected());
    const int dialogs = m_connectDialogs;
    Run(&TMainWindow::ConnectToModule);
    EXPECT_EQ(m_connectDialogs, dialogs);
    EXPECT_TRUE(m_controller->IsConnected());
    ASSERT_EQ(m_leaveQuestions.size(), 2u);
    EXPECT_EQ(m_leaveQuestions[0].second, TLeaveReason::Disconnect);
    EXPECT_EQ(m_leaveQuestions[1].second, TLeaveReason::Reconnect);

    // Written, the connection ends with the module equal to the pages, and nothing is asked.
    m_leaveAnswer = TLeaveAnswer::WriteAndLeave;
    Run(&TMainWindow::DisconnectFromModule);
    EXPECT_FALSE(m_controller->IsConnected());
    EXPECT_EQ(m_module->Snapshot(), PagesState(*m_controller));
    ConnectToModule();
    Run(&TMainWindow::DisconnectFromModule);
    EXPECT_EQ(m_leaveQuestions.size(), 3u);
}
