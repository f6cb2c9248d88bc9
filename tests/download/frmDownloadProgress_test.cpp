// The progress window on a real HTTP server on loopback.
#include "download/frmDownloadProgress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/modLedrovo.h"
#include "download/LoopbackServer.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using ledrovo::frmDownloadProgress;
using testsupport::LoopbackServer;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using Clock = std::chrono::steady_clock;

namespace {

// Polls the predicate every 5 ms and serves pending Qt events between polls, so timers, queued
// calls and deferred deletes run while a test waits. It returns false once ms milliseconds pass
// without done() holding. With a predicate that is always false it becomes an event-serving pause
// of ms milliseconds; for example, 300 gives about 60 rounds of event handling before it returns
// false.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > until) return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Each test gets its own loopback server and temporary folder. The modLedrovo run state is global,
// so it is reset both before and after each test; otherwise a stop flag, watchdog count or auto
// mode set by one test would carry into the next. LEDROVO_MIRROR is removed so every test runs
// without it, whatever the shell had set.
class ProgressWindowTest : public ::testing::Test {
protected:
    LoopbackServer server;
    TempDir dir;
    void SetUp() override {
        modLedrovo::ResetRunState();
        unsetenv("LEDROVO_MIRROR");
    }
    void TearDown() override { modLedrovo::ResetRunState(); }
};

TEST_F(ProgressWindowTest, LooksAsDesigned) {
    frmDownloadProgress w;
    EXPECT_EQ(w.objectName(), "frmDownloadProgress");
    EXPECT_EQ(w.windowTitle(), "Download Progress...");
    EXPECT_EQ(w.size(), QSize(359, 220));  // 5385 by 3300 twips
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(w.font().family(), "Tahoma");
    EXPECT_EQ(w.findChild<QPlainTextEdit*>("txtDownloadProgress"), w.txtDownloadProgress);
    EXPECT_TRUE(w.txtDownloadProgress->isReadOnly());
    EXPECT_EQ(w.txtDownloadProgress->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(w.Text(), "DownloadProgress");
    // The bar label starts out full, at 50 '>' characters.
    EXPECT_EQ(w.findChild<QLabel*>("Label1")->text(), QString(50, '>'));
    EXPECT_EQ(w.Label1->font().family(), "Arial");
    EXPECT_EQ(w.Label1->font().pointSizeF(), 9.0);
    EXPECT_EQ(w.findChild<QPushButton*>("cmdStopDownload")->text(), "Stop Download");
    // The watchdog timer stays idle until Arm is called.
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 65356);

    // A picture for a person to look at: LEDROVO_SCREENSHOT=/tmp/progress.png under xvfb-run.
    if (const char* shot = std::getenv("LEDROVO_SCREENSHOT")) {
        // Cut takes characters off the end of the log, so cutting its whole length empties it
        // before the sample lines go in.
        w.Cut(w.Text().size());
        for (int d = 7; d <= 18; ++d) w.Append((d < 10 ? "0" : "") + std::to_string(d) + "-03-2011....Completed\r\n");
        w.Append("19-03-2011.....Weekday\r\n20-03-2011....Downloading");
        w.ScrollLogToEnd();
        w.SetBar(std::string(50, '>'));  // the full bar must fit
        w.show();
        // The pause serves events so the shown window is painted before it is grabbed.
        WaitFor([] { return false; }, 300);
        w.grab().save(shot);
    }
}

TEST_F(ProgressWindowTest, BarFollowsTheProgressReports) {
    frmDownloadProgress w;
    // Each row pairs (done, total) with the expected bar length out of 50. The bar length is
    // done*50/total, rounded. For example, 7 of 100 gives 3.5, which becomes 4. A total of 0 gives
    // an empty bar. A report past its total, such as 3 of 2, gives 75 and is not capped at 50.
    const std::pair<std::pair<long, long>, int> table[] = {{{0, 0}, 0}, {{7, 100}, 4}, {{100, 100}, 50}, {{3, 2}, 75}};
    for (const auto& [report, length] : table) {
        w.m_oFileDownload_OnProgress(report.first, report.second, 5, "");
        EXPECT_EQ(w.Label1->text(), QString(length, '>'));
    }
}

TEST_F(ProgressWindowTest, WatchdogAbortsAtTheThirdTickAfterArming) {
    frmDownloadProgress w;
    // Arm starts Timer1 and sets the global count to 1. Calling Timer1_Timer directly then runs
    // ticks without waiting for the interval: 1 becomes 2, then 3, then 0 on the abort, and the
    // count starts again.
    w.Arm();
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(modLedrovo::gWatchdogTicks, 1u);
    std::vector<unsigned> seen;
    for (int i = 0; i < 8; ++i) {
        w.Timer1_Timer();
        seen.push_back(modLedrovo::gWatchdogTicks);
    }
    // 2, 3, then the abort; left enabled, the count runs on and aborts again four ticks later.
    EXPECT_EQ(seen, (std::vector<unsigned>{2, 3, 0, 1, 2, 3, 0, 1}));
    // Disarm stops the timer and sets the count back to 0.
    w.Disarm();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(modLedrovo::gWatchdogTicks, 0u);
}

TEST_F(ProgressWindowTest, WatchdogEndsAStalledTransfer) {
    // The stall server holds the reply for 8 s. The transfer must end between 0.6 s and 6 s, so
    // the watchdog's abort, not the server, ends it.
    frmDownloadProgress w(nullptr, 200);
    server.stallMs = 8000;
    std::vector<unsigned> ticks;  // the count after each tick the window handled
    // This slot is connected after the window's own handler, so it runs after that handler and
    // records the count the tick left.
    QObject::connect(w.Timer1, &QTimer::timeout, [&] { ticks.push_back(modLedrovo::gWatchdogTicks); });
    bool ok = true, ended = false;
    Clock::duration took{};
    // The run body is stored by SetRun and started when the window is shown. It arms the watchdog
    // only around the transfer.
    w.SetRun([&](frmDownloadProgress& win) {
        win.Arm();
        const auto start = Clock::now();
        ok = win.FileTransfer().StartDownloading(server.Url("/stall"), (dir / "day.zip").string());
        took = Clock::now() - start;
        win.Disarm();
        ended = true;
    });
    w.show();
    ASSERT_TRUE(WaitFor([&] { return ended; }));
    EXPECT_FALSE(ok);
    // Ticks are served with the progress reports (about one a second while nothing arrives):
    // the count goes 2, 3 and the third tick after arming aborts.
    EXPECT_EQ(ticks, (std::vector<unsigned>{2, 3, 0}));
    EXPECT_GE(took, std::chrono::milliseconds(600));
    EXPECT_LT(took, std::chrono::milliseconds(6000));
    EXPECT_FALSE(fs::exists(dir / "day.zip"));
    EXPECT_TRUE(w.isVisible());
    // A watchdog abort ends the transfer without setting the global stop flag. The window stays
    // open, and its button turns to Exit.
    EXPECT_FALSE(modLedrovo::gStopRequested);
    EXPECT_EQ(w.cmdStopDownload->text(), "E&xit");
}

TEST_F(ProgressWindowTest, StopDuringATransferAbortsAndCloses) {
    frmDownloadProgress w;
    const fs::path dest = dir / "day.zip";
    WriteFile(dest, "kept");
    bool ok = true;
    Clock::duration took{};
    w.SetRun([&](frmDownloadProgress& win) {
        // The single shot is owned by the window and fires while StartDownloading is still
        // blocked, which works only because the transfer serves events as it runs.
        QTimer::singleShot(300, &win, [&win] { win.cmdStopDownload->click(); });
        const auto start = Clock::now();
        ok = win.FileTransfer().StartDownloading(server.Url("/trickle"), dest.string());
        took = Clock::now() - start;
        win.Append("\r\nstopped");  // the window outlives the transfer it was closed in
    });
    // exec returns only after the run has returned and the Stop has closed the window.
    w.exec();  // modal, as the main window shows it
    EXPECT_FALSE(ok);
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_TRUE(modLedrovo::gStopRequested);
    EXPECT_FALSE(w.isVisible());
    // The stopped transfer leaves the earlier file as it was and adds no partial file, so the
    // folder still holds exactly one entry.
    EXPECT_EQ(ReadFile(dest), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(ProgressWindowTest, CloseBoxStopsTheRunAndTheWindowGoesOnlyAfterIt) {
    auto* w = new frmDownloadProgress;
    // With WA_DeleteOnClose set, closing would delete the window. The QPointer becomes null once
    // that happens, which shows when the deletion takes place.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<frmDownloadProgress> guard(w);
    bool ok = true, aliveAfterTransfer = false, ended = false;
    w->SetRun([&](frmDownloadProgress& win) {
        QTimer::singleShot(300, &win, [&win] { win.close(); });
        ok = win.FileTransfer().StartDownloading(server.Url("/trickle"), (dir / "x.zip").string());
        WaitFor([] { return false; }, 100);  // deferred deletes get their chance here
        // The window closed 300 ms into the transfer, yet it still exists after the 100 ms pause,
        // so its deletion is held back while the run is in progress.
        aliveAfterTransfer = !guard.isNull();
        win.Append("still here");
        ended = true;
    });
    w->show();
    ASSERT_TRUE(WaitFor([&] { return ended; }));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(modLedrovo::gStopRequested);
    EXPECT_TRUE(aliveAfterTransfer);
    EXPECT_TRUE(WaitFor([&] { return guard.isNull(); }, 2000));  // deleted once the run returned
}

// name labels each instantiated case through ByName, and act is the user's way of stopping that is
// applied to the window.
struct StopWay {
    const char* name;
    std::function<void(frmDownloadProgress&)> act;
};

// Combines the shared fixture with a StopWay parameter, so each way of stopping runs against a
// fresh server and folder.
class ProgressWindowStop : public ProgressWindowTest, public ::testing::WithParamInterface<StopWay> {};

// However the user stops, the run is asked to stop at once, but the window stays up and modal
// until the run has returned: the main window takes no input while work of the run goes on.
TEST_P(ProgressWindowStop, WindowStaysModalUntilTheRunReturned) {
    frmDownloadProgress w;
    const auto act = GetParam().act;
    bool ok = true, visibleAfterStop = false, modalAfterStop = false, stopSeen = false;
    w.SetRun([&](frmDownloadProgress& win) {
        QTimer::singleShot(300, &win, [&win, act] { act(win); });
        ok = win.FileTransfer().StartDownloading(server.Url("/trickle"), (dir / "a.zip").string());
        // The flag is read right after the transfer returns, which shows the stop was requested as
        // soon as the user acted.
        stopSeen = modLedrovo::gStopRequested;
        // Work of the run after the stop: events are served meanwhile.
        WaitFor([] { return false; }, 100);
        visibleAfterStop = win.isVisible();
        modalAfterStop = QApplication::activeModalWidget() == &win;
    });
    w.exec();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(stopSeen);
    EXPECT_TRUE(visibleAfterStop);
    EXPECT_TRUE(modalAfterStop);
    EXPECT_FALSE(w.isVisible());  // closed once the run returned
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The stop button, the close box and reject (the path Escape takes in a dialog) each get their own
// case.
INSTANTIATE_TEST_SUITE_P(
    Ways, ProgressWindowStop,
    ::testing::Values(StopWay{"stopButton", [](frmDownloadProgress& w) { w.cmdStopDownload->click(); }},
                      StopWay{"closeBox", [](frmDownloadProgress& w) { w.close(); }},
                      StopWay{"escape", [](frmDownloadProgress& w) { w.reject(); }}),
    ledrovo::test::ByName());

TEST_F(ProgressWindowTest, RunStartsOnceOnShowAndEndsWithExit) {
    frmDownloadProgress w;
    int runs = 0;
    w.SetRun([&](frmDownloadProgress& win) {
        ++runs;
        EXPECT_TRUE(win.IsRunning());
        EXPECT_EQ(win.cmdStopDownload->text(), "Stop Download");
        // Unload from inside the run closes the window without setting the stop flag.
        win.Unload();  // the run's own close: not a Stop
    });
    w.show();
    ASSERT_TRUE(WaitFor([&] { return runs == 1 && !w.IsRunning(); }));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(modLedrovo::gStopRequested);
    EXPECT_EQ(w.cmdStopDownload->text(), "E&xit");
    // Showing the window a second time does not start the run again, so runs stays at 1.
    w.show();
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(runs, 1);
}

TEST_F(ProgressWindowTest, LogEditsAndTheAutomaticEcho) {
    frmDownloadProgress w;
    // In auto mode, log lines are echoed to std::cout. Swapping its buffer captures that echo in
    // out until the old buffer is put back.
    modLedrovo::gAutoMode = true;
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    w.Cut(w.Text().size());
    w.Append("07-03-2011....Downloading");
    // Cut(15) removes "....Downloading", which is 4 dots and 11 letters, so a new status can
    // replace it on the same date.
    w.Cut(15);
    w.Append("....Extracted\r\n");  // an interim status is never echoed
    // This 15 removes "....Extracted" with its "\r\n", which is 4, 9 and 2 characters.
    w.Cut(15);
    w.Append("....Completed\r\n");
    EXPECT_EQ(out.str(), "");  // its status could still change
    w.Append("08-03-2011....Downloading");
    // A line is echoed only once the next one begins. At that point its status is final, and the
    // echo ends it with "\n" instead of "\r\n".
    EXPECT_EQ(out.str(), "07-03-2011....Completed\n");
    w.Cut(15);
    // The Error line is echoed inside this same Append, because "09-03-2011" starts a new line
    // after it.
    w.Append("....Error!\r\n09-03-2011");
    std::cout.rdbuf(old);

    EXPECT_EQ(out.str(), "07-03-2011....Completed\n08-03-2011....Error!\n");
    EXPECT_EQ(w.Text(), "07-03-2011....Completed\r\n08-03-2011....Error!\r\n09-03-2011");
    // The widget shows the log with "\n" line ends, while Text keeps "\r\n".
    EXPECT_EQ(w.txtDownloadProgress->toPlainText(), "07-03-2011....Completed\n08-03-2011....Error!\n09-03-2011");
    w.ScrollLogToEnd();
    EXPECT_EQ(w.txtDownloadProgress->textCursor().position(), w.txtDownloadProgress->toPlainText().size());
    // Cutting more than the log holds simply empties it.
    w.Cut(1000);
    EXPECT_EQ(w.Text(), "");
}

}  // namespace
