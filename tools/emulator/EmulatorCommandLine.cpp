// Parsing and help text of the emulator program's arguments.
#include "emulator/EmulatorCommandLine.h"

#include <charconv>
#include <limits>
#include <stdexcept>

namespace {

constexpr int kLargestOptionNumber = 999'999'999;
constexpr int kMaxReplyDelayMs = 60'000;
constexpr double kMaxPercent = 100.0;

class TArgumentReader {
  public:
    explicit TArgumentReader(const std::vector<std::string>& arguments) : m_arguments(arguments) {}

    bool AtEnd() const { return m_next >= m_arguments.size(); }
    const std::string& Next() { return m_arguments[m_next++]; }

    const std::string& ValueOf(const std::string& option) {
        if (AtEnd())
            throw std::invalid_argument(option + " needs a value");
        return Next();
    }

    template <class TNumber>
    TNumber NumberOf(const std::string& option, TNumber minimum, TNumber maximum) {
        const std::string& text = ValueOf(option);
        TNumber value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < minimum ||
            value > maximum) {
            throw std::invalid_argument(option + " needs a number from " + std::to_string(minimum) +
                                        " to " + std::to_string(maximum) + ", not \"" + text +
                                        "\"");
        }
        return value;
    }

    // A decimal number such as 0.2, without exponent.
    double PercentOf(const std::string& option) {
        const std::string& text = ValueOf(option);
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                                  std::chars_format::fixed);
        // Written so that "nan" fails the range too.
        if (error != std::errc() || end != text.data() + text.size() ||
            !(value >= 0.0 && value <= kMaxPercent)) {
            throw std::invalid_argument(option + " needs a percentage from 0 to 100, not \"" +
                                        text + "\"");
        }
        return value;
    }

  private:
    const std::vector<std::string>& m_arguments;
    std::size_t m_next = 0;
};

}  // namespace

TEmulatorCommandLine ParseEmulatorCommandLine(const std::vector<std::string>& arguments) {
    TEmulatorCommandLine line;
    TEmulatorOptions& options = line.Options;
    TModuleFaults& faults = options.Behaviour.Faults;
    TLineNoiseOptions& noise = options.LineNoise;
    bool burstLengthGiven = false;
    TArgumentReader reader(arguments);
    while (!reader.AtEnd()) {
        const std::string& option = reader.Next();
        if (option == "--help" || option == "-h") {
            line.ShowHelp = true;
        } else if (option == "--object") {
            line.ObjectNumber = reader.NumberOf(option, 0, kLargestOptionNumber);
        } else if (option == "--version") {
            options.Behaviour.Version = reader.ValueOf(option);
        } else if (option == "--state") {
            line.StateFile = reader.ValueOf(option);
        } else if (option == "--save") {
            line.SaveFile = reader.ValueOf(option);
        } else if (option == "--link") {
            line.LinkPath = reader.ValueOf(option);
        } else if (option == "--transcript") {
            options.TranscriptFile = reader.ValueOf(option);
        } else if (option == "--no-pacing") {
            options.Pacing = false;
        } else if (option == "--reply-delay") {
            options.ReplyDelayMs = reader.NumberOf(option, 0, kMaxReplyDelayMs);
        } else if (option == "--flip-in") {
            noise.FlipToModulePercent = reader.PercentOf(option);
        } else if (option == "--flip-out") {
            noise.FlipToToolPercent = reader.PercentOf(option);
        } else if (option == "--flip") {
            noise.FlipToModulePercent = noise.FlipToToolPercent = reader.PercentOf(option);
        } else if (option == "--burst-every") {
            noise.BurstEvery = reader.NumberOf(option, 1, kLargestOptionNumber);
        } else if (option == "--burst-length") {
            noise.BurstLength = reader.NumberOf(option, 1, kLargestOptionNumber);
            burstLengthGiven = true;
        } else if (option == "--seed") {
            noise.Seed = reader.NumberOf(option, std::uint64_t{0},
                                         std::numeric_limits<std::uint64_t>::max());
        } else if (option == "--silent") {
            faults.Silent = true;
        } else if (option == "--ignore") {
            faults.IgnoreLetters = reader.ValueOf(option);
            if (faults.IgnoreLetters.empty())
                throw std::invalid_argument("--ignore needs letters");
        } else if (option == "--lowercase") {
            faults.Lowercase = true;
        } else if (option == "--split") {
            options.Split = true;
        } else if (option == "--noise") {
            faults.Noise = true;
        } else if (option == "--bad-value") {
            const std::string& letter = reader.ValueOf(option);
            if (letter.size() != 1)
                throw std::invalid_argument("--bad-value needs one letter");
            faults.BadValueLetter = letter[0];
        } else if (option == "--wrong-version") {
            faults.WrongVersion = true;
        } else if (option == "--trailing") {
            faults.Trailing = true;
        } else if (option == "--hangup-after") {
            options.HangUpAfter = reader.NumberOf(option, 1, kLargestOptionNumber);
        } else {
            throw std::invalid_argument("unknown argument \"" + option + "\"");
        }
    }
    // A length alone would be silently ignored, and the run taken for one with bursts.
    if (burstLengthGiven && noise.BurstEvery == 0)
        throw std::invalid_argument("--burst-length needs --burst-every");
    return line;
}

std::string EmulatorUsage() {
    return R"(Usage: tarnel-emulator [options]
Emulates the Tarnel relay module on a pseudo-terminal. The first line of the output is the device
to open in the configuration tool. Runs until SIGINT, SIGTERM or the end of standard input.

Module:
  --object N          object number (default 10); wins over the number in a --state file
  --version TEXT      answer to "v" (default "VER 08.00")
  --state FILE        load the module's memory from a settings file saved by the tool
  --save FILE         write the module's memory to a settings file at exit
  --link PATH         make a symbolic link PATH to the device
  --transcript FILE   write every received command and every answer, one escaped line each

Line:
  --no-pacing         answer at once instead of at the pace of a 19200-baud line
  --reply-delay MS    wait MS milliseconds more before every answer

Line noise (the same seed and the same bytes give the same damage; each damaged byte has one
random bit flipped):
  --flip-in RATE      damage RATE percent of the bytes the tool sends (e.g. 0.2), before the
                      module reads them: the module acts on, and echoes, what it received
  --flip-out RATE     damage RATE percent of the bytes the module sends
  --flip RATE         both of the above
  --burst-every N     after every Nth command line the module receives, damage the next
                      --burst-length bytes the module sends (its answer; the bytes sent after it
                      when the answer is shorter or there is none)
  --burst-length M    bytes in a burst (default 4)
  --seed N            the seed of the damage (default 1)
  The transcript holds the bytes after the damage: what the module received and what the tool
  gets.

Faults:
  --silent            never answer
  --ignore LETTERS    do not answer (nor act on) commands with these letters, e.g. AT or +
  --lowercase         hexadecimal values and "ok" in lower case
  --split             send answers a few bytes at a time
  --noise             mix bytes outside 10..127 into the answers
  --bad-value LETTER  answer reads of LETTER with a value that is no number
  --wrong-version     answer "v" with "VER 07.00"
  --trailing          send extra text after "OK"
  --hangup-after N    close the line after N command lines, as a pulled cable
)";
}
