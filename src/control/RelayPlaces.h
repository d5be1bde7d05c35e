// A relay's values as the page sequences go through them: where each value lies, what the error
// list calls it, and the read and write lists of a relay page in their wire order. Kept in one
// unit so that the order of the reads, the order of the writes and the names change together.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/ModuleValueTable.h"
#include "model/RelaySettings.h"

class TKnownModuleValues;
class TModuleValueSet;
class TRelayModule;
struct TEchoedWrite;

inline constexpr char kObjectNumberName[] = "№ объекта";

// Marks a slot that the module's answer did not fill; no valid value is negative.
inline constexpr std::int32_t kNotRead = -1;

bool IsDuration(std::int32_t duration);

// Why the page's object number cannot go out, or empty when it can: the one rule of an object
// number, with the error list's words.
std::string ObjectNumberRefusal(const std::string& text, std::int32_t& value);

// The names the error list gives: a list of a relay's read («Реле 2: Зоны, Тревоги»), and a place
// («Реле 2: Зоны, Тревоги, зона 4», «Реле 2: Длительность»).
std::string ListName(int relay, const TRelayReadList& list);
std::string PlaceName(int relay, int place);
std::string DurationName(int relay);

// Where the write an echo names lands in the relay's values; none for an item no page has.
std::optional<int> PlaceOfEchoedWrite(const TEchoedWrite& write);

// One read command of a page: the exchange, which gives its values when it returns true, and
// where they go once they are trusted.
struct TPageRead {
    std::string Name;
    std::function<bool(std::vector<std::int32_t>&)> Read;
    std::function<void(const std::vector<std::int32_t>&)> Take;
};

// One write of a relay page, ready to send.
struct TPendingWrite {
    std::string Name;
    bool Valid;
    std::function<bool()> Send;
    // The value's place in the relay's value order and the value, noted as known once
    // the module acknowledges it.
    int Place;
    std::int32_t Value;
};

// Adds the reads of the relay page's zone and partition rows and its conditions, in their order,
// after the duration's; each takes its values into settings and notes them as known.
void AddRelayListReads(std::vector<TPageRead>& reads, TRelaySettings& settings,
                       TRelayModule& device, TKnownModuleValues& known);

// The writes of the page in their order; with the module's values given, only those that differ.
std::vector<TPendingWrite> RelayWrites(TRelayModule& device, const TRelaySettings& settings,
                                       const TRelaySettings* onModule, const TModuleValueSet* only);
