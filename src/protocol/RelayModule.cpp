// Command texts, captions and answer conversion of the relay module.
#include "protocol/RelayModule.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

#include "model/ModuleValueTable.h"
#include "protocol/ModuleProtocol.h"

// The module numbers objects with at least two decimal digits: 5 is "05", 123 is "123".
static std::string ObjectDigits(std::int32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2d", number);
    return text;
}

static std::string PrefixFor(std::int32_t number) {
    return "*" + ObjectDigits(number);
}

static std::string RelayDigit(int relay) {
    return IntToHex(static_cast<std::uint32_t>(relay - 1), 1);
}

// The callers check what the user gave; a value out of range here is a fault of the program,
// and it must not reach the module.
static void RequireInRange(std::int64_t value, std::int64_t minimum, std::int64_t maximum,
                           const char* what) {
    if (value < minimum || value > maximum) {
        throw std::invalid_argument(std::string("The module cannot take ") + what + " " +
                                    std::to_string(value));
    }
}

static std::string CodeText(TRelayReaction code) {
    return IntToHex(static_cast<std::uint32_t>(code), 1);
}

// The character at a 0-based position as a text, empty past the end, so that a short answer
// fails conversion instead of being read beyond its value.
static std::string CharAt(const std::string& text, std::size_t index) {
    return index < text.size() ? text.substr(index, 1) : std::string();
}

// The text with every leading character of code 32 or less skipped.
static std::size_t FirstPrintable(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ') {
        ++at;
    }
    return at;
}

static bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

static bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// One to eight hexadecimal digits and nothing else, at most maximum.
static bool IsHexNumber(const std::string& text, std::int32_t maximum) {
    if (text.empty() || text.size() > 8 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return IsHexDigit(c); })) {
        return false;
    }
    const std::int64_t value = std::stoll(text, nullptr, 16);
    return value >= 0 && value <= maximum;
}

// Exactly count hexadecimal values, each at most maximum, separated by single spaces.
static bool IsHexList(const std::string& value, std::size_t count, std::int32_t maximum) {
    TArrayOfString parts;
    SplitBySet(value, CharSetOf(" "), parts);
    return parts.size() == count && std::all_of(parts.begin(), parts.end(), [&](const auto& part) {
               return IsHexNumber(part, maximum);
           });
}

std::optional<TEchoedWrite> ParseWriteEcho(const std::string& echo) {
    std::size_t at = 0;
    if (echo.empty() || echo[at++] != '*') {
        return std::nullopt;
    }
    const std::size_t digitsFrom = at;
    while (at < echo.size() && IsDecimalDigit(echo[at])) {
        ++at;
    }
    if (at - digitsFrom < 2 || at - digitsFrom > 3 || at >= echo.size()) {
        return std::nullopt;
    }
    TEchoedWrite write;
    write.ObjectNumber = std::stoi(echo.substr(digitsFrom, at - digitsFrom));
    write.Letter = echo[at++];
    const std::size_t equals = echo.find('=', at);
    if (equals == std::string::npos) {
        return std::nullopt;
    }
    const std::string address = echo.substr(at, equals - at);
    const std::string value = echo.substr(equals + 1);
    if (write.Letter == kObjectNumberLetter) {
        if (!address.empty() || value.empty() || value.size() > 3 ||
            !std::all_of(value.begin(), value.end(), IsDecimalDigit)) {
            return std::nullopt;
        }
        write.Value = std::stoi(value);
        return write;
    }
    if (!IsHexNumber(value, std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    write.Value = static_cast<std::int32_t>(std::stoll(value, nullptr, 16));
    const bool duration = write.Letter == kDurationLetter;
    if (address.size() != (duration ? 1U : 2U) || !IsHexNumber(address.substr(0, 1), 15)) {
        return std::nullopt;
    }
    write.Relay = static_cast<int>(std::stoi(address.substr(0, 1), nullptr, 16)) + 1;
    if (write.Relay > kRelayCount) {
        return std::nullopt;
    }
    if (duration) {
        return write;
    }
    if (!IsHexNumber(address.substr(1, 1), 15)) {
        return std::nullopt;
    }
    write.Index = static_cast<int>(std::stoi(address.substr(1, 1), nullptr, 16));
    // A table row takes every index digit, a condition only its two states.
    auto hasLetter = [&write](const auto& rows) {
        return std::any_of(rows.begin(), rows.end(),
                           [&write](const auto& row) { return row.Letter == write.Letter; });
    };
    if (hasLetter(kZoneRows) || hasLetter(kPartitionRows)) {
        return write;
    }
    if (hasLetter(kConditions) && write.Index <= 1) {
        return write;
    }
    return std::nullopt;
}

TRelayModule::TRelayModule(TTransport* comm, std::int32_t objectNumber, TLogWriter* log)
    : TModuleDevice(comm, kModuleVersionPrefix, PrefixFor(objectNumber), kCommandEnd, kAnswerEnd,
                    log),
      ObjectNumber(objectNumber) {}

std::string TRelayModule::AfterEcho(const std::string& raw) {
    const std::string prefix = GetPrefix();
    const int p = Pos(prefix, raw);
    const std::string afterPrefix =
        CopyTrim(raw, p + static_cast<int>(prefix.size()), static_cast<int>(raw.size()));
    const int q = Pos(GetSuffix(), afterPrefix);
    return CopyTrim(afterPrefix, q + 1, static_cast<int>(afterPrefix.size()));
}

std::string TRelayModule::ParseAnswer(const std::string& raw) {
    const std::string afterEcho = AfterEcho(raw);
    const int t = Pos(GetTerminator(), afterEcho);
    return CopyTrim(afterEcho, 1, t - 1);
}

std::string TRelayModule::LastAnswerText() {
    std::string text;
    for (const char c : AfterEcho(LastAnswer())) {
        const bool lineBreak = c == '\r' || c == '\n';
        if (!lineBreak) {
            text += c;
        } else if (!text.empty() && text.back() != ' ') {
            text += ' ';
        }
    }
    return text;
}

std::size_t TRelayModule::EchoAt(const std::string& raw, const std::string& framed) {
    return raw.find(framed);
}

// The command line of the answer: from its star when it has one.
std::string TRelayModule::EchoOf(const std::string& raw) {
    const std::size_t star = raw.find('*');
    const std::size_t from = star != std::string::npos ? star : FirstPrintable(raw);
    const std::size_t end = raw.find_first_of("\r\n", from);
    return raw.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

bool TRelayModule::IsAcknowledgement(const std::string& raw) {
    std::string afterEcho = AfterEcho(raw);
    for (char& c : afterEcho) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::size_t terminator = afterEcho.find(GetTerminator());
    return Trim(afterEcho.substr(0, terminator)).empty();
}

// The module answers only to its own number, so an answer naming another one was damaged.
bool TRelayModule::ReadObjectNumber(std::int32_t& number) {
    LogMessage("Читаю № объекта");
    std::string text;
    const bool answered = QueryChecked("o", text, [this](const std::string& value) {
        return !value.empty() && value.size() <= 3 &&
               std::all_of(value.begin(), value.end(), IsDecimalDigit) &&
               std::stoi(value) == ObjectNumber;
    });
    if (!answered) {
        return false;
    }
    number = std::stoi(text);
    return true;
}

bool TRelayModule::ReadVersion(std::string& text) {
    LogMessage("Читаю версию");
    return Query("v", text);
}

bool TRelayModule::ReadExpectedVersion(std::string& text) {
    LogMessage("Читаю версию");
    return QueryChecked("v", text,
                        [this](const std::string& value) { return MatchesVersion(value); });
}

bool TRelayModule::ReadHexList(const std::string& command, std::span<std::int32_t> slots,
                               std::int32_t maximum) {
    std::string value;
    const bool answered = QueryChecked(command, value, [&](const std::string& candidate) {
        return IsHexList(candidate, slots.size(), maximum);
    });
    if (!answered && LastFault() != TExchangeFault::BadValue) {
        return false;
    }
    TArrayOfString parts;
    SplitBySet(value, CharSetOf(" "), parts);
    // Converted aside first so that a malformed part leaves the caller's slots as they were: a
    // value that is no number still says so after its last try.
    std::vector<std::int32_t> converted(slots.begin(), slots.end());
    const std::size_t used = std::min(parts.size(), converted.size());
    for (std::size_t k = 0; k < used; ++k) {
        converted[k] = HexStrToInt(parts[k]);
    }
    if (!answered) {
        return false;
    }
    std::copy(converted.begin(), converted.end(), slots.begin());
    return true;
}

bool TRelayModule::ReadPulseDurations(TPulseDurations& durations) {
    LogMessage("Читаю " + RelayPlaceAt(kDurationPlace).LogName);
    return ReadHexList("T", durations, kMaxDuration);
}

bool TRelayModule::ReadRow(int relay, const TEventRowInfo& row, TReactionRow& codes) {
    LogMessage("Читаю \"" + std::string(row.LogName) + "\"");
    return ReadHexList(std::string(1, row.Letter) + RelayDigit(relay), codes, rrNone);
}

bool TRelayModule::ReadZoneAlarms(int relay, TReactionRow& codes) {
    return ReadRow(relay, kZoneRows.at(zeAlarm - 1), codes);
}

bool TRelayModule::ReadZoneRestores(int relay, TReactionRow& codes) {
    return ReadRow(relay, kZoneRows.at(zeRestore - 1), codes);
}

bool TRelayModule::ReadZoneFaults(int relay, TReactionRow& codes) {
    return ReadRow(relay, kZoneRows.at(zeFault - 1), codes);
}

bool TRelayModule::ReadPartitionArmings(int relay, TReactionRow& codes) {
    return ReadRow(relay, kPartitionRows.at(peArm - 1), codes);
}

bool TRelayModule::ReadPartitionDisarmings(int relay, TReactionRow& codes) {
    return ReadRow(relay, kPartitionRows.at(peDisarm - 1), codes);
}

bool TRelayModule::ReadPartitionAlarms(int relay, TReactionRow& codes) {
    return ReadRow(relay, kPartitionRows.at(peAlarm - 1), codes);
}

bool TRelayModule::ReadValuePair(int relay, char letter, TRelayReaction& first,
                                 TRelayReaction& second) {
    std::string value;
    const bool answered = QueryChecked(
        std::string(1, letter) + RelayDigit(relay), value, [](const std::string& candidate) {
            return candidate.size() == 2 && IsHexNumber(candidate.substr(0, 1), rrNone) &&
                   IsHexNumber(candidate.substr(1, 1), rrNone);
        });
    if (!answered && LastFault() != TExchangeFault::BadValue) {
        return false;
    }
    // A value that is no number still says so after its last try.
    const TRelayReaction firstCode = HexStrToInt(CharAt(value, 0));
    const TRelayReaction secondCode = HexStrToInt(CharAt(value, 1));
    if (!answered) {
        return false;
    }
    first = firstCode;
    second = secondCode;
    return true;
}

// The first answer digit is sub-index 0, which carries Yes only where Yes travels as 0.
bool TRelayModule::ReadCondition(int relay, TRelayCondition condition, TRelayReaction& no,
                                 TRelayReaction& yes) {
    const TConditionInfo& info = kConditions.at(condition - 1);
    LogMessage("Читаю \"" + std::string(info.LogName) + "\"");
    const char letter = info.Letter;
    if (info.YesSubIndex == 0) {
        return ReadValuePair(relay, letter, yes, no);
    }
    return ReadValuePair(relay, letter, no, yes);
}

bool TRelayModule::ReadPanelLink(int relay, TRelayReaction& no, TRelayReaction& yes) {
    return ReadCondition(relay, rcPanelLink, no, yes);
}

bool TRelayModule::ReadJournal(int relay, TRelayReaction& no, TRelayReaction& yes) {
    return ReadCondition(relay, rcJournal, no, yes);
}

bool TRelayModule::ReadPower(int relay, TRelayReaction& no, TRelayReaction& yes) {
    return ReadCondition(relay, rcPower, no, yes);
}

bool TRelayModule::ReadFire(int relay, TRelayReaction& no, TRelayReaction& yes) {
    return ReadCondition(relay, rcFire, no, yes);
}

bool TRelayModule::ReadDelay(int relay, TRelayReaction& no, TRelayReaction& yes) {
    return ReadCondition(relay, rcDelay, no, yes);
}

bool TRelayModule::ReadRelayList(int relay, const TRelayReadList& list,
                                 std::vector<std::int32_t>& values) {
    if (list.Durations()) {
        throw std::invalid_argument("The durations are read for the whole module at once");
    }
    LogMessage("Читаю \"" + list.LogName + "\"");
    // A slot the answer did not fill holds -1, which no value of the module is.
    values.assign(list.Places.size(), -1);
    if (list.Places.size() == 2) {
        return ReadValuePair(relay, list.Letter, values.at(0), values.at(1));
    }
    return ReadHexList(std::string(1, list.Letter) + RelayDigit(relay), values, rrNone);
}

bool TRelayModule::WriteRelayValue(int relay, const TRelayPlace& place, std::int32_t value) {
    if (!place.IsReaction()) {
        return WritePulseDuration(relay, value);
    }
    LogMessage("Пишу \"" + place.LogName + "\"");
    return WriteItem(relay, place.Letter, place.SubIndex, value);
}

bool TRelayModule::WriteObjectNumber(std::int32_t number) {
    RequireInRange(number, 0, kMaxObjectNumber, "the object number");
    LogMessage("Пишу № объекта");
    const bool written = Execute("o=" + ObjectDigits(number));
    if (written) {
        ObjectNumber = number;
        SetPrefix(PrefixFor(number));
    }
    return written;
}

void TRelayModule::AssumeObjectNumber(std::int32_t number) {
    RequireInRange(number, 0, kMaxObjectNumber, "the object number");
    ObjectNumber = number;
    SetPrefix(PrefixFor(number));
}

bool TRelayModule::WritePulseDuration(int relay, std::int32_t duration) {
    RequireInRange(relay, 1, kRelayCount, "the relay");
    RequireInRange(duration, 0, kMaxDuration, "the pulse duration");
    LogMessage("Пишу " + RelayPlaceAt(kDurationPlace).LogName);
    return Execute("T" + RelayDigit(relay) + "=" +
                   IntToHex(static_cast<std::uint32_t>(duration), 2));
}

bool TRelayModule::WriteItem(int relay, char letter, int index, TRelayReaction code) {
    RequireInRange(relay, 1, kRelayCount, "the relay");
    RequireInRange(index, 0, kTableWidth - 1, "the item");
    if (!IsReactionCode(code)) {
        throw std::invalid_argument("The module cannot take the reaction code " +
                                    std::to_string(code));
    }
    return Execute(std::string(1, letter) + RelayDigit(relay) +
                   IntToHex(static_cast<std::uint32_t>(index), 1) + "=" + CodeText(code));
}

bool TRelayModule::WriteZoneAlarm(int relay, int zone, TRelayReaction code) {
    return WriteCell(relay, kZoneRows.at(zeAlarm - 1), zone, code);
}

bool TRelayModule::WriteZoneRestore(int relay, int zone, TRelayReaction code) {
    return WriteCell(relay, kZoneRows.at(zeRestore - 1), zone, code);
}

bool TRelayModule::WriteZoneFault(int relay, int zone, TRelayReaction code) {
    return WriteCell(relay, kZoneRows.at(zeFault - 1), zone, code);
}

bool TRelayModule::WritePartitionArming(int relay, int partition, TRelayReaction code) {
    return WriteCell(relay, kPartitionRows.at(peArm - 1), partition, code);
}

bool TRelayModule::WritePartitionDisarming(int relay, int partition, TRelayReaction code) {
    return WriteCell(relay, kPartitionRows.at(peDisarm - 1), partition, code);
}

bool TRelayModule::WritePartitionAlarm(int relay, int partition, TRelayReaction code) {
    return WriteCell(relay, kPartitionRows.at(peAlarm - 1), partition, code);
}

// Where Yes travels as sub-index 1 the state is the sub-index; elsewhere state 0 (No) is 1
// and any other state is 0.
bool TRelayModule::WriteCondition(int relay, TRelayCondition condition, int state,
                                  TRelayReaction code) {
    const TConditionInfo& info = kConditions.at(condition - 1);
    LogMessage("Пишу \"" + std::string(info.LogName) + "\"");
    const int subIndex = info.YesSubIndex == 1 ? state : (state == 0 ? 1 : 0);
    return WriteItem(relay, info.Letter, subIndex, code);
}

bool TRelayModule::WriteCell(int relay, const TEventRowInfo& row, int item, TRelayReaction code) {
    LogMessage("Пишу \"" + std::string(row.LogName) + "\"");
    return WriteItem(relay, row.Letter, item - 1, code);
}

bool TRelayModule::WritePanelLink(int relay, int state, TRelayReaction code) {
    return WriteCondition(relay, rcPanelLink, state, code);
}

bool TRelayModule::WriteJournal(int relay, int state, TRelayReaction code) {
    return WriteCondition(relay, rcJournal, state, code);
}

bool TRelayModule::WritePower(int relay, int state, TRelayReaction code) {
    return WriteCondition(relay, rcPower, state, code);
}

bool TRelayModule::WriteFire(int relay, int state, TRelayReaction code) {
    return WriteCondition(relay, rcFire, state, code);
}

bool TRelayModule::WriteDelay(int relay, int state, TRelayReaction code) {
    return WriteCondition(relay, rcDelay, state, code);
}
