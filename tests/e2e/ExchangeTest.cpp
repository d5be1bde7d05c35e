// Reading, writing, saving and loading the pages against the module emulator.
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <csignal>
#include <set>

#include "ToolFixture.h"
#include "ini/IniFile.h"
#include "pages/CommonPage.h"
#include "pages/RelayPage.h"
#include "shell/CompareWindow.h"
#include "shell/FormsController.h"
#include "shell/MainWindow.h"
#include "shell/TerminationSignals.h"
#include "widgets/StoredControls.h"

namespace {

// Formats the value as uppercase hexadecimal with no prefix and no leading zeros, for example 10
// becomes "A" and 15 becomes "F". Sixteen characters hold the eight digits of any 32-bit value and
// the terminator.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// The 107 commands of one relay in the order the tool must send them.
std::vector<std::string> RelayWriteCommands(const std::string& prefix, const TRelaySettings& s) {
    // Relays are numbered from 1 in the settings but from 0 in the commands, so relay 3 is
    // addressed as "2".
    const std::string r = std::to_string(s.Number - 1);
    std::vector<std::string> commands;
    // Every command ends in the two characters backslash and r, not a carriage return, which is
    // how the expected lists in these tests spell every command.
    auto add = [&](const std::string& text) { commands.push_back(prefix + text + "\\r"); };
    char duration[8];
    // The duration alone is padded to two hex digits. For example, 5 becomes "05" and 200 becomes
    // "C8", which matches the "*10T2=C8" expected after the shown-page write.
    std::snprintf(duration, sizeof duration, "%02X", s.Duration);
    add("T" + r + "=" + duration);
    // For each zone the alarm, restore and fault commands go together before the next zone. The
    // zone index is 0-based hex, so zone 16 of relay 1's faults is "E0F". With one duration, 3 ×
    // 16 zone, 3 × 16 partition and 5 × 2 condition commands, the total is 107.
    for (int z = 1; z <= kTableWidth; ++z) {
        add("A" + r + Hex(z - 1) + "=" + Hex(s.Zone(zeAlarm, z)));
        add("R" + r + Hex(z - 1) + "=" + Hex(s.Zone(zeRestore, z)));
        add("E" + r + Hex(z - 1) + "=" + Hex(s.Zone(zeFault, z)));
    }
    // Partitions follow all zones in the same interleaved way: arm, disarm, then alarm for each
    // partition.
    for (int p = 1; p <= kTableWidth; ++p) {
        add("M" + r + Hex(p - 1) + "=" + Hex(s.Partition(peArm, p)));
        add("D" + r + Hex(p - 1) + "=" + Hex(s.Partition(peDisarm, p)));
        add("L" + r + Hex(p - 1) + "=" + Hex(s.Partition(peAlarm, p)));
    }
    // Each condition sends two commands, and YesSubIndex decides which digit carries the "yes"
    // value. The other digit, 1 − yes, carries the "no" value and is always sent first. For
    // example, with a yes sub-index of 0, the "no" command uses digit 1 and comes first.
    for (TRelayCondition c : {rcPanelLink, rcJournal, rcPower, rcFire, rcDelay}) {
        const std::string letter(1, ConditionLetter(c));
        const int yes = YesSubIndex(c);
        add(letter + r + std::to_string(1 - yes) + "=" + Hex(s.NoOf(c)));
        add(letter + r + std::to_string(yes) + "=" + Hex(s.YesOf(c)));
    }
    return commands;
}

}  // namespace

TEST_F(ToolTest, WriteAllPutsEveryPageIntoTheModuleInTheFixedOrder) {
    // The window takes its events while it waits for answers, and only a module that takes a
    // moment to answer, as a real one does, is waited for.
    m_replyDelayMs = 3;
    StartModule();
    StartTool();
    ConnectToModule();
    // The first argument is the object number, which shows up as "*10" in every command prefix.
    const TModuleState wanted = PatternedState(10, 1);
    SetPages(*m_controller, wanted);
    // The progress window names the operation and the page and counts the whole operation.
    QStringList progressTexts;
    // A zero-interval timer fires whenever the event loop is idle during the run. It records each
    // distinct operation label once, in the order it first appears.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (m_progress->isVisible() &&
            !progressTexts.contains(m_progress->OperationLabel->text())) {
            progressTexts << m_progress->OperationLabel->text();
        }
    });
    watch.start(0);

    Run(&TMainWindow::WriteAllPages);
    watch.stop();
    // The module was not read in this connection: its backup reads it whole first.
    const QStringList writeTexts = progressTexts.filter(QString::fromUtf8("Запись: "));
    ASSERT_FALSE(writeTexts.isEmpty());
    for (const QString& text : progressTexts) {
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("Запись: ")) ||
                    text.startsWith(QString::fromUtf8("Чтение: ")))
            << text.toStdString();
        // The write total of 536 is one object-number write plus 5 × 107 relay commands. Any read
        // label must belong to the backup read and carry that read's own total.
        const char* total = text.startsWith(QString::fromUtf8("Запись: ")) ? " из 536" : " из 57";
        EXPECT_TRUE(text.contains(QString::fromUtf8(total))) << text.toStdString();
    }
    // At least one label names the last relay page, so the progress reached the end of the write.
    EXPECT_TRUE(writeTexts.filter(QString::fromUtf8("Реле 5 — ")).size() > 0);

    EXPECT_TRUE(m_reportedErrors.empty());
    EXPECT_TRUE(m_errorWindows.empty());
    // The module now holds exactly what the pages held, and the pages were not changed by the
    // backup read.
    EXPECT_EQ(m_module->Snapshot(), wanted);
    EXPECT_EQ(PagesState(*m_controller), wanted);

    // The expected order is the version query, the object-number write, then relays 1 to 5 with
    // 107 commands each.
    std::vector<std::string> expected{"*10v\\r", "*10o=10\\r"};
    for (const TRelaySettings& relay : wanted.Relays) {
        const auto commands = RelayWriteCommands("*10", relay);
        expected.insert(expected.end(), commands.begin(), commands.end());
    }
    // The backup read is removed from the recorded list. It is given as starting at index 1, right
    // after the version query, and as kWholeReadCommands long, so only the writes are compared.
    EXPECT_EQ(WithoutBackupRead(ReceivedCommands(), 1, kWholeReadCommands), expected);
    // The page the user was on comes back when the operation ends.
    EXPECT_EQ(m_controller->CurrentPage(), m_controller->CommonPage());
    EXPECT_EQ(m_main->PageTree->currentItem(), m_main->PageTree->topLevelItem(0));
    EXPECT_TRUE(m_main->PageTree->isEnabled());
    EXPECT_TRUE(m_main->ToolBar->isEnabled());
    EXPECT_FALSE(m_progress->isVisible());
}

TEST_F(ToolTest, ReadAllFillsEveryPageFromTheModule) {
    const TModuleState stored = PatternedState(10, 2);
    // A slower reply gives the idle timer many chances to sample the tree and page while the read
    // moves from page to page.
    m_replyDelayMs = 10;
    StartModule(stored);
    StartTool();
    ConnectToModule();
    m_main->PageTree->setCurrentItem(m_main->PageTree->topLevelItem(0));

    // At every step of the operation the tree names the page on screen.
    std::set<std::pair<QString, QString>> seen;
    QTimer watch;
    // Each sample pairs the tree's current item text with the caption of the page on screen. All
    // pairs must match, and at least two distinct pairs show that the page really changed during
    // the read.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QTreeWidgetItem* node = m_main->PageTree->currentItem();
        seen.insert(
            {node != nullptr ? node->text(0) : QString(), m_controller->CurrentPage()->Caption()});
    });
    watch.start(0);
    Run(&TMainWindow::ReadAllPages);
    watch.stop();

    EXPECT_TRUE(m_reportedErrors.empty());
    EXPECT_TRUE(m_errorWindows.empty());
    EXPECT_EQ(PagesState(*m_controller), stored);
    EXPECT_GE(seen.size(), 2u);
    for (const auto& [named, shown] : seen) {
        EXPECT_EQ(named, shown);
    }
    // Back on "Общие", which the tree names, and "Читать" reads that page.
    EXPECT_EQ(m_controller->CurrentPage(), m_controller->CommonPage());
    EXPECT_EQ(m_main->PageTree->currentItem(), m_main->PageTree->topLevelItem(0));
    EXPECT_TRUE(m_controller->CommonPage()->isVisible());
    // The durations of all five relays come in one answer, asked for once.
    const std::vector<std::string> commands = ReceivedCommands();
    // Index 0 is the version query sent at connect, and the whole read follows it.
    ASSERT_EQ(commands.size(), 1u + kWholeReadCommands);
    EXPECT_EQ(commands[1], "*10o\\r");
    EXPECT_EQ(commands[2], "*10T\\r");
    EXPECT_EQ(commands[3], "*10A0\\r");
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "*10T\\r"), 1);
    // Relay 2's first command sits at 2 + kRelayReadCommands. Relay 1's reads other than the
    // shared duration read start at index 3. So kRelayReadCommands counts the duration read among
    // each relay's reads even though it is sent only once.
    EXPECT_EQ(commands[2 + TDeviceController::kRelayReadCommands], "*10A1\\r");
    const std::size_t before = ReceivedCommands().size();
    // "Читать" on the common page sends only the object-number query.
    Run(&TMainWindow::ReadPage);
    const std::vector<std::string> afterRead = ReceivedCommands();
    ASSERT_EQ(afterRead.size(), before + 1u);
    EXPECT_EQ(afterRead.back(), "*10o\\r");
}

TEST_F(ToolTest, ReadAndWriteOfTheShownPageTouchOnlyThatPage) {
    const TModuleState stored = PatternedState(10, 3);
    StartModule(stored);
    StartTool();
    ConnectToModule();
    // Page 3 is relay 3, whose values are stored.Relays[2].
    m_controller->SelectPage(3);

    Run(&TMainWindow::ReadPage);
    TRelayPage& page = *m_controller->RelayPage(3);
    TRelaySettings read = page.Settings();
    // The duration is taken from its edit field before comparing, since the test treats that field
    // as the shown value.
    read.Duration = page.DurationEdit->text().toInt();
    EXPECT_EQ(read, stored.Relays[2]);
    // A page not shown is not read, so relay 2 keeps its default settings with only its number
    // set.
    EXPECT_EQ(m_controller->RelayPage(2)->Settings(), TRelaySettings{.Number = 2});

    // The change goes through the Settings() reference and the duration edit, the same two places
    // the test reads from.
    page.Settings().Zone(zeFault, 16) = rrOn1Hz;
    page.DurationEdit->setText("200");
    Run(&TMainWindow::WritePage);
    TModuleState expected = stored;
    expected.Relays[2].Zone(zeFault, 16) = rrOn1Hz;
    expected.Relays[2].Duration = 200;
    EXPECT_EQ(m_module->Snapshot(), expected);
    // The backup reads only the pages this connection has not read: all but relay 3.
    const std::vector<std::string> commands =
        WithoutBackupRead(ReceivedCommands(), 13,
                          TDeviceController::kCommonPageCommands +
                              TDeviceController::RelayReadCommands(kRelayCount - 1));
    ASSERT_EQ(commands.size(), 1u + 12u + 107u);
    EXPECT_EQ(commands[13], "*10T2=C8\\r");
}

TEST_F(ToolTest, WritingANewObjectNumberMovesTheConnectionToIt) {
    StartModule();
    StartTool();
    ConnectToModule();
    // Writing a number different from the module's asks the renumber question. The fixture's
    // default answer renumbers, as the recorded pair (10, 12) shows.
    m_controller->CommonPage()->ObjectNumberEdit->setText("12");
    Run(&TMainWindow::WritePage);
    m_controller->SelectPage(1);
    Run(&TMainWindow::ReadPage);

    EXPECT_EQ(m_module->Snapshot().ObjectNumber, 12);
    const std::vector<std::string> commands =
        WithoutBackupRead(ReceivedCommands(), 1, kWholeReadCommands);
    ASSERT_GE(commands.size(), 4u);
    // After the backup read is removed, index 1 is the object-number write and index 2 is the next
    // read, already addressed to "*12".
    EXPECT_EQ(commands[1], "*10o=12\\r");
    EXPECT_EQ(commands[2], "*12T\\r");
    EXPECT_TRUE(m_errorWindows.empty());
    EXPECT_EQ(m_renumberQuestions, (std::vector<std::pair<int, int>>{{10, 12}}));
    ASSERT_GE(m_windowNotes.size(), 1u);
    EXPECT_EQ(m_windowNotes[0], std::vector<std::string>{"Модуль перенумерован с 10 на 12"});
}

// "Оставить номер" writes the rest and keeps the number; "Отмена" writes nothing at all; an
// object number the module cannot take sends nothing for it, and says why.
TEST_F(ToolTest, TheRenumberAnswersAndARefusedNumberWriteWhatTheySay) {
    // Each case gives the object number typed, the answer to the renumber question, how many
    // commands the write may send, and the first error and note windows expected.
    const struct {
        const char* Name;
        const char* Number;
        TRenumberAnswer Answer;
        std::size_t Commands;
        std::vector<std::string> Errors;
        std::vector<std::string> Notes;
    } cases[] = {
        // The connection's first write reads the module for its backup first.
        {"keep",
         "12",
         TRenumberAnswer::KeepNumber,
         kWholeReadCommands + 5 * 107,
         {},
         {"Номер объекта оставлен 10, остальное записано"}},
        {"cancel",
         "12",
         TRenumberAnswer::Cancel,
         0,
         {},
         {"Операция отменена пользователем", "Страница \"Общие\" не записана",
          "Страница \"Реле 1\" не записана", "Страница \"Реле 2\" не записана",
          "Страница \"Реле 3\" не записана", "Страница \"Реле 4\" не записана",
          "Страница \"Реле 5\" не записана", "Номер объекта не изменён на 12, ничего не записано"}},
        {"empty", "", TRenumberAnswer::Renumber, 5 * 107, {"№ объекта не задан — не записан"}, {}},
    };
    StartModule();
    StartTool();
    ConnectToModule();
    // All cases share one connection, so only the first case pays for the backup read. The "empty"
    // case expects only the 5 × 107 relay writes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t before = ReceivedCommands().size();
        m_errorWindows.clear();
        m_windowNotes.clear();
        m_renumberAnswer = c.Answer;
        m_controller->CommonPage()->ObjectNumberEdit->setText(QString::fromUtf8(c.Number));
        Run(&TMainWindow::WriteAllPages);

        const std::vector<std::string> commands = ReceivedCommands();
        EXPECT_EQ(commands.size() - before, c.Commands);
        // No command in the whole recorded list may be an object-number write, whichever answer
        // was given. So the module keeps 10.
        EXPECT_EQ(
            std::count_if(commands.begin(), commands.end(),
                          [](const std::string& s) { return s.find("o=") != std::string::npos; }),
            0);
        EXPECT_EQ(m_module->Snapshot().ObjectNumber, 10);
        // Only the first error window and the first note window of each run are compared, or an
        // empty list if none opened.
        EXPECT_EQ(m_errorWindows.empty() ? std::vector<std::string>{} : m_errorWindows[0],
                  c.Errors);
        EXPECT_EQ(m_windowNotes.empty() ? std::vector<std::string>{} : m_windowNotes[0], c.Notes);
    }
}

TEST_F(ToolTest, SavedFilesLoadBackToTheSamePagesAndSaveToTheSameBytes) {
    StartModule(PatternedState(10, 4));
    StartTool();
    ConnectToModule();
    Run(&TMainWindow::ReadAllPages);
    const TModuleState read = PagesState(*m_controller);

    const std::string first = (Dir() / "first.txt").string();
    const std::string second = (Dir() / "second.txt").string();
    std::optional<QString> answer = QString::fromStdString(first);
    // The file dialog is replaced by whatever answer holds. An empty optional stands for a
    // cancelled dialog.
    m_main->RunFileDialog = [&answer](QFileDialog*) { return answer; };
    Run(&TMainWindow::SaveToFile);

    // Resetting to defaults first makes the load observable: the pages must differ before the load
    // and match afterwards.
    Run(&TMainWindow::SetAllDefaults);
    EXPECT_NE(PagesState(*m_controller), read);
    Run(&TMainWindow::LoadFromFile);
    EXPECT_EQ(PagesState(*m_controller), read);

    answer = QString::fromStdString(second);
    Run(&TMainWindow::SaveToFile);
    QFile a(QString::fromStdString(first));
    QFile b(QString::fromStdString(second));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    // Saving the loaded pages gives byte-for-byte the same file, so load followed by save loses
    // nothing.
    EXPECT_EQ(a.readAll(), b.readAll());

    // A cancelled dialog changes no file and no page.
    answer.reset();
    Run(&TMainWindow::SetAllDefaults);
    const TModuleState defaults = PagesState(*m_controller);
    Run(&TMainWindow::LoadFromFile);
    EXPECT_EQ(PagesState(*m_controller), defaults);
    EXPECT_TRUE(m_reportedErrors.empty());
}

TEST_F(ToolTest, DefaultsResetTheDurationAndObjectNumberButKeepTheReactions) {
    StartModule();
    StartTool();
    // No connection is made; defaults work on the pages alone.
    SetPages(*m_controller, PatternedState(33, 5));
    m_controller->SelectPage(2);
    // The page defaults reset only the duration and keep every reaction.
    TRelaySettings expected = m_controller->RelayPage(2)->Settings();
    expected.Duration = 0;

    Run(&TMainWindow::SetPageDefaults);
    EXPECT_EQ(m_controller->RelayPage(2)->DurationEdit->text(), "0");
    EXPECT_EQ(m_controller->RelayPage(2)->Settings(), expected);
    // Defaults of one relay page leave the common page's object number alone.
    EXPECT_EQ(m_controller->CommonPage()->ObjectNumberEdit->text(), "33");

    Run(&TMainWindow::SetAllDefaults);
    EXPECT_EQ(m_controller->CommonPage()->ObjectNumberEdit->text(), "01");
    for (int n = 1; n <= kRelayCount; ++n) {
        EXPECT_EQ(m_controller->RelayPage(n)->DurationEdit->text(), "0");
    }
}

TEST_F(ToolTest, ClosingWhileConnectedReleasesTheModuleAndKeepsThePagesInCurrentIni) {
    const TModuleState stored = PatternedState(10, 6);
    StartModule(stored);
    StartTool();
    ConnectToModule();
    Run(&TMainWindow::ReadAllPages);

    m_main->close();
    EXPECT_FALSE(m_controller->IsConnected());
    const std::vector<std::string> commands = ReceivedCommands();
    ASSERT_GE(commands.size(), 4u);
    // Closing while connected ends with the three "]" commands and "+rb\\r".
    EXPECT_EQ(std::vector<std::string>(commands.end() - 4, commands.end()),
              (std::vector<std::string>{"]", "]", "]", "+rb\\r"}));

    // The settings file is checked only after Shutdown.
    m_controller->Shutdown();
    const TIniFile ini(SettingsFile());
    EXPECT_EQ(ini.ReadString("FormCommon", "etO", ""), "10");
    EXPECT_EQ(ini.ReadInteger("FormRelay_2", "Z316", -1), stored.Relays[2].Zone(zeFault, 16));
    EXPECT_EQ(ini.ReadString("FormRelay_4", "etDuration", ""),
              std::to_string(stored.Relays[4].Duration));

    // The next start shows the same pages.
    m_controller.reset();
    m_progress.reset();
    m_main.reset();
    StartTool();
    EXPECT_EQ(PagesState(*m_controller), stored);
}

TEST_F(ToolTest, ACloseDuringWriteAllWaitsForTheEndOfTheExchange) {
    m_replyDelayMs = 3;
    StartModule();
    StartTool();
    ConnectToModule();
    bool closedDuringExchange = false;
    QString noteAfterClose;
    // The single-shot timer uses the window as its context, so it runs inside the write's event
    // processing 20 ms after the start. The flag proves that the close really came during the
    // exchange.
    QTimer::singleShot(20, m_main.get(), [this, &closedDuringExchange] {
        closedDuringExchange = m_controller->IsExchangeRunning();
        m_main->close();
    });
    // The progress window says that the close waits, and how to end the wait sooner.
    QTimer watch;
    // The note is captured only once the close has been deferred and the note label is showing.
    QObject::connect(&watch, &QTimer::timeout, [this, &noteAfterClose] {
        if (m_main->IsCloseDeferred() && m_progress->NoteLabel->isVisible()) {
            noteAfterClose = m_progress->NoteLabel->text();
        }
    });
    watch.start(0);

    Run(&TMainWindow::WriteAllPages);
    watch.stop();
    ASSERT_TRUE(closedDuringExchange);
    EXPECT_TRUE(noteAfterClose.contains(QString::fromUtf8("закроется")))
        << noteAfterClose.toStdString();
    EXPECT_TRUE(noteAfterClose.contains(QString::fromUtf8("Отмена")));
    // The deferred close completes on a later pass of the event loop.
    QApplication::processEvents();

    EXPECT_FALSE(m_main->isVisible());
    EXPECT_FALSE(m_controller->IsConnected());
    const std::vector<std::string> commands =
        WithoutBackupRead(ReceivedCommands(), 1, kWholeReadCommands);
    // The whole write still ran, with the version query, the object number and 5 × 107 relay
    // commands, followed by the four release commands.
    ASSERT_EQ(commands.size(), 1u + 1u + 5u * 107u + 4u);
    EXPECT_EQ(std::vector<std::string>(commands.end() - 4, commands.end()),
              (std::vector<std::string>{"]", "]", "]", "+rb\\r"}));
    EXPECT_TRUE(m_reportedErrors.empty());
}

// SIGTERM takes the path of "Выход": the running exchange ends, the module is released and the
// pages are in current.ini, where a plain kill would have left the module held and lost them.
TEST_F(ToolTest, ATerminationSignalDuringWriteAllEndsTheExchangeReleasesAndSaves) {
    const TModuleState pages = PatternedState(10, 3);
    m_replyDelayMs = 3;
    StartModule();
    StartTool();
    SetPages(*m_controller, pages);
    ConnectToModule();
    TTerminationSignals termination;
    // The signal is routed to CloseUnattended, so it takes the same deferred-close path as a close
    // request.
    QObject::connect(&termination, &TTerminationSignals::Received, m_main.get(),
                     &TMainWindow::CloseUnattended);
    bool signalledDuringExchange = false;
    QTimer::singleShot(20, m_main.get(), [this, &signalledDuringExchange] {
        signalledDuringExchange = m_controller->IsExchangeRunning();
        ::raise(SIGTERM);
    });

    Run(&TMainWindow::WriteAllPages);
    ASSERT_TRUE(signalledDuringExchange);
    // The window may close only after the write returns, so the test waits up to five seconds for
    // it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_main->isVisible(); }, 5000));

    EXPECT_FALSE(m_controller->IsConnected());
    const std::vector<std::string> commands =
        WithoutBackupRead(ReceivedCommands(), 1, kWholeReadCommands);
    ASSERT_EQ(commands.size(), 1u + 1u + 5u * 107u + 4u);
    EXPECT_EQ(std::vector<std::string>(commands.end() - 4, commands.end()),
              (std::vector<std::string>{"]", "]", "]", "+rb\\r"}));
    EXPECT_EQ(TIniFile(SettingsFile()).ReadInteger("FormRelay_2", "Z316", -1),
              pages.Relays[2].Zone(zeFault, 16));
    EXPECT_FALSE(m_main->SettingsLost());
}

// "Сравнить с модулем" reads the module aside and lists each difference; the pages stay.
TEST_F(ToolTest, CompareListsEveryDifferenceAndLeavesThePages) {
    const TModuleState stored = PatternedState(10, 5);
    StartModule(stored);
    StartTool();
    TModuleState pages = stored;
    // Adding 1 modulo 5 keeps the zone value within 0 to 4 and always makes it differ. Likewise,
    // adding 7 modulo 256 keeps the duration within one byte and always changes it.
    pages.Relays[2].Zone(zeAlarm, 5) = (stored.Relays[2].Zone(zeAlarm, 5) + 1) % 5;
    pages.Relays[4].Duration = (stored.Relays[4].Duration + 7) % 256;
    SetPages(*m_controller, pages);
    ConnectToModule();
    std::vector<std::vector<std::string>> shown;
    m_answers.RunCompareWindow = [&](TCompareWindow& window) {
        std::vector<std::string> lines;
        for (const TSettingsDifference& difference : window.CheckedDifferences()) {
            lines.push_back(difference.Text());
        }
        shown.push_back(lines);
    };

    Run(&TMainWindow::CompareWithModule);

    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 2u) << (shown[0].empty() ? "" : shown[0][0]);
    // rfind with position 0 returns 0 only when the text starts with the given prefix. The
    // differences are listed in page order.
    EXPECT_EQ(shown[0][0].rfind("Реле 3, Зоны / Тревоги, 5: в модуле «", 0), 0u) << shown[0][0];
    EXPECT_EQ(shown[0][1].rfind("Реле 5, Импульс / Длительность: в модуле «", 0), 0u)
        << shown[0][1];
    EXPECT_EQ(PagesState(*m_controller), pages);
    EXPECT_TRUE(m_errorWindows.empty());

    // With pages equal to the module, the window still opens but lists nothing.
    SetPages(*m_controller, stored);
    Run(&TMainWindow::CompareWithModule);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].empty());
}

// "Записать изменения" sends only the values that differ, with their ordinary commands.
TEST_F(ToolTest, WriteChangesSendsOnlyTheValuesThatDiffer) {
    const TModuleState stored = PatternedState(10, 5);
    StartModule(stored);
    StartTool();
    TModuleState pages = stored;
    // Adding 1 or 2 modulo 5 always changes the value and keeps it in range.
    pages.Relays[0].Zone(zeFault, 16) = (stored.Relays[0].Zone(zeFault, 16) + 1) % 5;
    pages.Relays[3].YesOf(rcDelay) = (stored.Relays[3].YesOf(rcDelay) + 2) % 5;
    SetPages(*m_controller, pages);
    ConnectToModule();
    const std::size_t before = ReceivedCommands().size();

    Run(&TMainWindow::WriteChangesToModule);

    const std::vector<std::string> commands = ReceivedCommands();
    // The whole module read aside, then the two writes.
    ASSERT_EQ(commands.size(), before + kWholeReadCommands + 2u);
    // The zone value is below 5, so its decimal digit equals its hex digit. "E0F" is the fault
    // letter, relay index 0 and zone index 15.
    EXPECT_EQ(commands[commands.size() - 2],
              "*10E0F=" + std::to_string(pages.Relays[0].Zone(zeFault, 16)) + "\\r");
    // Only the prefix is checked: the condition letter W with relay index 3 and sub-index 0.
    EXPECT_EQ(commands.back().substr(0, 6), "*10W30");
    EXPECT_TRUE(m_errorWindows.empty());
    EXPECT_EQ(m_module->Snapshot(), pages);
}

// A read is one step: undo gives back the values the pages had before it, and neither undo nor a
// write talks to the module or enters the history.
TEST_F(ToolTest, UndoOfAReadGivesBackThePagesAndWritesAreNoSteps) {
    const TModuleState stored = PatternedState(10, 3);
    StartModule(stored);
    StartTool();
    ConnectToModule();
    const TModuleState before = PagesState(*m_controller);
    // The pages must differ from the module before the read, or undoing the read could not be
    // seen.
    ASSERT_NE(before, stored);

    Run(&TMainWindow::ReadAllPages);
    ASSERT_EQ(PagesState(*m_controller), stored);
    EXPECT_EQ(m_main->UndoAction->text(), QString::fromUtf8("&Отменить: Прочитать всё"));

    const std::size_t commands = ReceivedCommands().size();
    Run(&TMainWindow::UndoStep);
    EXPECT_EQ(PagesState(*m_controller), before);
    Run(&TMainWindow::RedoStep);
    EXPECT_EQ(PagesState(*m_controller), stored);
    // Undo and redo only change the pages: no command goes to the module.
    EXPECT_EQ(ReceivedCommands().size(), commands);

    const std::size_t steps = m_controller->History().UndoCount();
    Run(&TMainWindow::WriteAllPages);
    EXPECT_TRUE(m_reportedErrors.empty());
    // Writing every page adds no step, and the undo entry still names the read.
    EXPECT_EQ(m_controller->History().UndoCount(), steps);
    EXPECT_EQ(m_main->UndoAction->text(), QString::fromUtf8("&Отменить: Прочитать всё"));
}
