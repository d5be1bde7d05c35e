/*
 * Compares the pages' settings with a connected module's known values or with a settings file, in
 * a modal compare window. Each comparison goes through RunComparison, which shows the differences
 * and, after the window closes, moves the pages to a place the user asked to see. The window's
 * action writes the checked places to the module or loads them from the file into the pages, each
 * as one undoable step, and then marks which places were done or failed.
 */
#include "shell/CompareCommands.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "control/DeviceController.h"
#include "ini/IniFile.h"
#include "model/KnownModuleValues.h"
#include "model/ModuleSettingsIni.h"
#include "model/ModuleValueSet.h"
#include "shell/CompareWindow.h"
#include "shell/EditHistory.h"
#include "shell/MainWindow.h"
#include "shell/ModuleBackup.h"
#include "shell/ModuleConnection.h"
#include "shell/ModuleExchange.h"
#include "shell/PageHost.h"
#include "shell/ReadableFile.h"
#include "shell/UserQuestions.h"

// The place request only stores the difference and closes the window; the pages move to it after
// RunCompareWindow returns, once the window is gone.
void TCompareCommands::RunComparison(TCompareWindow& window,
                                     const std::vector<TSettingsDifference>& differences) {
    window.SetDifferences(differences);
    std::optional<TSettingsDifference> shown;
    QObject::connect(&window, &TCompareWindow::ShowPlaceRequested, &window,
                     [&](const TSettingsDifference& difference) {
                         shown = difference;
                         window.reject();
                     });
    m_questions.RunCompareWindow(window);
    if (shown) {
        m_pages.ShowPlace(*shown);
    }
}

void TCompareCommands::WriteChosen(TCompareWindow& window) {
    const TModuleValueSet chosen = window.CheckedPlaces();
    m_exchange.Run([&] {
        // No backup means no write; the lambda returns and the results below are worked out from
        // what the module holds.
        if (!m_backup.BackUpBeforeWrite()) {
            return;
        }
        TDeviceController* device = m_connection.Device();
        const TModuleSettings module = device->KnownValues().Values();
        const TModuleSettings pages = m_pages.Settings();
        const TModuleConnection::TOperationPages operationPages(
            m_connection, m_connection.UnwrittenPageCaptions());
        // The pages are written with the module's known values and the checked places passed to
        // WriteModule.
        m_connection.RunOnConnection(false, [&] { device->WriteModule(pages, &module, &chosen); });
    });
    TModuleValueSet done;
    TModuleValueSet failed;
    const TDeviceController* device = m_connection.Device();
    // A place still unwritten after the write counts as failed, the rest as done; with no device,
    // everything checked counts as failed.
    const TModuleValueSet unwritten =
        device != nullptr ? device->KnownValues().UnwrittenPlaces(m_pages.Settings()) : chosen;
    for (const TSettingsDifference& difference : window.CheckedDifferences()) {
        (unwritten.Contains(difference.Section, difference.Key) ? failed : done)
            .Add(difference.Section, difference.Key);
    }
    window.ShowResults(done, failed);
    m_connection.ShowUnwritten();
}

// The module's known values stand for it: only what this connection has not seen is read.
void TCompareCommands::CompareWithModule() {
    bool known = false;
    // Only what this connection has not seen is read; without that, or without a device, no
    // comparison is shown.
    m_exchange.Run([&] { known = m_connection.ReadUnknownAside(); });
    const TDeviceController* device = m_connection.Device();
    if (!known || device == nullptr) {
        return;
    }
    TCompareWindow window(TCompareSource::Module, QString(), &m_mainForm);
    QObject::connect(&window, &TCompareWindow::ActionRequested, &window, [&] {
        // Writing the checked places is recorded in the history as one step.
        m_history.AsOneStep("Записать отмеченные", [&] { WriteChosen(window); });
    });
    RunComparison(window, CompareSettings(device->KnownValues().Values(), m_pages.Settings()));
}

void TCompareCommands::CompareWithFile(const std::string& fileName) {
    // An unreadable file or one without page settings stops the comparison with the reason as a
    // std::runtime_error.
    if (const std::string problem = UnreadableFileProblem(fileName); !problem.empty()) {
        throw std::runtime_error(problem);
    }
    const TIniFile ini(fileName);
    if (!HoldsModuleSettings(ini)) {
        throw std::runtime_error("Файл " + fileName +
                                 " не содержит настроек страниц программы (это не файл настроек "
                                 "Тарнел или он повреждён).");
    }
    // What the file lacks stays as the pages hold it, so it differs nowhere; what the pages
    // cannot show is taken as they would show it.
    TModuleSettings inFile = m_pages.Settings();
    std::vector<TSettingsReplacement> replaced;
    LoadShownModuleSettings(ini, inFile, replaced);
    const std::string name = std::filesystem::path(fileName).filename().string();
    TCompareWindow window(TCompareSource::File, QString::fromStdString(name), &m_mainForm);
    QObject::connect(&window, &TCompareWindow::ActionRequested, &window, [&] {
        const TModuleValueSet chosen = window.CheckedPlaces();
        // Loading the checked places is one history step; every checked place is then shown as
        // done and none as failed.
        m_history.AsOneStep("Загрузить отмеченные из " + name, [&] {
            m_pages.ShowSettings(OverlaidSettings(m_pages.Settings(), inFile, chosen));
        });
        window.ShowResults(chosen, {});
    });
    RunComparison(window, CompareSettings(inFile, m_pages.Settings()));
}
