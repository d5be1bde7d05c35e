// Parsing and carrying out the commands of the emulator's standard input.
#include "emulator/LineControl.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "model/IntegerText.h"

namespace {

constexpr std::string_view kIgnoreWritesWord = "ignore-writes=";
constexpr std::string_view kCommandForms =
    "the commands are \"plug [NUMBER] [silent] [ignore-writes=LETTERS]\" and \"unplug\"";

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    constexpr std::string_view kSpace = " \t\r";
    while (true) {
        const std::size_t start = line.find_first_not_of(kSpace);
        if (start == std::string_view::npos)
            return words;
        line.remove_prefix(start);
        const std::size_t end = std::min(line.find_first_of(kSpace), line.size());
        words.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
}

[[noreturn]] void Refuse(std::string_view line, const std::string& why) {
    throw std::invalid_argument("\"" + std::string(line) + "\": " + why);
}

}  // namespace

std::optional<std::int32_t> ParseEmulatedNumber(std::string_view text) {
    // Nine digits hold every number up to kLargestObjectNumber.
    const std::optional<std::int32_t> number = ParsePlainNumber(text, 9);
    if (!number || *number > kLargestObjectNumber) {
        return std::nullopt;
    }
    return number;
}

TModuleBehaviour WithFaults(TModuleBehaviour behaviour, const TObjectFaults& faults) {
    behaviour.Faults.Silent = behaviour.Faults.Silent || faults.Silent;
    behaviour.Faults.IgnoreWriteLetters += faults.IgnoreWriteLetters;
    return behaviour;
}

std::optional<TLineControlCommand> ParseLineControl(std::string_view line) {
    const std::vector<std::string_view> words = Words(line);
    if (words.empty())
        return std::nullopt;
    TLineControlCommand command;
    if (words.front() == "unplug") {
        if (words.size() > 1)
            Refuse(line, "unplug takes every module away and needs nothing more");
        command.Kind = TLineControlCommand::TKind::Unplug;
        return command;
    }
    if (words.front() != "plug")
        Refuse(line, "not a command; " + std::string(kCommandForms));
    std::size_t next = 1;
    if (next < words.size() && words[next].find_first_not_of("0123456789") == std::string::npos) {
        command.ObjectNumber = ParseEmulatedNumber(words[next]);
        if (!command.ObjectNumber) {
            Refuse(line, "an object number is 0 to " + std::to_string(kLargestObjectNumber));
        }
        ++next;
    }
    bool silentGiven = false;
    for (; next < words.size(); ++next) {
        const std::string_view word = words[next];
        if (word == "silent" && !silentGiven) {
            command.Faults.Silent = silentGiven = true;
        } else if (word.starts_with(kIgnoreWritesWord) && word.size() > kIgnoreWritesWord.size() &&
                   command.Faults.IgnoreWriteLetters.empty()) {
            command.Faults.IgnoreWriteLetters = word.substr(kIgnoreWritesWord.size());
        } else {
            Refuse(line, "\"" + std::string(word) + "\" is no fault of plug, or one given twice; " +
                             std::string(kCommandForms));
        }
    }
    return command;
}

std::string ApplyLineControl(TModuleEmulator& emulator, const TLineControlCommand& command,
                             const TPlugDefaults& defaults) {
    std::ostringstream report;
    if (command.Kind == TLineControlCommand::TKind::Unplug) {
        report << "unplugged";
        for (const std::int32_t number : emulator.Unplug())
            report << ' ' << number;
        return report.str();
    }
    const std::int32_t number = command.ObjectNumber.value_or(defaults.ObjectNumber);
    // Two modules at one number both answer its commands, which no tool can make sense of; the
    // tool may still renumber one onto another's number, and the line serves that too.
    if (emulator.SnapshotOf(number)) {
        throw std::invalid_argument("a module with object number " + std::to_string(number) +
                                    " is plugged in already");
    }
    emulator.Plug(PowerUpState(number), WithFaults(defaults.Behaviour, command.Faults));
    report << "plugged " << number;
    return report.str();
}

std::optional<std::string> TControlInput::NextLine() {
    const std::size_t end = m_pending.find('\n');
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = m_pending.substr(0, end);
    m_pending.erase(0, end + 1);
    if (line.ends_with('\r'))
        line.pop_back();
    return line;
}

std::string TControlInput::TakeRest() {
    return std::exchange(m_pending, {});
}
