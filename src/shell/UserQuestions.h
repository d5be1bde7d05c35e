// What the window asks the user: one call per question or dialog run. The forms controller asks
// only through this, so that tests and tools can answer without a modal window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "control/DeviceView.h"
#include "serial/SerialPortInfo.h"
#include "shell/LeaveQuestion.h"

class QPrintDialog;
class TBackupsDialog;
class TBatchWriteDialog;
class TCompareWindow;
class TConnectDialog;
class TCopyRelayDialog;
class TErrorListWindow;
class TScanDialog;

class IUserQuestions {
  public:
    IUserQuestions() = default;
    IUserQuestions(const IUserQuestions&) = delete;
    IUserQuestions& operator=(const IUserQuestions&) = delete;
    virtual ~IUserQuestions() = default;

    // The serial ports the connect and scan dialogs offer.
    virtual std::vector<TSerialPortInfo> ListPorts() = 0;
    // True connects with what the dialog holds.
    virtual bool RunConnectDialog(TConnectDialog& dialog) = 0;
    // The errors and notes of an exchange that finished.
    virtual void RunErrorWindow(TErrorListWindow& window) = 0;
    // Before a write changes the module's object number.
    virtual TRenumberAnswer AskRenumber(int from, int to) = 0;
    // Before a connection with values the module does not hold ends.
    virtual TLeaveAnswer AskLeaveUnwritten(int count, TLeaveReason reason) = 0;
    // No copy of the module could be made before a write; true writes all the same.
    virtual bool AskWriteWithoutBackup(const std::string& question) = 0;
    // A folder, starting at the given one; nothing when the user cancels.
    virtual std::optional<std::string> ChooseFolder(const std::string& current) = 0;
    // What "Загрузить" tells of pages the file did not hold, and the values the pages replaced.
    virtual void ShowLoadNote(const std::string& text) = 0;
    virtual void ShowLoadReplacements(const std::vector<std::string>& lines) = 0;
    // The compare window of "Сравнить с модулем" and "Сравнить с файлом…".
    virtual void RunCompareWindow(TCompareWindow& window) = 0;
    // True loads the copy the dialog chose.
    virtual bool RunBackupsDialog(TBackupsDialog& dialog) = 0;
    // True connects to the module the dialog chose.
    virtual bool RunScanDialog(TScanDialog& dialog) = 0;
    // True copies to the relays the dialog chose.
    virtual bool RunCopyRelayDialog(TCopyRelayDialog& dialog) = 0;
    // True prints.
    virtual bool RunPrintDialog(QPrintDialog& dialog) = 0;
    // «Записать в несколько модулей…»: the dialog runs its writes itself until it is closed.
    virtual void RunBatchWriteDialog(TBatchWriteDialog& dialog) = 0;
    // Where to save the table of modules written, offering a path; nothing when the user cancels.
    virtual std::optional<std::string> ChooseCsvFile(const std::string& offered) = 0;
};
