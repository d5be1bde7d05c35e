// The forms controller: the main window's commands, handed on to the units that do each job (the
// page host, the tool's settings, the connection, the edit history, the backup, the module
// exchange, the settings-file commands, the compare, the dialog commands and the writes to
// several modules), which it owns and wires together. Whatever the commands ask the user goes
// through one IUserQuestions.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/BatchWriteCommands.h"
#include "shell/CompareCommands.h"
#include "shell/DialogCommands.h"
#include "shell/EditHistory.h"
#include "shell/LeaveQuestion.h"
#include "shell/MainCommands.h"
#include "shell/ModuleBackup.h"
#include "shell/ModuleConnection.h"
#include "shell/ModuleExchange.h"
#include "shell/PageHost.h"
#include "shell/SettingsFileCommands.h"
#include "shell/ToolSettings.h"
#include "shell/UnwrittenMarks.h"

class IUserQuestions;
class TCommonPage;
class TLogWriter;
class TMainWindow;
class TPageBase;
class TProgressWindow;
class TRelayPage;

class TFormsController : public IMainCommands {
  public:
    // The pages are loaded from startFile, or from settingsFile when it is empty. The questions
    // outlive the controller.
    TFormsController(TMainWindow& mainForm, TProgressWindow& progress, IUserQuestions& questions,
                     std::string settingsFile, std::string startFile = {});
    // Asks the user with the window's own dialogs and message boxes.
    TFormsController(TMainWindow& mainForm, TProgressWindow& progress, std::string settingsFile,
                     std::string startFile = {});
    ~TFormsController() override;

    // Saves the pages to the settings file and frees them; an error of the save reaches the
    // caller. The destructor does the same, silently, when this was not called.
    void Shutdown();

    void Connect() override;
    // The connect dialog with this port and object number filled in, as after a search.
    void ConnectTo(const std::string& portName, int objectNumber);
    void Disconnect() override;
    void ReadCurrent() override { m_exchange.ReadCurrent(); }
    void WriteCurrent() override { m_exchange.WriteCurrent(); }
    void ReadAll() override { m_exchange.ReadAll(); }
    void WriteAll() override { m_exchange.WriteAll(); }
    void SelectPage(int index) override { m_pages.SelectPage(index); }
    // Pages loaded from another file are no longer the settings the modules written before got.
    void LoadFromFile(const std::string& fileName) override;
    void SaveToFile(const std::string& fileName) override { m_files.Save(fileName); }
    void SetCurrentDefaults() override { m_files.SetCurrentDefaults(); }
    void SetAllDefaults() override { m_files.SetAllDefaults(); }
    void CompareWithModule() override { m_compare.CompareWithModule(); }
    void CompareWithFile(const std::string& fileName) override {
        m_compare.CompareWithFile(fileName);
    }
    void ShowBackups() override;
    void FindModule() override;
    void WriteSeveralModules() override { m_batch.Run(); }
    // The report, with the modules written to with the pages' settings on a page of its own.
    void MakeReport(const std::string& fileName) override {
        m_dialogs.MakeReport(fileName, m_batch.ReportTables(m_pages.Settings()));
    }
    void PrintReport() override { m_dialogs.PrintReport(m_batch.ReportTables(m_pages.Settings())); }
    void WriteChanges() override { m_exchange.WriteChanges(); }
    void Undo() override;
    void CopyRelay() override { m_dialogs.CopyRelay(); }
    // Gives each target relay (1..5) the source relay's duration and reactions, as one step.
    void CopyRelay(int source, const std::vector<int>& targets) {
        m_dialogs.CopyRelay(source, targets);
    }
    void Redo() override;
    // How many files "Файл" lists.
    static constexpr std::size_t kRecentFileCount = TToolSettings::kRecentFileCount;
    const std::vector<std::string>& RecentFiles() const { return m_settings.RecentFiles(); }
    // The history of the pages' values: every change is a step that Undo takes back.
    const TSettingsHistory& History() const { return m_history.History(); }
    // Writes nothing when the settings are read-only.
    void SaveSettings() override;
    void DiscardSettings() override { m_settings.Discard(); }
    bool ConfirmClose() override;
    std::string PagesObjectNumber() const override { return m_pages.ObjectNumber(); }
    std::string PagesFileName() const override { return m_history.FileName(); }
    void DisconnectAtClose() override;
    // The values of the pages that differ from what the connection knows the module holds; 0
    // without a connection.
    int UnwrittenCount() const { return m_connection.UnwrittenCount(); }
    // True between the locking and the unlocking of the controls around a module exchange.
    bool IsExchangeRunning() const override {
        return m_exchange.IsRunning() || m_batch.IsRunning();
    }

    // Another copy of the tool owns the settings: they are read, and never written.
    void SetSettingsReadOnly(bool readOnly);

    bool IsConnected() const { return m_connection.IsConnected(); }
    TCommonPage* CommonPage() const { return m_pages.CommonPage(); }
    TRelayPage* RelayPage(int number) const { return m_pages.RelayPage(number); }
    TPageBase* CurrentPage() const { return m_pages.CurrentPage(); }
    // The index of the page on screen; -1 before the pages exist.
    int CurrentPageIndex() const { return m_pages.CurrentPageIndex(); }
    // The pages in index order: the position of a page here is its index in the tree.
    const std::vector<TPageBase*>& Pages() const { return m_pages.Pages(); }
    TLogWriter& Log() const { return *m_log; }
    // The settings file that is written when the tool closes.
    const std::string& SettingsFile() const { return m_settings.SettingsFile(); }

    // Where the module's settings are kept before the first write of each connection.
    const std::filesystem::path& BackupFolder() const { return m_settings.BackupFolder(); }
    // Another folder for this run only; current.ini keeps only a folder the user chose.
    void SetBackupFolder(const std::filesystem::path& folder) {
        m_settings.SetBackupFolder(folder);
    }
    // "Настройки → Папка резервных копий…": another folder for the copies, kept in current.ini.
    void ChooseBackupFolder() override { m_backup.ChooseFolder(); }

  private:
    TFormsController(TMainWindow& mainForm, TProgressWindow& progress,
                     std::unique_ptr<IUserQuestions> ownQuestions, IUserQuestions* questions,
                     std::string settingsFile, std::string startFile);
    // The connect dialog, with the port and number of a module found by a scan when given, and
    // the window told what came of it.
    void ConnectAndShow(const std::optional<std::pair<std::string, int>>& found);
    // Before the connection ends with unwritten values: asks, and writes them when the user
    // chooses so. False when the connection must stay (the user's choice, or a failed write).
    bool LeaveModule(TLeaveReason reason);

    // The window's own questions, when no others were given.
    std::unique_ptr<IUserQuestions> m_ownQuestions;
    IUserQuestions& m_questions;
    TMainWindow& m_mainForm;
    std::unique_ptr<TLogWriter> m_log;
    TPageHost m_pages;
    TToolSettings m_settings;
    TUnwrittenMarks m_marks;
    TModuleConnection m_connection;
    TEditHistory m_history;
    TModuleBackup m_backup;
    TModuleExchange m_exchange;
    TSettingsFileCommands m_files;
    TCompareCommands m_compare;
    TDialogCommands m_dialogs;
    TBatchWriteCommands m_batch;
    bool m_shutDown = false;
};
