// Which processes run and which of them have a device open, as /proc shows them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "serial/SystemRoots.h"

struct TProcessInfo {
    long Pid = 0;
    std::string Program;

    bool operator==(const TProcessInfo&) const = default;
};

// The program name /proc shows for a process (its comm), or nothing when it shows none.
std::optional<std::string> ProgramOf(long pid, const TSystemRoots& roots);

// The processes whose program name is `program`, lowest id first.
std::vector<TProcessInfo> ProcessesNamed(const std::string& program, const TSystemRoots& roots);

// The processes whose open files include devicePath, lowest id first. Other users' open files
// stay hidden unless we are root; those processes are passed over.
std::vector<TProcessInfo> ProcessesHolding(const std::string& devicePath,
                                           const TSystemRoots& roots);
