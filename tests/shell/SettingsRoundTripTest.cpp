// current.ini and a settings file written by an earlier build load into the tool and are written
// back byte for byte: the names of sections and keys are the files' own, whatever the widgets
// that show the values are called.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FileContents.h"
#include "ToolWindowFixture.h"
#include "model/RelaySettings.h"
#include "pages/CommonPage.h"
#include "pages/RelayPage.h"
#include "shell/ConnectDialog.h"
#include "shell/FormsController.h"
#include "shell/MainWindow.h"
#include "widgets/StoredControls.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = TARNEL_SETTINGS_FIXTURES;
// Where the fixture's current.ini says the pages came from; the file must be there for the tool to
// keep naming it.
const fs::path kPagesFolder = "/tmp/tarnel-before-names";

class SettingsRoundTripTest : public ToolWindowTest {
  protected:
    // The pages hold the fixture's values: every page has some that no default has.
    void ExpectFixturePages() const {
        EXPECT_EQ(m_controller->CommonPage()->Settings().ObjectNumber, "42");
        for (int n = 1; n <= 5; ++n) {
            const TRelayPage& page = *m_controller->RelayPage(n);
            SCOPED_TRACE(n);
            EXPECT_EQ(page.Settings().Duration, 10 * n + 3);
            // The first zone of the first row, as the grid shows it and a screen reader reads it.
            EXPECT_EQ(page.ZoneGrid->OnCellValue(1, 1),
                      QString::fromStdString(ReactionName((n + 0) % 5)));
            EXPECT_EQ(page.Settings().Partition(peArm, 2), (n + 2) % 5);
            EXPECT_EQ(page.Settings().NoOf(rcFire), (n + 5) % 5);
        }
    }
};

}  // namespace

TEST_F(SettingsRoundTripTest, CurrentIniIsTakenWholeAndWrittenBackUnchanged) {
    fs::create_directories(kPagesFolder);
    fs::copy_file(kFixtures / "settings.ini", kPagesFolder / "settings.ini",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(kFixtures / "current.ini", Settings());
    Start();
    ExpectFixturePages();
    EXPECT_EQ(m_main->FileFolder(), QStringLiteral("/usr/share"));
    EXPECT_EQ(m_controller->PagesFileName(), (kPagesFolder / "settings.ini").string());
    ASSERT_EQ(m_controller->RecentFiles().size(), 4U);
    EXPECT_EQ(m_controller->RecentFiles().front(), (kPagesFolder / "settings.ini").string());
    EXPECT_EQ(m_controller->BackupFolder(), fs::path("/home/installer/копии"));

    // The connect dialog takes its port, number and master key from the file, and a cancelled
    // dialog stores them again.
    m_answers.ListPorts = [] {
        std::vector<TSerialPortInfo> ports(2);
        ports[0].Name = "ttyS0";
        ports[1].Name = "ttyUSB0";
        ports[1].IsUsb = true;
        ports[1].Product = "FT232R USB UART";
        return ports;
    };
    std::string port;
    std::string number;
    QString masterKey;
    m_answers.RunConnectDialog = [&](TConnectDialog& dialog) {
        port = dialog.PortName();
        number = dialog.ModuleNumberText();
        masterKey = dialog.MasterKeyEdit->Text();
        return false;
    };
    m_controller->Connect();
    EXPECT_EQ(port, "ttyS0");
    EXPECT_EQ(number, "23");
    EXPECT_EQ(masterKey, "1234");

    Stop();
    EXPECT_EQ(FileContents(Settings()), FileContents(kFixtures / "current.ini"));
    fs::remove_all(kPagesFolder);
}

TEST_F(SettingsRoundTripTest, ASettingsFileIsLoadedAndSavedBackUnchanged) {
    Start();
    const fs::path loaded = m_dir / "loaded.ini";
    const fs::path saved = m_dir / "saved.ini";
    fs::copy_file(kFixtures / "settings.ini", loaded);
    m_controller->LoadFromFile(loaded.string());
    ExpectFixturePages();
    m_controller->SaveToFile(saved.string());
    EXPECT_EQ(FileContents(saved), FileContents(kFixtures / "settings.ini"));
}
