#include "backup/BackupStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <regex>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <utility>

#include "ini/FileErrorMessage.h"
#include "ini/FileHandle.h"
#include "ini/IniFile.h"
#include "model/ModuleSettingsIni.h"

namespace fs = std::filesystem;

namespace {

const char kRefused[] = "Резервная копия не сохранена: ";
// Far more copies of one second than any run makes: a folder that still has no free name is
// broken in some other way.
constexpr int kMaxCopiesPerSecond = 1000;
constexpr std::size_t kMaxVersionPart = 40;

[[noreturn]] void Refuse(const fs::path& path, int osError) {
    throw std::runtime_error(kRefused + FileErrorReason(path.string(), osError, true));
}

// The section a copy keeps of its own after the settings; the settings' readers pass it by.
const char kBackupSection[] = "Backup";
const char kPortKey[] = "Port";
const char kAdapterSerialKey[] = "AdapterSerial";
const char kSettingsFileKey[] = "SettingsFile";
const char kSequenceKey[] = "Sequence";

// A copy with what orders it: the number Save gave it, the time of its name, then its number
// within that second.
struct TFoundCopy {
    TBackupEntry Entry;
    // One above the highest of the folder when the copy was saved; copies of older tools have none.
    std::optional<std::uint64_t> Sequence;
    std::string SortTime;  // "2026-12-10T18-05-12": the text order is the time order
    int CopyOfSecond = 1;
};

// A clock set wrong (run ahead, then put right; another time zone) gives names whose times are out
// of order, so the sequence orders copies wherever they have one. Every copy with a sequence was
// saved after every copy without one, since this tool writes one into each copy it makes: those
// come first. Copies of older tools keep the order of their names' time, as they always had; the
// path settles the rest, so that two runs list alike.
bool NewerFirst(const TFoundCopy& a, const TFoundCopy& b) {
    return std::tie(a.Sequence, a.SortTime, a.CopyOfSecond, a.Entry.Path) >
           std::tie(b.Sequence, b.SortTime, b.CopyOfSecond, b.Entry.Path);
}

std::optional<std::uint64_t> ParseSequence(const std::string& text) {
    std::uint64_t sequence = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, sequence);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return sequence;
}

// What the copy's own section says; a file that cannot be read says nothing, and is listed as its
// name tells it.
void ReadBackupSection(TFoundCopy& copy) {
    const TIniFile ini(copy.Entry.Path.string());
    TBackupOrigin& origin = copy.Entry.Origin;
    origin.Port = ini.ReadString(kBackupSection, kPortKey, "");
    origin.AdapterSerial = ini.ReadString(kBackupSection, kAdapterSerialKey, "");
    origin.SettingsFile = ini.ReadString(kBackupSection, kSettingsFileKey, "");
    copy.Sequence = ParseSequence(ini.ReadString(kBackupSection, kSequenceKey, ""));
}

void WriteBackupSection(TIniFile& ini, const TBackupOrigin& origin, std::uint64_t sequence) {
    for (const auto& [key, value] :
         {std::pair{kPortKey, &origin.Port}, std::pair{kAdapterSerialKey, &origin.AdapterSerial},
          std::pair{kSettingsFileKey, &origin.SettingsFile}}) {
        if (!value->empty()) {
            ini.WriteString(kBackupSection, key, *value);
        }
    }
    ini.WriteString(kBackupSection, kSequenceKey, std::to_string(sequence));
}

// Two runs that save at once may take the same number; their names' times then order them, and
// neither removes the copy it has just made.
std::uint64_t NextSequence(const std::vector<TFoundCopy>& copies) {
    std::uint64_t highest = 0;
    for (const TFoundCopy& copy : copies) {
        highest = std::max(highest, copy.Sequence.value_or(0));
    }
    return highest < std::numeric_limits<std::uint64_t>::max() ? highest + 1 : highest;
}

std::optional<TFoundCopy> ParseName(const fs::path& path) {
    static const std::regex pattern(
        R"(obj([0-9]{1,2})_(.+)_([0-9]{4}-[0-9]{2}-[0-9]{2})T([0-9]{2})-([0-9]{2})-([0-9]{2}))"
        R"((?:-([0-9]{1,4}))?\.txt)");
    const std::string name = path.filename().string();
    std::smatch match;
    if (!std::regex_match(name, match, pattern)) {
        return std::nullopt;
    }
    TFoundCopy copy;
    copy.Entry.Path = path;
    copy.Entry.ObjectNumber = std::stoi(match[1].str());
    copy.Entry.Version = match[2].str();
    copy.Entry.Time =
        match[3].str() + " " + match[4].str() + ":" + match[5].str() + ":" + match[6].str();
    copy.SortTime =
        match[3].str() + "T" + match[4].str() + "-" + match[5].str() + "-" + match[6].str();
    copy.CopyOfSecond = match[7].matched ? std::stoi(match[7].str()) : 1;
    return copy;
}

std::vector<TFoundCopy> FindCopies(const fs::path& folder, std::optional<int> objectNumber) {
    std::vector<TFoundCopy> copies;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error == std::errc::no_such_file_or_directory) {
        return copies;
    }
    if (error) {
        throw std::runtime_error("Не удалось прочитать папку " + folder.string() + ": " +
                                 FileErrorReason(folder.string() + "/", error.value(), false));
    }
    for (const fs::directory_entry& entry : entries) {
        if (!entry.is_regular_file(error)) {
            continue;
        }
        std::optional<TFoundCopy> copy = ParseName(entry.path());
        if (copy && (!objectNumber || copy->Entry.ObjectNumber == *objectNumber)) {
            ReadBackupSection(*copy);
            copies.push_back(std::move(*copy));
        }
    }
    std::sort(copies.begin(), copies.end(), NewerFirst);
    return copies;
}

std::string LocalTimePart(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H-%M-%S", &local);
    return text;
}

// Each missing folder of the path, made readable by its owner alone: the copies are the
// user's own settings.
void MakeFolders(const fs::path& folder) {
    fs::path made;
    for (const fs::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            Refuse(made, errno);
        }
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        Refuse(folder / "", errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        Refuse(folder, ENOTDIR);
    }
}

// The copies of one object number count against kKeptPerObject by the adapter they were read
// through: a site's own adapter tells it from another site whose module has the same number, so
// that a week of writes at one cannot push the other's copies out. Copies without a serial
// number (an older tool's, a built-in port's, an adapter that has none) cannot be told apart and
// count together, as all copies of a number did before. The copy just saved is kept whatever
// others say; a copy that cannot be removed only takes room.
void RemoveOldCopies(const std::vector<TFoundCopy>& copies, const fs::path& saved, int objectNumber,
                     const std::string& adapterSerial) {
    std::size_t kept = 1;  // the one just saved
    for (const TFoundCopy& copy : copies) {
        if (copy.Entry.Path == saved || copy.Entry.ObjectNumber != objectNumber ||
            copy.Entry.Origin.AdapterSerial != adapterSerial) {
            continue;
        }
        if (kept < TBackupStore::kKeptPerObject) {
            ++kept;
            continue;
        }
        std::error_code ignored;
        fs::remove(copy.Entry.Path, ignored);
    }
}

}  // namespace

std::string BackupVersionPart(const std::string& moduleVersion) {
    std::string part;
    for (const char c : moduleVersion) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-';
        part += c == ' ' ? '-' : safe ? c : '_';
    }
    if (part.size() > kMaxVersionPart) {
        part.resize(kMaxVersionPart);
    }
    return part.empty() ? "_" : part;
}

TBackupStore::TBackupStore(fs::path folder) : m_folder(std::move(folder)) {}

fs::path TBackupStore::DefaultFolder() {
    fs::path data;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && fs::path(xdg).is_absolute()) {
        data = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') {
            const passwd* user = ::getpwuid(::getuid());
            home = user != nullptr ? user->pw_dir : "/";
        }
        data = fs::path(home) / ".local" / "share";
    }
    return data / "tarnel-config" / "backups";
}

void TBackupStore::CheckWritable() const {
    MakeFolders(m_folder);
    if (::access(m_folder.c_str(), W_OK | X_OK) != 0) {
        // The reason names the folder of the path, which is the backup folder itself.
        Refuse(m_folder / "x", errno);
    }
}

fs::path TBackupStore::Save(const TModuleSettings& settings, int objectNumber,
                            const std::string& moduleVersion,
                            std::chrono::system_clock::time_point when,
                            const TBackupOrigin& origin) const {
    CheckWritable();
    const std::vector<TFoundCopy> copies = FindCopies(m_folder, std::nullopt);
    const std::string stem = "obj" + std::to_string(objectNumber) + "_" +
                             BackupVersionPart(moduleVersion) + "_" + LocalTimePart(when);
    // The name is taken by creating the file, so that another run of the same second cannot
    // take it too; the commit then replaces that empty file.
    fs::path path;
    for (int copy = 1;; ++copy) {
        if (copy > kMaxCopiesPerSecond) {
            Refuse(m_folder / (stem + ".txt"), EEXIST);
        }
        path = m_folder / (stem + (copy == 1 ? "" : "-" + std::to_string(copy)) + ".txt");
        const TFileHandle reserved(
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (reserved.IsOpen()) {
            break;
        }
        if (errno != EEXIST) {
            Refuse(path, errno);
        }
    }
    try {
        TIniFile ini(path.string());
        ini.Clear(TNewLineEnd::Lf);
        SaveModuleSettings(ini, settings);
        WriteBackupSection(ini, origin, NextSequence(copies));
        ini.UpdateFile();
    } catch (const EIniFileError& error) {
        std::error_code ignored;
        fs::remove(path, ignored);
        if (error.OsError() == 0) {
            throw std::runtime_error(kRefused + std::string(error.what()));
        }
        Refuse(path, error.OsError());
    }
    RemoveOldCopies(copies, path, objectNumber, origin.AdapterSerial);
    return path;
}

std::vector<TBackupEntry> TBackupStore::List(std::optional<int> objectNumber) const {
    std::vector<TBackupEntry> entries;
    for (TFoundCopy& copy : FindCopies(m_folder, objectNumber)) {
        entries.push_back(std::move(copy.Entry));
    }
    return entries;
}

TModuleSettings TBackupStore::Load(const fs::path& path) {
    if (!std::ifstream(path, std::ios::binary).is_open()) {
        throw std::runtime_error(FileErrorMessage(path.string(), errno, false));
    }
    const TIniFile ini(path.string());
    TModuleSettings settings;
    // A copy was written by Save from values a module held: nothing in it needs replacing.
    std::vector<TSettingsReplacement> replaced;
    LoadShownModuleSettings(ini, settings, replaced);
    return settings;
}
