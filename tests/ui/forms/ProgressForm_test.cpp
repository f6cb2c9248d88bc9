// The progress window's behaviour, through its form and a view of plain fields, on a real HTTP
// server on loopback.
#include "ui/forms/ProgressForm.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/CaseName.h"
#include "support/LoopbackServer.h"
#include "support/TestServices.h"
#include "ui/forms/PlainProgressView.h"

namespace fs = std::filesystem;
using namespace ledrovo;
using testsupport::LoopbackServer;
using testsupport::ReadFile;
using testsupport::Reply;
using testsupport::WriteFile;
using Clock = std::chrono::steady_clock;
using C = ProgressCtl;

namespace {

class ProgressFormTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("LEDROVO_MIRROR"); }
    // The form showing run, with a plain view that stays reachable for the test.
    std::unique_ptr<ProgressForm> Make(ProgressForm::Run run, int watchdogMs = kWatchdogIntervalMs) {
        return std::make_unique<ProgressForm>(
            std::move(run), passwords, t.services.today,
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

    testsupport::TestServices t;
    ArchivePasswords passwords{[this] { return t.prompts.InputBox("Please Enter The Password!", "Ledrovo"); }};
    LoopbackServer server;
    PlainProgressView* view = nullptr;
};

TEST_F(ProgressFormTest, StartsAsDesigned) {
    auto form = Make({});
    EXPECT_EQ(view->Title(), "Download Progress...");
    EXPECT_EQ(view->Text(C::txtDownloadProgress), "DownloadProgress");  // as designed, until the run begins
    EXPECT_EQ(form->Text(), "");
    EXPECT_EQ(view->Text(C::Label1), std::string(50, '>'));
    EXPECT_EQ(view->Text(C::cmdStopDownload), "Stop Download");
    EXPECT_FALSE(view->TimerActive());
}

TEST_F(ProgressFormTest, BarFollowsTheProgressReports) {
    auto form = Make({});
    const std::pair<std::pair<long, long>, int> table[] = {{{0, 0}, 0}, {{7, 100}, 4}, {{100, 100}, 50}, {{3, 2}, 75}};
    for (const auto& [report, length] : table) {
        form->Progress(report.first, report.second);
        EXPECT_EQ(view->Text(C::Label1), std::string(length, '>'));
    }
    form->ResetBar();
    EXPECT_EQ(view->Text(C::Label1), "");
}

TEST_F(ProgressFormTest, WatchdogAbortsAtTheThirdTickAfterArming) {
    auto form = Make({});
    form->Arm();
    EXPECT_TRUE(view->TimerActive());
    EXPECT_EQ(form->WatchdogTicks(), 1u);
    std::vector<unsigned> seen;
    for (int i = 0; i < 8; ++i) {
        form->TimerTicked();
        seen.push_back(form->WatchdogTicks());
    }
    // 2, 3, then the abort; left enabled, the count runs on and aborts again four ticks later.
    EXPECT_EQ(seen, (std::vector<unsigned>{2, 3, 0, 1, 2, 3, 0, 1}));
    form->Disarm();
    EXPECT_FALSE(view->TimerActive());
    EXPECT_EQ(form->WatchdogTicks(), 0u);
}

// The ticks come from the events the transfer serves: a stalled transfer ends at the third.
TEST_F(ProgressFormTest, WatchdogEndsAStalledTransfer) {
    server.Serve("/stall", {Reply{.body = "late", .stallMs = 8000}});
    bool ok = true;
    Clock::duration took{};
    std::vector<unsigned> ticks;
    ProgressForm* form = nullptr;
    auto owned = Make(
        [&](RunSinks& sinks) {
            view->onServeEvents = [&, last = 1u]() mutable {
                if (form->WatchdogTicks() != last) ticks.push_back(last = form->WatchdogTicks());
            };
            RunTransfer transfer(sinks);
            sinks.watchdog.Arm();
            const auto start = Clock::now();
            ok = transfer.Fetch(server.Url("/stall"), (t.program / "day.zip").string()).ok();
            took = Clock::now() - start;
            sinks.watchdog.Disarm();
            return DownloadResult{};
        },
        200);
    form = owned.get();
    form->Show();
    EXPECT_FALSE(ok);
    EXPECT_EQ(ticks, (std::vector<unsigned>{2, 3, 0}));
    EXPECT_GE(took, std::chrono::milliseconds(600));
    EXPECT_LT(took, std::chrono::milliseconds(6000));
    EXPECT_FALSE(fs::exists(t.program / "day.zip"));
    EXPECT_TRUE(view->IsOpen());
    EXPECT_FALSE(form->StopRequested());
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
    server.Serve("/trickle", {Reply{.trickle = true}});
    const fs::path dest = t.program / "day.zip";
    WriteFile(dest, "kept");
    bool ok = true, openAfterStop = false;
    Clock::duration took{};
    ProgressForm* form = nullptr;
    auto owned = Make([&](RunSinks& sinks) {
        After(std::chrono::milliseconds(300), [&] { GetParam().act(*form); });
        RunTransfer transfer(sinks);
        const auto start = Clock::now();
        ok = transfer.Fetch(server.Url("/trickle"), dest.string()).ok();
        took = Clock::now() - start;
        openAfterStop = view->IsOpen();
        sinks.events.Emit(event::Note{"stopped"});  // the run goes on to its end
        return DownloadResult{};
    });
    form = owned.get();
    form->Show();
    EXPECT_FALSE(ok);
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_TRUE(form->StopRequested());
    EXPECT_TRUE(openAfterStop);
    EXPECT_FALSE(view->IsOpen());
    EXPECT_EQ(ReadFile(dest), "kept");
    // No temporary of the transfer is left: day.zip and the program's table of sources alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.program.path()), fs::directory_iterator()), 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgressFormStop,
                         ::testing::Values(StopWay{"stopButton", [](ProgressForm& f) { f.StopClicked(); }},
                                           StopWay{"closeBox", [](ProgressForm& f) { f.Closing(); }}),
                         ledrovo::test::ByName());

TEST_F(ProgressFormTest, RunStartsOnceOnShowAndTheLogStaysUntilExit) {
    int runs = 0;
    ProgressForm* form = nullptr;
    auto owned = Make([&](RunSinks& sinks) {
        ++runs;
        EXPECT_TRUE(form->IsRunning());
        EXPECT_EQ(view->Text(C::cmdStopDownload), "Stop Download");
        sinks.events.Emit(event::DateStarted{MakeDate(2011, 3, 7)});
        sinks.events.Emit(event::DateCompleted{MakeDate(2011, 3, 7), {}});
        DownloadResult r;
        r.dates.push_back({MakeDate(2011, 3, 7), DateOutcome::Completed, ""});
        return r;
    });
    form = owned.get();
    const DownloadResult result = form->Show();
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(result.dates.size(), 1u);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_TRUE(view->IsOpen());  // the log is shown until Exit
    EXPECT_EQ(view->Text(C::cmdStopDownload), "E&xit");
    EXPECT_EQ(view->Text(C::txtDownloadProgress), "07-03-2011....Completed\r\n");
    form->Shown();  // shown again: no second run
    EXPECT_EQ(runs, 1);
    form->StopClicked();  // "E&xit"
    EXPECT_FALSE(view->IsOpen());
}

// The log box shows a date's latest status on its line, and keeps the newest lines it has room for.
TEST_F(ProgressFormTest, DateLineShowsItsLatestStatusAndTheNewestLinesStay) {
    auto form = Make({});
    const Date day = MakeDate(2011, 3, 7);
    form->OnEvent(event::DateStarted{day});
    EXPECT_EQ(view->Text(C::txtDownloadProgress), "07-03-2011....Downloading\r\n");
    form->OnEvent(event::DateStage{day, event::DateStage::Stage::Extracted});
    form->OnEvent(event::DateCompleted{day, {}});
    EXPECT_EQ(view->Text(C::txtDownloadProgress), "07-03-2011....Completed\r\n");
    for (size_t i = 0; i < ProgressForm::kLinesKept; ++i) form->OnEvent(event::Note{"line " + std::to_string(i)});
    const std::string shown = view->Text(C::txtDownloadProgress);
    EXPECT_EQ(shown.rfind("line 0\r\n", 0), 0u);
    EXPECT_EQ(shown.substr(shown.size() - 11), "line 1999\r\n");
}

// The ">" bar: whole percentage, halved, halves to even, not clamped.
struct BarCase {
    long progress, max;
    int length;
};
class ProgressBarTest : public ::testing::TestWithParam<BarCase> {};
TEST_P(ProgressBarTest, Length) {
    EXPECT_EQ(ledrovo::ProgressBarLength(GetParam().progress, GetParam().max), GetParam().length);
    EXPECT_EQ(ledrovo::ProgressBar(GetParam().progress, GetParam().max), std::string(GetParam().length, '>'));
}
INSTANTIATE_TEST_SUITE_P(Table, ProgressBarTest,
                         ::testing::Values(BarCase{0, 0, 0}, BarCase{5000, 0, 0}, BarCase{0, 100, 0},
                                           BarCase{1, 100, 0}, BarCase{3, 100, 2}, BarCase{5, 100, 2},
                                           BarCase{7, 100, 4}, BarCase{99, 100, 50}, BarCase{100, 100, 50},
                                           BarCase{1, 3, 16},        // 33 % -> 16.5 -> 16
                                           BarCase{2, 3, 33},        // 66 % -> 33
                                           BarCase{1999, 2000, 50},  // 99.95 % is 99 -> 49.5 -> 50
                                           BarCase{150, 100, 75}, BarCase{300000, 300000, 50}),
                         [](const auto& info) {
                             return ledrovo::test::CaseName(
                                 std::to_string(info.param.progress) + "_of_" + std::to_string(info.param.max),
                                 info.index);
                         });

}  // namespace
