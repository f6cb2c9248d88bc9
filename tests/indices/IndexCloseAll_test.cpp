// NSE index quotes from the daily index closing files: the real files of 2012 to 2026, the names
// across the renames, and the index step on a loopback mirror.
#include "indices/IndexCloseAll.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "download/CFileDownload.h"
#include "download/MirrorFiles.h"
#include "indices/IndexAddresses.h"
#include "indices/IndexList.h"
#include "support/CaseName.h"
#include "support/StoppingTransfer.h"
#include "support/TempDir.h"
#include "support/TestRun.h"

using namespace ledrovo;
using testsupport::ReadFile;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> ReadReal(const std::string& name, Date d) {
    std::ifstream in(fs::path(LEDROVO_REALDATA_DIR) / "nse_index" / name, std::ios::binary);
    std::map<std::string, std::string> quotes;
    std::string why;
    EXPECT_TRUE(ReadCloseAll(in, d, quotes, why)) << name << ": " << why;
    return quotes;
}

// The quote of a dialog name in one day's file, "" when none of its names is there.
std::string QuoteOf(const std::map<std::string, std::string>& day, const std::string& dialogName) {
    for (const auto& n : CloseAllNames(dialogName)) {
        std::string upper = n;
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (const auto it = day.find(upper); it != day.end()) return it->second;
    }
    return "";
}

struct RealFile {
    const char* name;
    Date date;
    const char* nifty;    // S&P CNX NIFTY's quote
    const char* missing;  // dialog names without a row that day
};

}  // namespace

// Every dialog name finds its index in every real file where the index existed.
TEST(IndexCloseAll, RealFilesAndRenames) {
    const std::vector<RealFile> files = {
        {"ind_close_all_01102012.csv", MakeDate(2012, 10, 1), "01102012,5704.75,5722.95,5694,5718.8,123138510",
         "S&P CNX DEFTY"},
        {"ind_close_all_08092014.csv", MakeDate(2014, 9, 8), "08092014,8132.95,8180.2,8126.15,8173.9,120694390", ""},
        // Printed month-first (04-06-2023): the file name's date is written.
        {"ind_close_all_06042023.csv", MakeDate(2023, 4, 6), "06042023,17533.85,17638.7,17502.85,17599.15,242708337",
         "S&P CNX DEFTY"},
        {"ind_close_all_01092026.csv", MakeDate(2026, 9, 1), "01092026,24077.55,24143.15,23952.55,24055.8,334207690",
         "S&P CNX DEFTY"},
    };
    for (const auto& f : files) {
        const auto day = ReadReal(f.name, f.date);
        EXPECT_EQ(QuoteOf(day, "S&P CNX NIFTY"), f.nifty) << f.name;
        for (const auto& name : IndexNamesFor(kNSE))
            EXPECT_EQ(QuoteOf(day, name).empty(), name == f.missing) << f.name << " " << name;
    }
    // "-" values become 0.
    EXPECT_EQ(QuoteOf(ReadReal("ind_close_all_08092014.csv", MakeDate(2014, 9, 8)), "S&P CNX DEFTY"),
              "08092014,0,0,0,4699.85,0");
    EXPECT_EQ(QuoteOf(ReadReal("ind_close_all_06042023.csv", MakeDate(2023, 4, 6)), "BANK NIFTY"),
              "06042023,40940.7,41274.7,40820.55,41041,196452877");
}

TEST(IndexCloseAll, FileOfAnotherDateOrNoFileIsRefused) {
    std::map<std::string, std::string> quotes;
    std::string why;
    std::ifstream real(fs::path(LEDROVO_REALDATA_DIR) / "nse_index/ind_close_all_01092026.csv", std::ios::binary);
    EXPECT_FALSE(ReadCloseAll(real, MakeDate(2026, 9, 2), quotes, why));
    EXPECT_NE(why.find("dated"), std::string::npos) << why;
    std::istringstream page("<html><head><title>Access Restricted</title></head></html>\n");
    EXPECT_FALSE(ReadCloseAll(page, MakeDate(2026, 9, 1), quotes, why));
    EXPECT_NE(why.find("unknown header"), std::string::npos) << why;
}

namespace {
class NseIndexStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.run.pacing.politeness = {std::chrono::milliseconds(0), std::chrono::milliseconds(10)};
        controls.indexCaption = "&Indices\rSelected";
    }

    bool Run() { return Run(transfer); }
    bool Run(IFileTransfer& through) {
        return DownloadNseIndices(t.run, through, log, watchdog, controls, indices, dir.str());
    }

    static std::string Day(const char* date, const std::string& nifty, const std::string& junior) {
        return std::string(kCloseAllHeader) + "\n" + nifty + "," + date + ",100,110,90,105,1,1,5000,1,1,1,1\n" +
               junior + "," + date + ",200,-,-,205,-,-,-,-,-,-,-\n";
    }

    struct Watchdog : IWatchdog {
        int armed = 0;
        void Arm() override { ++armed; }
        void Disarm() override {}
    } watchdog;
    testsupport::TestRun t;
    TempDir dir;
    testsupport::MirrorFiles server;
    CFileDownload transfer{t.run.pacing};
    MemoryLog log;
    FixedControls controls;
    IndexSelection indices = {
        {"CNX NIFTY JUNIOR", true, "JUNIOR"}, {"CNX IT", false, ""}, {"S&P CNX NIFTY", true, "NIFTY"}};
};
}  // namespace

// The service does not answer; a range over the 2015 rename comes from the closing files.
TEST_F(NseIndexStepTest, RangeFromClosingFilesAcrossTheRename) {
    controls.from = MakeDate(2015, 11, 6);  // Friday
    controls.to = MakeDate(2015, 11, 10);   // Tuesday; Monday's file is missing (a holiday)
    server.Serve(IndexCloseAllAddress(MakeDate(2015, 11, 6)), Day("06-11-2015", "CNX Nifty", "CNX Nifty Junior"));
    server.Serve(IndexCloseAllAddress(MakeDate(2015, 11, 10)), Day("10/11/2015", "Nifty 50", "Nifty Next 50"));
    EXPECT_TRUE(Run());
    EXPECT_EQ(log.Text(),
              "Downloading INDICES Data from 06-11-15 to 10-11-15\r\nCompleted Downloading for : "
              "JUNIOR\r\nCompleted Downloading for : NIFTY\r\n");
    EXPECT_EQ(ReadFile(dir / "index.csv"),
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN\r\n"
              "JUNIOR,06112015,200,0,0,205,0\r\nJUNIOR,10112015,200,0,0,205,0\r\n"
              "NIFTY,06112015,100,110,90,105,5000\r\nNIFTY,10112015,100,110,90,105,5000\r\n");
    // The service is asked once; each date's file once, weekend skipped.
    const auto targets = server.Targets();
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_NE(targets[0].find("/www.nseindia.com/indices/history?index=CNX+NIFTY+JUNIOR"), std::string::npos);
    EXPECT_EQ(targets[1], "/nsearchives.nseindia.com/content/indices/ind_close_all_06112015.csv");
    EXPECT_EQ(targets[2], "/nsearchives.nseindia.com/content/indices/ind_close_all_09112015.csv");
    EXPECT_EQ(targets[3], "/nsearchives.nseindia.com/content/indices/ind_close_all_10112015.csv");
    EXPECT_FALSE(fs::exists(dir / "tmp1.csv"));

    // No file in the range: nothing written, the step fails.
    fs::remove(dir / "index.csv");
    controls.from = controls.to = MakeDate(2015, 11, 9);
    log.Cut(log.Text().size());
    EXPECT_FALSE(Run());
    EXPECT_EQ(log.Text(), "Downloading INDICES Data from 09-11-15 to 09-11-15\r\n");
    EXPECT_FALSE(fs::exists(dir / "index.csv"));
}

TEST_F(NseIndexStepTest, ServiceThatAnswersIsUsed) {
    controls.from = controls.to = MakeDate(2008, 4, 1);
    indices = {{"S&P CNX NIFTY", true, "NIFTY"}};
    server.Serve(
        "https://www.nseindia.com/indices/history?index=S%26P+CNX+NIFTY&from=01-04-2008&to=01-04-2008&type=page",
        "<html></html>");
    server.Serve("https://www.nseindia.com/indices/history/S&P%20CNX%20NIFTY01-04-2008-01-04-2008.csv",
                 "Date,Open,High,Low,Close,Shares Traded\r\n01-Apr-2008,100.5,110,95.25,105,1200\r\n");
    EXPECT_TRUE(Run());
    EXPECT_EQ(ReadFile(dir / "index.csv"),
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN\r\nNIFTY,01042008,100.5,110,95.25,105,1200\r\n");
    EXPECT_EQ(server.Targets().size(), 2u);  // no closing file asked for
}

namespace {
std::string RealCloseAll() {
    return ReadFile(fs::path(LEDROVO_REALDATA_DIR) / "nse_index/ind_close_all_01092026.csv");
}

struct EmptyAnswer {
    const char* name;
    const char* reply;  // the service's file reply, status 200
};
class NseIndexServiceWithoutQuotes : public NseIndexStepTest, public ::testing::WithParamInterface<EmptyAnswer> {};
}  // namespace

// A reply that yields no quote line is no answer: the day's real closing file gives the quotes.
TEST_P(NseIndexServiceWithoutQuotes, FallsBackOnTheClosingFiles) {
    const Date d = MakeDate(2026, 9, 1);
    controls.from = controls.to = d;
    indices = {{"S&P CNX NIFTY", true, "NIFTY"}};
    server.Serve(IndexAddresses::NseIndexRequest("S&P CNX NIFTY", d, d), "<html></html>");
    server.Serve(IndexAddresses::NseIndexFileRequest("S&P CNX NIFTY", d, d), GetParam().reply);
    server.Serve(IndexCloseAllAddress(d), RealCloseAll());
    EXPECT_TRUE(Run());
    EXPECT_EQ(log.Text(),
              "Downloading INDICES Data from 01-09-26 to 01-09-26\r\nCompleted Downloading for : NIFTY\r\n");
    EXPECT_EQ(ReadFile(dir / "index.csv"),
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN\r\n"
              "NIFTY,01092026,24077.55,24143.15,23952.55,24055.8,334207690\r\n");
    EXPECT_EQ(server.Targets().size(), 3u);
    EXPECT_FALSE(fs::exists(dir / "tmp1.csv"));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, NseIndexServiceWithoutQuotes,
    ::testing::Values(EmptyAnswer{"empty", ""}, EmptyAnswer{"emptyFirstLine", "\r\n01-Sep-2026,1,2,3,4,5\r\n"},
                      EmptyAnswer{"headerOnly", "Date,Open,High,Low,Close,Shares Traded\r\n"},
                      EmptyAnswer{"noLineWithADate", "Index,Open,High,Low,Close\r\nNifty 50,1,2,3,4,5\r\n"}),
    ledrovo::test::ByName());

namespace {
struct StopCase {
    const char* name;
    int stopAt;  // the request during which Stop is pressed
};
class NseIndexStepStop : public NseIndexStepTest, public ::testing::WithParamInterface<StopCase> {};
}  // namespace

// Stop ends the step before its next request: no fallback after a stopped service request, no
// further closing file after a stopped one, and nothing written.
TEST_P(NseIndexStepStop, NoRequestAfterTheStop) {
    controls.from = MakeDate(2026, 8, 31);  // Monday
    controls.to = MakeDate(2026, 9, 4);     // Friday
    server.Serve(IndexCloseAllAddress(MakeDate(2026, 9, 1)), RealCloseAll());
    testsupport::StoppingTransfer stopping(t.run, transfer, GetParam().stopAt);
    EXPECT_FALSE(Run(stopping));
    EXPECT_EQ(server.Targets().size(), static_cast<size_t>(GetParam().stopAt));
    EXPECT_EQ(log.Text(), "Downloading INDICES Data from 31-08-26 to 04-09-26\r\n");
    EXPECT_FALSE(fs::exists(dir / "index.csv"));
    EXPECT_FALSE(fs::exists(dir / "tmp1.csv"));
}

INSTANTIATE_TEST_SUITE_P(Moments, NseIndexStepStop,
                         ::testing::Values(StopCase{"duringTheService", 1}, StopCase{"duringAClosingFile", 3}),
                         ledrovo::test::ByName());
