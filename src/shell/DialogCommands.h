// The commands that run a dialog of their own around the pages: the list of module copies, the
// search for a module on a port, copying a relay, and the report as a PDF file or on paper.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/Report.h"

class IUserQuestions;
class TEditHistory;
class TLogWriter;
class TMainWindow;
class TModuleConnection;
class TPageHost;
class TToolSettings;

class TDialogCommands {
  public:
    TDialogCommands(TMainWindow& mainForm, TPageHost& pages, TToolSettings& settings,
                    TModuleConnection& connection, TEditHistory& history, TLogWriter& log,
                    IUserQuestions& questions)
        : m_mainForm(mainForm),
          m_pages(pages),
          m_settings(settings),
          m_connection(connection),
          m_history(history),
          m_log(log),
          m_questions(questions) {}

    // Lists the module copies taken before writes, and loads the one the user chooses as one step.
    void ShowBackups();
    // Asks every object number on a port the user chooses; gives the port and number of the module
    // the user chose to connect to.
    std::optional<std::pair<std::string, int>> FindModule();
    // The numbers of the modules the last search found, in its order; none before a search, or
    // after one whose port failed.
    std::vector<int> FoundNumbers() const;
    // The port the connect dialog would offer: the one current.ini remembers.
    std::string OfferedPortName();
    // The relay on screen (relay 1 from another page) to the relays the user chooses.
    void CopyRelay();
    // Gives each target relay (1..5) the source relay's duration and reactions, as one step.
    void CopyRelay(int source, const std::vector<int>& targets);
    // The report of the pages, with the tables given after the relays.
    void MakeReport(const std::string& fileName, const std::vector<TReportTable>& tables = {});
    void PrintReport(const std::vector<TReportTable>& tables = {});

  private:
    TMainWindow& m_mainForm;
    TPageHost& m_pages;
    TToolSettings& m_settings;
    TModuleConnection& m_connection;
    TEditHistory& m_history;
    TLogWriter& m_log;
    IUserQuestions& m_questions;
    std::vector<int> m_foundNumbers;
};
