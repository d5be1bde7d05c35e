// tarnel-cli on a line that flips bits: for rates of 0, 0.01, 0.1 and 0.3 % of the bytes each way,
// a whole write, a whole read and a whole read with --verify, each a process against a fresh
// emulator paced like a 19200-baud line and damaged repeatably by seeds 1..N. Per rate and
// operation it prints the share of runs that ended whole (exit 0), the repeats per 100 commands
// (the tool's own line at the end of a run), the mean wall time over that of the clean line, and
// the values left wrong with no error line naming them, which must be 0 for writes and verified
// reads (a plain read cannot see a damaged digit that is still a valid code); then how many of
// 12 whole writes at 0.2 % left the module equal to the file (the goal is 10). On the clean line
// it checks that the module received exactly the commands of a tool that knows nothing of noise,
// in their order. It exits 1 when a value was wrong without being named, when fewer than 10 of
// the 12 writes left the module equal to the file, or when the clean line's commands were not the
// expected ones.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ProcessRun.h"
#include "emulator/ModuleEmulator.h"
#include "emulator/ModuleStateFile.h"
#include "emulator/Transcript.h"
#include "model/RelayCaptions.h"
#include "model/RelaySettings.h"

namespace fs = std::filesystem;

namespace {

constexpr int kObject = 10;
constexpr std::array<double, 4> kRates = {0.0, 0.01, 0.1, 0.3};
// A seed's write and read at all four rates take about 40 s at line speed, so ten seeds keep the
// whole benchmark near nine minutes; --runs 20 (about 17) is the full sweep.
constexpr int kDefaultRuns = 10;
constexpr double kSeriesRate = 0.2;
constexpr int kSeriesWrites = 12;
constexpr int kSeriesGoal = 10;
// The program exits as soon as the release is answered; the serving thread is given a moment to
// finish its transcript line before it is stopped.
constexpr std::chrono::milliseconds kTranscriptSettle{50};
// What the tool sends to let the module go, after every session.
const std::vector<std::string> kRelease = {"]", "]", "]", "+rb\r"};
// A value no place of a module holds: a read that leaves a key out of its file shows as wrong.
constexpr std::int32_t kAbsent = -1;

// ---- the tool as a process ----

std::vector<std::string> FileLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The transcript's "> " lines: what the module received, escaped.
std::vector<std::string> ReceivedLines(const fs::path& transcript) {
    std::vector<std::string> received;
    for (const std::string& line : FileLines(transcript)) {
        if (line.starts_with("> ")) {
            received.push_back(line.substr(2));
        }
    }
    return received;
}

// ---- the module's values by place ----

std::string Hex(std::uint32_t value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xFU]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(text.size()) < digits) {
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    }
    return text;
}

// One value of the module: how the tool's error lines name it, and how the wire writes it.
struct TPlace {
    std::string Name;  // «Реле 2: Зоны, Тревоги, зона 4»
    // The row or condition it belongs to, which a failed read or write of it as a whole names;
    // empty for the object number and the durations, which are places of their own.
    std::string Whole;
    std::string Page;  // «Реле 2», or «Общие» for the object number
    // The command after the module's prefix, e.g. "A13=2".
    std::function<std::string(std::int32_t)> Write;
    std::function<std::int32_t&(TModuleState&)> At;
};

std::int32_t ValueAt(const TPlace& place, TModuleState state) {
    return place.At(state);
}

// Every place, in the order a whole write sends them: the object number, then each relay's
// duration, zones 1..16 (alarm, restore, fault of each), partitions likewise, and the conditions,
// each with its second state first.
std::vector<TPlace> ModulePlaces() {
    std::vector<TPlace> places;
    places.push_back({"№ объекта", "", kCommonPageCaption,
                      [](std::int32_t value) {
                          char digits[16];
                          std::snprintf(digits, sizeof digits, "%.2d", value);
                          return std::string("o=") + digits;
                      },
                      [](TModuleState& state) -> std::int32_t& { return state.ObjectNumber; }});
    for (int relay = 1; relay <= kRelayCount; ++relay) {
        const std::string page = RelayPageCaption(relay);
        const auto r = static_cast<std::size_t>(relay - 1);
        const std::string digit = Hex(static_cast<std::uint32_t>(relay - 1), 1);
        places.push_back(
            {page + ": Длительность", "", page,
             [digit](std::int32_t value) {
                 return "T" + digit + "=" + Hex(static_cast<std::uint32_t>(value), 2);
             },
             [r](TModuleState& state) -> std::int32_t& { return state.Relays.at(r).Duration; }});
        auto item = [&](const std::string& whole, const std::string& name, char letter, int index,
                        std::function<std::int32_t&(TRelaySettings&)> at) {
            const std::string address =
                std::string(1, letter) + digit + Hex(static_cast<std::uint32_t>(index), 1);
            places.push_back(
                {name, whole, page,
                 [address](std::int32_t value) {
                     return address + "=" + Hex(static_cast<std::uint32_t>(value), 1);
                 },
                 [r, at](TModuleState& state) -> std::int32_t& { return at(state.Relays.at(r)); }});
        };
        for (int zone = 1; zone <= kTableWidth; ++zone) {
            for (const TZoneEvent e : {zeAlarm, zeRestore, zeFault}) {
                const std::string whole = page + ": Зоны, " + ZoneRowCaption(e);
                item(whole, whole + ", зона " + std::to_string(zone), ZoneEventLetter(e), zone - 1,
                     [e, zone](TRelaySettings& s) -> std::int32_t& { return s.Zone(e, zone); });
            }
        }
        for (int partition = 1; partition <= kTableWidth; ++partition) {
            for (const TPartitionEvent e : {peArm, peDisarm, peAlarm}) {
                const std::string whole = page + ": Разделы, " + PartitionRowCaption(e);
                item(whole, whole + ", раздел " + std::to_string(partition),
                     PartitionEventLetter(e), partition - 1,
                     [e, partition](TRelaySettings& s) -> std::int32_t& {
                         return s.Partition(e, partition);
                     });
            }
        }
        for (int c = rcPanelLink; c <= rcDelay; ++c) {
            const auto condition = static_cast<TRelayCondition>(c);
            const std::string whole = page + ": " + ConditionCaption(condition);
            const int yesSub = YesSubIndex(condition);
            item(whole, whole + ", " + ConditionStateCaption(condition, false),
                 ConditionLetter(condition), 1 - yesSub,
                 [condition](TRelaySettings& s) -> std::int32_t& { return s.NoOf(condition); });
            item(whole, whole + ", " + ConditionStateCaption(condition, true),
                 ConditionLetter(condition), yesSub,
                 [condition](TRelaySettings& s) -> std::int32_t& { return s.YesOf(condition); });
        }
    }
    return places;
}

// The settings file written: codes 0..4 and durations spread over the places, so that a value
// that lands in the wrong place mostly shows.
TModuleState FileState(const std::vector<TPlace>& places) {
    TModuleState state = PowerUpState(kObject);
    for (std::size_t k = 1; k < places.size(); ++k) {
        places[k].At(state) = places[k].Whole.empty()
                                  ? static_cast<std::int32_t>(37 + 7 * k) % 256
                                  : static_cast<std::int32_t>((k * 7 + k / 5) % 5);
    }
    return state;
}

// The module before the write differs from the file in every place but the object number, so
// that a write that did not land always shows.
TModuleState ModuleBeforeWrite(const std::vector<TPlace>& places, const TModuleState& file) {
    TModuleState state = file;
    for (std::size_t k = 1; k < places.size(); ++k) {
        std::int32_t& value = places[k].At(state);
        value = places[k].Whole.empty() ? (value + 100) % 256
                                        : (value + 1 + static_cast<std::int32_t>(k % 4)) % 5;
    }
    return state;
}

// The module read: another spread of codes and durations.
TModuleState ReadState(const std::vector<TPlace>& places) {
    TModuleState state = PowerUpState(kObject);
    for (std::size_t k = 1; k < places.size(); ++k) {
        places[k].At(state) = places[k].Whole.empty()
                                  ? static_cast<std::int32_t>(200 + 11 * k) % 256
                                  : static_cast<std::int32_t>((k * 3 + k / 7) % 5);
    }
    return state;
}

// «Реле 1: Разделы, Тревоги, раздел 6 (module 0, file 2)».
std::string Difference(const TPlace& place, const TModuleState& module, const TModuleState& file) {
    return place.Name + " (module " + std::to_string(ValueAt(place, module)) + ", file " +
           std::to_string(ValueAt(place, file)) + ")";
}

// ---- what the tool said ----

// Whether the line names the text by itself: not as the start of a longer number («зона 1» in
// «зона 14»), nor, for a row, as the start of one of its places («…, Тревоги» in «…, Тревоги,
// зона 4»).
bool Names(const std::string& line, const std::string& name, bool row) {
    for (std::size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if (end == line.size()) {
            return true;
        }
        const char next = line[end];
        if ((next < '0' || next > '9') && !(row && next == ',')) {
            return true;
        }
    }
    return false;
}

bool NamedOnStderr(const TPlace& place, const std::vector<std::string>& errors) {
    // A port lost in the middle of a write lists the pages it did not finish.
    const std::string unfinished = "не записаны: ";
    return std::any_of(errors.begin(), errors.end(), [&](const std::string& line) {
        if (Names(line, place.Name, false) ||
            (!place.Whole.empty() && Names(line, place.Whole, true))) {
            return true;
        }
        const std::size_t list = line.find(unfinished);
        return list != std::string::npos && Names(line.substr(list), place.Page, false);
    });
}

// The tool's line at the end of a run, «Линия с помехами: 7 повторов на 536 команд (…)», or the
// same after «Обмен с модулем: »; false when the run met no trouble and said none.
bool ParseLineQuality(const std::vector<std::string>& errors, int& repeats, int& commands) {
    for (const std::string& line : errors) {
        for (const std::string marker : {"Линия с помехами: ", "Обмен с модулем: "}) {
            const std::size_t at = line.find(marker);
            const std::size_t on = line.find(" на ", at);
            if (at == std::string::npos || on == std::string::npos) {
                continue;
            }
            repeats = std::atoi(line.c_str() + at + marker.size());
            commands = std::atoi(line.c_str() + on + std::strlen(" на "));
            return true;
        }
    }
    return false;
}

// ---- one run ----

// A plain read takes each value as it came: a damaged digit that is still a valid code cannot be
// seen in one read, so its wrong values are counted but fail nothing; a read with --verify must
// have none.
enum class TOperation { Write, Read, VerifiedRead };
constexpr std::array<TOperation, 3> kOperations = {TOperation::Write, TOperation::Read,
                                                   TOperation::VerifiedRead};

struct TRun {
    TOperation Operation = TOperation::Write;
    double Rate = 0;
    int Seed = 0;
    TProcessRun Process;
    bool SaidQuality = false;
    int Repeats = 0;
    int Commands = 0;
    std::uint64_t DamagedToModule = 0;
    std::uint64_t DamagedToTool = 0;
    std::vector<std::string> Errors;
    std::vector<std::string> Received;
    // Places where the module (after a write) or the file (after a read) ended other than meant.
    std::vector<std::string> Named;
    std::vector<std::string> Unnamed;
    bool FileAfterFailedRead = false;
};

struct TBench {
    fs::path Dir;
    fs::path Cli;
    std::vector<TPlace> Places;
    TModuleState File;
    TModuleState BeforeWrite;
    TModuleState Read;
    fs::path SettingsFile;
};

TRun RunOnce(const TBench& bench, TOperation operation, double rate, int seed) {
    TRun run;
    run.Operation = operation;
    run.Rate = rate;
    run.Seed = seed;
    const fs::path transcript = bench.Dir / "transcript.txt";
    const fs::path readFile = bench.Dir / "read.txt";
    fs::remove(readFile);
    TEmulatorOptions options;
    options.Pacing = true;
    options.TranscriptFile = transcript.string();
    options.LineNoise.FlipToModulePercent = rate;
    options.LineNoise.FlipToToolPercent = rate;
    options.LineNoise.Seed = static_cast<std::uint64_t>(seed);
    TModuleState after;
    {
        TModuleEmulator module(options,
                               operation == TOperation::Write ? bench.BeforeWrite : bench.Read);
        std::vector<std::string> args = {operation == TOperation::Write ? "write" : "read",
                                         "--port", module.DevicePath(), "--object",
                                         std::to_string(kObject)};
        if (operation == TOperation::Write) {
            args.insert(args.end(), {"--no-backup", bench.SettingsFile.string()});
        } else {
            args.insert(args.end(), {"--output", readFile.string()});
        }
        if (operation == TOperation::VerifiedRead) {
            args.push_back("--verify");
        }
        run.Process =
            RunProcess(bench.Cli, args, bench.Dir / "output.txt", bench.Dir / "errors.txt");
        std::this_thread::sleep_for(kTranscriptSettle);
        module.Stop();
        after = module.Snapshot();
        run.DamagedToModule = module.DamagedBytes(TLineDirection::ToModule);
        run.DamagedToTool = module.DamagedBytes(TLineDirection::ToTool);
    }
    run.Errors = FileLines(bench.Dir / "errors.txt");
    run.Received = ReceivedLines(transcript);
    run.SaidQuality = ParseLineQuality(run.Errors, run.Repeats, run.Commands);

    if (operation == TOperation::Write) {
        for (const TPlace& place : bench.Places) {
            if (ValueAt(place, after) != ValueAt(place, bench.File)) {
                (NamedOnStderr(place, run.Errors) ? run.Named : run.Unnamed)
                    .push_back(Difference(place, after, bench.File));
            }
        }
        return run;
    }
    if (!fs::exists(readFile)) {
        return run;
    }
    // A read that did not end whole writes no file; one that does is compared all the same.
    run.FileAfterFailedRead = run.Process.ExitStatus != 0;
    TModuleState got = PowerUpState(kObject);
    for (const TPlace& place : bench.Places) {
        place.At(got) = kAbsent;
    }
    LoadModuleState(readFile.string(), got);
    for (const TPlace& place : bench.Places) {
        if (ValueAt(place, got) != ValueAt(place, bench.Read)) {
            run.Unnamed.push_back(Difference(place, bench.Read, got));
        }
    }
    return run;
}

// The commands a whole write or read sends on a clean line, in their order.
std::vector<std::string> ExpectedCommands(const TBench& bench, TOperation operation) {
    const std::string prefix = "*" + std::to_string(kObject);
    std::vector<std::string> sent = {prefix + "v\r"};
    if (operation == TOperation::Write) {
        for (const TPlace& place : bench.Places) {
            sent.push_back(prefix + place.Write(ValueAt(place, bench.File)) + "\r");
        }
    } else {
        // The object number, the five durations at once, then each relay's rows and conditions.
        sent.push_back(prefix + "o\r");
        sent.push_back(prefix + "T\r");
        for (int relay = 0; relay < kRelayCount; ++relay) {
            for (const char letter : std::string("AREMDLCYPFW")) {
                sent.push_back(prefix + letter + Hex(static_cast<std::uint32_t>(relay), 1) + "\r");
            }
        }
    }
    sent.insert(sent.end(), kRelease.begin(), kRelease.end());
    for (std::string& command : sent) {
        command = EscapeBytes(command);
    }
    return sent;
}

// Where the received commands part from the expected ones, or empty when they are the same.
std::string CommandsMismatch(const std::vector<std::string>& got,
                             const std::vector<std::string>& expected) {
    const std::size_t common = std::min(got.size(), expected.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (got[i] != expected[i]) {
            return "command " + std::to_string(i + 1) + " is \"" + got[i] + "\", expected \"" +
                   expected[i] + "\"";
        }
    }
    if (got.size() != expected.size()) {
        return std::to_string(got.size()) + " commands, expected " +
               std::to_string(expected.size());
    }
    return {};
}

const char* OperationName(TOperation operation) {
    switch (operation) {
        case TOperation::Write:
            return "write";
        case TOperation::Read:
            return "read";
        case TOperation::VerifiedRead:
            return "read --verify";
    }
    return "";
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : "; ") + item;
    }
    return text;
}

// Says what a run that did not end clean left, with the tool's own lines.
void Describe(const TRun& run) {
    std::printf("  %s at %.2f %%, seed %d: exit %d, %zu places differ",
                OperationName(run.Operation), run.Rate, run.Seed, run.Process.ExitStatus,
                run.Named.size() + run.Unnamed.size());
    if (!run.Unnamed.empty()) {
        std::printf(", NOT NAMED: %s", Joined(run.Unnamed).c_str());
    }
    if (!run.Named.empty()) {
        std::printf(", named: %s", Joined(run.Named).c_str());
    }
    if (run.FileAfterFailedRead) {
        std::printf(", the failed read wrote its file");
    }
    std::printf("\n");
    for (const std::string& line : run.Errors) {
        std::printf("      %s\n", line.c_str());
    }
}

struct TRow {
    std::vector<double> WallMs;
    int Whole = 0;
    int Runs = 0;
    int EqualModules = 0;
    double RepeatsPer100 = 0;
    std::uint64_t Damaged = 0;
    std::size_t Unnamed = 0;
};

void Add(TRow& row, const TRun& run) {
    ++row.Runs;
    row.Whole += run.Process.ExitStatus == 0 ? 1 : 0;
    row.EqualModules +=
        run.Operation == TOperation::Write && run.Named.empty() && run.Unnamed.empty();
    row.WallMs.push_back(run.Process.WallMs);
    if (run.SaidQuality && run.Commands > 0) {
        row.RepeatsPer100 += 100.0 * run.Repeats / run.Commands;
    }
    row.Damaged += run.DamagedToModule + run.DamagedToTool;
    row.Unnamed += run.Unnamed.size();
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double value : values) {
        sum += value;
    }
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_noise [--runs N]\n"
                 "  --runs N  runs of each rate and operation, seeds 1..N (default %d; 20 for the "
                 "full sweep)\n",
                 kDefaultRuns);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = kDefaultRuns;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
            if (runs < 1) {
                return Usage();
            }
        } else {
            return Usage();
        }
    }

    char pattern[] = "/tmp/tarnel-bench-noise-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    TBench bench;
    bench.Dir = pattern;
    ::setenv("XDG_DATA_HOME", (bench.Dir / "data").c_str(), 1);
    bench.Cli = fs::read_symlink("/proc/self/exe").parent_path() / "tarnel-cli";
    bench.Places = ModulePlaces();
    bench.File = FileState(bench.Places);
    bench.BeforeWrite = ModuleBeforeWrite(bench.Places, bench.File);
    bench.Read = ReadState(bench.Places);
    bench.SettingsFile = bench.Dir / "settings.txt";
    SaveModuleState(bench.SettingsFile.string(), bench.File);
    SaveModuleState((bench.Dir / "before-write.txt").string(), bench.BeforeWrite);
    SaveModuleState((bench.Dir / "read-state.txt").string(), bench.Read);

    std::vector<TRun> troubled;
    bool failed = false;
    auto note = [&](const TRun& run) {
        std::fprintf(stderr, "%-13s %.2f %% seed %2d: exit %d, %.1f s, %d repeats, %zu unnamed\n",
                     OperationName(run.Operation), run.Rate, run.Seed, run.Process.ExitStatus,
                     run.Process.WallMs / 1000.0, run.Repeats, run.Unnamed.size());
        if (run.Process.ExitStatus != 0 || !run.Named.empty() || !run.Unnamed.empty() ||
            run.FileAfterFailedRead) {
            troubled.push_back(run);
            // The tool's engineer replays the run from these with tarnel-emulator --seed.
            const std::string name = std::string(OperationName(run.Operation)) + "-" +
                                     std::to_string(run.Rate) + "-seed" + std::to_string(run.Seed);
            fs::copy_file(bench.Dir / "transcript.txt", bench.Dir / (name + ".transcript.txt"),
                          fs::copy_options::overwrite_existing);
            fs::copy_file(bench.Dir / "errors.txt", bench.Dir / (name + ".errors.txt"),
                          fs::copy_options::overwrite_existing);
        }
        failed = failed || (run.Operation != TOperation::Read && !run.Unnamed.empty());
    };

    std::vector<std::string> sequenceFailures;
    std::vector<std::array<TRow, kOperations.size()>> rows(kRates.size());
    for (std::size_t r = 0; r < kRates.size(); ++r) {
        for (int seed = 1; seed <= runs; ++seed) {
            for (const TOperation operation : kOperations) {
                const TRun run = RunOnce(bench, operation, kRates[r], seed);
                note(run);
                Add(rows[r][static_cast<std::size_t>(operation)], run);
                if (kRates[r] == 0.0 && operation != TOperation::VerifiedRead) {
                    if (const std::string mismatch =
                            CommandsMismatch(run.Received, ExpectedCommands(bench, operation));
                        !mismatch.empty()) {
                        sequenceFailures.push_back(std::string(OperationName(operation)) +
                                                   ", seed " + std::to_string(seed) + ": " +
                                                   mismatch);
                    }
                }
            }
        }
    }
    TRow series;
    for (int seed = 1; seed <= kSeriesWrites; ++seed) {
        const TRun run = RunOnce(bench, TOperation::Write, kSeriesRate, seed);
        note(run);
        Add(series, run);
    }

    std::printf(
        "tarnel-cli, whole write (%zu values) and whole read, each a process against a "
        "fresh %d-baud paced emulator;\n%d runs of each rate (seeds 1..%d), the rate "
        "flipping one bit of that share of the bytes each way\n\n",
        bench.Places.size(), TModuleEmulator::kBaudRate, runs, runs);
    std::printf("%-7s %-13s %7s %12s %11s %11s %9s %8s\n", "rate %", "op", "whole", "repeats/100",
                "time/clean", "flips/run", "equal", "unnamed");
    for (std::size_t r = 0; r < kRates.size(); ++r) {
        for (const TOperation operation : kOperations) {
            const auto o = static_cast<std::size_t>(operation);
            const TRow& row = rows[r][o];
            const std::string equal =
                operation == TOperation::Write
                    ? std::to_string(row.EqualModules) + "/" + std::to_string(row.Runs)
                    : "-";
            std::printf("%-7.2f %-13s %6.0f%% %12.2f %11.2f %11.1f %9s %8zu\n", kRates[r],
                        OperationName(operation), 100.0 * row.Whole / row.Runs,
                        row.RepeatsPer100 / row.Runs, Mean(row.WallMs) / Mean(rows[0][o].WallMs),
                        static_cast<double>(row.Damaged) / row.Runs, equal.c_str(), row.Unnamed);
        }
    }
    std::printf("\nclean write %.1f s, clean read %.1f s (mean wall time of the rate-0 runs)\n",
                Mean(rows[0][0].WallMs) / 1000.0, Mean(rows[0][1].WallMs) / 1000.0);
    std::printf(
        "%d whole writes at %.1f %% each way (seeds 1..%d): %d left the module equal to "
        "the file (goal: at least %d), %zu values wrong without being named\n",
        kSeriesWrites, kSeriesRate, kSeriesWrites, series.EqualModules, kSeriesGoal,
        series.Unnamed);
    if (series.EqualModules < kSeriesGoal) {
        std::printf(
            "FAIL: fewer than %d of %d writes at %.1f %% left the module equal to the "
            "file\n",
            kSeriesGoal, kSeriesWrites, kSeriesRate);
        failed = true;
    }
    if (sequenceFailures.empty()) {
        std::printf(
            "clean line: every write sent the expected %zu commands and every read %zu, "
            "in order\n",
            ExpectedCommands(bench, TOperation::Write).size(),
            ExpectedCommands(bench, TOperation::Read).size());
    } else {
        failed = true;
        std::printf("FAIL: the clean line's commands differ from the expected ones:\n");
        for (const std::string& failure : sequenceFailures) {
            std::printf("  %s\n", failure.c_str());
        }
    }
    const bool anyUnnamed = std::any_of(troubled.begin(), troubled.end(), [](const TRun& run) {
        return run.Operation != TOperation::Read && !run.Unnamed.empty();
    });
    if (anyUnnamed) {
        std::printf("FAIL: values wrong without an error line naming them (see below)\n");
    }
    if (!troubled.empty()) {
        std::printf("\nruns that did not end whole or left values other than meant:\n");
        for (const TRun& run : troubled) {
            Describe(run);
        }
    }
    if (failed) {
        std::printf(
            "\nthe runs' files (settings, module states, transcripts, stderr) are kept "
            "in %s\n",
            bench.Dir.c_str());
    } else {
        fs::remove_all(bench.Dir);
    }
    return failed ? 1 : 0;
}
