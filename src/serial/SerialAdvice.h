// What to tell the user when a port cannot be opened: the reason and the fix, in one sentence.
#pragma once

#include <string>

#include "serial/SerialErr.h"
#include "serial/SystemRoots.h"

// One sentence in Russian on why the open of portName failed with error and what to do about it,
// from the OS error the error keeps and from what the system shows; empty when there is nothing
// useful to say.
std::string OpenFailureAdvice(const std::string& portName, const EDeviceError& error);
std::string OpenFailureAdvice(const std::string& portName, const EDeviceError& error,
                              const TSystemRoots& roots);
