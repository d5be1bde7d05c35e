// The moments of the swaps, one period after another.
#include "emulator/SwapSchedule.h"

TSwapSchedule::TSwapSchedule(TClock::time_point start, std::chrono::milliseconds every,
                             std::chrono::milliseconds gap)
    : m_periodStart(start), m_every(every), m_gap(gap) {}

// Example: start T, every 10 s, gap 2 s: unplug at T+10 s, plug at T+12 s, then T+20 s and T+22 s.
TSwapSchedule::TClock::time_point TSwapSchedule::NextMoment() const {
    const auto unplug = m_periodStart + m_every;
    return m_next == TStep::Unplug ? unplug : unplug + m_gap;
}

void TSwapSchedule::Advance() {
    if (m_next == TStep::Unplug) {
        m_next = TStep::Plug;
        return;
    }
    // The period moves on only after the plug, counting from the last period start rather than
    // from now, so a late step does not shift the later ones.
    m_periodStart += m_every;
    m_next = TStep::Unplug;
}
