#include "shell/ModuleExchange.h"

#include <QDateTime>

#include "control/DeviceController.h"
#include "pages/CommonPage.h"
#include "pages/RelayPage.h"
#include "report/Report.h"
#include "shell/EditHistory.h"
#include "shell/ErrorListWindow.h"
#include "shell/MainWindow.h"
#include "shell/ModuleBackup.h"
#include "shell/ModuleConnection.h"
#include "shell/PageHost.h"
#include "shell/ProgressWindow.h"
#include "shell/UserQuestions.h"

namespace {

// Reads into a copy of the page's settings and shows the copy on every way out, errors included.
template <typename TPage, typename TRead>
void ReadIntoPage(TPage& page, TRead read) {
    auto settings = page.Settings();
    try {
        read(settings);
    } catch (...) {
        page.ShowSettings(settings);
        throw;
    }
    page.ShowSettings(settings);
}

}  // namespace

void TModuleExchange::BeginRun() {
    if (TDeviceController* device = m_connection.Device()) {
        device->ClearErrors();
    }
    m_mainForm.ShowBusy(true);
    ++m_depth;
}

void TModuleExchange::EndRun(bool finished) {
    --m_depth;
    m_mainForm.ShowBusy(false);
    if (finished) {
        ShowErrors();
    }
    Finish();
}

void TModuleExchange::ShowErrors() {
    const TDeviceController* device = m_connection.Device();
    if (device == nullptr) {
        return;
    }
    const std::vector<std::string>& errors = device->GetErrors();
    const std::vector<std::string> notes = device->GetNotes();
    if (errors.empty() && notes.empty()) {
        return;
    }
    TErrorListWindow window(&m_mainForm);
    window.SetErrors(errors);
    window.SetNotes(notes);
    window.SetAdvice(device->ErrorAdvice());
    m_questions.RunErrorWindow(window);
}

void TModuleExchange::Finish() {
    m_progress.SetNote(QString());
    m_connection.ShowUnwritten();
    // A write may have renumbered the module.
    if (m_connection.Device() != nullptr) {
        m_connection.ShowConnectionState();
    }
    m_mainForm.ExchangeEnded();
}

// The commands that reach the module are enabled only while connected; the checks keep a stray
// call from touching a connection that is not there.
// The device controller reads into a copy of the page's settings; the page shows that copy on
// every way out, so values read before a bad answer or a stop are shown and the rest is kept.
void TModuleExchange::ReadPage() {
    TDeviceController* device = m_connection.Device();
    if (device == nullptr) {
        return;
    }
    m_connection.RunOnConnection(true, [this, device] {
        TPageBase* page = m_pages.CurrentPage();
        if (auto* common = dynamic_cast<TCommonPage*>(page)) {
            ReadIntoPage(*common, [device](TCommonSettings& s) { device->ReadCommon(s); });
        } else if (auto* relay = dynamic_cast<TRelayPage*>(page)) {
            ReadIntoPage(*relay, [device](TRelaySettings& s) { device->ReadRelay(s); });
        }
    });
}

void TModuleExchange::WritePage() {
    TDeviceController* device = m_connection.Device();
    if (device == nullptr) {
        return;
    }
    m_connection.RunOnConnection(false, [this, device] {
        const TPageBase* page = m_pages.CurrentPage();
        if (const auto* common = dynamic_cast<const TCommonPage*>(page)) {
            device->WriteCommon(common->Settings());
        } else if (const auto* relay = dynamic_cast<const TRelayPage*>(page)) {
            device->WriteRelay(relay->Settings());
        }
    });
}

// The module's values are a copy: the write teaches the connection what it acknowledged while it
// goes on.
void TModuleExchange::WriteChangesToDevice() {
    if (!m_connection.ReadUnknownAside() || !m_backup.BackUpBeforeWrite()) {
        return;
    }
    TDeviceController* device = m_connection.Device();
    const TModuleSettings module = device->KnownValues().Values();
    const TModuleSettings pages = m_pages.Settings();
    const TModuleConnection::TOperationPages operationPages(m_connection,
                                                            m_connection.UnwrittenPageCaptions());
    m_connection.RunOnConnection(false, [&] { device->WriteModule(pages, &module); });
}

// The connection may have been lost on the way: then there is no operation left to end.
template <typename TPageStep>
void TModuleExchange::ForEveryPage(bool reading, TPageStep step) {
    struct TEndOperation {
        TModuleConnection& connection;
        ~TEndOperation() {
            if (TDeviceController* device = connection.Device()) {
                device->EndOperation();
            }
        }
    };
    const TModuleConnection::TOperationPages operationPages(m_connection, m_pages.Captions());
    m_pages.KeepUsersPage([&] {
        if (TDeviceController* device = m_connection.Device()) {
            device->BeginOperation(reading ? "Чтение" : "Запись",
                                   TDeviceController::ModuleCommands(reading));
        }
        const TEndOperation endOperation{m_connection};
        for (int i = 0; i < static_cast<int>(m_pages.Pages().size()); ++i) {
            m_pages.SelectPage(i);
            m_pages.CurrentPage()->ClearMarks();
            step();
        }
    });
}

// Before a read only the marks go: a value whose read fails keeps what the page showed, so that
// a failed read never turns into zeros that a later save or write would pass on.
void TModuleExchange::ReadCurrent() {
    m_pages.CurrentPage()->ClearMarks();
    m_history.AsOneStep("Прочитать параметры — " + m_pages.CurrentPage()->Caption().toStdString(),
                        [this] { Run([this] { ReadPage(); }); });
}

// A write leaves the pages' values as they were; should it change one (a number kept by the
// module), that change is a step of its own, so that the history stays true to the pages.
void TModuleExchange::WriteCurrent() {
    m_pages.CurrentPage()->ClearMarks();
    m_history.AsOneStep("Записать параметры — " + m_pages.CurrentPage()->Caption().toStdString(),
                        [this] {
                            Run([this] {
                                if (m_backup.BackUpBeforeWrite()) {
                                    WritePage();
                                }
                            });
                        });
}

void TModuleExchange::ReadAll() {
    m_history.AsOneStep("Прочитать всё",
                        [this] { Run([this] { ForEveryPage(true, [this] { ReadPage(); }); }); });
    if (const TDeviceController* device = m_connection.Device(); device && device->Completed()) {
        m_history.SetReportSource(ModuleReadSource(QDateTime::currentDateTime()));
    }
}

void TModuleExchange::WriteChanges() {
    m_history.AsOneStep("Записать изменения", [this] { Run([this] { WriteChangesToDevice(); }); });
}

void TModuleExchange::WriteAll() {
    m_history.AsOneStep("Записать всё", [this] {
        Run([this] {
            if (m_backup.BackUpBeforeWrite()) {
                ForEveryPage(false, [this] { WritePage(); });
            }
        });
    });
}
