// The connection to the module: the connect dialog, the COM port and the device controller that
// talks through it, what the window says when it cannot be made or is lost, and the reads aside
// that teach it the module's values.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "serial/SerialErr.h"

class IUserQuestions;
class TComPort;
class TDeviceController;
class TLogWriter;
class TMainWindow;
class TPageHost;
class TProgressWindow;
class TToolSettings;
class TUnwrittenMarks;
class TWindowDeviceView;
struct TConnectResult;

class TModuleConnection {
  public:
    TModuleConnection(TMainWindow& mainForm, TProgressWindow& progress, TLogWriter& log,
                      TPageHost& pages, TToolSettings& settings, TUnwrittenMarks& marks,
                      IUserQuestions& questions);
    TModuleConnection(const TModuleConnection&) = delete;
    TModuleConnection& operator=(const TModuleConnection&) = delete;
    ~TModuleConnection();

    // The device controller of the connection; null without one.
    TDeviceController* Device() const { return m_device.get(); }
    bool IsConnected() const { return m_port != nullptr; }
    // The port of the connection, as the user chose it.
    const std::string& PortName() const { return m_portName; }

    // The connect dialog, with the port and number of a module found by a scan when given; true
    // when a module passed the version check. A connection it replaces lets its module go first.
    bool Connect(const std::optional<std::pair<std::string, int>>& found);
    // Releases the module and closes the port; the port closes even when the release fails.
    void Disconnect();
    // Tells the window whether a module is connected, with the port and object number, and marks
    // the unwritten values.
    void ShowState(bool connected);
    // The status bar's port and object number, or "Нет связи".
    void ShowConnectionState();
    void ShowUnwritten();
    // The pages with values that differ from the module's known ones.
    std::vector<std::string> UnwrittenPageCaptions() const;
    // How many values of the pages differ from them; 0 without a connection.
    int UnwrittenCount() const;

    // Runs a page operation; a failing port ends the connection with one message.
    template <typename TBody>
    void RunOnConnection(bool reading, TBody body);
    // Reads aside the pages whose module values this connection does not know whole; the pages
    // themselves never change. True when the whole module is known then.
    bool ReadUnknownAside();

    // Names the pages of an operation for as long as it runs: what a lost line names as not
    // reached.
    class TOperationPages {
      public:
        TOperationPages(TModuleConnection& owner, std::vector<std::string> pages);
        ~TOperationPages();
        TOperationPages(const TOperationPages&) = delete;
        TOperationPages& operator=(const TOperationPages&) = delete;

      private:
        TModuleConnection& m_owner;
    };

  private:
    void ReportPortNotOpened(const std::string& portName, const std::exception_ptr& error);
    void ReportFailedVersionCheck(int moduleNumber, const TConnectResult& result);
    void ClosePort();
    void Lose(const std::exception& error, bool reading);

    TMainWindow& m_mainForm;
    TLogWriter& m_log;
    TPageHost& m_pages;
    TToolSettings& m_settings;
    TUnwrittenMarks& m_marks;
    IUserQuestions& m_questions;
    std::unique_ptr<TWindowDeviceView> m_deviceView;
    // The port outlives the device controller that talks through it.
    std::unique_ptr<TComPort> m_port;
    std::unique_ptr<TDeviceController> m_device;
    std::string m_portName;
    // The pages the operation of several pages goes through, in its order, while it runs.
    std::vector<std::string> m_operationPages;
};

template <typename TBody>
void TModuleConnection::RunOnConnection(bool reading, TBody body) {
    try {
        body();
    } catch (const EDeviceError& error) {
        Lose(error, reading);
    }
}
