// The copy of the module's settings taken before the first write of each connection, and the
// folder the copies go to.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

class IUserQuestions;
class TEditHistory;
class TLogWriter;
class TModuleConnection;
class TToolSettings;
struct TModuleSettings;

// Whether writes that take a copy of each module may begin.
enum class TCopyFolder {
    // The folder takes the copies.
    TakesCopies,
    // It does not, and the user chose to write without copies.
    WithoutCopies,
    // It does not, and the user chose not to write.
    Refused,
};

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

    // Before writes to several modules, each of which gets its copy as it is reached: checks the
    // folder as a connection's first write does, and asks as it asks when the folder takes none.
    TCopyFolder CheckFolderForWrites();
    // Saves a module's settings as they were before a write, under the number it had then, with
    // the port it was reached on and the file the pages came from; gives the copy's path. Throws
    // std::runtime_error "Резервная копия не сохранена: <reason>".
    std::filesystem::path SaveCopy(const TModuleSettings& module, int objectNumber,
                                   const std::string& version, const std::string& portName) const;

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
