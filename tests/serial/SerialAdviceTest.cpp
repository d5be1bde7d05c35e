// Advice for failed opens, one row per reason, on device, process, lock and port trees made here.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "serial/SerialAdvice.h"
#include "serial/SerialErr.h"

namespace {

namespace fs = std::filesystem;

// A small copy of the parts of a system that the advice reads: /dev, /proc, the lock folder,
// sysfs and udev's rule folders, in a folder of the test's own.
class TFakeSystem {
  public:
    TFakeSystem() {
        char pattern[] = "/tmp/tarnel-advice-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        Roots = TSystemRoots::Under(m_root.string());
        for (const std::string& folder :
             {Roots.DevDir, Roots.ProcDir, Roots.LockDir, Roots.TtyClassDir, Roots.UsbDevicesDir})
            fs::create_directories(folder);
        for (const std::string& folder : Roots.UdevRulesDirs)
            fs::create_directories(folder);
    }
    TFakeSystem(const TFakeSystem&) = delete;
    TFakeSystem& operator=(const TFakeSystem&) = delete;
    ~TFakeSystem() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::string Device(const std::string& name) {
        const fs::path path = fs::path(Roots.DevDir) / name;
        std::ofstream(path).put('\n');
        return path.string();
    }
    void Port(const std::string& name) {
        fs::create_directories(fs::path(Roots.TtyClassDir) / name / "device");
    }
    // A USB adapter with its device in sysfs and, unless something took it, its port.
    void UsbAdapter(const std::string& bus, const std::string& vendor, const std::string& product,
                    const std::string& port) {
        const fs::path device = m_root / "sys/devices/usb1" / bus;
        fs::create_directories(device / (bus + ":1.0"));
        std::ofstream(device / "idVendor") << vendor << "\n";
        std::ofstream(device / "idProduct") << product << "\n";
        fs::create_directory_symlink(device, fs::path(Roots.UsbDevicesDir) / bus);
        if (port.empty())
            return;
        fs::create_directories(device / (bus + ":1.0") / port);
        fs::create_directories(fs::path(Roots.TtyClassDir) / port);
        fs::create_directory_symlink(device / (bus + ":1.0") / port,
                                     fs::path(Roots.TtyClassDir) / port / "device");
    }
    // A rules file in one of udev's folders: 0 the administrator's, 3 the packages'.
    std::string Rules(int folder, const std::string& name, const std::string& text) {
        const fs::path file = fs::path(Roots.UdevRulesDirs.at(folder)) / name;
        std::ofstream(file) << text;
        return file.string();
    }
    void MaskRules(const std::string& name) {
        fs::create_symlink("/dev/null", fs::path(Roots.LocalRulesDir()) / name);
    }
    void Process(long pid, const std::string& program) {
        const fs::path dir = fs::path(Roots.ProcDir) / std::to_string(pid);
        fs::create_directories(dir / "fd");
        std::ofstream(dir / "comm") << program << "\n";
    }
    void OpenFile(long pid, int fd, const std::string& target) {
        fs::create_symlink(
            target, fs::path(Roots.ProcDir) / std::to_string(pid) / "fd" / std::to_string(fd));
    }
    void LockFile(const std::string& deviceName, long pid) {
        char line[16];
        std::snprintf(line, sizeof line, "%10ld\n", pid);
        std::ofstream(fs::path(Roots.LockDir) / ("LCK.." + deviceName)) << line;
    }
    void NoPorts() { Roots.TtyClassDir = (m_root / "no-ports").string(); }

    TSystemRoots Roots;

  private:
    fs::path m_root;
};

// The group the device file ends up in: dialout where the test may give it away, else ours.
std::string GroupOf(const std::string& path) {
    if (::geteuid() == 0) {
        if (const group* dialout = ::getgrnam("dialout")) [[maybe_unused]]
            const int changed = ::chown(path.c_str(), 0, dialout->gr_gid);
    }
    struct stat device {};
    ::stat(path.c_str(), &device);
    const group* owner = ::getgrgid(device.st_gid);
    return owner ? owner->gr_name : "";
}

std::string Advice(const std::string& port, int osError, const TSystemRoots& roots) {
    return OpenFailureAdvice(port, EDeviceError(CannotOpenDeviceMessage(port), 65535, osError),
                             roots);
}

TEST(OpenFailureAdviceTest, EachReasonGetsItsSentence) {
    TFakeSystem system;
    const std::string usb0 = system.Device("ttyUSB0");
    const std::string group = GroupOf(usb0);
    ASSERT_FALSE(group.empty());
    system.Device("ttyUSB1");
    system.Device("ttyACM0");
    system.Device("notatty");
    system.Port("ttyS0");
    system.Port("ttyUSB0");
    system.Process(4242, "minicom");
    system.OpenFile(4242, 3, usb0);
    system.Process(5151, "picocom");
    system.LockFile("ttyUSB1", 5151);
    // A lock file that names a process /proc does not show.
    system.LockFile("ttyACM0", 999999);

    const std::string busyFix = ": закройте её и подключитесь снова.";
    const std::string permission = "Нет прав на порт ttyUSB0: он доступен группе " + group +
                                   " — выполните «sudo usermod -aG " + group +
                                   " $USER» и войдите в систему заново.";
    const struct {
        const char* Name;
        std::string Port;
        int OsError;
        std::string Expected;
    } cases[] = {
        {"no permission names the device's group and the command", "ttyUSB0", EACCES, permission},
        {"an operation not permitted is the same", "ttyUSB0", EPERM, permission},
        {"busy: the process that has the device open", "ttyUSB0", EBUSY,
         "Порт ttyUSB0 занят программой minicom (процесс 4242)" + busyFix},
        {"busy by flock: the process in the lock file", "ttyUSB1", EWOULDBLOCK,
         "Порт ttyUSB1 занят программой picocom (процесс 5151)" + busyFix},
        {"busy with no process shown", "ttyS0", EBUSY,
         "Порт ttyS0 занят другой программой" + busyFix},
        {"a lock file of a process that has ended, which this user may not remove", "ttyACM0",
         EBUSY,
         "Порт ttyACM0 закрыт файлом блокировки " + system.Roots.LockDir +
             "/LCK..ttyACM0, оставшимся от завершённой программы (процесс 999999), а удалить его "
             "у вас нет прав: выполните «sudo rm " +
             system.Roots.LockDir + "/LCK..ttyACM0» и подключитесь снова."},
        {"an absolute path is used as it stands", usb0, EAGAIN,
         "Порт " + usb0 + " занят программой minicom (процесс 4242)" + busyFix},
        {"not found lists the ports that are present", "ttyUSB9", ENOENT,
         "Порт ttyUSB9 не найден: проверьте кабель или выберите один из имеющихся портов: ttyS0, "
         "ttyUSB0."},
        {"a vanished device is not found either", "ttyUSB9", ENODEV,
         "Порт ttyUSB9 не найден: проверьте кабель или выберите один из имеющихся портов: ttyS0, "
         "ttyUSB0."},
        {"not a serial device", "notatty", ENOTTY,
         "Устройство notatty не является последовательным портом: выберите порт вида ttyUSB0 или "
         "ttyS0."},
        {"any other error has no advice", "ttyUSB0", EIO, ""},
        {"no OS error has no advice", "ttyUSB0", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Advice(c.Port, c.OsError, system.Roots), c.Expected) << c.Name;
}

// brltty's udev rules claim some common adapters as braille displays and take their port away;
// ModemManager opens new ports to look for a modem. The advice names which, and the fix.
TEST(OpenFailureAdviceTest, TheDesktopsPortGrabbersAreNamedWithTheirFix) {
    const std::string brlttyLine =
        "ENV{PRODUCT}==\"1a86/7523/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"bm\", "
        "GOTO=\"brltty_usb_run\"\n";
    enum TGrabber { kNone, kBrlttyRule, kBrlttyMasked, kBrlttyCommented, kBrlttyLocalCopy };
    const struct {
        const char* Name;
        TGrabber Brltty;
        // The CH340 keeps its port; otherwise brltty took it and ttyUSB0 is gone.
        bool PortPresent;
        int OsError;
        bool ModemManagerRuns;
        bool ModemManagerHolds;
        bool IgnoreRule;
        std::vector<std::string> Says;
    } cases[] = {
        {"brltty took the adapter: its rule is masked in the administrator's folder",
         kBrlttyRule,
         false,
         ENOENT,
         false,
         false,
         false,
         {"Порт ttyUSB0 не найден: USB-адаптер 1a86:7523 забирает себе brltty",
          "@/usr/lib/udev/rules.d/85-brltty.rules, строка 3",
          "«sudo ln -s /dev/null @/etc/udev/rules.d/85-brltty.rules»",
          "«sudo udevadm control --reload» и переподключите адаптер", "«sudo apt remove brltty»"}},
        {"a vanished device is the same",
         kBrlttyRule,
         false,
         ENODEV,
         false,
         false,
         false,
         {"забирает себе brltty"}},
        {"a masked rule takes nothing",
         kBrlttyMasked,
         false,
         ENOENT,
         false,
         false,
         false,
         {"Порт ttyUSB0 не найден: проверьте кабель"}},
        {"a commented-out line takes nothing",
         kBrlttyCommented,
         false,
         ENOENT,
         false,
         false,
         false,
         {"Порт ttyUSB0 не найден: проверьте кабель"}},
        {"the administrator's own copy of the rules has its line commented out",
         kBrlttyLocalCopy,
         false,
         ENOENT,
         false,
         false,
         false,
         {"@/etc/udev/rules.d/85-brltty.rules, строка 3",
          "закомментируйте строку 3 файла @/etc/udev/rules.d/85-brltty.rules"}},
        {"busy with brltty's rule on the adapter",
         kBrlttyRule,
         true,
         EBUSY,
         false,
         false,
         false,
         {"Порт ttyUSB0 занят: USB-адаптер 1a86:7523 забирает себе brltty"}},
        {"ModemManager has the port open",
         kNone,
         true,
         EBUSY,
         true,
         true,
         false,
         {"Порт ttyUSB0 занят: его держит ModemManager (процесс 812)",
          "SUBSYSTEMS==\"usb\", ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"7523\", "
          "ENV{ID_MM_DEVICE_IGNORE}=\"1\"",
          "| sudo tee -a @/etc/udev/rules.d/99-tarnel-mm-ignore.rules»",
          "«sudo udevadm control --reload» и переподключите адаптер"}},
        {"ModemManager runs, and this user cannot see what it has open",
         kNone,
         true,
         EAGAIN,
         true,
         false,
         false,
         {"Порт ttyUSB0 занят другой программой — возможно, ModemManager (процесс 812)",
          "ENV{ID_MM_DEVICE_IGNORE}=\"1\""}},
        {"ModemManager runs but a rule keeps it away",
         kNone,
         true,
         EBUSY,
         true,
         false,
         true,
         {"Порт ttyUSB0 занят другой программой: закройте её и подключитесь снова."}},
    };
    for (const auto& c : cases) {
        TFakeSystem system;
        const std::string root = system.Roots.DevDir.substr(0, system.Roots.DevDir.size() - 4);
        system.UsbAdapter("1-1", "1a86", "7523", c.PortPresent ? "ttyUSB0" : "");
        if (c.PortPresent)
            system.Device("ttyUSB0");
        system.Port("ttyS0");
        if (c.Brltty != kNone) {
            const std::string line = c.Brltty == kBrlttyCommented ? "# " + brlttyLine : brlttyLine;
            system.Rules(c.Brltty == kBrlttyLocalCopy ? 0 : 3, "85-brltty.rules",
                         "# Device: 1A86:7523\n# Baum [NLS eReader Zoomax]\n" + line);
        }
        if (c.Brltty == kBrlttyMasked)
            system.MaskRules("85-brltty.rules");
        if (c.ModemManagerRuns)
            system.Process(812, "ModemManager");
        if (c.ModemManagerHolds)
            system.OpenFile(812, 9, system.Roots.DevDir + "/ttyUSB0");
        if (c.IgnoreRule) {
            system.Rules(0, "99-tarnel-mm-ignore.rules",
                         "SUBSYSTEMS==\"usb\", ATTRS{idVendor}==\"1a86\", "
                         "ATTRS{idProduct}==\"7523\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n");
        }
        const std::string advice = Advice("ttyUSB0", c.OsError, system.Roots);
        for (std::string part : c.Says) {
            if (const auto at = part.find('@'); at != std::string::npos)
                part.replace(at, 1, root);
            EXPECT_NE(advice.find(part), std::string::npos)
                << c.Name << "\n  wants: " << part << "\n  advice: " << advice;
        }
    }
}

TEST(OpenFailureAdviceTest, NotFoundWithNoPortPresentSaysSo) {
    TFakeSystem system;
    system.NoPorts();
    for (int osError : {ENOENT, ENXIO}) {
        EXPECT_EQ(Advice("ttyUSB0", osError, system.Roots),
                  "Порт ttyUSB0 не найден, и последовательных портов в системе нет: проверьте, "
                  "подключён ли кабель.")
            << osError;
    }
}

TEST(OpenFailureAdviceTest, ADeviceOfRootsGroupAsksForTheAdministrator) {
    TFakeSystem system;
    const std::string device = system.Device("ttyS4");
    // The tests run as root, who may give a file to root's group.
    ASSERT_EQ(::chown(device.c_str(), 0, 0), 0);
    EXPECT_EQ(Advice("ttyS4", EACCES, system.Roots),
              "Нет прав на порт ttyS4: попросите администратора открыть вам доступ к устройству " +
                  device + ".");
}

TEST(OpenFailureAdviceTest, DeviceErrorsKeepTheirOsError) {
    EXPECT_EQ(EDeviceError("Device not opened.", 1).OsError(), 0);
    EXPECT_EQ(EDeviceError("Cannot open device ttyS0", 65535, ENOENT).OsError(), ENOENT);
}

}  // namespace
