// tarnel-cli check-port: what stands between the program and the module on one port, each
// finding with its fix.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "serial/SerialPortCheck.h"

struct TCliOptions;

// A finding stands in the way; 0 means nothing does, and 2 is the program's error.
inline constexpr int kExitPortBlocked = 1;

// Prints the findings for options.Port, one paragraph each, on standard output; 0 when nothing
// stands in the way, kExitPortBlocked otherwise. The system is looked at where setup says.
int RunCheckPort(const TCliOptions& options,
                 const std::function<void(const std::string&)>& printOut,
                 const TPortCheckSetup& setup = {});

// The findings as RunCheckPort prints them.
std::string PortCheckReport(const std::string& portName, const std::vector<TPortFinding>& findings);
