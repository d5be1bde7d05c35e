// Each step looks at one thing and adds its findings; the open comes last, because it would only
// fail with what an earlier step already said more exactly.
#include "serial/SerialPortCheck.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "serial/DeviceErrorText.h"
#include "serial/LowLatency.h"
#include "serial/PortGrabbers.h"
#include "serial/ProcessLookup.h"
#include "serial/SerialAdvice.h"
#include "serial/SerialDrv.h"
#include "serial/SerialEnum.h"
#include "serial/SerialErr.h"
#include "serial/SerialLock.h"
#include "serial/SerialPortInfo.h"

namespace {

namespace fs = std::filesystem;

constexpr TFindingSeverity kOk = TFindingSeverity::Ok;
constexpr TFindingSeverity kNote = TFindingSeverity::Note;
constexpr TFindingSeverity kProblem = TFindingSeverity::Problem;

const char kReload[] = "«sudo udevadm control --reload»";

std::string ProcessText(long pid) {
    return "процесс " + std::to_string(pid);
}

std::string UserName() {
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr ? user->pw_name : "$USER";
}

// Whether the user belongs to the group by /etc/group, whatever this session was started with.
bool IsMember(const std::string& user, const group& owner) {
    if (const passwd* entry = ::getpwnam(user.c_str()); entry && entry->pw_gid == owner.gr_gid)
        return true;
    for (char** member = owner.gr_mem; member != nullptr && *member != nullptr; ++member) {
        if (user == *member)
            return true;
    }
    return false;
}

bool SessionHasGroup(gid_t gid) {
    if (::getegid() == gid)
        return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(count, 0), gid) !=
           groups.begin() + std::max(count, 0);
}

// Whether this user could replace the file: the folder must take changes, and a sticky folder,
// as /run/lock is, lets only the file's or the folder's owner remove a file.
bool MayRemove(const std::string& file) {
    const std::string folder = fs::path(file).parent_path().string();
    struct stat dir {};
    struct stat entry {};
    if (::access(folder.c_str(), W_OK | X_OK) != 0 || ::stat(folder.c_str(), &dir) != 0 ||
        ::lstat(file.c_str(), &entry) != 0) {
        return false;
    }
    const uid_t me = ::geteuid();
    return !(dir.st_mode & S_ISVTX) || me == 0 || entry.st_uid == me || dir.st_uid == me;
}

std::optional<int> ReadNumber(const fs::path& file) {
    std::ifstream in(file);
    int value = 0;
    if (!(in >> value))
        return std::nullopt;
    return value;
}

std::string LatencyTimerFix(const fs::path& timerFile, const TSystemRoots& roots) {
    return "до переподключения адаптера — «echo 1 | sudo tee " + timerFile.string() +
           "»; насовсем — правилом udev: «echo 'ACTION==\"add\", SUBSYSTEM==\"usb-serial\", "
           "DRIVER==\"ftdi_sio\", ATTR{latency_timer}=\"1\"' | sudo tee " +
           roots.LocalRulesDir() + "/99-tarnel-ftdi-latency.rules», затем " + kReload +
           " и переподключите адаптер";
}

class TPortCheck {
  public:
    TPortCheck(const std::string& portName, const TPortCheckSetup& setup)
        : m_setup(setup),
          m_roots(setup.Roots),
          m_devicePath(SerialDevicePath(portName, setup.Roots.DevDir)),
          m_kernelName(PortKernelName(m_devicePath)),
          m_info(SerialPortInfoOf(m_kernelName, setup.Roots.TtyClassDir)),
          m_id(m_info.IsUsb ? TUsbId{m_info.VendorId, m_info.ProductId} : TUsbId{}) {}

    std::vector<TPortFinding> Run() {
        if (!CheckDevice())
            return m_findings;
        DescribeDriver();
        CheckPermission();
        CheckLockFile();
        CheckHolders();
        CheckBrltty();
        CheckModemManager();
        TryOpen();
        return m_findings;
    }

  private:
    void Add(TFindingSeverity severity, std::string text, std::string fix = {}) {
        m_findings.push_back({severity, std::move(text), std::move(fix)});
    }

    bool CheckDevice() {
        struct stat device {};
        if (::stat(m_devicePath.c_str(), &device) == 0)
            return true;
        const std::string missing = "Устройства " + m_devicePath + " нет";
        // An adapter that brltty took is still plugged in, as a USB device without a port.
        for (const TUsbId& id : UsbDevicesWithoutPort(m_roots)) {
            if (const auto rule = BrlttyRuleFor(id, m_roots)) {
                Add(kProblem,
                    missing + ": USB-адаптер " + id.Text() +
                        " подключён, но порта у него нет — его забирает себе brltty, программа "
                        "для брайлевских дисплеев" +
                        RunningText("brltty") + ", по правилу " + rule->File + ", строка " +
                        std::to_string(rule->Line) + ".",
                    BrlttyFix(*rule, m_roots));
                return false;
            }
        }
        std::vector<std::string> ports;
        try {
            EnumComPorts(ports, m_roots.TtyClassDir);
        } catch (const EDeviceError&) {
            // A system without the tty class lists no ports.
            ports.clear();
        }
        std::string list;
        for (const std::string& port : ports)
            list += (list.empty() ? "" : ", ") + port;
        Add(kProblem, missing + ".",
            ports.empty() ? "подключите адаптер: последовательных портов в системе нет"
                          : "проверьте кабель или выберите один из имеющихся портов: " + list);
        return false;
    }

    void DescribeDriver() {
        const std::string device = "Устройство " + m_devicePath;
        const std::string driver = m_info.Driver.empty() ? "" : ", драйвер " + m_info.Driver;
        if (m_info.IsUsb) {
            const std::string product =
                !m_info.Product.empty() ? m_info.Product : m_info.Manufacturer;
            Add(kOk, device + ": USB-адаптер " + m_id.Text() +
                         (product.empty() ? "" : " «" + product + "»") + driver + ".");
        } else if (!m_info.Driver.empty()) {
            Add(kOk, device + ": порт компьютера, не USB-адаптер" + driver + ".");
        } else {
            Add(kOk, device + " есть, но в " + m_roots.TtyClassDir +
                         " о нём сведений нет: это не USB-адаптер и не порт компьютера "
                         "(например, псевдотерминал).");
        }
    }

    void CheckPermission() {
        if (::access(m_devicePath.c_str(), R_OK | W_OK) == 0) {
            Add(kOk, "Права на чтение и запись " + m_devicePath + " у вас есть.");
            return;
        }
        const int error = errno;
        const std::string denied = "Нет прав на " + m_devicePath;
        struct stat device {};
        if ((error != EACCES && error != EPERM) || ::stat(m_devicePath.c_str(), &device) != 0) {
            Add(kProblem, "Не удалось проверить права на " + m_devicePath + ": " +
                              std::strerror(error) + ".");
            return;
        }
        const group* owner = ::getgrgid(device.st_gid);
        // Joining root's group is no advice to give; an administrator has to open the device up.
        if (owner == nullptr || device.st_gid == 0) {
            Add(kProblem, denied + ": устройство доступно только администратору.",
                "попросите администратора открыть вам доступ к " + m_devicePath);
            return;
        }
        const std::string group = owner->gr_name;
        const std::string user = UserName();
        if (!IsMember(user, *owner)) {
            Add(kProblem,
                denied + ": устройство доступно группе " + group + ", а пользователь " + user +
                    " в неё не входит.",
                "«sudo usermod -aG " + group + " " + user +
                    "», затем выйдите из системы и войдите снова");
        } else if (!SessionHasGroup(device.st_gid)) {
            Add(kProblem,
                denied + ": пользователь " + user + " уже в группе " + group +
                    ", но этот сеанс начат до того, как его туда добавили.",
                "выйдите из системы и войдите снова");
        } else {
            Add(kProblem,
                denied + ", хотя пользователь " + user + " в группе " + group +
                    ": у группы нет прав на чтение и запись устройства.",
                "попросите администратора дать группе " + group + " права на чтение и запись " +
                    m_devicePath);
        }
    }

    void CheckLockFile() {
        const std::string file = m_roots.LockDir + "/" + UucpLockName(m_devicePath, m_roots.DevDir);
        std::error_code error;
        if (!fs::exists(fs::symlink_status(file, error))) {
            Add(kOk, "Файла блокировки " + file +
                         " нет: порт не заняли программы, которые их "
                         "пишут.");
            return;
        }
        const pid_t owner = UucpLockOwner(file);
        if (owner > 0 && ProcessIsAlive(owner)) {
            m_lockOwner = owner;
            const auto program = ProgramOf(owner, m_roots);
            Add(kProblem,
                "Порт занят: файл блокировки " + file + " держит " +
                    (program ? "программа " + *program + " (" + ProcessText(owner) + ")"
                             : ProcessText(owner)) +
                    ".",
                "закройте эту программу (если она не отвечает — «kill " + std::to_string(owner) +
                    "»)");
            return;
        }
        const std::string stale =
            "Файл блокировки " + file +
            (owner > 0 ? " остался от завершённой программы (" + ProcessText(owner) + ")"
                       : " не называет ни одного процесса");
        if (MayRemove(file)) {
            Add(kNote, stale + "; программа заменит его своим при подключении.");
        } else {
            Add(kProblem, stale + ", а удалить его у вас нет прав.", "«sudo rm " + file + "»");
        }
    }

    void CheckHolders() {
        std::vector<TProcessInfo> holders = ProcessesHolding(m_devicePath, m_roots);
        // The lock file's owner has been named already.
        std::erase_if(holders, [&](const TProcessInfo& holder) {
            return m_lockOwner > 0 && holder.Pid == m_lockOwner;
        });
        if (holders.empty() && m_lockOwner == 0) {
            Add(kOk, std::string("Устройство не открыто другими программами") +
                         (::geteuid() == 0 ? "" : " (чужие открытые файлы видны только root)") +
                         ".");
        }
        for (const TProcessInfo& holder : holders) {
            const std::string who = " (" + ProcessText(holder.Pid) + ").";
            if (holder.Program == "ModemManager") {
                m_modemManagerHolds = true;
                Add(kProblem, "Устройство открыто службой поиска модемов ModemManager" + who,
                    ModemManagerFix(m_id, m_kernelName, m_roots));
            } else if (holder.Program == "brltty") {
                const auto rule = BrlttyRuleFor(m_id, m_roots);
                Add(kProblem, "Устройство открыто программой для брайлевских дисплеев brltty" + who,
                    rule ? BrlttyFix(*rule, m_roots)
                         : "уберите порт из настроек brltty (braille-device в /etc/brltty.conf) "
                           "или удалите её: «sudo apt remove brltty»");
            } else {
                Add(kProblem, "Устройство открыто программой " + holder.Program + who,
                    "закройте её");
            }
        }
    }

    void CheckBrltty() {
        if (m_id.Empty())
            return;
        if (const auto rule = BrlttyRuleFor(m_id, m_roots)) {
            Add(kNote,
                "Правило brltty " + rule->File + " (строка " + std::to_string(rule->Line) +
                    ") считает адаптер " + m_id.Text() + " брайлевским дисплеем: brltty" +
                    RunningText("brltty") + " может забрать порт, когда адаптер подключат снова.",
                BrlttyFix(*rule, m_roots));
        } else {
            Add(kOk, "Правил brltty для адаптера " + m_id.Text() + " нет.");
        }
    }

    void CheckModemManager() {
        if (m_modemManagerHolds)
            return;
        const std::vector<TProcessInfo> running = ProcessesNamed("ModemManager", m_roots);
        if (running.empty()) {
            Add(kOk, "Служба поиска модемов ModemManager не запущена.");
            return;
        }
        const std::string runs = "Служба поиска модемов ModemManager запущена (" +
                                 ProcessText(running.front().Pid) + ")";
        if (const auto rule = ModemManagerIgnoreRuleFor(m_id, m_kernelName, m_roots)) {
            Add(kOk, runs + ", но порт исключён из её проверок правилом " + rule->File +
                         ", строка " + std::to_string(rule->Line) + ".");
        } else {
            Add(kNote,
                runs +
                    ": она может открыть порт, чтобы поискать на нём модем, и помешать обмену "
                    "с модулем.",
                ModemManagerFix(m_id, m_kernelName, m_roots));
        }
    }

    void TryOpen() {
        if (AnyProblem(m_findings)) {
            Add(kNote, "Открыть порт не пробовали: сначала устраните то, что мешает.");
            CheckLowLatency(std::nullopt);
            return;
        }
        std::unique_ptr<ISerialOs> os;
        if (m_setup.MakeOs) {
            os = m_setup.MakeOs();
        } else {
            TPosixSerialOptions options;
            options.LockDir.clear();
            os = MakePosixSerialOs(options);
        }
        TSerialComm comm(std::move(os));
        comm.SetSynchronize(false);
        comm.SetDeviceName(m_devicePath);
        try {
            comm.Open();
        } catch (const EDeviceError& error) {
            std::string text = OpenFailureAdvice(m_devicePath, error, m_roots);
            if (text.empty()) {
                const std::string reason = DeviceReasonText(error.OsError());
                text = "Порт " + m_devicePath +
                       " не открывается: " + (reason.empty() ? std::string(error.what()) : reason) +
                       ".";
            }
            Add(kProblem, text);
            return;
        }
        const TLowLatencyState lowLatency = comm.LowLatency();
        comm.Close();
        Add(kOk, "Порт открывается.");
        CheckLowLatency(lowLatency);
    }

    // state is what the open found, or nothing when the port was not opened.
    void CheckLowLatency(const std::optional<TLowLatencyState>& state) {
        const fs::path timerFile =
            fs::path(m_roots.UsbSerialDevicesDir) / m_kernelName / "latency_timer";
        const std::optional<int> timer = ReadNumber(timerFile);
        const std::string timerText =
            timer ? "таймер задержки FTDI — " + std::to_string(*timer) + " мс" : "";
        if (!state) {
            if (timer && *timer > 1) {
                Add(kNote, "Сейчас " + timerText +
                               "; при подключении программа попросит у драйвера режим малой "
                               "задержки (1 мс).");
            }
            return;
        }
        switch (state->Mode) {
            case TLowLatencyMode::Unknown:
                return;
            case TLowLatencyMode::Set:
                Add(kOk,
                    "Режим малой задержки драйвер включает: программа включает его при "
                    "подключении и выключает при отключении" +
                        (timer ? " (сейчас " + timerText + ", на время работы — 1 мс)"
                               : std::string()) +
                        ".");
                return;
            case TLowLatencyMode::AlreadyOn:
                Add(kOk, "Режим малой задержки уже включён" +
                             (timer ? " (" + timerText + ")" : std::string()) + ".");
                return;
            case TLowLatencyMode::Refused:
                break;
        }
        const std::string refused = (state->OsError == EPERM || state->OsError == EACCES
                                         ? "Драйвер не дал включить режим малой задержки ("
                                         : "Драйвер не поддерживает режим малой задержки (") +
                                    OsErrorName(state->OsError) + ")";
        if (timer && *timer > 1) {
            Add(kNote,
                refused + ", а " + timerText + ": ответы модуля могут приходить с задержкой до " +
                    std::to_string(*timer) + " мс.",
                LatencyTimerFix(timerFile, m_roots));
        } else if (timer) {
            Add(kOk, refused + ", но " + timerText + ".");
        } else {
            Add(kNote, refused + "; таймера задержки, как у адаптеров FTDI, у этого порта нет.");
        }
    }

    // " (процесс 812)" when a process of that program runs, else nothing.
    std::string RunningText(const std::string& program) const {
        const std::vector<TProcessInfo> running = ProcessesNamed(program, m_roots);
        return running.empty() ? "" : " (запущена, " + ProcessText(running.front().Pid) + ")";
    }

    const TPortCheckSetup& m_setup;
    const TSystemRoots& m_roots;
    const std::string m_devicePath;
    const std::string m_kernelName;
    const TSerialPortInfo m_info;
    const TUsbId m_id;
    pid_t m_lockOwner = 0;
    bool m_modemManagerHolds = false;
    std::vector<TPortFinding> m_findings;
};

}  // namespace

std::vector<TPortFinding> CheckSerialPort(const std::string& portName,
                                          const TPortCheckSetup& setup) {
    return TPortCheck(portName, setup).Run();
}

bool AnyProblem(const std::vector<TPortFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(), [](const TPortFinding& finding) {
        return finding.Severity == TFindingSeverity::Problem;
    });
}
