// The relay's value table walked whole: whatever rows and conditions it is built from, every
// order visits every place once, every name and command reaches one place, and the counts the
// exchanges are planned by agree with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "model/ModuleValueTable.h"
#include "model/RelaySettings.h"

namespace {

std::vector<int> AllPlaces() {
    std::vector<int> places(kRelayValueCount);
    for (int i = 0; i < kRelayValueCount; ++i) {
        places.at(static_cast<std::size_t>(i)) = i;
    }
    return places;
}

std::vector<int> Sorted(std::vector<int> places) {
    std::sort(places.begin(), places.end());
    return places;
}

}  // namespace

TEST(ModuleValueTable, EveryPlaceHasOneValueNameCommandAndCaption) {
    const auto& places = RelayPlaces();
    ASSERT_EQ(places.size(), static_cast<std::size_t>(kRelayValueCount));
    TRelaySettings relay;
    std::set<const std::int32_t*> values;
    std::set<std::string> keys;
    std::set<std::pair<char, int>> writes;
    for (int i = 0; i < kRelayValueCount; ++i) {
        const TRelayPlace& place = places.at(static_cast<std::size_t>(i));
        SCOPED_TRACE(place.Key);
        EXPECT_EQ(place.Index, i);
        EXPECT_EQ(&RelayPlaceAt(i), &place);
        values.insert(&place.In(relay));
        EXPECT_TRUE(keys.insert(place.Key).second);
        EXPECT_EQ(FindRelayPlace(place.Key), &place);
        if (place.IsReaction()) {
            EXPECT_TRUE(writes.insert({place.Letter, place.SubIndex}).second);
            EXPECT_EQ(FindRelayPlaceOfWrite(place.Letter, place.SubIndex), &place);
            EXPECT_EQ(place.Maximum, rrNone);
        }
        EXPECT_FALSE(place.RowCaption.empty());
        EXPECT_FALSE(place.ErrorName.empty());
        EXPECT_FALSE(place.LogName.empty());
        EXPECT_LE(place.Minimum, place.Default);
        EXPECT_LE(place.Default, place.Maximum);
    }
    // Every value of a relay but its number is a place.
    EXPECT_EQ(values.size() * sizeof(std::int32_t), sizeof(TRelaySettings) - sizeof(relay.Number));
    EXPECT_EQ(FindRelayPlace("etO"), nullptr);
    EXPECT_EQ(FindRelayPlace("Z317"), nullptr);
    EXPECT_EQ(FindRelayPlaceOfWrite(kDurationLetter, 0), nullptr);
    EXPECT_THROW(RelayPlaceAt(kRelayValueCount), std::out_of_range);
    EXPECT_THROW(RelayPlaceAt(-1), std::out_of_range);
}

TEST(ModuleValueTable, EveryOrderVisitsEveryPlaceOnce) {
    EXPECT_EQ(Sorted(RelayWriteOrder()), AllPlaces());
    EXPECT_EQ(Sorted(RelayFileOrder()), AllPlaces());
    std::vector<int> read;
    for (const TRelayReadList& list : RelayReadLists()) {
        read.insert(read.end(), list.Places.begin(), list.Places.end());
    }
    EXPECT_EQ(Sorted(read), AllPlaces());
    EXPECT_EQ(RelayReadLists().size(), static_cast<std::size_t>(kRelayReadCommands));
    EXPECT_EQ(RelayWriteOrder().size(), static_cast<std::size_t>(kRelayWriteCommands));
    // The duration goes first everywhere, as the pages' edits and files have it.
    EXPECT_EQ(RelayWriteOrder().front(), kDurationPlace);
    EXPECT_EQ(RelayFileOrder().front(), kDurationPlace);
    EXPECT_TRUE(RelayReadLists().front().Durations());
}

// A list's values come in the module's sub-index order, so that the n-th value of an answer is
// the place a write with index digit n reaches.
TEST(ModuleValueTable, ReadListsFollowTheWritesSubIndices) {
    for (const TRelayReadList& list : RelayReadLists()) {
        if (list.Durations()) {
            continue;
        }
        SCOPED_TRACE(list.Name);
        for (std::size_t n = 0; n < list.Places.size(); ++n) {
            const TRelayPlace& place = RelayPlaceAt(list.Places.at(n));
            EXPECT_EQ(place.Letter, list.Letter);
            EXPECT_EQ(place.SubIndex, static_cast<int>(n));
        }
    }
}

TEST(ModuleValueTable, PlacesSpeakThePagesWords) {
    struct TCase {
        int Place;
        const char* Key;
        char Letter;
        int SubIndex;
        const char* Text;
        const char* ErrorName;
        const char* LogName;
    };
    const TCase cases[] = {
        {kDurationPlace, "etDuration", 'T', 0, "Импульс / Длительность", "Длительность",
         "длительность импульса включения реле"},
        {ZonePlace(zeAlarm, 4), "Z14", 'A', 3, "Зоны / Тревоги, 4", "Зоны, Тревоги, зона 4",
         "Тревоги зон"},
        {PartitionPlace(peAlarm, 16), "P316", 'L', 15, "Разделы / Тревоги, 16",
         "Разделы, Тревоги, раздел 16", "Тревоги разделов"},
        {ConditionPlace(rcJournal, true), "Yes2", 'Y', 1, "Режим, Пустой журнал",
         "Режим, Пустой журнал", "Пустой журнал"},
        {ConditionPlace(rcFire, true), "Yes4", 'F', 0, "Пожарная тревога, Тревога ПОЖАР",
         "Пожарная тревога, Тревога ПОЖАР", "Пожарная тревога"},
        {ConditionPlace(rcDelay, false), "No5", 'W', 1, "Задержка, Нет", "Задержка, Нет",
         "Задержка"},
    };
    for (const TCase& c : cases) {
        const TRelayPlace& place = RelayPlaceAt(c.Place);
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(place.Key, c.Key);
        EXPECT_EQ(place.Letter, c.Letter);
        EXPECT_EQ(place.SubIndex, c.SubIndex);
        EXPECT_EQ(place.PlaceText(), c.Text);
        EXPECT_EQ(place.ErrorName, c.ErrorName);
        EXPECT_EQ(place.LogName, c.LogName);
    }
}

// The orders the module and the files already rely on, spelled out at their seams.
TEST(ModuleValueTable, OrdersKeepTheirShape) {
    auto keys = [](const std::vector<int>& order, std::size_t from, std::size_t count) {
        std::string text;
        for (std::size_t i = from; i < from + count; ++i) {
            text += RelayPlaceAt(order.at(i)).Key + " ";
        }
        return text;
    };
    const auto& write = RelayWriteOrder();
    EXPECT_EQ(keys(write, 0, 5), "etDuration Z11 Z21 Z31 Z12 ");
    EXPECT_EQ(keys(write, 1 + 3 * 16, 4), "P11 P21 P31 P12 ");
    EXPECT_EQ(keys(write, write.size() - 4, 4), "No4 Yes4 No5 Yes5 ");
    const auto& file = RelayFileOrder();
    EXPECT_EQ(keys(file, 0, 2), "etDuration P11 ");
    EXPECT_EQ(keys(file, 16, 3), "P116 Z11 Z12 ");
    EXPECT_EQ(keys(file, file.size() - 4, 4), "Yes4 No4 Yes5 No5 ");
}
