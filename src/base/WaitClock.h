#pragma once
// The clock of a run's waits: the local date and time now, and a pause of the calling thread. The
// program's is the system's; tests give one whose pause only moves its time on.
#include <chrono>
#include <functional>

namespace ledrovo {

// A local date and time of day, counted as the dates are (a Date is the local calendar day).
using LocalTime = std::chrono::sys_seconds;

// The waits of an unattended run for today's day file, when the settings do not say otherwise: a
// try every quarter of an hour until half past eleven at night.
inline constexpr std::chrono::seconds kDefaultRetryInterval{900};
inline constexpr std::chrono::minutes kDefaultRetryUntil{23 * 60 + 30};

struct WaitClock {
    std::function<LocalTime()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
    explicit operator bool() const { return now && sleep; }
};

}  // namespace ledrovo
