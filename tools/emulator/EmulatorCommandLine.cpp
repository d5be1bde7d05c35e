// Parsing and help text of the emulator program's arguments.
#include "emulator/EmulatorCommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

constexpr int kLargestOptionNumber = 999'999'999;
constexpr int kMaxReplyDelayMs = 60'000;
constexpr double kMaxPercent = 100.0;
constexpr double kMaxSwapSeconds = 86'400.0;
constexpr int kMaxSwapGapMs = 86'400'000;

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
        const double value = DecimalOf(text);
        // Written so that "nan" fails the range too.
        if (!(value >= 0.0 && value <= kMaxPercent)) {
            throw std::invalid_argument(option + " needs a percentage from 0 to 100, not \"" +
                                        text + "\"");
        }
        return value;
    }

    // Seconds such as 1.5, to the millisecond; at least one millisecond.
    std::chrono::milliseconds SecondsOf(const std::string& option) {
        const std::string& text = ValueOf(option);
        const double seconds = DecimalOf(text);
        if (!(seconds >= 0.001 && seconds <= kMaxSwapSeconds)) {
            throw std::invalid_argument(option + " needs seconds from 0.001 to " +
                                        std::to_string(static_cast<int>(kMaxSwapSeconds)) +
                                        ", not \"" + text + "\"");
        }
        return std::chrono::milliseconds(std::llround(seconds * 1000.0));
    }

    // Object numbers separated by commas, none twice.
    std::vector<std::int32_t> ObjectNumbersOf(const std::string& option) {
        const std::string& text = ValueOf(option);
        std::vector<std::int32_t> numbers;
        std::string_view rest = text;
        while (true) {
            const std::size_t comma = std::min(rest.find(','), rest.size());
            const auto number = ParseEmulatedNumber(rest.substr(0, comma));
            if (!number) {
                throw std::invalid_argument(option + " needs numbers from 0 to " +
                                            std::to_string(kLargestObjectNumber) +
                                            ", several separated by commas, not \"" + text + "\"");
            }
            if (std::find(numbers.begin(), numbers.end(), *number) != numbers.end()) {
                throw std::invalid_argument(option + " gives " + std::to_string(*number) +
                                            " twice; every module needs a number of its own");
            }
            numbers.push_back(*number);
            if (comma == rest.size())
                return numbers;
            rest.remove_prefix(comma + 1);
        }
    }

    std::int32_t ObjectNumberOf(const std::string& option) {
        const std::string& text = ValueOf(option);
        const auto number = ParseEmulatedNumber(text);
        if (!number) {
            throw std::invalid_argument(option + " needs an object number from 0 to " +
                                        std::to_string(kLargestObjectNumber) + ", not \"" + text +
                                        "\"");
        }
        return *number;
    }

    // NUMBER:LETTERS, such as 12:A.
    std::pair<std::int32_t, std::string> ObjectLettersOf(const std::string& option) {
        const std::string& text = ValueOf(option);
        const std::size_t colon = text.find(':');
        const auto number =
            colon == std::string::npos ? std::nullopt : ParseEmulatedNumber(text.substr(0, colon));
        if (!number || colon + 1 == text.size()) {
            throw std::invalid_argument(option +
                                        " needs an object number and letters, e.g. 12:A, " +
                                        "not \"" + text + "\"");
        }
        return {*number, text.substr(colon + 1)};
    }

  private:
    // NaN when the text is no decimal number without exponent.
    static double DecimalOf(const std::string& text) {
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                                  std::chars_format::fixed);
        if (error != std::errc() || end != text.data() + text.size())
            return std::numeric_limits<double>::quiet_NaN();
        return value;
    }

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
    bool swapGapGiven = false;
    // Each option that names a module of --object, and the number it names.
    std::vector<std::pair<std::string, std::int32_t>> namedModules;
    TArgumentReader reader(arguments);
    while (!reader.AtEnd()) {
        const std::string& option = reader.Next();
        if (option == "--help" || option == "-h") {
            line.ShowHelp = true;
        } else if (option == "--object") {
            line.ObjectNumbers = reader.ObjectNumbersOf(option);
            line.ObjectNumber = line.ObjectNumbers.front();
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
        } else if (option == "--ignore-writes") {
            faults.IgnoreWriteLetters = reader.ValueOf(option);
            if (faults.IgnoreWriteLetters.empty())
                throw std::invalid_argument("--ignore-writes needs letters");
        } else if (option == "--silent-object") {
            const std::int32_t number = reader.ObjectNumberOf(option);
            line.ObjectFaults[number].Silent = true;
            namedModules.emplace_back(option, number);
        } else if (option == "--ignore-writes-object") {
            auto [number, letters] = reader.ObjectLettersOf(option);
            line.ObjectFaults[number].IgnoreWriteLetters = std::move(letters);
            namedModules.emplace_back(option, number);
        } else if (option == "--swap-every") {
            line.SwapEvery = reader.SecondsOf(option);
        } else if (option == "--swap-gap") {
            line.SwapGap = std::chrono::milliseconds(reader.NumberOf(option, 0, kMaxSwapGapMs));
            swapGapGiven = true;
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
    if (swapGapGiven && line.SwapEvery.count() == 0)
        throw std::invalid_argument("--swap-gap needs --swap-every");
    // A plug after the next unplug would leave a module on the line through a whole swap.
    if (line.SwapEvery.count() > 0 && line.SwapGap >= line.SwapEvery)
        throw std::invalid_argument("--swap-gap needs to be shorter than --swap-every");
    for (const auto& [option, number] : namedModules) {
        if (std::find(line.ObjectNumbers.begin(), line.ObjectNumbers.end(), number) ==
            line.ObjectNumbers.end()) {
            throw std::invalid_argument(option + " names module " + std::to_string(number) +
                                        ", which --object does not give");
        }
    }
    return line;
}

std::vector<TPluggedModule> StartingModules(const TEmulatorCommandLine& line,
                                            const TModuleState& stateFileMemory) {
    if (line.ObjectNumbers.empty())
        return {TPluggedModule{stateFileMemory, line.Options.Behaviour}};
    std::vector<TPluggedModule> modules;
    for (const std::int32_t number : line.ObjectNumbers) {
        TPluggedModule module{stateFileMemory, line.Options.Behaviour};
        module.State.ObjectNumber = number;
        if (const auto faults = line.ObjectFaults.find(number); faults != line.ObjectFaults.end())
            module.Behaviour = WithFaults(std::move(module.Behaviour), faults->second);
        modules.push_back(std::move(module));
    }
    return modules;
}

TPlugDefaults PlugDefaults(const TEmulatorCommandLine& line) {
    return {line.ObjectNumber.value_or(kEmulatedObjectNumber), line.Options.Behaviour};
}

std::string EmulatorUsage() {
    return R"(Usage: tarnel-emulator [options]
Emulates the Tarnel relay module on a pseudo-terminal. The first line of the output is the device
to open in the configuration tool. Runs until SIGINT, SIGTERM or the end of standard input.

Module:
  --object N[,N...]   object number (default 10); wins over the number in a --state file.
                      Several numbers (e.g. 11,12,13; none twice) put as many modules on the
                      line, each with a memory of its own, all starting from the --state file or
                      from power-up; each answers the commands addressed to its number, and the
                      first that answers the release gives its one "OK"
  --version TEXT      answer to "v" (default "VER 08.00")
  --state FILE        load the module's memory from a settings file saved by the tool
  --save FILE         write the module's memory to a settings file at exit. When more than one
                      module was ever on the line, every one of them is written, each to a file
                      of its own: its object number goes before FILE's extension (state.ini
                      gives state-11.ini, state-12.ini; state gives state-11), and a name that
                      two modules would share gets -2, -3, ... in plug order (state-11-2.ini)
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
  --ignore-writes LETTERS
                      do not answer (nor act on) writes with these letters; their reads answer
  --lowercase         hexadecimal values and "ok" in lower case
  --split             send answers a few bytes at a time
  --noise             mix bytes outside 10..127 into the answers
  --bad-value LETTER  answer reads of LETTER with a value that is no number
  --wrong-version     answer "v" with "VER 07.00"
  --trailing          send extra text after "OK"
  --hangup-after N    close the line after N command lines, as a pulled cable
  --silent-object N   only the module N of --object never answers
  --ignore-writes-object N:LETTERS
                      only the module N of --object ignores writes with these letters, e.g. 12:A

Modules plugged in and taken away (e.g. a bench that writes one module after another):
  Standard input takes one command a line; each one carried out prints one line on standard
  output, and any other line is refused on standard error and changes nothing:
  plug [N] [silent] [ignore-writes=LETTERS]
                      plug a new module with power-up memory in at object number N (default the
                      first --object number, or 10), with the faults named as above; refused
                      while a module at N is on the line. Prints "plugged N"
  unplug              take away every module on the line; their memory stays for --save. Prints
                      "unplugged" and the numbers of the modules taken away
  --swap-every SECONDS
                      every SECONDS (e.g. 1.5) take away the modules on the line and, after the
                      --swap-gap, plug in a new module as "plug" alone does, printing the same
                      lines
  --swap-gap MS       milliseconds the line stays empty in a swap (default 800); shorter than
                      --swap-every
)";
}
