#include "shell/ToolSettings.h"

#include <algorithm>

#include "backup/BackupStore.h"
#include "ini/IniFile.h"
#include "log/LogWriter.h"
#include "pages/PageBase.h"
#include "shell/ConnectDialog.h"
#include "shell/MainWindow.h"
#include "shell/PageHost.h"
#include "shell/ToolSettingsKeys.h"

namespace {

using ToolSettingsKeys::kBackupFolderKey;
using ToolSettingsKeys::kConnectSection;
using ToolSettingsKeys::kFileFolderKey;
using ToolSettingsKeys::kMainSection;
using ToolSettingsKeys::kPagesFileKey;

std::string RecentFileKey(std::size_t number) {
    return ToolSettingsKeys::kRecentFileKeyPrefix + std::to_string(number);
}

}  // namespace

TToolSettings::TToolSettings(TMainWindow& mainForm, TPageHost& pages, TLogWriter& log,
                             std::string settingsFile, std::string startFile)
    : m_mainForm(mainForm),
      m_pages(pages),
      m_log(log),
      m_settingsFile(std::move(settingsFile)),
      m_startFile(startFile.empty() ? m_settingsFile : std::move(startFile)),
      m_backupFolder(TBackupStore::DefaultFolder()) {}

std::string TToolSettings::LoadStart() {
    const TIniFile ini(m_startFile);
    TPageHost::Load(ini, m_pages.Pages(), m_log);
    m_mainForm.SetFileFolder(
        QString::fromStdString(ini.ReadString(kMainSection, kFileFolderKey, "")));
    // A folder the user chose is kept; otherwise the default follows the environment.
    if (const std::string backups = ini.ReadString(kMainSection, kBackupFolderKey, "");
        !backups.empty()) {
        m_backupFolder = backups;
        m_backupFolderChosen = true;
    }
    for (std::size_t n = 1; n <= kRecentFileCount; ++n) {
        const std::string file = ini.ReadString(kMainSection, RecentFileKey(n), "");
        if (!file.empty() &&
            std::find(m_recentFiles.begin(), m_recentFiles.end(), file) == m_recentFiles.end()) {
            m_recentFiles.push_back(file);
        }
    }
    m_mainForm.ShowRecentFiles(m_recentFiles);
    std::string pagesFile = ini.ReadString(kMainSection, kPagesFileKey, "");
    std::error_code ec;
    if (std::filesystem::exists(m_startFile, ec) && !HoldsSettings(ini)) {
        m_replaceSettingsFile = true;
        m_log.WriteInfo("Файл " + m_startFile +
                        " не содержит настроек программы: настройки по умолчанию");
    }
    return pagesFile;
}

bool TToolSettings::HoldsSettings(const TIniFile& ini) const {
    const std::vector<TPageBase*>& pages = m_pages.Pages();
    return ini.SectionExists(kConnectSection) ||
           std::any_of(pages.begin(), pages.end(), [&ini](const TPageBase* page) {
               return ini.SectionExists(page->Name().toStdString());
           });
}

std::unique_ptr<TIniFile> TToolSettings::OpenForUpdate() const {
    std::error_code ec;
    if (m_startFile != m_settingsFile && !m_replaceSettingsFile &&
        !std::filesystem::exists(m_settingsFile, ec)) {
        // The install's file is the base of the user's own, so that what only it holds stays.
        auto ini = std::make_unique<TIniFile>(m_startFile);
        ini->SetFileName(m_settingsFile);
        return ini;
    }
    auto ini = std::make_unique<TIniFile>(m_settingsFile);
    if (m_replaceSettingsFile) {
        ini->Clear();
    }
    return ini;
}

void TToolSettings::Commit(TIniFile& ini) {
    ini.UpdateFile();
    m_replaceSettingsFile = false;
}

void TToolSettings::Save(const std::string& pagesFile) {
    if (!m_readOnly) {
        const auto ini = OpenForUpdate();
        for (TPageBase* page : m_pages.Pages()) {
            page->SaveToIni(*ini);
        }
        ini->WriteString(kMainSection, kFileFolderKey, m_mainForm.FileFolder().toStdString());
        if (m_backupFolderChosen) {
            ini->WriteString(kMainSection, kBackupFolderKey, m_backupFolder.string());
        }
        if (!pagesFile.empty() || ini->ValueExists(kMainSection, kPagesFileKey)) {
            ini->WriteString(kMainSection, kPagesFileKey, pagesFile);
        }
        for (std::size_t n = 1; n <= kRecentFileCount; ++n) {
            // A slot the list no longer fills is emptied, so that no old name comes back.
            if (n <= m_recentFiles.size()) {
                ini->WriteString(kMainSection, RecentFileKey(n), m_recentFiles[n - 1]);
            } else if (ini->ValueExists(kMainSection, RecentFileKey(n))) {
                ini->WriteString(kMainSection, RecentFileKey(n), "");
            }
        }
        Commit(*ini);
    }
    m_settled = true;
}

void TToolSettings::LoadConnectSettings(TConnectDialog& dialog) const {
    std::error_code ec;
    const TIniFile ini(std::filesystem::exists(m_settingsFile, ec) ? m_settingsFile : m_startFile);
    dialog.LoadFromIni(ini);
}

void TToolSettings::SaveConnectSettings(TConnectDialog& dialog) {
    if (m_readOnly) {
        return;
    }
    const auto ini = OpenForUpdate();
    dialog.SaveToIni(*ini);
    Commit(*ini);
}

void TToolSettings::NoteRecentFile(const std::string& path) {
    m_recentFiles.erase(std::remove(m_recentFiles.begin(), m_recentFiles.end(), path),
                        m_recentFiles.end());
    m_recentFiles.insert(m_recentFiles.begin(), path);
    if (m_recentFiles.size() > kRecentFileCount) {
        m_recentFiles.resize(kRecentFileCount);
    }
    m_mainForm.ShowRecentFiles(m_recentFiles);
}

void TToolSettings::ChooseBackupFolder(const std::filesystem::path& folder) {
    m_backupFolder = folder;
    m_backupFolderChosen = true;
}
