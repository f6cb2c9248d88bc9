// Two runs on one exchange at once: a second unattended run waits for the run that holds the data
// folder until its RetryUntil, then ends saying which run holds it, having touched nothing.
#include "download/RunLock.h"

#include <gtest/gtest.h>

#include "adjust/SymbolChanges.h"
#include "app/Startup.h"
#include "app/Unattended.h"
#include "support/LoopbackServer.h"
#include "support/ShippedSources.h"
#include "support/TestServices.h"

using namespace ledrovo;
namespace fs = std::filesystem;

namespace {

class SecondRun : public ::testing::Test {
protected:
    void SetUp() override {
        server.UseAsMirror();
        server.Serve(testsupport::ShippedAddress(section::kNseSymbolChanges, Date{}), testsupport::SymbolChangeList());
        Startup(t.services);
        t.settings.SetDefaultExchange(Exchange::NSE);
        t.settings.Write("RetryUntil", "19:00");
        t.services.today = [] { return MakeDate(2011, 3, 7); };
        t.services.clock = {[this] { return std::chrono::floor<std::chrono::seconds>(now); },
                            [this](std::chrono::milliseconds d) {
                                now += d;
                                if (releaseAfterFirstWait) held = Result<RunLock, LockRefusal>(RunLock{});
                            }};
        held = LockDataFolder(DataFolderPath(t.services.folders.dataRoot, Exchange::NSE), "2011-03-07 18:30:02");
        ASSERT_TRUE(held);
    }
    int Run() { return RunUnattended(ParseCommandLine("AUTO NSE EODONLY DOWNLOADONLY"), t.services); }

    testsupport::TestServices t;
    testsupport::LoopbackServer server;
    std::chrono::sys_time<std::chrono::milliseconds> now =
        std::chrono::sys_days(MakeDate(2011, 3, 7)) + std::chrono::minutes(18 * 60 + 50);
    Result<RunLock, LockRefusal> held = RunLock{};  // the other run's lock
    bool releaseAfterFirstWait = false;
};

TEST_F(SecondRun, WaitsUntilRetryUntilThenSaysWhoHoldsTheFiles) {
    EXPECT_EQ(Run(), kExitFailed);
    const std::string holder = "pid " + std::to_string(platform::CurrentProcessId()) + ", since 2011-03-07 18:30:02";
    EXPECT_EQ(t.out.str(), "Another run holds the NSE files (" + holder +
                               "): waiting for it\nNot run: another run holds the NSE files (" + holder + ")\n");
    EXPECT_TRUE(server.Targets().empty());
    EXPECT_EQ(now, std::chrono::sys_days(MakeDate(2011, 3, 7)) + std::chrono::hours(19));
}

TEST_F(SecondRun, GoesOnOnceTheOtherRunEnds) {
    releaseAfterFirstWait = true;
    EXPECT_EQ(Run(), kExitLate);  // the day itself is not served: it waits for it in turn
    EXPECT_NE(t.out.str().find("waiting for it\n07-03-2011....Waiting: HTTP 404"), std::string::npos) << t.out.str();
    EXPECT_FALSE(server.Targets().empty());
}

}  // namespace
