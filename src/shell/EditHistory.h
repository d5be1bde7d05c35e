// The edit history: every change of the pages' values is a step that undo takes back and redo
// makes again, and the files the pages came from, which the title and the report name.
#pragma once

#include <string>
#include <vector>

#include "model/ModuleSettings.h"
#include "model/SettingsHistory.h"

class TMainWindow;
class TModuleConnection;
class TPageHost;

class TEditHistory {
  public:
    TEditHistory(TMainWindow& mainForm, TPageHost& pages, TModuleConnection& connection)
        : m_mainForm(mainForm), m_pages(pages), m_connection(connection) {}

    const TSettingsHistory& History() const { return m_history; }
    // What the pages show now is where the history begins.
    void Begin();
    // Records what the pages changed since the last step as the step `name`, and tells the
    // window what can be undone.
    void RecordStep(const std::string& name);
    // Runs a command that changes the pages' values as one step, also when it fails halfway;
    // a change the user had not finished yet becomes a step of its own first.
    template <typename TBody>
    void AsOneStep(const std::string& name, TBody body);
    // Tells the window what can be undone and redone, the title's file and the unwritten marks.
    void Show();
    // Moves the pages one step back or forward, and shows where the step changed them.
    void Undo();
    void Redo();

    // The pages now hold what the file (or the module copy) at the path holds.
    void NoteSource(const std::string& path);
    // The file the pages came from in the last run, as the settings name it.
    void NoteStartSource(const std::string& path);
    // The file the title names; empty when none.
    const std::string& FileName() const { return m_fileName; }

    // What the report says of where the pages' values came from: the last whole read of the
    // module or the last file loaded, as the report words it.
    void SetReportSource(std::string source) { m_reportSource = std::move(source); }
    std::string ReportSourceText() const;

  private:
    void StepThroughHistory(bool (TSettingsHistory::*step)(TModuleSettings&));
    void ShowFileState();

    TMainWindow& m_mainForm;
    TPageHost& m_pages;
    TModuleConnection& m_connection;
    TSettingsHistory m_history;
    // The pages' values as the last step left them.
    TModuleSettings m_recordedSettings;
    // The files (and module copies) the pages were loaded from or saved to, the newest first,
    // with what each held.
    struct TPagesSource {
        std::string Path;
        TModuleSettings Settings;
        // The history's undo count when the pages took it: an undo below it takes it back.
        std::size_t UndoDepth = 0;
    };
    static constexpr std::size_t kKeptSources = 16;
    std::vector<TPagesSource> m_sources;
    std::string m_fileName;
    std::string m_reportSource;
};

template <typename TBody>
void TEditHistory::AsOneStep(const std::string& name, TBody body) {
    RecordStep("Правка");
    try {
        body();
    } catch (...) {
        RecordStep(name);
        throw;
    }
    RecordStep(name);
}
