// The desktop's services that take USB serial adapters away from other programs: brltty, whose
// udev rules claim some common adapters as braille displays, and ModemManager, which probes
// ports for modems. What their rules say of an adapter, and the fix in Russian.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "serial/SystemRoots.h"

// A USB device's vendor and product, as sysfs writes them ("1a86", "7523").
struct TUsbId {
    std::string Vendor;
    std::string Product;

    bool Empty() const { return Vendor.empty() || Product.empty(); }
    // "1a86:7523".
    std::string Text() const { return Vendor + ":" + Product; }
    bool operator==(const TUsbId&) const = default;
};

// One line of a udev rules file.
struct TUdevRuleLine {
    std::string File;
    int Line = 0;
};

// The kernel name of a port's device (ttyUSB0), with symbolic links such as /dev/serial/by-id
// followed while the device is there.
std::string PortKernelName(const std::string& devicePath);

// The USB adapter behind a port by its kernel name; empty for a port that is no USB device.
TUsbId UsbIdOfPort(const std::string& kernelName, const TSystemRoots& roots);

// The USB devices that are plugged in but have no serial port: an adapter that brltty took
// keeps its USB device and loses its port.
std::vector<TUsbId> UsbDevicesWithoutPort(const TSystemRoots& roots);

// The line of brltty's udev rules that claims the adapter, in a rules file of brltty's that no
// file of the same name in an earlier folder masks; commented lines do not count.
std::optional<TUdevRuleLine> BrlttyRuleFor(const TUsbId& id, const TSystemRoots& roots);

// A rule line that keeps ModemManager away from the adapter (by vendor and product) or, for a
// port without USB, from the port by its kernel name.
std::optional<TUdevRuleLine> ModemManagerIgnoreRuleFor(const TUsbId& id,
                                                       const std::string& kernelName,
                                                       const TSystemRoots& roots);

// What to do about brltty's rule: mask it (or, for the administrator's own file, comment the line
// out), reload udev and plug the adapter in again; or remove brltty.
std::string BrlttyFix(const TUdevRuleLine& rule, const TSystemRoots& roots);

// The one-line udev rule that keeps ModemManager away from the adapter or the port, and the file
// it goes into.
std::string ModemManagerIgnoreRule(const TUsbId& id, const std::string& kernelName);
std::string ModemManagerIgnoreRuleFile(const TSystemRoots& roots);
// The commands that add that rule, reload udev, and the re-plug.
std::string ModemManagerFix(const TUsbId& id, const std::string& kernelName,
                            const TSystemRoots& roots);
