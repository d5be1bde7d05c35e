// Reasons and fixes for failed opens, read from the OS error and the device, process and port
// trees.
#include "serial/SerialAdvice.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "serial/PortGrabbers.h"
#include "serial/ProcessLookup.h"
#include "serial/SerialEnum.h"
#include "serial/SerialLock.h"
#include "serial/SerialPortInfo.h"

namespace {

namespace fs = std::filesystem;

// Which process holds the device: the one its UUCP lock file names, else the first whose open
// files include it.
std::optional<TProcessInfo> HolderOf(const std::string& devicePath, const TSystemRoots& roots) {
    const long lockOwner =
        UucpLockOwner(roots.LockDir + "/" + UucpLockName(devicePath, roots.DevDir));
    if (lockOwner > 0) {
        if (auto program = ProgramOf(lockOwner, roots))
            return TProcessInfo{lockOwner, *program};
    }
    const std::vector<TProcessInfo> holders = ProcessesHolding(devicePath, roots);
    if (holders.empty())
        return std::nullopt;
    return holders.front();
}

std::string ProcessText(const TProcessInfo& process) {
    return process.Program + " (процесс " + std::to_string(process.Pid) + ")";
}

// start says what became of the port; brltty's rule is the reason.
std::string BrlttyAdvice(const std::string& start, const TUsbId& id, const TUdevRuleLine& rule,
                         const TSystemRoots& roots) {
    const std::vector<TProcessInfo> running = ProcessesNamed("brltty", roots);
    return start + ": USB-адаптер " + id.Text() +
           " забирает себе brltty, программа для брайлевских дисплеев" +
           (running.empty() ? "" : " (" + ProcessText(running.front()) + ")") + ", по правилу " +
           rule.File + ", строка " + std::to_string(rule.Line) + " — " + BrlttyFix(rule, roots) +
           ".";
}

std::string NoPermissionAdvice(const std::string& portName, const std::string& devicePath) {
    struct stat device {};
    const group* owner =
        ::stat(devicePath.c_str(), &device) == 0 ? ::getgrgid(device.st_gid) : nullptr;
    // Joining root's group is no advice to give; an administrator has to open the device up.
    if (owner == nullptr || device.st_gid == 0) {
        return "Нет прав на порт " + portName +
               ": попросите администратора открыть вам доступ к устройству " + devicePath + ".";
    }
    const std::string group = owner->gr_name;
    return "Нет прав на порт " + portName + ": он доступен группе " + group +
           " — выполните «sudo usermod -aG " + group + " $USER» и войдите в систему заново.";
}

std::string BusyAdvice(const std::string& portName, const std::string& devicePath,
                       const TSystemRoots& roots) {
    // A lock file whose process has ended blocks the port only because this user may not remove
    // it (a program run as root left it): the way out is to remove it, not to close a program.
    // The open stops at such a file before it looks at who has the device open.
    const std::string lockFile = roots.LockDir + "/" + UucpLockName(devicePath, roots.DevDir);
    const pid_t owner = UucpLockOwner(lockFile);
    if (owner > 0 && !fs::exists(fs::path(roots.ProcDir) / std::to_string(owner)) &&
        !ProcessIsAlive(owner)) {
        return "Порт " + portName + " закрыт файлом блокировки " + lockFile +
               ", оставшимся от завершённой программы (процесс " + std::to_string(owner) +
               "), а удалить его у вас нет прав: выполните «sudo rm " + lockFile +
               "» и подключитесь снова.";
    }
    const std::string busy = "Порт " + portName + " занят";
    const std::string kernelName = PortKernelName(devicePath);
    const TUsbId id = UsbIdOfPort(kernelName, roots);
    const std::optional<TUdevRuleLine> brlttyRule = BrlttyRuleFor(id, roots);
    const std::optional<TProcessInfo> holder = HolderOf(devicePath, roots);
    if (holder && holder->Program == "ModemManager") {
        return busy + ": его держит " + ProcessText(*holder) + ", служба поиска модемов, — " +
               ModemManagerFix(id, kernelName, roots) + ".";
    }
    if (brlttyRule && (!holder || holder->Program == "brltty"))
        return BrlttyAdvice(busy, id, *brlttyRule, roots);
    if (holder && holder->Program == "brltty") {
        return busy + " программой " + ProcessText(*holder) +
               " для брайлевских дисплеев: уберите порт из её настроек (braille-device в "
               "/etc/brltty.conf) или удалите её: «sudo apt remove brltty».";
    }
    if (holder) {
        return busy + " программой " + ProcessText(*holder) + ": закройте её и подключитесь снова.";
    }
    // ModemManager runs as root, so this user cannot see its open files; it opens a new port
    // for a while to ask it for a modem.
    const std::vector<TProcessInfo> modemManager = ProcessesNamed("ModemManager", roots);
    if (!modemManager.empty() && !ModemManagerIgnoreRuleFor(id, kernelName, roots)) {
        return busy + " другой программой — возможно, " + ProcessText(modemManager.front()) +
               ", службой поиска модемов, которая проверяет новые порты: подождите полминуты и "
               "подключитесь снова, а чтобы она не трогала порт, " +
               ModemManagerFix(id, kernelName, roots) + ".";
    }
    return busy + " другой программой: закройте её и подключитесь снова.";
}

std::string NotFoundAdvice(const std::string& portName, const TSystemRoots& roots) {
    // An adapter that brltty took is still plugged in, as a USB device without a port.
    for (const TUsbId& id : UsbDevicesWithoutPort(roots)) {
        if (const auto rule = BrlttyRuleFor(id, roots)) {
            return BrlttyAdvice("Порт " + portName + " не найден", id, *rule, roots);
        }
    }
    std::vector<std::string> ports;
    try {
        EnumComPorts(ports, roots.TtyClassDir);
    } catch (const EDeviceError&) {
        // A system without the tty class lists no ports.
        ports.clear();
    }
    if (ports.empty()) {
        return "Порт " + portName +
               " не найден, и последовательных портов в системе нет: проверьте, подключён ли "
               "кабель.";
    }
    std::string list;
    for (const std::string& port : ports)
        list += (list.empty() ? "" : ", ") + port;
    return "Порт " + portName + " не найден: проверьте кабель или выберите один из имеющихся " +
           "портов: " + list + ".";
}

std::string AdviceFor(const std::string& portName, int osError, const TSystemRoots& roots) {
    const std::string devicePath = SerialDevicePath(portName, roots.DevDir);
    switch (osError) {
        case EACCES:
        case EPERM:
            return NoPermissionAdvice(portName, devicePath);
        case EBUSY:
        // flock's EWOULDBLOCK is EAGAIN on Linux.
        case EAGAIN:
            return BusyAdvice(portName, devicePath, roots);
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return NotFoundAdvice(portName, roots);
        case ENOTTY:
            return "Устройство " + portName +
                   " не является последовательным портом: выберите порт вида ttyUSB0 или ttyS0.";
        default:
            return "";
    }
}

}  // namespace

std::string OpenFailureAdvice(const std::string& portName, const EDeviceError& error) {
    return OpenFailureAdvice(portName, error, TSystemRoots{});
}

std::string OpenFailureAdvice(const std::string& portName, const EDeviceError& error,
                              const TSystemRoots& roots) {
    // The advice only adds to the open error; a process or folder vanishing while it looks (a
    // /proc entry, a port unplugged) must not replace that error with its own.
    try {
        return AdviceFor(portName, error.OsError(), roots);
    } catch (const std::exception&) {
        return "";
    }
}