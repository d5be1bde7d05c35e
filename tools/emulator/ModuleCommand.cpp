// Parsing of the module's command texts by the rules the module applies.
#include "emulator/ModuleCommand.h"

#include <algorithm>
#include <string_view>

#include "model/IntegerText.h"
#include "model/RelaySettings.h"

namespace {

constexpr std::size_t kMaxHexDigits = 8;
constexpr std::size_t kMaxDecimalDigits = 9;
constexpr int kConditionSubIndices = 2;

std::optional<std::int32_t> ParseHex(std::string_view text) {
    return ParseHexDigits(text, kMaxHexDigits);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    return ParsePlainNumber(text, kMaxDecimalDigits);
}

std::optional<int> ParseRelayDigit(char c) {
    if (c < '0' || c >= '0' + kRelayCount)
        return std::nullopt;
    return c - '0';
}

// "r", or "r i = v" when indexed; for the duration there is no index.
std::optional<TModuleCommand> ParseAddressed(std::string_view rest, TModuleCommand command,
                                             TCommandKind readKind, TCommandKind writeKind,
                                             int indexLimit) {
    if (rest.empty())
        return std::nullopt;
    const auto relay = ParseRelayDigit(rest[0]);
    if (!relay)
        return std::nullopt;
    command.Relay = *relay;
    rest.remove_prefix(1);
    if (rest.empty()) {
        if (indexLimit == 0)
            return std::nullopt;  // "T r" is no command: T reads all relays
        command.Kind = readKind;
        return command;
    }
    if (indexLimit > 0) {
        const auto index = ParseHexDigits(rest.substr(0, 1), 1);
        if (!index || *index >= indexLimit)
            return std::nullopt;
        command.Index = *index;
        rest.remove_prefix(1);
    }
    if (rest.empty() || rest[0] != '=')
        return std::nullopt;
    const auto value = ParseHex(rest.substr(1));
    if (!value)
        return std::nullopt;
    command.Kind = writeKind;
    command.Value = *value;
    return command;
}

}  // namespace

namespace {

template <class TRows>
bool HasLetter(const TRows& rows, char letter) {
    return std::any_of(rows.begin(), rows.end(),
                       [letter](const auto& row) { return row.Letter == letter; });
}

}  // namespace

bool IsTableLetter(char letter) {
    return letter != 0 && (HasLetter(kZoneRows, letter) || HasLetter(kPartitionRows, letter));
}

bool IsConditionLetter(char letter) {
    return letter != 0 && HasLetter(kConditions, letter);
}

bool TModuleCommand::IsRead() const {
    switch (Kind) {
        case TCommandKind::ReadVersion:
        case TCommandKind::ReadObject:
        case TCommandKind::ReadDurations:
        case TCommandKind::ReadTable:
        case TCommandKind::ReadCondition:
            return true;
        default:
            return false;
    }
}

std::optional<TAddressedCommand> SplitAddress(std::string_view line) {
    if (line.empty() || line[0] != '*')
        return std::nullopt;
    std::size_t digits = 1;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    const auto number = ParseDecimal(line.substr(1, digits - 1));
    if (!number)
        return std::nullopt;
    return TAddressedCommand{*number, line.substr(digits)};
}

std::optional<TModuleCommand> ParseModuleCommand(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    TModuleCommand command;
    command.Letter = text[0];
    const std::string_view rest = text.substr(1);
    if (command.Letter == 'v') {
        if (!rest.empty())
            return std::nullopt;
        command.Kind = TCommandKind::ReadVersion;
        return command;
    }
    if (command.Letter == kObjectNumberLetter) {
        if (rest.empty()) {
            command.Kind = TCommandKind::ReadObject;
            return command;
        }
        if (rest[0] != '=')
            return std::nullopt;
        const auto number = ParseDecimal(rest.substr(1));
        if (!number)
            return std::nullopt;
        command.Kind = TCommandKind::WriteObject;
        command.Value = *number;
        return command;
    }
    if (command.Letter == kDurationLetter) {
        if (rest.empty()) {
            command.Kind = TCommandKind::ReadDurations;
            return command;
        }
        return ParseAddressed(rest, command, TCommandKind::ReadDurations,
                              TCommandKind::WriteDuration, 0);
    }
    if (IsTableLetter(command.Letter)) {
        return ParseAddressed(rest, command, TCommandKind::ReadTable, TCommandKind::WriteTable,
                              kTableWidth);
    }
    if (IsConditionLetter(command.Letter)) {
        return ParseAddressed(rest, command, TCommandKind::ReadCondition,
                              TCommandKind::WriteCondition, kConditionSubIndices);
    }
    return std::nullopt;
}
