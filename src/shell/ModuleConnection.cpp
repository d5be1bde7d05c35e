#include "shell/ModuleConnection.h"

#include <algorithm>

#include "control/DeviceController.h"
#include "control/ModulePort.h"
#include "log/LogWriter.h"
#include "model/KnownModuleValues.h"
#include "model/ObjectNumber.h"
#include "pages/PageBase.h"
#include "serial/DeviceErrorText.h"
#include "serial/SerialAdvice.h"
#include "shell/AppErrorReport.h"
#include "shell/ConnectDialog.h"
#include "shell/MainWindow.h"
#include "shell/PageHost.h"
#include "shell/ToolSettings.h"
#include "shell/UnwrittenMarks.h"
#include "shell/UserQuestions.h"
#include "shell/WindowDeviceView.h"
#include "transport/ModuleLine.h"
#include "widgets/StoredControls.h"

namespace {

const char kConnectError[] = "Ошибка подключения: ";
const char kBadObjectNumber[] = "некорректный номер объекта.";

std::string JoinedPages(const std::vector<std::string>& pages) {
    std::string text;
    for (const std::string& page : pages) {
        text += (text.empty() ? "" : ", ") + page;
    }
    return text;
}

}  // namespace

TModuleConnection::TOperationPages::TOperationPages(TModuleConnection& owner,
                                                    std::vector<std::string> pages)
    : m_owner(owner) {
    m_owner.m_operationPages = std::move(pages);
}

TModuleConnection::TOperationPages::~TOperationPages() {
    m_owner.m_operationPages.clear();
}

TModuleConnection::TModuleConnection(TMainWindow& mainForm, TProgressWindow& progress,
                                     TLogWriter& log, TPageHost& pages, TToolSettings& settings,
                                     TUnwrittenMarks& marks, IUserQuestions& questions)
    : m_mainForm(mainForm),
      m_log(log),
      m_pages(pages),
      m_settings(settings),
      m_marks(marks),
      m_questions(questions),
      m_deviceView(std::make_unique<TWindowDeviceView>(mainForm, progress, questions)) {}

TModuleConnection::~TModuleConnection() = default;

void TModuleConnection::ShowUnwritten() {
    m_marks.Show(m_device.get());
}

std::vector<std::string> TModuleConnection::UnwrittenPageCaptions() const {
    return m_marks.PageCaptions(m_device.get());
}

int TModuleConnection::UnwrittenCount() const {
    return m_marks.Count(m_device.get());
}

void TModuleConnection::ShowConnectionState() {
    if (!m_device) {
        m_mainForm.ShowConnection(std::nullopt);
        return;
    }
    m_mainForm.ShowConnection(
        TShownConnection{m_portName, m_device->Device().GetObjectNumber(),
                         "Обмен с модулем: " + LineCountsText(m_device->ConnectionLineCounts())});
}

void TModuleConnection::ShowState(bool connected) {
    ShowUnwritten();
    if (!connected || !m_device) {
        m_mainForm.ShowConnection(std::nullopt);
        return;
    }
    ShowConnectionState();
}

bool TModuleConnection::Connect(const std::optional<std::pair<std::string, int>>& found) {
    // The dialog is destroyed on every path out of here, errors included.
    TConnectDialog dialog(&m_mainForm);
    dialog.SetPorts(m_questions.ListPorts());
    dialog.ListPorts = [&questions = m_questions] { return questions.ListPorts(); };
    m_settings.LoadConnectSettings(dialog);
    if (found) {
        dialog.SetPortName(found->first);
        dialog.ObjectNumberEdit->setText(QString::number(found->second));
    }
    const bool accepted = m_questions.RunConnectDialog(dialog);
    m_settings.SaveConnectSettings(dialog);
    if (!accepted) {
        return false;
    }
    std::int32_t moduleNumber = 0;
    if (const std::optional<int> number = ParseObjectNumber(dialog.ModuleNumberText())) {
        moduleNumber = *number;
    } else {
        ReportError(QString::fromUtf8(kConnectError) + QString::fromUtf8(kBadObjectNumber));
        return false;
    }
    const std::string portName = dialog.PortName();
    // The connection this one replaces lets its module go first.
    if (m_device || m_port) {
        try {
            Disconnect();
        } catch (...) {
            ShowState(false);
            throw;
        }
    }
    m_port = std::make_unique<TComPort>();
    // Whatever happens below, a connection that did not pass the version check is closed: a port
    // failing under the check, or under the release after it, leaves nothing open or locked.
    bool connected = false;
    struct TCloseUnlessConnected {
        TModuleConnection& owner;
        const bool& connected;
        ~TCloseUnlessConnected() {
            if (!connected) {
                owner.m_device.reset();
                owner.ClosePort();
            }
        }
    } closeUnlessConnected{*this, connected};
    TConnectResult result = TDeviceController::Connect(*m_port, portName, kAnswerTimeoutMs, m_log,
                                                       moduleNumber, *m_deviceView);
    if (result.Failure == TConnectFailure::PortNotOpened) {
        // The port never opened: there is nothing to close.
        m_port.reset();
        ReportPortNotOpened(portName, result.OpenError);
        return false;
    }
    m_portName = portName;
    if (result.Failure != TConnectFailure::None) {
        ReportFailedVersionCheck(moduleNumber, result);
        if (result.ReleaseError) {
            std::rethrow_exception(result.ReleaseError);
        }
        return false;
    }
    m_device = std::move(result.Controller);
    connected = true;
    return true;
}

void TModuleConnection::ReportPortNotOpened(const std::string& portName,
                                            const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const EDeviceError& error) {
        // The window says it in Russian with the reason and the fix; the driver's English text
        // goes to the log.
        m_log.WriteError(error.what());
        const std::string reason = OpenFailureReason(portName, error);
        QString text =
            QString::fromUtf8(kConnectError) +
            QString::fromUtf8("не удалось открыть порт %1.").arg(QString::fromStdString(portName));
        if (!reason.empty()) {
            const QString said = QString::fromStdString(reason);
            text += "\n" + said.left(1).toUpper() + said.mid(1) + (said.endsWith('.') ? "" : ".");
        }
        ReportError(text);
    } catch (const std::exception& error) {
        ReportError(QString::fromUtf8(kConnectError) + UserMessage(error));
    }
}

void TModuleConnection::ReportFailedVersionCheck(int moduleNumber, const TConnectResult& result) {
    // The same sentence as tarnel-cli's, after the box's lead.
    const QString text = QString::fromStdString(
        VersionCheckFailureText(moduleNumber, result.Failure, result.VersionAnswer));
    ReportError(QString::fromUtf8(kConnectError) + text.left(1).toLower() + text.mid(1));
}

void TModuleConnection::ClosePort() {
    if (m_port) {
        m_port->Close();
        m_port.reset();
    }
}

void TModuleConnection::Disconnect() {
    if (m_device) {
        // The port closes even when the release sequence fails on a pulled cable.
        struct TCloseAtEnd {
            TModuleConnection& owner;
            ~TCloseAtEnd() {
                owner.m_device.reset();
                owner.ClosePort();
            }
        } closeAtEnd{*this};
        m_device->ReleaseDevice();
        return;
    }
    ClosePort();
}

// The reads go into settings of their own and only teach the connection the module's values. A
// read that fails leaves the module unknown, and the command that asked for it does not go on.
bool TModuleConnection::ReadUnknownAside() {
    if (!m_device) {
        return false;
    }
    const TKnownModuleValues& known = m_device->KnownValues();
    if (known.WholeModuleKnown()) {
        return true;
    }
    int unknownRelays = 0;
    for (int n = 1; n <= kRelayCount; ++n) {
        unknownRelays += known.RelayKnown(n) ? 0 : 1;
    }
    const int commands = (known.ObjectNumberKnown() ? 0 : TDeviceController::kCommonPageCommands) +
                         TDeviceController::RelayReadCommands(unknownRelays);
    TModuleSettings module = m_pages.Settings();
    RunOnConnection(true, [&] {
        struct TEndOperation {
            TDeviceController& device;
            ~TEndOperation() { device.EndOperation(); }
        };
        m_device->BeginOperation("Чтение", commands);
        const TEndOperation endOperation{*m_device};
        if (!known.ObjectNumberKnown()) {
            m_device->ReadCommon(module.Common);
        }
        for (int n = 1; n <= kRelayCount; ++n) {
            if (!known.RelayKnown(n)) {
                m_device->ReadRelay(module.Relays.at(n - 1));
            }
        }
    });
    return m_device && m_device->Completed() && m_device->KnownValues().WholeModuleKnown();
}

// A port that failed (a pulled cable) is closed at once; the commands show the disconnected
// state, so that no later command runs into the same failure again. The one message says where
// the module and the pages stand: which pages went whole, which in part, which not at all.
void TModuleConnection::Lose(const std::exception& error, bool reading) {
    // The page the exchange was on: "Сравнить с модулем" and "Записать изменения" go through
    // every page while another one is shown.
    const std::string page = m_device && !m_device->OperationPage().empty()
                                 ? m_device->OperationPage()
                                 : m_pages.CurrentPage()->Caption().toStdString();
    std::vector<std::string> finished;
    if (m_device) {
        finished = m_device->FinishedPages();
    }
    const auto done = [&finished](const std::string& caption) {
        return std::find(finished.begin(), finished.end(), caption) != finished.end();
    };
    std::vector<std::string> untouched;
    for (const std::string& caption : m_operationPages) {
        if (!done(caption) && caption != page) {
            untouched.push_back(caption);
        }
    }
    m_device.reset();
    try {
        ClosePort();
    } catch (const std::exception&) {
        m_port.reset();
    }
    ShowState(false);
    m_log.WriteError(error.what());

    std::string advice = "Проверьте кабель и подключитесь снова.";
    std::string what = error.what();
    if (const auto* device = dynamic_cast<const EDeviceError*>(&error)) {
        const TDeviceErrorWords words = DeviceErrorWords(*device);
        what = words.What;
        if (!words.Advice.empty()) {
            advice = words.Advice + ".";
        }
    }
    std::string text = std::string("Связь с модулем потеряна при ") +
                       (reading ? "чтении" : "записи") + " страницы \"" + page + "\": " + what +
                       ". Порт закрыт.";
    std::vector<std::string> where;
    if (!finished.empty()) {
        where.push_back((reading ? "Прочитаны: " : "Записаны: ") + JoinedPages(finished) + ".");
    }
    if (!done(page)) {
        where.push_back((reading ? "Прочитана не полностью: " : "Записана не полностью: ") + page +
                        ".");
    }
    if (!untouched.empty()) {
        where.push_back((reading ? "Оставлены как были: " : "Не записаны: ") +
                        JoinedPages(untouched) + ".");
    }
    std::string box = text + "\n";
    for (const std::string& line : where) {
        m_log.WriteError(line);
        box += "\n" + line;
    }
    ReportError(QString::fromStdString(box + "\n\n" + advice));
}
