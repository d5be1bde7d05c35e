// The copy of the module's settings taken before the first write of each connection, and the
// folder the copies go to.
#pragma once

#include <stdexcept>

class IUserQuestions;
class TEditHistory;
class TLogWriter;
class TModuleConnection;
class TToolSettings;

class TModuleBackup {
  public:
    TModuleBackup(TToolSettings& settings, TModuleConnection& connection,
                  const TEditHistory& history, TLogWriter& log, IUserQuestions& questions)
        : m_settings(settings),
          m_connection(connection),
          m_history(history),
          m_log(log),
          m_questions(questions) {}

    // Saves the module's settings as they are before the first write of the connection, from the
    // known values where the module was read whole, else after reading it aside. False, with the
    // reason told, when no copy was made: the write must then send nothing.
    bool BackUpBeforeWrite();
    // A new connection: its first write takes a copy again.
    void ForgetCopy() { m_backedUp = false; }
    // "Настройки → Папка резервных копий…": another folder for the copies, kept in current.ini.
    void ChooseFolder();

  private:
    // A copy that cannot be made: asks whether to write without one; true writes.
    bool WriteWithoutBackup(const std::runtime_error& error);

    TToolSettings& m_settings;
    TModuleConnection& m_connection;
    const TEditHistory& m_history;
    TLogWriter& m_log;
    IUserQuestions& m_questions;
    bool m_backedUp = false;
};
