// "Сравнить с модулем" and "Сравнить с файлом…": the compare window over where the pages differ,
// writing the chosen values to the module or loading them from the file.
#pragma once

#include <string>
#include <vector>

#include "model/ModuleCompare.h"

class IUserQuestions;
class TCompareWindow;
class TEditHistory;
class TMainWindow;
class TModuleBackup;
class TModuleConnection;
class TModuleExchange;
class TPageHost;

class TCompareCommands {
  public:
    TCompareCommands(TMainWindow& mainForm, TPageHost& pages, TModuleConnection& connection,
                     TModuleBackup& backup, TModuleExchange& exchange, TEditHistory& history,
                     IUserQuestions& questions)
        : m_mainForm(mainForm),
          m_pages(pages),
          m_connection(connection),
          m_backup(backup),
          m_exchange(exchange),
          m_history(history),
          m_questions(questions) {}

    // Reads the whole module aside and lists where it differs from the pages.
    void CompareWithModule();
    // Lists where a settings file differs from the pages, to load the values the user chooses.
    void CompareWithFile(const std::string& fileName);

  private:
    // The compare window over the differences; a double-click on a row closes it and shows that
    // value on its page.
    void RunComparison(TCompareWindow& window, const std::vector<TSettingsDifference>& differences);
    // «Записать отмеченные»: writes the chosen values that still differ from the module, in the
    // order of "Записать всё", and lets the window say which went out.
    void WriteChosen(TCompareWindow& window);

    TMainWindow& m_mainForm;
    TPageHost& m_pages;
    TModuleConnection& m_connection;
    TModuleBackup& m_backup;
    TModuleExchange& m_exchange;
    TEditHistory& m_history;
    IUserQuestions& m_questions;
};
