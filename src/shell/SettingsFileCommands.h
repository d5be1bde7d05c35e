// The commands on settings files and defaults: load the pages from a file, save them to one, and
// give the page on screen or every page its defaults.
#pragma once

#include <string>

class IUserQuestions;
class TEditHistory;
class TLogWriter;
class TPageHost;
class TToolSettings;

class TSettingsFileCommands {
  public:
    TSettingsFileCommands(TPageHost& pages, TToolSettings& settings, TEditHistory& history,
                          TLogWriter& log, IUserQuestions& questions)
        : m_pages(pages),
          m_settings(settings),
          m_history(history),
          m_log(log),
          m_questions(questions) {}

    void Load(const std::string& fileName);
    void Save(const std::string& fileName);
    void SetCurrentDefaults();
    void SetAllDefaults();

  private:
    // The file was loaded or saved: it heads the recent files, the title names it, and the pages
    // are compared with it from now on.
    void NoteFile(const std::string& fileName);

    TPageHost& m_pages;
    TToolSettings& m_settings;
    TEditHistory& m_history;
    TLogWriter& m_log;
    IUserQuestions& m_questions;
};
