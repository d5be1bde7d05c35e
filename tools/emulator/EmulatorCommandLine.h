// The command line of tarnel-emulator.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "emulator/LineControl.h"
#include "emulator/ModuleEmulator.h"
#include "emulator/ModuleLine.h"

struct TEmulatorCommandLine {
    // Options.Behaviour is how every module answers.
    TEmulatorOptions Options;
    // The first number given with --object; it then wins over the object number of a state file.
    std::optional<std::int32_t> ObjectNumber;
    // Every number given with --object, one module each, in the order given; empty without it.
    std::vector<std::int32_t> ObjectNumbers;
    // The faults of --silent-object and --ignore-writes-object, by the module's object number.
    std::map<std::int32_t, TObjectFaults> ObjectFaults;
    // How often a bench run takes the plugged module away, and how long the line then stays
    // empty before a new module is plugged in; no swaps while SwapEvery is 0.
    std::chrono::milliseconds SwapEvery{0};
    std::chrono::milliseconds SwapGap{800};
    std::string StateFile;
    std::string SaveFile;
    std::string LinkPath;
    bool ShowHelp = false;
};

constexpr std::int32_t kEmulatedObjectNumber = 10;

// The arguments without the program name; throws std::invalid_argument naming the bad argument.
TEmulatorCommandLine ParseEmulatorCommandLine(const std::vector<std::string>& arguments);

// The modules the run starts with: one for each --object number, in their order, else one; each
// with the memory of the state file (stateFileMemory) or of power-up, at its number, answering
// as Options.Behaviour and its own faults say.
std::vector<TPluggedModule> StartingModules(const TEmulatorCommandLine& line,
                                            const TModuleState& stateFileMemory);

// What "plug" and the swaps plug in: power-up memory at the first --object number (10 without
// one), answering as Options.Behaviour says.
TPlugDefaults PlugDefaults(const TEmulatorCommandLine& line);

std::string EmulatorUsage();
