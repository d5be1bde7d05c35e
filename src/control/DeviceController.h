// The read and write sequences of one page over an open connection, with progress and the list of
// failed reads and writes; an operation stops on the user's cancel or when the module falls silent.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "control/DeviceView.h"
#include "control/ErrorLines.h"
#include "control/ModuleSession.h"
#include "control/OperationPump.h"
#include "model/KnownModuleValues.h"
#include "model/ModuleSettings.h"
#include "model/ModuleValueSet.h"
#include "model/ModuleValueTable.h"
#include "protocol/AnswerText.h"
#include "protocol/RelayModule.h"

// An answer of the module that is no number where one was expected, with the parameter whose
// read it broke; what() names both.
class EModuleAnswerError : public EConvertError {
  public:
    EModuleAnswerError(const std::string& parameterName, const EConvertError& cause);
};

class IModulePort;
class TTransport;
class TLogWriter;
struct TPageRead;
struct TPendingWrite;

// When the lists a read gave are read a second time before they are taken: a damaged digit that
// is still a valid code shows only as two reads that differ.
enum class TReadCheck {
    // Once the operation's line showed damage: a wrong echo, a malformed value, or a command that
    // went through only on a repeat.
    IfLineTroubled,
    // Always (tarnel-cli's --verify).
    Always,
};

class TDeviceController {
  public:
    // Sends the given text one character at a time (the release sequence needs it).
    using TSlowSend = std::function<void(const std::string&)>;

    static constexpr int kCommonPageCommands = 1;
    // A relay page's counts are the value table's: its read lists and its places.
    static constexpr int kRelayReadCommands = ::kRelayReadCommands;
    static constexpr int kRelayWriteCommands = ::kRelayWriteCommands;
    // This many commands in a row without an answer stop the operation.
    static constexpr int kSilentCommandsToStop = 5;
    // How often a command is sent before its exchange counts as failed.
    static constexpr int kExchangeAttempts = 3;
    // The most reads of one list while two of them disagree.
    static constexpr int kMostReadsOfAList = 5;

    // The commands of a whole read or write of one page, and of every page of the module.
    static constexpr int PageCommands(bool commonPage, bool reading) {
        return commonPage ? kCommonPageCommands
                          : (reading ? kRelayReadCommands : kRelayWriteCommands);
    }
    // Reads of several relay pages in one operation ask for the durations once: the answer to "T"
    // holds all five.
    static constexpr int RelayReadCommands(int relays) {
        return relays == 0 ? 0 : 1 + relays * (kRelayReadCommands - 1);
    }
    static constexpr int ModuleCommands(bool reading) {
        return reading ? kCommonPageCommands + RelayReadCommands(kRelayCount)
                       : kCommonPageCommands + kRelayCount * kRelayWriteCommands;
    }

    // Opens the port and checks the module's version: the one way to a connection, the module
    // session's (ConnectModule). A module that fails the check is let go again before the result
    // is given; a port that fails during the check throws, and nothing is released then.
    static TConnectResult Connect(IModulePort& port, const std::string& portName,
                                  int answerTimeoutMs, TLogWriter& log, int moduleNumber,
                                  IDeviceView& view);

    TDeviceController(TTransport& comm, TSlowSend slowSend, TLogWriter& log, int moduleNumber,
                      IDeviceView& view);
    ~TDeviceController();
    TDeviceController(const TDeviceController&) = delete;
    TDeviceController& operator=(const TDeviceController&) = delete;

    bool CheckVersion();
    // What the last version check got: whether the module answered, and the text it sent (its
    // whole answer when no version could be cut out of it).
    bool VersionAnswered() const { return m_versionAnswered; }
    const std::string& VersionAnswer() const { return m_versionAnswer; }
    // The page the last page operation worked on ("Общие", "Реле 2"); empty before the first.
    const std::string& OperationPage() const { return m_operationPage; }

    // An operation over several pages ("Читать всё", "Записать всё"): the progress window names
    // it and counts the commands of all its pages together, and stays shown from page to page.
    // The page operations called in between take its name; the last EndOperation hides the
    // progress. Calls nest; ClearErrors forgets an operation that was never ended. Within one
    // operation the durations are read once, for the first relay page read, and each later relay
    // page read takes its entry from that answer; a write of a page forgets it.
    void BeginOperation(const std::string& name, int totalCommands);
    void EndOperation();

    // The command sequences of the common page and of a relay page (by its Number). A read
    // replaces only the values that were read and are in range; on every way out, errors
    // included, the settings hold what was read so far.
    // With onModule, the values the module holds: only what differs is written, each value with
    // its ordinary command, in the usual order.
    // A write of another object number asks the view first; its "Cancel" writes nothing more
    // until ClearErrors.
    // With only, the values outside that set are not written at all.
    void ReadCommon(TCommonSettings& common);
    void WriteCommon(const TCommonSettings& common, const TCommonSettings* onModule = nullptr,
                     const TModuleValueSet* only = nullptr);
    void ReadRelay(TRelaySettings& relay);
    void WriteRelay(const TRelaySettings& relay, const TRelaySettings* onModule = nullptr,
                    const TModuleValueSet* only = nullptr);
    // Every page of the module in the order of "Читать всё" and "Записать всё", as one operation.
    void ReadModule(TModuleSettings& module);
    void WriteModule(const TModuleSettings& module, const TModuleSettings* onModule = nullptr,
                     const TModuleValueSet* only = nullptr);
    // The pages whose read or write ran whole in the last operation, in their order.
    const std::vector<std::string>& FinishedPages() const { return m_finishedPages; }
    // Starts a new command of the user: no errors, no stop, no notes.
    void ClearErrors();
    // What failed, one line each; the user's cancel is not among them.
    const std::vector<std::string>& GetErrors() const { return m_errors.Lines(); }
    // The user stopped the command ("Отмена" in the progress window or at the renumber question).
    bool Cancelled() const { return m_cancelled; }
    // The command ran whole: no error and no stop.
    bool Completed() const { return m_errors.Empty() && !m_stopped; }
    // What the command did that is no error, for the user: the cancel and the pages it left
    // unread or unwritten, and what became of the object number.
    std::vector<std::string> GetNotes() const;
    // What the user can do about the errors listed since ClearErrors: the module's firmware, the
    // cable; empty when there is nothing to advise.
    std::string ErrorAdvice() const { return m_errors.Advice(); }
    // The release sequence of the module session (ReleaseModule).
    void ReleaseDevice();
    // The module's values this connection has seen: each value a read gave or a write got
    // acknowledged. A failed read or an unanswered write leaves the value as it was known.
    const TKnownModuleValues& KnownValues() const { return m_known; }

    void SetReadCheck(TReadCheck check) { m_readCheck = check; }
    // What the running operation's exchanges went through so far, or the last operation's once
    // it ended.
    TLineCounts OperationLineCounts() const;
    // What all the exchanges of this connection went through.
    const TLineCounts& ConnectionLineCounts() const { return m_device->LineCounts(); }

    TRelayModule& Device() { return *m_device; }

  private:
    // What the user chose at the renumber question, and whether the new number went out.
    struct TRenumbering {
        TRenumberAnswer Answer;
        int From;
        int To;
        bool Written = false;
    };
    using TPlace = std::pair<int, int>;  // relay 1..5, place in RelayValueAt's order

    template <typename TBody>
    void RunPageOperation(const std::string& pageName, bool reading, int commands, TBody body);
    void ReadCommonValues(TCommonSettings& common);
    void WriteCommonValues(const TCommonSettings& common);
    void ReadRelayValues(TRelaySettings& relay);
    void SendWrites(int relay, const std::vector<TPendingWrite>& writes);
    // Notes what the operation means to write, so that a place a damaged command may have
    // changed can be put right.
    void PlanWrites(int relay, const std::vector<TPendingWrite>& writes);
    // Reads the page's lists, reads them again where the line gives cause, and takes those that
    // are trusted.
    void RunPageReads(const std::vector<TPageRead>& reads);
    bool ConfirmReads() const;
    // Deals with the answers whose echo named another write than the one sent: the place that
    // write names is no longer known, and is written again where the value it should hold is
    // known. current is the place of the write just sent, if any, and written whether it counted.
    void SettleStrayWrites(const std::optional<TPlace>& current, bool written, int depth = 0);
    bool WritePlace(int relay, int place, std::int32_t value);
    bool GiveNumberBack(int taken, int own);
    bool WriteNumberSettled(int number);
    // Sets the bar for the page's commands within the operation's.
    void StartPage(int commands);
    void StepProgress();
    void ReportProgress();
    // An error line of the parameter that says what happened to its last command.
    void AddReadError(const std::string& parameterName);
    void AddWriteError(const std::string& parameterName);
    // Counts a command that got no answer, and gives back whether it was answered.
    bool Answered(bool answered);
    // Stops the operation (throws) after the user's cancel or a run of silent commands.
    void CheckForStop();
    // A line about a page that a stop left; a note after the user's cancel, an error otherwise.
    void AddStopLine(const std::string& line) { m_errors.AddStopLine(m_cancelled, line); }
    std::string RenumberNote() const;

    TTransport& m_comm;
    std::unique_ptr<TRelayModule> m_device;
    TKnownModuleValues m_known;
    // The durations the running operation read, all five valid; none outside an operation.
    std::optional<TPulseDurations> m_operationDurations;
    TSlowSend m_slowSend;
    TLogWriter& m_log;
    IDeviceView& m_view;
    TErrorLines m_errors;
    TOperationPump m_pump;
    std::vector<std::string> m_finishedPages;
    int m_silentInRow = 0;
    bool m_versionAnswered = false;
    std::string m_versionAnswer;
    std::string m_operationPage;
    std::optional<TRenumbering> m_renumbering;
    TReadCheck m_readCheck = TReadCheck::IfLineTroubled;
    // The connection's counts when the running operation began, and the last operation's counts.
    TLineCounts m_operationStart;
    std::optional<TLineCounts> m_lastOperationCounts;
    // What the running operation writes, place by place, and which of those were not sent yet.
    std::map<TPlace, std::int32_t> m_operationTargets;
    std::set<TPlace> m_unsentPlaces;
    // Places a damaged command may have changed and that could not be put right.
    std::set<TPlace> m_unknownPlaces;
    // The last number a damaged command gave the module was written back.
    bool m_numberGivenBack = false;
    // Set when an operation stopped; the rest of the command's pages are then left alone.
    bool m_stopped = false;
    bool m_cancelled = false;
};
