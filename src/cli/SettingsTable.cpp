// Captions are Cyrillic, so the columns are measured in characters, not bytes.
#include "cli/SettingsTable.h"

#include <algorithm>
#include <vector>

#include "cli/ConsoleText.h"
#include "model/ModuleCompare.h"
#include "model/ModuleValueTable.h"
#include "model/RelayCaptions.h"

std::string SettingsTable(const TModuleSettings& settings) {
    std::vector<std::string> captions;
    for (int e = 1; e <= kEventRowCount; ++e) {
        captions.push_back(ZoneRowPlaceCaption(e));
    }
    for (int e = 1; e <= kEventRowCount; ++e) {
        captions.push_back(PartitionRowPlaceCaption(e));
    }
    std::size_t captionWidth = 0;
    for (const std::string& caption : captions) {
        captionWidth = std::max(captionWidth, TextWidth(caption));
    }
    for (const TConditionInfo& condition : kConditions) {
        captionWidth = std::max(captionWidth, TextWidth(condition.Caption));
    }
    auto row = [&](const std::string& caption, const TReactionRow& codes) {
        std::string line = "  " + PaddedTo(caption, captionWidth);
        for (TRelayReaction code : codes) {
            line += " " + PaddedTo(std::to_string(code), 2);
        }
        while (line.ends_with(' ')) {
            line.pop_back();
        }
        return line + "\n";
    };
    std::string text = "Номер объекта: " + settings.Common.ObjectNumber + "\n";
    for (const TRelaySettings& relay : settings.Relays) {
        text += "\n" + RelayPageCaption(relay.Number) + ", длительность " +
                std::to_string(relay.Duration) + "\n";
        std::string header = "  " + std::string(captionWidth, ' ');
        for (int n = 1; n <= kTableWidth; ++n) {
            header += " " + PaddedTo(std::to_string(n), 2);
        }
        while (header.ends_with(' ')) {
            header.pop_back();
        }
        text += header + "\n";
        std::size_t i = 0;
        for (const TReactionRow& codes : relay.Zones) {
            text += row(captions.at(i++), codes);
        }
        for (const TReactionRow& codes : relay.Partitions) {
            text += row(captions.at(i++), codes);
        }
        for (int c = 1; c <= kConditionCount; ++c) {
            const TConditionInfo& condition = kConditions.at(c - 1);
            const auto k = static_cast<TRelayCondition>(c);
            text += "  " + PaddedTo(condition.Caption, captionWidth) + " " + condition.YesCaption +
                    ": " + std::to_string(relay.YesOf(k)) + ", " + condition.NoCaption + ": " +
                    std::to_string(relay.NoOf(k)) + "\n";
        }
    }
    text += "\nКоды:";
    for (TRelayReaction code = rrOn; code <= rrNone; ++code) {
        text += " " + std::to_string(code) + " " + ReactionName(code) + (code < rrNone ? "," : "");
    }
    return text + "\n";
}
