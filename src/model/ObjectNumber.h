// The one rule of an object number, as the connect dialog and the common page take it: 0 to 99,
// written as one or two decimal digits ("7", "07", "42"). The pages, the files, the window's
// writes, the compare, tarnel-cli and the module search all judge a number by it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kMinObjectNumber = 0;
inline constexpr int kMaxObjectNumber = 99;
inline constexpr std::size_t kObjectNumberDigits = 2;
inline constexpr const char* kDefaultObjectNumber = "01";

// The number a text stands for; none for a text the rule refuses.
std::optional<int> ParseObjectNumber(std::string_view text);

// Whether the pages can show and send the text.
inline bool IsShownObjectNumber(std::string_view text) {
    return ParseObjectNumber(text).has_value();
}

// Two numbers are the same when both keep the rule and have one value ("01" and "1"), or when
// they are the same text.
bool SameObjectNumber(std::string_view a, std::string_view b);

// Why a text is no object number, in the error list's words ("«7a» не число", "100 вне диапазона
// 0..99"), without the name in front; empty for a number the rule takes.
std::string ObjectNumberFault(std::string_view text);

// A list of object numbers as a person types it: "11-14, 20" or "11,12,13-15"; each number by
// the rule above, a range from the smaller to the larger, every number once. Throws
// std::invalid_argument with a sentence for the user.
std::vector<int> ParseObjectNumberList(std::string_view text);
// The list in its shortest form, runs of three or more as ranges: "11-14, 20".
std::string ObjectNumberListText(const std::vector<int>& numbers);
