// The tool's own settings kept between runs (current.ini): the pages as the tool closed, the
// connect dialog, the file dialogs' folder, the backups folder, the recent files and the file
// the pages came from; read-only while another copy of the tool owns them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TConnectDialog;
class TIniFile;
class TLogWriter;
class TMainWindow;
class TPageHost;

class TToolSettings {
  public:
    // The settings are loaded from startFile, and saved to settingsFile.
    TToolSettings(TMainWindow& mainForm, TPageHost& pages, TLogWriter& log,
                  std::string settingsFile, std::string startFile);

    // Loads the pages and the window's folders and recent files from the start file; gives the
    // file the pages came from in the last run, as the settings name it.
    std::string LoadStart();
    // Saves the pages and the window's state, with the file the title names; writes nothing when
    // read-only. The settings are settled either way.
    void Save(const std::string& pagesFile);
    // The user chose to close without saving: nothing is written at the end.
    void Discard() { m_settled = true; }
    // Saved or discarded at close: the end of the program writes nothing more.
    bool Settled() const { return m_settled; }
    // Another copy of the tool owns the settings: they are read, and never written.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // The settings file that is written when the tool closes.
    const std::string& SettingsFile() const { return m_settingsFile; }

    void LoadConnectSettings(TConnectDialog& dialog) const;
    void SaveConnectSettings(TConnectDialog& dialog);

    // How many files "Файл" lists.
    static constexpr std::size_t kRecentFileCount = 8;
    // The files last loaded or saved, the newest first.
    const std::vector<std::string>& RecentFiles() const { return m_recentFiles; }
    // The file heads the recent files and the menu shows them.
    void NoteRecentFile(const std::string& path);

    // Where the module's settings are kept before the first write of each connection.
    const std::filesystem::path& BackupFolder() const { return m_backupFolder; }
    void SetBackupFolder(const std::filesystem::path& folder) { m_backupFolder = folder; }
    // A folder the user chose, which the settings keep from now on.
    void ChooseBackupFolder(const std::filesystem::path& folder);

  private:
    // The settings file holds settings of this tool, not only foreign or broken content.
    bool HoldsSettings(const TIniFile& ini) const;
    // The settings file as the next save of it starts: the start file's content while the
    // settings file does not exist, nothing at all when the loaded file held no settings.
    std::unique_ptr<TIniFile> OpenForUpdate() const;
    // Commits the file that OpenForUpdate gave.
    void Commit(TIniFile& ini);

    TMainWindow& m_mainForm;
    TPageHost& m_pages;
    TLogWriter& m_log;
    std::string m_settingsFile;
    // The file the settings were loaded from at start: the settings file, or the one of a
    // read-only install while the user has none of their own yet.
    std::string m_startFile;
    // The start file held no settings: the next save replaces it whole instead of adding to it.
    bool m_replaceSettingsFile = false;
    bool m_settled = false;
    bool m_readOnly = false;
    std::vector<std::string> m_recentFiles;
    std::filesystem::path m_backupFolder;
    // The backups folder was chosen by the user, and is kept in the settings file.
    bool m_backupFolderChosen = false;
};
