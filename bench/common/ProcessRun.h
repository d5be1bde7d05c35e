// A benchmark's run of another program as a whole process: its wall time, its own CPU time and
// its exit status, standard output and error into files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct TProcessRun {
    double WallMs = 0;
    double CpuMs = 0;
    int ExitStatus = -1;
};

// Runs the program to its end; the CPU time is the child's own, apart from any thread of the
// calling process (an emulator serving it). A program that cannot start gives ExitStatus -1.
TProcessRun RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& output, const std::filesystem::path& errors);
