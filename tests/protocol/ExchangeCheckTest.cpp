// What makes an exchange with the module count: the echo of the very command sent, a well-formed
// value and the terminator; and the repeats of an exchange that did not count.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "FakeTransport.h"
#include "RecordingLog.h"
#include "protocol/RelayModule.h"

using Lines = std::vector<std::string>;

namespace {

std::string Answer(const std::string& echo, const std::string& value = "") {
    return echo + "\n" + (value.empty() ? "" : value + "\r\n") + "OK\r\n";
}

const std::string kRow = "0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 0";

class ExchangeCheckTest : public ::testing::Test {
  protected:
    TFakeTransport comm;
    TRecordingLog log;
    TRelayModule relay{&comm, 10, &log};
};

}  // namespace

// One try each: which answers count, for a write and for a read, and what a wrong one leaves.
TEST_F(ExchangeCheckTest, AnAnswerCountsOnlyWithItsOwnEchoAValueAndTheTerminator) {
    const struct {
        const char* Name;
        std::string Sent;
        std::string Reply;
        TExchangeFault Fault;
        Lines Strays;
    } cases[] = {
        {"a write with its echo", "*10A03=4\r", Answer("*10A03=4\r"), TExchangeFault::None, {}},
        {"line breaks before the echo",
         "*10A03=4\r",
         "\r\n" + Answer("*10A03=4\r"),
         TExchangeFault::None,
         {}},
        {"a lower-case terminator", "*10A03=4\r", "*10A03=4\r\nok\r\n", TExchangeFault::None, {}},
        {"another place in the echo",
         "*10A03=4\r",
         Answer("*10A13=4\r"),
         TExchangeFault::WrongEcho,
         {"*10A13=4"}},
        {"another value in the echo",
         "*10A03=4\r",
         Answer("*10A03=6\r"),
         TExchangeFault::WrongEcho,
         {"*10A03=6"}},
        {"another object number in the echo",
         "*10A03=4\r",
         Answer("*11A03=4\r"),
         TExchangeFault::WrongEcho,
         {"*11A03=4"}},
        {"no echo at all", "*10A03=4\r", "OK\r\n", TExchangeFault::WrongEcho, {"OK"}},
        {"the rest of an earlier answer before the echo",
         "*10A03=4\r",
         "EXTRA TEXT\r\n" + Answer("*10A03=4\r"),
         TExchangeFault::None,
         {}},
        {"a damaged echo after the rest of an earlier answer",
         "*10A03=4\r",
         "EXTRA TEXT\r\n" + Answer("*10A03=5\r"),
         TExchangeFault::WrongEcho,
         {"*10A03=5"}},
        {"no terminator", "*10A03=4\r", "*10A03=4\r\n", TExchangeFault::NoAnswer, {}},
        {"a damaged byte between the echo and OK",
         "*10A03=4\r",
         "*10A03=4\rJOK\r\n",
         TExchangeFault::BadValue,
         {}},
        {"a read with its echo", "*10A0\r", Answer("*10A0\r", kRow), TExchangeFault::None, {}},
        {"a read echoing another read",
         "*10A0\r",
         Answer("*10R0\r", kRow),
         TExchangeFault::WrongEcho,
         {"*10R0"}},
        {"a read with a damaged code",
         "*10A0\r",
         Answer("*10A0\r", "0 1 2 3 4 0 1 2 3 4 0 1 2 3 4 6"),
         TExchangeFault::BadValue,
         {}},
        {"a read with a damaged separator",
         "*10A0\r",
         Answer("*10A0\r", "0 1 2 3 4 0 1 2 3 4 0 1 2 304 0"),
         TExchangeFault::BadValue,
         {}},
    };
    for (const auto& c : cases) {
        comm.On(c.Sent, c.Reply);
        bool counted = false;
        if (c.Sent == "*10A03=4\r") {
            counted = relay.WriteZoneAlarm(1, 4, 4);
        } else {
            TReactionRow row{};
            row.fill(9);
            counted = relay.ReadZoneAlarms(1, row);
            EXPECT_EQ(row.front(), counted ? 0 : 9) << c.Name;
        }
        EXPECT_EQ(counted, c.Fault == TExchangeFault::None) << c.Name;
        EXPECT_EQ(relay.LastFault(), c.Fault) << c.Name;
        EXPECT_EQ(relay.TakeStrayEchoes(), c.Strays) << c.Name;
    }
}

TEST_F(ExchangeCheckTest, WriteEchoesNameThePlaceTheModuleMayHaveWritten) {
    const struct {
        std::string Echo;
        std::optional<TEchoedWrite> Write;
    } cases[] = {
        {"*10A13=4", TEchoedWrite{10, 'A', 2, 3, 4}},
        {"*10E4F=0", TEchoedWrite{10, 'E', 5, 15, 0}},
        {"*10T2=1E", TEchoedWrite{10, 'T', 3, 0, 30}},
        {"*10F01=2", TEchoedWrite{10, 'F', 1, 1, 2}},
        {"*07o=12", TEchoedWrite{7, 'o', 0, 0, 12}},
        {"*10F02=2", std::nullopt},  // a condition has two sub-indices
        {"*10A53=4", std::nullopt},  // there is no sixth relay
        {"*10Q03=4", std::nullopt},  // no such letter
        {"*10A03", std::nullopt},    // a read writes nothing
        {"*10A03=", std::nullopt},
        {"*1A03=4", std::nullopt},
        {"10A03=4", std::nullopt},
        {"*10A0=4", std::nullopt},
        {"*10o=1x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseWriteEcho(c.Echo), c.Write) << c.Echo;
    }
}

class ExchangeRepeatTest : public ExchangeCheckTest {
  protected:
    ExchangeRepeatTest() { relay.SetAttempts(3); }
};

TEST_F(ExchangeRepeatTest, AFailedExchangeIsSentAgainUntilItCountsAtMostThrice) {
    const struct {
        const char* Name;
        std::vector<std::string> Replies;  // empty for silence
        bool Counted;
        TLineCounts Counts;
    } cases[] = {
        {"the first answer counts", {Answer("*10A03=4\r")}, true, {1, 0, 0, 0, 0}},
        {"a wrong echo, then the right one",
         {Answer("*10A13=4\r"), Answer("*10A03=4\r")},
         true,
         {1, 1, 1, 0, 0, 1}},
        {"silence twice, then the answer",
         {"", "", Answer("*10A03=4\r")},
         true,
         {1, 2, 0, 2, 0, 1}},
        {"damaged three times",
         {Answer("*10A03=6\r"), "", "*10A03=4\rJOK"},
         false,
         {1, 2, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        TFakeTransport line;
        TRelayModule module(&line, 10, nullptr);
        module.SetAttempts(3);
        for (const std::string& reply : c.Replies) {
            if (reply.empty()) {
                line.OnSilence("*10A03=4\r");
            } else {
                line.On("*10A03=4\r", reply);
            }
        }
        EXPECT_EQ(module.WriteZoneAlarm(1, 4, 4), c.Counted) << c.Name;
        EXPECT_EQ(module.LineCounts(), c.Counts) << c.Name;
        EXPECT_EQ(static_cast<int>(line.Sent().size()), c.Counts.Commands + c.Counts.Repeats)
            << c.Name;
    }
}

// A module that is really silent costs the timeout three times, and nothing more.
TEST_F(ExchangeRepeatTest, ASilentModuleCostsThreeTimeouts) {
    std::string version;
    EXPECT_FALSE(relay.ReadExpectedVersion(version));
    EXPECT_EQ(relay.LastFault(), TExchangeFault::NoAnswer);
    EXPECT_EQ(comm.Sent(), (Lines{"*10v\r", "*10v\r", "*10v\r"}));
    EXPECT_EQ(comm.ElapsedMs(), 3 * 300);
}

// The rest of a damaged answer must not be taken for the answer to the repeat.
TEST_F(ExchangeRepeatTest, ARepeatWaitsForTheLineToBeQuiet) {
    comm.OnBursts("*10A0\r", {{"*10A1\r\n" + kRow + "\r\nOK", 20}, {"\r\nlate rest", 40}});
    comm.On("*10A0\r", Answer("*10A0\r", kRow));
    TReactionRow row{};
    EXPECT_TRUE(relay.ReadZoneAlarms(1, row));
    EXPECT_EQ(comm.Sent(), (Lines{"*10A0\r", "*10A0\r"}));
    // The repeat went out only once the late rest had come and a quiet moment had passed.
    EXPECT_GE(comm.ElapsedMs(), 40 + 30);
}

TEST_F(ExchangeRepeatTest, AKindThatFailedAllItsTriesIsSentOnceUntilItAnswersAgain) {
    comm.SetDefaultReply([](const std::string& sent) -> std::optional<std::string> {
        return Answer(sent.substr(0, sent.size() - 1) + "\r");
    });
    comm.OnSilence("*10A03=4\r");
    comm.OnSilence("*10A04=4\r");
    comm.OnSilence("*10A06=4\r");
    EXPECT_FALSE(relay.WriteZoneAlarm(1, 4, 4));
    EXPECT_FALSE(relay.WriteZoneAlarm(1, 5, 4));
    // Another letter still gets its tries; an answer of the failing letter gives it its tries back.
    EXPECT_TRUE(relay.WriteZoneRestore(1, 4, 4));
    EXPECT_TRUE(relay.WriteZoneAlarm(1, 6, 4));
    EXPECT_FALSE(relay.WriteZoneAlarm(1, 7, 4));
    EXPECT_EQ(comm.Sent(),
              (Lines{"*10A03=4\r", "*10A03=4\r", "*10A03=4\r", "*10A04=4\r", "*10R03=4\r",
                     "*10A05=4\r", "*10A06=4\r", "*10A06=4\r", "*10A06=4\r"}));

    // A new operation gives every kind its tries again.
    EXPECT_FALSE(relay.WriteZoneAlarm(1, 5, 4));
    relay.ForgetFailedKinds();
    EXPECT_FALSE(relay.WriteZoneAlarm(1, 5, 4));
    EXPECT_EQ(std::count(comm.Sent().begin(), comm.Sent().end(), "*10A04=4\r"), 1 + 1 + 3);
}

TEST_F(ExchangeRepeatTest, TheUsersStopEndsTheRepeatsAtOnce) {
    bool stop = false;
    relay.SetStopCheck([&stop] { return stop; });
    comm.SetDefaultReply([&stop](const std::string&) -> std::optional<std::string> {
        stop = true;
        return std::nullopt;
    });
    EXPECT_FALSE(relay.WriteZoneAlarm(1, 4, 4));
    EXPECT_EQ(comm.Sent(), (Lines{"*10A03=4\r"}));
    // A stopped command does not mark its kind as failing.
    stop = false;
    comm.SetDefaultReply([](const std::string& sent) -> std::optional<std::string> {
        return Answer(sent.substr(0, sent.size() - 1) + "\r");
    });
    comm.OnSilence("*10A04=4\r");
    comm.On("*10A04=4\r", Answer("*10A04=4\r"));
    EXPECT_TRUE(relay.WriteZoneAlarm(1, 5, 4));
}

TEST_F(ExchangeRepeatTest, TheReleaseIsRepeatedWithItsBrackets) {
    int bracketRuns = 0;
    comm.OnSilence("+rb\r");
    comm.On("+rb\r", "OK\r\n");
    EXPECT_TRUE(relay.Release([&bracketRuns] { ++bracketRuns; }));
    EXPECT_EQ(bracketRuns, 2);
    EXPECT_EQ(comm.Sent(), (Lines{"+rb\r", "+rb\r"}));
    EXPECT_EQ(relay.LineCounts(), (TLineCounts{1, 1, 0, 1, 0, 1}));
}

TEST(LineQualityText, SaysTheTroubleInRussianWithAdviceAboveOnePercent) {
    const struct {
        TLineCounts Counts;
        std::string Text;
    } cases[] = {
        {{536, 0, 0, 0, 0}, ""},
        {{536, 5, 2, 3, 0},
         "Линия с помехами: 5 повторов на 536 команд (неверное эхо: 2, нет "
         "ответа: 3)"},
        // A module that ignores a command is no noise, and no cable is to blame.
        {{12, 2, 0, 3, 0}, "Обмен с модулем: 2 повтора на 12 команд (нет ответа: 3)"},
        {{536, 7, 7, 0, 0},
         "Линия с помехами: 7 повторов на 536 команд (неверное эхо: 7). Проверьте кабель и "
         "адаптер"},
        {{21, 1, 0, 0, 1, 1},
         "Линия с помехами: 1 повтор на 21 команду (повреждённый ответ: 1). "
         "Проверьте кабель и адаптер"},
        {{112, 2, 0, 2, 0, 1},
         "Линия с помехами: 2 повтора на 112 команд (нет ответа: 2). "
         "Проверьте кабель и адаптер"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LineQualityText(c.Counts), c.Text);
    }
}
