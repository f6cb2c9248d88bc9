// Transfers against a real HTTP server on loopback.
#include "transfer/HttpTransfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "support/CaseName.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "transfer/Mirror.h"

namespace fs = std::filesystem;
using ledrovo::HttpTransfer;
using testsupport::LoopbackServer;
using testsupport::ReadFile;
using testsupport::Reply;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// One progress callback's arguments, kept in order so a test can check the last report or count
// those with no bytes yet.
struct Report {
    long progress, max, status;
    std::string text;
};

// Lists the names directly inside dir, sorted, so a test can compare the whole folder with one
// vector and catch any leftover temporary.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own loopback server, folder and transfer object; pacing is declared before
// download, so it is already constructed when download is built from it.
class TransferTest : public ::testing::Test {
protected:
    LoopbackServer server;
    TempDir dir;
    ledrovo::TransferPacing pacing;  // loopback is not paced
    HttpTransfer download{pacing};
    std::vector<Report> reports;

    // Clears LEDROVO_MIRROR so a value in the environment cannot rewrite the loopback addresses,
    // records every progress report, and registers the five routes the tests share.
    void SetUp() override {
        unsetenv("LEDROVO_MIRROR");
        pacing.politeness.backoff = std::chrono::milliseconds(5);  // a 500 is tried again, quickly
        download.SetOnProgress([this](long p, long m, long s, const std::string& t) {
            reports.push_back({p, m, s, t});
        });
        server.Serve("/file", LoopbackServer::FileBody());
        server.Serve("/missing", {Reply{404, "<html>not here</html>"}});
        server.Serve("/error", {Reply{500, "<html>broken</html>"}});
        // The redirect leads to /file, so fetching it takes two requests and ends with FileBody.
        server.Serve("/redirect", {Reply{.redirect = "/file"}});
        server.Serve("/trickle", {Reply{.trickle = true}});
    }
};

TEST_F(TransferTest, FetchesTheWholeFileAndReportsProgress) {
    const fs::path dest = dir / "day.zip";
    // The destination holds other content first, so a pass shows the fetch replaced an existing
    // file rather than only creating one.
    WriteFile(dest, "an older file of that name");
    ASSERT_TRUE(download.Fetch(server.Url("/file"), dest.string()));

    EXPECT_EQ(ReadFile(dest), LoopbackServer::FileBody());
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"day.zip"});  // no temporary left
    ASSERT_FALSE(reports.empty());
    const long size = static_cast<long>(LoopbackServer::FileBody().size());
    // The final report carries the full byte count as both progress and maximum, with the
    // end-of-data status.
    EXPECT_EQ(reports.back().progress, size);
    EXPECT_EQ(reports.back().max, size);
    EXPECT_EQ(reports.back().status, ledrovo::kStatusEndDownloadData);
    EXPECT_FALSE(download.IsBusy());

    // The exchanges refuse bare clients; no cached copy may answer.
    const auto seen = server.Requests();
    // Exactly one request: a plain 200 needs no retry or extra request.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].userAgent.find("Mozilla/5.0"), std::string::npos);
    EXPECT_NE(seen[0].accept.find("text/html"), std::string::npos);
    EXPECT_EQ(seen[0].cacheControl, "no-cache");
}

// A file fetched before is asked for with the validators its server sent: a reply that it is not
// modified leaves the file as it was; a changed one comes whole, with its new validators.
TEST_F(TransferTest, AConditionalRequestSendsTheValidatorsAndTakesA304) {
    Reply first;
    first.body = "version one";
    first.etag = "\"v1\"";
    first.lastModified = "Tue, 24 Mar 2020 13:00:00 GMT";
    server.Serve("/day.zip", {first});
    const fs::path dest = dir / "day.zip";
    // Empty validators on the first fetch, so the request carries no If-None-Match, as checked
    // below.
    const auto got = download.FetchIfChanged(server.Url("/day.zip"), dest.string(), {});
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->notModified);
    EXPECT_EQ(got->validators, (ledrovo::Validators{"\"v1\"", "Tue, 24 Mar 2020 13:00:00 GMT"}));
    EXPECT_TRUE(server.Requests().back().ifNoneMatch.empty());

    // The validators from the first reply make this request conditional; the test expects a 304
    // with the file's first content kept and both headers sent.
    const auto same = download.FetchIfChanged(server.Url("/day.zip"), dest.string(), got->validators);
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->notModified);
    EXPECT_EQ(ReadFile(dest), "version one");
    EXPECT_EQ(server.Requests().back().ifNoneMatch, "\"v1\"");
    EXPECT_EQ(server.Requests().back().ifModifiedSince, "Tue, 24 Mar 2020 13:00:00 GMT");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"day.zip"});

    // The second reply changes etag and date, so the old validators no longer match and the whole
    // new body is expected.
    Reply second = first;
    second.body = "version two";
    second.etag = "\"v2\"";
    second.lastModified = "Wed, 25 Mar 2020 09:00:00 GMT";
    server.Serve("/day.zip", {second});
    const auto changed = download.FetchIfChanged(server.Url("/day.zip"), dest.string(), got->validators);
    ASSERT_TRUE(changed);
    EXPECT_FALSE(changed->notModified);
    EXPECT_EQ(changed->validators.etag, "\"v2\"");
    EXPECT_EQ(ReadFile(dest), "version two");
    // A 304 nobody asked for is no file.
    server.Serve("/odd", {Reply{304, ""}});
    // Fetch sends no validators, so a 304 to it brings no body to save and must count as a
    // failure.
    EXPECT_FALSE(download.Fetch(server.Url("/odd"), (dir / "odd").string()));
}

// Three requests: /file, then /redirect and its follow-up to /file; equal client ports show that
// one connection carried them all.
TEST_F(TransferTest, TransfersOfOneObjectReuseTheConnection) {
    ASSERT_TRUE(download.Fetch(server.Url("/file"), (dir / "a").string()));
    ASSERT_TRUE(download.Fetch(server.Url("/redirect"), (dir / "b").string()));
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].remotePort, seen[1].remotePort);
    EXPECT_EQ(seen[1].remotePort, seen[2].remotePort);
}

TEST_F(TransferTest, FollowsARedirect) {
    ASSERT_TRUE(download.Fetch(server.Url("/redirect"), (dir / "r.zip").string()));
    EXPECT_EQ(ReadFile(dir / "r.zip"), LoopbackServer::FileBody());
}

// Every failure answers false, writes no file and leaves an existing one untouched.
struct FailureCase {
    const char* name;
    // Builds the URL from the running server, since its port is known only at run time.
    std::string (*address)(const LoopbackServer&);
    const char* dest;  // below the test folder
};

class TransferFailure : public TransferTest, public ::testing::WithParamInterface<FailureCase> {};

// Old content is written only when the destination's folder exists; FolderMissing has no such
// folder, so there the test folder must stay empty.
TEST_P(TransferFailure, AnswersFalseAndLeavesTheTargetAlone) {
    const FailureCase& c = GetParam();
    const fs::path dest = dir / c.dest;
    const bool existing = fs::exists(dest.parent_path());
    if (existing) WriteFile(dest, "kept");
    EXPECT_FALSE(download.Fetch(c.address(server), dest.string()));
    if (existing) {
        EXPECT_EQ(ReadFile(dest), "kept");
        // Only the kept file remains: no partial or temporary file beside it.
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{c.dest});
    } else {
        EXPECT_TRUE(Names(dir.path()).empty());
    }
    EXPECT_FALSE(download.IsBusy());
    // The object serves the next transfer as usual.
    EXPECT_TRUE(download.Fetch(server.Url("/file"), (dir / "next").string()));
}

// NoConnection aims at port 1 on loopback; BadAddress and OtherScheme are not http addresses at
// all. The last lambda names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferFailure,
    ::testing::Values(
        FailureCase{"NotFound", [](const LoopbackServer& s) { return s.Url("/missing"); }, "day.zip"},
        FailureCase{"ServerError", [](const LoopbackServer& s) { return s.Url("/error"); }, "day.zip"},
        FailureCase{"NoConnection", [](const LoopbackServer&) { return std::string("http://127.0.0.1:1/x.zip"); },
                    "day.zip"},
        FailureCase{"BadAddress", [](const LoopbackServer&) { return std::string("not an address"); }, "day.zip"},
        FailureCase{"OtherScheme", [](const LoopbackServer&) { return std::string("file:///etc/hostname"); },
                    "day.zip"},
        FailureCase{"FolderMissing", [](const LoopbackServer& s) { return s.Url("/file"); }, "nofolder/day.zip"}),
    [](const auto& info) { return std::string(info.param.name); });

// The callback, on the first report with bytes, records IsBusy, tries a nested Fetch and aborts;
// the five-second bound checks that Abort ended the trickled read promptly.
TEST_F(TransferTest, AbortFromInsideAProgressReportEndsTheTransfer) {
    const fs::path dest = dir / "day.zip";
    WriteFile(dest, "kept");
    bool nestedRefused = false, busyInside = false;
    download.SetOnProgress([&](long p, long, long, const std::string&) {
        // Reports with zero progress can come before any body byte; acting only on later ones puts
        // the abort in the middle of the body.
        if (p <= 0) return;
        busyInside = download.IsBusy();
        // A second Fetch on the same object while one runs must be refused.
        nestedRefused = !download.Fetch(server.Url("/file"), (dir / "nested").string());
        download.Abort();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(download.Fetch(server.Url("/trickle"), dest.string()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(busyInside);
    EXPECT_TRUE(nestedRefused);
    EXPECT_EQ(ReadFile(dest), "kept");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"day.zip"});
    EXPECT_FALSE(download.IsBusy());
}

// Abort with nothing running must not leave the object refusing the next fetch.
TEST_F(TransferTest, AbortWhileIdleOnlyClearsTheFlag) {
    download.Abort();
    EXPECT_FALSE(download.IsBusy());
    EXPECT_TRUE(download.Fetch(server.Url("/file"), (dir / "a").string()));
}

TEST_F(TransferTest, ReportsAtLeastOnceASecondWhileNoByteArrives) {
    // The reply is held back 2.5 s, so reports arriving at least once a second give two or more
    // with progress 0 during the wait.
    server.Serve("/stall", {Reply{.body = "late", .stallMs = 2500}});
    ASSERT_TRUE(download.Fetch(server.Url("/stall"), (dir / "s").string()));
    EXPECT_EQ(ReadFile(dir / "s"), "late");
    long zeroReports = 0;
    for (const Report& r : reports) zeroReports += r.progress == 0;
    EXPECT_GE(zeroReports, 2);
}

// The callback deletes the object mid-transfer; the test checks that Fetch still returns false,
// that the callback ran, and that no file or temporary is left.
TEST_F(TransferTest, ObjectDestroyedDuringItsTransferIsSafe) {
    auto* owned = new HttpTransfer(pacing);
    owned->SetOnProgress([&](long, long, long, const std::string&) {
        delete owned;  // the window closing from inside a report
        owned = nullptr;
    });
    EXPECT_FALSE(owned->Fetch(server.Url("/trickle"), (dir / "gone").string()));
    EXPECT_EQ(owned, nullptr);
    EXPECT_TRUE(Names(dir.path()).empty());
}

TEST_F(TransferTest, MirrorRewritesEveryAddress) {
    server.Serve("/exchange.example/content/EQ07MAR11.ZIP?x=1", "mirrored");
    // The trailing slash on the mirror must not double the separator; the https address becomes
    // /exchange.example/content/... on loopback, query included.
    setenv("LEDROVO_MIRROR", (server.Address() + "/").c_str(), 1);
    const bool ok = download.Fetch("https://exchange.example/content/EQ07MAR11.ZIP?x=1", (dir / "m").string()).ok();
    // The variable is cleared before the assertion, so a failing ASSERT cannot return with it
    // still set for later tests.
    unsetenv("LEDROVO_MIRROR");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadFile(dir / "m"), "mirrored");
}

// Each request carries the page of the exchange's site it would come from: the reports service its
// reports pages (the derivatives' their own), the rest of the site its home page; other hosts none.
TEST_F(TransferTest, TheExchangesPagesAsReferers) {
    // The reports category in this query decides which reports page is the expected referer;
    // archive and other hosts expect none.
    const std::string reports = "https://www.nseindia.com/api/reports?archives=%5B%7B%22category%22%3A%22";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {reports + "capital-market%22%7D%5D&type=equities", "https://www.nseindia.com/all-reports"},
        {reports + "derivatives%22%7D%5D&type=equity", "https://www.nseindia.com/all-reports-derivatives"},
        {"https://www.nseindia.com/api/holiday-master?type=trading", "https://www.nseindia.com/"},
        {"https://www.bseindia.com/download/BhavCopy/Equity/EQ070311_CSV.ZIP", "https://www.bseindia.com/"},
        {"https://nsearchives.nseindia.com/content/cm/day.csv.zip", ""},
    };
    // Here the mirror has no trailing slash; MirrorAddress adds the separator, as its first case
    // below shows.
    setenv("LEDROVO_MIRROR", server.Address().c_str(), 1);
    for (const auto& [address, referer] : cases) {
        // Requests are cleared on each round so seen.back() is the request for this address.
        server.ClearRequests();
        server.Serve(address, "file");
        EXPECT_TRUE(download.Fetch(address, (dir / "f").string()).ok()) << address;
        const auto seen = server.Requests();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().referer, referer) << address;
    }
    unsetenv("LEDROVO_MIRROR");
}

// A source address, a mirror base and the address expected from rewriting one with the other.
struct MirrorCase {
    const char* url;
    const char* mirror;
    const char* expected;
};
class MirrorAddressTest : public ::testing::TestWithParam<MirrorCase> {};
TEST_P(MirrorAddressTest, Rewrites) {
    EXPECT_EQ(ledrovo::MirrorAddress(GetParam().url, GetParam().mirror), GetParam().expected);
}
// The cases: a query kept verbatim, surplus trailing slashes on the mirror reduced to one, an
// empty mirror leaving the address as it was, and an address with no scheme left unchanged.
// CaseName builds each instance's name from the url and index.
INSTANTIATE_TEST_SUITE_P(Cases, MirrorAddressTest,
                         ::testing::Values(MirrorCase{"https://host.in/a/b.zip?q=1&r=2", "http://127.0.0.1:8080",
                                                      "http://127.0.0.1:8080/host.in/a/b.zip?q=1&r=2"},
                                           MirrorCase{"http://host.in/a", "http://127.0.0.1:8080//",
                                                      "http://127.0.0.1:8080/host.in/a"},
                                           MirrorCase{"https://host.in/a", "", "https://host.in/a"},
                                           MirrorCase{"no scheme here", "http://m", "no scheme here"}),
                         [](const auto& info) { return ledrovo::test::CaseName(info.param.url, info.index); });

}  // namespace
