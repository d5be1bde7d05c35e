// The tarnel-emulator program as a user starts it: device line, link, state files, and its end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ToolEnd.h"
#include "ini/IniFile.h"

namespace {

using namespace std::chrono_literals;

// The build folder comes from the test environment, or else from where test programs land in it.
std::string ProgramPath() {
    if (const char* buildDir = std::getenv("TARNEL_BUILD_DIR")) {
        return std::string(buildDir) + "/bin/tarnel-emulator";
    }
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return (self.parent_path().parent_path() / "bin" / "tarnel-emulator").string();
}

// One run of the program with its standard input, output and error on pipes.
class TEmulatorProcess {
  public:
    explicit TEmulatorProcess(std::vector<std::string> arguments) {
        int input[2];
        int output[2];
        int errors[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 ||
            ::pipe2(errors, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            ::dup2(errors[1], STDERR_FILENO);
            std::vector<char*> argv;
            const std::string program = ProgramPath();
            argv.push_back(const_cast<char*>(program.c_str()));
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        ::close(errors[1]);
        m_input = TFileDescriptor(input[1]);
        m_output = TFileDescriptor(output[0]);
        m_errors = TFileDescriptor(errors[0]);
    }

    ~TEmulatorProcess() {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // The first line of the output, without its line end.
    std::string FirstLine() { return OutputLine(); }
    // The next line of the output or of the error output; empty when none comes in time.
    std::string OutputLine() { return LineOf(m_output); }
    std::string ErrorLine() { return LineOf(m_errors); }
    // The output's lines that are left once the program has ended.
    std::vector<std::string> RestOfOutput() {
        std::vector<std::string> lines;
        for (std::string line = OutputLine(); !line.empty(); line = OutputLine())
            lines.push_back(line);
        return lines;
    }

    void WriteInput(std::string_view text) {
        [[maybe_unused]] const auto written = ::write(m_input.Get(), text.data(), text.size());
    }
    void CloseInput() { m_input.Close(); }
    void Signal(int signal) { ::kill(m_pid, signal); }

    // The exit status, or -1 when the program has not ended within the time.
    int WaitForExit(std::chrono::milliseconds limit) {
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(5ms);
        }
        return -1;
    }

  private:
    static std::string LineOf(const TFileDescriptor& pipe) {
        std::string line;
        char c = 0;
        pollfd ready{pipe.Get(), POLLIN, 0};
        while (::poll(&ready, 1, 10'000) > 0 && ::read(pipe.Get(), &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    pid_t m_pid = -1;
    bool m_exited = false;
    TFileDescriptor m_input;
    TFileDescriptor m_output;
    TFileDescriptor m_errors;
};

class EmulatorProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (ProgramPath().empty() || ::access(ProgramPath().c_str(), X_OK) != 0) {
            GTEST_SKIP() << "tarnel-emulator not built or TARNEL_BUILD_DIR not set";
        }
        m_prefix = ::testing::TempDir() + "emulator_program_" + std::to_string(::getpid()) + "_";
    }
    void TearDown() override {
        for (const char* name : {"state.ini", "saved.ini", "link"}) {
            std::remove((m_prefix + name).c_str());
        }
        for (const std::string& name : m_numberedFiles)
            std::remove(name.c_str());
    }
    // A file that a run with several modules saved, removed again after the test.
    std::string NumberedFile(const std::string& name) {
        m_numberedFiles.push_back(PathOf(name.c_str()));
        return m_numberedFiles.back();
    }
    static bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
    std::string PathOf(const char* name) const { return m_prefix + name; }

    // A module's saved file: its name, and the number and first relay's duration it holds.
    struct TSavedModule {
        const char* Name;
        const char* Number;
        const char* Duration;
    };
    void ExpectSaved(const std::vector<TSavedModule>& modules) {
        for (const TSavedModule& module : modules) {
            SCOPED_TRACE(module.Name);
            const std::string path = NumberedFile(module.Name);
            ASSERT_TRUE(Exists(path));
            const TIniFile file(path);
            EXPECT_EQ(file.ReadString("FormCommon", "etO", ""), module.Number);
            EXPECT_EQ(file.ReadString("FormRelay", "etDuration", ""), module.Duration);
        }
    }

    std::string m_prefix;
    std::vector<std::string> m_numberedFiles;
};

TEST_F(EmulatorProgramTest, ServesUntilInputClosesThenSavesItsMemory) {
    {
        TIniFile state(PathOf("state.ini"));
        state.WriteString("FormCommon", "etO", "05");
        state.WriteString("FormRelay_3", "Yes2", "3");
        state.UpdateFile();
    }
    TEmulatorProcess program({"--no-pacing", "--state", PathOf("state.ini"), "--save",
                              PathOf("saved.ini"), "--link", PathOf("link")});
    const std::string device = program.FirstLine();
    EXPECT_EQ(device.rfind("/dev/", 0), 0u) << device;

    {
        TToolEnd tool(PathOf("link"));
        ASSERT_TRUE(tool.IsOpen());
        EXPECT_EQ(tool.Exchange("*05Y3\r"), "*05Y3\r\n03\r\nOK\r\n");
        EXPECT_EQ(tool.Exchange("*05M4A=2\r"), "*05M4A=2\r\nOK\r\n");
        EXPECT_EQ(tool.Exchange("*05o=31\r"), "*05o=31\r\nOK\r\n");
    }
    program.CloseInput();
    EXPECT_EQ(program.WaitForExit(10s), 0);

    const TIniFile saved(PathOf("saved.ini"));
    EXPECT_EQ(saved.ReadString("FormCommon", "etO", ""), "31");
    EXPECT_EQ(saved.ReadString("FormRelay_4", "P111", ""), "2");
    EXPECT_EQ(saved.ReadString("FormRelay_3", "Yes2", ""), "3");
    // The link goes with the program.
    EXPECT_NE(::access(PathOf("link").c_str(), F_OK), 0);
}

TEST_F(EmulatorProgramTest, ObjectOptionWinsOverTheStateFile) {
    {
        TIniFile state(PathOf("state.ini"));
        state.WriteString("FormCommon", "etO", "05");
        state.UpdateFile();
    }
    TEmulatorProcess program({"--no-pacing", "--object", "42", "--state", PathOf("state.ini")});
    TToolEnd tool(program.FirstLine());
    EXPECT_EQ(tool.Exchange("*05o\r*42o\r"), "*42o\r\n42\r\nOK\r\n");
    program.CloseInput();
    EXPECT_EQ(program.WaitForExit(10s), 0);
}

TEST_F(EmulatorProgramTest, EndsOnSigtermAndSigint) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TEmulatorProcess program({"--save", PathOf("saved.ini")});
        TToolEnd tool(program.FirstLine());
        EXPECT_EQ(tool.Exchange("*10T3=07\r"), "*10T3=07\r\nOK\r\n");
        program.Signal(signal);
        EXPECT_EQ(program.WaitForExit(10s), 0);
        const TIniFile saved(PathOf("saved.ini"));
        EXPECT_EQ(saved.ReadString("FormRelay_3", "etDuration", ""), "7");
        std::remove(PathOf("saved.ini").c_str());
    }
}

TEST_F(EmulatorProgramTest, BadArgumentsAndMissingStateFileFail) {
    TEmulatorProcess badArgument({"--object", "ten"});
    EXPECT_EQ(badArgument.WaitForExit(10s), 2);
    TEmulatorProcess missingState({"--state", PathOf("state.ini")});
    EXPECT_EQ(missingState.WaitForExit(10s), 1);
}

TEST_F(EmulatorProgramTest, SeveralModulesAnswerAtTheirNumbersAndEachIsSaved) {
    TEmulatorProcess program({"--no-pacing", "--object", "11,12,13", "--silent-object", "13",
                              "--save", PathOf("saved.ini")});
    {
        TToolEnd tool(program.FirstLine());
        ASSERT_TRUE(tool.IsOpen());
        EXPECT_EQ(tool.Exchange("*12T0=05\r"), "*12T0=05\r\nOK\r\n");
        // The silent module and a second release answer would come before the echo.
        tool.Write("*13o\r]]]+rb\r*11T\r");
        EXPECT_EQ(tool.ReadUntil("*11T\r\n00 00 00 00 00\r\nOK\r\n"),
                  "OK\r\n*11T\r\n00 00 00 00 00\r\nOK\r\n");
    }
    program.CloseInput();
    EXPECT_EQ(program.WaitForExit(10s), 0);

    ExpectSaved({
        {"saved-11.ini", "11", "0"},
        {"saved-12.ini", "12", "5"},
        {"saved-13.ini", "13", "0"},
    });
    EXPECT_FALSE(Exists(PathOf("saved.ini")));
}

TEST_F(EmulatorProgramTest, StandardInputPlugsAndUnplugsModulesAndAnswersEachLine) {
    TEmulatorProcess program({"--no-pacing", "--object", "11", "--save", PathOf("saved.ini")});
    TToolEnd tool(program.FirstLine());
    ASSERT_TRUE(tool.IsOpen());
    EXPECT_EQ(tool.Exchange("*11T0=05\r"), "*11T0=05\r\nOK\r\n");

    program.WriteInput("unplug\nplug\nplug 12 silent\n");
    EXPECT_EQ(program.OutputLine(), "unplugged 11");
    EXPECT_EQ(program.OutputLine(), "plugged 11");
    EXPECT_EQ(program.OutputLine(), "plugged 12");
    // Refused lines print nothing on the output: the next line there is the next command's.
    program.WriteInput("plug 12\nfrobnicate\n\nplug 13 ignore-writes=T\n");
    EXPECT_NE(program.ErrorLine().find("12"), std::string::npos);
    EXPECT_NE(program.ErrorLine().find("frobnicate"), std::string::npos);
    EXPECT_EQ(program.OutputLine(), "plugged 13");

    // The module plugged in at the default number has power-up memory, not the first one's.
    tool.Write("*12o\r*13T0=07\r*11T\r*13T\r");
    EXPECT_EQ(tool.ReadUntil("*13T\r\n00 00 00 00 00\r\nOK\r\n"),
              "*11T\r\n00 00 00 00 00\r\nOK\r\n*13T\r\n00 00 00 00 00\r\nOK\r\n");
    program.WriteInput("unplug");
    program.CloseInput();
    EXPECT_EQ(program.WaitForExit(10s), 0);
    // A last line without its line end is carried out too.
    EXPECT_EQ(program.RestOfOutput(), std::vector<std::string>{"unplugged 11 12 13"});

    ExpectSaved({
        {"saved-11.ini", "11", "5"},
        {"saved-11-2.ini", "11", "0"},
        {"saved-12.ini", "12", "0"},
        {"saved-13.ini", "13", "0"},
    });
}

TEST_F(EmulatorProgramTest, SwapsTakeTheModuleAwayAndPlugANewOneInTurn) {
    TEmulatorProcess program({"--no-pacing", "--object", "21", "--swap-every", "0.2", "--swap-gap",
                              "50", "--save", PathOf("saved.ini")});
    ASSERT_FALSE(program.FirstLine().empty());
    for (int swap = 0; swap < 2; ++swap) {
        EXPECT_EQ(program.OutputLine(), "unplugged 21");
        EXPECT_EQ(program.OutputLine(), "plugged 21");
    }
    program.CloseInput();
    EXPECT_EQ(program.WaitForExit(10s), 0);
    // The run may have swapped again before it ended; every swap shows and gave a module.
    std::size_t modules = 3;
    const std::vector<std::string> rest = program.RestOfOutput();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        EXPECT_EQ(rest[i], i % 2 == 0 ? "unplugged 21" : "plugged 21");
        modules += i % 2;
    }
    for (std::size_t module = 1; module <= modules; ++module) {
        const std::string file = NumberedFile(
            module == 1 ? "saved-21.ini" : "saved-21-" + std::to_string(module) + ".ini");
        ASSERT_TRUE(Exists(file)) << file;
        const TIniFile saved(file);
        EXPECT_EQ(saved.ReadString("FormCommon", "etO", ""), "21");
    }
    EXPECT_FALSE(Exists(PathOf(("saved-21-" + std::to_string(modules + 1) + ".ini").c_str())));
}

}  // namespace
