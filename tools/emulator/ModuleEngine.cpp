// Framing of received bytes into commands, and the module's answers and memory.
#include "emulator/ModuleEngine.h"

#include <cstdio>
#include <utility>

namespace {

constexpr std::string_view kReleaseCommand = "+rb\r";
// No command of the set is longer; a line that grows past this is line noise, not a command.
constexpr std::size_t kMaxCommandLine = 32;
// The bytes MixNoise inserts, taken in turn and starting over once all have been used.
constexpr char kNoiseBytes[] = {0x00, 0x05, char(0x80), char(0xff), 0x09, char(0xc3)};
// One noise byte follows every third byte of an answer.
constexpr std::size_t kNoiseEvery = 3;

// Pads with zeros to minDigits; 16 chars hold the at most 8 hex digits of a 32-bit value, e.g.
// value 10 with minDigits 2 in upper case gives "0A".
std::string FormatHex(std::uint32_t value, int minDigits, bool lowercase) {
    char text[16];
    std::snprintf(text, sizeof text, lowercase ? "%0*x" : "%0*X", minDigits, value);
    return text;
}

// Example: "OK\r\n" becomes "OK\r", then the first noise byte, then "\n". The noise counter starts
// at zero for each answer, so every answer uses the first noise byte first.
std::string MixNoise(std::string_view answer) {
    std::string mixed;
    std::size_t noise = 0;
    for (std::size_t i = 0; i < answer.size(); ++i) {
        mixed += answer[i];
        if ((i + 1) % kNoiseEvery == 0)
            mixed += kNoiseBytes[noise++ % sizeof kNoiseBytes];
    }
    return mixed;
}

// Conditions are numbered from 1 while kConditions is indexed from 0; a letter that matches no
// condition gives rcPanelLink.
TRelayCondition ConditionOfLetter(char letter) {
    for (int c = 1; c <= kConditionCount; ++c) {
        if (kConditions.at(c - 1).Letter == letter) {
            return static_cast<TRelayCondition>(c);
        }
    }
    return rcPanelLink;
}

// Works for a relay and for a read-only relay alike, as the row accessors do.
template <class Relay>
auto& TableRow(Relay& relay, char letter) {
    // At each index the zone row is checked before the partition row. A letter found in neither
    // list gives the first zone row. The reference lets Write assign through it.
    for (int e = 1; e <= kEventRowCount; ++e) {
        if (kZoneRows.at(e - 1).Letter == letter) {
            return relay.Zones.at(e - 1);
        }
        if (kPartitionRows.at(e - 1).Letter == letter) {
            return relay.Partitions.at(e - 1);
        }
    }
    return relay.Zones.at(0);
}

// A sub-index equal to the condition's YesSubIndex picks its yes code; any other sub-index picks
// its no code.
bool IsYesSubIndex(char letter, int subIndex) {
    return subIndex == kConditions.at(ConditionOfLetter(letter) - 1).YesSubIndex;
}

// Mutable overload for Write; the const overload below returns a copy for ReadValue.
TRelayReaction& ConditionCode(TRelaySettings& relay, char letter, int subIndex) {
    const TRelayCondition condition = ConditionOfLetter(letter);
    return IsYesSubIndex(letter, subIndex) ? relay.YesOf(condition) : relay.NoOf(condition);
}

TRelayReaction ConditionCode(const TRelaySettings& relay, char letter, int subIndex) {
    const TRelayCondition condition = ConditionOfLetter(letter);
    return IsYesSubIndex(letter, subIndex) ? relay.YesOf(condition) : relay.NoOf(condition);
}

}  // namespace

// Negative codes print as their 32-bit pattern through the unsigned cast, e.g. -1 gives
// "FFFFFFFF".
std::string FormatHexCode(std::int32_t code, bool lowercase) {
    return FormatHex(static_cast<std::uint32_t>(code), 1, lowercase);
}

// Relays are numbered 1 to kRelayCount; every other field keeps its default.
TModuleState PowerUpState(std::int32_t objectNumber) {
    TModuleState state;
    state.ObjectNumber = objectNumber;
    for (int r = 0; r < kRelayCount; ++r)
        state.Relays[r].Number = r + 1;
    return state;
}

TModuleEngine::TModuleEngine(TModuleBehaviour behaviour, TModuleState state)
    : m_behaviour(std::move(behaviour)), m_state(state) {}

// A byte completes at most one exchange, so the exchanges come back in the order their last bytes
// arrived.
std::vector<TExchange> TModuleEngine::Feed(std::string_view bytes) {
    std::vector<TExchange> exchanges;
    for (char byte : bytes) {
        if (auto exchange = Feed(byte))
            exchanges.push_back(std::move(*exchange));
    }
    return exchanges;
}

std::optional<TExchange> TModuleEngine::Feed(char byte) {
    switch (m_mode) {
        case TMode::Idle:
            return FeedIdle(byte);
        case TMode::CommandLine:
            // A new star starts a new command: the line before it was never finished.
            if (byte == '*')
                return FeedIdle(byte);
            m_pending += byte;
            // The carriage return stays in m_pending, so Received and the echo in the answer both
            // end with it.
            if (byte == '\r')
                return CompleteCommandLine();
            // A line that reaches kMaxCommandLine bytes without a carriage return is dropped
            // unanswered, and bytes are ignored until the next '*', '+' or ']'.
            if (m_pending.size() >= kMaxCommandLine) {
                m_mode = TMode::Idle;
                m_pending.clear();
            }
            return std::nullopt;
        case TMode::Release:
            m_pending += byte;
            // Example: "+r" followed by 'x' gives "+rx", which is no prefix of the release.
            // Framing goes back to Idle, and the 'x' is fed again so that a '*' or '+' that broke
            // the release starts its own command.
            if (m_pending == kReleaseCommand)
                return CompleteRelease();
            if (kReleaseCommand.starts_with(m_pending))
                return std::nullopt;
            m_mode = TMode::Idle;
            m_pending.clear();
            return FeedIdle(byte);
    }
    return std::nullopt;
}

// Any byte other than '*', '+' or ']' is dropped. ']' completes at once as an exchange that is not
// a command line and has an empty answer.
std::optional<TExchange> TModuleEngine::FeedIdle(char byte) {
    m_pending.clear();
    m_mode = TMode::Idle;
    if (byte == '*') {
        m_mode = TMode::CommandLine;
        m_pending = "*";
    } else if (byte == '+') {
        m_mode = TMode::Release;
        m_pending = "+";
    } else if (byte == ']') {
        return TExchange{"]", "", false};
    }
    return std::nullopt;
}

TExchange TModuleEngine::CompleteRelease() {
    m_mode = TMode::Idle;
    // std::exchange hands the framed bytes to the exchange and leaves m_pending empty for the next
    // command.
    TExchange exchange{std::exchange(m_pending, {}), "", false};
    if (!m_behaviour.Faults.Silent && !Ignores('+')) {
        exchange.Answer = Finish(m_behaviour.Faults.Lowercase ? "ok\r\n" : "OK\r\n");
    }
    return exchange;
}

TExchange TModuleEngine::CompleteCommandLine() {
    m_mode = TMode::Idle;
    TExchange exchange{std::exchange(m_pending, {}), "", true};
    const std::string_view line = exchange.Received;
    // The carriage return is cut off before the address is split. A line for another object
    // number, or one that does not parse, still comes back as a command-line exchange, with an
    // empty answer.
    const auto split = SplitAddress(line.substr(0, line.size() - 1));
    if (!split || split->ObjectNumber != m_state.ObjectNumber)
        return exchange;
    const auto command = ParseModuleCommand(split->Text);
    if (!command)
        return exchange;
    // Execute gets the whole line, carriage return included, because the answer echoes it.
    exchange.Answer = Execute(*command, line);
    return exchange;
}

bool TModuleEngine::Ignores(char letter) const {
    return m_behaviour.Faults.IgnoreLetters.find(letter) != std::string::npos;
}

std::string TModuleEngine::Execute(const TModuleCommand& command, std::string_view line) {
    if (m_behaviour.Faults.Silent || Ignores(command.Letter))
        return {};
    // IgnoreWriteLetters silences only writes; reads of the same letter still answer.
    if (!command.IsRead() &&
        m_behaviour.Faults.IgnoreWriteLetters.find(command.Letter) != std::string::npos)
        return {};
    // A read answers "<line>\n<value>\r\nOK\r\n", and a write answers "<line>\nOK\r\n", where
    // <line> already ends in "\r".
    std::string answer(line);
    answer += '\n';
    if (command.IsRead()) {
        std::string value = ReadValue(command);
        if (command.Letter == m_behaviour.Faults.BadValueLetter && !value.empty()) {
            // The last character becomes a letter that no hex digit uses.
            value.back() = 'G';
        }
        answer += value + "\r\n";
    } else {
        // The write lands in memory only when it is going to be answered; silenced and ignored
        // commands change nothing.
        Write(command);
    }
    answer += m_behaviour.Faults.Lowercase ? "ok\r\n" : "OK\r\n";
    return Finish(std::move(answer));
}

// Trailing text is added before the noise is mixed in, so noise falls into it as well.
std::string TModuleEngine::Finish(std::string answer) const {
    if (m_behaviour.Faults.Trailing)
        answer += kTrailingText;
    return m_behaviour.Faults.Noise ? MixNoise(answer) : answer;
}

std::string TModuleEngine::ReadValue(const TModuleCommand& command) const {
    const bool lower = m_behaviour.Faults.Lowercase;
    // command.Relay must index m_state.Relays for every kind, version and object reads included,
    // since at() throws otherwise.
    const TRelaySettings& relay = m_state.Relays.at(command.Relay);
    std::string value;
    switch (command.Kind) {
        case TCommandKind::ReadVersion:
            return m_behaviour.Faults.WrongVersion ? std::string(kWrongVersion)
                                                   : m_behaviour.Version;
        case TCommandKind::ReadObject: {
            char text[16];
            // "%.2d" gives at least two digits: 5 gives "05" and 123 gives "123".
            std::snprintf(text, sizeof text, "%.2d", static_cast<int>(m_state.ObjectNumber));
            return text;
        }
        case TCommandKind::ReadDurations:
            for (const TRelaySettings& r : m_state.Relays) {
                if (!value.empty())
                    value += ' ';
                // The duration of every relay, at least two hex digits each, separated by spaces.
                value += FormatHex(static_cast<std::uint32_t>(r.Duration), 2, lower);
            }
            return value;
        case TCommandKind::ReadTable:
            for (TRelayReaction code : TableRow(relay, command.Letter)) {
                if (!value.empty())
                    value += ' ';
                value += FormatHexCode(code, lower);
            }
            return value;
        case TCommandKind::ReadCondition: {
            // The answer has room for one digit per sub-index.
            for (int s = 0; s < 2; ++s) {
                const auto code =
                    static_cast<std::uint32_t>(ConditionCode(relay, command.Letter, s));
                // Sub-index 0 comes first, then sub-index 1, and each keeps only its low four
                // bits: a code of 0x1A shows as "A".
                value += FormatHex(code & 0xFu, 1, lower);
            }
            return value;
        }
        default:
            // Write kinds have no value to read.
            return value;
    }
}

void TModuleEngine::Write(const TModuleCommand& command) {
    TRelaySettings& relay = m_state.Relays.at(command.Relay);
    switch (command.Kind) {
        case TCommandKind::WriteObject:
            // Later command lines must carry the new object number, since CompleteCommandLine
            // compares against it.
            m_state.ObjectNumber = command.Value;
            break;
        case TCommandKind::WriteDuration:
            relay.Duration = command.Value;
            break;
        case TCommandKind::WriteTable:
            // at() throws when command.Index lies outside the row.
            TableRow(relay, command.Letter).at(command.Index) = command.Value;
            break;
        case TCommandKind::WriteCondition:
            ConditionCode(relay, command.Letter, command.Index) = command.Value;
            break;
        default:
            break;
    }
}
