// One settings file written to five modules on one line over one open port, with a backup and a
// check of each, against the emulator paced like a 19200-baud line: every value, and only what
// differs (each module holding the file but five values). "line s" is the time the bytes of both
// ways take on the line (10 bits a byte, counted from the emulator's transcript); "ratio" is the
// wall time over it, so everything the tool adds (its own work, the waits of the release's slow
// characters) is in it. Then the bench: new modules at number 1 plugged one after another, each
// given the next number, written whole, checked and waited for until taken away; the time per
// module from its first answer to its row, and the modules an hour that makes when the next
// module is plugged as soon as the last is gone (a person's hands not counted).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "backup/BackupStore.h"
#include "control/DeviceView.h"
#include "control/ModuleBatch.h"
#include "control/ModulePort.h"
#include "emulator/ModuleEmulator.h"
#include "emulator/ModuleLine.h"
#include "emulator/Transcript.h"
#include "log/LogWriter.h"
#include "transport/ModuleLine.h"

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

constexpr int kModules = 5;
constexpr int kFirstNumber = 11;
constexpr int kBenchModules = 3;
constexpr int kBitsPerByte = 10;

double LineSeconds(const fs::path& transcript) {
    double bytes = 0;
    std::ifstream file(transcript);
    for (std::string line; std::getline(file, line);) {
        if (line.size() >= 2) {
            bytes += static_cast<double>(EscapedByteCount(line.substr(2)));
        }
    }
    return bytes * kBitsPerByte / kModuleBaudRate;
}

double Seconds(TClock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

TModuleSettings Template() {
    TModuleSettings settings;
    for (TRelaySettings& relay : settings.Relays) {
        relay.Duration = 20 + relay.Number;
        for (auto& row : relay.Zones) {
            row.at(relay.Number) = rrOn1Hz;
        }
        relay.YesOf(rcFire) = rrOff;
    }
    return settings;
}

// The module as the file would make it, but five values apart.
TModuleState NearlyTemplate(int number) {
    TModuleState state = PowerUpState(number);
    const TModuleSettings settings = Template();
    for (int n = 1; n <= kRelayCount; ++n) {
        state.Relays.at(n - 1) = settings.Relays.at(n - 1);
    }
    state.Relays.at(0).Duration = 1;
    state.Relays.at(1).Zone(zeAlarm, 5) = rrOnTimed;
    state.Relays.at(2).Partition(peArm, 7) = rrOn1Hz;
    state.Relays.at(3).NoOf(rcPanelLink) = rrOn1Hz;
    state.Relays.at(4).YesOf(rcJournal) = rrOnTimed;
    return state;
}

void RunList(const fs::path& dir, const char* name, bool onlyDiffering) {
    const fs::path transcript = dir / (std::string(name) + ".txt");
    TEmulatorOptions options;
    options.TranscriptFile = transcript.string();
    std::vector<TPluggedModule> modules;
    std::vector<int> numbers;
    for (int n = 0; n < kModules; ++n) {
        modules.push_back({NearlyTemplate(kFirstNumber + n), {}});
        numbers.push_back(kFirstNumber + n);
    }
    TModuleEmulator line(options, std::move(modules));
    TComPort port;
    port.Open(line.DevicePath(), kAnswerTimeoutMs);
    TQuietLogWriter log;
    TQuietDeviceView view;
    const TBackupStore backups(dir / name);
    TBatchSettings settings{
        Template(), TModuleValueSet::Whole(), onlyDiffering,
        [&](const TModuleSettings& module, int number, const std::string& version) {
            return backups.Save(module, number, version, std::chrono::system_clock::now()).string();
        }};
    TModuleBatch batch(port, kAnswerTimeoutMs, log, view, std::move(settings));
    const TClock::time_point start = TClock::now();
    const std::vector<TBatchModuleRow> rows = WriteModules(batch, numbers, true, {});
    const double wall = Seconds(TClock::now() - start);
    port.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    line.Stop();
    int checked = 0;
    int written = 0;
    for (const TBatchModuleRow& row : rows) {
        checked += row.Result == TBatchResult::Checked ? 1 : 0;
        written += row.ValuesWritten;
    }
    const double lineTime = LineSeconds(transcript);
    std::printf("%-22s %2d of %d checked  %5d values  wall %6.2f s  line %6.2f s  ratio %.3f\n",
                name, checked, kModules, written, wall, lineTime, wall / lineTime);
}

void RunBenchMode(const fs::path& dir) {
    const fs::path transcript = dir / "bench.txt";
    TEmulatorOptions options;
    options.TranscriptFile = transcript.string();
    TModuleEmulator line(options, std::vector<TPluggedModule>{});
    TComPort port;
    port.Open(line.DevicePath(), kAnswerTimeoutMs);
    TQuietLogWriter log;
    TQuietDeviceView view;
    TModuleBatch batch(port, kAnswerTimeoutMs, log, view,
                       TBatchSettings{Template(), TModuleValueSet::Whole(), true, {}});
    std::vector<int> numbers;
    for (int n = 0; n < kBenchModules; ++n) {
        numbers.push_back(kFirstNumber + n);
    }
    int plugged = 0;
    TBenchEvents events;
    // The module is taken away the moment its row is done, and the next plugged the moment the
    // bench starts waiting for it: what is left is the bench's own time per module.
    events.ModuleDone = [&](const TBatchModuleRow&) { line.Unplug(); };
    events.StateChanged = [&](TBenchState state, int) {
        if (state == TBenchState::WaitingForModule && line.PluggedCount() == 0 &&
            plugged < kBenchModules) {
            line.Plug(PowerUpState(1), {});
            ++plugged;
        }
    };
    const TClock::time_point start = TClock::now();
    const std::vector<TBatchModuleRow> rows = RunBench(batch, 1, numbers, events);
    const double wall = Seconds(TClock::now() - start);
    port.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    line.Stop();
    double writing = 0;
    for (const TBatchModuleRow& row : rows) {
        writing += static_cast<double>(row.Time.count()) / 1000.0;
    }
    const double perModule = wall / static_cast<double>(rows.size());
    std::printf(
        "bench: %zu modules in %.2f s, %.2f s a module (writing and checking %.2f s), "
        "%.0f modules an hour\n",
        rows.size(), wall, perModule, writing / static_cast<double>(rows.size()),
        3600.0 / perModule);
}

}  // namespace

int main() {
    char pattern[] = "/tmp/tarnel-bench-multi-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    std::printf(
        "one file to %d modules on one line, 19200-baud paced emulator, backup and check "
        "of each\n",
        kModules);
    RunList(dir, "everything", false);
    RunList(dir, "only what differs", true);
    RunBenchMode(dir);
    fs::remove_all(dir);
    return 0;
}
