// tarnel-emulator: the relay module on a pseudo-terminal, for trying the tool without a module.
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/EmulatorCommandLine.h"
#include "emulator/LineControl.h"
#include "emulator/ModuleEmulator.h"
#include "emulator/ModuleLine.h"
#include "emulator/ModuleStateFile.h"
#include "emulator/PseudoTerminal.h"
#include "emulator/SwapSchedule.h"

namespace {

// SIGINT and SIGTERM arrive through a descriptor, so waiting for them, or for the end of
// standard input, is one poll; blocked before any thread starts, so every thread inherits it.
TFileDescriptor BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) {
        throw std::runtime_error("cannot block SIGINT and SIGTERM");
    }
    TFileDescriptor fd(::signalfd(-1, &signals, SFD_CLOEXEC));
    if (!fd.IsOpen())
        throw std::runtime_error("signalfd failed");
    return fd;
}

void Report(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// A command that cannot be carried out is told and changes nothing; the run goes on.
void Refused(const std::exception& error) {
    std::fprintf(stderr, "tarnel-emulator: %s\n", error.what());
}

void Carry(TModuleEmulator& emulator, const TLineControlCommand& command,
           const TPlugDefaults& defaults) {
    try {
        Report(ApplyLineControl(emulator, command, defaults));
    } catch (const std::invalid_argument& error) {
        Refused(error);
    }
}

void CarryLine(TModuleEmulator& emulator, const std::string& inputLine,
               const TPlugDefaults& defaults) {
    std::optional<TLineControlCommand> command;
    try {
        command = ParseLineControl(inputLine);
    } catch (const std::invalid_argument& error) {
        Refused(error);
    }
    if (command)
        Carry(emulator, *command, defaults);
}

TLineControlCommand SwapCommand(TSwapSchedule::TStep step) {
    TLineControlCommand command;
    command.Kind = step == TSwapSchedule::TStep::Unplug ? TLineControlCommand::TKind::Unplug
                                                        : TLineControlCommand::TKind::Plug;
    return command;
}

// Carries out the commands of standard input and the swaps until a stop signal or the end of
// standard input.
void ServeUntilStop(TModuleEmulator& emulator, const TFileDescriptor& signals,
                    const TEmulatorCommandLine& line) {
    using TClock = TSwapSchedule::TClock;
    const TPlugDefaults defaults = PlugDefaults(line);
    std::optional<TSwapSchedule> swaps;
    if (line.SwapEvery.count() > 0)
        swaps.emplace(TClock::now(), line.SwapEvery, line.SwapGap);
    TControlInput input;
    bool watchInput = true;
    while (true) {
        int timeoutMs = -1;
        if (swaps) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(swaps->NextMoment() - TClock::now());
            timeoutMs = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        }
        std::array<pollfd, 2> fds{{{signals.Get(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
        if (::poll(fds.data(), watchInput ? 2 : 1, timeoutMs) < 0)
            continue;
        if (fds[0].revents != 0)
            return;
        if (swaps && TClock::now() >= swaps->NextMoment()) {
            Carry(emulator, SwapCommand(swaps->NextStep()), defaults);
            swaps->Advance();
            continue;
        }
        if (!watchInput)
            continue;
        // Started with standard input closed: only a signal ends the run.
        if (fds[1].revents & POLLNVAL) {
            watchInput = false;
            continue;
        }
        if (fds[1].revents != 0) {
            std::array<char, 256> bytes{};
            const ssize_t count = ::read(STDIN_FILENO, bytes.data(), bytes.size());
            if (count <= 0) {
                // An input whose last line lacks its line end still has that line carried out.
                CarryLine(emulator, input.TakeRest(), defaults);
                return;
            }
            input.Append(std::string_view(bytes.data(), static_cast<std::size_t>(count)));
            while (const auto inputLine = input.NextLine())
                CarryLine(emulator, *inputLine, defaults);
        }
    }
}

// One module's memory goes to the file itself; more modules, each to a file numbered after it.
void SaveMemory(const std::string& fileName, const std::vector<TModuleRecord>& modules) {
    if (modules.size() == 1) {
        SaveModuleState(fileName, modules.front().State);
        return;
    }
    std::vector<std::int32_t> numbers;
    for (const TModuleRecord& module : modules)
        numbers.push_back(module.State.ObjectNumber);
    const std::vector<std::string> names = NumberedStateFiles(fileName, numbers);
    for (std::size_t i = 0; i < modules.size(); ++i)
        SaveModuleState(names[i], modules[i].State);
}

int Run(const TEmulatorCommandLine& line) {
    TModuleState state = PowerUpState(kEmulatedObjectNumber);
    if (!line.StateFile.empty())
        LoadModuleState(line.StateFile, state);

    const TFileDescriptor signals = BlockStopSignals();
    TModuleEmulator emulator(line.Options, StartingModules(line, state));
    std::optional<TDeviceLink> link;
    if (!line.LinkPath.empty())
        link.emplace(line.LinkPath, emulator.DevicePath());
    Report(emulator.DevicePath());

    ServeUntilStop(emulator, signals, line);
    emulator.Stop();
    if (!line.SaveFile.empty())
        SaveMemory(line.SaveFile, emulator.ModuleRecords());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Standard output may be a pipe whose reader has gone; the run must still end and save.
    std::signal(SIGPIPE, SIG_IGN);
    TEmulatorCommandLine line;
    try {
        line = ParseEmulatorCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarnel-emulator: %s\n\n%s", error.what(), EmulatorUsage().c_str());
        return 2;
    }
    if (line.ShowHelp) {
        std::printf("%s", EmulatorUsage().c_str());
        return 0;
    }
    try {
        return Run(line);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarnel-emulator: %s\n", error.what());
        return 1;
    }
}
