#include "shell/FormsController.h"

#include "control/DeviceController.h"
#include "log/LogWriter.h"
#include "pages/PageBase.h"
#include "shell/MainWindow.h"
#include "shell/ProgressWindow.h"
#include "shell/UserQuestions.h"
#include "shell/WindowQuestions.h"
#include "widgets/LogView.h"
#include "widgets/LogViewWriter.h"

TFormsController::TFormsController(TMainWindow& mainForm, TProgressWindow& progress,
                                   IUserQuestions& questions, std::string settingsFile,
                                   std::string startFile)
    : TFormsController(mainForm, progress, nullptr, &questions, std::move(settingsFile),
                       std::move(startFile)) {}

TFormsController::TFormsController(TMainWindow& mainForm, TProgressWindow& progress,
                                   std::string settingsFile, std::string startFile)
    : TFormsController(mainForm, progress, std::make_unique<TWindowQuestions>(mainForm), nullptr,
                       std::move(settingsFile), std::move(startFile)) {}

TFormsController::TFormsController(TMainWindow& mainForm, TProgressWindow& progress,
                                   std::unique_ptr<IUserQuestions> ownQuestions,
                                   IUserQuestions* questions, std::string settingsFile,
                                   std::string startFile)
    : m_ownQuestions(std::move(ownQuestions)),
      m_questions(questions != nullptr ? *questions : *m_ownQuestions),
      m_mainForm(mainForm),
      m_log(std::make_unique<TLogViewWriter>(mainForm.ExchangeLog)),
      m_pages(*mainForm.PagePane(), *mainForm.PageTree),
      m_settings(mainForm, m_pages, *m_log, std::move(settingsFile), std::move(startFile)),
      m_marks(mainForm, m_pages),
      m_connection(mainForm, progress, *m_log, m_pages, m_settings, m_marks, m_questions),
      m_history(mainForm, m_pages, m_connection),
      m_backup(m_settings, m_connection, m_history, *m_log, m_questions),
      m_exchange(mainForm, progress, m_pages, m_connection, m_history, m_backup, m_questions),
      m_files(m_pages, m_settings, m_history, *m_log, m_questions),
      m_compare(mainForm, m_pages, m_connection, m_backup, m_exchange, m_history, m_questions),
      m_dialogs(mainForm, m_pages, m_settings, m_connection, m_history, *m_log, m_questions),
      m_batch(mainForm, m_pages, m_connection, m_history, m_backup, m_dialogs, *m_log,
              m_questions) {
    mainForm.SayCloseDeferred = [&progress] {
        progress.SetNote(
            QString::fromUtf8("Программа закроется, когда обмен с модулем закончится; "
                              "«Отмена» остановит его раньше."));
    };
    m_history.NoteStartSource(m_settings.LoadStart());
    // What the pages showed at start is where the history begins.
    m_history.Begin();
    for (TPageBase* page : m_pages.Pages()) {
        QObject::connect(page, &TPageBase::ValuesEdited, page,
                         [this](const QString& step) { m_history.RecordStep(step.toStdString()); });
        // A page that took another value than the one typed says so in the log too.
        QObject::connect(page, &TPageBase::TypedValueReplaced, page,
                         [this](const QString& text) { m_log->WriteInfo(text.toStdString()); });
    }
    m_mainForm.OrderTabStops();
    m_history.Show();
}

TFormsController::~TFormsController() {
    try {
        Shutdown();
    } catch (...) {
        // A destructor cannot report; the regular exit calls Shutdown itself and reports.
    }
}

void TFormsController::Shutdown() {
    if (m_shutDown) {
        return;
    }
    m_shutDown = true;
    // The pages go whatever the save does; a failed save is reported by the caller.
    struct TFreeAtEnd {
        TPageHost& pages;
        ~TFreeAtEnd() { pages.Free(); }
    } freeAtEnd{m_pages};
    if (!m_settings.Settled()) {
        SaveSettings();
    }
}

void TFormsController::SaveSettings() {
    m_settings.Save(m_history.FileName());
}

void TFormsController::SetSettingsReadOnly(bool readOnly) {
    m_settings.SetReadOnly(readOnly);
    if (readOnly) {
        m_mainForm.ShowSettingsReadOnly();
    }
}

void TFormsController::ConnectAndShow(const std::optional<std::pair<std::string, int>>& found) {
    const bool connected = m_connection.Connect(found);
    if (connected) {
        m_backup.ForgetCopy();
    }
    m_connection.ShowState(connected);
}

void TFormsController::Connect() {
    if (m_connection.Device() != nullptr && !LeaveModule(TLeaveReason::Reconnect)) {
        return;
    }
    ConnectAndShow(std::nullopt);
}

void TFormsController::ConnectTo(const std::string& portName, int objectNumber) {
    if (m_connection.Device() != nullptr && !LeaveModule(TLeaveReason::Reconnect)) {
        return;
    }
    ConnectAndShow(std::make_pair(portName, objectNumber));
}

void TFormsController::LoadFromFile(const std::string& fileName) {
    const std::string before = m_history.FileName();
    m_files.Load(fileName);
    if (m_history.FileName() != before) {
        m_batch.ForgetWrittenModules();
    }
}

void TFormsController::ShowBackups() {
    const std::string before = m_history.FileName();
    m_dialogs.ShowBackups();
    if (m_history.FileName() != before) {
        m_batch.ForgetWrittenModules();
    }
}

void TFormsController::FindModule() {
    if (const auto found = m_dialogs.FindModule()) {
        ConnectAndShow(found);
    }
}

void TFormsController::Disconnect() {
    if (m_connection.Device() != nullptr && !LeaveModule(TLeaveReason::Disconnect)) {
        return;
    }
    DisconnectAtClose();
}

bool TFormsController::ConfirmClose() {
    return m_connection.Device() == nullptr || LeaveModule(TLeaveReason::Exit);
}

// The values are written as "Записать изменения" writes them; the connection ends only when
// the module then holds every value of the pages.
bool TFormsController::LeaveModule(TLeaveReason reason) {
    if (IsExchangeRunning()) {
        return false;
    }
    m_history.RecordStep("Правка");
    const int count = UnwrittenCount();
    if (count == 0) {
        return true;
    }
    const TLeaveAnswer answer = m_questions.AskLeaveUnwritten(count, reason);
    if (answer == TLeaveAnswer::Stay) {
        return false;
    }
    if (answer == TLeaveAnswer::LeaveWithoutWriting) {
        m_log->WriteInfo("Значения, не записанные в модуль: " + std::to_string(count) +
                         "; связь закрыта без записи");
        return true;
    }
    WriteChanges();
    const TDeviceController* device = m_connection.Device();
    return device != nullptr && device->Completed() && UnwrittenCount() == 0;
}

// The commands show the disconnected state even when releasing the module failed.
void TFormsController::DisconnectAtClose() {
    try {
        m_connection.Disconnect();
    } catch (...) {
        m_connection.ShowState(false);
        throw;
    }
    m_connection.ShowState(false);
}

// An exchange shows its pages while it runs; the values must not change under it.
void TFormsController::Undo() {
    if (!IsExchangeRunning()) {
        m_history.Undo();
    }
}

void TFormsController::Redo() {
    if (!IsExchangeRunning()) {
        m_history.Redo();
    }
}
