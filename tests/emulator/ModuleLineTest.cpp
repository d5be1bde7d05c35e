// Several modules on one line, without a pseudo-terminal: who hears what, and who answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/ModuleEngine.h"
#include "emulator/ModuleLine.h"

namespace {

// Everything the line carries back for the bytes.
std::string Send(TModuleLine& line, std::string_view bytes) {
    std::string answers;
    for (const TExchange& exchange : line.Feed(bytes))
        answers += exchange.Answer;
    return answers;
}

// A module's faults as a table of cases names them.
using TSetFaults = void (*)(TModuleFaults&);

TModuleBehaviour WithFaults(TSetFaults set) {
    TModuleBehaviour behaviour;
    set(behaviour.Faults);
    return behaviour;
}

void Faultless(TModuleFaults&) {}
void Silent(TModuleFaults& faults) {
    faults.Silent = true;
}
void Lowercase(TModuleFaults& faults) {
    faults.Lowercase = true;
}
void Trailing(TModuleFaults& faults) {
    faults.Trailing = true;
}
void IgnoresRelease(TModuleFaults& faults) {
    faults.IgnoreLetters = "+";
}
void IgnoresReleaseAndDurations(TModuleFaults& faults) {
    faults.IgnoreLetters = "+T";
}
void IgnoresDurationWrites(TModuleFaults& faults) {
    faults.IgnoreWriteLetters = "T";
}
void GarblesAnswers(TModuleFaults& faults) {
    faults.Lowercase = faults.Noise = faults.Trailing = true;
}

TModuleLine ThreeModules(TModuleBehaviour second = {}) {
    return TModuleLine(
        {{PowerUpState(11), {}}, {PowerUpState(12), second}, {PowerUpState(13), {}}});
}

TEST(ModuleLine, WithOneModuleFramesAndAnswersByteForByteAsTheModule) {
    // Reads, writes, releases, other numbers, noise, and commands cut short by a new start.
    const std::string bytes =
        "*10v\r*10T0=05\r]]]+rb\r*11o\rnoise*10o\r+r*10T\r++rb\r*10A0*10A0\r"
        "*10o=12\r*12o\r]+rb\r*12E1F=3\r*12E1\r" +
        std::string(40, 'x') + "*12" + std::string(40, '1') + "\r";
    struct TCase {
        const char* Name;
        TSetFaults Faults;
    };
    const TCase cases[] = {
        {"faultless", Faultless},
        {"silent", Silent},
        {"ignoring the release and reads of T", IgnoresReleaseAndDurations},
        {"lower case, trailing text and noise", GarblesAnswers},
    };
    for (const TCase& fault : cases) {
        SCOPED_TRACE(fault.Name);
        TModuleEngine module(WithFaults(fault.Faults), PowerUpState(10));
        TModuleLine line({{PowerUpState(10), WithFaults(fault.Faults)}});
        for (const char byte : bytes) {
            const auto expected = module.Feed(byte);
            const auto got = line.Feed(byte);
            ASSERT_EQ(got.has_value(), expected.has_value());
            EXPECT_EQ(line.PartialInputSize(), module.PartialInputSize());
            if (!got)
                continue;
            EXPECT_EQ(got->Received, expected->Received);
            EXPECT_EQ(got->Answer, expected->Answer);
            EXPECT_EQ(got->IsCommandLine, expected->IsCommandLine);
        }
        EXPECT_EQ(line.PluggedStates(), std::vector<TModuleState>{module.State()});
    }
}

TEST(ModuleLine, EachModuleAnswersAtItsOwnNumberWithItsOwnMemory) {
    TModuleLine line = ThreeModules();
    EXPECT_EQ(Send(line, "*12T1=07\r"), "*12T1=07\r\nOK\r\n");
    EXPECT_EQ(Send(line, "*13A05=2\r"), "*13A05=2\r\nOK\r\n");
    EXPECT_EQ(Send(line, "*11T\r*12T\r*13T\r"),
              "*11T\r\n00 00 00 00 00\r\nOK\r\n"
              "*12T\r\n00 07 00 00 00\r\nOK\r\n"
              "*13T\r\n00 00 00 00 00\r\nOK\r\n");
    EXPECT_EQ(Send(line, "*14o\r"), "");

    TModuleState twelve = PowerUpState(12);
    twelve.Relays[1].Duration = 7;
    TModuleState thirteen = PowerUpState(13);
    thirteen.Relays[0].ZoneRow(zeAlarm).at(5) = 2;
    EXPECT_EQ(line.PluggedStates(), (std::vector{PowerUpState(11), twelve, thirteen}));
}

TEST(ModuleLine, ReleaseGetsOneOkFromTheFirstModuleThatAnswersIt) {
    struct TCase {
        const char* Name;
        std::vector<TSetFaults> Faults;
        std::string Answer;
    };
    const TCase cases[] = {
        {"all answer", {Faultless, Faultless, Faultless}, "OK\r\n"},
        {"the first silent", {Silent, Lowercase, Faultless}, "ok\r\n"},
        {"only the last answers",
         {IgnoresRelease, Silent, Trailing},
         std::string("OK\r\n") + std::string(TModuleEngine::kTrailingText)},
        {"none answers", {Silent, IgnoresRelease}, ""},
        {"nothing plugged in", {}, ""},
    };
    for (const TCase& release : cases) {
        SCOPED_TRACE(release.Name);
        std::vector<TPluggedModule> modules;
        for (const TSetFaults faults : release.Faults)
            modules.push_back(
                {PowerUpState(11 + static_cast<int>(modules.size())), WithFaults(faults)});
        TModuleLine line(modules);
        const std::vector<TExchange> exchanges = line.Feed("]]]+rb\r");
        ASSERT_EQ(exchanges.size(), 4U);
        EXPECT_EQ(exchanges.back().Received, "+rb\r");
        EXPECT_FALSE(exchanges.back().IsCommandLine);
        EXPECT_EQ(exchanges.back().Answer, release.Answer);
    }
}

TEST(ModuleLine, FaultOfOneModuleLeavesTheOthersAnswering) {
    struct TCase {
        const char* Name;
        TSetFaults Faults;
        std::string WriteAnswer;
        std::string ReadAnswer;
    };
    const TCase cases[] = {
        {"silent", Silent, "", ""},
        {"ignoring writes of T", IgnoresDurationWrites, "", "*12T\r\n00 00 00 00 00\r\nOK\r\n"},
    };
    for (const TCase& fault : cases) {
        SCOPED_TRACE(fault.Name);
        TModuleLine line = ThreeModules(WithFaults(fault.Faults));
        EXPECT_EQ(Send(line, "*12T0=09\r"), fault.WriteAnswer);
        EXPECT_EQ(Send(line, "*12T\r"), fault.ReadAnswer);
        EXPECT_EQ(line.PluggedStates().at(1), PowerUpState(12));
        EXPECT_EQ(Send(line, "*11T0=09\r*13o\r"), "*11T0=09\r\nOK\r\n*13o\r\n13\r\nOK\r\n");
        EXPECT_EQ(line.PluggedStates().at(0).Relays[0].Duration, 9);
    }
}

TEST(ModuleLine, UnpluggedModulesHearNothingAndKeepTheirMemory) {
    TModuleLine line = ThreeModules();
    EXPECT_EQ(Send(line, "*11T0=05\r"), "*11T0=05\r\nOK\r\n");
    EXPECT_EQ(line.Unplug(), (std::vector<std::int32_t>{11, 12, 13}));
    EXPECT_EQ(line.PluggedCount(), 0U);

    // With nothing plugged in, the line still frames the commands, which no one answers.
    const std::vector<TExchange> unheard = line.Feed("*11T0=06\r]+rb\r");
    ASSERT_EQ(unheard.size(), 3U);
    EXPECT_EQ(unheard[0].Received, "*11T0=06\r");
    EXPECT_TRUE(unheard[0].IsCommandLine);
    for (const TExchange& exchange : unheard)
        EXPECT_EQ(exchange.Answer, "");

    line.Plug({PowerUpState(11), {}});
    EXPECT_EQ(Send(line, "*11T\r"), "*11T\r\n00 00 00 00 00\r\nOK\r\n");
    TModuleState written = PowerUpState(11);
    written.Relays[0].Duration = 5;
    EXPECT_EQ(line.Records(), (std::vector<TModuleRecord>{{written, false},
                                                          {PowerUpState(12), false},
                                                          {PowerUpState(13), false},
                                                          {PowerUpState(11), true}}));
    EXPECT_EQ(line.Unplug(), std::vector<std::int32_t>{11});
}

TEST(ModuleLine, ModulePluggedInDuringACommandAnswersFromTheNextOne) {
    TModuleLine line({{PowerUpState(11), {}}});
    EXPECT_EQ(Send(line, "*1"), "");
    line.Plug({PowerUpState(12), {}});
    EXPECT_EQ(Send(line, "2o\r"), "");
    EXPECT_EQ(Send(line, "*12o\r"), "*12o\r\n12\r\nOK\r\n");
}

TEST(ModuleLine, TwoModulesRenumberedOntoOneNumberBothAnswerInPlugOrder) {
    TModuleLine line({{PowerUpState(11), {}}, {PowerUpState(12), WithFaults(Lowercase)}});
    EXPECT_EQ(Send(line, "*12o=11\r"), "*12o=11\r\nok\r\n");
    EXPECT_EQ(Send(line, "*11T0=0a\r"), "*11T0=0a\r\nOK\r\n*11T0=0a\r\nok\r\n");
    for (const TModuleState& state : line.PluggedStates())
        EXPECT_EQ(state.Relays[0].Duration, 10);
}

}  // namespace
