// Transfers against a real HTTP server on loopback.
#include "download/CFileDownload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "download/LoopbackServer.h"
#include "download/Mirror.h"
#include "download/ProgressText.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using ledrovo::CFileDownload;
using testsupport::LoopbackServer;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// One captured progress callback: the position, the maximum, the status code and the text, as
// passed.
struct Report {
    long progress, max, status;
    std::string text;
};

// Returns the file names in a folder, sorted, so the comparisons against expected lists do not
// depend on directory order. Tests use it to show that no temporary or partial file was left
// behind.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own loopback server, an empty temporary folder and a fresh download object.
// Every progress callback is appended to reports, in order.
class TransferTest : public ::testing::Test {
protected:
    LoopbackServer server;
    TempDir dir;
    ledrovo::TransferPacing pacing;  // loopback is not paced
    // Members are initialised in declaration order, so pacing already exists when the download
    // object is built from it. Moving this line above pacing would hand it an uninitialised
    // object.
    CFileDownload download{pacing};
    std::vector<Report> reports;

    void SetUp() override {
        // Clears any mirror setting from the environment, so addresses reach the loopback server
        // unchanged. MirrorRewritesEveryAddress sets this variable itself.
        unsetenv("LEDROVO_MIRROR");
        download.SetOnProgress([this](long p, long m, long s, const std::string& t) {
            reports.push_back({p, m, s, t});
        });
    }
};

TEST_F(TransferTest, FetchesTheWholeFileAndReportsProgress) {
    const fs::path dest = dir / "day.zip";
    // A differently sized file already at the target shows that a successful transfer replaces it
    // completely.
    WriteFile(dest, "an older file of that name");
    ASSERT_TRUE(download.StartDownloading(server.Url("/file"), dest.string()));

    EXPECT_EQ(ReadFile(dest), LoopbackServer::FileBody());
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"day.zip"});  // no temporary left
    ASSERT_FALSE(reports.empty());
    // The final report must carry the full body size as both progress and maximum, with the
    // end-of-data status.
    const long size = static_cast<long>(LoopbackServer::FileBody().size());
    EXPECT_EQ(reports.back().progress, size);
    EXPECT_EQ(reports.back().max, size);
    EXPECT_EQ(reports.back().status, ledrovo::kStatusEndDownloadData);
    EXPECT_FALSE(download.IsDownloading());

    // The exchanges refuse bare clients; no cached copy may answer.
    const auto seen = server.Requests();
    // Exactly one request: no retry and no probe before the real fetch.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].userAgent.find("Mozilla/5.0"), std::string::npos);
    EXPECT_NE(seen[0].accept.find("text/html"), std::string::npos);
    EXPECT_EQ(seen[0].cacheControl, "no-cache");
}

// The redirect costs two requests, so the two calls make three in all. The same client port on all
// three shows that one TCP connection carried both transfers.
TEST_F(TransferTest, TransfersOfOneObjectReuseTheConnection) {
    ASSERT_TRUE(download.StartDownloading(server.Url("/file"), (dir / "a").string()));
    ASSERT_TRUE(download.StartDownloading(server.Url("/redirect"), (dir / "b").string()));
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].remotePort, seen[1].remotePort);
    EXPECT_EQ(seen[1].remotePort, seen[2].remotePort);
}

TEST_F(TransferTest, FollowsARedirect) {
    ASSERT_TRUE(download.StartDownloading(server.Url("/redirect"), (dir / "r.zip").string()));
    EXPECT_EQ(ReadFile(dir / "r.zip"), LoopbackServer::FileBody());
}

// Every failure answers false, writes no file and leaves an existing one untouched.
struct FailureCase {
    const char* name;
    // A plain function pointer, because the server's port is known only at run time. Captureless
    // lambdas in the table convert to this type.
    std::string (*address)(const LoopbackServer&);
    const char* dest;  // below the test folder
};

class TransferFailure : public TransferTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TransferFailure, AnswersFalseAndLeavesTheTargetAlone) {
    const FailureCase& c = GetParam();
    const fs::path dest = dir / c.dest;
    // Only the FolderMissing case has a missing parent folder. There no file is planted, and the
    // test folder must stay empty.
    const bool existing = fs::exists(dest.parent_path());
    if (existing) WriteFile(dest, "kept");
    EXPECT_FALSE(download.StartDownloading(c.address(server), dest.string()));
    if (existing) {
        EXPECT_EQ(ReadFile(dest), "kept");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{c.dest});
    } else {
        EXPECT_TRUE(Names(dir.path()).empty());
    }
    // The flag must be cleared on every failure path, or the follow-up transfer below would be
    // refused as nested.
    EXPECT_FALSE(download.IsDownloading());
    // The object serves the next transfer as usual.
    EXPECT_TRUE(download.StartDownloading(server.Url("/file"), (dir / "next").string()));
}

// Each instance is named after its name field, e.g. TransferFailure/NotFound.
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

TEST_F(TransferTest, AbortFromInsideAProgressReportEndsTheTransfer) {
    const fs::path dest = dir / "day.zip";
    WriteFile(dest, "kept");
    bool nestedRefused = false, busyInside = false;
    download.SetOnProgress([&](long p, long, long, const std::string&) {
        // Reports before the first byte are skipped, so the abort happens mid-body and not before
        // the transfer has begun.
        if (p <= 0) return;
        busyInside = download.IsDownloading();
        // A second StartDownloading while one is running must answer false rather than start a
        // nested transfer.
        nestedRefused = !download.StartDownloading(server.Url("/file"), (dir / "nested").string());
        download.AbortDownloading();
    });
    // The time bound shows that the abort stops the slow /trickle reply, instead of the transfer
    // waiting for the full body.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(download.StartDownloading(server.Url("/trickle"), dest.string()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(busyInside);
    EXPECT_TRUE(nestedRefused);
    EXPECT_EQ(ReadFile(dest), "kept");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"day.zip"});
    EXPECT_FALSE(download.IsDownloading());
}

TEST_F(TransferTest, AbortWhileIdleOnlyClearsTheFlag) {
    download.AbortDownloading();
    EXPECT_FALSE(download.IsDownloading());
    EXPECT_TRUE(download.StartDownloading(server.Url("/file"), (dir / "a").string()));
}

// The server stays silent for 2.5 s before sending the body. With reports at least once a second,
// at least two of them arrive while progress is still 0.
TEST_F(TransferTest, ReportsAtLeastOnceASecondWhileNoByteArrives) {
    server.stallMs = 2500;
    ASSERT_TRUE(download.StartDownloading(server.Url("/stall"), (dir / "s").string()));
    EXPECT_EQ(ReadFile(dir / "s"), "late");
    long zeroReports = 0;
    for (const Report& r : reports) zeroReports += r.progress == 0;
    EXPECT_GE(zeroReports, 2);
}

// The callback deletes the object that is calling it. StartDownloading must then return false
// without touching the freed object. owned becoming null proves the callback ran, and the empty
// folder shows that the partial file was removed.
TEST_F(TransferTest, ObjectDestroyedDuringItsTransferIsSafe) {
    auto* owned = new CFileDownload(pacing);
    owned->SetOnProgress([&](long, long, long, const std::string&) {
        delete owned;  // the window closing from inside a report
        owned = nullptr;
    });
    EXPECT_FALSE(owned->StartDownloading(server.Url("/trickle"), (dir / "gone").string()));
    EXPECT_EQ(owned, nullptr);
    EXPECT_TRUE(Names(dir.path()).empty());
}

TEST_F(TransferTest, MirrorRewritesEveryAddress) {
    // The mirror ends in a slash, and the scheme of the original address is dropped. The host,
    // path and query are appended, which the server echoes back as the body.
    setenv("LEDROVO_MIRROR", ("http://127.0.0.1:" + std::to_string(server.port) + "/").c_str(), 1);
    const bool ok =
        download.StartDownloading("https://exchange.example/content/EQ07MAR11.ZIP?x=1", (dir / "m").string());
    // Cleared before the ASSERT below, since a failing ASSERT returns at once and would otherwise
    // leave the variable set for later tests.
    unsetenv("LEDROVO_MIRROR");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadFile(dir / "m"), "mirrored /exchange.example/content/EQ07MAR11.ZIP?x=1");
}

struct MirrorCase {
    const char* url;
    const char* mirror;
    const char* expected;
};
class MirrorAddressTest : public ::testing::TestWithParam<MirrorCase> {};
TEST_P(MirrorAddressTest, Rewrites) {
    EXPECT_EQ(ledrovo::MirrorAddress(GetParam().url, GetParam().mirror), GetParam().expected);
}
// Repeated trailing slashes on the mirror collapse to one. An empty mirror, or an address without
// a scheme, comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, MirrorAddressTest,
                         ::testing::Values(MirrorCase{"https://host.in/a/b.zip?q=1&r=2", "http://127.0.0.1:8080",
                                                      "http://127.0.0.1:8080/host.in/a/b.zip?q=1&r=2"},
                                           MirrorCase{"http://host.in/a", "http://127.0.0.1:8080//",
                                                      "http://127.0.0.1:8080/host.in/a"},
                                           MirrorCase{"https://host.in/a", "", "https://host.in/a"},
                                           MirrorCase{"no scheme here", "http://m", "no scheme here"}),
                         [](const auto& info) { return ledrovo::test::CaseName(info.param.url, info.index); });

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
// Traces: 3/100 is 3 %, halved to 1.5, rounded to even gives 2. 5 gives 2.5, which rounds to 2,
// and 7 gives 3.5, which rounds to 4. 1 gives 0.5, which rounds to 0. A maximum of 0 gives 0.
// 150/100 gives 75, since the bar is not clamped.
INSTANTIATE_TEST_SUITE_P(Table, ProgressBarTest,
                         ::testing::Values(BarCase{0, 0, 0}, BarCase{5000, 0, 0}, BarCase{0, 100, 0},
                                           BarCase{1, 100, 0}, BarCase{3, 100, 2}, BarCase{5, 100, 2},
                                           BarCase{7, 100, 4}, BarCase{99, 100, 50}, BarCase{100, 100, 50},
                                           BarCase{1, 3, 16},        // 33 % -> 16.5 -> 16
                                           BarCase{2, 3, 33},        // 66 % -> 33
                                           BarCase{1999, 2000, 50},  // 99.95 % is 99 -> 49.5 -> 50
                                           BarCase{150, 100, 75}, BarCase{300000, 300000, 50}),
                         [](const auto& info) {
                             // Test names are built from progress and maximum, e.g. 3_of_100, with
                             // the index keeping names unique.
                             return ledrovo::test::CaseName(
                                 std::to_string(info.param.progress) + "_of_" + std::to_string(info.param.max),
                                 info.index);
                         });

// Final lines of the log, as automatic mode echoes them: a line is final once the next has begun.
struct LinesCase {
    const char* log;
    // Input offset into the log of text already echoed. The call moves it past each line it
    // returns.
    std::size_t echoed;
    // When set, the last line counts as final even though no next line has begun.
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
// "a\r\nb....Completed\r\n" from offset 0 returns only "a" and moves the offset to 3: "b…" is
// terminated, but no line follows it. "a\r\nb\r\nc" with all set and offset 6 returns "c", and the
// offset becomes 7, the log's length. An offset of 9 past a 3-character log returns nothing and is
// pulled back to 3.
INSTANTIATE_TEST_SUITE_P(Table, FinalLinesTest,
                         ::testing::Values(LinesCase{"07-03-2011....Downloading", 0, false, {}, 0},
                                           LinesCase{"07-03-2011....Extracted\r\n", 0, false, {}, 0},
                                           LinesCase{"a\r\nb....Completed\r\n", 0, false, {"a"}, 3},
                                           LinesCase{"a\r\nb\r\nc", 3, false, {"b"}, 6},
                                           LinesCase{"a\r\nb\r\nc", 6, true, {"c"}, 7},
                                           LinesCase{"a\r\n", 0, true, {"a"}, 3}, LinesCase{"a\r\n", 9, true, {}, 3}),
                         [](const auto& info) {
                             // Test names come from the log text, with "_all" added when the all
                             // flag is set.
                             return ledrovo::test::CaseName(
                                 std::string(info.param.log) + (info.param.all ? "_all" : ""), info.index);
                         });

}  // namespace
