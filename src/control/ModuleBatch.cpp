#include "control/ModuleBatch.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "control/DeviceController.h"
#include "control/DeviceView.h"
#include "control/ErrorLines.h"
#include "control/ModulePort.h"
#include "control/ModuleScan.h"
#include "control/ModuleSession.h"
#include "model/ModuleCompare.h"
#include "model/RelaySettingsIni.h"

namespace {

using TClock = std::chrono::steady_clock;

// The user's view, except that the one renumbering a bench means is agreed to without asking:
// the user chose it when the run began.
class TBatchView final : public IDeviceView {
  public:
    TBatchView(IDeviceView& view, std::optional<std::pair<int, int>> renumbering)
        : m_view(view), m_renumbering(renumbering) {}

    void SetProgressPosition(int position) override { m_view.SetProgressPosition(position); }
    void SetProgressMin(int minimum) override { m_view.SetProgressMin(minimum); }
    void SetProgressMax(int maximum) override { m_view.SetProgressMax(maximum); }
    void SetProgressStep(int step) override { m_view.SetProgressStep(step); }
    void StepProgressBar() override { m_view.StepProgressBar(); }
    void ShowProgress() override { m_view.ShowProgress(); }
    void HideProgress() override { m_view.HideProgress(); }
    void SetOperationProgress(const TOperationProgress& progress) override {
        m_view.SetOperationProgress(progress);
    }
    void SetVersionText(const std::string& version) override { m_view.SetVersionText(version); }
    void ProcessMessages() override { m_view.ProcessMessages(); }
    bool CancelRequested() override { return m_view.CancelRequested(); }
    // A stop asked for stays asked until the run ends, not only until the next operation.
    void ResetCancel() override {}
    TRenumberAnswer ConfirmRenumber(int from, int to) override {
        return m_renumbering == std::pair(from, to) ? TRenumberAnswer::Renumber
                                                    : TRenumberAnswer::KeepNumber;
    }

  private:
    IDeviceView& m_view;
    std::optional<std::pair<int, int>> m_renumbering;
};

// The first thing that went wrong in the controller's last operation, for the row.
std::string FirstError(const TDeviceController& controller) {
    if (!controller.GetErrors().empty()) {
        return ErrorLineAsReason(controller.GetErrors().front());
    }
    return "операция не завершена";
}

}  // namespace

std::string BatchResultText(const TBatchModuleRow& row) {
    switch (row.Result) {
        case TBatchResult::Checked:
            return "записано и проверено";
        case TBatchResult::Silent:
            return "не отвечает";
        case TBatchResult::Failed:
            return "ошибка: " + row.Reason;
        case TBatchResult::Cancelled:
            return "отменено";
    }
    return {};
}

std::string BatchTimeText(const TBatchModuleRow& row) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(row.Time.count()) / 1000.0);
    return text;
}

TModuleBatch::TModuleBatch(IModulePort& port, int answerTimeoutMs, TLogWriter& log,
                           IDeviceView& view, TBatchSettings settings)
    : m_port(port),
      m_answerTimeoutMs(answerTimeoutMs),
      m_log(log),
      m_view(view),
      m_settings(std::move(settings)) {}

TBatchModuleRow TModuleBatch::WriteKeepingNumber(int objectNumber) {
    return Write(objectNumber, std::nullopt);
}

TBatchModuleRow TModuleBatch::WriteRenumbering(int from, int to) {
    return Write(from, to);
}

bool TModuleBatch::StopRequested() {
    m_view.ProcessMessages();
    return m_view.CancelRequested();
}

bool TModuleBatch::Answers(int objectNumber) {
    TTransport& transport = m_port.Transport();
    if (AskModuleVersion(transport, objectNumber, nullptr, kScanAnswerTimeoutMs).empty()) {
        return false;
    }
    ReleaseAt(transport, objectNumber, nullptr,
              [this](const std::string& text) { m_port.SendSlow(text); });
    return true;
}

TBatchModuleRow TModuleBatch::Write(int number, std::optional<int> newNumber) {
    const TClock::time_point start = TClock::now();
    TBatchModuleRow row;
    row.ObjectNumber = number;
    auto finish = [&](TBatchResult result, std::string reason = {}) {
        row.Result = result;
        row.Reason = std::move(reason);
        row.Time = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start);
        return row;
    };
    TBatchView view(m_view,
                    newNumber ? std::optional(std::pair(number, *newNumber)) : std::nullopt);
    m_log.WriteInfo("Модуль " + std::to_string(number) + ":");
    TConnectResult connection = ReachModule(m_port, m_log, number, view);
    if (!connection.Controller) {
        row.Version = connection.VersionAnswer;
        if (connection.ReleaseError) {
            std::rethrow_exception(connection.ReleaseError);
        }
        if (connection.Failure == TConnectFailure::NoAnswer) {
            return finish(TBatchResult::Silent);
        }
        return finish(TBatchResult::Failed,
                      VersionCheckFailureText(number, connection.Failure, row.Version));
    }
    TDeviceController& controller = *connection.Controller;
    row.Version = controller.VersionAnswer();
    // The module is let go on every way out but a port that failed, which could take no release.
    auto failed = [&](TBatchResult result, std::string reason) {
        controller.ReleaseDevice();
        return finish(result, std::move(reason));
    };
    auto stopped = [&] { return controller.Cancelled() || m_view.CancelRequested(); };

    TModuleValueSet places = m_settings.Held;
    TModuleSettings values = m_settings.Values;
    // Each module keeps its own number unless a bench gives it the next one.
    places.Remove(kCommonSectionName, kObjectNumberKey);
    if (newNumber) {
        places.Add(kCommonSectionName, kObjectNumberKey);
    }
    values.Common.ObjectNumber = std::to_string(newNumber.value_or(number));

    TModuleSettings module;
    if (m_settings.OnlyDiffering || m_settings.Backup) {
        controller.ClearErrors();
        controller.ReadModule(module);
        if (stopped()) {
            return failed(TBatchResult::Cancelled, {});
        }
        if (!controller.Completed()) {
            return failed(TBatchResult::Failed,
                          "модуль прочитан не полностью (" + FirstError(controller) + ")");
        }
    }
    if (m_settings.OnlyDiffering) {
        places = DifferingPlaces(places, values, module);
    }
    row.ValuesWritten = static_cast<int>(places.Size());
    if (m_settings.Backup && !places.Empty()) {
        try {
            row.BackupPath = m_settings.Backup(module, number, row.Version);
        } catch (const std::runtime_error& error) {
            return failed(TBatchResult::Failed, error.what());
        }
        m_log.WriteInfo("Резервная копия модуля: " + row.BackupPath);
    }
    if (!places.Empty()) {
        controller.ClearErrors();
        controller.WriteModule(values, nullptr, &places);
        if (newNumber && controller.Device().GetObjectNumber() == *newNumber) {
            row.GivenNumber = newNumber;
        }
        if (stopped()) {
            return failed(TBatchResult::Cancelled, {});
        }
        if (!controller.Completed()) {
            return failed(TBatchResult::Failed, FirstError(controller));
        }
    }
    // The check reads the whole module back and compares every value the settings hold, and
    // the number the module is to have.
    TModuleSettings readBack;
    controller.ClearErrors();
    controller.ReadModule(readBack);
    if (stopped()) {
        return failed(TBatchResult::Cancelled, {});
    }
    if (!controller.Completed()) {
        return failed(
            TBatchResult::Failed,
            "проверка не выполнена: модуль прочитан не полностью (" + FirstError(controller) + ")");
    }
    TModuleValueSet checked = m_settings.Held;
    checked.Add(kCommonSectionName, kObjectNumberKey);
    const std::vector<TSettingsDifference> differences =
        CompareSettings(readBack, OverlaidSettings(readBack, values, checked));
    if (!differences.empty()) {
        return failed(TBatchResult::Failed,
                      "проверка нашла различий: " + std::to_string(differences.size()) + " (" +
                          differences.front().Text("в настройках") + ")");
    }
    controller.ReleaseDevice();
    return finish(TBatchResult::Checked);
}

std::vector<TBatchModuleRow> WriteModules(TModuleBatch& batch, const std::vector<int>& numbers,
                                          bool keepGoing,
                                          const std::function<void(const TBatchModuleRow&)>& done) {
    std::vector<TBatchModuleRow> rows;
    for (const int number : numbers) {
        if (batch.StopRequested()) {
            break;
        }
        rows.push_back(batch.WriteKeepingNumber(number));
        if (done) {
            done(rows.back());
        }
        const TBatchResult result = rows.back().Result;
        if (result == TBatchResult::Cancelled || (result != TBatchResult::Checked && !keepGoing)) {
            break;
        }
    }
    return rows;
}

std::vector<TBatchModuleRow> RunBench(TModuleBatch& batch, int from,
                                      const std::vector<int>& numbers, const TBenchEvents& events) {
    std::vector<TBatchModuleRow> rows;
    auto state = [&](TBenchState now, int number) {
        if (events.StateChanged) {
            events.StateChanged(now, number);
        }
    };
    auto pause = [&] {
        return !batch.StopRequested() && (!events.Pause || events.Pause(kBenchPollInterval)) &&
               !batch.StopRequested();
    };
    std::size_t next = 0;
    while (next < numbers.size()) {
        state(TBenchState::WaitingForModule, from);
        while (!batch.Answers(from)) {
            if (!pause()) {
                return rows;
            }
        }
        state(TBenchState::Writing, from);
        rows.push_back(batch.WriteRenumbering(from, numbers[next]));
        const TBatchModuleRow& row = rows.back();
        if (row.GivenNumber) {
            ++next;
        }
        if (events.ModuleDone) {
            events.ModuleDone(row);
        }
        if (row.Result == TBatchResult::Cancelled || next >= numbers.size()) {
            return rows;
        }
        // Whatever became of it, the module is not taken again: it is looked for at the number
        // it has now until it has been gone for a while. A module that got its new number may
        // be followed at once by the next one at the bench's number.
        const int now = row.GivenNumber.value_or(from);
        state(TBenchState::WaitingForRemoval, now);
        for (int silentLooks = 0; silentLooks < kBenchSilentLooksToRemoval;) {
            if (!pause()) {
                return rows;
            }
            silentLooks = batch.Answers(now) ? 0 : silentLooks + 1;
        }
    }
    return rows;
}
