// The lines a command leaves for the user: its errors, what went wrong in the exchanges behind
// them (for the advice), and the notes of a stop the user asked for.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "protocol/ModuleDevice.h"

// «Ошибка при чтении параметра "Реле 2: Длительность": модуль не ответил вовремя»; what may be
// empty, and the line then ends with the name.
std::string ReadErrorLine(const std::string& parameterName, const std::string& what);
std::string WriteErrorLine(const std::string& parameterName, const std::string& what);

// The line as it reads after "ошибка: " in a table of modules: «не записан параметр "Реле 2:
// Длительность": модуль не ответил вовремя»; other lines as they are.
std::string ErrorLineAsReason(const std::string& line);

// What happened to the command, for the user; empty when the exchange itself went well.
std::string FaultText(TExchangeFault fault);

class TErrorLines {
  public:
    void Clear();
    void Add(std::string line);
    // A line of the parameter that says what happened to its last command, whose fault also
    // counts for the advice.
    void AddReadFailure(const std::string& parameterName, TExchangeFault fault);
    void AddWriteFailure(const std::string& parameterName, TExchangeFault fault);
    // A fault the advice speaks of, behind a line added on its own.
    void NoteFault(TExchangeFault fault) { m_faults.insert(fault); }
    // A line about a page that a stop left: a note after the user's cancel, an error otherwise.
    void AddStopLine(bool cancelled, std::string line);

    const std::vector<std::string>& Lines() const { return m_lines; }
    const std::vector<std::string>& StopNotes() const { return m_stopNotes; }
    bool Empty() const { return m_lines.empty(); }
    int Count() const { return static_cast<int>(m_lines.size()); }
    // What the user can do about the errors: the module's firmware, the cable; empty when there
    // is nothing to advise.
    std::string Advice() const;

  private:
    std::vector<std::string> m_lines;
    std::set<TExchangeFault> m_faults;
    std::vector<std::string> m_stopNotes;
};
