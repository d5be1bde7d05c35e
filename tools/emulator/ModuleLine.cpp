// The line's share of the bytes among its modules, and the one answer it carries back.
#include "emulator/ModuleLine.h"

#include <string>
#include <utility>

// Silent, so the listener frames bytes but its exchanges never carry an answer.
TModuleBehaviour TModuleLine::ListenerBehaviour() {
    TModuleBehaviour behaviour;
    behaviour.Faults.Silent = true;
    return behaviour;
}

TModuleLine::TModuleLine(std::vector<TPluggedModule> modules) {
    for (TPluggedModule& module : modules)
        Plug(std::move(module));
}

void TModuleLine::Plug(TPluggedModule module) {
    // A new engine starts in Idle. It frames only the bytes that arrive after this call.
    m_modules.push_back({TModuleEngine(std::move(module.Behaviour), module.State), true});
}

// Modules stay in m_modules and are only marked, so Records keeps them; a second call in a row
// gives an empty list.
std::vector<std::int32_t> TModuleLine::Unplug() {
    std::vector<std::int32_t> numbers;
    for (TLineModule& module : m_modules) {
        if (module.Plugged) {
            module.Plugged = false;
            numbers.push_back(module.Engine.State().ObjectNumber);
        }
    }
    return numbers;
}

std::vector<TExchange> TModuleLine::Feed(std::string_view bytes) {
    std::vector<TExchange> exchanges;
    for (char byte : bytes) {
        if (auto exchange = Feed(byte))
            exchanges.push_back(std::move(*exchange));
    }
    return exchanges;
}

std::optional<TExchange> TModuleLine::Feed(char byte) {
    // The listener frames every byte even with no module plugged in, so its exchange is taken
    // first whenever it completes one.
    std::optional<TExchange> heard = m_listener.Feed(byte);
    std::string answer;
    bool releaseAnswered = false;
    for (TLineModule& module : m_modules) {
        if (!module.Plugged)
            continue;
        std::optional<TExchange> exchange = module.Engine.Feed(byte);
        if (!exchange)
            continue;
        // A module plugged in halfway through a command frames the rest of the bytes on its own.
        if (!heard)
            heard = TExchange{exchange->Received, "", exchange->IsCommandLine};
        if (exchange->Answer.empty())
            continue;
        // Every module hears the release, but the tool must read a single "OK" for it.
        if (!exchange->IsCommandLine) {
            if (releaseAnswered)
                continue;
            releaseAnswered = true;
        }
        // Answers are joined in plug order, so two modules at one number answer one after the
        // other.
        answer += exchange->Answer;
    }
    if (heard)
        heard->Answer = std::move(answer);
    // Empty when neither the listener nor any plugged module completed an exchange with this byte.
    return heard;
}

std::size_t TModuleLine::PluggedCount() const {
    std::size_t count = 0;
    for (const TLineModule& module : m_modules)
        count += module.Plugged ? 1 : 0;
    return count;
}

std::vector<TModuleState> TModuleLine::PluggedStates() const {
    std::vector<TModuleState> states;
    for (const TLineModule& module : m_modules) {
        if (module.Plugged)
            states.push_back(module.Engine.State());
    }
    return states;
}

std::vector<TModuleRecord> TModuleLine::Records() const {
    std::vector<TModuleRecord> records;
    records.reserve(m_modules.size());
    for (const TLineModule& module : m_modules)
        records.push_back({module.Engine.State(), module.Plugged});
    return records;
}
