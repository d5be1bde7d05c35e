// The emulator program's arguments.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "emulator/EmulatorCommandLine.h"

namespace {

TEST(EmulatorCommandLine, DefaultsArePacedFaultlessAndUnaddressed) {
    const TEmulatorCommandLine line = ParseEmulatorCommandLine({});
    EXPECT_FALSE(line.ObjectNumber.has_value());
    EXPECT_TRUE(line.Options.Pacing);
    EXPECT_EQ(line.Options.ReplyDelayMs, 0);
    EXPECT_EQ(line.Options.Behaviour.Version, "VER 08.00");
    EXPECT_EQ(line.Options.HangUpAfter, 0);
    EXPECT_FALSE(line.Options.Split);
    EXPECT_EQ(line.Options.LineNoise, TLineNoiseOptions{});
    EXPECT_FALSE(line.ShowHelp);
}

TEST(EmulatorCommandLine, TakesEveryOption) {
    const TEmulatorCommandLine line = ParseEmulatorCommandLine({"--object",
                                                                "7",
                                                                "--version",
                                                                "VER 08.01",
                                                                "--state",
                                                                "in.ini",
                                                                "--save",
                                                                "out.ini",
                                                                "--link",
                                                                "/tmp/tty",
                                                                "--transcript",
                                                                "t.txt",
                                                                "--no-pacing",
                                                                "--reply-delay",
                                                                "40",
                                                                "--silent",
                                                                "--ignore",
                                                                "AT",
                                                                "--lowercase",
                                                                "--split",
                                                                "--noise",
                                                                "--bad-value",
                                                                "C",
                                                                "--wrong-version",
                                                                "--trailing",
                                                                "--hangup-after",
                                                                "3"});
    EXPECT_EQ(line.ObjectNumber, 7);
    EXPECT_EQ(line.StateFile, "in.ini");
    EXPECT_EQ(line.SaveFile, "out.ini");
    EXPECT_EQ(line.LinkPath, "/tmp/tty");
    const TEmulatorOptions& options = line.Options;
    EXPECT_EQ(options.Behaviour.Version, "VER 08.01");
    EXPECT_EQ(options.TranscriptFile, "t.txt");
    EXPECT_FALSE(options.Pacing);
    EXPECT_EQ(options.ReplyDelayMs, 40);
    EXPECT_TRUE(options.Split);
    EXPECT_EQ(options.HangUpAfter, 3);
    const TModuleFaults& faults = options.Behaviour.Faults;
    EXPECT_TRUE(faults.Silent);
    EXPECT_EQ(faults.IgnoreLetters, "AT");
    EXPECT_TRUE(faults.Lowercase);
    EXPECT_TRUE(faults.Noise);
    EXPECT_EQ(faults.BadValueLetter, 'C');
    EXPECT_TRUE(faults.WrongVersion);
    EXPECT_TRUE(faults.Trailing);
}

TEST(EmulatorCommandLine, TakesLineNoiseOptionsAndListsThemInTheHelp) {
    struct TCase {
        std::vector<std::string> Arguments;
        TLineNoiseOptions Expected;
    };
    const TCase cases[] = {
        {{"--flip-in", "0.2"}, {.FlipToModulePercent = 0.2}},
        {{"--flip-out", "100"}, {.FlipToToolPercent = 100}},
        {{"--flip-out", "0"}, {}},
        {{"--flip", ".5"}, {.FlipToModulePercent = 0.5, .FlipToToolPercent = 0.5}},
        {{"--flip", "1", "--flip-in", "0.25"},
         {.FlipToModulePercent = 0.25, .FlipToToolPercent = 1}},
        {{"--burst-every", "5"}, {.BurstEvery = 5}},
        {{"--burst-length", "2", "--burst-every", "5"}, {.BurstEvery = 5, .BurstLength = 2}},
        {{"--seed", "0"}, {.Seed = 0}},
        {{"--seed", "18446744073709551615"}, {.Seed = std::numeric_limits<std::uint64_t>::max()}},
    };
    const std::string usage = EmulatorUsage();
    for (const TCase& good : cases) {
        SCOPED_TRACE(testing::PrintToString(good.Arguments));
        EXPECT_EQ(ParseEmulatorCommandLine(good.Arguments).Options.LineNoise, good.Expected);
        for (const std::string& argument : good.Arguments) {
            if (argument.starts_with("--")) {
                EXPECT_NE(usage.find(argument + " "), std::string::npos) << argument;
            }
        }
    }
}

TEST(EmulatorCommandLine, RefusesWhatItCannotUse) {
    const std::vector<std::vector<std::string>> refused = {
        {"--object"},
        {"--object", "x"},
        {"--object", "-1"},
        {"--object", "1e3"},
        {"--reply-delay", "-5"},
        {"--hangup-after", "0"},
        {"--flip-in"},
        {"--flip-in", "x"},
        {"--flip-in", "-1"},
        {"--flip-out", "100.5"},
        {"--flip", "1e-1"},
        {"--flip", "0,5"},
        {"--flip", "0.2%"},
        {"--flip", " 1"},
        {"--flip", "nan"},
        {"--flip", "inf"},
        {"--burst-every", "0"},
        {"--burst-every", "2", "--burst-length", "0"},
        {"--burst-length", "4"},
        {"--seed", "-1"},
        {"--seed", "18446744073709551616"},
        {"--seed", "0x10"},
        {"--bad-value", "AB"},
        {"--ignore", ""},
        {"--frobnicate"},
        {"extra"},
    };
    for (const auto& arguments : refused) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_THROW(ParseEmulatorCommandLine(arguments), std::invalid_argument);
    }
}

}  // namespace
