#include "shell/SettingsFileCommands.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "ini/IniFile.h"
#include "pages/PageBase.h"
#include "report/Report.h"
#include "shell/EditHistory.h"
#include "shell/PageHost.h"
#include "shell/ReadableFile.h"
#include "shell/ToolSettings.h"
#include "shell/UserQuestions.h"

// A file that cannot be read, or that holds no page of the tool, changes nothing and says why;
// a file with some pages loads those and names the pages it left as they were.
void TSettingsFileCommands::Load(const std::string& fileName) {
    if (const std::string problem = UnreadableFileProblem(fileName); !problem.empty()) {
        throw std::runtime_error(problem);
    }
    const TIniFile ini(fileName);
    std::vector<TPageBase*> held;
    std::vector<std::string> missing;
    for (TPageBase* page : m_pages.Pages()) {
        if (ini.SectionExists(page->Name().toStdString())) {
            held.push_back(page);
        } else {
            missing.push_back(page->Caption().toStdString());
        }
    }
    if (held.empty()) {
        throw std::runtime_error("Файл " + fileName +
                                 " не содержит настроек страниц программы (это не файл настроек "
                                 "Тарнел или он повреждён). Страницы не изменены.");
    }
    std::vector<std::string> replaced;
    m_history.AsOneStep("Загрузить " + std::filesystem::path(fileName).filename().string(),
                        [&] { replaced = TPageHost::Load(ini, held, m_log); });
    NoteFile(fileName);
    m_history.SetReportSource(FileSource(fileName));
    if (!missing.empty()) {
        std::string pages;
        for (const std::string& caption : missing) {
            pages += (pages.empty() ? "" : ", ") + caption;
        }
        m_questions.ShowLoadNote("В файле " + fileName + " нет настроек страниц: " + pages +
                                 ". Эти страницы сохранили свои значения.");
    }
    if (!replaced.empty()) {
        m_questions.ShowLoadReplacements(replaced);
    }
}

void TSettingsFileCommands::Save(const std::string& fileName) {
    TIniFile ini(fileName);
    for (TPageBase* page : m_pages.Pages()) {
        page->SaveToIni(ini);
    }
    ini.UpdateFile();
    NoteFile(fileName);
}

void TSettingsFileCommands::SetCurrentDefaults() {
    TPageBase* page = m_pages.CurrentPage();
    m_history.AsOneStep("По умолчанию — " + page->Caption().toStdString(),
                        [page] { page->SetDefaults(); });
}

void TSettingsFileCommands::SetAllDefaults() {
    m_history.AsOneStep("По умолчанию все", [this] {
        for (TPageBase* page : m_pages.Pages()) {
            page->SetDefaults();
        }
    });
}

void TSettingsFileCommands::NoteFile(const std::string& fileName) {
    std::error_code ec;
    std::string path = std::filesystem::absolute(fileName, ec).lexically_normal().string();
    if (ec) {
        path = fileName;
    }
    m_settings.NoteRecentFile(path);
    m_history.NoteSource(path);
}
