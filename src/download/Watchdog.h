#pragma once
// The transfer watchdog: its rule, shared by the progress window's timer, and the watchdog of a run
// without a window, which keeps time by the clock.
#include <chrono>

#include "base/RunControl.h"

namespace ledrovo {

// The watchdog's timer interval (65356 ms, not 65536): the third tick after arming aborts the
// transfer under way, about 196 seconds in.
inline constexpr int kWatchdogIntervalMs = 65356;

// The watchdog's count: arming sets it to 1, each tick adds one, and the tick that finds it above 2
// aborts and starts it again at 0 (so while the timer runs on, the next abort follows four ticks
// later). It limits the whole time from arming, not the time without progress.
class WatchdogCount {
public:
    void Arm() { m_ticks = 1; }
    void Disarm() { m_ticks = 0; }
    // One tick of the timer; true when the transfer under way is to be aborted.
    bool Tick() {
        if (m_ticks > 2) {
            m_ticks = 0;
            return true;
        }
        ++m_ticks;
        return false;
    }
    unsigned Ticks() const { return m_ticks; }

private:
    unsigned m_ticks = 0;
};

// The watchdog of a run without a window: its ticks fall due by the clock and are served from the
// transfers' progress reports, as a window's timer is served from its events.
class ClockWatchdog : public IWatchdog, public ITransferProgress {
public:
    ClockWatchdog(StopToken& stop, std::chrono::milliseconds interval = std::chrono::milliseconds(kWatchdogIntervalMs))
        : m_stop(stop), m_interval(interval) {}

    void Arm() override;
    void Disarm() override;
    void ResetBar() override {}
    void Progress(long done, long total) override;

private:
    using Clock = std::chrono::steady_clock;
    StopToken& m_stop;
    Clock::duration m_interval;
    WatchdogCount m_count;
    bool m_running = false;
    Clock::time_point m_nextTick{};
};

}  // namespace ledrovo
