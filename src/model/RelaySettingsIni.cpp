// The keys of a relay's settings in a settings file, in the order a new file receives them.
#include "model/RelaySettingsIni.h"

#include "ini/IniFile.h"
#include "model/EditValue.h"
#include "model/ModuleValueTable.h"

namespace {

// Visits every table key with its code, in file order (the duration excepted).
template <typename TSettings, typename TVisit>
void ForEachTableKey(TSettings& settings, TVisit visit) {
    for (const int index : RelayFileOrder()) {
        const TRelayPlace& place = RelayPlaceAt(index);
        if (place.IsReaction()) {
            visit(place.Key, place.In(settings));
        }
    }
}

// The table keys, each as a decimal integer.
void SaveRelayTables(TIniFile& ini, const std::string& section, const TRelaySettings& settings) {
    ForEachTableKey(settings, [&](const std::string& key, TRelayReaction code) {
        ini.WriteInteger(section, key, code);
    });
}

// Reads the same keys; a missing key or one that holds no integer keeps the current value.
void LoadRelayTables(const TIniFile& ini, const std::string& section, TRelaySettings& settings) {
    ForEachTableKey(settings, [&](const std::string& key, TRelayReaction& code) {
        code = ini.ReadInteger(section, key, code);
    });
}

}  // namespace

std::string ZoneKey(TZoneEvent e, int zone) {
    return RelayPlaceAt(ZonePlace(e, zone)).Key;
}

std::string PartitionKey(TPartitionEvent e, int partition) {
    return RelayPlaceAt(PartitionPlace(e, partition)).Key;
}

std::string ConditionKey(TRelayCondition c, bool yes) {
    return RelayPlaceAt(ConditionPlace(c, yes)).Key;
}

void ForEachRelayValue(
    TRelaySettings& settings,
    const std::function<void(const std::string& key, std::int32_t& value)>& visit) {
    visit(kDurationKey, settings.Duration);
    ForEachTableKey(settings, visit);
}

bool IsPlainDuration(const std::string& text) {
    const std::optional<std::int32_t> duration =
        ParsePlainNumber(text, std::to_string(kMaxDuration).size());
    return duration && *duration <= kMaxDuration;
}

std::string RelaySectionName(int relayNumber) {
    return relayNumber == 1 ? std::string("FormRelay")
                            : "FormRelay_" + std::to_string(relayNumber - 1);
}

void SaveRelaySettings(TIniFile& ini, const TRelaySettings& settings) {
    const auto section = RelaySectionName(settings.Number);
    ini.WriteString(section, kDurationKey, std::to_string(settings.Duration));
    SaveRelayTables(ini, section, settings);
}

void LoadRelaySettings(const TIniFile& ini, TRelaySettings& settings) {
    const auto section = RelaySectionName(settings.Number);
    if (ini.ValueExists(section, kDurationKey)) {
        settings.Duration =
            ClampedEditValue(ini.ReadString(section, kDurationKey, ""), 0, 0, kMaxDuration);
    }
    LoadRelayTables(ini, section, settings);
}

std::vector<std::pair<std::string, TRelayReaction>> ReplaceCodesOutOfRange(
    TRelaySettings& settings) {
    std::vector<std::pair<std::string, TRelayReaction>> replaced;
    ForEachTableKey(settings, [&](const std::string& key, TRelayReaction& code) {
        if (!IsReactionCode(code)) {
            replaced.emplace_back(key, code);
            code = rrNone;
        }
    });
    return replaced;
}
