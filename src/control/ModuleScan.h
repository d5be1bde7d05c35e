// Finding the modules on a line whose object numbers nobody knows: every number is asked for the
// version with a short wait, and every module that answered is let go again; nothing is written.
#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/ObjectNumber.h"

class TLogWriter;
class TTransport;

// The wait for one number's version answer. At 19200 baud a byte takes 0.52 ms; the command
// "*NNv\r" (5 bytes) and the answer "*NNv\r\nVER 08.00\r\nOK\r\n" (21 bytes) are 26 bytes, 14 ms
// on the line, and the module begins its answer within a few tens of milliseconds, so 85 ms
// takes a slow module's answer and keeps the 100 silent numbers of an empty line under 9 s.
inline constexpr int kScanAnswerTimeoutMs = 85;

// The numbers asked, in this order.
inline constexpr int kScanFirstNumber = kMinObjectNumber;
inline constexpr int kScanLastNumber = kMaxObjectNumber;
inline constexpr int kScanNumberCount = kScanLastNumber - kScanFirstNumber + 1;

struct TScanHit {
    int ObjectNumber = 0;
    std::string Version;

    bool operator==(const TScanHit&) const = default;
};

// Sends the text one character at a time (the release sequence needs it).
using TScanSlowSend = std::function<void(const std::string&)>;
// What a scan tells while it runs: each number before it is asked, and each module as soon as it
// answered and was let go, so that a window lists it while the other numbers are still asked and
// a person may stop there.
class TScanProgress {
  public:
    // Called with how many numbers were asked already; false stops the scan.
    using TBeforeNumber = std::function<bool(int number, int done, int total)>;
    using TFound = std::function<void(const TScanHit& hit)>;

    TScanProgress() = default;
    TScanProgress(TBeforeNumber beforeNumber, TFound found)
        : m_beforeNumber(std::move(beforeNumber)), m_found(std::move(found)) {}
    // A callable alone follows the numbers, as a console's progress line does; it converts
    // without a word so that such a caller passes its callable as it is.
    template <typename TCallable>
    requires std::is_invocable_r_v<bool, TCallable&, int, int, int> &&
        (!std::same_as<std::remove_cvref_t<TCallable>, TScanProgress>)
            TScanProgress(TCallable beforeNumber)
        : m_beforeNumber(std::move(beforeNumber)) {}

    // Before a number is asked; false when the scan is to stop there.
    bool operator()(int number, int done, int total) const {
        return !m_beforeNumber || m_beforeNumber(number, done, total);
    }
    void Found(const TScanHit& hit) const {
        if (m_found) {
            m_found(hit);
        }
    }

  private:
    TBeforeNumber m_beforeNumber;
    TFound m_found;
};

// The version text of an answer to "v" asked of the number, or empty when the answer is not one:
// it must echo that very command, hold a value beginning with "VER", and end in "OK".
std::string ScanVersionOf(const std::string& answer, int objectNumber);

// Asks the number for its version once, with a damaged answer asked again, waiting
// answerTimeoutMs for each answer; the version, or empty when none came. The log may be null.
std::string AskModuleVersion(TTransport& transport, int objectNumber, TLogWriter* log,
                             int answerTimeoutMs);
// Lets the module at the number go: three slow "]" and "+rb", the release waiting the transport's
// own timeout. The log may be null.
void ReleaseAt(TTransport& transport, int objectNumber, TLogWriter* log,
               const TScanSlowSend& slowSend);

// Asks every number for its version, waiting answerTimeoutMs for each, and releases each module
// that answered at once (three slow "]" and "+rb", the release waiting the transport's own
// timeout), telling progress of it then. Returns the numbers that answered, in order, also those
// found before a stop. A port that fails throws as the transport does.
std::vector<TScanHit> ScanModules(TTransport& transport, const TScanSlowSend& slowSend,
                                  TLogWriter& log, int answerTimeoutMs,
                                  const TScanProgress& progress);
