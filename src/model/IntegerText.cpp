#include "model/IntegerText.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

int DigitValue(char c, int base) {
    int digit = -1;
    if (c >= '0' && c <= '9') {
        digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
    }
    return digit < base ? digit : -1;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    const bool hex = i < text.size() && text[i] == '$';
    if (hex) {
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    const int base = hex ? 16 : 10;
    const std::uint64_t limit =
        hex ? std::numeric_limits<std::uint32_t>::max()
            : static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) +
                  (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) {
            return std::nullopt;
        }
        magnitude =
            magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    // Negating in unsigned arithmetic keeps -2147483648 and the wrapped hexadecimal values defined.
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative) {
        bits = ~bits + 1U;
    }
    return static_cast<std::int32_t>(bits);
}

bool IsPlainNumber(std::string_view text, std::size_t maxDigits) {
    return !text.empty() && text.size() <= maxDigits &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<std::int32_t> ParsePlainNumber(std::string_view text, std::size_t maxDigits) {
    return IsPlainNumber(text, maxDigits) ? ParseInteger(text) : std::nullopt;
}

std::optional<std::int32_t> ParseHexDigits(std::string_view text, std::size_t maxDigits) {
    const bool digits =
        !text.empty() && text.size() <= maxDigits &&
        std::all_of(text.begin(), text.end(), [](char c) { return DigitValue(c, 16) >= 0; });
    if (!digits) {
        return std::nullopt;
    }
    std::string prefixed = "$";
    prefixed.append(text);
    return ParseInteger(prefixed);
}
