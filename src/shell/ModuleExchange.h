// The module exchange commands: read or write the page on screen or every page, write only the
// changes, each with the controls locked while it runs and the error window after it.
#pragma once

class IUserQuestions;
class TEditHistory;
class TMainWindow;
class TModuleBackup;
class TModuleConnection;
class TPageHost;
class TProgressWindow;

class TModuleExchange {
  public:
    TModuleExchange(TMainWindow& mainForm, TProgressWindow& progress, TPageHost& pages,
                    TModuleConnection& connection, TEditHistory& history, TModuleBackup& backup,
                    IUserQuestions& questions)
        : m_mainForm(mainForm),
          m_progress(progress),
          m_pages(pages),
          m_connection(connection),
          m_history(history),
          m_backup(backup),
          m_questions(questions) {}

    void ReadCurrent();
    void WriteCurrent();
    void ReadAll();
    void WriteAll();
    // Reads the whole module aside and writes only the values of the pages that differ.
    void WriteChanges();

    // The controls are unlocked on every path; the error window of the exchange shows only when
    // it finished without an error, which then travels on to the error report.
    template <typename TBody>
    void Run(TBody body);
    // True between the locking and the unlocking of the controls around an exchange.
    bool IsRunning() const { return m_depth > 0; }

  private:
    // Locks the controls; the end unlocks them, with the error window when the body finished.
    void BeginRun();
    void EndRun(bool finished);
    void ShowErrors();
    // Runs after the controls are unlocked at the end of every exchange, also a failed one.
    void Finish();
    // Runs the body over every page, each shown while it is read or written, as one operation
    // with one count of commands.
    template <typename TPageStep>
    void ForEveryPage(bool reading, TPageStep step);
    void ReadPage();
    void WritePage();
    void WriteChangesToDevice();

    TMainWindow& m_mainForm;
    TProgressWindow& m_progress;
    TPageHost& m_pages;
    TModuleConnection& m_connection;
    TEditHistory& m_history;
    TModuleBackup& m_backup;
    IUserQuestions& m_questions;
    int m_depth = 0;
};

template <typename TBody>
void TModuleExchange::Run(TBody body) {
    BeginRun();
    try {
        body();
    } catch (...) {
        EndRun(false);
        throw;
    }
    EndRun(true);
}
