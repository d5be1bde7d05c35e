// Every value of a relay described once: its page control and cell, its settings-file key, its
// captions, its command letter and sub-index, its range and default. The read lists, the write
// order, the file order, the compare rows, the undo and known-value places and every count are
// derived from this table, which is itself built from the rows of model/ModuleValueRows.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/RelaySettings.h"

enum class TPlaceKind { Duration, ZoneCell, PartitionCell, ConditionState };

// The control of the relay page that shows a place.
enum class TPageControl { DurationEdit, ZoneGrid, PartitionGrid, ConditionGrid };

struct TRelayPlace {
    // The place's position in the relay's value order, which undo steps and the known values count
    // by: the duration, the zone rows, the partition rows, the conditions' Yes then No states.
    int Index = 0;
    TPlaceKind Kind = TPlaceKind::Duration;
    // The 1-based event of a cell's row, or the 1-based condition of a state; 0 for the duration.
    int Row = 0;
    // The 1-based zone or partition of a cell; 0 otherwise.
    int Item = 0;
    // A condition's first state.
    bool Yes = false;

    // The key in the relay's section of a settings file: "etDuration", "Z13", "P316", "Yes2".
    std::string Key;
    // The module's command letter, and the index digit of the write ("A1" + "3=..." for zone 4);
    // the duration's writes carry the relay digit instead, so its sub-index is 0.
    char Letter = 0;
    int SubIndex = 0;

    std::int32_t Minimum = 0;
    std::int32_t Maximum = 0;
    std::int32_t Default = 0;

    // Where the relay page shows it: the control, the condition of a condition grid (1-based, 0
    // for the others), and the cell (column, row) of a grid.
    TPageControl Control = TPageControl::DurationEdit;
    int Condition = 0;
    int Column = 0;
    int GridRow = 0;

    // The compare window's, the report's and the load note's words: "Зоны / Тревоги" with column
    // "5", "Импульс / Длительность" without one, "Связь с панелью" with column "Есть".
    std::string RowCaption;
    std::string ColumnCaption;
    // The error list's words after "Реле 2: ": "Зоны, Тревоги, зона 4", "Длительность",
    // "Связь с панелью, Есть".
    std::string ErrorName;
    // The module log's name of the place's commands: "Тревоги зон".
    std::string LogName;

    // The value of this place in a relay's settings.
    std::int32_t& In(TRelaySettings& relay) const;
    std::int32_t In(const TRelaySettings& relay) const;
    // Where the pages show it, as one text: "Зоны / Тревоги, 5", "Импульс / Длительность".
    std::string PlaceText() const;
    bool IsReaction() const { return Kind != TPlaceKind::Duration; }
};

// The places in their value order; element i has Index i.
const std::vector<TRelayPlace>& RelayPlaces();
inline constexpr int kRelayValueCount = 1 + 2 * kEventRowCount * kTableWidth + 2 * kConditionCount;
const TRelayPlace& RelayPlaceAt(int index);
// The place a settings-file key names; none for a key that names no relay value.
const TRelayPlace* FindRelayPlace(const std::string& key);
// The place a write command's letter and sub-index reach; none for a write no page has.
const TRelayPlace* FindRelayPlaceOfWrite(char letter, int subIndex);

// The value at a place of the value order; out_of_range for a place outside it.
std::int32_t& RelayValueAt(TRelaySettings& relay, int place);
std::int32_t RelayValueAt(const TRelaySettings& relay, int place);

// The places of the values the code names.
inline constexpr int kDurationPlace = 0;
int ZonePlace(TZoneEvent e, int zone);
int PartitionPlace(TPartitionEvent e, int partition);
int ConditionPlace(TRelayCondition c, bool yes);

// The places in the order "Записать всё" writes a relay: the duration, then zone by zone its
// three rows, partition by partition its three rows, then each condition's No and Yes states.
// The compare rows follow it too.
const std::vector<int>& RelayWriteOrder();
// The places in the order a new settings file receives them: the duration, then for each row
// its partitions and its zones, then each condition's Yes and No keys.
const std::vector<int>& RelayFileOrder();

// One list the module gives in a read of a relay.
struct TRelayReadList {
    char Letter = 0;
    // The places of the answer's values in the order the module gives them. The durations' list
    // is one for all relays: its only place is the duration, which the answer holds per relay.
    std::vector<int> Places;
    // The error list's words after "Реле 2: ": "Зоны, Тревоги", "Длительность", "Связь с панелью".
    std::string Name;
    std::string LogName;
    bool Durations() const { return Letter == kDurationLetter; }
};
// The lists of a relay's read, in the order they are asked for.
const std::vector<TRelayReadList>& RelayReadLists();

// The commands of a whole read or write of one relay page.
inline constexpr int kRelayReadCommands = 1 + 2 * kEventRowCount + kConditionCount;
inline constexpr int kRelayWriteCommands = kRelayValueCount;

// The compare window's, the CLI table's and the report's row caption of a table row:
// "Зоны / Тревоги".
std::string ZoneRowPlaceCaption(int event);
std::string PartitionRowPlaceCaption(int event);
// The object number's row caption.
inline constexpr const char* kObjectNumberPlace = "Объект / Номер объекта";
inline constexpr const char* kDurationPlaceCaption = "Импульс / Длительность";
