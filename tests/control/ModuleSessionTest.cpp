// The module session over a scripted port: what goes on the wire to connect and to let the module
// go, and what the user is told, for each way a connection ends; and the window's connect and
// release through the device controller put the same bytes on the wire.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeTransport.h"
#include "RecordingLog.h"
#include "control/DeviceController.h"
#include "control/DeviceView.h"
#include "control/ModulePort.h"
#include "control/ModuleSession.h"
#include "serial/DeviceErrorText.h"
#include "serial/SerialErr.h"

namespace {

const char kSilentModuleText[] =
    "Модуль с номером 7 не отвечает. Проверьте номер объекта и кабель и подключайтесь в "
    "промежуток времени от 5 до 30 сек. после подачи питания модуля.";

const char kPortName[] = "/dev/ttyTEST";
constexpr int kModuleNumber = 7;

// A port over the scripted transport that keeps the slow sends and the commands in the order they
// went out, and that fails to open when told to.
class TScriptedPort final : public IModulePort {
  public:
    TScriptedPort(TFakeTransport& transport, std::vector<std::string>& wire,
                  std::optional<EDeviceError> openError)
        : m_transport(transport), m_wire(wire), m_openError(std::move(openError)) {}

    void Open(const std::string& /*portName*/, int /*answerTimeoutMs*/) override {
        if (m_openError) {
            throw *m_openError;
        }
    }
    TTransport& Transport() override { return m_transport; }
    void SendSlow(const std::string& text) override { m_wire.push_back(text); }

  private:
    TFakeTransport& m_transport;
    std::vector<std::string>& m_wire;
    std::optional<EDeviceError> m_openError;
};

class TQuietView : public TQuietDeviceView {
  public:
    void SetVersionText(const std::string& version) override { Version = version; }

    std::string Version;
};

class TRecordingNotes : public ISessionNotes {
  public:
    void Note(const std::string& text) override { Lines.push_back("note: " + text); }
    void Error(const std::string& text) override { Lines.push_back("error: " + text); }

    std::vector<std::string> Lines;
};

const EDeviceError kPulledCable("I/O error", 0, EIO);

// One way a connection goes: the module's answers, and what the session should make of them.
struct TCase {
    const char* Name;
    // Scripts the module's answers on the transport.
    std::function<void(TFakeTransport&)> Module;
    std::optional<EDeviceError> OpenError;
    // Reads the object number once connected.
    bool ReadAfterConnect = false;
    TConnectFailure Failure;
    // The sentence the failure is said with; empty when the connect succeeds.
    std::string Text;
    // Slow sends and commands, in the order they went out.
    std::vector<std::string> Wire;
    // What the session said besides the failure.
    std::vector<std::string> Notes;
};

std::string Answer(const std::string& command, const std::string& value) {
    return command + "\n" + (value.empty() ? "" : value + "\r\n") + "OK\r\n";
}

void ReleaseAcknowledged(TFakeTransport& transport) {
    transport.On("+rb\r", "OK\r\n");
}

const std::vector<std::string> kRelease = {"]", "]", "]", "+rb\r"};
const std::string kVersion = "*07v\r";

std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

std::vector<TCase> Cases() {
    return {
        {"connected, then released",
         [](TFakeTransport& t) {
             t.On(kVersion, Answer(kVersion, "VER 08.00"));
             ReleaseAcknowledged(t);
         },
         std::nullopt,
         false,
         TConnectFailure::None,
         "",
         Then({kVersion}, kRelease),
         {}},
        {"a version that came on the second try, and the line said once at the release",
         [](TFakeTransport& t) {
             t.OnSilence(kVersion);
             t.On(kVersion, Answer(kVersion, "VER 08.00"));
             ReleaseAcknowledged(t);
         },
         std::nullopt,
         false,
         TConnectFailure::None,
         "",
         Then({kVersion, kVersion}, kRelease),
         {"note: Линия с помехами: 1 повтор на 2 команды (нет ответа: 1). Проверьте кабель и "
          "адаптер"}},
        {"port will not open",
         {},
         kPulledCable,
         false,
         TConnectFailure::PortNotOpened,
         OpenFailureText(kPortName, kPulledCable),
         {},
         {}},
        {"version wrong",
         [](TFakeTransport& t) {
             t.On(kVersion, Answer(kVersion, "VER 07.00"));
             ReleaseAcknowledged(t);
         },
         std::nullopt,
         false,
         TConnectFailure::OtherVersion,
         "Модуль с номером 7 ответил другой версией: \"VER 07.00\". Программа работает с "
         "модулями версии 08.",
         Then({kVersion, kVersion, kVersion}, kRelease),
         {}},
        {"module silent, released once",
         [](TFakeTransport& t) {
             t.OnSilence(kVersion);
             t.OnSilence("+rb\r");
         },
         std::nullopt,
         false,
         TConnectFailure::NoAnswer,
         kSilentModuleText,
         Then({kVersion, kVersion, kVersion}, kRelease),
         {}},
        {"module silent and the port lost at the release",
         [](TFakeTransport& t) {
             t.OnSilence(kVersion);
             t.SetDefaultReply(
                 [](const std::string&) -> std::optional<std::string> { throw kPulledCable; });
         },
         std::nullopt,
         false,
         TConnectFailure::NoAnswer,
         kSilentModuleText,
         Then({kVersion, kVersion, kVersion}, kRelease),
         {"error: модуль не отпущен: " + DeviceErrorText(kPulledCable)}},
        {"port lost under an exchange: nothing more goes out",
         [](TFakeTransport& t) {
             t.On(kVersion, Answer(kVersion, "VER 08.00"));
             t.SetDefaultReply(
                 [](const std::string&) -> std::optional<std::string> { throw kPulledCable; });
         },
         std::nullopt,
         true,
         TConnectFailure::None,
         LostPortText(kPulledCable),
         {kVersion, "*07o\r"},
         {}},
    };
}

// The slow sends and the commands in the order they went out: the release's three brackets just
// before each of its "+rb".
std::vector<std::string> Wire(const TFakeTransport& transport,
                              const std::vector<std::string>& slow) {
    std::vector<std::string> wire;
    std::size_t brackets = 0;
    for (const std::string& sent : transport.Sent()) {
        if (sent == "+rb\r") {
            for (int i = 0; i < 3 && brackets < slow.size(); ++i) {
                wire.push_back(slow[brackets++]);
            }
        }
        wire.push_back(sent);
    }
    return wire;
}

// The wire of one case through the session, as tarnel-cli runs it; the failure's text, or the
// lost port's, lands in failure.
std::vector<std::string> RunSession(const TCase& c, std::string& failure, TConnectFailure& kind,
                                    std::vector<std::string>& notes) {
    TFakeTransport transport;
    if (c.Module) {
        c.Module(transport);
    }
    std::vector<std::string> slow;
    TRecordingLog log;
    TQuietView view;
    TRecordingNotes said;
    kind = TConnectFailure::None;
    try {
        TModuleSession session(std::make_unique<TScriptedPort>(transport, slow, c.OpenError),
                               {kPortName, 300, kModuleNumber}, log, view, said);
        EXPECT_EQ(view.Version, "VER 08.00");
        if (c.ReadAfterConnect) {
            std::int32_t number = 0;
            session.Run([&] { session.Controller().Device().ReadObjectNumber(number); });
        }
    } catch (const ESessionFailure& error) {
        failure = error.what();
        kind = error.Failure();
    } catch (const EDeviceError& error) {
        failure = LostPortText(error);
    }
    notes = said.Lines;
    return Wire(transport, slow);
}

// The same case through the window's path: TDeviceController::Connect, and the release the
// window sends when it disconnects.
std::vector<std::string> RunWindowConnect(const TCase& c) {
    TFakeTransport transport;
    if (c.Module) {
        c.Module(transport);
    }
    std::vector<std::string> slow;
    TRecordingLog log;
    TQuietView view;
    TScriptedPort port(transport, slow, c.OpenError);
    try {
        TConnectResult result =
            TDeviceController::Connect(port, kPortName, 300, log, kModuleNumber, view);
        if (result.Controller) {
            if (c.ReadAfterConnect) {
                std::int32_t number = 0;
                result.Controller->Device().ReadObjectNumber(number);
            }
            result.Controller->ReleaseDevice();
        }
    } catch (const EDeviceError&) {
        // The window drops the connection without a release.
    }
    return Wire(transport, slow);
}

}  // namespace

TEST(ModuleSessionTest, EachWayAConnectionEndsHasItsBytesAndItsText) {
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        std::string failure;
        TConnectFailure kind = TConnectFailure::None;
        std::vector<std::string> notes;
        EXPECT_EQ(RunSession(c, failure, kind, notes), c.Wire);
        EXPECT_EQ(kind, c.Failure);
        EXPECT_EQ(failure, c.Text);
        EXPECT_EQ(notes, c.Notes);
    }
}

TEST(ModuleSessionTest, TheWindowsConnectAndReleaseSendWhatTheSessionSends) {
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RunWindowConnect(c), c.Wire);
    }
}

TEST(ModuleSessionTest, APortThatWillNotOpenSaysWhyInTheUsersWords) {
    const EDeviceError missing("open failed", 0, ENOENT);
    const std::string text = OpenFailureText(kPortName, missing);
    EXPECT_EQ(text.rfind(std::string("Не удалось открыть порт ") + kPortName + ": ", 0), 0u)
        << text;
    EXPECT_NE(OpenFailureReason(kPortName, missing), "");
}
