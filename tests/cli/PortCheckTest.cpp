// tarnel-cli check-port on systems made in a folder of the test's own: each row a system, the
// exit status and what the report must say; the permission case runs as a user without rights.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakeSerialOs.h"
#include "Unprivileged.h"
#include "cli/CliOptions.h"
#include "cli/PortCheck.h"

namespace {

namespace fs = std::filesystem;

// The parts of a system that the check reads: /dev, /proc, the lock folder, sysfs and udev's
// rule folders.
class TFakeSystem {
  public:
    TFakeSystem() {
        char pattern[] = "/tmp/tarnel-check-port-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        Roots = TSystemRoots::Under(m_root.string());
        for (const std::string& folder :
             {Roots.DevDir, Roots.ProcDir, Roots.LockDir, Roots.TtyClassDir, Roots.UsbDevicesDir,
              Roots.UsbSerialDevicesDir}) {
            fs::create_directories(folder);
        }
        for (const std::string& folder : Roots.UdevRulesDirs)
            fs::create_directories(folder);
    }
    TFakeSystem(const TFakeSystem&) = delete;
    TFakeSystem& operator=(const TFakeSystem&) = delete;
    ~TFakeSystem() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    const fs::path& Root() const { return m_root; }

    std::string Device(const std::string& name) {
        const fs::path path = fs::path(Roots.DevDir) / name;
        std::ofstream(path).put('\n');
        return path.string();
    }
    // A board's own port with its driver.
    void BoardPort(const std::string& name) {
        const fs::path device = m_root / "sys/devices/platform/serial8250/tty" / name;
        fs::create_directories(device);
        fs::create_directories(fs::path(Roots.TtyClassDir) / name);
        fs::create_directory_symlink(device, fs::path(Roots.TtyClassDir) / name / "device");
        Driver(device, "serial8250");
    }
    // A USB adapter with its device in sysfs and, unless something took it, its port and that
    // port's driver.
    void UsbAdapter(const std::string& vendor, const std::string& product,
                    const std::string& productName, const std::string& port,
                    const std::string& driver) {
        const fs::path device = m_root / "sys/devices/usb1/1-1";
        const fs::path interface = device / "1-1:1.0";
        fs::create_directories(interface);
        std::ofstream(device / "idVendor") << vendor << "\n";
        std::ofstream(device / "idProduct") << product << "\n";
        std::ofstream(device / "product") << productName << "\n";
        fs::create_directory_symlink(device, fs::path(Roots.UsbDevicesDir) / "1-1");
        if (port.empty())
            return;
        fs::create_directories(interface / port);
        fs::create_directories(fs::path(Roots.TtyClassDir) / port);
        fs::create_directory_symlink(interface / port,
                                     fs::path(Roots.TtyClassDir) / port / "device");
        Driver(interface / port, driver);
    }
    void LatencyTimer(const std::string& port, int ms) {
        fs::create_directories(fs::path(Roots.UsbSerialDevicesDir) / port);
        std::ofstream(fs::path(Roots.UsbSerialDevicesDir) / port / "latency_timer") << ms << "\n";
    }
    // A rules file in one of udev's folders: 0 the administrator's, 3 the packages'.
    void Rules(int folder, const std::string& name, const std::string& text) {
        std::ofstream(fs::path(Roots.UdevRulesDirs.at(folder)) / name) << text;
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
    std::string LockFile(const std::string& deviceName, long pid) {
        char line[16];
        std::snprintf(line, sizeof line, "%10ld\n", pid);
        const fs::path file = fs::path(Roots.LockDir) / ("LCK.." + deviceName);
        std::ofstream(file) << line;
        return file.string();
    }

    TSystemRoots Roots;

  private:
    void Driver(const fs::path& device, const std::string& name) {
        const fs::path driver = m_root / "sys/bus/drivers" / name;
        fs::create_directories(driver);
        fs::create_directory_symlink(driver, device / "driver");
    }

    fs::path m_root;
};

// The id of a process that has ended and been reaped.
pid_t DeadPid() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

struct TRun {
    int Status = -1;
    std::string Report;
};

TRun CheckPort(const std::string& port, const TPortCheckSetup& setup) {
    TCliOptions options;
    options.Command = "check-port";
    options.Port = port;
    TRun run;
    run.Status = RunCheckPort(
        options, [&](const std::string& text) { run.Report += text; }, setup);
    return run;
}

// Each part must be in the report; "@" stands for the fake system's root folder.
void ExpectSays(const std::string& report, std::vector<std::string> parts, const fs::path& root,
                const std::string& name) {
    for (std::string& part : parts) {
        for (std::size_t at; (at = part.find('@')) != std::string::npos;)
            part.replace(at, 1, root.string());
        EXPECT_NE(report.find(part), std::string::npos)
            << name << "\n  wants: " << part << "\n  report:\n"
            << report;
    }
}

const char kBrlttyLine[] =
    "ENV{PRODUCT}==\"1a86/7523/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"bm\", GOTO=\"brltty_usb_run\"\n";
const char kIgnoreCh340[] =
    "SUBSYSTEMS==\"usb\", ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"7523\", "
    "ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n";

enum class TAdapter { Ftdi, Ch340, Ch340Taken, None };
enum class TLock { None, Live, Dead };

TEST(PortCheckTest, EachSystemGetsItsFindingsAndStatus) {
    const pid_t dead = DeadPid();
    const std::string me = std::to_string(::getpid());
    const struct {
        const char* Name;
        TAdapter Adapter;
        bool BrlttyRule;
        bool BrlttyMasked;
        bool ModemManagerRuns;
        bool ModemManagerHolds;
        bool IgnoreRule;
        TLock Lock;
        // Another program has the device open.
        bool Picocom;
        // How the driver answers the low-latency request: "" offers it, else the call that
        // fails and its errno.
        const char* Refuses;
        int Errno;
        bool OpenFails;
        int Status;
        std::vector<std::string> Says;
        std::vector<std::string> NeverSays;
    } cases[] = {
        {"an FTDI adapter with nothing in the way",
         TAdapter::Ftdi,
         false,
         false,
         false,
         false,
         false,
         TLock::None,
         false,
         "",
         0,
         false,
         0,
         {"Проверка порта ttyUSB0\n",
          "[ок] Устройство @/dev/ttyUSB0: USB-адаптер 0403:6001 «FT232R USB UART», драйвер "
          "ftdi_sio.\n",
          "[ок] Права на чтение и запись @/dev/ttyUSB0 у вас есть.\n",
          "[ок] Файла блокировки @/run/lock/LCK..ttyUSB0 нет",
          "[ок] Устройство не открыто другими программами",
          "[ок] Служба поиска модемов ModemManager не запущена.\n", "[ок] Порт открывается.\n",
          "[ок] Режим малой задержки драйвер включает: программа включает его при подключении и "
          "выключает при отключении (сейчас таймер задержки FTDI — 16 мс, на время работы — 1 "
          "мс).\n",
          "\nРаботе с портом ничего не мешает.\n"},
         {"[мешает]", "[заметка]"}},
        {"brltty took the adapter: the device is missing",
         TAdapter::Ch340Taken,
         true,
         false,
         false,
         false,
         false,
         TLock::None,
         false,
         "",
         0,
         false,
         1,
         {"[мешает] Устройства @/dev/ttyUSB0 нет: USB-адаптер 1a86:7523 подключён, но порта у "
          "него нет — его забирает себе brltty",
          "по правилу @/usr/lib/udev/rules.d/85-brltty.rules, строка 1.\n",
          "    Что сделать: отключите правило brltty: «sudo ln -s /dev/null "
          "@/etc/udev/rules.d/85-brltty.rules», затем выполните «sudo udevadm control --reload» "
          "и переподключите адаптер; или удалите brltty",
          "Работе с портом мешает то, что помечено [мешает]."},
         {"Порт открывается", "[ок]"}},
        {"a missing device that nothing took names the ports there are",
         TAdapter::None,
         false,
         false,
         false,
         false,
         false,
         TLock::None,
         false,
         "",
         0,
         false,
         1,
         {"[мешает] Устройства @/dev/ttyUSB0 нет.\n",
          "Что сделать: проверьте кабель или выберите один из имеющихся портов: ttyS0."},
         {"brltty"}},
        {"brltty's rule names a present adapter",
         TAdapter::Ch340,
         true,
         false,
         false,
         false,
         false,
         TLock::None,
         false,
         "GetLowLatency",
         ENOTTY,
         false,
         0,
         {"[заметка] Правило brltty @/usr/lib/udev/rules.d/85-brltty.rules (строка 1) считает "
          "адаптер 1a86:7523 брайлевским дисплеем: brltty может забрать порт",
          "«sudo ln -s /dev/null @/etc/udev/rules.d/85-brltty.rules»", "[ок] Порт открывается.\n",
          "[заметка] Драйвер не поддерживает режим малой задержки (ENOTTY); таймера задержки, "
          "как у адаптеров FTDI, у этого порта нет.\n"},
         {"[мешает]"}},
        {"brltty's rule masked by the administrator",
         TAdapter::Ch340,
         true,
         true,
         false,
         false,
         false,
         TLock::None,
         false,
         "",
         0,
         false,
         0,
         {"[ок] Правил brltty для адаптера 1a86:7523 нет.\n"},
         {"[заметка]"}},
        {"ModemManager runs",
         TAdapter::Ch340,
         false,
         false,
         true,
         false,
         false,
         TLock::None,
         false,
         "",
         0,
         false,
         0,
         {"[заметка] Служба поиска модемов ModemManager запущена (процесс 812): она может "
          "открыть порт",
          "    Что сделать: исключите порт из его проверок строкой SUBSYSTEMS==\"usb\", "
          "ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"7523\", ENV{ID_MM_DEVICE_IGNORE}=\"1\" "
          "в файле @/etc/udev/rules.d/99-tarnel-mm-ignore.rules",
          "[ок] Порт открывается.\n"},
         {"[мешает]"}},
        {"ModemManager runs but a rule keeps it away",
         TAdapter::Ch340,
         false,
         false,
         true,
         false,
         true,
         TLock::None,
         false,
         "",
         0,
         false,
         0,
         {"[ок] Служба поиска модемов ModemManager запущена (процесс 812), но порт исключён из "
          "её проверок правилом @/etc/udev/rules.d/99-tarnel-mm-ignore.rules, строка 1.\n"},
         {"[заметка]", "[мешает]"}},
        {"ModemManager has the device open",
         TAdapter::Ch340,
         false,
         false,
         true,
         true,
         false,
         TLock::None,
         false,
         "",
         0,
         false,
         1,
         {"[мешает] Устройство открыто службой поиска модемов ModemManager (процесс 812).\n",
          "99-tarnel-mm-ignore.rules",
          "[заметка] Открыть порт не пробовали: сначала устраните то, что мешает.\n"},
         {"Порт открывается", "ModemManager запущена"}},
        {"another program has the device open",
         TAdapter::Ch340,
         false,
         false,
         false,
         false,
         false,
         TLock::None,
         true,
         "",
         0,
         false,
         1,
         {"[мешает] Устройство открыто программой picocom (процесс 4242).\n",
          "    Что сделать: закройте её.\n"},
         {"Порт открывается"}},
        {"a live program's lock file",
         TAdapter::Ch340,
         false,
         false,
         false,
         false,
         false,
         TLock::Live,
         false,
         "",
         0,
         false,
         1,
         {"[мешает] Порт занят: файл блокировки @/run/lock/LCK..ttyUSB0 держит программа "
          "minicom (процесс " +
              me + ").\n",
          "«kill " + me + "»"},
         {"Порт открывается", "[ок] Устройство не открыто"}},
        {"an ended program's lock file, which the program replaces",
         TAdapter::Ch340,
         false,
         false,
         false,
         false,
         false,
         TLock::Dead,
         false,
         "",
         0,
         false,
         0,
         {"[заметка] Файл блокировки @/run/lock/LCK..ttyUSB0 остался от завершённой программы "
          "(процесс " +
              std::to_string(dead) + "); программа заменит его своим при подключении.\n",
          "[ок] Порт открывается.\n"},
         {"[мешает]"}},
        {"a port that does not open",
         TAdapter::Ch340,
         false,
         false,
         false,
         false,
         false,
         TLock::None,
         false,
         "",
         0,
         true,
         1,
         {"[мешает] Порт @/dev/ttyUSB0 не открывается: устройство пропало"},
         {"Порт открывается", "малой задержки"}},
        {"an FTDI driver that refuses the low-latency mode",
         TAdapter::Ftdi,
         false,
         false,
         false,
         false,
         false,
         TLock::None,
         false,
         "SetLowLatency",
         EPERM,
         false,
         0,
         {"[заметка] Драйвер не дал включить режим малой задержки (EPERM), а таймер задержки "
          "FTDI — 16 мс: ответы модуля могут приходить с задержкой до 16 мс.\n",
          "«echo 1 | sudo tee @/sys/bus/usb-serial/devices/ttyUSB0/latency_timer»",
          "ATTR{latency_timer}=\"1\"' | sudo tee @/etc/udev/rules.d/99-tarnel-ftdi-latency.rules»"},
         {"[мешает]"}},
    };
    for (const auto& c : cases) {
        TFakeSystem system;
        system.BoardPort("ttyS0");
        const std::string device = c.Adapter == TAdapter::Ch340Taken || c.Adapter == TAdapter::None
                                       ? ""
                                       : system.Device("ttyUSB0");
        switch (c.Adapter) {
            case TAdapter::Ftdi:
                system.UsbAdapter("0403", "6001", "FT232R USB UART", "ttyUSB0", "ftdi_sio");
                system.LatencyTimer("ttyUSB0", 16);
                break;
            case TAdapter::Ch340:
                system.UsbAdapter("1a86", "7523", "USB Serial", "ttyUSB0", "ch341-uart");
                break;
            case TAdapter::Ch340Taken:
                system.UsbAdapter("1a86", "7523", "USB Serial", "", "");
                break;
            case TAdapter::None:
                break;
        }
        if (c.BrlttyRule)
            system.Rules(3, "85-brltty.rules", kBrlttyLine);
        if (c.BrlttyMasked)
            system.MaskRules("85-brltty.rules");
        if (c.ModemManagerRuns)
            system.Process(812, "ModemManager");
        if (c.ModemManagerHolds)
            system.OpenFile(812, 7, device);
        if (c.IgnoreRule)
            system.Rules(0, "99-tarnel-mm-ignore.rules", kIgnoreCh340);
        if (c.Picocom) {
            system.Process(4242, "picocom");
            system.OpenFile(4242, 3, device);
        }
        if (c.Lock == TLock::Live) {
            system.Process(::getpid(), "minicom");
            system.LockFile("ttyUSB0", ::getpid());
        } else if (c.Lock == TLock::Dead) {
            system.LockFile("ttyUSB0", dead);
        }

        TPortCheckSetup setup;
        setup.Roots = system.Roots;
        bool opened = false;
        setup.MakeOs = [&]() -> std::unique_ptr<ISerialOs> {
            opened = true;
            auto os = std::make_unique<TFakeSerialOs>();
            if (c.OpenFails)
                os->Failing.insert("OpenDevice");
            os->Failing.insert(c.Refuses);
            os->FailErrno[c.Refuses] = c.Errno;
            return os;
        };
        const TRun run = CheckPort("ttyUSB0", setup);
        EXPECT_EQ(run.Status, c.Status) << c.Name << "\n" << run.Report;
        ExpectSays(run.Report, c.Says, system.Root(), c.Name);
        for (const std::string& part : c.NeverSays) {
            EXPECT_EQ(run.Report.find(part), std::string::npos)
                << c.Name << "\n  says: " << part << "\n  report:\n"
                << run.Report;
        }
        // The port is tried only when nothing found stands in the way.
        EXPECT_EQ(opened, c.Status == 0 || c.OpenFails) << c.Name;
    }
}

// A port this user may not open, and a lock file that an ended program of root's left in a
// folder where others may not remove it, as /run/lock is: both stand in the way, with their
// fixes, and the port is not tried.
TEST(PortCheckTest, ADeviceTheUserMayNotOpenNamesTheGroupAndTheFix) {
    TFakeSystem system;
    system.UsbAdapter("0403", "6001", "FT232R USB UART", "ttyUSB0", "ftdi_sio");
    const std::string device = system.Device("ttyUSB0");
    for (const auto& entry : fs::recursive_directory_iterator(system.Root())) {
        if (entry.is_directory() && !entry.is_symlink())
            fs::permissions(entry.path(), fs::perms(0755));
    }
    fs::permissions(system.Root(), fs::perms(0755));
    const bool root = ::geteuid() == 0;
    // As root the device goes to the serial group and the check runs as nobody; another user
    // checks a device that allows nobody anything.
    const group* serialGroup = ::getgrnam("dialout");
    ASSERT_EQ(::chmod(device.c_str(), root ? 0660 : 0), 0);
    if (root) {
        ASSERT_NE(serialGroup, nullptr) << "no dialout group";
        ASSERT_EQ(::chown(device.c_str(), 0, serialGroup->gr_gid), 0);
        ASSERT_EQ(::chmod(system.Roots.LockDir.c_str(), 01777), 0);
        system.LockFile("ttyUSB0", DeadPid());
    }
    TPortCheckSetup setup;
    setup.Roots = system.Roots;
    setup.MakeOs = [] { return std::unique_ptr<ISerialOs>(std::make_unique<TFakeSerialOs>()); };
    const std::string failure = AsUnprivilegedUser({}, [&]() -> std::string {
        const TRun run = CheckPort("ttyUSB0", setup);
        if (run.Status != 1)
            return "status " + std::to_string(run.Status) + "\n" + run.Report;
        std::vector<std::string> wanted{
            "[заметка] Открыть порт не пробовали: сначала устраните то, что мешает.\n"};
        if (root) {
            wanted.push_back("[мешает] Нет прав на " + device +
                             ": устройство доступно группе dialout, а пользователь nobody в неё "
                             "не входит.\n    Что сделать: «sudo usermod -aG dialout nobody», "
                             "затем выйдите из системы и войдите снова.\n");
            const std::string lock = system.Roots.LockDir + "/LCK..ttyUSB0";
            wanted.push_back("[мешает] Файл блокировки " + lock +
                             " остался от завершённой программы");
            wanted.push_back(", а удалить его у вас нет прав.\n    Что сделать: «sudo rm " + lock +
                             "».\n");
        } else {
            wanted.push_back("[мешает] Нет прав на " + device + ", хотя пользователь");
        }
        for (const std::string& part : wanted) {
            if (run.Report.find(part) == std::string::npos)
                return "no «" + part + "» in\n" + run.Report;
        }
        return "";
    });
    EXPECT_EQ(failure, "");
}

}  // namespace
