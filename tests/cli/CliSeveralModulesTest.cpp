// tarnel-cli write to several modules, as a process against the emulator playing several modules
// on one line: a list where one module is silent, a bench where modules are plugged in one after
// another and one fails, and Ctrl+C in the middle of a list.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "CliProgramFixture.h"
#include "FileContents.h"
#include "cli/ModuleSettingsFile.h"
#include "emulator/ModuleLine.h"

namespace {

class CliSeveralModulesTest : public CliProgramTest {
  protected:
    // The modules on the line, by number; a silent one never answers.
    void StartLine(const std::vector<int>& numbers, int silent = -1, bool paced = false) {
        TEmulatorOptions options;
        options.Pacing = paced;
        options.TranscriptFile = Path("transcript.txt");
        std::vector<TPluggedModule> modules;
        for (const int number : numbers) {
            TModuleBehaviour behaviour;
            behaviour.Faults.Silent = number == silent;
            modules.push_back({PowerUpState(number), behaviour});
        }
        m_module = std::make_unique<TModuleEmulator>(options, std::move(modules));
    }
    // A settings file of every value that differs from a fresh module, and its number 42.
    std::string Template() {
        TModuleSettings settings = AsSettings(PowerUpState(42));
        for (TRelaySettings& relay : settings.Relays) {
            relay.Duration = 20 + relay.Number;
            relay.Zone(zeAlarm, relay.Number) = rrOn1Hz;
            relay.YesOf(rcFire) = rrOff;
        }
        SaveModuleSettingsFile(Path("template.txt"), settings);
        m_template = settings;
        return Path("template.txt");
    }
    // The module holds the template's relays and the number it should.
    void ExpectTemplate(const TModuleState& state, int number) const {
        TModuleSettings expected = m_template;
        expected.Common.ObjectNumber = std::to_string(number);
        EXPECT_EQ(AsSettings(state), expected) << "module " << number;
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // The first and last field of each line: "11 записано и проверено".
    static std::vector<std::string> Outcomes(const std::string& out) {
        std::vector<std::string> outcomes;
        for (const std::string& line : Lines(out)) {
            outcomes.push_back(line.substr(0, line.find('\t')) + " " +
                               line.substr(line.rfind('\t') + 1));
        }
        return outcomes;
    }
    std::vector<std::string> Port() const { return {"--port", m_module->DevicePath()}; }

    TModuleSettings m_template;
};

TEST_F(CliSeveralModulesTest, EachModuleOfTheListKeepsItsNumberAndASilentOneIsSaid) {
    StartLine({11, 12, 13}, 12);
    const std::string file = Template();
    const TRun run = Run(With({"write", "-o", "11-13", "--keep-going", file}, Port()));
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_EQ(Outcomes(run.Out),
              (std::vector<std::string>{"11 записано и проверено", "12 не отвечает",
                                        "13 записано и проверено"}));
    ExpectTemplate(*m_module->SnapshotOf(11), 11);
    ExpectTemplate(*m_module->SnapshotOf(13), 13);
    EXPECT_EQ(*m_module->SnapshotOf(12), PowerUpState(12));
    EXPECT_NE(run.Err.find("модулей: 3; записаны и проверены: 11, 13; не отвечают: 12"),
              std::string::npos)
        << run.Err;
    // Each module that was written has a copy of its own.
    ASSERT_EQ(Backups().size(), 2U);
    // The line's fields: number, version, values written, copy, seconds, result.
    const std::vector<std::string> first = Lines(run.Out);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first[0].starts_with("11\tVER 08.00\t535\t" + Backups()[1].Path.string() + "\t"))
        << first[0];

    // Without --keep-going the silent module ends the run, and a write of only what differs
    // leaves the first module alone the second time.
    const TRun stopped = Run(With({"write", "-o", "11,12,13", "--changed", "-q", file}, Port()));
    EXPECT_EQ(stopped.Status, 1);
    EXPECT_EQ(Outcomes(stopped.Out),
              (std::vector<std::string>{"11 записано и проверено", "12 не отвечает"}));
    EXPECT_TRUE(Lines(stopped.Out)[0].starts_with("11\tVER 08.00\t0\t-\t"));

    // A list whose every module took and checked the file ends with 0.
    EXPECT_EQ(Run(With({"write", "-o", "11,13", "--no-backup", "-q", file}, Port())).Status, 0);
    EXPECT_EQ(Backups().size(), 2U);
}

// Four new modules at number 1, plugged one after another; the third does not take its
// durations. Each is written once, with the next number, and the failed one keeps the number
// it got.
TEST_F(CliSeveralModulesTest, TheBenchWritesEachPluggedModuleOnce) {
    StartLine({});
    const std::string file = Template();
    const pid_t pid =
        Start(With({"write", "--each", "1", "--renumber", "11-14", "--no-backup", file}, Port()));
    ASSERT_GT(pid, 0);
    for (std::size_t module = 0; module < 4; ++module) {
        TModuleBehaviour behaviour;
        if (module == 2) {
            behaviour.Faults.IgnoreWriteLetters = "T";
        }
        m_module->Plug(PowerUpState(1), behaviour);
        // The module's line says it was done; it is then taken away, and a gap is left before
        // the next as a person's hands leave it.
        for (int waited = 0; Lines(FileContents(Path("stdout.txt"))).size() <= module; ++waited) {
            ASSERT_LT(waited, 6000) << FileContents(Path("stderr.txt"));
            ::usleep(10 * 1000);
        }
        // A failed module stays a while longer: the bench must wait, not take it again.
        ::usleep(module == 2 ? 1500 * 1000 : 200 * 1000);
        m_module->Unplug();
        ::usleep(300 * 1000);
    }
    const TRun run = Finish(pid);
    EXPECT_EQ(run.Status, 1) << run.Err;
    const std::vector<std::string> outcomes = Outcomes(run.Out);
    ASSERT_EQ(outcomes.size(), 4U) << run.Out;
    EXPECT_EQ(outcomes[0], "1->11 записано и проверено");
    EXPECT_EQ(outcomes[1], "1->12 записано и проверено");
    EXPECT_TRUE(outcomes[2].starts_with("1->13 ошибка: ")) << outcomes[2];
    EXPECT_EQ(outcomes[3], "1->14 записано и проверено");
    const std::vector<TModuleRecord> records = m_module->ModuleRecords();
    ASSERT_EQ(records.size(), 4U);
    ExpectTemplate(records[0].State, 11);
    ExpectTemplate(records[1].State, 12);
    EXPECT_EQ(records[2].State.ObjectNumber, 13);
    ExpectTemplate(records[3].State, 14);
    EXPECT_NE(run.Err.find("записаны и проверены: 11, 12, 14; не отвечают: —; с ошибкой: 13"),
              std::string::npos)
        << run.Err;
}

// Ctrl+C in the middle of a list ends the module being written after its command, releases it,
// and the summary names what was done and what was not.
TEST_F(CliSeveralModulesTest, CtrlCEndsTheListAfterTheCurrentCommand) {
    StartLine({11, 12, 13}, -1, true);
    const std::string file = Template();
    const pid_t pid = Start(With({"write", "-o", "11-13", "--no-backup", file}, Port()));
    ASSERT_GT(pid, 0);
    for (int waited = 0; Lines(FileContents(Path("stdout.txt"))).empty(); ++waited) {
        ASSERT_LT(waited, 6000) << FileContents(Path("stderr.txt"));
        ::usleep(10 * 1000);
    }
    // Module 12 is being written now.
    ::usleep(500 * 1000);
    ::kill(pid, SIGINT);
    const TRun run = Finish(pid);
    EXPECT_EQ(run.Status, 128 + SIGINT) << run.Err;
    EXPECT_EQ(Outcomes(run.Out),
              (std::vector<std::string>{"11 записано и проверено", "12 отменено"}));
    EXPECT_NE(run.Err.find("записаны и проверены: 11; не отвечают: —; с ошибкой: —; не "
                           "записывались: 12, 13"),
              std::string::npos)
        << run.Err;
    ExpectTemplate(*m_module->SnapshotOf(11), 11);
    EXPECT_EQ(*m_module->SnapshotOf(13), PowerUpState(13));
    EXPECT_TRUE(FileContents(Path("transcript.txt")).ends_with("> +rb\\r\n< OK\\r\\n\n"));
}

}  // namespace
