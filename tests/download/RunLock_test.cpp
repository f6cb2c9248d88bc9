// One run per data folder: the lock names its holder, refuses a second taker, and is let go when its
// run ends, however it ends.
#include "download/RunLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

using namespace ledrovo;

namespace {

TEST(RunLock, SecondTakerToldWhoHoldsIt) {
    testsupport::TempDir dir;
    const std::string folder = (dir / "NSEFiles").string();
    auto first = LockDataFolder(folder, "2026-12-13 18:30:02");
    ASSERT_TRUE(first);
    const auto second = LockDataFolder(folder, "2026-12-13 19:00:00");
    ASSERT_FALSE(second);
    EXPECT_TRUE(second.error().busy);
    EXPECT_EQ(second.error().holder, "pid " + std::to_string(getpid()) + ", since 2026-12-13 18:30:02");
    first = Result<RunLock, LockRefusal>(RunLock{});  // the first run ends
    EXPECT_TRUE(LockDataFolder(folder, "2026-12-13 19:00:00"));
}

// A run killed while it held the lock leaves none behind.
TEST(RunLock, KilledHolderLeavesNoLock) {
    testsupport::TempDir dir;
    const std::string folder = (dir / "NSEFiles").string();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        auto held = LockDataFolder(folder, "now");
        const char ok = held ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    const auto refused = LockDataFolder(folder, "later");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().holder, "pid " + std::to_string(child) + ", since now");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(LockDataFolder(folder, "later"));
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
