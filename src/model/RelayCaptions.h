// The words of the relay page for its rows and conditions, which the error lines use too.
#pragma once

#include <array>
#include <string>

#include "model/RelaySettings.h"

// The row captions of the two tables, in row order, as the page's grids take them.
inline constexpr std::array<const char*, kEventRowCount> RowCaptions(
    const std::array<TEventRowInfo, kEventRowCount>& rows) {
    std::array<const char*, kEventRowCount> captions{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        captions.at(i) = rows.at(i).Caption;
    }
    return captions;
}
inline constexpr std::array<const char*, kEventRowCount> kZoneCaptions = RowCaptions(kZoneRows);
inline constexpr std::array<const char*, kEventRowCount> kPartitionCaptions =
    RowCaptions(kPartitionRows);

// The pages' titles: the common page and "Реле 1" ... "Реле 5".
inline constexpr const char* kCommonPageCaption = "Общие";
inline std::string RelayPageCaption(int relayNumber) {
    return "Реле " + std::to_string(relayNumber);
}

// The reactions' names in the legend's words, indexed by the reaction code.
inline constexpr std::array<const char*, rrNone + 1> kReactionNames{
    "Включение", "Включение на время", "Выключение", "Включение с частотой 1 Гц", "Без реакции"};

// The name of a code 0..4; any other code as its number, so that a wrong code stays visible.
inline std::string ReactionName(TRelayReaction code) {
    return IsReactionCode(code) ? kReactionNames.at(static_cast<std::size_t>(code))
                                : std::to_string(code);
}

struct TConditionText {
    const char* Group;
    const char* Yes;
    const char* No;
};
// The page's words of each condition, indexed by TRelayCondition - 1.
inline constexpr std::array<TConditionText, kConditionCount> kConditionTexts = [] {
    std::array<TConditionText, kConditionCount> texts{};
    for (std::size_t i = 0; i < kConditions.size(); ++i) {
        texts.at(i) = {kConditions.at(i).Caption, kConditions.at(i).YesCaption,
                       kConditions.at(i).NoCaption};
    }
    return texts;
}();

inline const char* ZoneRowCaption(TZoneEvent e) {
    return kZoneCaptions.at(e - 1);
}

inline const char* PartitionRowCaption(TPartitionEvent e) {
    return kPartitionCaptions.at(e - 1);
}

inline const char* ConditionCaption(TRelayCondition c) {
    return kConditions.at(c - 1).Caption;
}

inline const char* ConditionStateCaption(TRelayCondition c, bool yes) {
    return yes ? kConditions.at(c - 1).YesCaption : kConditions.at(c - 1).NoCaption;
}
