/*
 * Records undo steps as differences between two snapshots of the module settings. Record compares
 * every relay value and the object number, keeps only those that changed with their before and
 * after values, appends the step, drops the oldest steps beyond the limit, and empties the redo
 * list. Undo and Redo move the newest step between the two lists, and Apply writes its Before or
 * After values back. MemoryBytes adds up a per-step estimate based on capacities.
 */
#include "model/SettingsHistory.h"

#include <stdexcept>
#include <utility>

// A limit of 0 becomes 1, so the trimming loop in Record never discards the step it has just
// added.
TSettingsHistory::TSettingsHistory(std::size_t limit) : m_limit(limit == 0 ? 1 : limit) {}

bool TSettingsHistory::Record(std::string name, const TModuleSettings& before,
                              const TModuleSettings& after) {
    TStep step{std::move(name), {}, std::nullopt};
    for (int relay = 0; relay < kRelayCount; ++relay) {
        for (int place = 0; place < kRelayValueCount; ++place) {
            const std::int32_t a = RelayValueAt(before.Relays.at(relay), place);
            const std::int32_t b = RelayValueAt(after.Relays.at(relay), place);
            // Only differing places are stored. For example, if relay 2's value at place 7 went
            // from 4 to 0, the step holds {1, 7, 4, 0}, with the relay counted from 0.
            if (a != b) {
                step.RelayChanges.push_back(
                    {static_cast<std::uint8_t>(relay), static_cast<std::uint8_t>(place), a, b});
            }
        }
    }
    if (before.Common.ObjectNumber != after.Common.ObjectNumber) {
        step.ObjectNumber =
            TObjectNumberChange{before.Common.ObjectNumber, after.Common.ObjectNumber};
    }
    if (step.RelayChanges.empty() && !step.ObjectNumber) {
        return false;
    }
    // StepBytes counts the vector's capacity, so spare room left over from push_back is released
    // first.
    step.RelayChanges.shrink_to_fit();
    m_done.push_back(std::move(step));
    while (m_done.size() > m_limit) {
        m_done.pop_front();
    }
    // A new step makes the undone steps meaningless, so redo is no longer possible after it.
    m_undone.clear();
    return true;
}

std::string TSettingsHistory::UndoName() const {
    return m_done.empty() ? std::string() : m_done.back().Name;
}

std::string TSettingsHistory::RedoName() const {
    return m_undone.empty() ? std::string() : m_undone.back().Name;
}

// Record lists each relay and place at most once per step, so the order of the writes does not
// matter.
void TSettingsHistory::Apply(const TStep& step, TModuleSettings& settings, bool forward) {
    for (const TRelayChange& change : step.RelayChanges) {
        RelayValueAt(settings.Relays.at(change.Relay), change.Place) =
            forward ? change.After : change.Before;
    }
    if (step.ObjectNumber) {
        settings.Common.ObjectNumber =
            forward ? step.ObjectNumber->After : step.ObjectNumber->Before;
    }
}

bool TSettingsHistory::Undo(TModuleSettings& settings) {
    if (m_done.empty()) {
        return false;
    }
    Apply(m_done.back(), settings, false);
    m_undone.push_back(std::move(m_done.back()));
    m_done.pop_back();
    return true;
}

bool TSettingsHistory::Redo(TModuleSettings& settings) {
    if (m_undone.empty()) {
        return false;
    }
    Apply(m_undone.back(), settings, true);
    m_done.push_back(std::move(m_undone.back()));
    m_undone.pop_back();
    return true;
}

void TSettingsHistory::Clear() {
    m_done.clear();
    m_undone.clear();
}

std::size_t TSettingsHistory::StepBytes(const TStep& step) {
    std::size_t bytes =
        sizeof(TStep) + step.Name.capacity() + step.RelayChanges.capacity() * sizeof(TRelayChange);
    if (step.ObjectNumber) {
        bytes += step.ObjectNumber->Before.capacity() + step.ObjectNumber->After.capacity();
    }
    return bytes;
}

std::size_t TSettingsHistory::MemoryBytes() const {
    std::size_t bytes = 0;
    for (const TStep& step : m_done) {
        bytes += StepBytes(step);
    }
    for (const TStep& step : m_undone) {
        bytes += StepBytes(step);
    }
    return bytes;
}
