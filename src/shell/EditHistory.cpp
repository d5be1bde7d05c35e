#include "shell/EditHistory.h"

#include <algorithm>

#include "ini/IniFile.h"
#include "model/ModuleCompare.h"
#include "model/ModuleSettingsIni.h"
#include "report/Report.h"
#include "shell/MainWindow.h"
#include "shell/ModuleConnection.h"
#include "shell/PageHost.h"
#include "shell/ReadableFile.h"

void TEditHistory::Begin() {
    m_recordedSettings = m_pages.Settings();
}

void TEditHistory::RecordStep(const std::string& name) {
    TModuleSettings now = m_pages.Settings();
    if (m_history.Record(name, m_recordedSettings, now)) {
        // A new step forgets what could be redone, and with it the files those steps loaded.
        const std::size_t depth = m_history.UndoCount();
        m_sources.erase(std::remove_if(m_sources.begin(), m_sources.end(),
                                       [depth](const TPagesSource& source) {
                                           return source.UndoDepth >= depth;
                                       }),
                        m_sources.end());
    }
    m_recordedSettings = std::move(now);
    Show();
}

void TEditHistory::Show() {
    m_mainForm.ShowHistory(m_history.UndoName(), m_history.RedoName());
    ShowFileState();
    m_connection.ShowUnwritten();
}

void TEditHistory::Undo() {
    StepThroughHistory(&TSettingsHistory::Undo);
}

void TEditHistory::Redo() {
    StepThroughHistory(&TSettingsHistory::Redo);
}

// Typing not yet finished is a step of its own first, so that an undo takes back exactly that.
void TEditHistory::StepThroughHistory(bool (TSettingsHistory::*step)(TModuleSettings&)) {
    RecordStep("Правка");
    TModuleSettings settings = m_pages.Settings();
    const TModuleSettings before = settings;
    if ((m_history.*step)(settings)) {
        m_pages.ShowSettings(settings);
        m_recordedSettings = m_pages.Settings();
        // The user sees what the step changed: its page, the focus on its first value.
        const std::vector<TSettingsDifference> changed =
            CompareSettings(before, m_recordedSettings);
        if (!changed.empty()) {
            m_pages.ShowPlace(changed.front());
        }
    }
    Show();
}

// The file is read again, so that the title says whether the pages still equal it; a file that
// is gone or no settings file any more is named no longer.
void TEditHistory::NoteStartSource(const std::string& path) {
    if (path.empty() || !UnreadableFileProblem(path).empty()) {
        return;
    }
    const TIniFile ini(path);
    if (!HoldsModuleSettings(ini)) {
        return;
    }
    TModuleSettings inFile = m_pages.Settings();
    std::vector<TSettingsReplacement> replaced;
    LoadShownModuleSettings(ini, inFile, replaced);
    m_sources.insert(m_sources.begin(), {path, inFile, 0});
}

void TEditHistory::NoteSource(const std::string& path) {
    m_sources.erase(std::remove_if(m_sources.begin(), m_sources.end(),
                                   [&](const TPagesSource& source) { return source.Path == path; }),
                    m_sources.end());
    m_sources.insert(m_sources.begin(), {path, m_pages.Settings(), m_history.UndoCount()});
    if (m_sources.size() > kKeptSources) {
        m_sources.resize(kKeptSources);
    }
    ShowFileState();
}

// The title names what the pages came from: the newest file whose load or save no undo has taken
// back, marked when the pages differ from it.
void TEditHistory::ShowFileState() {
    const std::size_t depth = m_history.UndoCount();
    const auto shown =
        std::find_if(m_sources.begin(), m_sources.end(),
                     [depth](const TPagesSource& source) { return source.UndoDepth <= depth; });
    if (shown == m_sources.end()) {
        m_fileName.clear();
        m_mainForm.ShowFile({}, false);
        return;
    }
    m_fileName = shown->Path;
    m_mainForm.ShowFile(shown->Path, m_pages.Settings() != shown->Settings);
}

std::string TEditHistory::ReportSourceText() const {
    if (!m_reportSource.empty()) {
        return m_reportSource;
    }
    return m_fileName.empty() ? std::string("Страницы программы") : FileSource(m_fileName);
}
