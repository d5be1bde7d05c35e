// tarnel-cli run as a process against the module emulator on a pseudo-terminal: the program's
// streams, status and environment, and the module it talks to.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FileContents.h"
#include "backup/BackupStore.h"
#include "emulator/ModuleEmulator.h"
#include "model/ModuleSettings.h"

extern char** environ;

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Where the program's standard streams go, and what it finds in its environment; without an
// XDG_DATA_HOME of its own the program keeps its backups in the test's folder.
struct TRunSetup {
    std::string In = "/dev/null";
    // Empty: a file of the test, read back as TRun::Out.
    std::string Out;
    std::vector<std::string> Environment;
    // Empty: a file of the test, read back as TRun::Err.
    std::string Err;
};

class CliProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* build = std::getenv("TARNEL_BUILD_DIR");
        ASSERT_NE(build, nullptr) << "TARNEL_BUILD_DIR is not set";
        m_program = (std::filesystem::path(build) / "bin" / "tarnel-cli").string();
        char pattern[] = "/tmp/tarnel-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        m_module.reset();
        std::filesystem::remove_all(m_dir);
    }
    void StartModule(TModuleState state, TModuleFaults faults = {}) {
        TEmulatorOptions options;
        options.Pacing = false;
        options.Behaviour.Faults = std::move(faults);
        StartModule(std::move(state), options);
    }
    void StartModule(TModuleState state, TEmulatorOptions options) {
        options.TranscriptFile = Path("transcript.txt");
        m_module = std::make_unique<TModuleEmulator>(options, std::move(state));
    }
    // The module got the release sequence at the end of the run.
    bool Released() const {
        return FileContents(Path("transcript.txt")).ends_with("> +rb\\r\n< OK\\r\\n\n");
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    // The backups the runs left, newest first.
    std::vector<TBackupEntry> Backups() const {
        return TBackupStore(m_dir / "data" / "tarnel-config" / "backups").List();
    }

    // What a copy records of where it came from: port, adapter serial and settings file.
    static std::string OriginText(const TBackupEntry& entry) {
        return entry.Origin.Port + "|" + entry.Origin.AdapterSerial + "|" +
               entry.Origin.SettingsFile;
    }

    // Starts the program; Finish waits for it.
    pid_t Start(std::vector<std::string> args, const TRunSetup& setup = {}) {
        args.insert(args.begin(), m_program);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> environment = setup.Environment;
        if (std::none_of(environment.begin(), environment.end(), [](const std::string& text) {
                return text.starts_with("XDG_DATA_HOME=");
            })) {
            environment.push_back("XDG_DATA_HOME=" + Path("data"));
        }
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            if (!text.starts_with("TARNEL_PORT=") && !text.starts_with("TARNEL_OBJECT=") &&
                !text.starts_with("XDG_DATA_HOME=")) {
                environment.push_back(text);
            }
        }
        std::vector<char*> envp;
        for (std::string& variable : environment) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        const std::string out = setup.Out.empty() ? Path("stdout.txt") : setup.Out;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, setup.In.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        const std::string err = setup.Err.empty() ? Path("stderr.txt") : setup.Err;
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = -1;
        if (posix_spawn(&pid, m_program.c_str(), &actions, nullptr, argv.data(), envp.data()) !=
            0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    TRun Finish(pid_t pid) {
        TRun run;
        if (pid > 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        run.Out = FileContents(Path("stdout.txt"));
        run.Err = FileContents(Path("stderr.txt"));
        return run;
    }
    TRun Run(std::vector<std::string> args, const TRunSetup& setup = {}) {
        return Finish(Start(std::move(args), setup));
    }
    std::vector<std::string> Connection(const char* object = "10") const {
        return {"--port", m_module->DevicePath(), "--object", object};
    }
    std::vector<std::string> With(std::vector<std::string> args,
                                  const std::vector<std::string>& more) const {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    std::string m_program;
    std::filesystem::path m_dir;
    std::unique_ptr<TModuleEmulator> m_module;
};

inline TModuleSettings AsSettings(const TModuleState& state) {
    TModuleSettings settings;
    settings.Common.ObjectNumber = std::to_string(state.ObjectNumber);
    for (int n = 1; n <= kRelayCount; ++n) {
        settings.Relays.at(n - 1) = state.Relays.at(n - 1);
    }
    return settings;
}
