#include "control/ErrorLines.h"

#include <utility>

namespace {

const char kReadErrorLine[] = "Ошибка при чтении параметра ";
const char kWriteErrorLine[] = "Ошибка при записи параметра ";

std::string ErrorLine(const char* lead, const std::string& parameterName, const std::string& what) {
    return lead + ("\"" + parameterName + "\"") + (what.empty() ? "" : ": " + what);
}

}  // namespace

std::string ReadErrorLine(const std::string& parameterName, const std::string& what) {
    return ErrorLine(kReadErrorLine, parameterName, what);
}

std::string WriteErrorLine(const std::string& parameterName, const std::string& what) {
    return ErrorLine(kWriteErrorLine, parameterName, what);
}

std::string ErrorLineAsReason(const std::string& line) {
    for (const auto& [lead, reason] : {std::pair(kReadErrorLine, "не прочитан параметр "),
                                       std::pair(kWriteErrorLine, "не записан параметр ")}) {
        if (line.starts_with(lead)) {
            return reason + line.substr(std::string(lead).size());
        }
    }
    return line;
}

std::string FaultText(TExchangeFault fault) {
    switch (fault) {
        case TExchangeFault::None:
            return {};
        case TExchangeFault::SendFailed:
            return "команда не передана в порт";
        case TExchangeFault::NoAnswer:
            return "модуль не ответил вовремя";
        case TExchangeFault::WrongEcho:
            return "ответ пришёл искажённым";
        case TExchangeFault::BadValue:
            return "значение в ответе вне допустимого";
    }
    return {};
}

void TErrorLines::Clear() {
    m_lines.clear();
    m_faults.clear();
    m_stopNotes.clear();
}

void TErrorLines::Add(std::string line) {
    m_lines.push_back(std::move(line));
}

void TErrorLines::AddReadFailure(const std::string& parameterName, TExchangeFault fault) {
    m_faults.insert(fault);
    m_lines.push_back(ReadErrorLine(parameterName, FaultText(fault)));
}

void TErrorLines::AddWriteFailure(const std::string& parameterName, TExchangeFault fault) {
    m_faults.insert(fault);
    m_lines.push_back(WriteErrorLine(parameterName, FaultText(fault)));
}

void TErrorLines::AddStopLine(bool cancelled, std::string line) {
    (cancelled ? m_stopNotes : m_lines).push_back(std::move(line));
}

std::string TErrorLines::Advice() const {
    std::string advice;
    auto add = [&advice](const char* sentence) {
        advice += (advice.empty() ? "" : " ") + std::string(sentence);
    };
    if (m_faults.contains(TExchangeFault::NoAnswer)) {
        add("Модуль не ответил на некоторые команды: если на остальные он отвечает, его прошивка, "
            "возможно, этих команд не знает — проверьте версию прошивки модуля; если он не "
            "отвечает совсем, проверьте кабель и питание модуля.");
    }
    if (m_faults.contains(TExchangeFault::WrongEcho) ||
        m_faults.contains(TExchangeFault::SendFailed)) {
        add("Ответы приходят искажёнными: проверьте кабель и адаптер и отведите кабель от силовых "
            "проводов.");
    }
    if (m_faults.contains(TExchangeFault::BadValue)) {
        add("Модуль прислал значения, которых программа не знает: проверьте версию прошивки "
            "модуля, а если линия с помехами — кабель и адаптер.");
    }
    return advice;
}
