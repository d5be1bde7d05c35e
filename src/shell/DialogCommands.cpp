/*
 * The main window's dialog commands: listing and loading backups, scanning a port for modules,
 * copying one relay's settings to others, and making the report as a PDF or on a printer. Each
 * command builds its dialog, runs it through m_questions and applies the outcome to the pages.
 * Changes to the pages go through m_history.AsOneStep under a caption naming the command. The scan
 * callback fills m_foundNumbers, and FoundNumbers() reads it, so that list always belongs to the
 * latest scan.
 */
#include "shell/DialogCommands.h"

#include <QDateTime>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "backup/BackupStore.h"
#include "control/DeviceController.h"
#include "control/ModulePort.h"
#include "control/ModuleScan.h"
#include "log/LogWriter.h"
#include "model/ModuleCompare.h"
#include "model/RelayCaptions.h"
#include "pages/RelayPage.h"
#include "report/Report.h"
#include "serial/DeviceErrorText.h"
#include "serial/SerialErr.h"
#include "shell/BackupsDialog.h"
#include "shell/ConnectDialog.h"
#include "shell/CopyRelayDialog.h"
#include "shell/EditHistory.h"
#include "shell/MainWindow.h"
#include "shell/ModuleConnection.h"
#include "shell/PageHost.h"
#include "shell/ScanDialog.h"
#include "shell/ToolSettings.h"
#include "shell/UserQuestions.h"
#include "transport/ModuleLine.h"

// Each listed copy is loaded and compared with the current pages, and the row gets the number of
// differing settings. A copy that fails to load gets no number rather than stopping the list.
void TDialogCommands::ShowBackups() {
    const TBackupStore store(m_settings.BackupFolder());
    const TModuleSettings pages = m_pages.Settings();
    std::vector<TBackupRow> rows;
    for (TBackupEntry& entry : store.List()) {
        std::optional<int> differing;
        try {
            differing =
                static_cast<int>(CompareSettings(TBackupStore::Load(entry.Path), pages).size());
        } catch (const std::exception&) {
            // The window says the copy cannot be read, and offers it no load.
        }
        rows.push_back({std::move(entry), differing});
    }
    TBackupsDialog dialog(&m_mainForm);
    dialog.SetFolder(QString::fromStdString(m_settings.BackupFolder().string()));
    dialog.SetBackups(rows);
    const bool accepted = m_questions.RunBackupsDialog(dialog);
    const std::optional<std::filesystem::path> chosen = dialog.ChosenPath();
    if (!accepted || !chosen) {
        return;
    }
    // The copy is no file of the user's: it becomes neither the title's file nor a recent one.
    const TModuleSettings copy = TBackupStore::Load(*chosen);
    // The step's caption names the copy by the time from its list entry, or by its file name when
    // the chosen path matches no listed row.
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const TBackupRow& r) { return r.Entry.Path == *chosen; });
    const std::string when = row != rows.end() ? row->Entry.Time : chosen->filename().string();
    m_history.AsOneStep("Загрузить резервную копию от " + when,
                        [&] { m_pages.ShowSettings(copy); });
    m_history.NoteSource(chosen->string());
    m_history.SetReportSource(FileSource(chosen->string()));
}

// Returns nothing while a device is connected, or when the user closes the scan without choosing a
// number. Otherwise it returns the port scanned and the object number chosen.
std::optional<std::pair<std::string, int>> TDialogCommands::FindModule() {
    if (m_connection.Device() != nullptr) {
        return std::nullopt;
    }
    TScanDialog dialog(&m_mainForm);
    dialog.SetPorts(m_questions.ListPorts());
    dialog.SetPortName(OfferedPortName());
    // Errors from opening or scanning are logged with their own text. They are then rethrown as
    // runtime_error with a sentence for the user, for the scan dialog to show.
    dialog.Scan = [this](const std::string& portName, const TScanProgress& progress) {
        // What answered before a port failed cannot be reached now: nothing is kept.
        m_foundNumbers.clear();
        TComPort port;
        try {
            port.Open(portName, kAnswerTimeoutMs);
        } catch (const EDeviceError& error) {
            m_log.WriteError(error.what());
            throw std::runtime_error(OpenFailureText(portName, error));
        }
        try {
            std::vector<TScanHit> hits = ScanModules(
                port.Transport(), [&port](const std::string& text) { port.SendSlow(text); }, m_log,
                kScanAnswerTimeoutMs, progress);
            for (const TScanHit& hit : hits) {
                m_foundNumbers.push_back(hit.ObjectNumber);
            }
            return hits;
        } catch (const EDeviceError& error) {
            m_log.WriteError(error.what());
            throw std::runtime_error("Связь с портом " + portName +
                                     " потеряна: " + DeviceErrorText(error));
        }
    };
    if (!m_questions.RunScanDialog(dialog) || !dialog.ChosenNumber()) {
        return std::nullopt;
    }
    return std::make_pair(dialog.PortName(), *dialog.ChosenNumber());
}

std::vector<int> TDialogCommands::FoundNumbers() const {
    return m_foundNumbers;
}

// Builds a connect dialog that is never shown, only to apply the saved connect settings to the
// current port list. The scan then starts on the port the connect dialog would offer.
std::string TDialogCommands::OfferedPortName() {
    TConnectDialog connect(&m_mainForm);
    connect.SetPorts(m_questions.ListPorts());
    m_settings.LoadConnectSettings(connect);
    return connect.PortName();
}

void TDialogCommands::CopyRelay() {
    const auto* shown = dynamic_cast<const TRelayPage*>(m_pages.CurrentPage());
    // Relay 1 is the source when the current page is not a relay page.
    const int source = shown != nullptr ? shown->Settings().Number : 1;
    TCopyRelayDialog dialog(source, &m_mainForm);
    if (m_questions.RunCopyRelayDialog(dialog)) {
        CopyRelay(source, dialog.Targets());
    }
}

// For targets 2 and 4, the caption reads "Копировать" plus the source caption, then "в" plus the
// captions of relays 2 and 4 joined by ", ".
void TDialogCommands::CopyRelay(int source, const std::vector<int>& targets) {
    std::string to;
    for (int target : targets) {
        to += (to.empty() ? "" : ", ") + RelayPageCaption(target);
    }
    m_history.AsOneStep("Копировать " + RelayPageCaption(source) + " в " + to, [&] {
        for (int target : targets) {
            if (target == source) {
                continue;
            }
            // The source settings are read again for each target, and Number is rewritten so that
            // the target page keeps its own relay number.
            TRelaySettings copy = m_pages.RelayPage(source)->Settings();
            copy.Number = target;
            m_pages.RelayPage(target)->ShowSettings(copy);
        }
    });
}

// The report header gets an empty version answer when no device is connected.
void TDialogCommands::MakeReport(const std::string& fileName,
                                 const std::vector<TReportTable>& tables) {
    const TDeviceController* device = m_connection.Device();
    WriteReportPdf(fileName, m_pages.Settings(),
                   {device != nullptr ? device->VersionAnswer() : std::string(),
                    m_history.ReportSourceText(), ReportTime(QDateTime::currentDateTime())},
                   tables);
}

void TDialogCommands::PrintReport(const std::vector<TReportTable>& tables) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // The print dialog takes the proposed file name when it is made.
    m_mainForm.OfferReportFile(printer);
    QPrintDialog dialog(&printer, &m_mainForm);
    // The report is painted only when the print dialog is accepted. It then uses whatever printer
    // settings the user chose there.
    if (m_questions.RunPrintDialog(dialog)) {
        const TDeviceController* device = m_connection.Device();
        PaintReport(printer, m_pages.Settings(),
                    {device != nullptr ? device->VersionAnswer() : std::string(),
                     m_history.ReportSourceText(), ReportTime(QDateTime::currentDateTime())},
                    tables);
        m_mainForm.ShowReportPrinted(printer);
    }
}
