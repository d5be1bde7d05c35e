// The serial number of the USB adapter behind a port, which stays with the adapter whatever name
// the system gives its port: what tells one site's adapter from another's.
#pragma once

#include <string>

#include "serial/SystemRoots.h"

// The USB device's serial number from sysfs for a port named as the user names it (ttyUSB0,
// /dev/ttyUSB0, a /dev/serial/by-id link); empty for a port that is no USB device, an adapter
// without a serial number, or a port that is not there.
std::string AdapterSerialNumber(const std::string& portName, const TSystemRoots& roots = {});
