#include "serial/SystemRoots.h"

TSystemRoots TSystemRoots::Under(const std::string& root) {
    TSystemRoots roots;
    for (std::string* dir : {&roots.DevDir, &roots.ProcDir, &roots.LockDir, &roots.TtyClassDir,
                             &roots.UsbDevicesDir, &roots.UsbSerialDevicesDir}) {
        *dir = root + *dir;
    }
    for (std::string& dir : roots.UdevRulesDirs)
        dir = root + dir;
    return roots;
}
