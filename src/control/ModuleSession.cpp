#include "control/ModuleSession.h"

#include <algorithm>
#include <cctype>

#include "control/DeviceController.h"
#include "control/DeviceView.h"
#include "control/ModulePort.h"
#include "log/LogWriter.h"
#include "protocol/ModuleProtocol.h"
#include "protocol/RelayModule.h"
#include "serial/DeviceErrorText.h"
#include "serial/SerialAdvice.h"

namespace {

const char kVersionNotRead[] = "Не смогли прочесть версию";
const char kVersionRead[] = "Прочли версию";

}  // namespace

TConnectResult::TConnectResult() = default;
TConnectResult::TConnectResult(TConnectResult&&) noexcept = default;
TConnectResult& TConnectResult::operator=(TConnectResult&&) noexcept = default;
TConnectResult::~TConnectResult() = default;

std::string OpenFailureReason(const std::string& portName, const EDeviceError& error) {
    std::string reason = OpenFailureAdvice(portName, error);
    if (reason.empty()) {
        reason = DeviceReasonText(error.OsError());
    }
    return reason;
}

std::string OpenFailureText(const std::string& portName, const EDeviceError& error) {
    const std::string reason = OpenFailureReason(portName, error);
    const std::string text = "Не удалось открыть порт " + portName;
    return reason.empty() ? text : text + ": " + reason;
}

std::string VersionCheckFailureText(int moduleNumber, TConnectFailure failure,
                                    const std::string& versionAnswer) {
    const std::string module = "Модуль с номером " + std::to_string(moduleNumber);
    if (failure != TConnectFailure::OtherVersion) {
        return module +
               " не отвечает. Проверьте номер объекта и кабель и подключайтесь в промежуток "
               "времени от 5 до 30 сек. после подачи питания модуля.";
    }
    // A module of version 08 whose answer the tool could not take is no other version: the text
    // shows what it sent.
    const std::string prefix = kModuleVersionPrefix;
    const bool sameVersion =
        versionAnswer.size() >= prefix.size() &&
        std::equal(prefix.begin(), prefix.end(), versionAnswer.begin(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) ==
                   std::toupper(static_cast<unsigned char>(b));
        });
    if (sameVersion) {
        return module + " ответил \"" + versionAnswer +
               "\" не по протоколу (ожидается \"VER 08.xx\" и \"OK\" заглавными буквами). "
               "Проверьте, что это модуль \"Тарнел\" версии 08.";
    }
    return module + " ответил другой версией: \"" + versionAnswer +
           "\". Программа работает с модулями версии 08.";
}

std::string ReleaseFailureText(const EDeviceError& error) {
    return "модуль не отпущен: " + DeviceErrorText(error);
}

std::string LostPortText(const EDeviceError& error) {
    return DeviceErrorText(error);
}

// A module may answer in another letter case than the parser cuts a value out of; the user is
// then shown what it sent.
TVersionCheck CheckModuleVersion(TRelayModule& device, TLogWriter& log, IDeviceView& view) {
    TVersionCheck check;
    std::string version;
    // A damaged version is asked again; a module of another version answers so every time.
    check.Passed = device.ReadExpectedVersion(version);
    check.Answered = check.Passed || device.LastFault() == TExchangeFault::BadValue;
    check.Answer = version.empty() && check.Answered ? device.LastAnswerText() : version;
    if (!check.Answered) {
        log.WriteError(kVersionNotRead);
        return check;
    }
    if (!check.Passed) {
        return check;
    }
    view.SetVersionText(version);
    log.WriteData(kVersionRead, version, clBlack);
    return check;
}

void ReleaseModule(TRelayModule& device, const std::function<void(const std::string&)>& slowSend) {
    device.Release([&slowSend] {
        for (int i = 0; i < kReleaseBrackets; ++i) {
            slowSend(kReleaseBracket);
        }
    });
}

TConnectResult ReachModule(IModulePort& port, TLogWriter& log, int moduleNumber,
                           IDeviceView& view) {
    TConnectResult result;
    auto controller = std::make_unique<TDeviceController>(
        port.Transport(), [&port](const std::string& text) { port.SendSlow(text); }, log,
        moduleNumber, view);
    if (controller->CheckVersion()) {
        result.Controller = std::move(controller);
        return result;
    }
    result.Failure =
        controller->VersionAnswered() ? TConnectFailure::OtherVersion : TConnectFailure::NoAnswer;
    result.VersionAnswer = controller->VersionAnswer();
    // The module is let go before anyone is told of the failed check; one that never answered
    // gets the release once, since its repeats could only cost more timeouts.
    if (result.Failure == TConnectFailure::NoAnswer) {
        controller->Device().SetAttempts(1);
    }
    try {
        controller->ReleaseDevice();
    } catch (...) {
        result.ReleaseError = std::current_exception();
    }
    return result;
}

TConnectResult ConnectModule(IModulePort& port, const std::string& portName, int answerTimeoutMs,
                             TLogWriter& log, int moduleNumber, IDeviceView& view) {
    TConnectResult result;
    try {
        port.Open(portName, answerTimeoutMs);
    } catch (const std::exception&) {
        result.Failure = TConnectFailure::PortNotOpened;
        result.OpenError = std::current_exception();
        return result;
    }
    if (const std::string note = port.OpenedNote(); !note.empty()) {
        log.WriteInfo(note);
    }
    return ReachModule(port, log, moduleNumber, view);
}

TModuleSession::TModuleSession(std::unique_ptr<IModulePort> port, const TSessionTarget& target,
                               TLogWriter& log, IDeviceView& view, ISessionNotes& notes)
    : m_port(std::move(port)), m_notes(notes) {
    TConnectResult connection = ConnectModule(*m_port, target.PortName, target.AnswerTimeoutMs, log,
                                              target.ModuleNumber, view);
    m_controller = std::move(connection.Controller);
    if (connection.Failure == TConnectFailure::PortNotOpened) {
        try {
            std::rethrow_exception(connection.OpenError);
        } catch (const EDeviceError& error) {
            throw ESessionFailure(connection.Failure, OpenFailureText(target.PortName, error));
        }
    }
    if (connection.Failure != TConnectFailure::None) {
        // The module was let go after the failed check; a release that failed is said first.
        m_ended = true;
        if (connection.ReleaseError) {
            try {
                std::rethrow_exception(connection.ReleaseError);
            } catch (const EDeviceError& error) {
                m_notes.Error(ReleaseFailureText(error));
            }
        }
        throw ESessionFailure(connection.Failure,
                              VersionCheckFailureText(target.ModuleNumber, connection.Failure,
                                                      connection.VersionAnswer));
    }
}

TModuleSession::~TModuleSession() {
    Release();
}

void TModuleSession::Release() {
    if (!m_controller || m_ended) {
        return;
    }
    try {
        m_controller->ReleaseDevice();
    } catch (const EDeviceError& error) {
        m_notes.Error(ReleaseFailureText(error));
    }
    m_ended = true;
    if (const std::string quality = LineQualityText(m_controller->ConnectionLineCounts());
        !quality.empty()) {
        m_notes.Note(quality);
    }
}
