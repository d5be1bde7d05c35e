// The emulator program's arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "emulator/EmulatorCommandLine.h"

namespace {

using namespace std::chrono_literals;

// With no arguments there is no object number, pacing stays on with no reply delay, the version
// answer is "VER 08.00", answers are not split, line noise equals a default-built
// TLineNoiseOptions and help is not asked for. HangUpAfter stays 0, a value the command line
// itself refuses for --hangup-after.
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

// Each option that takes a value gets one here, and each flag appears once, so every field it
// fills can be checked against what was given.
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
    // A single "--object 7" fills the optional ObjectNumber. The file and link paths are kept as
    // given, with no check that they exist.
    EXPECT_EQ(line.ObjectNumber, 7);
    EXPECT_EQ(line.StateFile, "in.ini");
    EXPECT_EQ(line.SaveFile, "out.ini");
    EXPECT_EQ(line.LinkPath, "/tmp/tty");
    // Version, pacing, delay, split, hang-up and transcript options land in Options, while every
    // fault lands one level down in Options.Behaviour.Faults.
    const TEmulatorOptions& options = line.Options;
    EXPECT_EQ(options.Behaviour.Version, "VER 08.01");
    EXPECT_EQ(options.TranscriptFile, "t.txt");
    EXPECT_FALSE(options.Pacing);
    EXPECT_EQ(options.ReplyDelayMs, 40);
    EXPECT_TRUE(options.Split);
    EXPECT_EQ(options.HangUpAfter, 3);
    // Flags such as --silent or --trailing only turn their fault on. --ignore keeps its letters as
    // a string, and --bad-value takes exactly one letter, stored as a char.
    const TModuleFaults& faults = options.Behaviour.Faults;
    EXPECT_TRUE(faults.Silent);
    EXPECT_EQ(faults.IgnoreLetters, "AT");
    EXPECT_TRUE(faults.Lowercase);
    EXPECT_TRUE(faults.Noise);
    EXPECT_EQ(faults.BadValueLetter, 'C');
    EXPECT_TRUE(faults.WrongVersion);
    EXPECT_TRUE(faults.Trailing);
}

// Each case names only some noise options, and every other field must keep its default. A later
// --flip-in or --flip-out overrides --flip for its own direction: "--flip 1 --flip-in 0.25" gives
// 0.25 toward the module and 1 toward the tool. Both 0 and 100 are accepted as percentages, and
// "--flip-out 0" equals no noise at all.
TEST(EmulatorCommandLine, TakesLineNoiseOptionsAndListsThemInTheHelp) {
    struct TCase {
        std::vector<std::string> Arguments;
        TLineNoiseOptions Expected;
    };
    // ".5" parses without a leading zero. The seed takes the whole uint64 range:
    // 18446744073709551615 is its largest value and parses, while one more is refused below.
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
    // Each option a case uses must appear in the usage text followed by a space, so an option that
    // parses but is missing from the help fails here.
    const std::string usage = EmulatorUsage();
    for (const TCase& good : cases) {
        SCOPED_TRACE(testing::PrintToString(good.Arguments));
        EXPECT_EQ(ParseEmulatorCommandLine(good.Arguments).Options.LineNoise, good.Expected);
        for (const std::string& argument : good.Arguments) {
            // Only arguments starting with "--" are options; values such as "0.2" or "5" are
            // skipped.
            if (argument.starts_with("--")) {
                EXPECT_NE(usage.find(argument + " "), std::string::npos) << argument;
            }
        }
    }
}

// Every list here must throw std::invalid_argument. That covers missing or non-numeric values,
// negative numbers, zero where a positive count is needed, and numbers in exponent, hex,
// comma-decimal, padded, nan or inf form. It also covers a --burst-length without --burst-every,
// empty letter lists, unknown options and stray words.
TEST(EmulatorCommandLine, RefusesWhatItCannotUse) {
    // Object lists refuse empty items, spaces, other separators, negatives, 1000000000 and
    // repeats. Per-object faults must name a number that --object gave, with both the number and
    // the letters present. --swap-every refuses 0, 0.0004 and 86401, and --swap-gap needs
    // --swap-every. The gap refuses 1000 ms with a one-second period, and also refuses fractions.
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
        {"--object", "11,"},
        {"--object", ",11"},
        {"--object", "11,,12"},
        {"--object", "11;12"},
        {"--object", "11, 12"},
        {"--object", "11,-12"},
        {"--object", "11,1000000000"},
        {"--object", "11,12,11"},
        {"--object", "7,7"},
        {"--ignore-writes", ""},
        {"--silent-object", "12"},
        {"--object", "11", "--silent-object", "12"},
        {"--object", "11,12", "--silent-object", "x"},
        {"--object", "11,12", "--silent-object"},
        {"--ignore-writes-object", "12:A"},
        {"--object", "12", "--ignore-writes-object", "12"},
        {"--object", "12", "--ignore-writes-object", "12:"},
        {"--object", "12", "--ignore-writes-object", ":A"},
        {"--object", "12", "--ignore-writes-object", "x:A"},
        {"--object", "12", "--ignore-writes-object", "13:A"},
        {"--swap-every", "0"},
        {"--swap-every", "0.0004"},
        {"--swap-every", "-1"},
        {"--swap-every", "1e3"},
        {"--swap-every", "nan"},
        {"--swap-every", "86401"},
        {"--swap-every"},
        {"--swap-gap", "100"},
        {"--swap-every", "1", "--swap-gap", "1000"},
        {"--swap-every", "1", "--swap-gap", "-1"},
        {"--swap-every", "1", "--swap-gap", "0.5"},
    };
    // Each list runs alone, and SCOPED_TRACE prints its arguments, so a list that parses without
    // throwing can be told apart from the rest.
    for (const auto& arguments : refused) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_THROW(ParseEmulatorCommandLine(arguments), std::invalid_argument);
    }
}

// Numbers keep the order given, and leading zeros drop ("007" is 7). A later --object replaces an
// earlier one rather than adding to it, and per-object options may come before --object. Without
// swap options the period is 0 ms and the gap 800 ms. --swap-every takes seconds with fractions
// (1.5 gives 1500 ms), while --swap-gap takes whole milliseconds.
TEST(EmulatorCommandLine, TakesModuleListsTheirFaultsAndSwapsAndListsThemInTheHelp) {
    struct TCase {
        std::vector<std::string> Arguments;
        std::vector<std::int32_t> Numbers;
        std::map<std::int32_t, TObjectFaults> Faults;
        std::string IgnoreWrites;
        std::chrono::milliseconds SwapEvery;
        std::chrono::milliseconds SwapGap;
    };
    const TCase cases[] = {
        {{"--object", "11,12,13"}, {11, 12, 13}, {}, "", 0ms, 800ms},
        {{"--object", "0,999999999"}, {0, 999'999'999}, {}, "", 0ms, 800ms},
        {{"--object", "007"}, {7}, {}, "", 0ms, 800ms},
        {{"--object", "5", "--object", "13,12"}, {13, 12}, {}, "", 0ms, 800ms},
        {{"--object", "11,12", "--silent-object", "12"},
         {11, 12},
         {{12, {true, ""}}},
         "",
         0ms,
         800ms},
        {{"--ignore-writes-object", "11:AT", "--silent-object", "11", "--object", "12,11"},
         {12, 11},
         {{11, {true, "AT"}}},
         "",
         0ms,
         800ms},
        {{"--ignore-writes", "T"}, {}, {}, "T", 0ms, 800ms},
        {{"--swap-every", "1.5"}, {}, {}, "", 1500ms, 800ms},
        {{"--swap-gap", "0", "--swap-every", "2"}, {}, {}, "", 2s, 0ms},
        {{"--swap-every", ".25", "--swap-gap", "249"}, {}, {}, "", 250ms, 249ms},
    };
    const std::string usage = EmulatorUsage();
    for (const TCase& good : cases) {
        SCOPED_TRACE(testing::PrintToString(good.Arguments));
        const TEmulatorCommandLine line = ParseEmulatorCommandLine(good.Arguments);
        EXPECT_EQ(line.ObjectNumbers, good.Numbers);
        // The single ObjectNumber is the first listed number, or empty when no --object was given.
        EXPECT_EQ(line.ObjectNumber, good.Numbers.empty()
                                         ? std::nullopt
                                         : std::optional<std::int32_t>(good.Numbers.front()));
        // Silent and ignored-write faults given per object go into ObjectFaults keyed by number.
        // They do not go into the shared faults, which keep only --ignore-writes.
        EXPECT_EQ(line.ObjectFaults, good.Faults);
        EXPECT_EQ(line.Options.Behaviour.Faults.IgnoreWriteLetters, good.IgnoreWrites);
        EXPECT_EQ(line.SwapEvery, good.SwapEvery);
        EXPECT_EQ(line.SwapGap, good.SwapGap);
        for (const std::string& argument : good.Arguments) {
            if (argument.starts_with("--")) {
                EXPECT_NE(usage.find(argument + " "), std::string::npos) << argument;
            }
        }
    }
}

// The message must contain "11 twice", so the refusal names the repeated number.
TEST(EmulatorCommandLine, RefusalOfARepeatedObjectNumberNamesIt) {
    try {
        ParseEmulatorCommandLine({"--object", "11,12,11"});
        ADD_FAILURE() << "a repeated number was taken";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("11 twice"), std::string::npos) << error.what();
    }
}

// StartingModules gives one module per listed number, in list order, each a copy of the same
// memory with only its object number replaced. Write letters from --ignore-writes and an object's
// own combine: "A" and "T" give "AT" for 13. --silent-object silences only its own module. With no
// --object, the single module keeps the memory's number, 5.
TEST(EmulatorCommandLine, StartsAModuleForEachObjectNumberFromTheSameMemory) {
    TModuleState memory = PowerUpState(5);
    // One changed duration makes the memory differ from power-up, so a module built from
    // PowerUpState instead of the memory would fail the comparison.
    memory.Relays[2].Duration = 9;
    struct TModule {
        std::int32_t Number;
        bool Silent;
        std::string IgnoreWrites;
    };
    struct TCase {
        std::vector<std::string> Arguments;
        std::vector<TModule> Modules;
        std::int32_t PlugNumber;
    };
    const TCase cases[] = {
        {{}, {{5, false, ""}}, kEmulatedObjectNumber},
        {{"--object", "42"}, {{42, false, ""}}, 42},
        {{"--object", "42", "--silent-object", "42"}, {{42, true, ""}}, 42},
        {{"--object", "13,11,12", "--silent-object", "12", "--ignore-writes-object", "13:T",
          "--ignore-writes", "A"},
         {{13, false, "AT"}, {11, false, "A"}, {12, true, "A"}},
         13},
    };
    for (const TCase& run : cases) {
        SCOPED_TRACE(testing::PrintToString(run.Arguments));
        std::vector<std::string> arguments = run.Arguments;
        // --lowercase is added to every case to show that a shared fault reaches each module and
        // the plug defaults alike.
        arguments.push_back("--lowercase");
        const TEmulatorCommandLine line = ParseEmulatorCommandLine(arguments);
        const std::vector<TPluggedModule> modules = StartingModules(line, memory);
        ASSERT_EQ(modules.size(), run.Modules.size());
        for (std::size_t i = 0; i < modules.size(); ++i) {
            TModuleState expected = memory;
            expected.ObjectNumber = run.Modules[i].Number;
            EXPECT_EQ(modules[i].State, expected);
            const TModuleFaults& faults = modules[i].Behaviour.Faults;
            EXPECT_EQ(faults.Silent, run.Modules[i].Silent);
            EXPECT_EQ(faults.IgnoreWriteLetters, run.Modules[i].IgnoreWrites);
            EXPECT_TRUE(faults.Lowercase);
        }
        // A module plugged in later answers as every module does, without the faults of one.
        const TPlugDefaults plug = PlugDefaults(line);
        // The plug number is the first listed number, or kEmulatedObjectNumber when none is given,
        // rather than the memory's 5.
        EXPECT_EQ(plug.ObjectNumber, run.PlugNumber);
        // Silence never carries over to a plugged module. Only the shared write letters do, so in
        // the last case the plug gets "A" and not 13's "AT".
        EXPECT_FALSE(plug.Behaviour.Faults.Silent);
        EXPECT_EQ(plug.Behaviour.Faults.IgnoreWriteLetters,
                  line.Options.Behaviour.Faults.IgnoreWriteLetters);
        EXPECT_TRUE(plug.Behaviour.Faults.Lowercase);
    }
}

}  // namespace
