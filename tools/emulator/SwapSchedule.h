// When a bench run of tarnel-emulator takes the plugged module away and plugs a new one in.
#pragma once

#include <chrono>

class TSwapSchedule {
  public:
    using TClock = std::chrono::steady_clock;
    enum class TStep { Unplug, Plug };

    // Every period the module goes, counted from the start; a new one comes the gap after that.
    TSwapSchedule(TClock::time_point start, std::chrono::milliseconds every,
                  std::chrono::milliseconds gap);

    TStep NextStep() const { return m_next; }
    TClock::time_point NextMoment() const;
    // Goes on to the step after the next one; a run that falls behind takes its steps late, one
    // after the other, and none is left out.
    void Advance();

  private:
    TClock::time_point m_periodStart;
    std::chrono::milliseconds m_every;
    std::chrono::milliseconds m_gap;
    TStep m_next = TStep::Unplug;
};
