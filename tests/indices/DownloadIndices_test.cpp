// The index step against a loopback mirror: NSE's daily closing files (real ones) and BSE's daily
// summary files (made for the test), one request per date to fetch.
#include <gtest/gtest.h>

#include <set>

#include "base/Exchanges.h"
#include "base/RunLogLines.h"
#include "base/Text.h"
#include "calendar/Sessions.h"
#include "indices/IndexCloseAll.h"
#include "indices/IndexDownload.h"
#include "indices/IndexNames.h"
#include "indices/IndexSummary.h"
#include "support/CaseName.h"
#include "support/LoopbackServer.h"
#include "support/QuickPacing.h"
#include "support/ShippedSources.h"
#include "support/StoppingTransfer.h"
#include "support/TempDir.h"
#include "transfer/HttpTransfer.h"

using namespace ledrovo;
using testsupport::ReadFile;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

std::string RealCloseAll(const std::string& ddmmyyyy) {
    return ReadFile(fs::path(LEDROVO_REALDATA_DIR) / "nse_index" / ("ind_close_all_" + ddmmyyyy + ".csv"));
}

// A real closing file under another date: every row's date text replaced.
std::string Redated(std::string file, const std::string& from, const std::string& to) {
    for (size_t p = 0; (p = file.find(from, p)) != std::string::npos; p += to.size()) file.replace(p, from.size(), to);
    return file;
}

// The Sensex row of a day, its values taken from the real daily history ("2020-03-17").
std::string SensexRow(const std::string& isoDate) {
    const std::string history = ReadFile(fs::path(LEDROVO_REALDATA_DIR) / "index_history" / "^BSESN.csv");
    const auto at = history.find("\n" + isoDate + ",");
    EXPECT_NE(at, std::string::npos) << isoDate;
    const auto f = Split(history.substr(at + 1, history.find('\n', at + 1) - at - 1), ',');
    return "S&P BSE SENSEX," + f[1] + "," + f[2] + "," + f[3] + "," + f[4];
}

// BSE's summary file of a day, made for the test (no saved copy exists): the header of its
// columns, the Sensex among other indices.
std::string Summary(const std::string& sensexRow) {
    return "IndexName,OpenPrice,HighPrice,LowPrice,ClosePrice\r\nS&P BSE 100,9500.1,9610.2,9200.3,9300.4\r\n" +
           sensexRow + "\r\nS&P BSE 500,12000,12100,11900,12050\r\n";
}

struct Watchdog : IWatchdog {
    int armed = 0;
    void Arm() override { ++armed; }
    void Disarm() override {}
};

const std::string kHeader = "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN\r\n";

class IndexStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.UseAsMirror();
        pacing.politeness = testsupport::QuickPoliteness();
    }

    bool Run(Exchange exchange) { return Run(exchange, transfer); }
    bool Run(Exchange exchange, IFileTransfer& through) {
        log = LogLines();
        const RunEvents events{&log};
        const IndexRequest request{
            exchange,    dir.str(), controls.from,
            controls.to, indices,   testsupport::ShippedSources().Section(Profile(exchange).indexSection)};
        return DownloadIndices(request, through, events, watchdog, stop,
                               [this](Date d) { return !IsWeekendWithoutSession(d) && !holidays.contains(d); })
            .ok();
    }
    std::string IndexFile() const { return ReadFile(dir / "index.csv"); }

    TempDir dir;
    testsupport::LoopbackServer server;
    TransferPacing pacing;
    HttpTransfer transfer{pacing};
    LogLines log;
    Watchdog watchdog;
    StopToken stop;
    struct {
        Date from{}, to{};
    } controls;  // the run's range
    std::set<Date> holidays;
    IndexSelection indices = {{"BANK NIFTY", true, "BANKNIFTY"},
                              {"CNX IT", false, ""},
                              {"CNX NIFTY JUNIOR", true, "JUNIOR"},
                              {"S&P CNX NIFTY", true, "NIFTY"}};
};

}  // namespace

// Friday's file names the indices as before the 2015 renames, Monday's as after: one series each.
TEST_F(IndexStepTest, NseRangeAcrossTheRenames) {
    controls.from = MakeDate(2015, 11, 6);  // Friday
    controls.to = MakeDate(2015, 11, 9);    // Monday
    server.Serve(testsupport::IndexFileAddress(Exchange::NSE, controls.from),
                 Redated(RealCloseAll("08092014"), "08-09-2014", "06-11-2015"));
    server.Serve(testsupport::IndexFileAddress(Exchange::NSE, controls.to),
                 Redated(RealCloseAll("01092026"), "01-09-2026", "09-11-2015"));
    EXPECT_TRUE(Run(Exchange::NSE));
    EXPECT_EQ(log.Text(),
              "Downloading INDICES Data from 06-11-15 to 09-11-15\r\nCompleted Downloading for : BANKNIFTY\r\n"
              "Completed Downloading for : JUNIOR\r\nCompleted Downloading for : NIFTY\r\n");
    EXPECT_EQ(IndexFile(), kHeader +
                               "BANKNIFTY,06112015,16084.2,16222.55,16049.25,16206.7,20521106\r\n"
                               "BANKNIFTY,09112015,57560.3,57766.25,57150.7,57409.6,198506270\r\n"
                               "JUNIOR,06112015,17442.65,17593.5,17442.65,17581.8,75693169\r\n"
                               "JUNIOR,09112015,73462.4,73480.2,72550,72874.75,206811078\r\n"
                               "NIFTY,06112015,8132.95,8180.2,8126.15,8173.9,120694390\r\n"
                               "NIFTY,09112015,24077.55,24143.15,23952.55,24055.8,334207690\r\n");
    // One request per weekday, whatever the number of indices.
    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{"/nsearchives.nseindia.com/content/indices/ind_close_all_06112015.csv",
                                        "/nsearchives.nseindia.com/content/indices/ind_close_all_09112015.csv"}));
    EXPECT_EQ(watchdog.armed, 2);
    EXPECT_FALSE(fs::exists(dir / "tmp1.csv"));

    // A second run appends the same quotes under the one header.
    const std::string once = IndexFile();
    EXPECT_TRUE(Run(Exchange::NSE));
    EXPECT_EQ(IndexFile(), once + once.substr(kHeader.size()));
}

// Indices beyond the dialog's nine, from the real file of 1 September 2026: each under its alias, India
// VIX's missing volume as 0. The file's names become the data folder's index list; an older file
// read later leaves it as it is.
TEST_F(IndexStepTest, EveryIndexOfTheFileUnderItsAlias) {
    controls.from = controls.to = MakeDate(2026, 9, 1);
    indices = {{"Nifty Next 50", true, "NN50"}, {"India VIX", true, "VIX"}, {"Nifty IT", false, ""}};
    server.Serve(testsupport::IndexFileAddress(Exchange::NSE, controls.from), RealCloseAll("01092026"));
    EXPECT_TRUE(Run(Exchange::NSE));
    EXPECT_EQ(IndexFile(), kHeader +
                               "NN50,01092026,73462.4,73480.2,72550,72874.75,206811078\r\n"
                               "VIX,01092026,11.19,12.1225,9.2475,11.49,0\r\n");
    const auto kept = DailyFileIndexNames(Exchange::NSE, dir.str());
    ASSERT_EQ(kept.size(), 165u);
    EXPECT_EQ(kept[1], "Nifty Next 50");
    EXPECT_TRUE(ReadFile(dir / "index-names.txt").starts_with("01-09-2026\nNifty 50\nNifty Next 50\n"));

    controls.from = controls.to = MakeDate(2014, 9, 8);
    server.Serve(testsupport::IndexFileAddress(Exchange::NSE, controls.from), RealCloseAll("08092014"));
    Run(Exchange::NSE);
    EXPECT_EQ(DailyFileIndexNames(Exchange::NSE, dir.str()), kept);
    // A newer file's names replace the list; a name no setting could carry is left out.
    EXPECT_TRUE(RememberIndexNames(dir.str(), MakeDate(2026, 9, 2), {"Nifty 50", "A=B", "Nifty\rBank", " India VIX "}));
    EXPECT_EQ(DailyFileIndexNames(Exchange::NSE, dir.str()), (std::vector<std::string>{"Nifty 50", "India VIX"}));
}

// The real file of 6 April 2023 prints its date month first (04-06-2023); Good Friday, 7 April, is a
// listed holiday and is not asked for.
TEST_F(IndexStepTest, NseRangeAcrossTheMonthFirstFileAndAHoliday) {
    controls.from = MakeDate(2023, 4, 5);  // Wednesday
    controls.to = MakeDate(2023, 4, 10);   // Monday
    holidays = {MakeDate(2023, 4, 7)};
    indices = {{"S&P CNX NIFTY", true, "NIFTY"}};
    server.Serve(testsupport::IndexFileAddress(Exchange::NSE, MakeDate(2023, 4, 5)),
                 Redated(RealCloseAll("01092026"), "01-09-2026", "05-04-2023"));
    server.Serve(testsupport::IndexFileAddress(Exchange::NSE, MakeDate(2023, 4, 6)), RealCloseAll("06042023"));
    server.Serve(testsupport::IndexFileAddress(Exchange::NSE, MakeDate(2023, 4, 10)),
                 Redated(RealCloseAll("01102012"), "01-10-2012", "10-04-2023"));
    EXPECT_TRUE(Run(Exchange::NSE));
    EXPECT_EQ(log.Text(),
              "Downloading INDICES Data from 05-04-23 to 10-04-23\r\nCompleted Downloading for : NIFTY\r\n");
    EXPECT_EQ(IndexFile(), kHeader +
                               "NIFTY,05042023,24077.55,24143.15,23952.55,24055.8,334207690\r\n"
                               "NIFTY,06042023,17533.85,17638.7,17502.85,17599.15,242708337\r\n"
                               "NIFTY,10042023,5704.75,5722.95,5694,5718.8,123138510\r\n");
    for (const auto& target : server.Targets()) EXPECT_EQ(target.find("07042023"), std::string::npos) << target;
    EXPECT_EQ(server.Targets().size(), 3u);
}

TEST_F(IndexStepTest, BseSensexOverARange) {
    controls.from = MakeDate(2020, 3, 13);  // Friday
    controls.to = MakeDate(2020, 3, 17);    // Tuesday
    indices = {{"^BSESN", true, "SENSEX"}};
    for (const char* iso : {"2020-03-13", "2020-03-16", "2020-03-17"}) {
        const std::string ddmmyyyy = std::string(iso + 8, 2) + std::string(iso + 5, 2) + std::string(iso, 4);
        server.Serve("https://www.bseindia.com/bsedata/Index_Bhavcopy/INDEXSummary_" + ddmmyyyy + ".csv",
                     Summary(SensexRow(iso)));
    }
    EXPECT_TRUE(Run(Exchange::BSE));
    EXPECT_EQ(log.Text(),
              "Downloading INDICES Data from 13-03-20 to 17-03-20\r\nCompleted Downloading for : SENSEX\r\n");
    // The BSE form: the volume is "0" followed by the file's, which has none.
    EXPECT_EQ(IndexFile(), kHeader +
                               "SENSEX,13032020,31214.130859,34769.480469,29388.970703,34103.480469,00\r\n"
                               "SENSEX,16032020,33103.238281,33103.238281,31276.300781,31390.070313,00\r\n"
                               "SENSEX,17032020,31611.570313,32047.980469,30394.939453,30579.089844,00\r\n");
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].target, "/www.bseindia.com/bsedata/Index_Bhavcopy/INDEXSummary_13032020.csv");
    for (const auto& s : seen) {
        EXPECT_EQ(s.referer, "https://www.bseindia.com/");
        EXPECT_NE(s.userAgent.find("Mozilla/5.0 ("), std::string::npos) << s.userAgent;
    }
}

// The Sensex under a name the table does not know: one line says which names were looked for.
TEST_F(IndexStepTest, BseSensexUnderAnUnknownName) {
    controls.from = controls.to = MakeDate(2020, 3, 17);
    indices = {{"^BSESN", true, "SENSEX"}};
    server.Serve(testsupport::IndexFileAddress(Exchange::BSE, controls.from), Summary("BSE SENSEX 30,1,2,3,4"));
    EXPECT_FALSE(Run(Exchange::BSE));
    EXPECT_EQ(log.Text(),
              "Downloading INDICES Data from 17-03-20 to 17-03-20\r\n"
              "No quotes for : SENSEX (no row named S&P BSE SENSEX, BSE SENSEX or SENSEX)\r\n");
    EXPECT_FALSE(fs::exists(dir / "index.csv"));
}

namespace {
struct BadReply {
    const char* name;
    Exchange exchange;
    std::string body;   // served with status 200; "404": not served
    std::string error;  // the date's log line
};
class IndexStepBadReply : public IndexStepTest, public ::testing::WithParamInterface<BadReply> {};

const std::string kPage =
    "<!DOCTYPE html>\n<html>\n<head>\n<title>404 Not Found</title>\n</head>\n<body>\n<h1>Not Found</h1>\n</body>\n"
    "</html>\n";
}  // namespace

// A reply that is not the date's file: one clear line, nothing appended, the index file as it was;
// the other dates of the range are still written.
TEST_P(IndexStepBadReply, ErrorLineAndNothingAppended) {
    const auto& c = GetParam();
    const bool nse = c.exchange == Exchange::NSE;
    const Date bad = nse ? MakeDate(2026, 9, 2) : MakeDate(2020, 3, 17);
    controls.from = nse ? MakeDate(2026, 9, 1) : MakeDate(2020, 3, 16);
    controls.to = bad;
    indices = nse ? IndexSelection{{"S&P CNX NIFTY", true, "NIFTY"}} : IndexSelection{{"^BSESN", true, "SENSEX"}};
    if (nse)
        server.Serve(testsupport::IndexFileAddress(Exchange::NSE, controls.from), RealCloseAll("01092026"));
    else
        server.Serve(testsupport::IndexFileAddress(Exchange::BSE, controls.from), Summary("S&P BSE SENSEX,1,2,3,4"));
    if (c.body != "404")
        server.Serve(
            nse ? testsupport::IndexFileAddress(Exchange::NSE, bad) : testsupport::IndexFileAddress(Exchange::BSE, bad),
            c.body);
    const std::string earlier = kHeader + "OLD,01012020,1,2,3,4,5\r\n";
    testsupport::WriteFile(dir / "index.csv", earlier);

    // The bad date alone: nothing written.
    controls.from = bad;
    EXPECT_FALSE(Run(c.exchange));
    const std::string start =
        "Downloading INDICES Data from " + FormatDate(bad, "dd-mm-yy") + " to " + FormatDate(bad, "dd-mm-yy") + "\r\n";
    EXPECT_EQ(log.Text(), start + c.error + "\r\n");
    EXPECT_EQ(IndexFile(), earlier);
    EXPECT_FALSE(fs::exists(dir / "tmp1.csv"));

    // With a good date before it: that date's quotes are written, the step still fails.
    controls.from = bad - std::chrono::days{1};
    EXPECT_FALSE(Run(c.exchange));
    EXPECT_EQ(log.Text().substr(log.Text().find("\r\n") + 2),
              c.error + "\r\nCompleted Downloading for : " + indices[0].alias + "\r\n");
    EXPECT_EQ(IndexFile(), earlier + (nse ? "NIFTY,01092026,24077.55,24143.15,23952.55,24055.8,334207690\r\n"
                                          : "SENSEX,16032020,1,2,3,4,00\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, IndexStepBadReply,
    ::testing::Values(
        BadReply{"nsePage", Exchange::NSE, kPage,
                 "02-09-2026....Error! ind_close_all_02092026.csv: unknown header: <!DOCTYPE html>"},
        BadReply{"nseEmpty", Exchange::NSE, "", "02-09-2026....Error! ind_close_all_02092026.csv: empty file"},
        BadReply{"nseAnotherDate", Exchange::NSE, RealCloseAll("01092026"),
                 "02-09-2026....Error! ind_close_all_02092026.csv: row dated 01-09-2026 in the file of 02-09-2026"},
        BadReply{"nseHeaderWithoutTheColumns", Exchange::NSE,
                 "Index Name,Index Date,Closing Index Value\nNifty 50,02-09-2026,24055.8\n",
                 "02-09-2026....Error! ind_close_all_02092026.csv: layout changed: no column Open Index Value"},
        BadReply{"nseMissing", Exchange::NSE, "404",
                 "02-09-2026....Error! ind_close_all_02092026.csv not fetched: HTTP 404"},
        BadReply{"bsePage", Exchange::BSE, kPage,
                 "17-03-2020....Error! INDEXSummary_17032020.csv: no IndexName, OpenPrice, HighPrice, LowPrice, "
                 "ClosePrice column in the header <!DOCTYPE html>"},
        BadReply{"bseEmpty", Exchange::BSE, "", "17-03-2020....Error! INDEXSummary_17032020.csv: empty file"},
        BadReply{"bseAnotherDate", Exchange::BSE,
                 "Date,IndexName,OpenPrice,HighPrice,LowPrice,ClosePrice\r\n16/03/2020,S&P BSE SENSEX,1,2,3,4\r\n",
                 "17-03-2020....Error! INDEXSummary_17032020.csv: line 2 is dated 16/03/2020, the file of 17-03-2020"},
        BadReply{"bseHeaderWithoutTheColumns", Exchange::BSE,
                 "IndexName,OpenPrice,HighPrice,LowPrice,PrevClose\r\nS&P BSE SENSEX,1,2,3,4\r\n",
                 "17-03-2020....Error! INDEXSummary_17032020.csv: no ClosePrice column in the header "
                 "IndexName,OpenPrice,HighPrice,LowPrice,PrevClose"},
        BadReply{"bseMissing", Exchange::BSE, "404",
                 "17-03-2020....Error! INDEXSummary_17032020.csv not fetched: HTTP 404"}),
    ledrovo::test::ByName());

// The step runs when an entry is ticked, unless only end-of-day files are asked for.
TEST(IndexStep, WantedWhenTickedUnlessEodOnly) {
    const IndexSelection none{{"BANK NIFTY", false, ""}, {"CNX IT", false, ""}};
    const IndexSelection one{{"BANK NIFTY", false, ""}, {"CNX IT", true, "IT"}};
    EXPECT_FALSE(IndexStepWanted(none, kEodAndIndices));
    EXPECT_FALSE(IndexStepWanted(IndexSelection{}, kEodAndIndices));
    EXPECT_FALSE(IndexStepWanted(one, kEodOnly));
    EXPECT_TRUE(IndexStepWanted(one, kEodAndIndices));
    EXPECT_TRUE(IndexStepWanted(one, kIndicesOnly));
}

TEST_F(IndexStepTest, NothingToFetch) {
    struct Case {
        Exchange exchange;
        Date from, to;
    };
    const Date republicDay = MakeDate(2024, 1, 26);
    const Case cases[] = {
        {Exchange::FO, MakeDate(2024, 1, 25), republicDay},
        // A listed holiday and a weekend: no date to fetch, which is no failure.
        {Exchange::NSE, republicDay, MakeDate(2024, 1, 28)},
        {Exchange::BSE, republicDay, MakeDate(2024, 1, 28)},
    };
    holidays = {republicDay};
    for (const auto& c : cases) {
        controls.from = c.from;
        controls.to = c.to;
        EXPECT_TRUE(Run(c.exchange)) << PositionOf(c.exchange);
        EXPECT_EQ(log.Text(), "Downloading INDICES Data from " + FormatDate(c.from, "dd-mm-yy") + " to " +
                                  FormatDate(c.to, "dd-mm-yy") + "\r\n")
            << PositionOf(c.exchange);
    }
    EXPECT_TRUE(server.Targets().empty());
    EXPECT_FALSE(fs::exists(dir / "index.csv"));
}

namespace {
struct StopCase {
    const char* name;
    int stopAt;  // the request during which Stop is pressed
};
class IndexStepStop : public IndexStepTest, public ::testing::WithParamInterface<StopCase> {};
}  // namespace

// Stop ends the step before its next request, and nothing is written.
TEST_P(IndexStepStop, NoRequestAfterTheStop) {
    controls.from = MakeDate(2026, 8, 31);  // Monday
    controls.to = MakeDate(2026, 9, 4);     // Friday
    server.Serve(testsupport::IndexFileAddress(Exchange::NSE, MakeDate(2026, 8, 31)),
                 Redated(RealCloseAll("01092026"), "01-09-2026", "31-08-2026"));
    server.Serve(testsupport::IndexFileAddress(Exchange::NSE, MakeDate(2026, 9, 1)), RealCloseAll("01092026"));
    testsupport::StoppingTransfer stopping(stop, transfer, GetParam().stopAt);
    EXPECT_FALSE(Run(Exchange::NSE, stopping));
    EXPECT_EQ(server.Targets().size(), static_cast<size_t>(GetParam().stopAt));
    EXPECT_EQ(log.Text(), "Downloading INDICES Data from 31-08-26 to 04-09-26\r\n");
    EXPECT_FALSE(fs::exists(dir / "index.csv"));
    EXPECT_FALSE(fs::exists(dir / "tmp1.csv"));
}

INSTANTIATE_TEST_SUITE_P(Moments, IndexStepStop,
                         ::testing::Values(StopCase{"duringTheFirstFile", 1}, StopCase{"afterAFileWasRead", 3}),
                         ledrovo::test::ByName());

namespace {
const std::vector<Source>& BseIndexSources() {
    return testsupport::ShippedSources().Section(Profile(Exchange::BSE).indexSection);
}
}  // namespace

// A list with no names kept asks the exchange for the summary file of the last session; while that is
// not published, of the sessions before it. The names are kept for the dialog, in the file's order.
TEST_F(IndexStepTest, BseNamesFromTheLastPublishedSummary) {
    const std::string base = "https://www.bseindia.com/bsedata/Index_Bhavcopy/INDEXSummary_";
    server.Serve(base + "16032020.csv", Summary(SensexRow("2020-03-16")));
    const auto isSession = [](Date d) { return !IsWeekendWithoutSession(d); };
    // Tuesday's file is not there yet: Monday's names, after asking for Tuesday's; the weekend is not asked.
    const auto day =
        FetchIndexNames(Exchange::BSE, BseIndexSources(), dir.str(), transfer, MakeDate(2020, 3, 17), isSession);
    ASSERT_TRUE(day) << day.error();
    EXPECT_EQ(*day, MakeDate(2020, 3, 16));
    std::vector<std::string> asked;
    for (const auto& target : server.Targets()) asked.push_back(target.substr(target.rfind('_') + 1));
    EXPECT_EQ(asked, (std::vector<std::string>{"17032020.csv", "16032020.csv"}));
    EXPECT_EQ(DailyFileIndexNames(Exchange::BSE, dir.str()),
              (std::vector<std::string>{"S&P BSE 100", "S&P BSE SENSEX", "S&P BSE 500"}));
    EXPECT_EQ(IndexNamesFor(Exchange::BSE, dir.str()),
              (std::vector<std::string>{"^BSESN", "S&P BSE 100", "S&P BSE SENSEX", "S&P BSE 500"}));
    EXPECT_FALSE(fs::exists(dir / "index-names.txt.reply"));
}

TEST_F(IndexStepTest, BseNamesNotHadSayWhy) {
    const auto isSession = [](Date d) { return !IsWeekendWithoutSession(d); };
    // Nothing published for three sessions: the search ends with the last file asked for.
    auto day = FetchIndexNames(Exchange::BSE, BseIndexSources(), dir.str(), transfer, MakeDate(2020, 3, 17), isSession);
    ASSERT_FALSE(day);
    EXPECT_EQ(day.error(), "INDEXSummary_13032020.csv not fetched: HTTP 404");
    EXPECT_EQ(server.Targets().size(), static_cast<size_t>(kIndexNameFileTries));
    // A file that is no summary file is no list of names.
    server.Serve("https://www.bseindia.com/bsedata/Index_Bhavcopy/INDEXSummary_13032020.csv", "Name,Value\r\nx,1\r\n");
    day = FetchIndexNames(Exchange::BSE, BseIndexSources(), dir.str(), transfer, MakeDate(2020, 3, 13), isSession);
    ASSERT_FALSE(day);
    EXPECT_NE(day.error().find("INDEXSummary_11032020.csv"), std::string::npos) << day.error();
    // No server at all: the first failure ends the search (no further tries of it here).
    pacing.politeness.retries = 0;
    testsupport::SetEnvironment("LEDROVO_MIRROR", "http://127.0.0.1:1");
    day = FetchIndexNames(Exchange::BSE, BseIndexSources(), dir.str(), transfer, MakeDate(2020, 3, 17), isSession);
    ASSERT_FALSE(day);
    EXPECT_EQ(day.error(), "INDEXSummary_17032020.csv not fetched: no connection");
    EXPECT_TRUE(DailyFileIndexNames(Exchange::BSE, dir.str()).empty());
    EXPECT_FALSE(FetchIndexNames(Exchange::FO, {}, dir.str(), transfer, MakeDate(2020, 3, 17), isSession));
}
