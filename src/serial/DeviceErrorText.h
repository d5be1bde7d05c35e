// What a window says when the serial port fails: in Russian, what failed, why and, where there is
// one, the fix; the driver's English message stays for the log.
#pragma once

#include <string>

#include "serial/SerialErr.h"

// What failed, by the driver's code: "не удалось передать данные в порт".
std::string DeviceFailureText(const EDeviceError& error);
// Why, by the OS error the driver kept, with the fix; empty when the error keeps none.
std::string DeviceReasonText(int osError);
// Both in one sentence: "не удалось передать данные в порт: устройство пропало …".
std::string DeviceErrorText(const EDeviceError& error);
// The same cut where what happened ends and the fix begins, for a message that gives its own
// account first and the fix once at its end.
struct TDeviceErrorWords {
    std::string What;  // "не удалось передать данные в порт: устройство пропало: …"
    std::string
        Advice;  // "Подключите кабель и адаптер и подключитесь снова"; empty when there is none
};
TDeviceErrorWords DeviceErrorWords(const EDeviceError& error);
// The errno's symbolic name ("ENOTTY"), which whoever reads a log can look up.
std::string OsErrorName(int osError);
