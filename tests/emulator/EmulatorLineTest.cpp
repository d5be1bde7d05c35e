// The emulator over a real pseudo-terminal: raw bytes from the tool's end, answers back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ToolEnd.h"
#include "emulator/LineNoise.h"
#include "emulator/ModuleEmulator.h"
#include "emulator/ModuleEngine.h"
#include "emulator/ModuleLine.h"
#include "emulator/Transcript.h"

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// Options with pacing off, for tests that do not measure time.
TEmulatorOptions Unpaced() {
    TEmulatorOptions options;
    options.Pacing = false;
    return options;
}

// The process id in the name keeps test processes that run at once from sharing a file.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "emulator_" + std::to_string(::getpid()) + "_" + name;
}

// Reads the whole file unchanged, so the "\r" and "\n" bytes in a transcript can be compared
// exactly.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each answer echoes the command with "\n" added after its "\r", then any data lines, then OK.
// Writes are read back: "T0=0A" reads as "0A" in the first of five fields and shows as
// Relays[0].Duration of 10. "E1F=3" shows as the last of sixteen values in row E1 and as relay 2's
// fault zone 16.
TEST(EmulatorLine, AnswersReadsAndWritesOverThePseudoTerminal) {
    TModuleEmulator emulator(Unpaced(), PowerUpState(10));
    TToolEnd tool(emulator.DevicePath());
    ASSERT_TRUE(tool.IsOpen());

    EXPECT_EQ(tool.Exchange("*10v\r"), "*10v\r\nVER 08.00\r\nOK\r\n");
    EXPECT_EQ(tool.Exchange("*10E1F=3\r"), "*10E1F=3\r\nOK\r\n");
    EXPECT_EQ(tool.Exchange("*10T0=0A\r"), "*10T0=0A\r\nOK\r\n");
    EXPECT_EQ(tool.Exchange("*10T\r"), "*10T\r\n0A 00 00 00 00\r\nOK\r\n");
    EXPECT_EQ(tool.Exchange("*10E1\r"), "*10E1\r\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3\r\nOK\r\n");
    // The "]]]+rb" line gets only "OK\r\n", with no echo.
    EXPECT_EQ(tool.Exchange("]]]+rb\r"), "OK\r\n");

    const TModuleState state = emulator.Snapshot();
    EXPECT_EQ(state.Relays[1].Zone(zeFault, 16), 3);
    EXPECT_EQ(state.Relays[0].Duration, 10);
    // Six lines went out but the count is five, so the "]]]+rb" line is not counted as a command.
    EXPECT_EQ(emulator.CommandCount(), 5);
}

// The first four lines get no answer: a different address, a malformed read, an unknown letter and
// a bad value. The fifth is answered with its "noise" prefix left out of the echo.
TEST(EmulatorLine, OtherAddressesAndMalformedCommandsStaySilent) {
    TModuleEmulator emulator(Unpaced(), PowerUpState(10));
    TToolEnd tool(emulator.DevicePath());
    // Had any of the first lines been answered, its bytes would come before the last answer.
    EXPECT_EQ(tool.Exchange("*11v\r*10A5\r*10X0\r*10o=ab\rnoise*10o\r"), "*10o\r\n10\r\nOK\r\n");
}

// The answer to "o=12" still comes under 07. From then on the module hears only 12, so the next
// "*07o" goes unanswered.
TEST(EmulatorLine, ObjectNumberMovesAfterItsAnswer) {
    TModuleEmulator emulator(Unpaced(), PowerUpState(7));
    TToolEnd tool(emulator.DevicePath());
    EXPECT_EQ(tool.Exchange("*07o=12\r"), "*07o=12\r\nOK\r\n");
    EXPECT_EQ(tool.Exchange("*07o\r*12o\r"), "*12o\r\n12\r\nOK\r\n");
    EXPECT_EQ(emulator.Snapshot().ObjectNumber, 12);
}

// The emulator keeps its memory and keeps serving after the tool's end closes, and a second
// opening reads back the value written through the first.
TEST(EmulatorLine, ToolMayCloseAndReopenThePort) {
    TModuleEmulator emulator(Unpaced(), PowerUpState(10));
    {
        TToolEnd first(emulator.DevicePath());
        EXPECT_EQ(first.Exchange("*10A00=2\r"), "*10A00=2\r\nOK\r\n");
    }
    TToolEnd second(emulator.DevicePath());
    EXPECT_EQ(second.Exchange("*10A0\r"), "*10A0\r\n2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\nOK\r\n");
}

// Pacing stays on here, and the full answer must take at least the 300 ms delay. The 2 s bound
// keeps a stalled answer from passing.
TEST(EmulatorLine, ReplyDelayHoldsTheAnswerBack) {
    TEmulatorOptions options;
    options.ReplyDelayMs = 300;
    TModuleEmulator emulator(options, PowerUpState(10));
    TToolEnd tool(emulator.DevicePath());
    const auto start = TClock::now();
    EXPECT_EQ(tool.Exchange("*10o\r"), "*10o\r\n10\r\nOK\r\n");
    const auto waited = TClock::now() - start;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 2s);
}

// Waiting until the command is counted makes Stop run while the 30 s reply is pending. Stop must
// return within 2 s, and no answer may reach the tool afterwards.
TEST(EmulatorLine, StopDoesNotWaitForAPendingAnswer) {
    TEmulatorOptions options;
    options.ReplyDelayMs = 30'000;
    TModuleEmulator emulator(options, PowerUpState(10));
    TToolEnd tool(emulator.DevicePath());
    tool.Write("*10o\r");
    while (emulator.CommandCount() == 0)
        std::this_thread::sleep_for(1ms);
    const auto start = TClock::now();
    emulator.Stop();
    EXPECT_LT(TClock::now() - start, 2s);
    EXPECT_EQ(tool.ReadSome(50ms), "");
}

// With Split, an answer goes out in more than one write. A first read shorter than the whole
// answer shows a piece, and the rest up to "OK\r\n" must complete it byte for byte.
TEST(EmulatorLine, SplitAnswersArriveInPiecesAndWhole) {
    TEmulatorOptions options = Unpaced();
    options.Split = true;
    TModuleEmulator emulator(options, PowerUpState(10));
    TToolEnd tool(emulator.DevicePath());
    const std::string expected = "*10L3\r\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\nOK\r\n";
    bool sawPiece = false;
    // A busy machine may let pieces merge once; three tries make a false failure unlikely.
    for (int attempt = 0; attempt < 3 && !sawPiece; ++attempt) {
        tool.Write("*10L3\r");
        const std::string first = tool.ReadSome(2s);
        sawPiece = first.size() < expected.size();
        EXPECT_EQ(first + tool.ReadUntil("OK\r\n"), expected);
    }
    EXPECT_TRUE(sawPiece);
}

// The "]" before "*10o" is a line of its own and is not counted, so the two commands are "*10o"
// and "*10v". The hang-up comes only after the second is answered.
TEST(EmulatorLine, HangsUpAfterTheGivenNumberOfCommands) {
    TEmulatorOptions options = Unpaced();
    options.HangUpAfter = 2;
    TModuleEmulator emulator(options, PowerUpState(10));
    TToolEnd tool(emulator.DevicePath());
    EXPECT_EQ(tool.Exchange("]*10o\r"), "*10o\r\n10\r\nOK\r\n");
    EXPECT_FALSE(emulator.HasHungUp());
    // The last answer still arrives whole before the line goes dead.
    EXPECT_EQ(tool.Exchange("*10v\r"), "*10v\r\nVER 08.00\r\nOK\r\n");
    EXPECT_TRUE(tool.WaitForHangUp(2s));
    EXPECT_TRUE(emulator.HasHungUp());
    // After the hang-up nothing more reaches the tool.
    EXPECT_EQ(tool.ReadSome(10ms), "");
}

// "> " marks bytes from the tool and "< " an answer, with "\r" and "\n" written as escapes.
// Unanswered lines have no "<" line, and "]" is recorded apart from "+rb". The inner block
// destroys the emulator before the file is read.
TEST(EmulatorLine, TranscriptRecordsEveryCommandAndAnswerInOrder) {
    TEmulatorOptions options = Unpaced();
    options.TranscriptFile = TempPath("transcript.txt");
    {
        TModuleEmulator emulator(options, PowerUpState(10));
        TToolEnd tool(emulator.DevicePath());
        tool.Exchange("*10o\r");
        tool.Exchange("*11o\r*10X\r]+rb\r");
    }
    EXPECT_EQ(ReadFile(options.TranscriptFile),
              "> *10o\\r\n"
              "< *10o\\r\\n10\\r\\nOK\\r\\n\n"
              "> *11o\\r\n"
              "> *10X\\r\n"
              "> ]\n"
              "> +rb\\r\n"
              "< OK\\r\\n\n");
    std::remove(options.TranscriptFile.c_str());
}

// A burst length with no burst period and no flip rate damages nothing. Both option sets must give
// the same answers, with zero damaged bytes each way.
TEST(EmulatorLine, QuietLineNoiseAnswersByteForByteAsNoNoise) {
    TEmulatorOptions quiet = Unpaced();
    quiet.LineNoise = {.BurstLength = 9, .Seed = 12345};
    for (const TEmulatorOptions& options : {Unpaced(), quiet}) {
        TModuleEmulator emulator(options, PowerUpState(10));
        TToolEnd tool(emulator.DevicePath());
        EXPECT_EQ(tool.Exchange("*10v\r"), "*10v\r\nVER 08.00\r\nOK\r\n");
        EXPECT_EQ(tool.Exchange("*10A03=4\r"), "*10A03=4\r\nOK\r\n");
        EXPECT_EQ(tool.Exchange("*10A0\r"), "*10A0\r\n0 0 0 4 0 0 0 0 0 0 0 0 0 0 0 0\r\nOK\r\n");
        EXPECT_EQ(emulator.DamagedBytes(TLineDirection::ToModule), 0U);
        EXPECT_EQ(emulator.DamagedBytes(TLineDirection::ToTool), 0U);
    }
}

TEST(EmulatorLine, ModuleCarriesOutTheCommandAsTheLineDamagedIt) {
    const std::string command = "*10A03=4\r";
    // The first seed whose damage makes the command write another place: the module must then
    // do and echo exactly what an engine fed the same damaged bytes does.
    TLineNoiseOptions noise{.FlipToModulePercent = 10};
    // Holds the engine state from the first matching seed, so the loop stops once it is set.
    std::optional<TModuleEngine> expected;
    std::string expectedAnswer;
    // Seeds run from 1 to 9999. The loop stops at the first seed whose damaged command gives one
    // answered exchange that changes the memory, while index 3 of Relays[0]'s alarm row stays 0.
    for (noise.Seed = 1; noise.Seed < 10'000 && !expected; ++noise.Seed) {
        TLineNoise line(noise);
        std::string received = command;
        line.Damage(received.data(), received.size(), TLineDirection::ToModule);
        // A fresh engine for each seed keeps an earlier try's writes out of the state.
        TModuleEngine engine({}, PowerUpState(10));
        const std::vector<TExchange> exchanges = engine.Feed(received);
        if (exchanges.size() == 1 && !exchanges[0].Answer.empty() &&
            engine.State() != PowerUpState(10) &&
            engine.State().Relays[0].ZoneRow(zeAlarm).at(3) == 0) {
            expected = engine;
            expectedAnswer = exchanges[0].Answer;
        }
    }
    ASSERT_TRUE(expected.has_value());
    // The loop's increment runs once more after the match, so the seed is stepped back to the one
    // found.
    --noise.Seed;

    TEmulatorOptions options = Unpaced();
    options.LineNoise = noise;
    TModuleEmulator emulator(options, PowerUpState(10));
    TToolEnd tool(emulator.DevicePath());
    const std::string answer = tool.Exchange(command);
    EXPECT_EQ(answer, expectedAnswer);
    // The echo differs from what was sent, so the module acted on the damaged bytes.
    EXPECT_NE(answer.substr(0, command.size()), command);
    EXPECT_EQ(emulator.Snapshot(), expected->State());
    EXPECT_GE(emulator.DamagedBytes(TLineDirection::ToModule), 1U);
    // Only the direction toward the module was noisy.
    EXPECT_EQ(emulator.DamagedBytes(TLineDirection::ToTool), 0U);
}

TEST(EmulatorLine, ToolReadsAndTranscriptHoldsTheAnswersAsTheLineDamagedThem) {
    struct TCase {
        const char* Name;
        TLineNoiseOptions Noise;
    };
    const TCase cases[] = {
        {"every byte", {.FlipToToolPercent = 100}},
        {"some bytes", {.FlipToToolPercent = 20, .Seed = 3}},
        {"a burst after every second command", {.BurstEvery = 2, .BurstLength = 4}},
    };
    const std::string command = "*10o\r";
    const std::string cleanAnswer = "*10o\r\n10\r\nOK\r\n";
    for (const TCase& damage : cases) {
        SCOPED_TRACE(damage.Name);
        TEmulatorOptions options = Unpaced();
        options.LineNoise = damage.Noise;
        options.TranscriptFile = TempPath("damaged.txt");
        // A separate TLineNoise with the same options predicts the damage. Calling
        // CommandLineReceived and then Damage for each exchange must give the same bytes the
        // emulator sends.
        TLineNoise line(damage.Noise);
        std::string expectedTranscript;
        {
            TModuleEmulator emulator(options, PowerUpState(10));
            TToolEnd tool(emulator.DevicePath());
            for (int exchange = 0; exchange < 3; ++exchange) {
                line.CommandLineReceived();
                std::string answer = cleanAnswer;
                line.Damage(answer.data(), answer.size(), TLineDirection::ToTool);
                tool.Write(command);
                // Reading up to the predicted damaged answer must return exactly it, with nothing
                // before it.
                EXPECT_EQ(tool.ReadUntil(answer), answer);
                expectedTranscript +=
                    "> " + EscapeBytes(command) + "\n< " + EscapeBytes(answer) + "\n";
            }
            // The emulator's count of damaged bytes toward the tool must equal the predictor's.
            EXPECT_EQ(emulator.DamagedBytes(TLineDirection::ToTool),
                      line.DamagedBytes(TLineDirection::ToTool));
            EXPECT_EQ(emulator.DamagedBytes(TLineDirection::ToModule), 0U);
        }
        // Each case must damage at least one byte in its three exchanges, or it would prove
        // nothing.
        EXPECT_GT(line.DamagedBytes(TLineDirection::ToTool), 0U);
        // The transcript records each answer as it was damaged, not the clean one.
        EXPECT_EQ(ReadFile(options.TranscriptFile), expectedTranscript);
        std::remove(options.TranscriptFile.c_str());
    }
}

TEST(EmulatorLine, SeveralModulesShareTheLineEachWithItsOwnMemory) {
    TModuleBehaviour silent;
    silent.Faults.Silent = true;
    // Three modules share one line: 11, a silent 12, and 13.
    TModuleEmulator emulator(
        Unpaced(), {{PowerUpState(11), {}}, {PowerUpState(12), silent}, {PowerUpState(13), {}}});
    TToolEnd tool(emulator.DevicePath());
    EXPECT_EQ(tool.Exchange("*13T2=05\r"), "*13T2=05\r\nOK\r\n");
    // Had the silent module or a second release answered, its bytes would come before the echo.
    tool.Write("*12T\r]]]+rb\r*11o\r");
    EXPECT_EQ(tool.ReadUntil("*11o\r\n11\r\nOK\r\n"), "OK\r\n*11o\r\n11\r\nOK\r\n");
    EXPECT_EQ(tool.Exchange("*13T\r"), "*13T\r\n00 00 05 00 00\r\nOK\r\n");

    TModuleState written = PowerUpState(13);
    written.Relays[2].Duration = 5;
    // Snapshots lists the modules in the order given, SnapshotOf gives nullopt for an unknown
    // number, and Snapshot is the first module's. Five lines went out but the count is four, since
    // the release is not counted.
    EXPECT_EQ(emulator.Snapshots(), (std::vector{PowerUpState(11), PowerUpState(12), written}));
    EXPECT_EQ(emulator.SnapshotOf(13), written);
    EXPECT_EQ(emulator.SnapshotOf(14), std::nullopt);
    EXPECT_EQ(emulator.Snapshot(), PowerUpState(11));
    EXPECT_EQ(emulator.CommandCount(), 4);
}

TEST(EmulatorLine, ModulesArePluggedInAndTakenAwayWhileTheLineServes) {
    TModuleEmulator emulator(Unpaced(), PowerUpState(10));
    TToolEnd tool(emulator.DevicePath());
    EXPECT_EQ(tool.Exchange("*10T0=05\r"), "*10T0=05\r\nOK\r\n");
    // Unplug returns the numbers of the modules it removed.
    EXPECT_EQ(emulator.Unplug(), std::vector<std::int32_t>{10});
    EXPECT_EQ(emulator.PluggedCount(), 0U);

    // A write sent while no module is plugged is still counted, but changes no memory.
    tool.Write("*10T0=06\r");
    while (emulator.CommandCount() < 2)
        std::this_thread::sleep_for(1ms);
    TModuleBehaviour ignoresWrites;
    ignoresWrites.Faults.IgnoreWriteLetters = "T";
    // The new module ignores writes with letter T, so "T0=07" gets no answer and the read shows
    // all zeros.
    emulator.Plug(PowerUpState(10), ignoresWrites);
    // The new module never heard the write before it, nor acts on its own.
    EXPECT_EQ(tool.Exchange("*10T0=07\r*10T\r"), "*10T\r\n00 00 00 00 00\r\nOK\r\n");

    TModuleState first = PowerUpState(10);
    first.Relays[0].Duration = 5;
    // ModuleRecords keeps removed modules too, flagged false, while the one still plugged is
    // flagged true. Snapshots lists only the plugged ones.
    EXPECT_EQ(emulator.ModuleRecords(),
              (std::vector<TModuleRecord>{{first, false}, {PowerUpState(10), true}}));
    // The first module stays the one that Snapshot gives, plugged in or not.
    EXPECT_EQ(emulator.Snapshot(), first);
    EXPECT_EQ(emulator.Snapshots(), std::vector{PowerUpState(10)});
}

// A transcript path in a missing folder makes the constructor throw std::runtime_error.
TEST(EmulatorLine, TranscriptThatCannotBeOpenedFailsTheStart) {
    TEmulatorOptions options;
    options.TranscriptFile = "/nonexistent-folder/transcript.txt";
    EXPECT_THROW(TModuleEmulator(options, PowerUpState(10)), std::runtime_error);
}

}  // namespace
