// Framed request and answer with a device over a transport, with every exchange logged.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "log/LogWriter.h"
#include "protocol/AnswerText.h"
#include "transport/Transport.h"

constexpr TColor kSentColor = clBlue;
constexpr TColor kReceivedColor = clFuchsia;
inline const std::string kSentCaption = "<<<<";
inline const std::string kReceivedCaption = ">>>>";

// Why the last exchange did not count; None after one that did.
enum class TExchangeFault {
    None,
    // The port took fewer bytes than the command has.
    SendFailed,
    // No whole answer came within the timeout.
    NoAnswer,
    // An answer came, but its echo was not the command sent.
    WrongEcho,
    // The echo was right, but the value was not well formed.
    BadValue,
};

// What the exchanges of a connection, or of one operation, went through.
struct TLineCounts {
    // Commands asked for, each counted once however often it was sent.
    int Commands = 0;
    // Sends after a failed exchange.
    int Repeats = 0;
    // Answers whose echo was another command than the one sent.
    int WrongEchoes = 0;
    // Sends that got no whole answer in time.
    int Timeouts = 0;
    // Answers with the right echo and a malformed value.
    int BadValues = 0;
    // Commands that counted only after a repeat.
    int Recovered = 0;

    bool AnyTrouble() const { return Repeats + WrongEchoes + Timeouts + BadValues > 0; }
    // Damage seen on the line: a wrong echo, or a command that went through only on a repeat. A
    // module that ignores a command, or answers it wrongly every time, is no noise.
    bool NoisyLine() const { return WrongEchoes + Recovered > 0; }
    TLineCounts operator-(const TLineCounts& earlier) const;
    bool operator==(const TLineCounts&) const = default;
};

// Whether a value cut out of an answer is well formed; an empty check takes every value.
using TValueCheck = std::function<bool(const std::string& value)>;

class TModuleDevice {
  public:
    // comm must outlive the device; log may be null, and then nothing is logged.
    TModuleDevice(TTransport* comm, std::string version, std::string prefix, std::string suffix,
                  std::string terminator, TLogWriter* log);
    TModuleDevice(const TModuleDevice&) = delete;
    TModuleDevice& operator=(const TModuleDevice&) = delete;
    virtual ~TModuleDevice() = default;

    virtual void LogInfo(const std::string& text);
    virtual void LogError(const std::string& text);
    virtual void LogDataLines(const std::string& caption, const TArrayOfString& lines,
                              TColor color);
    virtual void LogData(const std::string& caption, const std::string& text, TColor color);
    virtual void LogMessage(const std::string& text);

    virtual std::string FrameCommand(const std::string& command);
    virtual std::string ParseAnswer(const std::string& raw);
    virtual bool ExchangeRaw(const std::string& text, std::string& answer,
                             const TArrayOfString& list);
    virtual bool Query(const std::string& command, std::string& value);
    // Query whose answer counts only when the check takes its value. After a failure that was a
    // malformed value (LastFault() is BadValue), value holds the last value cut out.
    bool QueryChecked(const std::string& command, std::string& value, const TValueCheck& check);
    virtual bool QueryInt(const std::string& command, std::int32_t& value, bool hexadecimal);
    virtual bool QueryRetry(const std::string& command, std::string& value, int timeoutMs,
                            bool parse);
    virtual bool Execute(const std::string& command);
    virtual bool ExecuteHex(const std::string& command, std::int32_t value, int digits,
                            const std::string& separator);
    virtual bool ExecuteHex2(const std::string& command, std::int32_t value,
                             const std::string& separator);

    virtual std::string GetVersion();
    virtual std::string GetPrefix();
    virtual void SetPrefix(const std::string& prefix);
    virtual std::string GetSuffix();
    virtual std::string GetTerminator();
    virtual bool MatchesVersion(const std::string& answer);
    // What the last Query received, as it arrived, before a value was cut out of it.
    const std::string& LastAnswer() const { return LastRaw; }

    // Releases the module: "+rb" and a carriage return, unframed; the answer is logged. True when
    // the module acknowledged it.
    bool SendRbCommand();
    // The release with its repeats: sendBrackets (the slow "]" of the release sequence), then
    // "+rb", sent again while unacknowledged. True when the module acknowledged it.
    bool Release(const std::function<void()>& sendBrackets);

    // How often a command is sent before its exchange counts as failed: 1 sends each once. Before
    // a repeat the line is let go quiet and the input purged.
    void SetAttempts(int attempts);
    int Attempts() const { return m_attempts; }
    // Asked before each repeat: true stops the repeats of the command at once (the user's cancel).
    void SetStopCheck(std::function<bool()> stopRequested);
    // A command of one kind (its first letter) that failed all its tries is sent once from then
    // on, so that a module that ignores a command does not cost every try of every such command;
    // this starts the count afresh (a new operation).
    void ForgetFailedKinds();
    TExchangeFault LastFault() const { return m_lastFault; }
    // The connection's exchanges so far.
    const TLineCounts& LineCounts() const { return m_counts; }
    // The echoes of answers that named another command than the one sent (the command line as the
    // answer gave it, without its carriage return), since the last call; a write may have been
    // carried out as that echo says.
    std::vector<std::string> TakeStrayEchoes();

  protected:
    // Where the echo of the framed command begins in the answer, or npos when the answer does not
    // hold it; a device without an echo takes every answer from its start.
    virtual std::size_t EchoAt(const std::string& raw, const std::string& framed);
    // The command line an answer echoes, or empty when the device has no echo.
    virtual std::string EchoOf(const std::string& raw);
    // Whether an answer to a write says no more than that the write was done.
    virtual bool IsAcknowledgement(const std::string& raw);

  private:
    // One command's exchange with its repeats: send, receive, check the echo and the value.
    // The value is cut out of the answer only for a query.
    bool Exchange(const std::string& command, std::string& received, bool query,
                  const TValueCheck& check, std::string* value);
    // Waits until nothing has arrived for a moment, so that a repeat is not answered by the rest
    // of the answer before it.
    void AwaitQuietLine();
    int AttemptsFor(const std::string& command) const;
    void NoteFailedKind(const std::string& command);

    TTransport* Comm;
    TLogWriter* Log;
    std::string Version;
    std::string Prefix;
    std::string Suffix;
    std::string Terminator;
    std::string LastRaw;
    int m_attempts = 1;
    std::function<bool()> m_stopRequested;
    std::set<char> m_failedKinds;
    TExchangeFault m_lastFault = TExchangeFault::None;
    TLineCounts m_counts;
    std::vector<std::string> m_strayEchoes;
};

// The line-quality sentence for the user, or empty when the exchanges met no trouble: «Линия с
// помехами: 7 повторов на 536 команд», with the wrong echoes and timeouts, and advice to check the
// cable and the adapter when repeats on a noisy line passed 1 % of the commands. Repeats that only
// met silence are said as «Обмен с модулем: …».
std::string LineQualityText(const TLineCounts& counts);
// The same counts in one line for a tooltip, also when there was no trouble.
std::string LineCountsText(const TLineCounts& counts);
