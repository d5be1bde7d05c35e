// The connect dialog: its port list, its key filters, the master key, its settings section and
// its keyboard order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ini/IniFile.h"
#include "shell/ConnectDialog.h"
#include "widgets/StoredControls.h"

namespace {

// Tests TConnectDialog against port lists built with Serial and Usb and against INI files written
// into a new temporary folder for each test. A test usually calls SetPorts first, then
// LoadFromIni, then reads the combo box, PortName, the number and the master key. Saving goes
// through SaveToIni and UpdateFile, and a second dialog loading the same file checks what comes
// back. ListPorts is swapped for a lambda to see the list read again, or kept, when the combo box
// drops down.
class ConnectDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp swaps the XXXXXX for a unique name in place and returns null on failure; the
        // ASSERT then ends SetUp before m_dir is set.
        char pattern[] = "/tmp/tarnel-connect-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    // Removes the folder with every file a test wrote into it.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Always writes the same current.ini and overwrites it, so a loop can give each case its own
    // section. Binary mode keeps the \r\n endings as written.
    std::string WriteFile(const std::string& text) {
        const std::string name = (m_dir / "current.ini").string();
        std::ofstream(name, std::ios::binary) << text;
        return name;
    }
    // The same path, with nothing written, for tests that start with no file at all.
    std::string FileName() const { return (m_dir / "current.ini").string(); }

    std::filesystem::path m_dir;
};

TSerialPortInfo Serial(const std::string& name) {
    TSerialPortInfo port;
    port.Name = name;
    return port;
}

TSerialPortInfo Usb(const std::string& name, const std::string& product,
                    const std::string& serialNumber) {
    TSerialPortInfo port = Serial(name);
    port.IsUsb = true;
    port.Product = product;
    port.SerialNumber = serialNumber;
    return port;
}

QStringList Items(const TConnectDialog& dialog) {
    QStringList items;
    for (int i = 0; i < dialog.PortBox->count(); ++i) {
        items << dialog.PortBox->itemText(i);
    }
    return items;
}

}  // namespace

// With no file, nothing is chosen, the number is 10 and the master key is 9618.
TEST_F(ConnectDialogTest, WithoutSettingsNoPortIsChosenAndTheNumberIsTen) {
    TConnectDialog dialog;
    dialog.SetPorts({Serial("ttyS0"), Usb("ttyUSB0", "FT232R USB UART", "A50285BI")});
    const TIniFile ini(FileName());
    dialog.LoadFromIni(ini);
    EXPECT_EQ(dialog.PortBox->currentIndex(), -1);
    EXPECT_EQ(dialog.PortBox->currentText(), "");
    EXPECT_EQ(dialog.PortName(), "");
    EXPECT_EQ(dialog.ObjectNumberEdit->text(), "10");
    EXPECT_EQ(dialog.MasterKeyEdit->Text(), "9618");
    // Its title bar names the program, never the executable's file name.
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Тарнел"));
}

TEST_F(ConnectDialogTest, PortsShowTheirAdapterUsbFirstInNaturalOrderAndStandForTheirDevice) {
    TConnectDialog dialog;
    dialog.SetPorts({Serial("ttyS10"), Serial("ttyS2"), Usb("ttyUSB10", "FT232R USB UART", "B1"),
                     Usb("ttyUSB2", "CP2102 USB to UART Bridge Controller", ""),
                     Usb("ttyACM0", "", "")});
    // USB adapters come first, then plain serial ports, each in natural order, so 2 comes before
    // 10. An item reads name — product (serial number), drops the parentheses when there is no
    // serial number, and is the bare name when there is no product.
    EXPECT_EQ(Items(dialog),
              (QStringList{"ttyACM0", "ttyUSB2 — CP2102 USB to UART Bridge Controller",
                           "ttyUSB10 — FT232R USB UART (B1)", "ttyS2", "ttyS10"}));

    dialog.PortBox->setCurrentIndex(2);
    EXPECT_EQ(dialog.PortName(), "ttyUSB10");
    {
        TIniFile ini(FileName());
        dialog.SaveToIni(ini);
        ini.UpdateFile();
    }
    // The file keeps the device name, never the text shown; the index stays where it was.
    const TIniFile ini(FileName());
    // The index written is the place in the sorted list (2), and next to it the device name; the
    // section's key order is checked too.
    EXPECT_EQ(ini.ReadString("FormConnect", "ComPorts", ""), "2");
    EXPECT_EQ(ini.ReadString("FormConnect", "ComPortName", ""), "ttyUSB10");
    EXPECT_EQ(ini.ReadSection("FormConnect"),
              (std::vector<std::string>{"ComPorts", "etObjN", "meMasterKey", "ComPortName"}));

    // The same port comes back chosen when the list has changed around it.
    TConnectDialog next;
    // Here ttyUSB10 sits at index 1, not 2, so the stored index alone would not find it; the name
    // does.
    next.SetPorts({Serial("ttyS2"), Usb("ttyUSB10", "FT232R USB UART", "B1")});
    next.LoadFromIni(ini);
    EXPECT_EQ(next.PortBox->currentText(), "ttyUSB10 — FT232R USB UART (B1)");
    EXPECT_EQ(next.PortName(), "ttyUSB10");
}

// What the dialog offers when it opens, for every way the saved port may relate to the ports
// that are present now: a port that is not there is never swapped silently for another one
// unless it is the only USB adapter.
TEST_F(ConnectDialogTest, TheSavedPortIsChosenOnlyWhenPresentOrElseTheOneUsbAdapter) {
    struct TCase {
        const char* section;
        std::vector<TSerialPortInfo> ports;
        const char* shown;
        const char* portName;
    };
    const TSerialPortInfo ftdi = Usb("ttyUSB0", "FT232R USB UART", "A50285BI");
    const TSerialPortInfo acm = Usb("ttyACM0", "", "");
    // Cases in order: a saved name that is present is chosen. An absent name with exactly one USB
    // adapter gives that adapter. With two USB adapters, or none, the saved name is kept as typed.
    // Index -1 keeps a path. A name under ComPorts is read as a name. A bare index picks nothing
    // among plain ports but still yields to a lone USB adapter.
    const TCase cases[] = {
        {"ComPorts=1\r\nComPortName=ttyS1",
         {Serial("ttyS0"), Serial("ttyS1"), ftdi},
         "ttyS1",
         "ttyS1"},
        {"ComPorts=0\r\nComPortName=COM3",
         {Serial("ttyS0"), ftdi},
         "ttyUSB0 — FT232R USB UART (A50285BI)",
         "ttyUSB0"},
        {"ComPorts=0\r\nComPortName=COM3", {Serial("ttyS0"), ftdi, acm}, "COM3", "COM3"},
        {"ComPorts=0\r\nComPortName=COM3", {Serial("ttyS0")}, "COM3", "COM3"},
        {"ComPorts=-1\r\nComPortName=/dev/pts/9", {Serial("ttyS0")}, "/dev/pts/9", "/dev/pts/9"},
        // A name put by hand under the index's key is taken as a name.
        {"ComPorts=COM3", {Serial("ttyS0")}, "COM3", "COM3"},
        {"ComPorts=ttyS1", {Serial("ttyS0"), Serial("ttyS1")}, "ttyS1", "ttyS1"},
        // An older file's bare index counted other ports: it chooses nothing by itself.
        {"ComPorts=2", {Serial("ttyS0"), Serial("ttyS1"), Serial("ttyS2")}, "", ""},
        {"ComPorts=1", {Serial("ttyS0"), ftdi}, "ttyUSB0 — FT232R USB UART (A50285BI)", "ttyUSB0"},
        // Nothing saved yet: the first connect chooses nothing.
        {"etObjN=5", {ftdi}, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.section);
        const std::string name = WriteFile(std::string("[FormConnect]\r\n") + c.section + "\r\n");
        TConnectDialog dialog;
        dialog.SetPorts(c.ports);
        dialog.LoadFromIni(TIniFile(name));
        EXPECT_EQ(dialog.PortBox->currentText().toStdString(), c.shown);
        EXPECT_EQ(dialog.PortName(), c.portName);
    }
}

TEST_F(ConnectDialogTest, ATypedPortNameOrPathIsUsedAndStored) {
    TConnectDialog dialog;
    dialog.SetPorts({Serial("ttyS0"), Usb("ttyUSB0", "FT232R USB UART", "A5")});
    // A typed path is stored with index -1, since no list item matches it.
    dialog.PortBox->setEditText("/dev/pts/9");
    EXPECT_EQ(dialog.PortName(), "/dev/pts/9");
    TIniFile ini(FileName());
    dialog.SaveToIni(ini);
    EXPECT_EQ(ini.ReadString("FormConnect", "ComPorts", ""), "-1");
    EXPECT_EQ(ini.ReadString("FormConnect", "ComPortName", ""), "/dev/pts/9");

    // An item's whole text, typed or pasted, still means that item's device.
    dialog.PortBox->setEditText(" ttyUSB0 — FT232R USB UART (A5) ");
    EXPECT_EQ(dialog.PortName(), "ttyUSB0");
}

TEST_F(ConnectDialogTest, TheListIsReadAgainEachTimeItDropsDown) {
    std::vector<TSerialPortInfo> present{Serial("ttyS0")};
    bool failing = false;
    TConnectDialog dialog;
    // The dialog calls ListPorts when the list drops down; the flag makes it throw to stand for a
    // failed read.
    dialog.ListPorts = [&] {
        if (failing) {
            throw std::runtime_error("EnumPorts failed.");
        }
        return present;
    };
    dialog.SetPorts(present);
    dialog.show();
    dialog.PortBox->setCurrentIndex(0);

    // An adapter plugged in while the dialog is open appears; the chosen port stays chosen.
    present.push_back(Usb("ttyUSB0", "FT232R USB UART", "A5"));
    // Showing the popup is what reads the list again; hiding it returns the box to its normal
    // state.
    dialog.PortBox->showPopup();
    dialog.PortBox->hidePopup();
    EXPECT_EQ(Items(dialog), (QStringList{"ttyUSB0 — FT232R USB UART (A5)", "ttyS0"}));
    EXPECT_EQ(dialog.PortName(), "ttyS0");

    // Typed text survives the new list as it was typed.
    dialog.PortBox->setEditText("/dev/pts/3");
    present.pop_back();
    dialog.PortBox->showPopup();
    dialog.PortBox->hidePopup();
    EXPECT_EQ(Items(dialog), QStringList{"ttyS0"});
    EXPECT_EQ(dialog.PortName(), "/dev/pts/3");

    // A list that cannot be read leaves the one shown.
    failing = true;
    dialog.PortBox->showPopup();
    dialog.PortBox->hidePopup();
    EXPECT_EQ(Items(dialog), QStringList{"ttyS0"});
}

TEST_F(ConnectDialogTest, TheModuleNumberTakesTwoDigitsAndNothingElse) {
    TConnectDialog dialog;
    dialog.show();
    dialog.ObjectNumberEdit->clear();
    dialog.ObjectNumberEdit->setFocus();
    // Only digits go in, and at most two, so "1a-2 3" leaves "12".
    QTest::keyClicks(dialog.ObjectNumberEdit, "1a-2 3");
    EXPECT_EQ(dialog.ObjectNumberEdit->text(), "12");
    QTest::keyClick(dialog.ObjectNumberEdit, Qt::Key_Backspace);
    EXPECT_EQ(dialog.ObjectNumberEdit->text(), "1");
}

TEST_F(ConnectDialogTest, TheMasterKeyAlwaysHoldsFourDigits) {
    struct TCase {
        const char* stored;
        const char* shown;
    };
    // Shorter keys are padded with leading zeros, a key with no digits becomes 0000, and a longer
    // one keeps its first four digits.
    const TCase cases[] = {
        {"0042", "0042"}, {"1234", "1234"}, {"abcd", "0000"},
        {"12", "0012"},   {"", "0000"},     {"98765", "9876"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string name =
            WriteFile(std::string("[FormConnect]\r\nmeMasterKey=") + c.stored + "\r\n");
        TConnectDialog dialog;
        const TIniFile ini(name);
        dialog.LoadFromIni(ini);
        EXPECT_EQ(dialog.MasterKeyEdit->Text().toStdString(), c.shown);
    }
}

TEST_F(ConnectDialogTest, StoredValuesComeBackOnTheNextConnect) {
    // The section and key names match whatever their case, and the line starting with ";" is
    // skipped.
    const std::string name =
        WriteFile("; written by hand\r\n[formconnect]\r\ncomportname=ttyUSB0\r\nETOBJN=7\r\n");
    TConnectDialog dialog;
    dialog.SetPorts({Usb("ttyUSB0", "", ""), Serial("ttyS0")});
    const TIniFile ini(name);
    dialog.LoadFromIni(ini);
    EXPECT_EQ(dialog.PortBox->currentText(), "ttyUSB0");
    EXPECT_EQ(dialog.ObjectNumberEdit->text(), "7");
    EXPECT_EQ(dialog.ModuleNumberText(), "7");
}

TEST_F(ConnectDialogTest, OpensInThePortBoxAndTabGoesPortNumberOkCancel) {
    TConnectDialog dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(dialog.PortBox->hasFocus());

    QPushButton* ok = dialog.DialogButtons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = dialog.DialogButtons->button(QDialogButtonBox::Cancel);
    EXPECT_EQ(cancel->text(), QString::fromUtf8("Отмена"));
    // The chain ends back at PortBox, so the last Tab checks that focus wraps round.
    const std::vector<QWidget*> chain = {dialog.PortBox, dialog.ObjectNumberEdit, ok, cancel,
                                         dialog.PortBox};
    for (std::size_t step = 1; step < chain.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(chain[step]->hasFocus()) << "Tab " << step;
    }
    // step-- > 0 tests before it decrements, so step runs from size-2 down to 0, and Shift+Tab
    // walks the chain back to its start.
    for (std::size_t step = chain.size() - 1; step-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_TRUE(chain[step]->hasFocus()) << "Shift+Tab to " << step;
    }
}

TEST_F(ConnectDialogTest, TheBoxesHaveTheirCaptionsAsNamesAndThePlugIsDrawnForTheScreen) {
    TConnectDialog dialog;
    EXPECT_EQ(dialog.PortBox->accessibleName(), QString::fromUtf8("Com-порт"));
    EXPECT_EQ(dialog.ObjectNumberEdit->accessibleName(), QString::fromUtf8("№ реле"));
    // The window has a fixed size. The plug picture's pixel ratio matches its label's, so it is
    // drawn at the screen's density while its logical size stays 41 by 38.
    EXPECT_EQ(dialog.size(), QSize(255, 234));
    const QPixmap plug = dialog.PlugPicture->pixmap();
    EXPECT_DOUBLE_EQ(plug.devicePixelRatio(), dialog.PlugPicture->devicePixelRatioF());
    EXPECT_EQ(plug.deviceIndependentSize().toSize(), QSize(41, 38));
}
