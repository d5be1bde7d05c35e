// A look at one serial port for everything that may stand between this program and the module:
// the device and its driver, the user's rights, lock files and other programs that hold the
// port, brltty and ModemManager, the low-latency mode, and an open. Each finding comes with its
// fix in Russian; nothing of the system is changed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "serial/SerialOs.h"
#include "serial/SystemRoots.h"

enum class TFindingSeverity {
    // As it should be.
    Ok,
    // Worth knowing; does not stand in the way.
    Note,
    // Stands in the way of working with the port.
    Problem,
};

struct TPortFinding {
    TFindingSeverity Severity = TFindingSeverity::Ok;
    // What was found.
    std::string Text;
    // What to do about it; empty when there is nothing to do.
    std::string Fix;
};

struct TPortCheckSetup {
    TSystemRoots Roots;
    // The OS the open is tried through; empty means this machine's, without lock files, so that
    // the check leaves every lock file as it found it.
    std::function<std::unique_ptr<ISerialOs>()> MakeOs;
};

// The findings in the order a person follows them; the open is tried only when nothing found
// before stands in the way.
std::vector<TPortFinding> CheckSerialPort(const std::string& portName,
                                          const TPortCheckSetup& setup = {});

bool AnyProblem(const std::vector<TPortFinding>& findings);
