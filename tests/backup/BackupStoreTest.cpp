// The backup folder: the names a copy gets and what it records, the copies kept per object number
// and adapter, the listing in the order of the saves, and the refusal of a folder that takes no
// copy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FileContents.h"
#include "Unprivileged.h"
#include "backup/BackupStore.h"
#include "cli/ModuleSettingsFile.h"
#include "model/ModuleSettingsIni.h"

namespace fs = std::filesystem;

// A failed comparison shows the entries, not their bytes.
void PrintTo(const TBackupEntry& entry, std::ostream* out) {
    *out << entry.Path << " obj" << entry.ObjectNumber << " " << entry.Version << " " << entry.Time
         << " port=" << entry.Origin.Port << " serial=" << entry.Origin.AdapterSerial
         << " file=" << entry.Origin.SettingsFile;
}

namespace {

// 2026-12-10 18:05:12 local time, plus a number of seconds.
std::chrono::system_clock::time_point LocalTime(int extraSeconds = 0) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 10;
    local.tm_hour = 18;
    local.tm_min = 5;
    local.tm_sec = 12;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local)) +
           std::chrono::seconds(extraSeconds);
}

TModuleSettings SomeSettings(int duration) {
    TModuleSettings settings;
    settings.Common.ObjectNumber = "10";
    settings.Relays[2].Duration = duration;
    settings.Relays[4].Zone(zeAlarm, 3) = rrOn1Hz;
    return settings;
}

// The duration that tells the copies of SomeSettings apart.
int Duration(const TBackupEntry& entry) {
    return TBackupStore::Load(entry.Path).Relays[2].Duration;
}

std::vector<std::string> Names(const std::vector<TBackupEntry>& entries) {
    std::vector<std::string> names;
    for (const TBackupEntry& entry : entries) {
        names.push_back(entry.Path.filename().string());
    }
    return names;
}

class BackupStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarnel-backup-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(BackupStoreTest, ACopyIsNamedByObjectVersionAndLocalTimeAndLoadsBack) {
    const TBackupStore store(m_dir / "data" / "backups");
    const TModuleSettings settings = SomeSettings(77);
    const TBackupOrigin origin{"ttyUSB0", "A50285BI", "/home/installer/Объекты/site 10.txt"};
    const fs::path path = store.Save(settings, 10, "VER 08.03", LocalTime(), origin);
    EXPECT_EQ(path, m_dir / "data" / "backups" / "obj10_VER-08.03_2026-12-10T18-05-12.txt");
    // The settings as a read of the module gives them, then where they came from.
    EXPECT_EQ(FileContents(path), FormatModuleSettings(settings) +
                                      "\n[Backup]\nPort=ttyUSB0\nAdapterSerial=A50285BI\n"
                                      "SettingsFile=/home/installer/Объекты/site 10.txt\n"
                                      "Sequence=1\n");
    // The folders made for it are the user's alone.
    for (const fs::path& folder : {m_dir / "data", m_dir / "data" / "backups"}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700U) << folder;
    }
    // A caller that knows nothing of the origin leaves it out.
    const fs::path bare = store.Save(settings, 10, "VER 08.03", LocalTime(1));
    EXPECT_TRUE(FileContents(bare).ends_with("No5=0\n\n[Backup]\nSequence=2\n"));
    EXPECT_EQ(store.List(), (std::vector<TBackupEntry>{
                                {bare, 10, "VER-08.03", "2026-12-10 18:05:13"},
                                {path, 10, "VER-08.03", "2026-12-10 18:05:12", origin},
                            }));
}

// The copy's own section is no obstacle to any reader of settings files: the window's load of a
// copy, tarnel-cli's load of a file as the window loads it, and its load of a file to write.
TEST_F(BackupStoreTest, ACopyLoadsBackWhereverASettingsFileIsRead) {
    const TBackupStore store(m_dir);
    const TModuleSettings settings = SomeSettings(77);
    const fs::path path = store.Save(settings, 10, "VER 08.03", LocalTime(),
                                     {"/dev/ttyUSB0", "A50285BI", "/home/installer/site.txt"});
    EXPECT_EQ(TBackupStore::Load(path), settings);
    std::vector<std::string> replaced;
    EXPECT_EQ(LoadModuleSettingsFile(path.string(), replaced), settings);
    EXPECT_TRUE(replaced.empty());
    const THeldSettings held = LoadHeldSettingsFile(path.string());
    EXPECT_EQ(held.Values, settings);
    EXPECT_EQ(held.Held.Size(),
              LoadHeldSettingsText("module", FormatModuleSettings(settings)).Held.Size());
}

TEST_F(BackupStoreTest, TheVersionBecomesASafePartOfTheName) {
    const struct {
        const char* Answer;
        const char* Part;
    } cases[] = {
        {"VER 08.03", "VER-08.03"},
        {"../../etc/x", ".._.._etc_x"},
        {"a\tb\r\n*?", "a_b____"},
        {"Вер", "______"},
        {"", "_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        EXPECT_EQ(BackupVersionPart(c.Answer), c.Part);
        const TBackupStore store(m_dir / c.Part);
        const fs::path path = store.Save(SomeSettings(1), 7, c.Answer, LocalTime());
        EXPECT_EQ(path.parent_path(), m_dir / c.Part);
        ASSERT_EQ(store.List().size(), 1U);
        EXPECT_EQ(store.List()[0].Version, c.Part);
    }
    EXPECT_EQ(BackupVersionPart(std::string(100, 'V')).size(), 40U);
}

TEST_F(BackupStoreTest, CopiesOfTheSameSecondKeepNamesOfTheirOwn) {
    const TBackupStore store(m_dir);
    for (int duration = 1; duration <= 3; ++duration) {
        store.Save(SomeSettings(duration), 10, "VER 08.03", LocalTime());
    }
    const std::vector<TBackupEntry> listed = store.List();
    EXPECT_EQ(Names(listed), (std::vector<std::string>{
                                 "obj10_VER-08.03_2026-12-10T18-05-12-3.txt",
                                 "obj10_VER-08.03_2026-12-10T18-05-12-2.txt",
                                 "obj10_VER-08.03_2026-12-10T18-05-12.txt",
                             }));
    ASSERT_EQ(listed.size(), 3U);
    EXPECT_EQ(TBackupStore::Load(listed[0].Path), SomeSettings(3));
    EXPECT_EQ(TBackupStore::Load(listed[2].Path), SomeSettings(1));
}

// Copies count against the limit by object number and adapter: fifty saves of one keep its
// newest fifty and push none of another's out. Copies without an adapter's serial number count
// together, so that those of another adapter do not push them out either.
TEST_F(BackupStoreTest, TheNewestFiftyOfAnObjectAndAdapterAreKept) {
    const struct {
        const char* Name;
        int OtherObject;
        const char* OtherSerial;
        const char* Serial;
    } cases[] = {
        {"another number", 11, "", ""},
        {"another adapter", 10, "FT-SITE-B", "FT-SITE-A"},
        {"without a serial, against an adapter's", 10, "", "FT-SITE-A"},
        {"an adapter's, against copies without a serial", 10, "FT-SITE-A", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBackupStore store(m_dir / c.Name);
        const auto isOther = [&c](const TBackupEntry& entry) {
            return entry.ObjectNumber == c.OtherObject &&
                   entry.Origin.AdapterSerial == c.OtherSerial;
        };
        const TBackupOrigin other{"ttyUSB1", c.OtherSerial, ""};
        store.Save(SomeSettings(1), c.OtherObject, "VER 08.03", LocalTime(-3600), other);
        store.Save(SomeSettings(1), c.OtherObject, "VER 08.03", LocalTime(-3599), other);
        const TBackupOrigin origin{"ttyUSB0", c.Serial, ""};
        for (int second = 0; second <= 50; ++second) {
            store.Save(SomeSettings(second), 10, "VER 08.03", LocalTime(second), origin);
        }
        const std::vector<TBackupEntry> all = store.List();
        EXPECT_EQ(std::count_if(all.begin(), all.end(), isOther), 2);
        std::vector<TBackupEntry> kept;
        std::copy_if(all.begin(), all.end(), std::back_inserter(kept),
                     [&](const TBackupEntry& entry) { return !isOther(entry); });
        ASSERT_EQ(kept.size(), TBackupStore::kKeptPerObject);
        // The oldest, of second 0, went; the newest is first.
        EXPECT_EQ(Duration(kept.front()), 50);
        EXPECT_EQ(Duration(kept.back()), 1);
        EXPECT_FALSE(fs::exists(m_dir / c.Name / "obj10_VER-08.03_2026-12-10T18-05-12.txt"));
    }
}

// A clock that ran ahead and was set right, or a change of time zone, leaves copies whose names
// say a time after the next save's: that save's copy is still the newest, listed first, and one of
// the others makes room for it. The copies ahead may be this tool's own or an older tool's, which
// wrote no more than the settings.
TEST_F(BackupStoreTest, ACopySavedAfterCopiesNamedInTheFutureIsKeptAndListedFirst) {
    const struct {
        const char* Name;
        bool WrittenBySave;
    } cases[] = {
        {"saved by this tool", true},
        {"saved by an older tool", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path folder = m_dir / (c.WrittenBySave ? "saved" : "older");
        const TBackupStore store(folder);
        for (int ahead = 0; ahead < static_cast<int>(TBackupStore::kKeptPerObject); ++ahead) {
            if (c.WrittenBySave) {
                store.Save(SomeSettings(ahead), 10, "VER 08.03", LocalTime(3600 + ahead));
            } else {
                char name[64];
                std::snprintf(name, sizeof name, "obj10_VER-08.03_2026-12-10T19-06-%02d.txt",
                              ahead);
                fs::create_directories(folder);
                SaveModuleSettingsFile((folder / name).string(), SomeSettings(ahead));
            }
        }
        const fs::path saved = store.Save(SomeSettings(200), 10, "VER 08.03", LocalTime());
        EXPECT_TRUE(fs::exists(saved));
        const std::vector<TBackupEntry> kept = store.List(10);
        ASSERT_EQ(kept.size(), TBackupStore::kKeptPerObject);
        EXPECT_EQ(kept.front().Path, saved);
        // The rest newest first by their names, and the oldest of them went.
        EXPECT_EQ(Duration(kept[1]), 49);
        EXPECT_EQ(Duration(kept.back()), 1);
    }
}

TEST_F(BackupStoreTest, TheListingIsNewestFirstAndLeavesOtherFilesOut) {
    const TBackupStore store(m_dir);
    const fs::path older = store.Save(SomeSettings(1), 10, "VER 08.03", LocalTime(-86400));
    const fs::path other = store.Save(SomeSettings(2), 3, "VER 08.00", LocalTime());
    const fs::path newer = store.Save(SomeSettings(3), 10, "VER 08.03", LocalTime(60));
    for (const char* foreign :
         {"notes.txt", "obj10_VER-08.03_2026-12-10T18-05.txt", "obj10_2026-12-10T18-05-12.txt",
          "obj100_V_2026-12-10T18-05-12.txt", "obj10_V_2026-12-10T18-05-12.txt~",
          "xobj10_V_2026-12-10T18-05-12.txt"}) {
        std::ofstream(m_dir / foreign) << "[FormCommon]\netO=10\n";
    }
    fs::create_directory(m_dir / "obj10_V_2027-01-01T00-00-00.txt");

    const struct {
        std::optional<int> Object;
        std::vector<fs::path> Expected;
    } cases[] = {
        {std::nullopt, {newer, other, older}},
        {10, {newer, older}},
        {3, {other}},
        {42, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Object.value_or(-1));
        std::vector<fs::path> paths;
        for (const TBackupEntry& entry : store.List(c.Object)) {
            paths.push_back(entry.Path);
        }
        EXPECT_EQ(paths, c.Expected);
    }
    EXPECT_EQ(store.List(3).at(0).Time, "2026-12-10 18:05:12");
    EXPECT_EQ(store.List(10).at(1).Time, "2026-12-09 18:05:12");
    EXPECT_TRUE(TBackupStore(m_dir / "missing").List().empty());
}

TEST_F(BackupStoreTest, AFolderThatTakesNoCopyIsRefusedWithTheReason) {
    const fs::path locked = m_dir / "locked";
    fs::create_directory(locked);
    const std::string failure = AsUnprivilegedUser(m_dir, [&]() -> std::string {
        ::chmod(locked.c_str(), 0555);
        const std::string expected =
            "Резервная копия не сохранена: нет прав на запись в папку " + locked.string();
        for (const fs::path& folder : {locked, locked / "backups"}) {
            const TBackupStore store(folder);
            try {
                store.Save(SomeSettings(1), 10, "VER 08.03", LocalTime());
                return "saved into " + folder.string();
            } catch (const std::runtime_error& error) {
                if (!std::string(error.what()).starts_with(expected)) {
                    return error.what();
                }
            }
        }
        return fs::is_empty(locked) ? "" : "something was left in the folder";
    });
    EXPECT_EQ(failure, "");
}

TEST_F(BackupStoreTest, TheDefaultFolderFollowsXdgDataHome) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> xdg =
        savedXdg != nullptr ? std::optional<std::string>(savedXdg) : std::nullopt;
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome != nullptr ? savedHome : "";
    ::setenv("HOME", "/home/user", 1);
    const struct {
        std::optional<std::string> Xdg;
        const char* Folder;
    } cases[] = {
        {"/data/x", "/data/x/tarnel-config/backups"},
        {std::nullopt, "/home/user/.local/share/tarnel-config/backups"},
        {"", "/home/user/.local/share/tarnel-config/backups"},
        {"relative/data", "/home/user/.local/share/tarnel-config/backups"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xdg.value_or("(unset)"));
        if (c.Xdg) {
            ::setenv("XDG_DATA_HOME", c.Xdg->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        EXPECT_EQ(TBackupStore::DefaultFolder(), fs::path(c.Folder));
    }
    ::setenv("HOME", home.c_str(), 1);
    if (xdg) {
        ::setenv("XDG_DATA_HOME", xdg->c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
