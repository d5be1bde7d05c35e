// Several modules on one cable: every received byte reaches each plugged module, and the line
// carries back what they answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "emulator/ModuleEngine.h"

// A module as it is plugged in: its memory and its way of answering.
struct TPluggedModule {
    TModuleState State;
    TModuleBehaviour Behaviour;
};

// A module's memory as the line last saw it; an unplugged module keeps what it had when it was
// taken away.
struct TModuleRecord {
    TModuleState State;
    bool Plugged = false;

    bool operator==(const TModuleRecord&) const = default;
};

class TModuleLine {
  public:
    TModuleLine() = default;
    explicit TModuleLine(std::vector<TPluggedModule> modules);

    // The module hears only the bytes that arrive after it is plugged in.
    void Plug(TPluggedModule module);
    // Takes away every module now on the line; gives their object numbers, in plug order.
    std::vector<std::int32_t> Unplug();

    // Takes one received byte; gives the exchange that this byte completed on the line, if any.
    // A command line is answered by every plugged module it addresses (two modules at one number
    // both answer, one after the other); the release is answered once, by the first plugged module
    // that answers it.
    std::optional<TExchange> Feed(char byte);
    std::vector<TExchange> Feed(std::string_view bytes);

    // The received bytes that wait for the rest of their command, whether or not a module is
    // plugged in; 1 right after a command began.
    std::size_t PartialInputSize() const { return m_listener.PartialInputSize(); }

    std::size_t PluggedCount() const;
    // The memory of the modules now plugged in, in plug order.
    std::vector<TModuleState> PluggedStates() const;
    // Every module ever plugged in, in plug order.
    std::vector<TModuleRecord> Records() const;

  private:
    struct TLineModule {
        TModuleEngine Engine;
        bool Plugged = true;
    };

    // Frames the bytes as every module does, so that the line knows its commands even with no
    // module plugged in; it never answers.
    TModuleEngine m_listener = TModuleEngine(ListenerBehaviour(), PowerUpState(0));
    std::vector<TLineModule> m_modules;

    static TModuleBehaviour ListenerBehaviour();
};
