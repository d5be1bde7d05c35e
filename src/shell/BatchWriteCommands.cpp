#include "shell/BatchWriteCommands.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <optional>
#include <stdexcept>

#include "control/ModuleBatch.h"
#include "control/ModulePort.h"
#include "control/ModuleSession.h"
#include "log/LogWriter.h"
#include "model/ModuleSettings.h"
#include "model/ModuleValueSet.h"
#include "model/ObjectNumber.h"
#include "serial/DeviceErrorText.h"
#include "serial/SerialErr.h"
#include "shell/BatchTable.h"
#include "shell/BatchWriteDialog.h"
#include "shell/DialogCommands.h"
#include "shell/EditHistory.h"
#include "shell/MainWindow.h"
#include "shell/ModuleBackup.h"
#include "shell/ModuleConnection.h"
#include "shell/PageHost.h"
#include "shell/UserQuestions.h"
#include "transport/ModuleLine.h"

namespace {

// The device controller's view onto the dialog: the operation's count under the status, the
// window's events between commands, and the dialog's «Отмена».
class TBatchDialogView final : public TQuietDeviceView {
  public:
    explicit TBatchDialogView(TBatchWriteDialog& dialog) : m_dialog(dialog) {}

    // The count after each command is shown when the window next takes its events, as the
    // progress window shows it: a label's change costs its time after an answer.
    void SetOperationProgress(const TOperationProgress& progress) override { m_pending = progress; }
    // The status bar speaks of the window's own connection, which a run does not touch, so the
    // version is not shown.
    void ProcessMessages() override {
        if (m_pending) {
            m_dialog.ShowOperation(*m_pending);
            m_pending.reset();
        }
        QApplication::processEvents();
    }
    bool CancelRequested() override { return m_dialog.CancelRequested(); }
    // A module of a list keeps its number; the batch agrees itself to a bench's renumbering.
    TRenumberAnswer ConfirmRenumber(int /*from*/, int /*to*/) override {
        return TRenumberAnswer::KeepNumber;
    }

  private:
    TBatchWriteDialog& m_dialog;
    std::optional<TOperationProgress> m_pending;
};

// A bench's wait between two looks at the line: the window goes on answering, and a stop asked
// for ends the wait at once. False when the run is to end.
bool WaitAnswering(TBatchWriteDialog& dialog, std::chrono::milliseconds wait) {
    if (dialog.CancelRequested()) {
        return false;
    }
    QEventLoop loop;
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &TBatchWriteDialog::StopAsked, &loop, &QEventLoop::quit);
    loop.exec();
    return !dialog.CancelRequested();
}

// Marks the run as going on for as long as it does, whatever way it ends.
class TRunningScope {
  public:
    explicit TRunningScope(bool& running) : m_running(running) { m_running = true; }
    ~TRunningScope() { m_running = false; }
    TRunningScope(const TRunningScope&) = delete;
    TRunningScope& operator=(const TRunningScope&) = delete;

  private:
    bool& m_running;
};

std::string RunHeading(const TBatchRequest& request) {
    const std::string numbers = ObjectNumberListText(request.Numbers);
    if (request.BenchNumber) {
        return "Запись модулей на стенде через порт " + request.PortName + ": модули с номером " +
               std::to_string(*request.BenchNumber) + " получат номера " + numbers;
    }
    return "Запись в несколько модулей через порт " + request.PortName + ": " + numbers;
}

}  // namespace

void TBatchWriteCommands::Run() {
    if (m_connection.IsConnected() || m_running) {
        return;
    }
    // A value still being typed belongs to the pages that are written.
    m_history.RecordStep("Правка");
    TBatchWriteDialog dialog(&m_mainForm);
    dialog.SetPorts(m_questions.ListPorts());
    dialog.SetPortName(m_dialogs.OfferedPortName());
    dialog.SetFoundNumbers(m_dialogs.FoundNumbers());
    dialog.SetArrivalNumber(ParseObjectNumber(kDefaultObjectNumber).value_or(kMinObjectNumber));
    dialog.Run = [this, &dialog](const TBatchRequest& request) { RunRequest(dialog, request); };
    dialog.ChooseCsvFile = [this] { return m_questions.ChooseCsvFile(OfferedCsvFile()); };
    m_questions.RunBatchWriteDialog(dialog);
    // A close of the window asked for while the run went on.
    m_mainForm.ExchangeEnded();
}

void TBatchWriteCommands::RunRequest(TBatchWriteDialog& dialog, const TBatchRequest& request) {
    const TRunningScope running(m_running);
    const TModuleSettings pages = m_pages.Settings();
    TBatchSettings settings{pages, TModuleValueSet::Whole(), request.OnlyDiffering, {}};
    switch (m_backup.CheckFolderForWrites()) {
        case TCopyFolder::Refused:
            throw std::runtime_error("Запись не начата: резервные копии модулей некуда сохранить.");
        case TCopyFolder::WithoutCopies:
            break;
        case TCopyFolder::TakesCopies:
            settings.Backup = [this, port = request.PortName](const TModuleSettings& module,
                                                              int number,
                                                              const std::string& version) {
                return m_backup.SaveCopy(module, number, version, port).string();
            };
            break;
    }
    m_log.WriteInfo(RunHeading(request));

    const bool bench = request.BenchNumber.has_value();
    std::vector<TBatchModuleRow> rows;
    // The modules done stay the report's whatever ends the run.
    try {
        RunModules(dialog, request, std::move(settings), rows);
    } catch (...) {
        KeepWritten(rows, pages, bench);
        throw;
    }
    KeepWritten(rows, pages, bench);
}

void TBatchWriteCommands::RunModules(TBatchWriteDialog& dialog, const TBatchRequest& request,
                                     TBatchSettings settings, std::vector<TBatchModuleRow>& rows) {
    auto done = [&rows, &dialog](const TBatchModuleRow& row) {
        rows.push_back(row);
        dialog.ShowRow(row);
    };
    TComPort port;
    try {
        port.Open(request.PortName, kAnswerTimeoutMs);
    } catch (const EDeviceError& error) {
        m_log.WriteError(error.what());
        throw std::runtime_error(OpenFailureText(request.PortName, error));
    }
    TBatchDialogView view(dialog);
    TModuleBatch batch(port, kAnswerTimeoutMs, m_log, view, std::move(settings));
    try {
        if (request.BenchNumber) {
            TBenchEvents events;
            events.StateChanged = [&dialog](TBenchState state, int number) {
                dialog.ShowBenchState(state, number);
            };
            events.ModuleDone = done;
            events.Pause = [&dialog](std::chrono::milliseconds wait) {
                return WaitAnswering(dialog, wait);
            };
            RunBench(batch, *request.BenchNumber, request.Numbers, events);
        } else {
            WriteModules(batch, request.Numbers, true, done);
        }
    } catch (const EDeviceError& error) {
        m_log.WriteError(error.what());
        throw std::runtime_error("Связь с портом " + request.PortName +
                                 " потеряна: " + DeviceErrorText(error) + ".");
    }
}

void TBatchWriteCommands::KeepWritten(const std::vector<TBatchModuleRow>& rows,
                                      const TModuleSettings& pages, bool bench) {
    if (rows.empty()) {
        return;
    }
    TWrittenRun run{pages.Relays, {}};
    for (const TBatchModuleRow& row : rows) {
        run.Rows.push_back(BatchRowCells(row, bench));
    }
    m_written.push_back(std::move(run));
    m_log.WriteInfo("Запись в несколько модулей: " + BatchSummaryText(rows));
}

std::vector<TReportTable> TBatchWriteCommands::ReportTables(const TModuleSettings& pages) const {
    TReportTable table{kWrittenModulesTitle, {kBatchColumns.begin(), kBatchColumns.end()}, {}};
    for (const TWrittenRun& run : m_written) {
        // Rows written with other values than the pages hold now are not these settings'.
        if (run.Relays == pages.Relays) {
            table.Rows.insert(table.Rows.end(), run.Rows.begin(), run.Rows.end());
        }
    }
    if (table.Rows.empty()) {
        return {};
    }
    return {table};
}

std::string TBatchWriteCommands::OfferedCsvFile() const {
    const QString name =
        QString::fromUtf8("Модули %1.csv").arg(QDate::currentDate().toString(Qt::ISODate));
    return QDir(m_mainForm.FileFolder()).filePath(name).toStdString();
}
