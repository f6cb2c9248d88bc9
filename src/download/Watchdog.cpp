#include "download/Watchdog.h"


namespace ledrovo {

void ClockWatchdog::Arm() {
    if (!m_running) {
        m_running = true;
        m_nextTick = Clock::now() + m_interval;
    }
    m_count.Arm();
}

void ClockWatchdog::Disarm() {
    m_count.Disarm();
    m_running = false;
}

void ClockWatchdog::Progress(long, long) {
    // A tick that fell due while the transfer ran, one at a time, as a window's timer delivers them.
    if (!m_running || Clock::now() < m_nextTick) return;
    m_nextTick = Clock::now() + m_interval;
    if (m_count.Tick()) m_stop.AbortTransfer();
}

}  // namespace ledrovo
