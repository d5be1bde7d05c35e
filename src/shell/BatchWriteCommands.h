// «Соединение → Записать в несколько модулей…»: runs the dialog, writes the pages' settings to
// the modules it asks for over one port of its own, each backed up as the window's single write
// backs up, and keeps the modules written for the report while the pages hold those settings.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "control/ModuleBatch.h"
#include "model/RelaySettings.h"
#include "report/Report.h"

class IUserQuestions;
class TBatchWriteDialog;
class TDialogCommands;
class TEditHistory;
class TLogWriter;
class TMainWindow;
class TModuleBackup;
class TModuleConnection;
class TPageHost;
struct TBatchRequest;

// The report's page of the modules written.
inline constexpr char kWrittenModulesTitle[] = "Модули, записанные по этим настройкам";

class TBatchWriteCommands {
  public:
    TBatchWriteCommands(TMainWindow& mainForm, TPageHost& pages, TModuleConnection& connection,
                        TEditHistory& history, TModuleBackup& backup, TDialogCommands& dialogs,
                        TLogWriter& log, IUserQuestions& questions)
        : m_mainForm(mainForm),
          m_pages(pages),
          m_connection(connection),
          m_history(history),
          m_backup(backup),
          m_dialogs(dialogs),
          m_log(log),
          m_questions(questions) {}

    // Runs the dialog; nothing while the window is connected to a module, whose port the batch
    // would need.
    void Run();
    // True while a run talks to the modules.
    bool IsRunning() const { return m_running; }

    // The report's tables: the modules written with the relays' settings the pages hold now,
    // none when no run wrote them.
    std::vector<TReportTable> ReportTables(const TModuleSettings& pages) const;
    // The pages came from another file: the modules written before are no longer theirs.
    void ForgetWrittenModules() { m_written.clear(); }

  private:
    // One run of the dialog's request over a port opened for it; throws std::runtime_error with
    // the window's sentence when the port cannot be opened or fails.
    void RunRequest(TBatchWriteDialog& dialog, const TBatchRequest& request);
    // The modules of the request over the port, each row added to rows as it is done.
    void RunModules(TBatchWriteDialog& dialog, const TBatchRequest& request,
                    TBatchSettings settings, std::vector<TBatchModuleRow>& rows);
    void KeepWritten(const std::vector<TBatchModuleRow>& rows, const TModuleSettings& pages,
                     bool bench);
    std::string OfferedCsvFile() const;

    // The rows of one run, as the report shows them, and the relays they were written with.
    struct TWrittenRun {
        std::array<TRelaySettings, kRelayCount> Relays;
        std::vector<std::vector<std::string>> Rows;
    };

    TMainWindow& m_mainForm;
    TPageHost& m_pages;
    TModuleConnection& m_connection;
    TEditHistory& m_history;
    TModuleBackup& m_backup;
    TDialogCommands& m_dialogs;
    TLogWriter& m_log;
    IUserQuestions& m_questions;
    bool m_running = false;
    std::vector<TWrittenRun> m_written;
};
