// The progress window's behaviour, through its form and a view of plain fields, on a real HTTP
// server on loopback.
#include "download/ProgressForm.h"

#include <gtest/gtest.h>

#include <chrono>

#include "download/LoopbackServer.h"
#include "download/PlainProgressView.h"
#include "support/CaseName.h"
#include "support/TestRun.h"

namespace fs = std::filesystem;
using namespace ledrovo;
using testsupport::LoopbackServer;
using testsupport::ReadFile;
using testsupport::WriteFile;
using Clock = std::chrono::steady_clock;
using C = ProgressCtl;

namespace {

class ProgressFormTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("LEDROVO_MIRROR"); }
    // The form with a plain view; the view stays reachable for the test.
    std::unique_ptr<ProgressForm> Make(int watchdogMs = ProgressForm::kWatchdogInterval) {
        return std::make_unique<ProgressForm>(
            t.run,
            [this](ProgressForm& f) {
                auto v = std::make_unique<PlainProgressView>(f);
                view = v.get();
                return v;
            },
            watchdogMs);
    }
    // Acts once, the given time after the call, from the events a transfer serves.
    void After(std::chrono::milliseconds wait, std::function<void()> act) {
        const auto when = Clock::now() + wait;
        view->onServeEvents = [when, act, done = false]() mutable {
            if (!done && Clock::now() >= when) {
                done = true;
                act();
            }
        };
    }

    testsupport::TestRun t;
    LoopbackServer server;
    PlainProgressView* view = nullptr;
};

TEST_F(ProgressFormTest, StartsAsDesigned) {
    auto form = Make();
    EXPECT_EQ(view->Title(), "Download Progress...");
    EXPECT_EQ(form->Text(), "DownloadProgress");
    EXPECT_EQ(view->Text(C::Label1), std::string(50, '>'));
    EXPECT_EQ(view->Text(C::cmdStopDownload), "Stop Download");
    EXPECT_FALSE(view->TimerActive());
}

TEST_F(ProgressFormTest, BarFollowsTheProgressReports) {
    auto form = Make();
    const std::pair<std::pair<long, long>, int> table[] = {{{0, 0}, 0}, {{7, 100}, 4}, {{100, 100}, 50}, {{3, 2}, 75}};
    for (const auto& [report, length] : table) {
        form->m_oFileDownload_OnProgress(report.first, report.second, 5, "");
        EXPECT_EQ(view->Text(C::Label1), std::string(length, '>'));
    }
}

TEST_F(ProgressFormTest, WatchdogAbortsAtTheThirdTickAfterArming) {
    auto form = Make();
    form->Arm();
    EXPECT_TRUE(view->TimerActive());
    EXPECT_EQ(t.run.gWatchdogTicks, 1u);
    std::vector<unsigned> seen;
    for (int i = 0; i < 8; ++i) {
        form->Timer1_Timer();
        seen.push_back(t.run.gWatchdogTicks);
    }
    // 2, 3, then the abort; left enabled, the count runs on and aborts again four ticks later.
    EXPECT_EQ(seen, (std::vector<unsigned>{2, 3, 0, 1, 2, 3, 0, 1}));
    form->Disarm();
    EXPECT_FALSE(view->TimerActive());
    EXPECT_EQ(t.run.gWatchdogTicks, 0u);
}

// Without a window toolkit the ticks come from the events the transfer serves: an unattended run
// is guarded as an interactive one is.
TEST_F(ProgressFormTest, WatchdogEndsAStalledTransfer) {
    auto form = Make(200);
    server.stallMs = 8000;
    bool ok = true;
    Clock::duration took{};
    std::vector<unsigned> ticks;
    form->SetRun([&](ProgressForm& p) {
        view->onServeEvents = [&, last = 1u]() mutable {
            if (t.run.gWatchdogTicks != last) ticks.push_back(last = t.run.gWatchdogTicks);
        };
        p.Arm();
        const auto start = Clock::now();
        ok = p.FileTransfer().StartDownloading(server.Url("/stall"), (t.program / "day.zip").string());
        took = Clock::now() - start;
        p.Disarm();
    });
    form->Show();
    EXPECT_FALSE(ok);
    EXPECT_EQ(ticks, (std::vector<unsigned>{2, 3, 0}));
    EXPECT_GE(took, std::chrono::milliseconds(600));
    EXPECT_LT(took, std::chrono::milliseconds(6000));
    EXPECT_FALSE(fs::exists(t.program / "day.zip"));
    EXPECT_TRUE(view->IsOpen());
    EXPECT_FALSE(t.run.gStopRequested);
    EXPECT_EQ(view->Text(C::cmdStopDownload), "E&xit");
}

struct StopWay {
    const char* name;
    std::function<void(ProgressForm&)> act;
};

class ProgressFormStop : public ProgressFormTest, public ::testing::WithParamInterface<StopWay> {};

// However the user stops, the transfer ends at once, but the window stays open until the run has
// returned: the main window takes no input while work of the run goes on.
TEST_P(ProgressFormStop, AbortsAndClosesOnlyAfterTheRun) {
    auto form = Make();
    const fs::path dest = t.program / "day.zip";
    WriteFile(dest, "kept");
    bool ok = true, openAfterStop = false;
    Clock::duration took{};
    form->SetRun([&](ProgressForm& p) {
        After(std::chrono::milliseconds(300), [&] { GetParam().act(p); });
        const auto start = Clock::now();
        ok = p.FileTransfer().StartDownloading(server.Url("/trickle"), dest.string());
        took = Clock::now() - start;
        openAfterStop = view->IsOpen();
        p.Append("\r\nstopped");  // the run goes on to its end
    });
    form->Show();
    EXPECT_FALSE(ok);
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_TRUE(t.run.gStopRequested);
    EXPECT_TRUE(openAfterStop);
    EXPECT_FALSE(view->IsOpen());
    EXPECT_EQ(ReadFile(dest), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(t.program.path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgressFormStop,
                         ::testing::Values(StopWay{"stopButton", [](ProgressForm& f) { f.cmdStopDownload_Click(); }},
                                           StopWay{"closeBox", [](ProgressForm& f) { f.Form_QueryUnload(); }}),
                         ledrovo::test::ByName());

TEST_F(ProgressFormTest, RunStartsOnceOnShowAndEndsWithExit) {
    auto form = Make();
    int runs = 0;
    form->SetRun([&](ProgressForm& p) {
        ++runs;
        EXPECT_TRUE(p.IsRunning());
        EXPECT_EQ(view->Text(C::cmdStopDownload), "Stop Download");
        p.Unload();                   // the run's own close: not a Stop
        EXPECT_TRUE(view->IsOpen());  // closed as the run returns
    });
    form->Show();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(view->IsOpen());
    EXPECT_FALSE(t.run.gStopRequested);
    EXPECT_EQ(view->Text(C::cmdStopDownload), "E&xit");
    form->Form_Activate();  // activated again: no second run
    EXPECT_EQ(runs, 1);
}

TEST_F(ProgressFormTest, LogEditsAndTheAutomaticEcho) {
    auto form = Make();
    t.run.gAutoMode = true;
    form->Cut(form->Text().size());
    form->Append("07-03-2011....Downloading");
    form->Cut(15);
    form->Append("....Extracted\r\n");  // an interim status is never echoed
    form->Cut(15);
    form->Append("....Completed\r\n");
    EXPECT_EQ(t.out.str(), "");  // its status could still change
    form->Append("08-03-2011....Downloading");
    EXPECT_EQ(t.out.str(), "07-03-2011....Completed\n");
    form->Cut(15);
    form->Append("....Error!\r\n09-03-2011");
    EXPECT_EQ(t.out.str(), "07-03-2011....Completed\n08-03-2011....Error!\n");
    EXPECT_EQ(form->Text(), "07-03-2011....Completed\r\n08-03-2011....Error!\r\n09-03-2011");
    EXPECT_EQ(view->Text(C::txtDownloadProgress), form->Text());
    form->Unload();  // the rest when the window closes
    EXPECT_EQ(t.out.str(), "07-03-2011....Completed\n08-03-2011....Error!\n09-03-2011\n");
    form->Cut(1000);
    EXPECT_EQ(form->Text(), "");
}

}  // namespace
