// Whole runs for dates of the exchanges' common layout on a loopback mirror: real transfers,
// extraction, checks and converters; and the polite client.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include "adjust/CorporateActions.h"
#include "base/RunLogLines.h"
#include "convert/CommonLayout.h"
#include "download/ExchangeLists.h"
#include "download/LedgerRecorder.h"
#include "download/RunDownload.h"
#include "download/RunSteps.h"
#include "indices/IndexCloseAll.h"
#include "ledger/Ledger.h"
#include "support/DataRoot.h"
#include "support/DeepJson.h"
#include "support/LoopbackServer.h"
#include "support/QuickPacing.h"
#include "support/ShippedAddresses.h"
#include "support/TempDir.h"
#include "transfer/HttpTransfer.h"

using namespace ledrovo;
using testsupport::ReadFile;
using testsupport::Reply;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

std::string Zip(const std::string& member, const std::string& data) {
    std::string out(data.size() + 4096, '\0');
    size_t used = 0;
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_memory(a, out.data(), out.size(), &used);
    struct archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, member.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
    archive_write_header(a, e);
    archive_write_data(a, data.data(), data.size());
    archive_entry_free(e);
    archive_write_close(a);
    archive_write_free(a);
    out.resize(used);
    return out;
}

std::string Realdata(const std::string& relative) {
    return ReadFile(fs::path(LEDROVO_REALDATA_DIR) / relative);
}

// A row of the common layout from its leading columns up to FinInstrmNm and the price columns on.
std::string Row(const std::string& head, const std::string& tail) {
    return head + "," + tail + "\n";
}

struct CountingWatchdog : IWatchdog, ITransferProgress {
    int armed = 0, disarmed = 0;
    void Arm() override { ++armed; }
    void Disarm() override { ++disarmed; }
    void ResetBar() override {}
    void Progress(long, long) override {}
};

class CommonLayoutRun : public ::testing::Test {
protected:
    void SetUp() override {
        server.UseAsMirror();
        pacing.politeness = testsupport::QuickPoliteness();
        t.MakeDataFolders();
        request.option = kEodOnly;
        request.indexStep = false;
        request.convert.filterAll = true;
        request.programFolder = t.program.str();
        testsupport::InstallShippedSources(t.program.path());
    }

    bool Run(Exchange exchange, Date from, Date to) {
        request.exchange = exchange;
        request.dataFolder = Folder(exchange);
        request.from = from;
        request.to = to;
        log = LogLines();
        RunEvents events{&log};
        std::optional<LedgerRecorder> recorder;
        if (ledger) events.Subscribe(&recorder.emplace(*ledger, exchange, events));
        RunSinks sinks{events, watchdog, watchdog, stop, passwords, t.today};
        ExchangeSteps steps(request, transfer, sinks, sources);
        return RunDownload(request, sinks, transfer, steps, sources).Succeeded();
    }
    std::string Folder(ledrovo::Exchange ex) const { return t.DataFolder(ex); }
    std::vector<std::string> Lines(const fs::path& file) {
        std::vector<std::string> lines;
        std::string text = ReadFile(file), line;
        for (size_t start = 0, nl; (nl = text.find("\r\n", start)) != std::string::npos; start = nl + 2)
            lines.push_back(text.substr(start, nl - start));
        return lines;
    }

    testsupport::DataRoot t;
    testsupport::LoopbackServer server;
    TransferPacing pacing;
    HttpTransfer transfer{pacing};
    LogLines log;
    CountingWatchdog watchdog;
    StopToken stop;
    ArchivePasswords passwords{testsupport::NoPassword};
    DownloadRequest request;
    SourceTable sources = testsupport::ShippedSources();
    Result<std::unique_ptr<Ledger>> opened = Ledger::Open(LedgerPath(t.program.str()));
    std::unique_ptr<Ledger> ledger = opened ? std::move(*opened) : nullptr;
};

const std::string kClosing = "*** Use Export2AmiBroker Option to Export Downloaded Data\r\n";
const std::string kHeader = std::string(kCommonHeader) + "\n";
// What the exchanges answer with status 200 for a file they do not have.
const std::string kHtml =
    "<!DOCTYPE html>\n<html>\n<head>\n<title>404 Not Found</title>\n</head>\n<body>\n<h1>Not Found</h1>\n"
    "<p>The requested URL was not found on this server.</p>\n</body>\n</html>\n";

}  // namespace

// The real excerpt of 28 August 2026 from the new address, open interest from the delivery file, and
// the index quotes from the day's closing file.
TEST_F(CommonLayoutRun, NseDateFromTheNewAddress) {
    const Date d = MakeDate(2026, 8, 28);
    server.Serve(testsupport::DayFileAddress(Exchange::NSE, d),
                 Zip("BhavCopy_NSE_CM_0_0_0_20260828_F_0000.csv",
                     Realdata("nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv")));
    server.Serve(testsupport::DeliveryAddress(d),
                 "Security Wise Delivery Position - Compulsory Rolling Settlement\n10,MTO,28082026,0000000\n"
                 "Trade Date <28-AUG-2026>,Settlement Type <N>\nRecord Type,Sr No,Name of Security,Type,Quantity "
                 "Traded,Deliverable Quantity,% of Deliverable\n20,1,20MICRONS,EQ,241206,120000,49.75\n");
    server.Serve(
        testsupport::IndexFileAddress(Exchange::NSE, d),
        std::string(kCloseAllHeader) + "\nNifty 50,28-08-2026,24100,24200,24000,24150,1,1,300000000,1,1,1,1\n");
    request.option = kEodAndIndices;
    request.indexStep = true;
    request.indices = {{"S&P CNX NIFTY", true, "NIFTY"}};

    EXPECT_TRUE(Run(Exchange::NSE, d, d));
    EXPECT_EQ(log.Text(),
              "28-08-2026....Completed\r\nDownloading INDICES Data from 28-08-26 to 28-08-26\r\n"
              "Completed Downloading for : NIFTY\r\n" +
                  kClosing);
    const auto lines = Lines(Folder(Exchange::NSE) + "/20260828.txt");
    ASSERT_EQ(lines.size(), 88u);  // "All": every row of the excerpt
    EXPECT_EQ(lines[0], "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI");
    EXPECT_EQ(lines[44], "20MICRONS,28-AUG-2026,217.34,224.87,217.00,222.00,241206,120000");
    EXPECT_EQ(lines[45], "21STCENMGM,28-AUG-2026,41.74,41.74,41.16,41.16,3530,0");
    EXPECT_EQ(ReadFile(Folder(Exchange::NSE) + "/index.csv"),
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN\r\nNIFTY,28082026,24100,24200,24000,24150,300000000\r\n");
    // Only the import and index files stay, and the closing file's index names for the dialog.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Folder(Exchange::NSE))) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"20260828.txt", "index-names.txt", "index.csv"}));
}

// The real excerpt of 28 August 2026 under another date: the file the exchange would publish then.
std::string ExcerptOf(Date d) {
    std::string text = Realdata("nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv");
    const std::string from = "2026-08-28", to = FormatDate(d, "yyyy-mm-dd");
    for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size()) text.replace(p, from.size(), to);
    return Zip("BhavCopy_NSE_CM_0_0_0_" + FormatDate(d, "yyyymmdd") + "_F_0000.csv", text);
}

// Sessions on days that look like none are fetched and converted: the Diwali evening, which the
// holiday list names, and a Budget-day Saturday, without weekends being allowed.
TEST_F(CommonLayoutRun, AnnouncedAndDiwaliSessionsAreFetched) {
    const Date diwali = MakeDate(2024, 11, 1), budget = MakeDate(2025, 2, 1);
    server.Serve(testsupport::kNseHome, "<html>home</html>");
    server.Serve(testsupport::HolidayAddress(2024, t.today()),
                 R"({"CM":[{"tradingDate":"01-Nov-2024","weekDay":"Friday","description":"Diwali Laxmi Pujan*"}],)"
                 R"("FO":[]})");
    for (const Date d : {diwali, budget}) {
        server.Serve(testsupport::DayFileAddress(Exchange::NSE, d), ExcerptOf(d));
        EXPECT_TRUE(Run(Exchange::NSE, d, d)) << FormatDate(d, "dd-mm-yyyy");
        EXPECT_EQ(log.Text(), FormatDate(d, "dd-mm-yyyy") + "....Completed\r\n" + kClosing);
        const auto lines = Lines(Folder(Exchange::NSE) + "/" + FormatDate(d, "yyyymmdd") + ".txt");
        ASSERT_EQ(lines.size(), 88u);
        EXPECT_EQ(lines[44].substr(0, 21), "20MICRONS," + FormatDate(d, "dd-MMM-yyyy", true));
        ASSERT_TRUE(ledger);
        const auto dates = ledger->Dates(Exchange::NSE, d, d).value();
        ASSERT_EQ(dates.size(), 1u);
        EXPECT_EQ(dates[0].outcome, DateOutcome::Completed);
        ASSERT_EQ(dates[0].files.size(), 1u);  // the day file; no open interest served
        EXPECT_EQ(dates[0].files[0].rows, 87);
        EXPECT_EQ(dates[0].files[0].sha256.size(), 64u);
    }
}

// The delivery file answered as a page: the date converts without open interest, and the page is
// not kept.
TEST_F(CommonLayoutRun, NseDeliveryPageMeansNoOpenInterest) {
    const Date d = MakeDate(2026, 8, 28);
    server.Serve(testsupport::DayFileAddress(Exchange::NSE, d),
                 Zip("BhavCopy_NSE_CM_0_0_0_20260828_F_0000.csv",
                     Realdata("nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv")));
    server.Serve(testsupport::DeliveryAddress(d), kHtml);
    EXPECT_TRUE(Run(Exchange::NSE, d, d));
    EXPECT_EQ(log.Text(), "28-08-2026....Completed\r\n" + kClosing);
    const auto lines = Lines(Folder(Exchange::NSE) + "/20260828.txt");
    ASSERT_EQ(lines.size(), 88u);
    EXPECT_EQ(lines[44], "20MICRONS,28-AUG-2026,217.34,224.87,217.00,222.00,241206,0");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Folder(Exchange::NSE))) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"20260828.txt"});
}

TEST_F(CommonLayoutRun, BseDateIsAPlainCsv) {
    const Date d = MakeDate(2024, 7, 8);
    const std::string head = "2024-07-08,2024-07-08,CM,BSE,STK,";
    server.Serve(testsupport::DayFileAddress(Exchange::BSE, d),
                 kHeader +
                     Row(head + "500002,INE117A01022,ABB,A,,,,,ABB INDIA LIMITED",
                         "7200.00,7300.00,7150.00,7250.50,7250.00,"
                         "7190.00,,7250.50,,,14648,106000000.00,1257,"
                         "F1,1,,,,,") +
                     Row(head + "600010,INE000A01010,SOMEBOND,F,,,,,SOME BOND",
                         "100.00,100.00,100.00,100.00,100.00,100.00,"
                         ",100.00,,,5,500.00,1,F1,1,,,,,"));
    EXPECT_TRUE(Run(Exchange::BSE, d, d));
    EXPECT_EQ(log.Text(), "08-07-2024....Completed\r\n" + kClosing);
    EXPECT_EQ(Lines(Folder(Exchange::BSE) + "/20240708.txt"),
              (std::vector<std::string>{"SYMBOL,FULLNAME,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN",
                                        "ABB,500002,08-Jul-2024,7200.00,7300.00,7150.00,7250.50,14648"}));
    EXPECT_FALSE(fs::exists(Folder(Exchange::BSE) + "/BhavCopy_BSE_CM_0_0_0_20240708_F_0000.CSV"));
    EXPECT_FALSE(fs::exists(Folder(Exchange::BSE) + "/eq080724.csv"));
}

TEST_F(CommonLayoutRun, FoDateCarriesItsOwnLot) {
    const Date d = MakeDate(2024, 7, 8);
    const std::string head = "2024-07-08,2024-07-08,FO,NSE,";
    // Options first, as the common file may list them: the old order comes back.
    const std::string day =
        kHeader +
        Row(head + "IDO,40000,,NIFTY,,2024-07-11,2024-07-11,24000.00,CE,NIFTY24711 24000 CE",
            "330.00,360.00,310.00,345.00,345.00,300.00,24320.10,345.00,500000,1000,"
            "300,1000.00,200,F1,25,,,,,") +
        Row(head + "IDF,35001,,NIFTY,,2024-08-29,2024-08-29,,,NIFTY24AUGFUT",
            "24400.00,24500.00,24350.00,24450.00,24450.00,24300.00,24320.10,24450.00,1000000,50000,"
            "200,100000000.00,150,F1,25,,,,,") +
        Row(head + "IDF,35000,,NIFTY,,2024-07-25,2024-07-25,,,NIFTY24JULFUT",
            "24300.00,24400.00,24250.00,24350.00,24350.00,24200.00,24320.10,24350.00,12000000,-75000,"
            "40000,900000000.00,9000,F1,25,,,,,") +
        Row(head + "STF,50000,,SBIN,,2024-07-25,2024-07-25,,,SBIN24JULFUT",
            "850.00,860.00,845.00,855.00,855.00,850.00,854.00,855.00,90000000,0,10,1000.00,10,F1,750,,,,,");
    server.Serve(testsupport::DayFileAddress(Exchange::FO, d), Zip("BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv", day));
    request.convert.optionData = true;
    EXPECT_TRUE(Run(Exchange::FO, d, d));
    EXPECT_EQ(log.Text(), "08-07-2024....Completed\r\n" + kClosing);
    EXPECT_EQ(Lines(Folder(Exchange::FO) + "/20240708.txt"),
              (std::vector<std::string>{"SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI",
                                        "NIFTY-I,08-Jul-2024,24300.00,24400.00,24250.00,24350.00,1000000,12000000",
                                        "NIFTY-II,08-Jul-2024,24400.00,24500.00,24350.00,24450.00,5000,1000000",
                                        "SBIN-I,08-Jul-2024,850.00,860.00,845.00,855.00,7500,90000000",
                                        "NIFTY-I-CE-24000,08-Jul-2024,330.00,360.00,310.00,345.00,7500,500000"}));
    // No lot file needed, none fetched: the holiday list (not served) and the day's file.
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{"/www.nseindia.com/",
                                                          "/www.nseindia.com/api/holiday-master?type=trading&year=2024",
                                                          "/nsearchives.nseindia.com/content/fo/"
                                                          "BhavCopy_NSE_FO_0_0_0_20240708_F_0000.csv.zip"}));
    EXPECT_FALSE(fs::exists(Folder(Exchange::FO) + "/mktlots.csv"));
}

struct BadReply {
    const char* name;
    Exchange exchange;
    std::vector<Reply> replies;  // none: the file is not there (404)
    std::string reason;          // after "....Error! " in the log, and in the ledger
};

class CommonLayoutBadReply : public CommonLayoutRun, public ::testing::WithParamInterface<BadReply> {};

// A reply that is not the asked file fails the date with its reason, in the log and in the ledger,
// and leaves the earlier import file as it was. (One source for each file: what a source's reply
// comes to.)
TEST_P(CommonLayoutBadReply, DateEndsInErrorWithItsReasonAndNothingIsWritten) {
    const auto& c = GetParam();
    sources = testsupport::FirstSourcesTable();
    const Date d = MakeDate(2024, 7, 9);
    if (!c.replies.empty()) server.Serve(testsupport::DayFileAddress(c.exchange, d), c.replies);
    server.Serve(testsupport::DeliveryAddress(d), "1\n2\n3\n");
    testsupport::WriteFile(Folder(c.exchange) + "/20240709.txt", "earlier");
    EXPECT_FALSE(Run(c.exchange, d, d));
    EXPECT_EQ(log.Text(), "09-07-2024....Error! " + c.reason + "\r\n" + kClosing);
    EXPECT_EQ(ReadFile(Folder(c.exchange) + "/20240709.txt"), "earlier");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Folder(c.exchange))) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"20240709.txt"});
    ASSERT_TRUE(ledger) << opened.error();
    const auto dates = ledger->Dates(c.exchange, d, d).value();
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(dates[0].outcome, DateOutcome::Failed);
    EXPECT_EQ(dates[0].reason, c.reason);
    EXPECT_TRUE(dates[0].files.empty());
}

const std::string kOtherDay =
    std::string(kCommonHeader) + "\n" +
    "2024-07-08,2024-07-08,CM,NSE,STK,1,INE1,ABC,EQ,,,,,ABC LTD,1,1,1,1,1,1,,1,,,5,5,1,F1,1,,,,,"
    "\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CommonLayoutBadReply,
    ::testing::Values(
        BadReply{"nseMissing", Exchange::NSE, {}, "HTTP 404"},
        BadReply{"nseServerError", Exchange::NSE, {Reply{503, "busy"}}, "HTTP 503"},
        BadReply{"nseRefused",
                 Exchange::NSE,
                 {Reply{403, "<html>Access Denied</html>"}},
                 "refused by the server (HTTP 403)"},
        BadReply{"nseHtml", Exchange::NSE, {Reply{200, kHtml}}, "an HTML page instead of the file"},
        BadReply{"nseEmpty", Exchange::NSE, {Reply{200, ""}}, "an empty reply instead of the file"},
        BadReply{"nseNotAZip", Exchange::NSE, {Reply{200, "PK but no archive"}}, "not a ZIP archive"},
        BadReply{"nseEmptyMember",
                 Exchange::NSE,
                 {Reply{200, Zip("BhavCopy_NSE_CM_0_0_0_20240709_F_0000.csv", "")}},
                 "BhavCopy_NSE_CM_0_0_0_20240709_F_0000.csv is empty"},
        BadReply{"nseOtherTradeDate",
                 Exchange::NSE,
                 {Reply{200, Zip("BhavCopy_NSE_CM_0_0_0_20240709_F_0000.csv", kOtherDay)}},
                 "not the day's file: line 2: trade date 2024-07-08, asked for 2024-07-09"},
        BadReply{"bseHtml", Exchange::BSE, {Reply{200, kHtml}}, "an HTML page instead of the file"},
        BadReply{"bseEmpty", Exchange::BSE, {Reply{200, ""}}, "an empty reply instead of the file"},
        BadReply{"foEmpty", Exchange::FO, {Reply{200, ""}}, "an empty reply instead of the file"},
        BadReply{"foNseEquityFile",
                 Exchange::FO,
                 {Reply{200, Zip("BhavCopy_NSE_FO_0_0_0_20240709_F_0000.csv",
                                 std::string(kCommonHeader) + "\n" +
                                     "2024-07-09,2024-07-09,CM,NSE,STK,1,INE1,ABC,EQ,,,,,ABC LTD,1,1,1,1,1,1,,1,,,5,"
                                     "5,1,F1,1,,,,,\n")}},
                 "not the day's file: line 2: segment NSE CM, asked for NSE FO"}),
    [](const auto& info) { return std::string(info.param.name); });

struct HostileReply {
    const char* name;
    std::string holidays;  // the holiday list's reply; empty: none served
    std::string closing;   // the day's index closing file
};

const std::string kGoodClosing =
    std::string(kCloseAllHeader) + "\nNifty 50,28-08-2026,24100,24200,24000,24150,1,1,300000000,1,1,1,1\n";

std::string Closing(const std::string& open, const std::string& high, const std::string& close) {
    return std::string(kCloseAllHeader) + "\nNifty 50,28-08-2026," + open + "," + high + ",24000," + close +
           ",1,1,300000000,1,1,1,1\n";
}

class CommonLayoutHostileReply : public CommonLayoutRun, public ::testing::WithParamInterface<HostileReply> {};

// A reply made to hurt the reader is refused like any other reply that is not the file: no crash,
// the date fetched as it is without that reply, and nothing of the reply written.
TEST_P(CommonLayoutHostileReply, IsRefusedAndNothingOfItIsWritten) {
    const auto& c = GetParam();
    const Date d = MakeDate(2026, 8, 28);
    server.Serve(testsupport::DayFileAddress(Exchange::NSE, d),
                 Zip("BhavCopy_NSE_CM_0_0_0_20260828_F_0000.csv",
                     Realdata("nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv")));
    if (!c.holidays.empty()) server.Serve(testsupport::HolidayAddress(2026, t.today()), c.holidays);
    server.Serve(testsupport::IndexFileAddress(Exchange::NSE, d), c.closing);
    request.option = kEodAndIndices;
    request.indexStep = true;
    request.indices = {{"S&P CNX NIFTY", true, "NIFTY"}};

    const bool quoted = c.closing == kGoodClosing;
    EXPECT_EQ(Run(Exchange::NSE, d, d), quoted);
    EXPECT_EQ(log.Text(), "28-08-2026....Completed\r\nDownloading INDICES Data from 28-08-26 to 28-08-26\r\n" +
                              std::string(quoted ? "Completed Downloading for : NIFTY\r\n"
                                                 : "No quotes for : NIFTY (no row named S&P CNX NIFTY, S&P CNX "
                                                   "Nifty, CNX Nifty or Nifty 50)\r\n") +
                              kClosing);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Folder(Exchange::NSE))) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    // No holiday list kept; index.csv and the index names only from the good closing file.
    const std::vector<std::string> expected =
        quoted ? std::vector<std::string>{"20260828.txt", "index-names.txt", "index.csv"}
               : std::vector<std::string>{"20260828.txt"};
    EXPECT_EQ(left, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommonLayoutHostileReply,
    ::testing::Values(
        // The entries of a segment nested far deeper than any list: refused at parse time.
        HostileReply{"holidayListNestedDeep", "{\"CM\":" + testsupport::NestedArrays(testsupport::kHostileDepth) + "}",
                     kGoodClosing},
        HostileReply{"holidayDateNestedDeep",
                     "{\"CM\":[{\"tradingDate\":" +
                         testsupport::NestedArrays(testsupport::kHostileDepth, "\"26-Jan-2026\"") + "}],\"FO\":[]}",
                     kGoodClosing},
        HostileReply{"closingPriceNan", "", Closing("nan", "24200", "24150")},
        HostileReply{"closingPriceText", "", Closing("24100", "abc", "24150")},
        HostileReply{"closingPriceOutOfRange", "", Closing("24100", "24200", "1e999")}),
    [](const auto& info) { return std::string(info.param.name); });

// The polite client: refused requests are tried once more after a pause, with the cookies the
// server set; requests to one host are spaced.
TEST(PoliteClient, RefusedOnceThenServed) {
    TransferPacing pacing;
    const auto interval = std::chrono::milliseconds(150);
    pacing.politeness = {interval, std::chrono::milliseconds(50), true};
    TempDir dir;
    testsupport::LoopbackServer server;
    server.UseAsMirror();
    server.Serve("https://exchange.example/a.csv",
                 {Reply{403, "<html>Access Denied</html>", "session=abc"}, Reply{200, "data-a", ""}});
    server.Serve("https://exchange.example/b.csv",
                 {Reply{200, "<html><title>Access Restricted</title></html>", ""}, Reply{200, "data-b", ""}});
    server.Serve("https://exchange.example/c.csv", {Reply{403, "no", ""}});
    HttpTransfer transfer(pacing);
    // Each call's start and the number of requests the server had seen before it.
    struct Call {
        std::chrono::steady_clock::time_point start;
        size_t firstRequest;
    };
    std::vector<Call> calls;
    auto fetch = [&](const std::string& name) {
        calls.push_back({std::chrono::steady_clock::now(), server.Requests().size()});
        return transfer.Fetch("https://exchange.example/" + name, (dir / name).string());
    };
    EXPECT_TRUE(fetch("a.csv"));
    EXPECT_EQ(ReadFile(dir / "a.csv"), "data-a");
    EXPECT_TRUE(fetch("b.csv"));
    EXPECT_EQ(ReadFile(dir / "b.csv"), "data-b");
    testsupport::WriteFile(dir / "c.csv", "earlier");
    EXPECT_FALSE(fetch("c.csv"));
    EXPECT_EQ(transfer.LastResponseCode(), 403);
    EXPECT_EQ(ReadFile(dir / "c.csv"), "earlier");

    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 6u);  // each refused address twice, no third try
    EXPECT_EQ(seen[1].cookie, "session=abc");
    EXPECT_EQ(seen[5].target, "/exchange.example/c.csv");
    // Spacing, measured so that delivery delays cannot make it look shorter: a request leaves no
    // earlier than its slot, and the slots from a call's start on are one interval apart, so the
    // n-th request after a call's start reaches the server no earlier than n intervals after it.
    for (const Call& call : calls)
        for (size_t i = call.firstRequest; i < seen.size(); ++i)
            EXPECT_GE(seen[i].at - call.start, static_cast<long>(i - call.firstRequest) * interval)
                << "request " << i << " after the call that began with request " << call.firstRequest;
}

// A whole run with the program's own transfer: the day files, the delivery files, the index files,
// the holiday list, the daily reports and the corporate actions all go over one connection with one
// cookie jar, and the site's home page is visited once for all of them.
TEST_F(CommonLayoutRun, OneConnectionAndOneCookieJarForTheWholeRun) {
    const Date thursday = MakeDate(2026, 8, 27), monday = MakeDate(2026, 8, 31);
    t.today = [monday] { return monday; };
    server.Serve(testsupport::kNseHome, {Reply{200, "<html>home</html>", "nsit=run1; Path=/"}});
    const std::string cookie = "nsit=run1";
    const auto api = [&](const std::string& address, const std::string& body) {
        server.Serve(address, {Reply{200, body, "", cookie}});
    };
    api(testsupport::HolidayAddress(2026, monday),
        R"({"CM":[{"tradingDate":"14-Sep-2026","weekDay":"Monday","description":"Ganesh Chaturthi"}]})");
    api(testsupport::DailyReportsAddress(Exchange::NSE),
        R"({"currentDate":"31-Aug-2026","CurrentDay":[{"fileKey":"CM-UDIFF-BHAVCOPY-CSV",)"
        R"("fileActlName":"BhavCopy_NSE_CM_0_0_0_20260831_F_0000.csv.zip","tradingDate":"31-Aug-2026"}]})");
    api(testsupport::CorporateActionsAddress(MakeDate(2026, 8, 1), MakeDate(2026, 8, 31)), "[]");
    for (const Date d : {thursday, MakeDate(2026, 8, 28), monday}) {
        server.Serve(testsupport::DayFileAddress(Exchange::NSE, d), ExcerptOf(d));
        server.Serve(testsupport::DeliveryAddress(d),
                     "Security Wise Delivery Position - Compulsory Rolling Settlement\n10,MTO,0,0\n"
                     "Trade Date <x>,Settlement Type <N>\nRecord Type,Sr No,Name of Security,Type,Quantity "
                     "Traded,Deliverable Quantity,% of Deliverable\n20,1,20MICRONS,EQ,241206,120000,49.75\n");
        server.Serve(testsupport::IndexFileAddress(Exchange::NSE, d),
                     std::string(kCloseAllHeader) + "\nNifty 50," + FormatDate(d, "dd-mm-yyyy") +
                         ",24100,24200,24000,24150,1,1,300000000,1,1,1,1\n");
    }
    request.exchange = Exchange::NSE;
    request.dataFolder = Folder(Exchange::NSE);
    request.from = thursday;
    request.to = monday;
    request.option = kEodAndIndices;
    request.indexStep = true;
    request.indices = {{"S&P CNX NIFTY", true, "NIFTY"}};
    request.adjustHistory = true;
    request.unattended = request.waitForToday = true;  // today's file, there at once: no daily reports asked
    const WaitClock clock{[monday] { return LocalTime(monday) + std::chrono::hours(19); },
                          [](std::chrono::milliseconds) { ADD_FAILURE() << "no wait: the file is listed"; }};
    const RunEvents events{&log};
    RunSinks sinks{events, watchdog, watchdog, stop, passwords, t.today, clock};

    EXPECT_TRUE(RunDownload(request, sinks).Succeeded()) << log.Text();
    const auto seen = server.Requests();
    int homeVisits = 0, apiCalls = 0;
    for (const auto& s : seen) {
        if (s.target == "/www.nseindia.com/") ++homeVisits;
        if (s.target.starts_with("/www.nseindia.com/api/")) {
            ++apiCalls;
            EXPECT_EQ(s.cookie, cookie) << s.target;
        }
    }
    EXPECT_EQ(homeVisits, 1);
    EXPECT_EQ(apiCalls, 2);  // holiday list and corporate actions, none refused; today's file came at once
    EXPECT_EQ(seen.size(), 1u + 2u + 3u * 3u);
    EXPECT_EQ(server.Connections(), 1u);
}

// With adjusted history asked for, a run whose corporate actions come back as a page completes its
// dates, says why the actions are missing, and does not count as a success: an export would
// otherwise adjust without them.
TEST_F(CommonLayoutRun, CorporateActionsNotFetchedFailTheRunButNotItsDates) {
    const Date d = MakeDate(2026, 8, 28);
    server.Serve(testsupport::DayFileAddress(Exchange::NSE, d),
                 Zip("BhavCopy_NSE_CM_0_0_0_20260828_F_0000.csv",
                     Realdata("nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv")));
    server.Serve(testsupport::kNseHome, "<html>home</html>");
    server.Serve(testsupport::CorporateActionsAddress(MakeDate(2026, 8, 1), MakeDate(2026, 8, 31)), kHtml);
    request.adjustHistory = true;

    EXPECT_FALSE(Run(Exchange::NSE, d, d));
    EXPECT_NE(log.Text().find("28-08-2026....Completed\r\n"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Corporate actions not fetched: not a list of corporate actions"), std::string::npos)
        << log.Text();
    EXPECT_TRUE(fs::exists(Folder(Exchange::NSE) + "/20260828.txt"));
    EXPECT_FALSE(fs::exists(CorporateActionsPath(Folder(Exchange::NSE), 2026, 8)));
}
