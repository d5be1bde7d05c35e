// The page operations of a connection: each page's read or write run as one operation with its
// progress, its stop and its lines for the user; the sequences themselves are in PageReads.cpp,
// PageWrites.cpp and Renumber.cpp, and the relay's lists in RelayPlaces.cpp.
#include "control/DeviceController.h"

#include "control/RelayPlaces.h"
#include "log/LogWriter.h"
#include "model/ModuleCompare.h"
#include "model/RelayCaptions.h"
#include "model/RelaySettingsIni.h"

namespace {

const char kModuleSilent[] = "Модуль не отвечает";
const char kCancelled[] = "Операция отменена пользователем";
const char kReading[] = "Чтение";
const char kWriting[] = "Запись";

}  // namespace

TConnectResult TDeviceController::Connect(IModulePort& port, const std::string& portName,
                                          int answerTimeoutMs, TLogWriter& log, int moduleNumber,
                                          IDeviceView& view) {
    return ConnectModule(port, portName, answerTimeoutMs, log, moduleNumber, view);
}

TDeviceController::TDeviceController(TTransport& comm, TSlowSend slowSend, TLogWriter& log,
                                     int moduleNumber, IDeviceView& view)
    : m_comm(comm),
      m_device(std::make_unique<TRelayModule>(&comm, moduleNumber, &log)),
      m_slowSend(std::move(slowSend)),
      m_log(log),
      m_view(view),
      m_pump(view) {
    m_device->SetAttempts(kExchangeAttempts);
    // The user's «Отмена» ends the repeats of a command at once, not after its last try.
    m_device->SetStopCheck([this] { return m_view.CancelRequested(); });
}

TDeviceController::~TDeviceController() = default;

void TDeviceController::ClearErrors() {
    m_errors.Clear();
    m_finishedPages.clear();
    m_stopped = false;
    m_cancelled = false;
    m_renumbering.reset();
    m_silentInRow = 0;
    m_pump.Forget();
    m_operationTargets.clear();
    m_unsentPlaces.clear();
    m_unknownPlaces.clear();
    m_lastOperationCounts.reset();
    m_view.ResetCancel();
}

TLineCounts TDeviceController::OperationLineCounts() const {
    if (m_pump.Running()) {
        return m_device->LineCounts() - m_operationStart;
    }
    return m_lastOperationCounts.value_or(TLineCounts{});
}

void TDeviceController::BeginOperation(const std::string& name, int totalCommands) {
    if (m_pump.Begin(name, totalCommands)) {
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
    // The outermost operation's end hides the progress first.
    if (m_pump.End()) {
        m_operationDurations.reset();
        for (const TPlace& place : m_unknownPlaces) {
            m_errors.Add(PlaceName(place.first, place.second) +
                         ": значение в модуле неизвестно — команда могла дойти до модуля "
                         "искажённой; прочитайте страницу");
        }
        m_unknownPlaces.clear();
        m_lastOperationCounts = m_device->LineCounts() - m_operationStart;
        if (const std::string quality = LineQualityText(*m_lastOperationCounts); !quality.empty()) {
            m_log.WriteError(m_pump.Name() + ": " + quality);
        }
    }
}

void TDeviceController::StartPage(int commands) {
    m_pump.StartPage(commands);
    ReportProgress();
}

void TDeviceController::StepProgress() {
    m_pump.Step();
    ReportProgress();
    CheckForStop();
}

void TDeviceController::ReportProgress() {
    m_pump.Report(m_operationPage, m_errors.Count(), LineQualityText(OperationLineCounts()));
}

void TDeviceController::CheckForStop() {
    if (m_view.CancelRequested()) {
        m_cancelled = true;
        throw TOperationStopped{};
    }
    if (m_silentInRow >= kSilentCommandsToStop) {
        m_errors.Add(kModuleSilent);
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

void TDeviceController::AddReadError(const std::string& parameterName) {
    m_errors.AddReadFailure(parameterName, m_device->LastFault());
}

void TDeviceController::AddWriteError(const std::string& parameterName) {
    m_errors.AddWriteFailure(parameterName, m_device->LastFault());
}

std::vector<std::string> TDeviceController::GetNotes() const {
    std::vector<std::string> notes;
    if (m_cancelled) {
        notes.push_back(kCancelled);
    }
    notes.insert(notes.end(), m_errors.StopNotes().begin(), m_errors.StopNotes().end());
    if (const std::string renumbering = RenumberNote(); !renumbering.empty()) {
        notes.push_back(renumbering);
    }
    return notes;
}

bool TDeviceController::CheckVersion() {
    const TVersionCheck check = CheckModuleVersion(*m_device, m_log, m_view);
    m_versionAnswered = check.Answered;
    m_versionAnswer = check.Answer;
    return check.Passed;
}

void TDeviceController::ReleaseDevice() {
    ReleaseModule(*m_device, m_slowSend);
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
    TOperationScope<TDeviceController> scope(*this, reading ? kReading : kWriting, commands);
    if (!reading) {
        m_operationDurations.reset();
    }
    const TViewEventsWhileWaiting waitingWork(m_comm, m_pump);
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
    const std::vector<TPendingWrite> writes = RelayWrites(*m_device, relay, onModule, only);
    if (only != nullptr && writes.empty()) {
        return;
    }
    RunPageOperation(RelayPageCaption(relay.Number), false, static_cast<int>(writes.size()),
                     [&] { SendWrites(relay.Number, writes); });
}

void TDeviceController::ReadModule(TModuleSettings& module) {
    TOperationScope<TDeviceController> scope(*this, kReading, ModuleCommands(true));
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
        total += static_cast<int>(
            RelayWrites(*m_device, module.Relays.at(n - 1), relayOnModule(n), only).size());
    }
    TOperationScope<TDeviceController> scope(*this, kWriting, total);
    for (int n = 1; n <= kRelayCount; ++n) {
        PlanWrites(n, RelayWrites(*m_device, module.Relays.at(n - 1), relayOnModule(n), only));
    }
    WriteCommon(module.Common, onModule != nullptr ? &onModule->Common : nullptr, only);
    for (int n = 1; n <= kRelayCount; ++n) {
        WriteRelay(module.Relays.at(n - 1), relayOnModule(n), only);
    }
}
