// The module's settings as they were before a write, kept as settings files in one folder: named
// by object number, module version and local time, each with a [Backup] section saying where it
// came from and when among the others it was saved; the newest kKeptPerObject of each object (and
// adapter) kept.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/ModuleSettings.h"

// Where a copy's settings were read, so that copies of two sites whose modules have the same
// number can be told apart; each part empty when unknown (and in copies of older tools).
struct TBackupOrigin {
    // The port as the user named it: "ttyUSB0", "/dev/serial/by-id/…".
    std::string Port;
    // The serial number of the USB adapter behind the port.
    std::string AdapterSerial;
    // The settings file the values about to be written came from: the file tarnel-cli writes, or
    // the one the window's pages were loaded from.
    std::string SettingsFile;
    bool operator==(const TBackupOrigin&) const = default;
};

// One copy of the folder, as its name and its [Backup] section tell it.
struct TBackupEntry {
    std::filesystem::path Path;
    int ObjectNumber = 0;
    // The module's version as the name holds it: "VER-08.03".
    std::string Version;
    // Local time of the save: "2026-12-10 18:05:12".
    std::string Time;
    TBackupOrigin Origin{};
    bool operator==(const TBackupEntry&) const = default;
};

class TBackupStore {
  public:
    static constexpr std::size_t kKeptPerObject = 50;

    explicit TBackupStore(std::filesystem::path folder);

    // $XDG_DATA_HOME/tarnel-config/backups, or ~/.local/share/… when that is unset or no
    // absolute path.
    static std::filesystem::path DefaultFolder();

    const std::filesystem::path& Folder() const { return m_folder; }

    // Makes the folder (0700) where it is missing and checks that a new file can go into it, so
    // that a write can be refused before the module is asked anything. Throws std::runtime_error
    // "Резервная копия не сохранена: <reason>".
    void CheckWritable() const;

    // Writes the settings, and after them the origin and a sequence one above the folder's highest,
    // in one commit under a name of their own ("obj10_VER-08.03_2026-12-10T18-05-12.txt", "-2" and
    // on for another copy of the same second), then removes the oldest copies beyond
    // kKeptPerObject of that object number and adapter serial; the new copy is never one of them.
    // Returns the new file's path; throws std::runtime_error "Резервная копия не сохранена:
    // <reason>" when nothing was saved.
    std::filesystem::path Save(const TModuleSettings& settings, int objectNumber,
                               const std::string& moduleVersion,
                               std::chrono::system_clock::time_point when,
                               const TBackupOrigin& origin = {}) const;

    // The copies, newest first (by the order they were saved in, not by the clock: see
    // BackupStore.cpp); of one object number when given. Files of other names are no copies and
    // are left out. A folder that does not exist holds none.
    std::vector<TBackupEntry> List(std::optional<int> objectNumber = {}) const;

    // A copy read as the window's load reads a settings file; throws std::runtime_error when the
    // file cannot be read.
    static TModuleSettings Load(const std::filesystem::path& path);

  private:
    std::filesystem::path m_folder;
};

// The version as a part of a file name: blanks become "-", anything but ASCII letters, digits,
// "." and "-" becomes "_".
std::string BackupVersionPart(const std::string& moduleVersion);
