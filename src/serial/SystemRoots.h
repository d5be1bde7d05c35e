// Where the serial layer looks at the system: device, process, lock, sysfs and udev folders, so
// that tests point every look-up at a tree of their own.
#pragma once

#include <string>
#include <vector>

#include "serial/SerialLock.h"

struct TSystemRoots {
    // Bare port names are device files here.
    std::string DevDir = "/dev";
    // Processes, their names (comm) and their open files (fd).
    std::string ProcDir = "/proc";
    std::string LockDir = kUucpLockDir;
    // The kernel's tty class, from which the present ports are listed.
    std::string TtyClassDir = "/sys/class/tty";
    // The USB devices that are plugged in, with their idVendor and idProduct.
    std::string UsbDevicesDir = "/sys/bus/usb/devices";
    // The USB serial ports' own attributes, such as an FTDI adapter's latency_timer.
    std::string UsbSerialDevicesDir = "/sys/bus/usb-serial/devices";
    // udev's rule folders, the one whose file wins a name first; the first is the
    // administrator's, where a rule of ours or a mask goes.
    std::vector<std::string> UdevRulesDirs{"/etc/udev/rules.d", "/run/udev/rules.d",
                                           "/usr/local/lib/udev/rules.d", "/usr/lib/udev/rules.d",
                                           "/lib/udev/rules.d"};

    // Every folder above below `root`: a test's tree, or "" for the system itself.
    static TSystemRoots Under(const std::string& root);
    // The folder where the administrator's udev rules go.
    const std::string& LocalRulesDir() const { return UdevRulesDirs.front(); }
};
