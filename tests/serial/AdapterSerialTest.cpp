// The serial number of the adapter behind a port, however the port is named, on a fake system
// tree made by the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "serial/AdapterSerial.h"

namespace fs = std::filesystem;

namespace {

class AdapterSerialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() / ("tarnel-adapter-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "dev" / "serial" / "by-id");
    }
    void TearDown() override { fs::remove_all(m_root); }

    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text << "\n";
    }
    // A USB device of the fake device tree, with a serial number when one is given.
    fs::path UsbDevice(const std::string& path, const std::string& serial) {
        const fs::path dir = m_root / "sys" / "devices" / path;
        Write(dir / "idVendor", "0403");
        Write(dir / "idProduct", "6001");
        if (!serial.empty()) {
            Write(dir / "serial", serial);
        }
        return dir;
    }
    // The port's device file and its tty class entry, whose device link points at `device`.
    void Port(const std::string& name, const fs::path& device) {
        fs::create_directories(device);
        Write(m_root / "dev" / name, "");
        const fs::path entry = m_root / "sys" / "class" / "tty" / name;
        fs::create_directories(entry);
        fs::create_directory_symlink(device, entry / "device");
    }

    fs::path m_root;
};

TEST_F(AdapterSerialTest, TheSerialNumberOfTheUsbDeviceBehindThePortWhateverItsName) {
    // An FTDI-like adapter: the port sits below the interface, below the USB device.
    Port("ttyUSB0", UsbDevice("usb1/1-1", "A50285BI") / "1-1:1.0" / "ttyUSB0");
    fs::create_symlink("../../ttyUSB0",
                       m_root / "dev" / "serial" / "by-id" / "usb-FTDI_FT232R-if00-port0");
    // A CDC-ACM device: the port's device is the interface itself.
    Port("ttyACM0", UsbDevice("usb1/1-2", "8503930313735") / "1-2:1.0");
    // An adapter that has no serial number, and a UART on the board.
    Port("ttyUSB1", UsbDevice("usb1/1-3", "") / "1-3:1.0" / "ttyUSB1");
    Port("ttyS0", m_root / "sys" / "devices" / "platform" / "serial8250" / "tty" / "ttyS0");

    const std::string byId =
        (m_root / "dev" / "serial" / "by-id" / "usb-FTDI_FT232R-if00-port0").string();
    const struct {
        std::string Port;
        const char* Serial;
    } cases[] = {
        {"ttyUSB0", "A50285BI"},
        {(m_root / "dev" / "ttyUSB0").string(), "A50285BI"},
        {byId, "A50285BI"},
        {"ttyACM0", "8503930313735"},
        {"ttyUSB1", ""},
        {"ttyS0", ""},
        {"ttyUSB7", ""},
        {"/dev/pts/3", ""},
        {"", ""},
    };
    const TSystemRoots roots = TSystemRoots::Under(m_root.string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Port);
        EXPECT_EQ(AdapterSerialNumber(c.Port, roots), c.Serial);
    }
}

}  // namespace
