#include "cli/PortCheck.h"

#include "cli/CliOptions.h"

namespace {

const char* Mark(TFindingSeverity severity) {
    switch (severity) {
        case TFindingSeverity::Ok:
            return "[ок]";
        case TFindingSeverity::Note:
            return "[заметка]";
        case TFindingSeverity::Problem:
            return "[мешает]";
    }
    return "";
}

}  // namespace

std::string PortCheckReport(const std::string& portName,
                            const std::vector<TPortFinding>& findings) {
    std::string text = "Проверка порта " + portName + "\n";
    for (const TPortFinding& finding : findings) {
        text += "\n" + std::string(Mark(finding.Severity)) + " " + finding.Text + "\n";
        if (!finding.Fix.empty())
            text += "    Что сделать: " + finding.Fix + ".\n";
    }
    text += AnyProblem(findings) ? "\nРаботе с портом мешает то, что помечено [мешает].\n"
                                 : "\nРаботе с портом ничего не мешает.\n";
    return text;
}

int RunCheckPort(const TCliOptions& options,
                 const std::function<void(const std::string&)>& printOut,
                 const TPortCheckSetup& setup) {
    const std::vector<TPortFinding> findings = CheckSerialPort(options.Port, setup);
    printOut(PortCheckReport(options.Port, findings));
    return AnyProblem(findings) ? kExitPortBlocked : 0;
}
