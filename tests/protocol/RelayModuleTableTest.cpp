// The reads and writes the value table drives send what the module's named commands send, and
// put each answered value where the named command puts it.
#include <gtest/gtest.h>

#include "FakeTransport.h"
#include "RecordingLog.h"
#include "protocol/RelayModule.h"

namespace {

class RelayModuleTableTest : public ::testing::Test {
  protected:
    RelayModuleTableTest() {
        comm.SetDefaultReply([this](const std::string& sent) -> std::optional<std::string> {
            return sent + "\n" + Answer(sent) + "\r\nOK\r\n";
        });
    }

    // A row answers 0 1 2 3 4 0 1 ..., a condition "13", a write its echo alone.
    static std::string Answer(const std::string& sent) {
        if (sent.find('=') != std::string::npos) {
            return {};
        }
        const char letter = sent.at(3);
        const bool condition = std::any_of(kConditions.begin(), kConditions.end(),
                                           [letter](const auto& c) { return c.Letter == letter; });
        if (condition) {
            return "13";
        }
        std::string row;
        for (int i = 0; i < kTableWidth; ++i) {
            row += (i == 0 ? "" : " ") + std::to_string(i % 5);
        }
        return row;
    }

    // The named command of a list's relay values, filling a relay's settings.
    bool NamedRead(int relay, const TRelayReadList& list, TRelaySettings& settings) {
        const TRelayPlace& first = RelayPlaceAt(list.Places.front());
        const auto row = [&](auto& rows) -> TReactionRow& { return rows.at(first.Row - 1); };
        switch (first.Kind) {
            case TPlaceKind::ZoneCell: {
                using TRead = bool (TRelayModule::*)(int, TReactionRow&);
                const TRead reads[] = {&TRelayModule::ReadZoneAlarms,
                                       &TRelayModule::ReadZoneRestores,
                                       &TRelayModule::ReadZoneFaults};
                return (module.*reads[first.Row - 1])(relay, row(settings.Zones));
            }
            case TPlaceKind::PartitionCell: {
                using TRead = bool (TRelayModule::*)(int, TReactionRow&);
                const TRead reads[] = {&TRelayModule::ReadPartitionArmings,
                                       &TRelayModule::ReadPartitionDisarmings,
                                       &TRelayModule::ReadPartitionAlarms};
                return (module.*reads[first.Row - 1])(relay, row(settings.Partitions));
            }
            case TPlaceKind::ConditionState: {
                using TRead = bool (TRelayModule::*)(int, TRelayReaction&, TRelayReaction&);
                const TRead reads[] = {&TRelayModule::ReadPanelLink, &TRelayModule::ReadJournal,
                                       &TRelayModule::ReadPower, &TRelayModule::ReadFire,
                                       &TRelayModule::ReadDelay};
                const auto c = static_cast<TRelayCondition>(first.Row);
                return (module.*reads[first.Row - 1])(relay, settings.NoOf(c), settings.YesOf(c));
            }
            case TPlaceKind::Duration:
                break;
        }
        return false;
    }

    bool NamedWrite(int relay, const TRelayPlace& place, std::int32_t value) {
        switch (place.Kind) {
            case TPlaceKind::ZoneCell: {
                using TWrite = bool (TRelayModule::*)(int, int, TRelayReaction);
                const TWrite writes[] = {&TRelayModule::WriteZoneAlarm,
                                         &TRelayModule::WriteZoneRestore,
                                         &TRelayModule::WriteZoneFault};
                return (module.*writes[place.Row - 1])(relay, place.Item, value);
            }
            case TPlaceKind::PartitionCell: {
                using TWrite = bool (TRelayModule::*)(int, int, TRelayReaction);
                const TWrite writes[] = {&TRelayModule::WritePartitionArming,
                                         &TRelayModule::WritePartitionDisarming,
                                         &TRelayModule::WritePartitionAlarm};
                return (module.*writes[place.Row - 1])(relay, place.Item, value);
            }
            case TPlaceKind::ConditionState: {
                using TWrite = bool (TRelayModule::*)(int, int, TRelayReaction);
                const TWrite writes[] = {&TRelayModule::WritePanelLink, &TRelayModule::WriteJournal,
                                         &TRelayModule::WritePower, &TRelayModule::WriteFire,
                                         &TRelayModule::WriteDelay};
                return (module.*writes[place.Row - 1])(relay, place.Yes ? 1 : 0, value);
            }
            case TPlaceKind::Duration:
                break;
        }
        return module.WritePulseDuration(relay, value);
    }

    TFakeTransport comm;
    TRecordingLog log;
    TRelayModule module{&comm, 5, &log};
};

}  // namespace

TEST_F(RelayModuleTableTest, EveryListReadsAsItsNamedCommand) {
    for (const TRelayReadList& list : RelayReadLists()) {
        if (list.Durations()) {
            EXPECT_THROW(
                {
                    std::vector<std::int32_t> values;
                    module.ReadRelayList(1, list, values);
                },
                std::invalid_argument);
            continue;
        }
        SCOPED_TRACE(list.Name);
        TRelaySettings named;
        log.Clear();
        ASSERT_TRUE(NamedRead(3, list, named));
        const std::string namedSent = comm.Sent().back();
        const auto namedLog = log.Rendered();

        TRelaySettings table;
        std::vector<std::int32_t> values;
        log.Clear();
        ASSERT_TRUE(module.ReadRelayList(3, list, values));
        ASSERT_EQ(values.size(), list.Places.size());
        for (std::size_t k = 0; k < values.size(); ++k) {
            RelayPlaceAt(list.Places.at(k)).In(table) = values.at(k);
        }
        EXPECT_EQ(comm.Sent().back(), namedSent);
        EXPECT_EQ(log.Rendered(), namedLog);
        EXPECT_EQ(table, named);
    }
}

TEST_F(RelayModuleTableTest, EveryPlaceWritesAsItsNamedCommand) {
    for (const TRelayPlace& place : RelayPlaces()) {
        SCOPED_TRACE(place.Key);
        const std::int32_t value = place.IsReaction() ? rrOn1Hz : 200;
        log.Clear();
        ASSERT_TRUE(NamedWrite(4, place, value));
        const std::string namedSent = comm.Sent().back();
        const auto namedLog = log.Rendered();
        log.Clear();
        ASSERT_TRUE(module.WriteRelayValue(4, place, value));
        EXPECT_EQ(comm.Sent().back(), namedSent);
        EXPECT_EQ(log.Rendered(), namedLog);
    }
}
