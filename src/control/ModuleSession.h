// One connection to a module, from the open of its port to its release: the connect sequence
// (the port opened, the version checked with its repeats, a module that failed the check let go),
// the release sequence, a port lost on the way, and the texts of each. The window's connect and
// release and tarnel-cli's session all run these.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "serial/SerialErr.h"

class IDeviceView;
class IModulePort;
class TDeviceController;
class TLogWriter;
class TRelayModule;

// Why a connect ended without a controller.
enum class TConnectFailure {
    None,
    // The port did not open; OpenError holds why.
    PortNotOpened,
    // The module did not answer the version request.
    NoAnswer,
    // The module answered with another version, or not by the protocol (VersionAnswer).
    OtherVersion,
};

// What a connect gave: the controller of a module that passed the version check, or why there is
// none.
struct TConnectResult {
    TConnectResult();
    TConnectResult(TConnectResult&&) noexcept;
    TConnectResult& operator=(TConnectResult&&) noexcept;
    ~TConnectResult();

    std::unique_ptr<TDeviceController> Controller;
    TConnectFailure Failure = TConnectFailure::None;
    std::exception_ptr OpenError;
    // What the module sent: its version, or its whole answer when no version could be cut out.
    std::string VersionAnswer;
    // The release after a failed check failed as well; the caller says why the check failed
    // first and then lets this go on.
    std::exception_ptr ReleaseError;
};

// Why the port did not open, in the user's words: the advice for the failure, or the system's
// reason; empty when neither is known.
std::string OpenFailureReason(const std::string& portName, const EDeviceError& error);
// The sentence the window's search and tarnel-cli say: "Не удалось открыть порт ttyUSB0: <reason>".
std::string OpenFailureText(const std::string& portName, const EDeviceError& error);
// tarnel-cli's sentence for a module that failed the version check: it did not answer, or it
// answered with another version (what it sent is quoted).
std::string VersionCheckFailureText(int moduleNumber, TConnectFailure failure,
                                    const std::string& versionAnswer);
// tarnel-cli's line for a release that failed: "модуль не отпущен: <why>".
std::string ReleaseFailureText(const EDeviceError& error);
// What tarnel-cli says of a port that failed under an exchange (a pulled cable).
std::string LostPortText(const EDeviceError& error);

// What one version check got.
struct TVersionCheck {
    // The module answered with the expected version.
    bool Passed = false;
    // The module answered at all, with a version or with something that is none.
    bool Answered = false;
    // Its version, or its whole answer when no version could be cut out of it.
    std::string Answer;
};

// Asks the module's version, with the device's repeats; the log says what came, and the view
// shows the version when it is the expected one.
TVersionCheck CheckModuleVersion(TRelayModule& device, TLogWriter& log, IDeviceView& view);

// Lets the module go: the brackets slowly, one character at a time, then the release command,
// repeated with its brackets as the device repeats a command.
void ReleaseModule(TRelayModule& device, const std::function<void(const std::string&)>& slowSend);

// Checks the version of the module at the number on a port that is open already, and gives its
// controller; a module that fails the check is let go again, as ConnectModule does.
TConnectResult ReachModule(IModulePort& port, TLogWriter& log, int moduleNumber, IDeviceView& view);

// Opens the port and checks the module's version: the one way to a connection. A module that
// fails the check is let go again before the result is given; a port that fails during the
// check throws, and nothing is released then.
TConnectResult ConnectModule(IModulePort& port, const std::string& portName, int answerTimeoutMs,
                             TLogWriter& log, int moduleNumber, IDeviceView& view);

// Where a session finds its module.
struct TSessionTarget {
    std::string PortName;
    int AnswerTimeoutMs = 0;
    int ModuleNumber = 0;
};

// A connect that gave no connection; what() is the sentence for the user.
class ESessionFailure : public std::runtime_error {
  public:
    ESessionFailure(TConnectFailure failure, const std::string& text)
        : std::runtime_error(text), m_failure(failure) {}
    TConnectFailure Failure() const { return m_failure; }

  private:
    TConnectFailure m_failure;
};

// The lines a session says to its user outside the exchange log.
class ISessionNotes {
  public:
    ISessionNotes() = default;
    ISessionNotes(const ISessionNotes&) = delete;
    ISessionNotes& operator=(const ISessionNotes&) = delete;
    virtual ~ISessionNotes() = default;

    virtual void Note(const std::string& text) = 0;
    virtual void Error(const std::string& text) = 0;
};

// A connection for its lifetime: connected in the constructor, released in the destructor
// whatever happened in between, unless the port itself is gone. A connect that fails throws
// ESessionFailure (after letting the module go), or the port's own error when the port fails
// during the check.
class TModuleSession {
  public:
    TModuleSession(std::unique_ptr<IModulePort> port, const TSessionTarget& target, TLogWriter& log,
                   IDeviceView& view, ISessionNotes& notes);
    ~TModuleSession();
    TModuleSession(const TModuleSession&) = delete;
    TModuleSession& operator=(const TModuleSession&) = delete;

    TDeviceController& Controller() { return *m_controller; }

    // Runs an exchange; a failing port ends the session without the release, which could only
    // fail again and say so a second time.
    template <typename TBody>
    void Run(TBody body) {
        try {
            body();
        } catch (const EDeviceError&) {
            m_ended = true;
            throw;
        }
    }

    // Lets the module go now, once; a release that fails is said, not thrown. When the line met
    // trouble, the connection's exchanges are said once after it.
    void Release();

  private:
    std::unique_ptr<IModulePort> m_port;
    ISessionNotes& m_notes;
    std::unique_ptr<TDeviceController> m_controller;
    // The module was released, or the port failed: nothing more goes out.
    bool m_ended = false;
};
