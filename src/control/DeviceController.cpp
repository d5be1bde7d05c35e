// The command sequences of the pages, and what went wrong in them, in the words of the pages.
#include "control/DeviceController.h"

#include <algorithm>

#include "control/DeviceView.h"
#include "control/ModulePort.h"
#include "log/LogWriter.h"
#include "model/ModuleCompare.h"
#include "model/RelayCaptions.h"
#include "model/RelaySettings.h"
#include "model/RelaySettingsIni.h"
#include "protocol/AnswerText.h"
#include "protocol/ModuleProtocol.h"
#include "serial/DeviceErrorText.h"
#include "serial/SerialAdvice.h"
#include "serial/SerialErr.h"

namespace {

const char kReadErrorLine[] = "Ошибка при чтении параметра ";
const char kWriteErrorLine[] = "Ошибка при записи параметра ";
const char kObjectNumberName[] = "№ объекта";
const char kVersionNotRead[] = "Не смогли прочесть версию";
const char kVersionRead[] = "Прочли версию";
const char kModuleSilent[] = "Модуль не отвечает";
const char kCancelled[] = "Операция отменена пользователем";
const char kRenumberSkipped[] = "Номер объекта не записан: изменение отменено";
const char kRenumberCancelled[] = "Запись отменена: номер объекта не изменён";
const char kReading[] = "Чтение";
const char kWriting[] = "Запись";

// Marks a slot that the module's answer did not fill; no valid value is negative.
constexpr std::int32_t kNotRead = -1;

// Leaves an operation for the stop; caught where the operation started.
struct TOperationStopped {
    // Nothing of the page was read or written before the stop.
    bool BeforeAnyCommand = false;
};

bool IsDuration(std::int32_t duration) {
    return duration >= 0 && duration <= kMaxDuration;
}

// Why the page's object number cannot go out, or empty when it can: one to three decimal digits
// of a number in the module's range, and nothing else.
std::string ObjectNumberRefusal(const std::string& text, std::int32_t& value) {
    const std::string refused = " — не записан";
    if (text.empty()) {
        return std::string(kObjectNumberName) + " не задан" + refused;
    }
    const std::size_t digitsFrom = text[0] == '-' ? 1 : 0;
    if (text.size() == digitsFrom ||
        text.find_first_not_of("0123456789", digitsFrom) != std::string::npos) {
        return std::string(kObjectNumberName) + " «" + text + "» не число" + refused;
    }
    if (digitsFrom == 1 || text.size() > 3 || std::stoi(text) > kMaxObjectNumber) {
        return std::string(kObjectNumberName) + " " + text + " вне диапазона 0.." +
               std::to_string(kMaxObjectNumber) + refused;
    }
    value = std::stoi(text);
    return {};
}

std::string ZoneRowName(int relay, TZoneEvent e) {
    return RelayPageCaption(relay) + ": Зоны, " + ZoneRowCaption(e);
}

std::string PartitionRowName(int relay, TPartitionEvent e) {
    return RelayPageCaption(relay) + ": Разделы, " + PartitionRowCaption(e);
}

std::string ConditionName(int relay, TRelayCondition c) {
    return RelayPageCaption(relay) + ": " + ConditionCaption(c);
}

std::string DurationName(int relay) {
    return RelayPageCaption(relay) + ": Длительность";
}

// A relay value's place taken apart: which row or condition, and which item of it.
struct TPlaceParts {
    enum class TKind { Duration, Zone, Partition, Condition } Kind = TKind::Duration;
    int Row = 0;   // the zone or partition event, or the condition
    int Item = 0;  // the zone or partition 1..16
    bool Yes = false;
};

TPlaceParts SplitPlace(int place) {
    TPlaceParts parts;
    if (place == kDurationPlace) {
        return parts;
    }
    if (place < PartitionPlace(peArm, 1)) {
        const int offset = place - ZonePlace(zeAlarm, 1);
        return {TPlaceParts::TKind::Zone, offset / kTableWidth + 1, offset % kTableWidth + 1};
    }
    if (place < ConditionPlace(rcPanelLink, true)) {
        const int offset = place - PartitionPlace(peArm, 1);
        return {TPlaceParts::TKind::Partition, offset / kTableWidth + 1, offset % kTableWidth + 1};
    }
    const int offset = place - ConditionPlace(rcPanelLink, true);
    return {TPlaceParts::TKind::Condition, offset % kConditionCount + 1, 0,
            offset < kConditionCount};
}

// Where the write an echo names lands in the relay's values; none for a duration of another
// module or an item no page has.
std::optional<int> PlaceOfEchoedWrite(const TEchoedWrite& write) {
    if (write.Letter == 'T') {
        return kDurationPlace;
    }
    for (int e = zeAlarm; e <= zeFault; ++e) {
        if (ZoneEventLetter(static_cast<TZoneEvent>(e)) == write.Letter &&
            write.Index < kTableWidth) {
            return ZonePlace(static_cast<TZoneEvent>(e), write.Index + 1);
        }
    }
    for (int e = peArm; e <= peAlarm; ++e) {
        if (PartitionEventLetter(static_cast<TPartitionEvent>(e)) == write.Letter &&
            write.Index < kTableWidth) {
            return PartitionPlace(static_cast<TPartitionEvent>(e), write.Index + 1);
        }
    }
    for (int c = rcPanelLink; c <= rcDelay; ++c) {
        const auto condition = static_cast<TRelayCondition>(c);
        if (ConditionLetter(condition) == write.Letter && write.Index <= 1) {
            return ConditionPlace(condition, write.Index == YesSubIndex(condition));
        }
    }
    return std::nullopt;
}

// The place as the error list names it: «Реле 2: Зоны, Тревоги, зона 4».
std::string PlaceName(int relay, int place) {
    const TPlaceParts parts = SplitPlace(place);
    switch (parts.Kind) {
        case TPlaceParts::TKind::Zone:
            return ZoneRowName(relay, static_cast<TZoneEvent>(parts.Row)) + ", зона " +
                   std::to_string(parts.Item);
        case TPlaceParts::TKind::Partition:
            return PartitionRowName(relay, static_cast<TPartitionEvent>(parts.Row)) + ", раздел " +
                   std::to_string(parts.Item);
        case TPlaceParts::TKind::Condition: {
            const auto condition = static_cast<TRelayCondition>(parts.Row);
            return ConditionName(relay, condition) + ", " +
                   ConditionStateCaption(condition, parts.Yes);
        }
        case TPlaceParts::TKind::Duration:
            break;
    }
    return DurationName(relay);
}

// A correction may itself come back with a wrong echo; past this depth the place is named
// instead.
constexpr int kMostCorrectionDepth = 3;

// Runs one read of the module; an answer that is no number names the parameter it broke.
template <typename TRead>
bool NamedRead(const std::string& parameterName, TRead read) {
    try {
        return read();
    } catch (const EModuleAnswerError&) {
        throw;
    } catch (const EConvertError& error) {
        throw EModuleAnswerError(parameterName, error);
    }
}

// During an operation the view takes its events (a window's repaints and clicks) at most this
// often: ten times a second keeps the progress moving and «Отмена» at hand, where taking them
// after every command would keep a core busy with repaints nobody can see.
constexpr std::chrono::milliseconds kViewEventsInterval{100};
// Between commands the view takes its events only after twice that, so that on a line whose
// answers are waited for, the wait, not the time between an answer and the next command, is
// where they are taken.
constexpr std::chrono::milliseconds kViewEventsBetweenCommands = 2 * kViewEventsInterval;

}  // namespace

EModuleAnswerError::EModuleAnswerError(const std::string& parameterName, const EConvertError& cause)
    : EConvertError(kReadErrorLine + ("\"" + parameterName + "\": модуль ответил не числом (") +
                    cause.what() + ")") {}

// Begins an operation for its lifetime, on every way out.
class TDeviceController::TOperationScope {
  public:
    TOperationScope(TDeviceController& owner, const std::string& name, int totalCommands)
        : m_owner(owner) {
        m_owner.BeginOperation(name, totalCommands);
    }
    ~TOperationScope() { m_owner.EndOperation(); }
    TOperationScope(const TOperationScope&) = delete;
    TOperationScope& operator=(const TOperationScope&) = delete;

  private:
    TDeviceController& m_owner;
};

TConnectResult::TConnectResult() = default;
TConnectResult::TConnectResult(TConnectResult&&) noexcept = default;
TConnectResult& TConnectResult::operator=(TConnectResult&&) noexcept = default;
TConnectResult::~TConnectResult() = default;

std::string OpenFailureReason(const std::string& portName, const EDeviceError& error) {
    std::string reason = OpenFailureAdvice(portName, error);
    if (reason.empty()) {
        reason = DeviceReasonText(error.OsError());
    }
    return reason;
}

std::string OpenFailureText(const std::string& portName, const EDeviceError& error) {
    const std::string reason = OpenFailureReason(portName, error);
    const std::string text = "Не удалось открыть порт " + portName;
    return reason.empty() ? text : text + ": " + reason;
}

TConnectResult TDeviceController::Connect(IModulePort& port, const std::string& portName,
                                          int answerTimeoutMs, TLogWriter& log, int moduleNumber,
                                          IDeviceView& view) {
    TConnectResult result;
    try {
        port.Open(portName, answerTimeoutMs);
    } catch (const std::exception&) {
        result.Failure = TConnectFailure::PortNotOpened;
        result.OpenError = std::current_exception();
        return result;
    }
    if (const std::string note = port.OpenedNote(); !note.empty()) {
        log.WriteInfo(note);
    }
    auto controller = std::make_unique<TDeviceController>(
        port.Transport(), [&port](const std::string& text) { port.SendSlow(text); }, log,
        moduleNumber, view);
    if (controller->CheckVersion()) {
        result.Controller = std::move(controller);
        return result;
    }
    result.Failure =
        controller->VersionAnswered() ? TConnectFailure::OtherVersion : TConnectFailure::NoAnswer;
    result.VersionAnswer = controller->VersionAnswer();
    // The module is let go before anyone is told of the failed check; one that never answered
    // gets the release once, since its repeats could only cost more timeouts.
    if (result.Failure == TConnectFailure::NoAnswer) {
        controller->Device().SetAttempts(1);
    }
    try {
        controller->ReleaseDevice();
    } catch (...) {
        result.ReleaseError = std::current_exception();
    }
    return result;
}

TDeviceController::TDeviceController(TTransport& comm, TSlowSend slowSend, TLogWriter& log,
                                     int moduleNumber, IDeviceView& view)
    : m_comm(comm),
      m_device(std::make_unique<TRelayModule>(&comm, moduleNumber, &log)),
      m_slowSend(std::move(slowSend)),
      m_log(log),
      m_view(view) {
    m_device->SetAttempts(kExchangeAttempts);
    // The user's «Отмена» ends the repeats of a command at once, not after its last try.
    m_device->SetStopCheck([this] { return m_view.CancelRequested(); });
}

TDeviceController::~TDeviceController() = default;

void TDeviceController::ClearErrors() {
    m_errors.clear();
    m_errorFaults.clear();
    m_stopNotes.clear();
    m_finishedPages.clear();
    m_stopped = false;
    m_cancelled = false;
    m_renumbering.reset();
    m_silentInRow = 0;
    m_operation = {};
    m_operationTargets.clear();
    m_unsentPlaces.clear();
    m_unknownPlaces.clear();
    m_lastOperationCounts.reset();
    m_view.ResetCancel();
}

TLineCounts TDeviceController::OperationLineCounts() const {
    if (m_operation.Depth > 0) {
        return m_device->LineCounts() - m_operationStart;
    }
    return m_lastOperationCounts.value_or(TLineCounts{});
}

void TDeviceController::BeginOperation(const std::string& name, int totalCommands) {
    if (m_operation.Depth++ == 0) {
        m_operation.Name = name;
        m_operation.Total = totalCommands;
        m_operation.Done = 0;
        m_operationDurations.reset();
        m_operationStart = m_device->LineCounts();
        // The pages a lost line names as done are those of this operation, not of the reads
        // before it (the backup's, the compare's).
        m_finishedPages.clear();
        m_device->ForgetFailedKinds();
        m_operationTargets.clear();
        m_unsentPlaces.clear();
        m_unknownPlaces.clear();
    }
}

void TDeviceController::EndOperation() {
    if (m_operation.Depth > 0 && --m_operation.Depth == 0) {
        m_operationDurations.reset();
        m_view.HideProgress();
        for (const TPlace& place : m_unknownPlaces) {
            m_errors.push_back(PlaceName(place.first, place.second) +
                               ": значение в модуле неизвестно — команда могла дойти до модуля "
                               "искажённой; прочитайте страницу");
        }
        m_unknownPlaces.clear();
        m_lastOperationCounts = m_device->LineCounts() - m_operationStart;
        if (const std::string quality = LineQualityText(*m_lastOperationCounts); !quality.empty()) {
            m_log.WriteError(m_operation.Name + ": " + quality);
        }
    }
}

void TDeviceController::StartPage(int commands) {
    // A total that was counted short grows, so that the count never passes it.
    m_operation.Total = std::max(m_operation.Total, m_operation.Done + commands);
    m_view.SetProgressMin(0);
    m_view.SetProgressMax(m_operation.Total);
    m_view.SetProgressPosition(m_operation.Done);
    m_view.SetProgressStep(1);
    ReportProgress();
}

bool TDeviceController::TakeViewEvents(std::chrono::milliseconds interval) {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastViewEvents < interval) {
        return false;
    }
    m_lastViewEvents = now;
    m_view.ProcessMessages();
    return true;
}

void TDeviceController::StepProgress() {
    // A module that answers before the transport waits leaves the view no time of its own; it
    // then takes its events here, so that «Отмена» still reaches the operation.
    TakeViewEvents(kViewEventsBetweenCommands);
    m_view.ShowProgress();
    ++m_operation.Done;
    m_view.StepProgressBar();
    ReportProgress();
    CheckForStop();
}

void TDeviceController::ReportProgress() {
    m_view.SetOperationProgress({m_operation.Name, m_operationPage, m_operation.Done,
                                 m_operation.Total, static_cast<int>(m_errors.size()),
                                 LineQualityText(OperationLineCounts())});
}

void TDeviceController::CheckForStop() {
    if (m_view.CancelRequested()) {
        m_cancelled = true;
        throw TOperationStopped{};
    }
    if (m_silentInRow >= kSilentCommandsToStop) {
        m_errors.push_back(kModuleSilent);
        throw TOperationStopped{};
    }
}

// Only a command that got no answer at all counts towards a silent module; a damaged answer is a
// noisy line, not a silent one.
bool TDeviceController::Answered(bool answered) {
    const bool silent = !answered && m_device->LastFault() == TExchangeFault::NoAnswer;
    m_silentInRow = silent ? m_silentInRow + 1 : 0;
    return answered;
}

namespace {

// What happened to the command, for the user; empty when the exchange itself went well.
std::string FaultText(TExchangeFault fault) {
    switch (fault) {
        case TExchangeFault::None:
            return {};
        case TExchangeFault::SendFailed:
            return "команда не передана в порт";
        case TExchangeFault::NoAnswer:
            return "модуль не ответил вовремя";
        case TExchangeFault::WrongEcho:
            return "ответ пришёл искажённым";
        case TExchangeFault::BadValue:
            return "значение в ответе вне допустимого";
    }
    return {};
}

}  // namespace

void TDeviceController::AddFailureLine(const char* lead, const std::string& parameterName) {
    const TExchangeFault fault = m_device->LastFault();
    m_errorFaults.insert(fault);
    const std::string what = FaultText(fault);
    m_errors.push_back(lead + ("\"" + parameterName + "\"") + (what.empty() ? "" : ": " + what));
}

void TDeviceController::AddReadError(const std::string& parameterName) {
    AddFailureLine(kReadErrorLine, parameterName);
}

void TDeviceController::AddWriteError(const std::string& parameterName) {
    AddFailureLine(kWriteErrorLine, parameterName);
}

std::string TDeviceController::ErrorAdvice() const {
    std::string advice;
    auto add = [&advice](const char* sentence) {
        advice += (advice.empty() ? "" : " ") + std::string(sentence);
    };
    if (m_errorFaults.contains(TExchangeFault::NoAnswer)) {
        add("Модуль не ответил на некоторые команды: если на остальные он отвечает, его прошивка, "
            "возможно, этих команд не знает — проверьте версию прошивки модуля; если он не "
            "отвечает совсем, проверьте кабель и питание модуля.");
    }
    if (m_errorFaults.contains(TExchangeFault::WrongEcho) ||
        m_errorFaults.contains(TExchangeFault::SendFailed)) {
        add("Ответы приходят искажёнными: проверьте кабель и адаптер и отведите кабель от силовых "
            "проводов.");
    }
    if (m_errorFaults.contains(TExchangeFault::BadValue)) {
        add("Модуль прислал значения, которых программа не знает: проверьте версию прошивки "
            "модуля, а если линия с помехами — кабель и адаптер.");
    }
    return advice;
}

void TDeviceController::AddStopLine(const std::string& line) {
    (m_cancelled ? m_stopNotes : m_errors).push_back(line);
}

std::vector<std::string> TDeviceController::GetNotes() const {
    std::vector<std::string> notes;
    if (m_cancelled) {
        notes.push_back(kCancelled);
    }
    notes.insert(notes.end(), m_stopNotes.begin(), m_stopNotes.end());
    if (const std::string renumbering = RenumberNote(); !renumbering.empty()) {
        notes.push_back(renumbering);
    }
    return notes;
}

std::string TDeviceController::RenumberNote() const {
    if (!m_renumbering) {
        return {};
    }
    const std::string from = std::to_string(m_renumbering->From);
    const std::string to = std::to_string(m_renumbering->To);
    switch (m_renumbering->Answer) {
        case TRenumberAnswer::Renumber:
            return m_renumbering->Written ? "Модуль перенумерован с " + from + " на " + to
                                          : std::string();
        case TRenumberAnswer::KeepNumber:
            return "Номер объекта оставлен " + from +
                   (Completed() ? ", остальное записано" : ", " + to + " не записан");
        case TRenumberAnswer::Cancel:
            return "Номер объекта не изменён на " + to + ", ничего не записано";
    }
    return {};
}

// A module may answer in another letter case than the parser cuts a value out of; the user is
// then shown what it sent.
bool TDeviceController::CheckVersion() {
    std::string version;
    // A damaged version is asked again; a module of another version answers so every time.
    const bool expected = m_device->ReadExpectedVersion(version);
    m_versionAnswered = expected || m_device->LastFault() == TExchangeFault::BadValue;
    m_versionAnswer = version.empty() && m_versionAnswered ? m_device->LastAnswerText() : version;
    if (!m_versionAnswered) {
        m_log.WriteError(kVersionNotRead);
        return false;
    }
    if (!expected) {
        return false;
    }
    m_view.SetVersionText(version);
    m_log.WriteData(kVersionRead, version, clBlack);
    return true;
}

// A page operation that ends with an error (a bad answer, a failing port) hides the progress
// window too, so it does not stay over the main window. After a stop, the error window lists
// the page it stopped in and every page of the command that was not touched.
template <typename TBody>
void TDeviceController::RunPageOperation(const std::string& pageName, bool reading, int commands,
                                         TBody body) {
    m_operationPage = pageName;
    const std::string name = "Страница \"" + pageName + "\" ";
    const std::string untouched = reading ? "не прочитана" : "не записана";
    if (m_stopped) {
        AddStopLine(name + untouched);
        return;
    }
    TOperationScope scope(*this, reading ? kReading : kWriting, commands);
    if (!reading) {
        m_operationDurations.reset();
    }
    // The window's repaints and clicks are taken while each answer is on its way, never between
    // an answer and the next command.
    struct TWaitingWork {
        TTransport& comm;
        explicit TWaitingWork(TDeviceController& owner) : comm(owner.m_comm) {
            comm.SetWaitingWork([&owner] { owner.TakeViewEvents(kViewEventsInterval); });
        }
        ~TWaitingWork() { comm.SetWaitingWork({}); }
        TWaitingWork(const TWaitingWork&) = delete;
        TWaitingWork& operator=(const TWaitingWork&) = delete;
    } waitingWork(*this);
    try {
        body();
        m_finishedPages.push_back(pageName);
    } catch (const TOperationStopped& stop) {
        m_stopped = true;
        m_view.HideProgress();
        AddStopLine(name + (stop.BeforeAnyCommand
                                ? untouched
                                : (reading ? "прочитана не полностью" : "записана не полностью")));
    } catch (...) {
        m_view.HideProgress();
        throw;
    }
}

void TDeviceController::ReadCommon(TCommonSettings& common) {
    RunPageOperation(kCommonPageCaption, true, kCommonPageCommands,
                     [&] { ReadCommonValues(common); });
}

void TDeviceController::WriteCommon(const TCommonSettings& common, const TCommonSettings* onModule,
                                    const TModuleValueSet* only) {
    if ((onModule != nullptr && SameObjectNumber(onModule->ObjectNumber, common.ObjectNumber)) ||
        (only != nullptr && !only->Contains(kCommonSectionName, kObjectNumberKey))) {
        return;
    }
    RunPageOperation(kCommonPageCaption, false, kCommonPageCommands,
                     [&] { WriteCommonValues(common); });
}

void TDeviceController::ReadRelay(TRelaySettings& relay) {
    const int commands = m_operationDurations ? kRelayReadCommands - 1 : kRelayReadCommands;
    RunPageOperation(RelayPageCaption(relay.Number), true, commands,
                     [&] { ReadRelayValues(relay); });
}

void TDeviceController::WriteRelay(const TRelaySettings& relay, const TRelaySettings* onModule,
                                   const TModuleValueSet* only) {
    const std::vector<TPendingWrite> writes = RelayWrites(relay, onModule, only);
    if (only != nullptr && writes.empty()) {
        return;
    }
    RunPageOperation(RelayPageCaption(relay.Number), false, static_cast<int>(writes.size()),
                     [&] { SendWrites(relay.Number, writes); });
}

void TDeviceController::ReadModule(TModuleSettings& module) {
    TOperationScope scope(*this, kReading, ModuleCommands(true));
    ReadCommon(module.Common);
    for (TRelaySettings& relay : module.Relays) {
        ReadRelay(relay);
    }
}

void TDeviceController::WriteModule(const TModuleSettings& module, const TModuleSettings* onModule,
                                    const TModuleValueSet* only) {
    auto relayOnModule = [onModule](int n) {
        return onModule != nullptr ? &onModule->Relays.at(n - 1) : nullptr;
    };
    const bool commonUnwritten =
        (onModule != nullptr &&
         SameObjectNumber(onModule->Common.ObjectNumber, module.Common.ObjectNumber)) ||
        (only != nullptr && !only->Contains(kCommonSectionName, kObjectNumberKey));
    int total = commonUnwritten ? 0 : kCommonPageCommands;
    for (int n = 1; n <= kRelayCount; ++n) {
        total +=
            static_cast<int>(RelayWrites(module.Relays.at(n - 1), relayOnModule(n), only).size());
    }
    TOperationScope scope(*this, kWriting, total);
    for (int n = 1; n <= kRelayCount; ++n) {
        PlanWrites(n, RelayWrites(module.Relays.at(n - 1), relayOnModule(n), only));
    }
    WriteCommon(module.Common, onModule != nullptr ? &onModule->Common : nullptr, only);
    for (int n = 1; n <= kRelayCount; ++n) {
        WriteRelay(module.Relays.at(n - 1), relayOnModule(n), only);
    }
}

void TDeviceController::ReadCommonValues(TCommonSettings& common) {
    StartPage(kCommonPageCommands);
    RunPageReads({{kObjectNumberName,
                   [this](std::vector<std::int32_t>& values) {
                       std::int32_t number = kNotRead;
                       values.assign(1, number);
                       if (!m_device->ReadObjectNumber(number) || number < 0 ||
                           number > kMaxObjectNumber) {
                           return false;
                       }
                       values.front() = number;
                       return true;
                   },
                   [this, &common](const std::vector<std::int32_t>& values) {
                       common.ObjectNumber = std::to_string(values.front());
                       m_known.NoteObjectNumber(values.front());
                   }}});
}

// An object number the module cannot take is refused before anything is sent, and said so; a
// new number goes out only as the user answers the question before it.
void TDeviceController::WriteCommonValues(const TCommonSettings& common) {
    StartPage(kCommonPageCommands);
    std::int32_t number = 0;
    const int current = m_device->GetObjectNumber();
    if (const std::string refusal = ObjectNumberRefusal(common.ObjectNumber, number);
        !refusal.empty()) {
        m_errors.push_back(refusal);
    } else if (number == current) {
        if (WriteNumberSettled(number)) {
            m_known.NoteObjectNumber(number);
        } else {
            AddWriteError(kObjectNumberName);
        }
    } else {
        const TRenumberAnswer answer = m_view.ConfirmRenumber(current, number);
        m_renumbering = TRenumbering{answer, current, number};
        if (answer == TRenumberAnswer::Cancel) {
            m_log.WriteInfo(kRenumberCancelled);
            m_cancelled = true;
            throw TOperationStopped{true};
        }
        if (answer == TRenumberAnswer::KeepNumber) {
            m_log.WriteInfo(kRenumberSkipped);
        } else if (WriteNumberSettled(number)) {
            m_renumbering->Written = true;
            m_known.NoteObjectNumber(number);
            m_log.WriteInfo(RenumberNote());
        } else {
            AddWriteError(kObjectNumberName);
        }
    }
    StepProgress();
}

void TDeviceController::ReadRelayValues(TRelaySettings& settings) {
    const int relay = settings.Number;
    const bool durationsRead = m_operationDurations.has_value();
    StartPage(durationsRead ? kRelayReadCommands - 1 : kRelayReadCommands);
    const bool relayListed = relay >= 1 && relay <= kRelayCount;

    // A relay beyond the module's list, or a value out of range, is a failed read of the value.
    std::vector<TPageRead> reads;
    if (durationsRead) {
        if (relayListed) {
            settings.Duration = m_operationDurations->at(relay - 1);
            m_known.NoteRelayValue(relay, kDurationPlace, settings.Duration);
        } else {
            m_errors.push_back(kReadErrorLine + ("\"" + DurationName(relay) + "\"") +
                               ": модуль не прислал длительность этого реле");
            m_errorFaults.insert(TExchangeFault::BadValue);
        }
    } else {
        reads.push_back({DurationName(relay),
                         [this, relayListed](std::vector<std::int32_t>& values) {
                             TPulseDurations durations;
                             durations.fill(kNotRead);
                             const bool read = m_device->ReadPulseDurations(durations);
                             values.assign(durations.begin(), durations.end());
                             return read && relayListed &&
                                    std::all_of(values.begin(), values.end(), IsDuration);
                         },
                         [this, &settings, relay](const std::vector<std::int32_t>& values) {
                             // The later relay pages of the operation take their entries from this
                             // answer.
                             if (m_operation.Depth > 0) {
                                 TPulseDurations durations;
                                 std::copy(values.begin(), values.end(), durations.begin());
                                 m_operationDurations = durations;
                             }
                             settings.Duration = values.at(static_cast<std::size_t>(relay - 1));
                             m_known.NoteRelayValue(relay, kDurationPlace, settings.Duration);
                         }});
    }

    // Only a whole, valid row replaces the page's row.
    auto addRow = [&](auto read, TReactionRow& row, const std::string& name, int firstPlace) {
        reads.push_back({name,
                         [this, read, relay](std::vector<std::int32_t>& values) {
                             TReactionRow codes;
                             codes.fill(kNotRead);
                             const bool answered = (m_device.get()->*read)(relay, codes);
                             values.assign(codes.begin(), codes.end());
                             return answered &&
                                    std::all_of(values.begin(), values.end(), IsReactionCode);
                         },
                         [this, &row, relay, firstPlace](const std::vector<std::int32_t>& values) {
                             std::copy(values.begin(), values.end(), row.begin());
                             for (int i = 0; i < kTableWidth; ++i) {
                                 m_known.NoteRelayValue(relay, firstPlace + i,
                                                        values.at(static_cast<std::size_t>(i)));
                             }
                         }});
    };
    addRow(&TRelayModule::ReadZoneAlarms, settings.ZoneRow(zeAlarm), ZoneRowName(relay, zeAlarm),
           ZonePlace(zeAlarm, 1));
    addRow(&TRelayModule::ReadZoneRestores, settings.ZoneRow(zeRestore),
           ZoneRowName(relay, zeRestore), ZonePlace(zeRestore, 1));
    addRow(&TRelayModule::ReadZoneFaults, settings.ZoneRow(zeFault), ZoneRowName(relay, zeFault),
           ZonePlace(zeFault, 1));
    addRow(&TRelayModule::ReadPartitionArmings, settings.PartitionRow(peArm),
           PartitionRowName(relay, peArm), PartitionPlace(peArm, 1));
    addRow(&TRelayModule::ReadPartitionDisarmings, settings.PartitionRow(peDisarm),
           PartitionRowName(relay, peDisarm), PartitionPlace(peDisarm, 1));
    addRow(&TRelayModule::ReadPartitionAlarms, settings.PartitionRow(peAlarm),
           PartitionRowName(relay, peAlarm), PartitionPlace(peAlarm, 1));

    auto addCondition = [&](auto read, TRelayCondition condition) {
        reads.push_back(
            {ConditionName(relay, condition),
             [this, read, relay](std::vector<std::int32_t>& values) {
                 TRelayReaction no = kNotRead;
                 TRelayReaction yes = kNotRead;
                 const bool answered = (m_device.get()->*read)(relay, no, yes);
                 values = {no, yes};
                 return answered && IsReactionCode(no) && IsReactionCode(yes);
             },
             [this, &settings, relay, condition](const std::vector<std::int32_t>& values) {
                 settings.NoOf(condition) = values.at(0);
                 settings.YesOf(condition) = values.at(1);
                 m_known.NoteRelayValue(relay, ConditionPlace(condition, false), values.at(0));
                 m_known.NoteRelayValue(relay, ConditionPlace(condition, true), values.at(1));
             }});
    };
    addCondition(&TRelayModule::ReadPanelLink, rcPanelLink);
    addCondition(&TRelayModule::ReadJournal, rcJournal);
    addCondition(&TRelayModule::ReadPower, rcPower);
    addCondition(&TRelayModule::ReadFire, rcFire);
    addCondition(&TRelayModule::ReadDelay, rcDelay);
    RunPageReads(reads);
}

bool TDeviceController::ConfirmReads() const {
    return m_readCheck == TReadCheck::Always || OperationLineCounts().NoisyLine();
}

// A list is trusted once two of its reads gave the same values; on a line that gave no cause for
// doubt, one read is trusted. On every way out the trusted lists are taken, so that a stop or a
// bad answer keeps what was read so far.
void TDeviceController::RunPageReads(const std::vector<TPageRead>& reads) {
    std::vector<std::vector<std::vector<std::int32_t>>> got(reads.size());
    std::vector<bool> failed(reads.size(), false);
    auto agreed = [&got](std::size_t i) -> const std::vector<std::int32_t>* {
        const auto& results = got[i];
        for (std::size_t a = 0; a < results.size(); ++a) {
            for (std::size_t b = a + 1; b < results.size(); ++b) {
                if (results[a] == results[b]) {
                    return &results[a];
                }
            }
        }
        return nullptr;
    };
    auto readOnce = [&](std::size_t i) {
        std::vector<std::int32_t> values;
        const TPageRead& read = reads[i];
        const bool answered = Answered(NamedRead(read.Name, [&] { return read.Read(values); }));
        SettleStrayWrites(std::nullopt, false);
        if (answered) {
            got[i].push_back(std::move(values));
        }
        return answered;
    };
    bool confirming = false;
    auto takeTrusted = [&] {
        const bool trustFirst = !confirming && !ConfirmReads();
        for (std::size_t i = 0; i < reads.size(); ++i) {
            if (const std::vector<std::int32_t>* values = agreed(i)) {
                reads[i].Take(*values);
            } else if (trustFirst && !got[i].empty()) {
                reads[i].Take(got[i].front());
            }
        }
    };
    try {
        for (std::size_t i = 0; i < reads.size(); ++i) {
            if (!readOnce(i)) {
                failed[i] = true;
                AddReadError(reads[i].Name);
            }
            StepProgress();
        }
        if (ConfirmReads()) {
            confirming = true;
            m_log.WriteInfo((m_readCheck == TReadCheck::Always ? std::string("Проверка чтения")
                                                               : std::string("Линия с помехами")) +
                            ": списки страницы \"" + m_operationPage + "\" читаются второй раз");
            for (std::size_t i = 0; i < reads.size(); ++i) {
                for (int tries = 1; !failed[i] && agreed(i) == nullptr && tries < kMostReadsOfAList;
                     ++tries) {
                    ++m_operation.Total;
                    m_view.SetProgressMax(m_operation.Total);
                    readOnce(i);
                    StepProgress();
                }
                if (!failed[i] && agreed(i) == nullptr) {
                    m_errors.push_back(kReadErrorLine + ("\"" + reads[i].Name + "\"") +
                                       ": чтения не совпали");
                }
            }
        }
    } catch (...) {
        takeTrusted();
        throw;
    }
    takeTrusted();
}

// The writes of the page in their order; with the module's values given, only those that differ.
std::vector<TDeviceController::TPendingWrite> TDeviceController::RelayWrites(
    const TRelaySettings& settings, const TRelaySettings* onModule, const TModuleValueSet* only) {
    const int relay = settings.Number;
    const std::string section = RelaySectionName(relay);
    auto chosen = [&](const std::string& key) {
        return only == nullptr || only->Contains(section, key);
    };
    std::vector<TPendingWrite> writes;
    if ((onModule == nullptr || onModule->Duration != settings.Duration) && chosen(kDurationKey)) {
        writes.push_back({DurationName(relay), IsDuration(settings.Duration),
                          [this, relay, duration = settings.Duration] {
                              return m_device->WritePulseDuration(relay, duration);
                          },
                          kDurationPlace, settings.Duration});
    }
    // A code the page cannot show never goes out; it is an error of that one write.
    auto addItem = [&](auto write, int index, TRelayReaction code, TRelayReaction moduleCode,
                       const std::string& name, const std::string& key, int place) {
        if ((onModule == nullptr || moduleCode != code) && chosen(key)) {
            writes.push_back({name, IsReactionCode(code),
                              [this, write, relay, index, code] {
                                  return (m_device.get()->*write)(relay, index, code);
                              },
                              place, code});
        }
    };
    const TRelaySettings& module = onModule != nullptr ? *onModule : settings;
    for (int zone = 1; zone <= kTableWidth; ++zone) {
        const std::string item = ", зона " + std::to_string(zone);
        addItem(&TRelayModule::WriteZoneAlarm, zone, settings.Zone(zeAlarm, zone),
                module.Zone(zeAlarm, zone), ZoneRowName(relay, zeAlarm) + item,
                ZoneKey(zeAlarm, zone), ZonePlace(zeAlarm, zone));
        addItem(&TRelayModule::WriteZoneRestore, zone, settings.Zone(zeRestore, zone),
                module.Zone(zeRestore, zone), ZoneRowName(relay, zeRestore) + item,
                ZoneKey(zeRestore, zone), ZonePlace(zeRestore, zone));
        addItem(&TRelayModule::WriteZoneFault, zone, settings.Zone(zeFault, zone),
                module.Zone(zeFault, zone), ZoneRowName(relay, zeFault) + item,
                ZoneKey(zeFault, zone), ZonePlace(zeFault, zone));
    }
    for (int partition = 1; partition <= kTableWidth; ++partition) {
        const std::string item = ", раздел " + std::to_string(partition);
        addItem(&TRelayModule::WritePartitionArming, partition,
                settings.Partition(peArm, partition), module.Partition(peArm, partition),
                PartitionRowName(relay, peArm) + item, PartitionKey(peArm, partition),
                PartitionPlace(peArm, partition));
        addItem(&TRelayModule::WritePartitionDisarming, partition,
                settings.Partition(peDisarm, partition), module.Partition(peDisarm, partition),
                PartitionRowName(relay, peDisarm) + item, PartitionKey(peDisarm, partition),
                PartitionPlace(peDisarm, partition));
        addItem(&TRelayModule::WritePartitionAlarm, partition,
                settings.Partition(peAlarm, partition), module.Partition(peAlarm, partition),
                PartitionRowName(relay, peAlarm) + item, PartitionKey(peAlarm, partition),
                PartitionPlace(peAlarm, partition));
    }
    auto addCondition = [&](auto write, TRelayCondition condition) {
        const std::string name = ConditionName(relay, condition) + ", ";
        addItem(write, 0, settings.NoOf(condition), module.NoOf(condition),
                name + ConditionStateCaption(condition, false), ConditionKey(condition, false),
                ConditionPlace(condition, false));
        addItem(write, 1, settings.YesOf(condition), module.YesOf(condition),
                name + ConditionStateCaption(condition, true), ConditionKey(condition, true),
                ConditionPlace(condition, true));
    };
    addCondition(&TRelayModule::WritePanelLink, rcPanelLink);
    addCondition(&TRelayModule::WriteJournal, rcJournal);
    addCondition(&TRelayModule::WritePower, rcPower);
    addCondition(&TRelayModule::WriteFire, rcFire);
    addCondition(&TRelayModule::WriteDelay, rcDelay);
    return writes;
}

void TDeviceController::PlanWrites(int relay, const std::vector<TPendingWrite>& writes) {
    for (const TPendingWrite& write : writes) {
        if (write.Valid) {
            m_operationTargets.insert_or_assign({relay, write.Place}, write.Value);
            m_unsentPlaces.insert({relay, write.Place});
        }
    }
}

void TDeviceController::SendWrites(int relay, const std::vector<TPendingWrite>& writes) {
    if (writes.empty()) {
        return;
    }
    PlanWrites(relay, writes);
    StartPage(static_cast<int>(writes.size()));
    for (const TPendingWrite& write : writes) {
        const TPlace place{relay, write.Place};
        const bool written = write.Valid && Answered(write.Send());
        m_unsentPlaces.erase(place);
        if (written) {
            m_known.NoteRelayValue(relay, write.Place, write.Value);
            m_unknownPlaces.erase(place);
        } else {
            if (write.Valid) {
                AddWriteError(write.Name);
            } else {
                m_errors.push_back(
                    kWriteErrorLine + ("\"" + write.Name + "\"") +
                    ": на странице значение, которого модуль не знает; не отправлено");
            }
        }
        SettleStrayWrites(place, written);
        StepProgress();
    }
}

// An echo under another object number came back damaged: this module ignores such a command,
// so it did what it was sent, or nothing.
void TDeviceController::SettleStrayWrites(const std::optional<TPlace>& current, bool written,
                                          int depth) {
    for (const std::string& echo : m_device->TakeStrayEchoes()) {
        const std::optional<TEchoedWrite> stray = ParseWriteEcho(echo);
        const int objectNumber = m_device->GetObjectNumber();
        if (!stray || stray->ObjectNumber != objectNumber) {
            continue;
        }
        if (stray->Letter == 'o') {
            if (stray->Value != objectNumber && !GiveNumberBack(stray->Value, objectNumber)) {
                m_errors.push_back(std::string(kObjectNumberName) +
                                   ": команда могла дойти до модуля искажённой, модуль мог "
                                   "получить номер " +
                                   std::to_string(stray->Value));
            }
            continue;
        }
        const std::optional<int> place = PlaceOfEchoedWrite(*stray);
        if (!place) {
            continue;
        }
        const TPlace where{stray->Relay, *place};
        // The write of that very place counted after the damaged try.
        if (current && where == *current && written) {
            continue;
        }
        const bool wasKnown = m_known.Known(where.first, where.second);
        const std::int32_t knownValue = RelayValueAt(
            m_known.Values().Relays.at(static_cast<std::size_t>(where.first - 1)), where.second);
        if (wasKnown && knownValue == stray->Value) {
            continue;
        }
        m_known.ForgetRelayValue(where.first, where.second);
        // A write of its own is still to come, or has just failed and is listed already.
        if ((current && where == *current) || m_unsentPlaces.count(where) > 0) {
            continue;
        }
        std::optional<std::int32_t> value;
        if (const auto target = m_operationTargets.find(where);
            target != m_operationTargets.end()) {
            value = target->second;
        } else if (wasKnown) {
            value = knownValue;
        }
        if (!value || depth >= kMostCorrectionDepth) {
            m_unknownPlaces.insert(where);
            continue;
        }
        m_log.WriteInfo("Команда могла изменить другое место, записываю его снова: " +
                        PlaceName(where.first, where.second));
        const bool corrected = Answered(WritePlace(where.first, where.second, *value));
        if (corrected) {
            m_known.NoteRelayValue(where.first, where.second, *value);
            m_unknownPlaces.erase(where);
        } else {
            m_unknownPlaces.insert(where);
        }
        SettleStrayWrites(where, corrected, depth + 1);
    }
}

// The object number's write, and what a damaged try of it may have done: a number taken from it
// is given back, and when that leaves the module at the number meant, the write is done.
bool TDeviceController::WriteNumberSettled(int number) {
    const bool written = Answered(m_device->WriteObjectNumber(number));
    m_numberGivenBack = false;
    SettleStrayWrites(std::nullopt, written);
    if (written) {
        return true;
    }
    return m_numberGivenBack && m_device->GetObjectNumber() == number;
}

// A damaged command may have renumbered the module: it is reached under the number it took and
// given the connection's number back, or, when it does not answer there, left as it was.
bool TDeviceController::GiveNumberBack(int taken, int own) {
    if (taken < 0 || taken > kMaxObjectNumber) {
        return false;
    }
    m_log.WriteInfo("Команда могла изменить номер объекта на " + std::to_string(taken) +
                    ", возвращаю номер " + std::to_string(own));
    m_device->AssumeObjectNumber(taken);
    m_numberGivenBack = Answered(m_device->WriteObjectNumber(own));
    if (m_numberGivenBack) {
        return true;
    }
    // Only the echo may have come back damaged: then the module still answers to its own number.
    m_device->AssumeObjectNumber(own);
    std::int32_t number = -1;
    return Answered(m_device->ReadObjectNumber(number)) && number == own;
}

bool TDeviceController::WritePlace(int relay, int place, std::int32_t value) {
    const TPlaceParts parts = SplitPlace(place);
    if (parts.Kind == TPlaceParts::TKind::Duration) {
        return IsDuration(value) && m_device->WritePulseDuration(relay, value);
    }
    if (!IsReactionCode(value)) {
        return false;
    }
    TRelayModule& device = *m_device;
    switch (parts.Kind) {
        case TPlaceParts::TKind::Zone:
            switch (static_cast<TZoneEvent>(parts.Row)) {
                case zeAlarm:
                    return device.WriteZoneAlarm(relay, parts.Item, value);
                case zeRestore:
                    return device.WriteZoneRestore(relay, parts.Item, value);
                case zeFault:
                    return device.WriteZoneFault(relay, parts.Item, value);
            }
            break;
        case TPlaceParts::TKind::Partition:
            switch (static_cast<TPartitionEvent>(parts.Row)) {
                case peArm:
                    return device.WritePartitionArming(relay, parts.Item, value);
                case peDisarm:
                    return device.WritePartitionDisarming(relay, parts.Item, value);
                case peAlarm:
                    return device.WritePartitionAlarm(relay, parts.Item, value);
            }
            break;
        case TPlaceParts::TKind::Condition: {
            const int state = parts.Yes ? 1 : 0;
            switch (static_cast<TRelayCondition>(parts.Row)) {
                case rcPanelLink:
                    return device.WritePanelLink(relay, state, value);
                case rcJournal:
                    return device.WriteJournal(relay, state, value);
                case rcPower:
                    return device.WritePower(relay, state, value);
                case rcFire:
                    return device.WriteFire(relay, state, value);
                case rcDelay:
                    return device.WriteDelay(relay, state, value);
            }
            break;
        }
        case TPlaceParts::TKind::Duration:
            break;
    }
    return false;
}

void TDeviceController::ReleaseDevice() {
    m_device->Release([this] {
        for (int i = 0; i < kReleaseBrackets; ++i) {
            m_slowSend(kReleaseBracket);
        }
    });
}

std::string OperationProgressText(const TOperationProgress& progress) {
    std::string text = progress.Operation;
    if (!progress.Page.empty()) {
        text += ": " + progress.Page;
    }
    text += " — " + std::to_string(progress.Done) + " из " + std::to_string(progress.Total);
    if (progress.Errors > 0) {
        text += ", ошибок: " + std::to_string(progress.Errors);
    }
    if (!progress.LineQuality.empty()) {
        text += "\n" + progress.LineQuality;
    }
    return text;
}
