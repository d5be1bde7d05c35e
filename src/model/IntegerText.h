// The one reader of integers written as text, for the module's answers, the pages' edits, the
// settings files, tarnel-cli's options and the emulator's commands alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Decimal with an optional sign, or hexadecimal after "$" ("-12", "$1F"); nothing else, no
// blanks. Hexadecimal takes up to 32 bits and wraps into the signed range, as the module's
// values do ("$FFFFFFFF" is -1); decimal must fit the signed range.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// One to maxDigits decimal digits and nothing else (no sign, blank or "$"), as the tool's number
// edits, tarnel-cli's options and the module's decimal fields take them.
bool IsPlainNumber(std::string_view text, std::size_t maxDigits);
std::optional<std::int32_t> ParsePlainNumber(std::string_view text, std::size_t maxDigits);

// One to maxDigits hexadecimal digits and nothing else, as the module's lists carry them.
std::optional<std::int32_t> ParseHexDigits(std::string_view text, std::size_t maxDigits);
