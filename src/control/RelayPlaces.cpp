// The relay's places, names and page lists; their bodies keep the wire order and the texts.
#include "control/RelayPlaces.h"

#include <algorithm>

#include "model/KnownModuleValues.h"
#include "model/ModuleValueSet.h"
#include "model/ModuleValueTable.h"
#include "model/ObjectNumber.h"
#include "model/RelayCaptions.h"
#include "model/RelaySettingsIni.h"
#include "protocol/RelayModule.h"

bool IsDuration(std::int32_t duration) {
    const TRelayPlace& place = RelayPlaceAt(kDurationPlace);
    return duration >= place.Minimum && duration <= place.Maximum;
}

std::string ObjectNumberRefusal(const std::string& text, std::int32_t& value) {
    if (const std::string fault = ObjectNumberFault(text); !fault.empty()) {
        return std::string(kObjectNumberName) + " " + fault + " — не записан";
    }
    value = *ParseObjectNumber(text);
    return {};
}

std::string ListName(int relay, const TRelayReadList& list) {
    return RelayPageCaption(relay) + ": " + list.Name;
}

std::string DurationName(int relay) {
    return PlaceName(relay, kDurationPlace);
}

std::optional<int> PlaceOfEchoedWrite(const TEchoedWrite& write) {
    if (write.Letter == kDurationLetter) {
        return kDurationPlace;
    }
    const TRelayPlace* place = FindRelayPlaceOfWrite(write.Letter, write.Index);
    return place != nullptr ? std::optional<int>(place->Index) : std::nullopt;
}

std::string PlaceName(int relay, int place) {
    return RelayPageCaption(relay) + ": " + RelayPlaceAt(place).ErrorName;
}

void AddRelayListReads(std::vector<TPageRead>& reads, TRelaySettings& settings,
                       TRelayModule& device, TKnownModuleValues& known) {
    const int relay = settings.Number;
    for (const TRelayReadList& list : RelayReadLists()) {
        // The durations are one list of the whole module, read before these.
        if (list.Durations()) {
            continue;
        }
        // Only a whole, valid list replaces the page's values.
        reads.push_back(
            {ListName(relay, list),
             [&device, &list, relay](std::vector<std::int32_t>& values) {
                 const bool answered = device.ReadRelayList(relay, list, values);
                 return answered && std::all_of(values.begin(), values.end(), IsReactionCode);
             },
             [&known, &settings, &list, relay](const std::vector<std::int32_t>& values) {
                 for (std::size_t k = 0; k < list.Places.size(); ++k) {
                     const int place = list.Places.at(k);
                     RelayPlaceAt(place).In(settings) = values.at(k);
                     known.NoteRelayValue(relay, place, values.at(k));
                 }
             }});
    }
}

std::vector<TPendingWrite> RelayWrites(TRelayModule& device, const TRelaySettings& settings,
                                       const TRelaySettings* onModule,
                                       const TModuleValueSet* only) {
    const int relay = settings.Number;
    const std::string section = RelaySectionName(relay);
    std::vector<TPendingWrite> writes;
    for (const int index : RelayWriteOrder()) {
        const TRelayPlace& place = RelayPlaceAt(index);
        const std::int32_t value = place.In(settings);
        if ((onModule != nullptr && place.In(*onModule) == value) ||
            (only != nullptr && !only->Contains(section, place.Key))) {
            continue;
        }
        // A value out of its range never goes out; it is an error of that one write.
        writes.push_back({PlaceName(relay, index), value >= place.Minimum && value <= place.Maximum,
                          [&device, &place, relay, value] {
                              return device.WriteRelayValue(relay, place, value);
                          },
                          index, value});
    }
    return writes;
}
