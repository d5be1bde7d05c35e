#include "model/ObjectNumber.h"

#include "model/IntegerText.h"

std::optional<int> ParseObjectNumber(std::string_view text) {
    const std::optional<std::int32_t> number = ParsePlainNumber(text, kObjectNumberDigits);
    if (!number || *number < kMinObjectNumber || *number > kMaxObjectNumber) {
        return std::nullopt;
    }
    return *number;
}

bool SameObjectNumber(std::string_view a, std::string_view b) {
    const std::optional<int> first = ParseObjectNumber(a);
    const std::optional<int> second = ParseObjectNumber(b);
    if (first && second) {
        return *first == *second;
    }
    return a == b;
}

std::string ObjectNumberFault(std::string_view text) {
    if (text.empty()) {
        return "не задан";
    }
    const std::string shown(text);
    const std::size_t digitsFrom = text[0] == '-' ? 1 : 0;
    if (text.size() == digitsFrom ||
        text.find_first_not_of("0123456789", digitsFrom) != std::string_view::npos) {
        return "«" + shown + "» не число";
    }
    if (ParseObjectNumber(text)) {
        return {};
    }
    const std::size_t significant = text.find_first_not_of('0');
    const bool small = significant == std::string_view::npos ||
                       (text.size() - significant <= kObjectNumberDigits && digitsFrom == 0);
    if (small) {
        return "«" + shown + "» длиннее " + std::to_string(kObjectNumberDigits) + " цифр";
    }
    return shown + " вне диапазона " + std::to_string(kMinObjectNumber) + ".." +
           std::to_string(kMaxObjectNumber);
}
