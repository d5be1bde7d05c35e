// The backup before a connection's first write, against the emulator: it holds the module as it
// was, costs no command when the module was read whole, reads the rest otherwise, and a backup
// that cannot be made keeps every write from going out.
#include <QTest>
#include <fstream>

#include "ToolFixture.h"
#include "backup/BackupStore.h"
#include "pages/CommonPage.h"
#include "pages/RelayPage.h"
#include "shell/BackupsDialog.h"

namespace {

TModuleState StateOf(const TModuleSettings& settings) {
    TModuleState state;
    state.ObjectNumber = std::stoi(settings.Common.ObjectNumber);
    state.Relays = settings.Relays;
    return state;
}

TModuleFaults Ignoring(const char* letters) {
    TModuleFaults faults;
    faults.IgnoreLetters = letters;
    return faults;
}

class BackupTest : public ToolTest {
  protected:
    std::vector<TBackupEntry> Backups() const { return TBackupStore(BackupDir()).List(); }
    // Steps one zone cell of the relay's page, as a click does.
    void ChangeCell(int relay) {
        m_controller->SelectPage(relay);
        TRelaySettings& settings = m_controller->RelayPage(relay)->Settings();
        settings.Zone(zeAlarm, 3) = (settings.Zone(zeAlarm, 3) + 1) % 5;
    }
};

}  // namespace

struct TWriteCommand {
    const char* Name;
    void (TMainWindow::*Command)();
};

class FirstWriteTest : public BackupTest, public ::testing::WithParamInterface<TWriteCommand> {};

// Each write command of the window, first in a connection with nothing read, reads the module
// whole and keeps it as it was before anything of the write went out.
TEST_P(FirstWriteTest, KeepsTheModuleAsItWas) {
    const TModuleState stored = PatternedState(10, 7);
    StartModule(stored);
    StartTool();
    SetPages(*m_controller, PatternedState(10, 8));
    ConnectToModule();
    m_controller->SelectPage(2);
    Run(GetParam().Command);

    EXPECT_TRUE(m_reportedErrors.empty());
    const std::vector<TBackupEntry> backups = Backups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].ObjectNumber, 10);
    EXPECT_EQ(backups[0].Version.rfind("VER-08.", 0), 0u) << backups[0].Version;
    EXPECT_EQ(StateOf(TBackupStore::Load(backups[0].Path)), stored);
    // The copy says which port it came through, so that two sites' modules 10 stay apart.
    EXPECT_EQ(backups[0].Origin.Port, m_module->DevicePath());
    EXPECT_NE(m_module->Snapshot(), stored);
    // After the version check, the whole read went before the first write.
    const std::vector<std::string> commands = ReceivedCommands();
    ASSERT_GT(commands.size(), 1u + kWholeReadCommands);
    for (std::size_t i = 1; i <= kWholeReadCommands; ++i) {
        EXPECT_EQ(commands[i].find('='), std::string::npos) << i << ": " << commands[i];
    }
    EXPECT_NE(commands[1 + kWholeReadCommands].find('='), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(WriteCommands, FirstWriteTest,
                         ::testing::Values(TWriteCommand{"WritePage", &TMainWindow::WritePage},
                                           TWriteCommand{"WriteAll", &TMainWindow::WriteAllPages},
                                           TWriteCommand{"WriteChanges",
                                                         &TMainWindow::WriteChangesToModule}),
                         [](const auto& info) { return std::string(info.param.Name); });

// After "Читать всё" the known values are the backup: the write sends only its own commands, and
// the next write of the same connection makes no second copy; a new connection makes a new one.
TEST_F(BackupTest, AModuleReadWholeIsBackedUpWithoutACommandAndOncePerConnection) {
    const TModuleState stored = PatternedState(10, 9);
    StartModule(stored);
    StartTool();
    ConnectToModule();
    Run(&TMainWindow::ReadAllPages);
    const std::size_t afterRead = ReceivedCommands().size();

    ChangeCell(2);
    Run(&TMainWindow::WriteChangesToModule);
    EXPECT_EQ(ReceivedCommands().size(), afterRead + 1u);
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_EQ(StateOf(TBackupStore::Load(Backups()[0].Path)), stored);

    ChangeCell(3);
    Run(&TMainWindow::WriteChangesToModule);
    EXPECT_EQ(ReceivedCommands().size(), afterRead + 2u);
    EXPECT_EQ(Backups().size(), 1u);

    Run(&TMainWindow::DisconnectFromModule);
    // A second in the name keeps the copies of one object number apart.
    QTest::qWait(1100);
    ConnectToModule();
    Run(&TMainWindow::ReadAllPages);
    ChangeCell(4);
    Run(&TMainWindow::WriteChangesToModule);
    ASSERT_EQ(Backups().size(), 2u);
    // The newest copy holds the two writes of the first connection.
    EXPECT_EQ(StateOf(TBackupStore::Load(Backups()[0].Path)).Relays[1].Zone(zeAlarm, 3),
              (stored.Relays[1].Zone(zeAlarm, 3) + 1) % 5);
    EXPECT_TRUE(m_reportedErrors.empty());
}

// A module that cannot be read whole gives no copy: the write stops before its first command, and
// the box says why.
TEST_F(BackupTest, AModuleNotReadWholeStopsTheWriteBeforeItsFirstCommand) {
    StartModule(PatternedState(10, 4), Ignoring("A"));
    StartTool();
    ConnectToModule();
    Run(&TMainWindow::WriteAllPages);

    ASSERT_EQ(m_reportedErrors.size(), 1u);
    EXPECT_TRUE(m_reportedErrors[0].contains(QString::fromUtf8("модуль прочитан не полностью")))
        << m_reportedErrors[0].toStdString();
    EXPECT_TRUE(m_reportedErrors[0].endsWith(QString::fromUtf8("Запись не выполнена.")))
        << m_reportedErrors[0].toStdString();
    for (const std::string& command : ReceivedCommands()) {
        EXPECT_EQ(command.find('='), std::string::npos) << command;
    }
    EXPECT_EQ(m_module->Snapshot(), PatternedState(10, 4));
    EXPECT_TRUE(Backups().empty());
    EXPECT_TRUE(m_controller->IsConnected());
}

// A folder that takes no copy (here a file stands where a folder of its path should be) is named
// with the reason, in the question and the log; the write goes out only at the user's word.
TEST_F(BackupTest, AFolderThatTakesNoCopyAsksWhetherToWriteWithoutOne) {
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "Записать без резервной копии" : "Отмена");
        TearDown();
        SetUp();
        m_backupQuestions.clear();
        StartModule(PatternedState(10, 4));
        StartTool();
        std::ofstream(Dir() / "file.txt") << "x";
        const std::filesystem::path folder = Dir() / "file.txt" / "backups";
        m_controller->SetBackupFolder(folder);
        const TModuleState pages = PatternedState(10, 6);
        SetPages(*m_controller, pages);
        ConnectToModule();
        m_writeWithoutBackup = write;
        Run(&TMainWindow::WriteAllPages);

        ASSERT_EQ(m_backupQuestions.size(), 1u);
        const std::string& question = m_backupQuestions[0];
        EXPECT_NE(question.find(folder.string() + ": часть пути не является папкой"),
                  std::string::npos)
            << question;
        EXPECT_TRUE(m_reportedErrors.empty());
        EXPECT_TRUE(LogLines().join("\n").contains(QString::fromStdString(folder.string())));
        EXPECT_EQ(m_module->Snapshot(), write ? pages : PatternedState(10, 4));
        EXPECT_TRUE(m_controller->IsConnected());
        // Once chosen, the connection's later writes do not ask again.
        Run(&TMainWindow::WriteAllPages);
        EXPECT_EQ(m_backupQuestions.size(), write ? 1u : 2u);
    }
}

// The folder chosen in "Настройки" takes the copies, and is kept in current.ini for the next run.
TEST_F(BackupTest, TheChosenBackupFolderIsUsedAndKept) {
    StartModule(PatternedState(10, 4));
    StartTool();
    const std::filesystem::path chosen = Dir() / "site-copies";
    std::filesystem::create_directory(chosen);
    m_answers.ChooseFolder = [&](const std::string& current) {
        EXPECT_EQ(current, BackupDir().string());
        return std::optional<std::string>(chosen.string());
    };
    Run(&TMainWindow::ChooseBackupFolder);
    ConnectToModule();
    SetPages(*m_controller, PatternedState(10, 6));
    Run(&TMainWindow::WriteAllPages);
    EXPECT_EQ(TBackupStore(chosen).List().size(), 1u);
    EXPECT_TRUE(Backups().empty());
    m_controller->DisconnectAtClose();
    m_controller->Shutdown();

    m_controller.reset();
    m_controller =
        std::make_unique<TFormsController>(*m_main, *m_progress, *m_userQuestions, SettingsFile());
    EXPECT_EQ(m_controller->BackupFolder(), chosen);
}

// "Резервные копии…" lists the copies with how far each is from the pages, and loads the chosen
// one as one step that undo takes back.
TEST_F(BackupTest, TheBackupsWindowLoadsACopyAsOneUndoableStep) {
    const TModuleState stored = PatternedState(10, 2);
    StartModule(stored);
    StartTool();
    ConnectToModule();
    Run(&TMainWindow::ReadAllPages);
    ChangeCell(2);
    ChangeCell(3);
    Run(&TMainWindow::WriteChangesToModule);
    ASSERT_EQ(Backups().size(), 1u);
    const TModuleState written = PagesState(*m_controller);

    QStringList shown;
    m_answers.RunBackupsDialog = [&](TBackupsDialog& dialog) {
        for (int i = 0; i < dialog.BackupTable->topLevelItemCount(); ++i) {
            const QTreeWidgetItem& row = *dialog.BackupTable->topLevelItem(i);
            shown << row.text(0) + " | " + row.text(3);
        }
        dialog.BackupTable->setCurrentItem(dialog.BackupTable->topLevelItem(0));
        dialog.LoadButton->click();
        return dialog.result() == QDialog::Accepted;
    };
    Run(&TMainWindow::ShowBackups);

    // The copy holds the module before the write: the two cells differ from the pages.
    EXPECT_EQ(shown, QStringList{"10 | 2"});
    EXPECT_EQ(PagesState(*m_controller), stored);
    EXPECT_TRUE(m_main->UndoAction->text().contains(QString::fromUtf8("резервную копию")))
        << m_main->UndoAction->text().toStdString();
    // The title names the copy the pages came from, and no longer once the load is undone.
    const QString copyName = QString::fromStdString(Backups()[0].Path.filename().string());
    EXPECT_TRUE(m_main->windowTitle().endsWith(copyName)) << m_main->windowTitle().toStdString();
    Run(&TMainWindow::UndoStep);
    EXPECT_FALSE(m_main->windowTitle().contains(copyName)) << m_main->windowTitle().toStdString();
    EXPECT_EQ(PagesState(*m_controller), written);
    EXPECT_TRUE(m_reportedErrors.empty());
}
