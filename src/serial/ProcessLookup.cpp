#include "serial/ProcessLookup.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

bool IsPid(const std::string& name) {
    return !name.empty() && name.size() <= 10 &&
           name.find_first_not_of("0123456789") == std::string::npos;
}

// The ids of every process /proc lists, lowest first.
std::vector<long> ProcessIds(const TSystemRoots& roots) {
    std::vector<long> pids;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(roots.ProcDir, error)) {
        const std::string name = entry.path().filename().string();
        if (IsPid(name))
            pids.push_back(std::stol(name));
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

bool HasOpen(long pid, const struct stat& device, const TSystemRoots& roots) {
    std::error_code error;
    const fs::path fds = fs::path(roots.ProcDir) / std::to_string(pid) / "fd";
    for (const fs::directory_entry& fd : fs::directory_iterator(fds, error)) {
        struct stat target {};
        if (::stat(fd.path().c_str(), &target) == 0 && target.st_dev == device.st_dev &&
            target.st_ino == device.st_ino) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> ProgramOf(long pid, const TSystemRoots& roots) {
    std::ifstream comm(roots.ProcDir + "/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!std::getline(comm, name) || name.empty())
        return std::nullopt;
    return name;
}

std::vector<TProcessInfo> ProcessesNamed(const std::string& program, const TSystemRoots& roots) {
    std::vector<TProcessInfo> found;
    for (const long pid : ProcessIds(roots)) {
        if (ProgramOf(pid, roots) == program)
            found.push_back({pid, program});
    }
    return found;
}

std::vector<TProcessInfo> ProcessesHolding(const std::string& devicePath,
                                           const TSystemRoots& roots) {
    std::vector<TProcessInfo> found;
    struct stat device {};
    if (::stat(devicePath.c_str(), &device) != 0)
        return found;
    for (const long pid : ProcessIds(roots)) {
        if (!HasOpen(pid, device, roots))
            continue;
        if (auto program = ProgramOf(pid, roots))
            found.push_back({pid, *program});
    }
    return found;
}
