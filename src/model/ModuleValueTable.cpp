// Builds the relay's places from the rows and conditions, and the orders that walk them.
#include "model/ModuleValueTable.h"

#include <map>
#include <stdexcept>
#include <utility>

namespace {

constexpr const char* kZoneTableCaption = "Зоны";
constexpr const char* kPartitionTableCaption = "Разделы";

// Everything derived from the places, built once: Places in value order, the two orders and the
// read lists as indices into Places, ByKey from settings key to index, and ByWrite from (letter,
// sub-index) to index for every place but the duration.
struct TTables {
    std::vector<TRelayPlace> Places;
    std::vector<int> WriteOrder;
    std::vector<int> FileOrder;
    std::vector<TRelayReadList> ReadLists;
    std::map<std::string, int> ByKey;
    std::map<std::pair<char, int>, int> ByWrite;
    // The first place of each table row, and each condition's Yes and No places.
    std::vector<int> ZoneRowStart;
    std::vector<int> PartitionRowStart;
    std::vector<std::pair<int, int>> ConditionYesNo;
};

TRelayPlace DurationPlace() {
    // Minimum, Default and SubIndex keep their zero defaults, and ColumnCaption stays empty, so
    // PlaceText shows the row caption alone.
    TRelayPlace place;
    place.Kind = TPlaceKind::Duration;
    place.Key = "etDuration";
    place.Letter = kDurationLetter;
    place.Maximum = kMaxDuration;
    place.Control = TPageControl::DurationEdit;
    place.RowCaption = kDurationPlaceCaption;
    place.ErrorName = "Длительность";
    place.LogName = "длительность импульса включения реле";
    return place;
}

// Row and item are 1-based; a row outside the rows table throws out_of_range from at(). For zone
// row 1, item 3: key "Z13", letter 'A', sub-index 2, grid cell (3, 1), error name "Зоны, Тревоги,
// зона 3".
TRelayPlace CellPlace(TPlaceKind kind, int row, int item) {
    const bool zone = kind == TPlaceKind::ZoneCell;
    const TEventRowInfo& info = (zone ? kZoneRows : kPartitionRows).at(row - 1);
    TRelayPlace place;
    place.Kind = kind;
    place.Row = row;
    place.Item = item;
    // Row and item are joined with no separator, so partition row 3, item 16 gives "P316".
    place.Key = (zone ? "Z" : "P") + std::to_string(row) + std::to_string(item);
    place.Letter = info.Letter;
    place.SubIndex = item - 1;
    place.Maximum = rrNone;
    place.Control = zone ? TPageControl::ZoneGrid : TPageControl::PartitionGrid;
    place.Column = item;
    place.GridRow = row;
    place.RowCaption = zone ? ZoneRowPlaceCaption(row) : PartitionRowPlaceCaption(row);
    place.ColumnCaption = std::to_string(item);
    place.ErrorName = std::string(zone ? kZoneTableCaption : kPartitionTableCaption) + ", " +
                      info.Caption + (zone ? ", зона " : ", раздел ") + std::to_string(item);
    place.LogName = info.LogName;
    return place;
}

// Condition is 1-based. For condition 3 ('P', YesSubIndex 1) the Yes place is "Yes3" with
// sub-index 1 in grid row 0, and the No place is "No3" with sub-index 0 in grid row 1; both sit in
// column 1.
TRelayPlace StatePlace(int condition, bool yes) {
    const TConditionInfo& info = kConditions.at(condition - 1);
    TRelayPlace place;
    place.Kind = TPlaceKind::ConditionState;
    place.Row = condition;
    place.Yes = yes;
    place.Key = (yes ? "Yes" : "No") + std::to_string(condition);
    place.Letter = info.Letter;
    place.SubIndex = yes ? info.YesSubIndex : 1 - info.YesSubIndex;
    place.Maximum = rrNone;
    place.Control = TPageControl::ConditionGrid;
    place.Condition = condition;
    place.Column = 1;
    place.GridRow = yes ? 0 : 1;
    place.RowCaption = info.Caption;
    place.ColumnCaption = yes ? info.YesCaption : info.NoCaption;
    place.ErrorName = std::string(info.Caption) + ", " + place.ColumnCaption;
    place.LogName = info.LogName;
    return place;
}

TTables BuildTables() {
    TTables t;
    // Index is the size before the push, so element i of Places has Index i and the lambda returns
    // it. The duration stays out of ByWrite because its writes carry the relay digit, not a
    // sub-index.
    auto add = [&t](TRelayPlace place) {
        place.Index = static_cast<int>(t.Places.size());
        t.ByKey.emplace(place.Key, place.Index);
        if (place.Kind != TPlaceKind::Duration) {
            t.ByWrite.emplace(std::make_pair(place.Letter, place.SubIndex), place.Index);
        }
        t.Places.push_back(std::move(place));
        return t.Places.back().Index;
    };

    // The value order.
    add(DurationPlace());
    // The duration was added first, which is what lets kDurationPlace (0) name it in the orders
    // and read lists below.
    for (int row = 1; row <= kEventRowCount; ++row) {
        // Each row's start is recorded before its cells are added, so zone row r starts at 1 + (r
        // - 1) * kTableWidth and a cell is its row start plus item - 1.
        t.ZoneRowStart.push_back(static_cast<int>(t.Places.size()));
        for (int item = 1; item <= kTableWidth; ++item) {
            add(CellPlace(TPlaceKind::ZoneCell, row, item));
        }
    }
    for (int row = 1; row <= kEventRowCount; ++row) {
        t.PartitionRowStart.push_back(static_cast<int>(t.Places.size()));
        for (int item = 1; item <= kTableWidth; ++item) {
            add(CellPlace(TPlaceKind::PartitionCell, row, item));
        }
    }
    // Sized first so the Yes and No halves can be filled by separate loops; all Yes states precede
    // all No states in value order.
    t.ConditionYesNo.resize(kConditionCount);
    for (int c = 1; c <= kConditionCount; ++c) {
        t.ConditionYesNo.at(c - 1).first = add(StatePlace(c, true));
    }
    for (int c = 1; c <= kConditionCount; ++c) {
        t.ConditionYesNo.at(c - 1).second = add(StatePlace(c, false));
    }

    // The write order: item by item across the rows, as the module's tables are laid out.
    t.WriteOrder.push_back(kDurationPlace);
    for (const std::vector<int>* starts : {&t.ZoneRowStart, &t.PartitionRowStart}) {
        // Items outer and rows inner: zone 1's three rows, then zone 2's, and so on, then the
        // partitions the same way.
        for (int item = 0; item < kTableWidth; ++item) {
            for (const int start : *starts) {
                t.WriteOrder.push_back(start + item);
            }
        }
    }
    for (const auto& [yes, no] : t.ConditionYesNo) {
        // No is pushed before Yes here, the reverse of the file order below.
        t.WriteOrder.push_back(no);
        t.WriteOrder.push_back(yes);
    }

    // The file order: row by row, the partitions before the zones.
    t.FileOrder.push_back(kDurationPlace);
    for (int row = 0; row < kEventRowCount; ++row) {
        // For each row, the partitions' whole row comes before the zones' whole row: partition row
        // 1, zone row 1, partition row 2, and so on.
        for (const int start : {t.PartitionRowStart.at(row), t.ZoneRowStart.at(row)}) {
            for (int item = 0; item < kTableWidth; ++item) {
                t.FileOrder.push_back(start + item);
            }
        }
    }
    for (const auto& [yes, no] : t.ConditionYesNo) {
        t.FileOrder.push_back(yes);
        t.FileOrder.push_back(no);
    }

    // The read lists: the durations, each row whole, each condition's pair by sub-index.
    const TRelayPlace& duration = t.Places.at(kDurationPlace);
    t.ReadLists.push_back(
        {kDurationLetter, {kDurationPlace}, duration.ErrorName, duration.LogName});
    // Generic so it takes either the zone rows or the partition rows; each list holds its row's
    // places in item order under a name such as "Зоны, Тревоги".
    auto addRows = [&t](const std::vector<int>& starts, const char* table, const auto& rows) {
        for (int row = 0; row < kEventRowCount; ++row) {
            TRelayReadList list{rows.at(row).Letter,
                                {},
                                std::string(table) + ", " + rows.at(row).Caption,
                                rows.at(row).LogName};
            for (int item = 0; item < kTableWidth; ++item) {
                list.Places.push_back(starts.at(row) + item);
            }
            t.ReadLists.push_back(std::move(list));
        }
    };
    addRows(t.ZoneRowStart, kZoneTableCaption, kZoneRows);
    addRows(t.PartitionRowStart, kPartitionTableCaption, kPartitionRows);
    for (int c = 1; c <= kConditionCount; ++c) {
        const TConditionInfo& info = kConditions.at(c - 1);
        const auto [yes, no] = t.ConditionYesNo.at(c - 1);
        // The pair follows the module's sub-index order: for 'F' (YesSubIndex 0) it is Yes then
        // No, for 'C' (YesSubIndex 1) No then Yes.
        t.ReadLists.push_back(
            {info.Letter,
             info.YesSubIndex == 0 ? std::vector<int>{yes, no} : std::vector<int>{no, yes},
             info.Caption, info.LogName});
    }
    // The read lists number 1 + 2 * kEventRowCount + kConditionCount, the count kRelayReadCommands
    // gives.
    return t;
}

const TTables& Tables() {
    // A function-local static, so the tables are built once, on the first call, with
    // initialization that C++ makes thread-safe.
    static const TTables tables = BuildTables();
    return tables;
}

}  // namespace

std::int32_t& TRelayPlace::In(TRelaySettings& relay) const {
    // Row and Item are 1-based, hence the - 1; a Row or Item outside the relay's arrays throws
    // out_of_range from at(). The Duration case breaks out to the return below.
    switch (Kind) {
        case TPlaceKind::ZoneCell:
            return relay.Zones.at(Row - 1).at(Item - 1);
        case TPlaceKind::PartitionCell:
            return relay.Partitions.at(Row - 1).at(Item - 1);
        case TPlaceKind::ConditionState:
            return Yes ? relay.Yes.at(Row - 1) : relay.No.at(Row - 1);
        case TPlaceKind::Duration:
            break;
    }
    return relay.Duration;
}

std::int32_t TRelayPlace::In(const TRelaySettings& relay) const {
    // The same value as the writable form; nothing is written through the reference.
    return In(const_cast<TRelaySettings&>(relay));
}

std::string TRelayPlace::PlaceText() const {
    // The column caption follows a comma only when present: "Зоны / Тревоги, 5", while the
    // duration gives just its row caption.
    return ColumnCaption.empty() ? RowCaption : RowCaption + ", " + ColumnCaption;
}

const std::vector<TRelayPlace>& RelayPlaces() {
    return Tables().Places;
}

const TRelayPlace& RelayPlaceAt(int index) {
    // Checked against the derived count so the error names the index; BuildTables adds exactly
    // kRelayValueCount places, so the at() below then finds one.
    if (index < 0 || index >= kRelayValueCount) {
        throw std::out_of_range("relay value place " + std::to_string(index));
    }
    return Tables().Places.at(static_cast<std::size_t>(index));
}

const TRelayPlace* FindRelayPlace(const std::string& key) {
    const auto& byKey = Tables().ByKey;
    const auto found = byKey.find(key);
    // Keys match exactly, case included; an unknown key gives nullptr.
    return found == byKey.end() ? nullptr : &RelayPlaceAt(found->second);
}

const TRelayPlace* FindRelayPlaceOfWrite(char letter, int subIndex) {
    const auto& byWrite = Tables().ByWrite;
    // The duration's letter is never in ByWrite, so a 'T' write gives nullptr like any letter no
    // page has.
    const auto found = byWrite.find({letter, subIndex});
    return found == byWrite.end() ? nullptr : &RelayPlaceAt(found->second);
}

std::int32_t& RelayValueAt(TRelaySettings& relay, int place) {
    return RelayPlaceAt(place).In(relay);
}

std::int32_t RelayValueAt(const TRelaySettings& relay, int place) {
    return RelayPlaceAt(place).In(relay);
}

int ZonePlace(TZoneEvent e, int zone) {
    // Event and zone are 1-based: ZonePlace(2, 1) is zone row 2's start, 1 + kTableWidth.
    return Tables().ZoneRowStart.at(e - 1) + zone - 1;
}

int PartitionPlace(TPartitionEvent e, int partition) {
    return Tables().PartitionRowStart.at(e - 1) + partition - 1;
}

int ConditionPlace(TRelayCondition c, bool yes) {
    // Condition is 1-based; the pair holds the Yes place first, as BuildTables fills it.
    const auto& [yesPlace, noPlace] = Tables().ConditionYesNo.at(c - 1);
    return yes ? yesPlace : noPlace;
}

const std::vector<int>& RelayWriteOrder() {
    return Tables().WriteOrder;
}

const std::vector<int>& RelayFileOrder() {
    return Tables().FileOrder;
}

const std::vector<TRelayReadList>& RelayReadLists() {
    return Tables().ReadLists;
}

std::string ZoneRowPlaceCaption(int event) {
    // Reads only the constant rows, so CellPlace can call it while the tables are still being
    // built; event 1 gives "Зоны / Тревоги".
    return std::string(kZoneTableCaption) + " / " + kZoneRows.at(event - 1).Caption;
}

std::string PartitionRowPlaceCaption(int event) {
    return std::string(kPartitionTableCaption) + " / " + kPartitionRows.at(event - 1).Caption;
}
