// Whole download runs through the main window's and the progress window's forms, against a loopback
// mirror that serves real exchange archives under the exchanges' paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "download/RunLock.h"
#include "ledger/Ledger.h"
#include "platform/System.h"
#include "support/HolidayList.h"
#include "support/LoopbackServer.h"
#include "support/TestServices.h"
#include "support/Zip.h"
#include "ui/forms/MainForm.h"
#include "ui/forms/PlainMainView.h"

using namespace ledrovo;
namespace fs = std::filesystem;
using testsupport::LoopbackServer;
using testsupport::ReadFile;
using testsupport::Reply;
using C = MainCtl;

namespace {
const std::string kRealData = LEDROVO_REALDATA_DIR;

const std::string kNseDir = "/nsearchives.nseindia.com/content/historical/EQUITIES/";
const std::string kFoDir = "/nsearchives.nseindia.com/content/historical/DERIVATIVES/";
const std::string kLots = "/nsearchives.nseindia.com/content/fo/fo_mktlots.csv";
const std::string kClosing = "*** Use Export2AmiBroker Option to Export Downloaded Data\n";
const std::string kMto = "/nsearchives.nseindia.com/archives/equities/mto/MTO_";
const std::string kIndexDir = "/nsearchives.nseindia.com/content/indices/";
// The holiday list, asked after the site's page; nobody serves them unless a test says so.
const std::string kSite = "/www.nseindia.com/";
const std::string kHolidays = "/www.nseindia.com/api/holiday-master?type=trading";
// What the exchanges answer with status 200 for a file they do not have.
const std::string kPage =
    "<!DOCTYPE html>\n<html>\n<head>\n<title>404 Not Found</title>\n</head>\n<body>\n<h1>Not Found</h1>\n"
    "<p>The requested URL was not found on this server.</p>\n</body>\n</html>\n";

// A delivery file in the exchange's layout: title, two lines that are not data, the column names,
// then one record per line (symbol in field 2, deliverable quantity in field 5).
std::string Delivery(const std::string& ddmmyyyy, const std::string& record) {
    return "Security Wise Delivery Position - Compulsory Rolling Settlement\r\n10,MTO," + ddmmyyyy +
           ",123456789,0000001\r\nTrade Date <" + ddmmyyyy +
           ">,Settlement Type <N>\r\nRecord Type,Sr No,Name of Security,Type,Quantity Traded,Deliverable "
           "Quantity(gross across client level),% of Deliverable Quantity to Traded Quantity\r\n20,1," +
           record + "\r\n";
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
    return s;
}

class DownloadRunWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Write("DefaultExchange", "0");
        server.UseAsMirror();
    }

    void Write(const std::string& name, const std::string& text) { EXPECT_TRUE(t.settings.Write(name, text)); }

    // Loads the main window for an exchange and a range.
    void Load(Exchange exchange, Date from, Date to, int watchdogMs = 200) {
        t.StartUp();
        form = std::make_unique<MainForm>(t.services, PlainMainView::Factory(), watchdogMs);
        form->Load();
        form->SelectSource(exchange);
        View().SetDateValue(C::txtFrom, from);
        View().SetDateValue(C::txtTo, to);
        stopAfter = {};
    }
    PlainMainView& View() { return dynamic_cast<PlainMainView&>(form->View()); }

    // Presses Stop the given time into the next run, from the events its transfers serve.
    void StopAfter(std::chrono::milliseconds wait) { stopAfter = wait; }

    // Presses Download; returns the log the progress window showed at the run's end, a line each.
    std::string Download() {
        std::string shown;
        stopped = false;
        View().onProgressView = [this, &shown](PlainProgressView& v) {
            if (stopAfter) {
                const auto when = std::chrono::steady_clock::now() + *stopAfter;
                v.onServeEvents = [&v, when, done = false]() mutable {
                    if (done || std::chrono::steady_clock::now() < when) return;
                    done = true;
                    v.Form().StopClicked();
                };
            }
            v.afterRun = [this, &shown, &v] {
                shown = Replace(v.Form().Text(), "\r\n", "\n");
                if (!shown.empty() && shown.back() != '\n') shown += '\n';
                stopped = v.Form().StopRequested();
            };
        };
        form->DownloadClicked();
        return shown;
    }

    std::string Folder(Exchange exchange) const { return t.DataFolder(exchange); }
    std::vector<std::string> FolderFiles(Exchange exchange) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Folder(exchange))) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TestServices t;
    LoopbackServer server;
    std::unique_ptr<MainForm> form;
    std::optional<std::chrono::milliseconds> stopAfter;
    bool stopped = false;  // the last run was stopped
};
}  // namespace

TEST_F(DownloadRunWindow, NseFridayToMondayWithIndexQuotes) {
    Write("S&P CNX NIFTY", "NIFTY");
    const std::string csv = ReadFile(kRealData + "/nse_cm_legacy/cm01JAN2016bhav.csv");
    server.Serve(kNseDir + "2016/JAN/cm01JAN2016bhav.csv.zip",
                 ReadFile(kRealData + "/nse_cm_legacy/cm01JAN2016bhav.csv.zip"));
    // Monday's archive: the real rows under Monday's date.
    server.Serve(kNseDir + "2016/JAN/cm04JAN2016bhav.csv.zip",
                 testsupport::ZipBytes({{"cm04JAN2016bhav.csv", Replace(csv, "01-JAN-2016", "04-JAN-2016")}}));
    // The index quotes: real closing files under the run's dates.
    server.Serve(kIndexDir + "ind_close_all_01012016.csv",
                 Replace(ReadFile(kRealData + "/nse_index/ind_close_all_08092014.csv"), "08-09-2014", "01-01-2016"));
    server.Serve(kIndexDir + "ind_close_all_04012016.csv",
                 Replace(ReadFile(kRealData + "/nse_index/ind_close_all_01092026.csv"), "01-09-2026", "04-01-2016"));
    Load(Exchange::NSE, MakeDate(2016, 1, 1), MakeDate(2016, 1, 4));
    EXPECT_EQ(Download(),
              "01-01-2016....Completed\n02-01-2016.....Weekday\n03-01-2016.....Weekday\n"
              "04-01-2016....Completed\nDownloading INDICES Data from 01-01-16 to 04-01-16\n"
              "Completed Downloading for : NIFTY\n" +
                  kClosing);
    // Rows read off the real file by hand: 20MICRONS and 3IINFOTECH of 1 January 2016.
    const std::string friday = ReadFile(Folder(Exchange::NSE) + "/20160101.txt");
    EXPECT_NE(friday.find("20MICRONS,01-JAN-2016,36,36.3,34.6,35.2,73518,0\r\n"), std::string::npos);
    EXPECT_NE(friday.find("3IINFOTECH,01-JAN-2016,4.9,5.3,4.8,5.15,4818484,0\r\n"), std::string::npos);
    EXPECT_NE(ReadFile(Folder(Exchange::NSE) + "/20160104.txt").find("20MICRONS,04-JAN-2016,36,"), std::string::npos);
    EXPECT_EQ(ReadFile(Folder(Exchange::NSE) + "/index.csv"),
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN\r\nNIFTY,01012016,8132.95,8180.2,8126.15,8173.9,120694390\r\n"
              "NIFTY,04012016,24077.55,24143.15,23952.55,24055.8,334207690\r\n");
    // Archive, CSV and day file are gone once converted.
    for (const char* gone : {"cm01JAN2016bhav.csv.zip", "cm01JAN2016bhav.csv", "20160101.csv"})
        EXPECT_FALSE(fs::exists(Folder(Exchange::NSE) + "/" + gone)) << gone;
}

TEST_F(DownloadRunWindow, BseDateWithSwapBseCodeBothWays) {
    const std::string zip = testsupport::ZipBytes({{"EQ080719.CSV", ReadFile(kRealData + "/bse_eq/EQ080719.CSV")}});
    server.Serve("/www.bseindia.com/download/BhavCopy/Equity/EQ080719_CSV.ZIP", zip);
    for (bool swap : {false, true}) {
        Load(Exchange::BSE, MakeDate(2019, 7, 8), MakeDate(2019, 7, 8));
        form->SetCheck(C::chkScriptName, swap);  // "Caution!!!" answered Yes
        EXPECT_EQ(Download(), "08-07-2019....Completed\n" + kClosing);
        const std::string rows = ReadFile(Folder(Exchange::BSE) + "/20190708.txt");
        const std::string code = "500002,ABB LTD.    ,08-Jul-2019,1543.00,1558.60,1457.65,1484.85,14648\r\n";
        const std::string name = "ABB LTD.    ,500002,08-Jul-2019,1543.00,1558.60,1457.65,1484.85,14648\r\n";
        // Not ticked: the name is the symbol; ticked: the code is.
        EXPECT_NE(rows.find(swap ? code : name), std::string::npos) << "swap " << swap;
        EXPECT_EQ(rows.find(swap ? name : code), std::string::npos) << "swap " << swap;
    }
}

TEST_F(DownloadRunWindow, FoDateFetchesTheLotFileOnlyWhenAskedOrMissing) {
    const std::string archive = kFoDir + "2020/MAR/fo23MAR2020bhav.csv.zip";
    server.Serve(archive,
                 testsupport::ZipBytes({{"fo23MAR2020bhav.csv", ReadFile(std::string(LEDROVO_SOURCE_DIR) +
                                                                         "/tests/e2e/data/fo23MAR2020bhav.csv")}}));
    server.Serve(kLots, ReadFile(kRealData + "/fo_mktlots/fo_mktlots.csv"));
    for (bool contract : {false, false, true}) {
        const size_t before = server.Targets().size();
        Load(Exchange::FO, MakeDate(2020, 3, 23), MakeDate(2020, 3, 23));
        form->SetCheck(C::chkContract, contract);
        const bool lotPresent = fs::exists(Folder(Exchange::FO) + "/mktlots.csv");
        EXPECT_EQ(Download(), "23-03-2020....Completed\n" + kClosing);
        // The holiday list is asked for in every run (none is served), then the archive and the lot file.
        EXPECT_EQ(server.Targets().size() - before, (contract || !lotPresent) ? 4u : 3u);
    }
    // NIFTY lot 75, SBIN 3000 (real lot file); the untraded option is dropped.
    const std::string rows = ReadFile(Folder(Exchange::FO) + "/20200323.txt");
    EXPECT_NE(rows.find("NIFTY-I,23-Mar-2020,7945,8080,7583.6,7636.1,18775050,12480150\r\n"), std::string::npos);
    EXPECT_NE(rows.find("SBIN-II,23-Mar-2020,199,202,189,192.3,4680000,6039000\r\n"), std::string::npos);
    EXPECT_EQ(rows.find("-PE-"), std::string::npos);
}

TEST_F(DownloadRunWindow, FailedDatesAreErrorsAndTheRunGoesOn) {
    // 2 March: missing; 3 March: not an archive; 4 March: stalls until the watchdog aborts it.
    server.Serve(kNseDir + "2011/MAR/cm03MAR2011bhav.csv.zip", kPage);
    server.Serve(kNseDir + "2011/MAR/cm04MAR2011bhav.csv.zip", {Reply{.stallMs = 5000}});
    server.Serve(kMto + "03032011.DAT", Delivery("03032011", "20MICRONS,EQ,100,50,50.00"));
    testsupport::WriteFile(t.program / "NSEFiles" / "20110303.txt", "earlier import file");
    Load(Exchange::NSE, MakeDate(2011, 3, 2), MakeDate(2011, 3, 4));
    View().SetListIndex(C::cboDownloadOption, kEodOnly);
    // Each date's reason is its first source's, then what the second one (the site's reports
    // service) said.
    EXPECT_EQ(Download(),
              "02-03-2011....Error! HTTP 404; nse-equity 2: HTTP 404\n"
              "03-03-2011....Error! an HTML page instead of the file; nse-equity 2: HTTP 404\n"
              "04-03-2011....Error! no answer in time; nse-equity 2: HTTP 404\n" +
                  kClosing);
    EXPECT_EQ(ReadFile(Folder(Exchange::NSE) + "/20110303.txt"), "earlier import file");
    EXPECT_EQ(form->ExitStatus(), 1);
    // A date whose archive did not unpack asks for no open-interest file and leaves nothing behind.
    for (const auto& target : server.Targets()) EXPECT_EQ(target.find("/mto/"), std::string::npos) << target;
    EXPECT_EQ(FolderFiles(Exchange::NSE), std::vector<std::string>{"20110303.txt"});
}

// The sessions window's Fetch missing runs the month's failed and unasked sessions, those dates only,
// with the progress window over it; the month then shows what the run recorded.
TEST_F(DownloadRunWindow, SessionsWindowFetchesTheMissingDatesOnly) {
    server.Serve(kNseDir + "2016/JAN/cm01JAN2016bhav.csv.zip",
                 ReadFile(kRealData + "/nse_cm_legacy/cm01JAN2016bhav.csv.zip"));
    const Date first = MakeDate(2016, 1, 1), fourth = MakeDate(2016, 1, 4), fifth = MakeDate(2016, 1, 5);
    t.services.today = [fifth] { return fifth; };
    {
        auto ledger = Ledger::Open(LedgerPath(t.services.folders.dataRoot));
        ASSERT_TRUE(ledger) << ledger.error();
        ASSERT_TRUE((*ledger)->RecordDates(
            Exchange::NSE, {{first, DateOutcome::Failed, "HTTP 404"}, {fourth, DateOutcome::Completed}}));
    }
    Load(Exchange::NSE, fifth, fifth);
    std::string shown, caption;
    std::vector<SessionState> after;
    View().onSessionsView = [&](PlainSessionsView& v, SessionsForm& sessions) {
        v.onProgressView = [&](PlainProgressView& p) {
            p.afterRun = [&] { shown = Replace(p.Form().Text(), "\r\n", "\n"); };
        };
        v.whileShown = [&] {
            caption = v.Text(SessionsCtl::cmdFetchMissing);
            sessions.FetchMissingClicked();
            for (const Date d : {first, fourth, fifth})
                after.push_back(sessions.Days().at(static_cast<size_t>(Day(d) - 1)).state);
            sessions.CloseClicked();
        };
    };
    form->SessionsClicked();
    EXPECT_EQ(caption, "&Fetch missing (2)");
    EXPECT_EQ(shown, "01-01-2016....Completed\n05-01-2016....Error! HTTP 404; nse-equity 2: HTTP 404\n" + kClosing);
    std::vector<std::string> archives;
    for (const auto& target : server.Targets())
        if (target.rfind(kNseDir, 0) == 0) archives.push_back(target.substr(target.rfind('/') + 1));
    EXPECT_EQ(archives, (std::vector<std::string>{"cm01JAN2016bhav.csv.zip", "cm05JAN2016bhav.csv.zip"}));
    EXPECT_EQ(after, (std::vector<SessionState>{SessionState::Fetched, SessionState::Fetched, SessionState::Failed}));
    EXPECT_TRUE(fs::exists(Folder(Exchange::NSE) + "/20160101.txt"));
    EXPECT_EQ(form->ExitStatus(), 1);
}

// The indices dialog for BSE without a kept list asks the exchange for its newest summary file
// (Tuesday's not published yet: Monday's) and lists and keeps its names.
TEST_F(DownloadRunWindow, BseIndicesDialogAsksTheExchangeForItsNames) {
    const Date tuesday = MakeDate(2020, 3, 17);
    t.services.today = [tuesday] { return tuesday; };
    server.Serve("/www.bseindia.com/bsedata/Index_Bhavcopy/INDEXSummary_16032020.csv",
                 "IndexName,OpenPrice,HighPrice,LowPrice,ClosePrice\r\nS&P BSE SENSEX,33103.2,33103.2,31276.3,31390.1\r\n"
                 "S&P BSE 100,9500.1,9610.2,9200.3,9300.4\r\n");
    Load(Exchange::BSE, tuesday, tuesday);
    form->IndicesClicked();
    std::vector<std::string> names;
    for (const auto& e : form->IndexWindow().Selection()) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"^BSESN", "S&P BSE SENSEX", "S&P BSE 100"}));
    EXPECT_EQ(ReadFile(Folder(Exchange::BSE) + "/index-names.txt"), "16-03-2020\nS&P BSE SENSEX\nS&P BSE 100\n");
    EXPECT_TRUE(t.prompts.shown.empty());
    const auto targets = server.Targets();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_NE(targets[0].find("INDEXSummary_17032020.csv"), std::string::npos);
}

TEST_F(DownloadRunWindow, StopDuringATransferEndsTheRun) {
    server.Serve(kNseDir + "2011/MAR/cm07MAR2011bhav.csv.zip", {Reply{.stallMs = 5000}});
    server.Serve(kNseDir + "2011/MAR/cm08MAR2011bhav.csv.zip", {Reply{.stallMs = 5000}});
    Load(Exchange::NSE, MakeDate(2011, 3, 7), MakeDate(2011, 3, 8), 60000);
    StopAfter(std::chrono::milliseconds(300));
    EXPECT_EQ(Download(), "07-03-2011....Error! stopped\n");
    EXPECT_TRUE(stopped);
    // The holiday list, then the first date: no further date fetched.
    EXPECT_EQ(server.Targets(),
              (std::vector<std::string>{kSite, kHolidays, kNseDir + "2011/MAR/cm07MAR2011bhav.csv.zip"}));
}

TEST_F(DownloadRunWindow, WeekendRangeOpensOnlyWithAllowWeekday) {
    Load(Exchange::NSE, MakeDate(2011, 3, 5), MakeDate(2011, 3, 6));
    EXPECT_EQ(Download(), "");
    ASSERT_EQ(t.prompts.Count("msg"), 1);
    EXPECT_EQ(t.prompts.shown.back().text, "Sorry weekdays!!! no EOD data available. :)");
    form->SetCheck(C::chkAllowWeekday, true);
    EXPECT_EQ(Download(),
              "05-03-2011....Error! HTTP 404; nse-equity 2: HTTP 404\n"
              "06-03-2011....Error! HTTP 404; nse-equity 2: HTTP 404\n" +
                  kClosing);
    // Each day's file at both its sources, and the site's page once before its reports service.
    EXPECT_EQ(server.Targets().size(), 5u);
}

TEST_F(DownloadRunWindow, IndicesOnlyAndReversedRange) {
    Load(Exchange::NSE, MakeDate(2011, 3, 7), MakeDate(2011, 3, 8));
    View().SetListIndex(C::cboDownloadOption, kIndicesOnly);
    EXPECT_EQ(Download(), kClosing);  // nothing selected: no index lines either
    // A range that ends before it starts never opens the window.
    View().SetDateValue(C::txtFrom, MakeDate(2011, 3, 9));
    EXPECT_EQ(Download(), "");
    EXPECT_TRUE(server.Targets().empty());
}

// The delivery file answered as a page with status 200 is no open-interest file: the date converts
// without open interest and completes, and the page is not kept. A real delivery file is used.
TEST_F(DownloadRunWindow, NseDeliveryReplyThatIsAPageIsNoOpenInterest) {
    const std::string csv = ReadFile(kRealData + "/nse_cm_legacy/cm01JAN2016bhav.csv");
    server.Serve(kNseDir + "2016/JAN/cm01JAN2016bhav.csv.zip",
                 ReadFile(kRealData + "/nse_cm_legacy/cm01JAN2016bhav.csv.zip"));
    server.Serve(kNseDir + "2016/JAN/cm04JAN2016bhav.csv.zip",
                 testsupport::ZipBytes({{"cm04JAN2016bhav.csv", Replace(csv, "01-JAN-2016", "04-JAN-2016")}}));
    server.Serve(kMto + "01012016.DAT", kPage);
    server.Serve(kMto + "04012016.DAT", Delivery("04012016", "20MICRONS,EQ,73518,41000,55.77"));
    Load(Exchange::NSE, MakeDate(2016, 1, 1), MakeDate(2016, 1, 4));
    View().SetListIndex(C::cboDownloadOption, kEodOnly);
    EXPECT_EQ(Download(),
              "01-01-2016....Completed\n02-01-2016.....Weekday\n03-01-2016.....Weekday\n"
              "04-01-2016....Completed\n" +
                  kClosing);
    EXPECT_NE(
        ReadFile(Folder(Exchange::NSE) + "/20160101.txt").find("20MICRONS,01-JAN-2016,36,36.3,34.6,35.2,73518,0\r\n"),
        std::string::npos);
    EXPECT_NE(ReadFile(Folder(Exchange::NSE) + "/20160104.txt")
                  .find("20MICRONS,04-JAN-2016,36,36.3,34.6,35.2,73518,41000\r\n"),
              std::string::npos);
    EXPECT_EQ(FolderFiles(Exchange::NSE), (std::vector<std::string>{"20160101.txt", "20160104.txt"}));
}

// A lot-file reply that is a page is not kept: with no lot file the date fails, with the one it had
// the date converts with that one, and nothing of the page stays either way.
TEST_F(DownloadRunWindow, FoLotReplyThatIsAPageKeepsTheLotFileItHad) {
    server.Serve(kFoDir + "2020/MAR/fo23MAR2020bhav.csv.zip",
                 testsupport::ZipBytes({{"fo23MAR2020bhav.csv", ReadFile(std::string(LEDROVO_SOURCE_DIR) +
                                                                         "/tests/e2e/data/fo23MAR2020bhav.csv")}}));
    server.Serve(kLots, kPage);
    Load(Exchange::FO, MakeDate(2020, 3, 23), MakeDate(2020, 3, 23));
    EXPECT_EQ(Download(), "23-03-2020....Error! no lot file\n" + kClosing);
    EXPECT_EQ(FolderFiles(Exchange::FO), std::vector<std::string>{});

    const std::string lots = ReadFile(kRealData + "/fo_mktlots/fo_mktlots.csv");
    testsupport::WriteFile(Folder(Exchange::FO) + "/mktlots.csv", lots);
    Load(Exchange::FO, MakeDate(2020, 3, 23), MakeDate(2020, 3, 23));
    form->SetCheck(C::chkContract, true);
    EXPECT_EQ(Download(), "23-03-2020....Completed\n" + kClosing);
    EXPECT_TRUE(ReadFile(Folder(Exchange::FO) + "/mktlots.csv") == lots) << "the lot file was replaced";
    EXPECT_NE(ReadFile(Folder(Exchange::FO) + "/20200323.txt")
                  .find("NIFTY-I,23-Mar-2020,7945,8080,7583.6,7636.1,18775050,12480150\r\n"),
              std::string::npos);
    EXPECT_EQ(FolderFiles(Exchange::FO), (std::vector<std::string>{"20200323.txt", "mktlots.csv"}));
    const auto targets = server.Targets();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), kLots), 2);
}

// Stop while the index step's first file is fetched: the step asks for no further file, and the run
// ends there.
TEST_F(DownloadRunWindow, StopDuringTheIndexStepFetchesNothingMore) {
    Write("S&P CNX NIFTY", "NIFTY");
    server.Serve(kIndexDir + "ind_close_all_07032011.csv", {Reply{.stallMs = 5000}});
    Load(Exchange::NSE, MakeDate(2011, 3, 7), MakeDate(2011, 4, 8), 60000);
    View().SetListIndex(C::cboDownloadOption, kIndicesOnly);
    StopAfter(std::chrono::milliseconds(300));
    EXPECT_EQ(Download(), "Downloading INDICES Data from 07-03-11 to 08-04-11\n");
    EXPECT_TRUE(stopped);
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{kSite, kHolidays, kIndexDir + "ind_close_all_07032011.csv"}));
    EXPECT_FALSE(fs::exists(Folder(Exchange::NSE) + "/index.csv"));
}

// A scheduled run on a listed holiday (Republic Day, a Friday) fetches nothing for it and succeeds;
// with no list to be had the day is fetched and fails, as ever.
TEST_F(DownloadRunWindow, ScheduledRunOnAListedHoliday) {
    Write("S&P CNX NIFTY", "NIFTY");
    const Date republicDay = MakeDate(2024, 1, 26);
    t.services.today = [republicDay] { return republicDay; };
    Load(Exchange::NSE, republicDay, republicDay);
    EXPECT_EQ(
        Download(),
        "26-01-2024....Error! HTTP 404; nse-equity 2: HTTP 404\nDownloading INDICES Data from 26-01-24 to 26-01-24\n"
        "26-01-2024....Error! ind_close_all_26012024.csv not fetched: HTTP 404\n" +
            kClosing);
    EXPECT_EQ(form->ExitStatus(), 1);

    server.Serve(kSite, "<html>home</html>");
    server.Serve(kHolidays, testsupport::HolidayListReply({"22-Jan-2024", "26-Jan-2024", "08-Mar-2024"}));
    const size_t before = server.Targets().size();
    Load(Exchange::NSE, republicDay, republicDay);
    EXPECT_EQ(Download(), "26-01-2024....Holiday\nDownloading INDICES Data from 26-01-24 to 26-01-24\n" + kClosing);
    EXPECT_EQ(form->ExitStatus(), 0);
    const auto targets = server.Targets();
    EXPECT_EQ(std::vector<std::string>(targets.begin() + static_cast<long>(before), targets.end()),
              (std::vector<std::string>{kSite, kHolidays}));
    EXPECT_TRUE(fs::exists(Folder(Exchange::NSE) + "/holidays-2024.json"));

    // The next run reads the kept list: nothing asked at all.
    Load(Exchange::NSE, republicDay, republicDay);
    EXPECT_EQ(Download(), "26-01-2024....Holiday\nDownloading INDICES Data from 26-01-24 to 26-01-24\n" + kClosing);
    EXPECT_EQ(server.Targets().size(), before + 2);
    EXPECT_EQ(form->ExitStatus(), 0);
}

// Another run holds the exchange's files (a scheduled run waiting for a late file): the window says
// which and offers to wait for it or cancel; cancelled, nothing is fetched and no progress window opens.
TEST_F(DownloadRunWindow, AnotherRunHoldingTheFilesIsWaitedForOrCancelled) {
    Load(Exchange::NSE, MakeDate(2016, 1, 1), MakeDate(2016, 1, 1));
    auto held = LockDataFolder(Folder(Exchange::NSE), "2016-01-01 18:30:02");
    ASSERT_TRUE(held);
    t.prompts.answers = {Answer::OK, Answer::Cancel};  // wait once, then give up
    bool opened = false;
    View().onProgressView = [&opened](PlainProgressView&) { opened = true; };
    form->DownloadClicked();
    ASSERT_EQ(t.prompts.Count("msg"), 2);
    const std::string holder = "pid " + std::to_string(platform::CurrentProcessId()) + ", since 2016-01-01 18:30:02";
    EXPECT_EQ(t.prompts.shown[0].text,
              "Another Ledrovo run is fetching the NSE files (" + holder + ").\r\nPress OK to wait for it, or Cancel.");
    EXPECT_EQ(t.prompts.shown[0].buttons, Buttons::OKCancel);
    EXPECT_EQ(t.prompts.shown[0].title, "Download Busy");
    EXPECT_FALSE(opened);
    EXPECT_TRUE(server.Targets().empty());
}
