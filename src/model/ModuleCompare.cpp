// Walks two module settings in the order of the module's writes and names what differs.
#include "model/ModuleCompare.h"

#include "model/EditValue.h"
#include "model/ModuleValueTable.h"
#include "model/RelayCaptions.h"
#include "model/RelaySettingsIni.h"

std::string TSettingsDifference::Text(const std::string& otherSide) const {
    std::string text = Page + ", " + Row;
    if (!Column.empty()) {
        text += ", " + Column;
    }
    return text + ": в модуле «" + ModuleValue + "», " + otherSide + " «" + PagesValue + "»";
}

std::string TableKeyPlace(const std::string& key) {
    const TRelayPlace* place = FindRelayPlace(key);
    return place != nullptr && place->IsReaction() ? place->PlaceText() : key;
}

std::string ReplacementText(const std::string& page, const std::string& place,
                            const std::string& value, const std::string& shownInstead) {
    return page + ", " + place + ": " + value + " заменено на «" + shownInstead + "»";
}

std::vector<TSettingsDifference> CompareSettings(const TModuleSettings& module,
                                                 const TModuleSettings& pages) {
    std::vector<TSettingsDifference> differences;
    if (!SameObjectNumber(module.Common.ObjectNumber, pages.Common.ObjectNumber)) {
        differences.push_back({kCommonPageCaption, kObjectNumberPlace, "",
                               module.Common.ObjectNumber, pages.Common.ObjectNumber,
                               kCommonSectionName, kObjectNumberKey, std::nullopt, std::nullopt});
    }
    for (int n = 1; n <= kRelayCount; ++n) {
        const TRelaySettings& m = module.Relays.at(n - 1);
        const TRelaySettings& p = pages.Relays.at(n - 1);
        const std::string page = RelayPageCaption(n);
        const std::string section = RelaySectionName(n);
        for (const int index : RelayWriteOrder()) {
            const TRelayPlace& place = RelayPlaceAt(index);
            const std::int32_t a = place.In(m);
            const std::int32_t b = place.In(p);
            if (a == b) {
                continue;
            }
            if (place.IsReaction()) {
                differences.push_back({page, place.RowCaption, place.ColumnCaption, ReactionName(a),
                                       ReactionName(b), section, place.Key, a, b});
            } else {
                differences.push_back({page, place.RowCaption, place.ColumnCaption,
                                       std::to_string(a), std::to_string(b), section, place.Key,
                                       std::nullopt, std::nullopt});
            }
        }
    }
    return differences;
}
