// The relay's places, names and page lists; their bodies keep the wire order and the texts.
#include "control/RelayPlaces.h"

#include <algorithm>

#include "model/KnownModuleValues.h"
#include "model/ModuleValueSet.h"
#include "model/RelayCaptions.h"
#include "model/RelaySettingsIni.h"
#include "model/SettingsHistory.h"
#include "protocol/RelayModule.h"

bool IsDuration(std::int32_t duration) {
    return duration >= 0 && duration <= kMaxDuration;
}

std::string ObjectNumberRefusal(const std::string& text, std::int32_t& value) {
    const std::string refused = " — не записан";
    if (text.empty()) {
        return std::string(kObjectNumberName) + " не задан" + refused;
    }
    const std::size_t digitsFrom = text[0] == '-' ? 1 : 0;
    if (text.size() == digitsFrom ||
        text.find_first_not_of("0123456789", digitsFrom) != std::string::npos) {
        return std::string(kObjectNumberName) + " «" + text + "» не число" + refused;
    }
    if (digitsFrom == 1 || text.size() > 3 || std::stoi(text) > kMaxObjectNumber) {
        return std::string(kObjectNumberName) + " " + text + " вне диапазона 0.." +
               std::to_string(kMaxObjectNumber) + refused;
    }
    value = std::stoi(text);
    return {};
}

std::string ZoneRowName(int relay, TZoneEvent e) {
    return RelayPageCaption(relay) + ": Зоны, " + ZoneRowCaption(e);
}

std::string PartitionRowName(int relay, TPartitionEvent e) {
    return RelayPageCaption(relay) + ": Разделы, " + PartitionRowCaption(e);
}

std::string ConditionName(int relay, TRelayCondition c) {
    return RelayPageCaption(relay) + ": " + ConditionCaption(c);
}

std::string DurationName(int relay) {
    return RelayPageCaption(relay) + ": Длительность";
}

TPlaceParts SplitPlace(int place) {
    TPlaceParts parts;
    if (place == kDurationPlace) {
        return parts;
    }
    if (place < PartitionPlace(peArm, 1)) {
        const int offset = place - ZonePlace(zeAlarm, 1);
        return {TPlaceParts::TKind::Zone, offset / kTableWidth + 1, offset % kTableWidth + 1};
    }
    if (place < ConditionPlace(rcPanelLink, true)) {
        const int offset = place - PartitionPlace(peArm, 1);
        return {TPlaceParts::TKind::Partition, offset / kTableWidth + 1, offset % kTableWidth + 1};
    }
    const int offset = place - ConditionPlace(rcPanelLink, true);
    return {TPlaceParts::TKind::Condition, offset % kConditionCount + 1, 0,
            offset < kConditionCount};
}

// Where the write an echo names lands in the relay's values; none for a duration of another
// module or an item no page has.
std::optional<int> PlaceOfEchoedWrite(const TEchoedWrite& write) {
    if (write.Letter == 'T') {
        return kDurationPlace;
    }
    for (int e = zeAlarm; e <= zeFault; ++e) {
        if (ZoneEventLetter(static_cast<TZoneEvent>(e)) == write.Letter &&
            write.Index < kTableWidth) {
            return ZonePlace(static_cast<TZoneEvent>(e), write.Index + 1);
        }
    }
    for (int e = peArm; e <= peAlarm; ++e) {
        if (PartitionEventLetter(static_cast<TPartitionEvent>(e)) == write.Letter &&
            write.Index < kTableWidth) {
            return PartitionPlace(static_cast<TPartitionEvent>(e), write.Index + 1);
        }
    }
    for (int c = rcPanelLink; c <= rcDelay; ++c) {
        const auto condition = static_cast<TRelayCondition>(c);
        if (ConditionLetter(condition) == write.Letter && write.Index <= 1) {
            return ConditionPlace(condition, write.Index == YesSubIndex(condition));
        }
    }
    return std::nullopt;
}

// The place as the error list names it: «Реле 2: Зоны, Тревоги, зона 4».
std::string PlaceName(int relay, int place) {
    const TPlaceParts parts = SplitPlace(place);
    switch (parts.Kind) {
        case TPlaceParts::TKind::Zone:
            return ZoneRowName(relay, static_cast<TZoneEvent>(parts.Row)) + ", зона " +
                   std::to_string(parts.Item);
        case TPlaceParts::TKind::Partition:
            return PartitionRowName(relay, static_cast<TPartitionEvent>(parts.Row)) + ", раздел " +
                   std::to_string(parts.Item);
        case TPlaceParts::TKind::Condition: {
            const auto condition = static_cast<TRelayCondition>(parts.Row);
            return ConditionName(relay, condition) + ", " +
                   ConditionStateCaption(condition, parts.Yes);
        }
        case TPlaceParts::TKind::Duration:
            break;
    }
    return DurationName(relay);
}

void AddRelayListReads(std::vector<TPageRead>& reads, TRelaySettings& settings,
                       TRelayModule& device, TKnownModuleValues& known) {
    const int relay = settings.Number;
    // Only a whole, valid row replaces the page's row.
    auto addRow = [&](auto read, TReactionRow& row, const std::string& name, int firstPlace) {
        reads.push_back(
            {name,
             [&device, read, relay](std::vector<std::int32_t>& values) {
                 TReactionRow codes;
                 codes.fill(kNotRead);
                 const bool answered = (device.*read)(relay, codes);
                 values.assign(codes.begin(), codes.end());
                 return answered && std::all_of(values.begin(), values.end(), IsReactionCode);
             },
             [&known, &row, relay, firstPlace](const std::vector<std::int32_t>& values) {
                 std::copy(values.begin(), values.end(), row.begin());
                 for (int i = 0; i < kTableWidth; ++i) {
                     known.NoteRelayValue(relay, firstPlace + i,
                                          values.at(static_cast<std::size_t>(i)));
                 }
             }});
    };
    addRow(&TRelayModule::ReadZoneAlarms, settings.ZoneRow(zeAlarm), ZoneRowName(relay, zeAlarm),
           ZonePlace(zeAlarm, 1));
    addRow(&TRelayModule::ReadZoneRestores, settings.ZoneRow(zeRestore),
           ZoneRowName(relay, zeRestore), ZonePlace(zeRestore, 1));
    addRow(&TRelayModule::ReadZoneFaults, settings.ZoneRow(zeFault), ZoneRowName(relay, zeFault),
           ZonePlace(zeFault, 1));
    addRow(&TRelayModule::ReadPartitionArmings, settings.PartitionRow(peArm),
           PartitionRowName(relay, peArm), PartitionPlace(peArm, 1));
    addRow(&TRelayModule::ReadPartitionDisarmings, settings.PartitionRow(peDisarm),
           PartitionRowName(relay, peDisarm), PartitionPlace(peDisarm, 1));
    addRow(&TRelayModule::ReadPartitionAlarms, settings.PartitionRow(peAlarm),
           PartitionRowName(relay, peAlarm), PartitionPlace(peAlarm, 1));

    auto addCondition = [&](auto read, TRelayCondition condition) {
        reads.push_back(
            {ConditionName(relay, condition),
             [&device, read, relay](std::vector<std::int32_t>& values) {
                 TRelayReaction no = kNotRead;
                 TRelayReaction yes = kNotRead;
                 const bool answered = (device.*read)(relay, no, yes);
                 values = {no, yes};
                 return answered && IsReactionCode(no) && IsReactionCode(yes);
             },
             [&known, &settings, relay, condition](const std::vector<std::int32_t>& values) {
                 settings.NoOf(condition) = values.at(0);
                 settings.YesOf(condition) = values.at(1);
                 known.NoteRelayValue(relay, ConditionPlace(condition, false), values.at(0));
                 known.NoteRelayValue(relay, ConditionPlace(condition, true), values.at(1));
             }});
    };
    addCondition(&TRelayModule::ReadPanelLink, rcPanelLink);
    addCondition(&TRelayModule::ReadJournal, rcJournal);
    addCondition(&TRelayModule::ReadPower, rcPower);
    addCondition(&TRelayModule::ReadFire, rcFire);
    addCondition(&TRelayModule::ReadDelay, rcDelay);
}

std::vector<TPendingWrite> RelayWrites(TRelayModule& device, const TRelaySettings& settings,
                                       const TRelaySettings* onModule,
                                       const TModuleValueSet* only) {
    const int relay = settings.Number;
    const std::string section = RelaySectionName(relay);
    auto chosen = [&](const std::string& key) {
        return only == nullptr || only->Contains(section, key);
    };
    std::vector<TPendingWrite> writes;
    if ((onModule == nullptr || onModule->Duration != settings.Duration) && chosen(kDurationKey)) {
        writes.push_back({DurationName(relay), IsDuration(settings.Duration),
                          [&device, relay, duration = settings.Duration] {
                              return device.WritePulseDuration(relay, duration);
                          },
                          kDurationPlace, settings.Duration});
    }
    // A code the page cannot show never goes out; it is an error of that one write.
    auto addItem = [&](auto write, int index, TRelayReaction code, TRelayReaction moduleCode,
                       const std::string& name, const std::string& key, int place) {
        if ((onModule == nullptr || moduleCode != code) && chosen(key)) {
            writes.push_back({name, IsReactionCode(code),
                              [&device, write, relay, index, code] {
                                  return (device.*write)(relay, index, code);
                              },
                              place, code});
        }
    };
    const TRelaySettings& module = onModule != nullptr ? *onModule : settings;
    for (int zone = 1; zone <= kTableWidth; ++zone) {
        const std::string item = ", зона " + std::to_string(zone);
        addItem(&TRelayModule::WriteZoneAlarm, zone, settings.Zone(zeAlarm, zone),
                module.Zone(zeAlarm, zone), ZoneRowName(relay, zeAlarm) + item,
                ZoneKey(zeAlarm, zone), ZonePlace(zeAlarm, zone));
        addItem(&TRelayModule::WriteZoneRestore, zone, settings.Zone(zeRestore, zone),
                module.Zone(zeRestore, zone), ZoneRowName(relay, zeRestore) + item,
                ZoneKey(zeRestore, zone), ZonePlace(zeRestore, zone));
        addItem(&TRelayModule::WriteZoneFault, zone, settings.Zone(zeFault, zone),
                module.Zone(zeFault, zone), ZoneRowName(relay, zeFault) + item,
                ZoneKey(zeFault, zone), ZonePlace(zeFault, zone));
    }
    for (int partition = 1; partition <= kTableWidth; ++partition) {
        const std::string item = ", раздел " + std::to_string(partition);
        addItem(&TRelayModule::WritePartitionArming, partition,
                settings.Partition(peArm, partition), module.Partition(peArm, partition),
                PartitionRowName(relay, peArm) + item, PartitionKey(peArm, partition),
                PartitionPlace(peArm, partition));
        addItem(&TRelayModule::WritePartitionDisarming, partition,
                settings.Partition(peDisarm, partition), module.Partition(peDisarm, partition),
                PartitionRowName(relay, peDisarm) + item, PartitionKey(peDisarm, partition),
                PartitionPlace(peDisarm, partition));
        addItem(&TRelayModule::WritePartitionAlarm, partition,
                settings.Partition(peAlarm, partition), module.Partition(peAlarm, partition),
                PartitionRowName(relay, peAlarm) + item, PartitionKey(peAlarm, partition),
                PartitionPlace(peAlarm, partition));
    }
    auto addCondition = [&](auto write, TRelayCondition condition) {
        const std::string name = ConditionName(relay, condition) + ", ";
        addItem(write, 0, settings.NoOf(condition), module.NoOf(condition),
                name + ConditionStateCaption(condition, false), ConditionKey(condition, false),
                ConditionPlace(condition, false));
        addItem(write, 1, settings.YesOf(condition), module.YesOf(condition),
                name + ConditionStateCaption(condition, true), ConditionKey(condition, true),
                ConditionPlace(condition, true));
    };
    addCondition(&TRelayModule::WritePanelLink, rcPanelLink);
    addCondition(&TRelayModule::WriteJournal, rcJournal);
    addCondition(&TRelayModule::WritePower, rcPower);
    addCondition(&TRelayModule::WriteFire, rcFire);
    addCondition(&TRelayModule::WriteDelay, rcDelay);
    return writes;
}
