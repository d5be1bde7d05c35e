/*
 * Checks object numbers against the 0..99 rule, says why a text is refused, and turns a typed list
 * of numbers and ranges into numbers and back. ParseObjectNumber is the one test the others lean
 * on: SameObjectNumber compares through it, ObjectNumberFault returns empty for what it accepts,
 * and the list parser takes each number or range end through it and throws std::invalid_argument
 * with the fault's words. ObjectNumberListText writes a list in the ranged form the parser reads.
 */
#include "model/ObjectNumber.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "model/IntegerText.h"

namespace {

std::string_view Trimmed(std::string_view text) {
    // Only spaces and tabs are trimmed; an all-blank text gives an empty view.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int ListedNumber(std::string_view text) {
    // A refused item or range end throws with its fault: "7a" gives "номер объекта «7a» не число".
    const std::optional<int> number = ParseObjectNumber(Trimmed(text));
    if (!number) {
        throw std::invalid_argument("номер объекта " + ObjectNumberFault(Trimmed(text)));
    }
    return *number;
}

}  // namespace

std::optional<int> ParseObjectNumber(std::string_view text) {
    const std::optional<std::int32_t> number = ParsePlainNumber(text, kObjectNumberDigits);
    // Whatever ParsePlainNumber takes under the two-digit limit must also lie in 0..99.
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
    // When either text is refused they are compared as text, so two equal refused texts still
    // count as the same.
    return a == b;
}

std::string ObjectNumberFault(std::string_view text) {
    if (text.empty()) {
        return "не задан";
    }
    const std::string shown(text);
    // A leading minus is skipped when checking for digits, so "-" alone and "1a" are both "не
    // число".
    const std::size_t digitsFrom = text[0] == '-' ? 1 : 0;
    if (text.size() == digitsFrom ||
        text.find_first_not_of("0123456789", digitsFrom) != std::string_view::npos) {
        return "«" + shown + "» не число";
    }
    if (ParseObjectNumber(text)) {
        return {};
    }
    // For a refused all-digit text: "007" has one significant digit and no sign, so it is too
    // long; "100" has three significant digits and "-5" a sign, so both are out of range; "000"
    // has no significant digit and is too long.
    const std::size_t significant = text.find_first_not_of('0');
    const bool small = significant == std::string_view::npos ||
                       (text.size() - significant <= kObjectNumberDigits && digitsFrom == 0);
    if (small) {
        return "«" + shown + "» длиннее " + std::to_string(kObjectNumberDigits) + " цифр";
    }
    return shown + " вне диапазона " + std::to_string(kMinObjectNumber) + ".." +
           std::to_string(kMaxObjectNumber);
}

std::vector<int> ParseObjectNumberList(std::string_view text) {
    std::vector<int> numbers;
    std::set<int> seen;
    std::size_t start = 0;
    // Using <= lets a trailing comma or an empty text yield one last empty item, which throws;
    // "11-13, 20" gives 11, 12, 13, 20.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = Trimmed(text.substr(start, comma - start));
        start = comma + 1;
        if (item.empty()) {
            throw std::invalid_argument("в списке номеров пустой элемент: «" + std::string(text) +
                                        "»");
        }
        // A dash after the first character separates a range; a leading one is a sign.
        const std::size_t dash = item.find('-', 1);
        int first = 0;
        int last = 0;
        if (dash == std::string_view::npos) {
            first = last = ListedNumber(item);
        } else {
            first = ListedNumber(item.substr(0, dash));
            last = ListedNumber(item.substr(dash + 1));
            if (last < first) {
                throw std::invalid_argument("диапазон «" + std::string(item) +
                                            "» идёт от большего номера к меньшему");
            }
        }
        for (int number = first; number <= last; ++number) {
            // A number met twice, whether in a range or alone, throws, as "11-13, 12" does at 12.
            if (!seen.insert(number).second) {
                throw std::invalid_argument("номер " + std::to_string(number) + " в списке дважды");
            }
            numbers.push_back(number);
        }
    }
    return numbers;
}

std::string ObjectNumberListText(const std::vector<int>& numbers) {
    std::string text;
    std::size_t i = 0;
    while (i < numbers.size()) {
        std::size_t end = i;
        // A run extends while each next number is one more than the one before; the input order is
        // kept, not sorted.
        while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) {
            ++end;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += std::to_string(numbers[i]);
        // end - i >= 2 means three or more numbers: {11, 12, 13, 14, 20} gives "11-14, 20", while
        // {11, 12} stays "11, 12"; an empty list gives an empty text.
        if (end - i >= 2) {
            text += "-" + std::to_string(numbers[end]);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return text;
}
