// The user's questions as the program asks them: modal dialogs and message boxes over the main
// window.
#pragma once

#include "shell/UserQuestions.h"

class QWidget;

class TWindowQuestions : public IUserQuestions {
  public:
    // The boxes and windows are centred on the parent, which outlives this.
    explicit TWindowQuestions(QWidget& parent) : m_parent(parent) {}

    std::vector<TSerialPortInfo> ListPorts() override;
    bool RunConnectDialog(TConnectDialog& dialog) override;
    void RunErrorWindow(TErrorListWindow& window) override;
    // Three answers: write with the new number, keep the old one and write the rest, or write
    // nothing; Enter and Esc write nothing.
    TRenumberAnswer AskRenumber(int from, int to) override;
    TLeaveAnswer AskLeaveUnwritten(int count, TLeaveReason reason) override;
    bool AskWriteWithoutBackup(const std::string& question) override;
    std::optional<std::string> ChooseFolder(const std::string& current) override;
    void ShowLoadNote(const std::string& text) override;
    void ShowLoadReplacements(const std::vector<std::string>& lines) override;
    void RunCompareWindow(TCompareWindow& window) override;
    bool RunBackupsDialog(TBackupsDialog& dialog) override;
    bool RunScanDialog(TScanDialog& dialog) override;
    bool RunCopyRelayDialog(TCopyRelayDialog& dialog) override;
    bool RunPrintDialog(QPrintDialog& dialog) override;
    void RunBatchWriteDialog(TBatchWriteDialog& dialog) override;
    std::optional<std::string> ChooseCsvFile(const std::string& offered) override;

  private:
    QWidget& m_parent;
};
