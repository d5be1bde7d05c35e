#include "serial/AdapterSerial.h"

#include "serial/PortGrabbers.h"
#include "serial/SerialPortInfo.h"

std::string AdapterSerialNumber(const std::string& portName, const TSystemRoots& roots) {
    if (portName.empty()) {
        return {};
    }
    const std::string kernelName = PortKernelName(SerialDevicePath(portName, roots.DevDir));
    const TSerialPortInfo info = SerialPortInfoOf(kernelName, roots.TtyClassDir);
    return info.IsUsb ? info.SerialNumber : std::string();
}
