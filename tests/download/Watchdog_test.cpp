// The transfer watchdog: its count, and the watchdog kept by the clock.
#include "download/Watchdog.h"

#include <gtest/gtest.h>

#include <thread>


using namespace ledrovo;

namespace {

// Ticks fall due by the clock and are served from progress reports: the third after arming aborts
// the transfer under way, the count goes on as a window's timer does, and disarming stops it.
TEST(ClockWatchdog, AbortsAtTheThirdTickAfterArming) {
    StopToken stop;
    ClockWatchdog watchdog(stop, std::chrono::milliseconds(30));
    watchdog.Arm();
    int aborts = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until && aborts == 0) {
        watchdog.Progress(0, 0);
        if (stop.TakeAbort()) ++aborts;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(aborts, 1);
    EXPECT_FALSE(stop.StopRequested());
    watchdog.Disarm();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    watchdog.Progress(0, 0);
    EXPECT_FALSE(stop.TakeAbort());
}

TEST(WatchdogCount, CountsTwoThreeThenAbortsAndRunsOn) {
    WatchdogCount count;
    count.Arm();
    std::vector<unsigned> seen;
    std::vector<bool> aborts;
    for (int i = 0; i < 8; ++i) {
        aborts.push_back(count.Tick());
        seen.push_back(count.Ticks());
    }
    EXPECT_EQ(seen, (std::vector<unsigned>{2, 3, 0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(aborts, (std::vector<bool>{false, false, true, false, false, false, true, false}));
}

}  // namespace
