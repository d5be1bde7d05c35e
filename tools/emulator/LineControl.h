// The commands that plug modules into the emulator's line and take them away, as tarnel-emulator
// reads them from its standard input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "emulator/ModuleEngine.h"

// The largest object number the emulator's options and commands take; the module keeps any count
// of digits it is given.
inline constexpr std::int32_t kLargestObjectNumber = 999'999'999;

// An object number as the options and commands write it: decimal digits only, up to
// kLargestObjectNumber.
std::optional<std::int32_t> ParseEmulatedNumber(std::string_view text);

// Faults of one module among several, added to those every module has.
struct TObjectFaults {
    bool Silent = false;
    std::string IgnoreWriteLetters;

    bool operator==(const TObjectFaults&) const = default;
};

TModuleBehaviour WithFaults(TModuleBehaviour behaviour, const TObjectFaults& faults);

// "plug [NUMBER] [silent] [ignore-writes=LETTERS]" or "unplug".
struct TLineControlCommand {
    enum class TKind { Plug, Unplug };

    TKind Kind = TKind::Plug;
    // Where a plugged module answers; without one, at the run's plug number.
    std::optional<std::int32_t> ObjectNumber;
    TObjectFaults Faults;

    bool operator==(const TLineControlCommand&) const = default;
};

// One line of input without its line end; nullopt for a blank line. Throws std::invalid_argument
// saying what is wrong with any other line.
std::optional<TLineControlCommand> ParseLineControl(std::string_view line);

// What a plugged module is when its command does not say.
struct TPlugDefaults {
    std::int32_t ObjectNumber = 0;
    TModuleBehaviour Behaviour;
};

// Carries the command out: a plugged module starts from power-up memory. Gives the line that
// reports it: "plugged 10", or "unplugged" and the numbers of the modules taken away ("unplugged
// 11 12", or "unplugged" alone when none was plugged in). Throws std::invalid_argument, having
// changed nothing, when a module at the number is plugged in already.
std::string ApplyLineControl(TModuleEmulator& emulator, const TLineControlCommand& command,
                             const TPlugDefaults& defaults);

// Gathers the bytes of standard input into its lines.
class TControlInput {
  public:
    void Append(std::string_view bytes) { m_pending.append(bytes); }
    // The next whole line without its line end ("\n" or "\r\n"); nullopt until one is whole.
    std::optional<std::string> NextLine();
    // What came after the last line end: the last line of an input that ends without one.
    std::string TakeRest();

  private:
    std::string m_pending;
};
