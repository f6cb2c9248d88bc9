// Transient failures tried again after growing waits, refusals after fresh cookies, and a host that
// refuses the run left alone: against a real HTTP server on loopback, waits shortened to milliseconds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "transfer/HttpTransfer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ledrovo::HttpTransfer;
using ledrovo::TransferFailure;
using testsupport::LoopbackServer;
using testsupport::ReadFile;
using testsupport::Reply;
using testsupport::TempDir;
using testsupport::WriteFile;
using K = TransferFailure::Kind;

namespace {

const std::string kDay =
    "https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_20261211_F_0000.csv.zip";
const std::string kDayTarget = LoopbackServer::Target(kDay);
const std::string kHome = "https://www.nseindia.com/";

class RetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.UseAsMirror();
        pacing.politeness.backoff = 40ms;
        pacing.politeness.maxBackoff = 2s;
        pacing.politeness.retryWait = 10ms;
        pacing.politeness.readTimeout = 200ms;
    }
    bool Fetch(const std::string& address = kDay) { return transfer.Fetch(address, (dir / "day.zip").string()).ok(); }
    // The times the server saw the requests for target.
    std::vector<std::chrono::steady_clock::time_point> Times(const std::string& target = kDayTarget) {
        std::vector<std::chrono::steady_clock::time_point> at;
        for (const auto& s : server.Requests())
            if (s.target == target) at.push_back(s.at);
        return at;
    }

    LoopbackServer server;
    TempDir dir;
    ledrovo::TransferPacing pacing;
    HttpTransfer transfer{pacing};
};

}  // namespace

// 503 twice, then the file: three requests, the second wait twice the first.
TEST_F(RetryTest, ServiceUnavailableIsTriedAgainAfterGrowingWaits) {
    server.Serve(kDay, {Reply{503, "busy"}, Reply{503, "busy"}, Reply{200, "day"}});
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(ReadFile(dir / "day.zip"), "day");
    const auto at = Times();
    ASSERT_EQ(at.size(), 3u);
    EXPECT_GE(at[1] - at[0], 40ms);
    EXPECT_GE(at[2] - at[1], 80ms);
}

// Each of the transient statuses is tried three times more, then named; the file is left as it was.
TEST_F(RetryTest, TransientStatusesAreTriedThreeTimesMoreThenNamed) {
    pacing.politeness.backoff = 1ms;
    for (int status : {429, 500, 502, 503, 504}) {
        SCOPED_TRACE(status);
        server.ClearRequests();
        server.Serve(kDay, {Reply{status, "<html>busy</html>"}});
        WriteFile(dir / "day.zip", "earlier");
        EXPECT_FALSE(Fetch());
        EXPECT_EQ(Times().size(), 4u);
        EXPECT_EQ(transfer.LastFailure().Text(), "HTTP " + std::to_string(status));
        EXPECT_EQ(ReadFile(dir / "day.zip"), "earlier");
    }
}

// A 404 is an answer: asked once. So is a 400.
TEST_F(RetryTest, NotFoundIsNotTriedAgain) {
    server.Serve(kDay, {Reply{404, "<html>not here</html>"}});
    EXPECT_FALSE(Fetch());
    EXPECT_EQ(transfer.LastFailure().Text(), "HTTP 404");
    EXPECT_EQ(Times().size(), 1u);
    server.ClearRequests();
    server.Serve(kDay, {Reply{400, "bad"}});
    EXPECT_FALSE(Fetch());
    EXPECT_EQ(Times().size(), 1u);
}

// Retry-After is honoured, up to the longest wait.
TEST_F(RetryTest, RetryAfterIsHonouredUpToTheLongestWait) {
    server.Serve(kDay, {Reply{.status = 429, .body = "slow down", .retryAfter = "1"}, Reply{200, "day"}});
    ASSERT_TRUE(Fetch());
    auto at = Times();
    ASSERT_EQ(at.size(), 2u);
    EXPECT_GE(at[1] - at[0], 1s);

    server.ClearRequests();
    pacing.politeness.maxBackoff = 100ms;
    server.Serve(kDay, {Reply{.status = 503, .body = "later", .retryAfter = "3600"}, Reply{200, "day"}});
    ASSERT_TRUE(Fetch());
    at = Times();
    ASSERT_EQ(at.size(), 2u);
    EXPECT_GE(at[1] - at[0], 100ms);
    EXPECT_LT(at[1] - at[0], 1500ms);
}

// A connection broken during the reply is tried again; one that breaks every time is named.
TEST_F(RetryTest, ResetConnectionIsTriedAgain) {
    server.Serve(kDay, {Reply{.body = "a reply cut short", .reset = true}, Reply{200, "day"}});
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(ReadFile(dir / "day.zip"), "day");
    EXPECT_EQ(Times().size(), 2u);

    server.ClearRequests();
    pacing.politeness.backoff = 1ms;
    server.Serve(kDay, {Reply{.body = "a reply cut short", .reset = true}});
    EXPECT_FALSE(Fetch());
    EXPECT_EQ(transfer.LastFailure().kind, K::Reset);
    EXPECT_EQ(Times().size(), 4u);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().extension(), ".zip") << "a temporary left: " << e.path();
}

// A server that holds the request open without a byte: a read timeout, tried again.
TEST_F(RetryTest, ReadTimeoutIsTriedAgain) {
    server.Serve(kDay, {Reply{.body = "late", .stallMs = 4000}, Reply{200, "day"}});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(ReadFile(dir / "day.zip"), "day");
    EXPECT_EQ(Times().size(), 2u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3500ms);  // the stall was not waited out

    server.ClearRequests();
    pacing.politeness.backoff = 1ms;
    server.Serve(kDay, {Reply{.body = "late", .stallMs = 4000}});
    EXPECT_FALSE(Fetch());
    EXPECT_EQ(transfer.LastFailure().Text(), "no answer in time");
    EXPECT_EQ(Times().size(), 4u);
}

// Nothing listens: the connection is refused, tried three times more after growing waits.
TEST_F(RetryTest, RefusedConnectionIsTriedAgain) {
    int port = 0;
    {
        LoopbackServer gone;
        port = gone.Port();
    }
    testsupport::SetEnvironment("LEDROVO_MIRROR", "http://127.0.0.1:" + std::to_string(port));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Fetch());
    EXPECT_EQ(transfer.LastFailure().kind, K::NoConnection);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms + 80ms + 160ms);
    server.UseAsMirror();
}

// Tries are paced like any request: never closer than the host's interval.
TEST_F(RetryTest, TriesKeepThePacing) {
    pacing.politeness.paceLoopback = true;
    pacing.politeness.minInterval = 150ms;
    pacing.politeness.backoff = 1ms;
    server.Serve(kDay, {Reply{503, "busy"}, Reply{503, "busy"}, Reply{200, "day"}});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Fetch());
    const auto at = Times();
    ASSERT_EQ(at.size(), 3u);
    EXPECT_GE(at[2] - start, 2 * 150ms);
}

// Stop during a wait between tries ends the transfer at once.
TEST_F(RetryTest, AbortEndsTheWaitBetweenTries) {
    pacing.politeness.backoff = 20s;
    server.Serve(kDay, {Reply{503, "busy"}, Reply{200, "day"}});
    // Stop pressed 300 ms after the first request, well inside the wait that follows its 503.
    transfer.SetOnProgress([&](long, long, long, const std::string&) {
        const auto seen = server.Requests();
        if (seen.size() == 1 && std::chrono::steady_clock::now() - seen[0].at > 300ms) transfer.Abort();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Fetch());
    EXPECT_EQ(transfer.LastFailure().kind, K::Aborted);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(Times().size(), 1u);
}

// 403: the site's home page is visited for fresh cookies and the file asked once more, with them.
TEST_F(RetryTest, RefusedRequestFetchesFreshCookiesAndTriesOnceMore) {
    server.Serve(kDay, {Reply{403, "<html>Access Denied</html>"}, Reply{.status = 200, .body = "day",
                                                                         .requireCookie = "nsit=fresh"}});
    server.Serve(kHome, {Reply{200, "<html>home</html>", "nsit=fresh; Domain=127.0.0.1; Path=/"}});
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(ReadFile(dir / "day.zip"), "day");
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{kDayTarget, "/www.nseindia.com/", kDayTarget}));
    EXPECT_EQ(server.Requests()[2].cookie, "nsit=fresh");
    // Nothing of the home page is kept.
    EXPECT_EQ(testsupport::ReadFile(dir / "day.zip"), "day");
    for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_EQ(e.path().filename(), "day.zip");
}

// Refused again with fresh cookies (here a 401, and the "Access Restricted" page): the host is
// refused for the rest of the run. Its later addresses fail at once with the reason, without a
// request; other hosts are still asked.
TEST_F(RetryTest, HostRefusingTwiceIsLeftAloneForTheRun) {
    server.Serve(kDay, {Reply{401, "{}"}, Reply{200, "<html><title>Access Restricted</title></html>"}});
    server.Serve(kHome, "<html>home</html>");
    EXPECT_FALSE(Fetch());
    EXPECT_EQ(transfer.LastFailure().kind, K::Refused);
    EXPECT_EQ(transfer.LastFailure().Text(), "refused by the server (HTTP 200)");
    EXPECT_EQ(server.Targets().size(), 3u);

    server.ClearRequests();
    const std::string other = "https://nsearchives.nseindia.com/archives/equities/mto/MTO_11122026.DAT";
    server.Serve(other, "delivery");
    EXPECT_FALSE(transfer.Fetch(other, (dir / "oi.dat").string()));
    EXPECT_EQ(transfer.LastFailure().Text(), "refused by the server (HTTP 200)");
    EXPECT_TRUE(server.Targets().empty());

    const std::string bse = "https://www.bseindia.com/download/BhavCopy/Equity/EQ111226_CSV.ZIP";
    server.Serve(bse, "bse");
    EXPECT_TRUE(transfer.Fetch(bse, (dir / "bse.zip").string()));
    // A new run (a new book of hosts) asks the host again.
    ledrovo::TransferPacing next;
    next.politeness = pacing.politeness;
    HttpTransfer nextRun{next};
    EXPECT_TRUE(nextRun.Fetch(other, (dir / "oi.dat").string()));
}
