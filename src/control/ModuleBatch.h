// One settings set written to several modules over one open port: to a list of modules that each
// keep their own object number, or on a bench, to one new module after another, each given the
// next number of a list. Every module is reached, backed up, written, read back, compared and let
// go before the next; a row says what became of it. The window and tarnel-cli both run these.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/ModuleSettings.h"
#include "model/ModuleValueSet.h"

class IDeviceView;
class IModulePort;
class TLogWriter;

// What became of one module.
enum class TBatchResult {
    // Written, read back, and every value it was to hold it holds.
    Checked,
    // It did not answer the version request at its number.
    Silent,
    // It answered but did not take or keep the values; Reason says why.
    Failed,
    // The user stopped the run while this module was worked on.
    Cancelled,
};

struct TBatchModuleRow {
    // The number the module was reached at.
    int ObjectNumber = 0;
    // On a bench, the number it was given once that write went out.
    std::optional<int> GivenNumber;
    // Its version answer; empty when it gave none.
    std::string Version;
    // Where its backup was saved; empty when none was taken.
    std::string BackupPath;
    // The values sent to it.
    int ValuesWritten = 0;
    TBatchResult Result = TBatchResult::Silent;
    // Why it failed, in the user's words.
    std::string Reason;
    std::chrono::milliseconds Time{0};
};

// The result as the table says it: «записано и проверено», «не отвечает», «ошибка: <why>»,
// «отменено».
std::string BatchResultText(const TBatchModuleRow& row);
// The seconds of the row's time with one decimal: "12.3".
std::string BatchTimeText(const TBatchModuleRow& row);

// Saves the module's settings as they were before the write and gives where; throws
// std::runtime_error when it cannot, and the module is then not written.
using TBatchBackup = std::function<std::string(const TModuleSettings& module, int objectNumber,
                                               const std::string& version)>;

struct TBatchSettings {
    // The settings to give every module; only the Held places are written and compared.
    TModuleSettings Values;
    TModuleValueSet Held;
    // Read first and write only what differs; otherwise every held value is written.
    bool OnlyDiffering = true;
    // Taken before a module's first write; none when empty.
    TBatchBackup Backup;
};

// The modules of a list, or those a bench meets; the port is open, and stays open throughout.
class TModuleBatch {
  public:
    TModuleBatch(IModulePort& port, int answerTimeoutMs, TLogWriter& log, IDeviceView& view,
                 TBatchSettings settings);

    // Writes the settings to the module at the number, which keeps that number, checks and
    // releases it. A port that fails throws EDeviceError.
    TBatchModuleRow WriteKeepingNumber(int objectNumber);
    // Writes the settings to the module at `from` and gives it the number `to`, then checks it at
    // its new number and releases it.
    TBatchModuleRow WriteRenumbering(int from, int to);

    // Whether a module answers the version request at the number within a short wait; a module
    // that answers is let go again. Nothing goes to the log: a bench asks this every moment.
    bool Answers(int objectNumber);

    // The user asked to stop (the view's cancel, or tarnel-cli's signal).
    bool StopRequested();

  private:
    TBatchModuleRow Write(int number, std::optional<int> newNumber);

    IModulePort& m_port;
    int m_answerTimeoutMs;
    TLogWriter& m_log;
    IDeviceView& m_view;
    TBatchSettings m_settings;
};

// Writes to each number of the list in turn and tells each row as it is done. A failed or silent
// module ends the run unless keepGoing; a cancel ends it after that module. Gives every row.
std::vector<TBatchModuleRow> WriteModules(TModuleBatch& batch, const std::vector<int>& numbers,
                                          bool keepGoing,
                                          const std::function<void(const TBatchModuleRow&)>& done);

// What a bench run is doing now, for its window or console.
enum class TBenchState {
    // Waiting for a module to answer at the bench's number.
    WaitingForModule,
    // Writing the module that answered.
    Writing,
    // Waiting for the module just written to be taken away.
    WaitingForRemoval,
};

struct TBenchEvents {
    std::function<void(TBenchState state, int number)> StateChanged;
    std::function<void(const TBatchModuleRow& row)> ModuleDone;
    // Waits between two looks at the line; false ends the run. The window pumps its events here.
    std::function<bool(std::chrono::milliseconds)> Pause;
};

// How long a bench waits between two looks at the line.
inline constexpr std::chrono::milliseconds kBenchPollInterval{300};
// A module counts as taken away after this many looks in a row found its number silent, so that
// one lost answer does not let it be written twice.
inline constexpr int kBenchSilentLooksToRemoval = 2;

// One module after another at the number `from`: each that answers gets the settings and the next
// number of the list, is checked, and is waited for until it is gone; a module is never written
// twice, whatever became of it. Ends when the list is used up or the run is stopped; gives every
// row. A number is used up once a module took it, also by a module that then failed the check.
std::vector<TBatchModuleRow> RunBench(TModuleBatch& batch, int from,
                                      const std::vector<int>& numbers, const TBenchEvents& events);
