/*
 * Writes one settings file to several modules over a single opened port, either along a list of
 * object numbers or as a bench that gives each new module the next number of a list. RunBatchWrite
 * opens the port and builds the batch settings, adding a backup callback only when a backup store
 * is given. It then hands control to RunBench or WriteModules, and each finished module comes back
 * as a TBatchModuleRow that is stored and printed at once as a tab-separated line. After the run,
 * or when the port fails on the way, the rows become a summary of checked, silent and failed
 * modules and of the list numbers no row took. The exit code is 0 only when rows exist, all are
 * Checked and, for a list, every listed number got a row.
 */
#include "cli/BatchCommand.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "cli/CliConsole.h"
#include "cli/CliOptions.h"
#include "control/ModuleBatch.h"
#include "control/ModulePort.h"
#include "control/ModuleSession.h"
#include "model/ObjectNumber.h"
#include "serial/SerialErr.h"

namespace {

// Exit code when some module was not written and checked, when a list was left short, or when no
// module was met at all.
constexpr int kExitNotAllChecked = 1;

// "11" for a module of a list; "1->11" on the bench, "1->-" when it got no number.
std::string ModuleColumn(const TBatchModuleRow& row, bool bench) {
    std::string text = std::to_string(row.ObjectNumber);
    if (bench) {
        // GivenNumber is optional, so a bench module that got no number prints "-" and the column
        // keeps its place.
        text += "->" + (row.GivenNumber ? std::to_string(*row.GivenNumber) : std::string("-"));
    }
    return text;
}

std::string RowLine(const TBatchModuleRow& row, bool bench) {
    // Six tab-separated fields: module, version, values written, backup path, time and result. An
    // empty version or backup path prints "-", so no field is empty and splitting the line on tabs
    // always gives six parts.
    return ModuleColumn(row, bench) + "\t" + (row.Version.empty() ? "-" : row.Version) + "\t" +
           std::to_string(row.ValuesWritten) + "\t" +
           (row.BackupPath.empty() ? "-" : row.BackupPath) + "\t" + BatchTimeText(row) + "\t" +
           BatchResultText(row) + "\n";
}

std::vector<int> NumbersOf(const std::vector<TBatchModuleRow>& rows, TBatchResult result,
                           bool given) {
    std::vector<int> numbers;
    for (const TBatchModuleRow& row : rows) {
        if (row.Result == result) {
            // On the bench (given true) a module is named by the number it received, or by its
            // object number when it got none; a list always names the object number.
            numbers.push_back(given && row.GivenNumber ? *row.GivenNumber : row.ObjectNumber);
        }
    }
    return numbers;
}

// "модулей: 3; записаны и проверены: 11, 13; не отвечают: 12; с ошибкой: —".
std::string Summary(const std::vector<TBatchModuleRow>& rows, bool bench,
                    const std::vector<int>& notReached) {
    auto list = [&](TBatchResult result) {
        const std::vector<int> numbers = NumbersOf(rows, result, bench);
        // A group with no modules prints a dash rather than an empty list.
        return numbers.empty() ? std::string("—") : ObjectNumberListText(numbers);
    };
    std::string text = "модулей: " + std::to_string(rows.size()) +
                       "; записаны и проверены: " + list(TBatchResult::Checked) +
                       "; не отвечают: " + list(TBatchResult::Silent) +
                       "; с ошибкой: " + list(TBatchResult::Failed);
    // notReached holds the list numbers no row took; on a bench these are numbers never handed
    // out, on a list modules never written, hence the two labels.
    if (!notReached.empty()) {
        text += (bench ? "; номера не выданы: " : "; не записывались: ") +
                ObjectNumberListText(notReached);
    }
    return text;
}

// The numbers of the list that no row took.
std::vector<int> Untouched(const std::vector<int>& numbers,
                           const std::vector<TBatchModuleRow>& rows, bool bench) {
    std::vector<int> left;
    for (const int number : numbers) {
        bool taken = false;
        for (const TBatchModuleRow& row : rows) {
            // Bench: a number is taken once any row received it, whatever that row's result, so a
            // number given to a module that then failed is not listed as left. List: a Cancelled
            // row does not take its number. Example: list 11,12,13 with rows 11 Checked and 12
            // Cancelled leaves 12 and 13.
            taken = taken ||
                    (bench ? row.GivenNumber == number
                           : row.ObjectNumber == number && row.Result != TBatchResult::Cancelled);
        }
        if (!taken) {
            left.push_back(number);
        }
    }
    return left;
}

}  // namespace

int RunBatchWrite(const TCliOptions& options, TConsole& console, const THeldSettings& file,
                  const std::optional<TBackupStore>& backups, const TBackupOrigin& origin,
                  const std::function<void(const std::string&)>& printOut) {
    // Installed before the port opens, so a stop signal sets the flag that the console's
    // CancelRequested and the bench pause read.
    InstallStopSignals();
    // ParseCliOptions accepts --each only together with --renumber, so RenumberTo is non-empty
    // whenever this is true.
    const bool bench = options.EachFrom.has_value();
    TComPort port;
    try {
        port.Open(options.Port, options.TimeoutMs);
    } catch (const EDeviceError& error) {
        // Turns the device error into the std::runtime_error the header promises for a port that
        // does not open.
        throw std::runtime_error(OpenFailureText(options.Port, error));
    }
    if (const std::string note = port.OpenedNote(); !note.empty()) {
        console.WriteInfo(note);
    }
    // The backup member is left empty here; without a store no backup callback exists.
    TBatchSettings settings{file.Values, file.Held, options.Changed, {}};
    if (backups) {
        // Captures backups, console and origin by reference; batch, which holds this callback, is
        // a local of this function, so they outlive it. The returned path fills the row's backup
        // column.
        settings.Backup = [&](const TModuleSettings& module, int number,
                              const std::string& version) {
            const std::string path =
                backups->Save(module, number, version, std::chrono::system_clock::now(), origin)
                    .string();
            console.Note("резервная копия модуля " + std::to_string(number) + ": " + path);
            return path;
        };
    }
    TModuleBatch batch(port, options.TimeoutMs, console, console, std::move(settings));
    std::vector<TBatchModuleRow> rows;
    // The progress line is hidden first, so the row's line printed through printOut does not land
    // inside it.
    auto done = [&](const TBatchModuleRow& row) {
        console.HideProgress();
        printOut(RowLine(row, bench));
    };
    // A reference into options: the bench walks the numbers to hand out, a list the numbers to
    // write; Untouched later compares the rows with this same list.
    const std::vector<int>& numbers = bench ? options.RenumberTo : options.ObjectNumbers;
    try {
        if (bench) {
            TBenchEvents events;
            // Only the two waiting states print a note; other states pass silently.
            events.StateChanged = [&](TBenchState state, int number) {
                if (state == TBenchState::WaitingForModule) {
                    console.Note("жду модуль с номером " + std::to_string(number) + "…");
                } else if (state == TBenchState::WaitingForRemoval) {
                    console.Note("снимите модуль " + std::to_string(number));
                }
            };
            events.ModuleDone = [&](const TBatchModuleRow& row) {
                rows.push_back(row);
                done(row);
            };
            // Sleeps between the bench's waits and returns false once a stop was requested, which
            // is how Ctrl+C reaches the waiting loop.
            events.Pause = [](std::chrono::milliseconds interval) {
                std::this_thread::sleep_for(interval);
                return !StopRequested();
            };
            RunBench(batch, *options.EachFrom, numbers, events);
        } else {
            WriteModules(batch, numbers, options.KeepGoing, [&](const TBatchModuleRow& row) {
                rows.push_back(row);
                done(row);
            });
        }
    } catch (const EDeviceError& error) {
        // The summary of what was done is printed before the throw, so the modules already
        // reported on standard output are counted.
        console.Error(Summary(rows, bench, Untouched(numbers, rows, bench)));
        throw std::runtime_error("Запись прервана: " + LostPortText(error));
    }
    const std::string summary = Summary(rows, bench, Untouched(numbers, rows, bench));
    // Starts false when no row came back, so a bench stopped before any module arrived exits with
    // 1.
    bool allChecked = !rows.empty();
    for (const TBatchModuleRow& row : rows) {
        allChecked = allChecked && row.Result == TBatchResult::Checked;
    }
    // A list is done when every module of it was checked; a bench when every module it met was.
    if (!bench && rows.size() != numbers.size()) {
        // Example: for list 11,12,13, two Checked rows still give exit code 1.
        allChecked = false;
    }
    // Success goes through Note, which --quiet silences; a failing summary goes through Error,
    // which is always shown.
    if (allChecked) {
        console.Note(summary);
        return 0;
    }
    console.Error(summary);
    return kExitNotAllChecked;
}
