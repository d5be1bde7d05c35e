// Framing, exchange, answer parsing and logging shared by every device command set.
#include "protocol/ModuleDevice.h"
#include "protocol/ModuleProtocol.h"

#include <algorithm>
#include <utility>

static constexpr int kQueryAttempts = 3;
// Before a repeat the line must have been quiet this long: the rest of a damaged or late answer
// comes a byte every half millisecond at 19200 baud, and a USB adapter passes bytes on at least
// every 16 ms.
static constexpr int kQuietLineMs = 30;
// The most tries a command may get: a guard against a caller's slip, far above any sensible count.
static constexpr int kMaxAttempts = 10;

TLineCounts TLineCounts::operator-(const TLineCounts& earlier) const {
    return {Commands - earlier.Commands,       Repeats - earlier.Repeats,
            WrongEchoes - earlier.WrongEchoes, Timeouts - earlier.Timeouts,
            BadValues - earlier.BadValues,     Recovered - earlier.Recovered};
}

namespace {

// Russian nouns after a number: one, a few (2..4) or many, as 1 повтор, 3 повтора, 7 повторов.
std::string Counted(int count, const char* one, const char* few, const char* many) {
    const int lastTwo = count % 100;
    const int last = count % 10;
    const char* word = many;
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1) {
            word = one;
        } else if (last >= 2 && last <= 4) {
            word = few;
        }
    }
    return std::to_string(count) + " " + word;
}

std::string RepeatsText(int count) {
    return Counted(count, "повтор", "повтора", "повторов");
}

std::string CommandsText(int count) {
    return Counted(count, "команду", "команды", "команд");
}

// Repeats beyond this share of the commands mean a line worth looking at, not a stray spark.
constexpr int kAdvisePercent = 1;

}  // namespace

std::string LineQualityText(const TLineCounts& counts) {
    if (!counts.AnyTrouble()) {
        return {};
    }
    std::string text = (counts.NoisyLine() ? "Линия с помехами: " : "Обмен с модулем: ") +
                       RepeatsText(counts.Repeats) + " на " + CommandsText(counts.Commands);
    std::string details;
    auto add = [&details](int count, const std::string& what) {
        if (count > 0) {
            details += (details.empty() ? "" : ", ") + what + ": " + std::to_string(count);
        }
    };
    add(counts.WrongEchoes, "неверное эхо");
    add(counts.Timeouts, "нет ответа");
    add(counts.BadValues, "повреждённый ответ");
    if (!details.empty()) {
        text += " (" + details + ")";
    }
    if (counts.NoisyLine() && counts.Repeats * 100 > counts.Commands * kAdvisePercent) {
        text += ". Проверьте кабель и адаптер";
    }
    return text;
}

std::string LineCountsText(const TLineCounts& counts) {
    return "Команд: " + std::to_string(counts.Commands) +
           ", повторов: " + std::to_string(counts.Repeats) +
           ", неверных эхо: " + std::to_string(counts.WrongEchoes) +
           ", без ответа: " + std::to_string(counts.Timeouts) +
           ", повреждённых ответов: " + std::to_string(counts.BadValues) +
           ", прошли после повтора: " + std::to_string(counts.Recovered);
}

TModuleDevice::TModuleDevice(TTransport* comm, std::string version, std::string prefix,
                             std::string suffix, std::string terminator, TLogWriter* log)
    : Comm(comm),
      Log(log),
      Version(std::move(version)),
      Prefix(std::move(prefix)),
      Suffix(std::move(suffix)),
      Terminator(std::move(terminator)) {}

void TModuleDevice::LogInfo(const std::string& text) {
    if (Log != nullptr) {
        Log->WriteInfo(text);
    }
}

void TModuleDevice::LogError(const std::string& text) {
    if (Log != nullptr) {
        Log->WriteError(text);
    }
}

void TModuleDevice::LogDataLines(const std::string& caption, const TArrayOfString& lines,
                                 TColor color) {
    if (Log != nullptr) {
        Log->WriteDataLines(caption, lines, color);
    }
}

void TModuleDevice::LogData(const std::string& caption, const std::string& text, TColor color) {
    if (Log != nullptr) {
        Log->WriteData(caption, text, color);
    }
}

void TModuleDevice::LogMessage(const std::string& text) {
    if (Log != nullptr) {
        Log->WriteMessage(text);
    }
}

std::string TModuleDevice::FrameCommand(const std::string& command) {
    return GetPrefix() + command + GetSuffix();
}

std::string TModuleDevice::ParseAnswer(const std::string& raw) {
    const int p = Pos(">", raw);
    const std::string rest = Copy(raw, p + 1, static_cast<int>(raw.size()));
    const int q = Pos(GetTerminator(), rest);
    return CopyTrim(rest, 1, q - 1);
}

bool TModuleDevice::ExchangeRaw(const std::string& text, std::string& answer,
                                const TArrayOfString& list) {
    answer.clear();
    LogData(kSentCaption, text, kSentColor);
    if (!Comm->Send(text)) {
        return false;
    }
    const bool received = Comm->ReceiveAny(answer, list);
    LogData(kReceivedCaption, answer, kReceivedColor);
    return received;
}

bool TModuleDevice::Query(const std::string& command, std::string& value) {
    return QueryChecked(command, value, {});
}

bool TModuleDevice::QueryChecked(const std::string& command, std::string& value,
                                 const TValueCheck& check) {
    value.clear();
    LastRaw.clear();
    std::string received;
    return Exchange(command, received, true, check, &value);
}

bool TModuleDevice::QueryInt(const std::string& command, std::int32_t& value, bool hexadecimal) {
    // A decimal answer must not slip through as hexadecimal by way of a "$" of its own.
    auto convert = [hexadecimal](const std::string& text, std::int32_t& number) {
        if (hexadecimal) {
            return TryStrToInt("$" + text, number);
        }
        return text.find('$') == std::string::npos && TryStrToInt(text, number);
    };
    std::string text;
    const bool answered = QueryChecked(command, text, [&](const std::string& candidate) {
        std::int32_t number = 0;
        return convert(candidate, number);
    });
    return answered && convert(text, value);
}

bool TModuleDevice::QueryRetry(const std::string& command, std::string& value, int timeoutMs,
                               bool parse) {
    const std::string framed = FrameCommand(command);
    bool received = false;
    for (int attempt = 0; attempt < kQueryAttempts && !received; ++attempt) {
        value.clear();
        LogData(kSentCaption, framed, kSentColor);
        if (Comm->Send(framed)) {
            received = Comm->Receive(value, GetTerminator(), timeoutMs);
            LogData(kReceivedCaption, value, kReceivedColor);
        }
    }
    if (received && parse) {
        value = ParseAnswer(value);
    }
    return received;
}

bool TModuleDevice::Execute(const std::string& command) {
    std::string received;
    return Exchange(command, received, false, {}, nullptr);
}

int TModuleDevice::AttemptsFor(const std::string& command) const {
    if (m_attempts > 1 && !command.empty() && m_failedKinds.count(command.front()) > 0) {
        return 1;
    }
    return m_attempts;
}

void TModuleDevice::NoteFailedKind(const std::string& command) {
    if (m_attempts > 1 && !command.empty()) {
        m_failedKinds.insert(command.front());
    }
}

bool TModuleDevice::Exchange(const std::string& command, std::string& received, bool query,
                             const TValueCheck& check, std::string* value) {
    const std::string framed = FrameCommand(command);
    const std::string terminator = GetTerminator();
    const int attempts = AttemptsFor(command);
    ++m_counts.Commands;
    bool somethingCame = false;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (attempt > 1) {
            if (m_stopRequested && m_stopRequested()) {
                return false;
            }
            if (somethingCame) {
                AwaitQuietLine();
            }
            ++m_counts.Repeats;
            LogInfo("Повтор команды: попытка " + std::to_string(attempt) + " из " +
                    std::to_string(attempts));
        }
        received.clear();
        if (query) {
            LogData(kSentCaption, framed, kSentColor);
        } else {
            LogDataLines(kSentCaption, TArrayOfString{framed}, kSentColor);
        }
        if (!Comm->Send(framed)) {
            m_lastFault = TExchangeFault::SendFailed;
            continue;
        }
        const bool whole = Comm->Receive(received, terminator);
        somethingCame = !received.empty();
        if (query) {
            LogData(kReceivedCaption, received, kReceivedColor);
            LastRaw = received;
        }
        if (!whole) {
            ++m_counts.Timeouts;
            m_lastFault = TExchangeFault::NoAnswer;
            if (query) {
                // What arrived before the timeout, for a caller that shows it.
                *value = received;
            } else {
                LogError("Не получили: " + terminator);
            }
            continue;
        }
        const std::size_t echoAt = EchoAt(received, framed);
        if (echoAt == std::string::npos) {
            ++m_counts.WrongEchoes;
            m_lastFault = TExchangeFault::WrongEcho;
            const std::string echo = EchoOf(received);
            if (!echo.empty()) {
                m_strayEchoes.push_back(echo);
            }
            if (query) {
                *value = received;
            } else {
                LogDataLines(kReceivedCaption, TArrayOfString{received}, kReceivedColor);
            }
            LogError("Эхо не совпадает с командой: «" + echo + "»");
            continue;
        }
        // What came before the echo is the rest of an earlier answer, not part of this one.
        received.erase(0, echoAt);
        if (query) {
            *value = ParseAnswer(received);
            if (check && !check(*value)) {
                ++m_counts.BadValues;
                m_lastFault = TExchangeFault::BadValue;
                LogError("Ответ повреждён: «" + *value + "»");
                continue;
            }
        } else if (!IsAcknowledgement(received)) {
            ++m_counts.BadValues;
            m_lastFault = TExchangeFault::BadValue;
            LogDataLines(kReceivedCaption, TArrayOfString{received}, kReceivedColor);
            LogError("Ответ повреждён");
            continue;
        } else {
            LogDataLines(kReceivedCaption, TArrayOfString{terminator}, kReceivedColor);
        }
        m_lastFault = TExchangeFault::None;
        if (attempt > 1) {
            ++m_counts.Recovered;
        }
        if (!command.empty()) {
            m_failedKinds.erase(command.front());
        }
        return true;
    }
    if (attempts == m_attempts) {
        NoteFailedKind(command);
    }
    return false;
}

void TModuleDevice::AwaitQuietLine() {
    const int limit = std::max(Comm->GetTimeout(), kQuietLineMs);
    std::string arrived;
    for (int waited = 0; waited < limit; waited += kQuietLineMs) {
        Comm->ReceiveAny(arrived, {}, kQuietLineMs);
        if (arrived.empty()) {
            return;
        }
    }
}

bool TModuleDevice::Release(const std::function<void()>& sendBrackets) {
    ++m_counts.Commands;
    for (int attempt = 1; attempt <= m_attempts; ++attempt) {
        if (attempt > 1) {
            if (m_stopRequested && m_stopRequested()) {
                return false;
            }
            AwaitQuietLine();
            ++m_counts.Repeats;
        }
        if (sendBrackets) {
            sendBrackets();
        }
        if (SendRbCommand()) {
            m_counts.Recovered += attempt > 1 ? 1 : 0;
            return true;
        }
        ++m_counts.Timeouts;
    }
    return false;
}

void TModuleDevice::SetAttempts(int attempts) {
    m_attempts = std::clamp(attempts, 1, kMaxAttempts);
}

void TModuleDevice::SetStopCheck(std::function<bool()> stopRequested) {
    m_stopRequested = std::move(stopRequested);
}

void TModuleDevice::ForgetFailedKinds() {
    m_failedKinds.clear();
}

std::vector<std::string> TModuleDevice::TakeStrayEchoes() {
    return std::exchange(m_strayEchoes, {});
}

std::size_t TModuleDevice::EchoAt(const std::string& /*raw*/, const std::string& /*framed*/) {
    return 0;
}

std::string TModuleDevice::EchoOf(const std::string& /*raw*/) {
    return {};
}

bool TModuleDevice::IsAcknowledgement(const std::string& /*raw*/) {
    return true;
}

bool TModuleDevice::ExecuteHex(const std::string& command, std::int32_t value, int digits,
                               const std::string& separator) {
    return Execute(command + separator + IntToHex(static_cast<std::uint32_t>(value), digits));
}

bool TModuleDevice::ExecuteHex2(const std::string& command, std::int32_t value,
                                const std::string& separator) {
    return ExecuteHex(command, value, 2, separator);
}

std::string TModuleDevice::GetVersion() {
    return Version;
}

std::string TModuleDevice::GetPrefix() {
    return Prefix;
}

void TModuleDevice::SetPrefix(const std::string& prefix) {
    Prefix = prefix;
}

std::string TModuleDevice::GetSuffix() {
    return Suffix;
}

std::string TModuleDevice::GetTerminator() {
    return Terminator;
}

bool TModuleDevice::MatchesVersion(const std::string& answer) {
    const std::string version = GetVersion();
    return !version.empty() && answer.find(version) != std::string::npos;
}

bool TModuleDevice::SendRbCommand() {
    std::string answer;
    const bool acknowledged = ExchangeRaw(kReleaseCommand, answer, TArrayOfString{"OK"});
    LogMessage("Ответ: " + answer);
    return acknowledged;
}
