// The number that an edit's text stands for, shared by the pages and by programs without them.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

#include "model/IntegerText.h"

// Decimal with an optional sign, or hexadecimal after "$"; blanks around the text are ignored.
inline std::optional<int> ParseEditInteger(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return ParseInteger(text);
}

// The value an edit limited to minimum..maximum shows for a text; text that is no number
// stands for the fallback.
inline int ClampedEditValue(std::string_view text, int minimum, int fallback, int maximum) {
    return std::clamp(ParseEditInteger(text).value_or(fallback), minimum, maximum);
}
