// The sinks of an unattended run: its log written line by line, and the watchdog kept by the clock.
#include "download/RunLog.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "support/CaseName.h"

using namespace ledrovo;

namespace {

// Final lines of the log, as an unattended run writes them: a line is final once the next has begun.
struct LinesCase {
    const char* log;
    std::size_t echoed;
    bool all;
    std::vector<std::string> lines;
    std::size_t echoedAfter;
};
class FinalLinesTest : public ::testing::TestWithParam<LinesCase> {};
TEST_P(FinalLinesTest, Lines) {
    std::size_t echoed = GetParam().echoed;
    EXPECT_EQ(ledrovo::FinalLines(GetParam().log, echoed, GetParam().all), GetParam().lines);
    EXPECT_EQ(echoed, GetParam().echoedAfter);
}
INSTANTIATE_TEST_SUITE_P(Table, FinalLinesTest,
                         ::testing::Values(LinesCase{"07-03-2011....Downloading", 0, false, {}, 0},
                                           LinesCase{"07-03-2011....Extracted\r\n", 0, false, {}, 0},
                                           LinesCase{"a\r\nb....Completed\r\n", 0, false, {"a"}, 3},
                                           LinesCase{"a\r\nb\r\nc", 3, false, {"b"}, 6},
                                           LinesCase{"a\r\nb\r\nc", 6, true, {"c"}, 7},
                                           LinesCase{"a\r\n", 0, true, {"a"}, 3}, LinesCase{"a\r\n", 9, true, {}, 3}),
                         [](const auto& info) {
                             return ledrovo::test::CaseName(
                                 std::string(info.param.log) + (info.param.all ? "_all" : ""), info.index);
                         });


TEST(StreamRunLog, WritesEachLineOnceItIsFinal) {
    std::ostringstream out;
    {
        StreamRunLog log(out);
        log.Append("07-03-2011....Downloading");
        log.Cut(15);
        log.Append("....Extracted\r\n");  // an interim status is never written
        log.Cut(15);
        log.Append("....Completed\r\n");
        EXPECT_EQ(out.str(), "");  // its status could still change
        log.Append("08-03-2011....Downloading");
        EXPECT_EQ(out.str(), "07-03-2011....Completed\n");
        log.Cut(15);
        log.Append("....Error!\r\n09-03-2011");
        EXPECT_EQ(out.str(), "07-03-2011....Completed\n08-03-2011....Error!\n");
        EXPECT_EQ(log.Text(), "07-03-2011....Completed\r\n08-03-2011....Error!\r\n09-03-2011");
    }  // the rest when the run ends
    EXPECT_EQ(out.str(), "07-03-2011....Completed\n08-03-2011....Error!\n09-03-2011\n");
}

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
