// The history of the charting database as unattended runs keep it: the exchange's renames followed,
// the exchange's previous close as the witness of each session's corporate actions, and a day file
// the exchange republished. Whole runs on the loopback mirror with real day files (each next session's
// file carries the previous file's closes as its previous closes, as the exchange's files do), their
// quotes read back from the stand-in charting server's database.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "adjust/CorporateActions.h"
#include "adjust/SymbolChanges.h"
#include "amibroker/ServerFixture.h"
#include "app/CommandLine.h"
#include "app/LedgerReport.h"
#include "app/Unattended.h"
#include "archive/ArchiveExtractor.h"
#include "base/Numbers.h"
#include "base/RunLogLines.h"
#include "base/Text.h"
#include "download/DaySources.h"
#include "download/RunDownload.h"
#include "download/Watchdog.h"
#include "ledger/Ledger.h"
#include "support/LoopbackServer.h"
#include "support/ShippedAddresses.h"
#include "support/TestServices.h"
#include "support/Zip.h"

namespace {
using namespace ledrovo;
using servertest::Values;
using testsupport::Reply;
namespace fs = std::filesystem;

const Date kFri = MakeDate(2020, 3, 20), kMon = MakeDate(2020, 3, 23), kTue = MakeDate(2020, 3, 24),
           kWed = MakeDate(2020, 3, 25), kThu = MakeDate(2020, 3, 26);

constexpr char kClosing[] = "*** Use Export2AmiBroker Option to Export Downloaded Data\n";

std::string Iso(Date d) {
    return FormatDate(d, "yyyy-mm-dd");
}

// A day file in the exchange's old layout, field by field: NSE's (SYMBOL, SERIES, OPEN, HIGH, LOW,
// CLOSE, LAST, PREVCLOSE, TOTTRDQTY, TOTTRDVAL, TIMESTAMP, TOTALTRADES, ISIN) or BSE's (SC_CODE,
// SC_NAME, SC_GROUP, SC_TYPE, OPEN, HIGH, LOW, CLOSE, LAST, PREVCLOSE, ...).
class DayFileRows {
public:
    enum Layout { Nse, Bse };
    DayFileRows(Layout layout, const std::string& realFile, Date date) : m_layout(layout), m_date(date) {
        std::istringstream in(testsupport::ReadFile(fs::path(LEDROVO_REALDATA_DIR) / realFile));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            if (m_header.empty()) {
                m_header = line;
                continue;
            }
            m_rows.push_back(servertest::Split(line));
        }
        SetDay(date);
    }
    // The next session's file on d: every price as today's, every previous close today's close.
    DayFileRows Next(Date d) const {
        DayFileRows next = *this;
        for (auto& r : next.m_rows) r[PrevClose()] = r[Close()];
        next.SetDay(d);
        return next;
    }
    std::vector<std::string>& Row(const std::string& symbol, const std::string& series = "EQ") {
        for (auto& r : m_rows)
            if ((m_layout == Bse ? r[0] : r[0] + "," + r[1]) == (m_layout == Bse ? symbol : symbol + "," + series))
                return r;
        ADD_FAILURE() << "no row of " << symbol << " " << series;
        static std::vector<std::string> none(14);
        return none;
    }
    // An action of factor taken by the exchange overnight: the previous close of symbol's row, and
    // its prices of the day, divided by factor.
    void Overnight(const std::string& symbol, double factor, const std::string& series = "EQ") {
        auto& r = Row(symbol, series);
        const size_t open = m_layout == Nse ? 2 : 4;
        for (size_t i = open; i <= PrevClose(); ++i) r[i] = FormatFixed(std::strtod(r[i].c_str(), nullptr) / factor, 2);
    }
    // The rows in the other order: no longer by symbol, as a file the exchange sorted otherwise.
    void Reverse() { std::reverse(m_rows.begin(), m_rows.end()); }
    size_t Close() const { return m_layout == Nse ? 5 : 7; }
    size_t PrevClose() const { return m_layout == Nse ? 7 : 9; }
    Date Day() const { return m_date; }
    std::string Text() const {
        std::string text = m_header + "\r\n";
        for (const auto& r : m_rows) {
            for (size_t i = 0; i < r.size(); ++i) text += (i ? "," : "") + r[i];
            text += "\r\n";
        }
        return text;
    }

private:
    void SetDay(ledrovo::Date d) {
        m_date = d;
        if (m_layout == Nse)
            for (auto& r : m_rows) r[10] = FormatDate(d, "dd-mmm-yyyy", true);
    }
    Layout m_layout;
    ledrovo::Date m_date;
    std::string m_header;
    std::vector<std::vector<std::string>> m_rows;
};

DayFileRows NseDay(Date d) {
    return {DayFileRows::Nse, "nse_cm_legacy/cm23MAR2020bhav.csv", d};
}

class HistoryRun : public servertest::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        server.UseAsMirror();
        t.services.activate = activate;
        t.services.processes = processes.get();
        // The stand-in server and the definition files in the program folder; the data elsewhere.
        t.services.folders.program = programFolder;
        t.MakeDataFolders();
        t.settings.SetDefaultExchange(Exchange::NSE);
        t.settings.SetDatabaseFolder(Exchange::NSE, db);
        t.settings.SetDatabaseFolder(Exchange::BSE, db);
        server.Serve("https://www.nseindia.com/", "<html>home</html>");
        server.Serve(testsupport::ShippedAddress(section::kNseSymbolChanges, Date{}), testsupport::SymbolChangeList());
    }

    // The day's file as the exchange serves it, zipped for NSE; etag and mtime make another
    // archive of the same data.
    void Serve(const DayFileRows& day, Exchange exchange = Exchange::NSE, const std::string& etag = {},
               long long mtime = 0) {
        const std::string member = exchange == Exchange::NSE
                                       ? "cm" + FormatDate(day.Day(), "ddmmmyyyy", true) + "bhav.csv"
                                       : "EQ" + FormatDate(day.Day(), "ddmmyy") + ".CSV";
        Reply reply;
        reply.body = testsupport::ZipBytes({{member, day.Text()}}, mtime);
        reply.etag = etag;
        server.Serve(testsupport::DayFileAddress(exchange, day.Day()), {reply});
    }
    void ServeActions(const std::string& entries) {
        server.Serve(testsupport::CorporateActionsAddress(MakeDate(2020, 3, 1), MakeDate(2020, 3, 31)),
                     "[" + entries + "]");
    }
    static std::string Action(const std::string& symbol, const std::string& subject, const std::string& exDate) {
        return R"({"symbol":")" + symbol + R"(","series":"EQ","subject":")" + subject + R"(","exDate":")" + exDate +
               R"("})";
    }
    // An unattended run on today; the status, its lines in log.
    int Run(Date today, const std::string& args = "AUTO NSE EODONLY") {
        t.services.today = [today] { return today; };
        t.out.str("");
        const int status = RunUnattended(ParseCommandLine(args), t.services);
        log = t.out.str();
        return status;
    }
    std::string Data(Exchange exchange = Exchange::NSE) const {
        return DataFolderPath(t.services.folders.dataRoot, exchange);
    }
    std::unique_ptr<Ledger> OpenLedger() const {
        auto ledger = Ledger::Open(LedgerPath(t.services.folders.dataRoot));
        EXPECT_TRUE(ledger) << ledger.error();
        return ledger ? std::move(*ledger) : nullptr;
    }
    static Values Scaled(Values v, double prices, double volume) {
        for (int i = 0; i < 4; ++i) v[i] = std::round(v[i] / prices * 100) / 100;
        v[4] *= volume;
        return v;
    }

    testsupport::TestServices t;
    testsupport::LoopbackServer server;
    std::string log;
};

// A rename confirmed by the ISIN brings the old symbol's quotes under the new one, once; the old
// symbol keeps its own. A rename to a symbol of another ISIN is a new listing under an old name: it
// is not followed, and the log says why.
TEST_F(HistoryRun, ARenameWithTheSameIsinCarriesTheOldQuotesOnce) {
    server.Serve(testsupport::ShippedAddress(section::kNseSymbolChanges, Date{}),
                 "SM_NAME,SM_KEY_SYMBOL,SM_NEW_SYMBOL,SM_APPLICABLE_FROM\r\n"
                 "\"20 Microns Limited, Vadodara\",20MICRONS,TWENTYMIC,24-mar-2020\r\n"
                 "3i Infotech Limited,3IINFOTECH,THREEI,24-MAR-2020\r\n");
    DayFileRows fri = NseDay(kFri), mon = fri.Next(kMon), tue = mon.Next(kTue);
    tue.Row("20MICRONS")[0] = "TWENTYMIC";
    tue.Row("3IINFOTECH")[0] = "THREEI";
    tue.Row("THREEI")[12] = "INE000Z01010";
    for (const auto* day : {&fri, &mon, &tue}) Serve(*day);
    ASSERT_EQ(Run(kFri), kExitDone) << log;
    ASSERT_EQ(Run(kMon), kExitDone) << log;
    const servertest::Quotes before = servertest::ReadQuotes(db);

    ASSERT_EQ(Run(kTue), kExitDone) << log;
    EXPECT_NE(log.find("Renamed 20MICRONS to TWENTYMIC: 2 quotes carried\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Rename 3IINFOTECH to THREEI not followed: ISIN differs\n"), std::string::npos) << log;
    const servertest::Quotes quotes = servertest::ReadQuotes(db);
    for (const Date d : {kFri, kMon}) {
        EXPECT_EQ(quotes.at({"TWENTYMIC", Iso(d)}), before.at({"20MICRONS", Iso(d)}));
        EXPECT_EQ(quotes.at({"20MICRONS", Iso(d)}), before.at({"20MICRONS", Iso(d)}));  // the old symbol keeps its own
        EXPECT_FALSE(quotes.contains({"THREEI", Iso(d)}));
    }
    EXPECT_TRUE(quotes.contains({"TWENTYMIC", Iso(kTue)}));

    // The next run does nothing more with either.
    Serve(tue.Next(kWed));
    ASSERT_EQ(Run(kWed), kExitDone) << log;
    EXPECT_EQ(log, std::string("25-03-2020....Completed\n") + kClosing);
    const servertest::Quotes after = servertest::ReadQuotes(db);
    for (const auto& [key, values] : quotes) EXPECT_EQ(after.at(key), values) << key.first << " " << key.second;
    std::ostringstream report;
    RunLedgerReport({Exchange::NSE, kFri, kWed}, t.services, report);
    EXPECT_NE(report.str().find("Renamed 20MICRONS to TWENTYMIC on 24-03-2020  2 quotes carried\n"), std::string::npos)
        << report.str();
    EXPECT_NE(report.str().find("Renamed 3IINFOTECH to THREEI on 24-03-2020  not followed: ISIN differs\n"),
              std::string::npos)
        << report.str();
}

// A demerger's text carries no ratio: the previous close gives it. The prices before it are adjusted
// by it; the volume is not.
TEST_F(HistoryRun, ADemergerAdjustsThePricesByTheExchangesRatio) {
    t.settings.SetAdjustHistory(true);
    ServeActions(Action("ZEEL", "Demerger", "24-Mar-2020"));
    DayFileRows fri = NseDay(kFri), mon = fri.Next(kMon), tue = mon.Next(kTue);
    tue.Overnight("ZEEL", 1.25);  // the previous close 0.8 of the close
    for (const auto* day : {&fri, &mon, &tue}) Serve(*day);
    ASSERT_EQ(Run(kFri), kExitDone) << log;
    ASSERT_EQ(Run(kMon), kExitDone) << log;
    const servertest::Quotes raw = servertest::ReadQuotes(db);

    ASSERT_EQ(Run(kTue), kExitDone) << log;
    EXPECT_NE(log.find("Adjusted ZEEL prices by 1.25 (Demerger, exchange's previous close)\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Check "), std::string::npos) << log;
    const servertest::Quotes quotes = servertest::ReadQuotes(db);
    for (const Date d : {kFri, kMon}) {
        EXPECT_EQ(quotes.at({"ZEEL", Iso(d)}), Scaled(raw.at({"ZEEL", Iso(d)}), 1.25, 1)) << Iso(d);
        EXPECT_EQ(quotes.at({"ITC", Iso(d)}), raw.at({"ITC", Iso(d)}));
    }
    const auto adjustments = OpenLedger()->Adjustments(Exchange::NSE).value();
    ASSERT_EQ(adjustments.size(), 1u);
    EXPECT_EQ(adjustments[0].reason, AdjustmentReason::Demerger);
    EXPECT_DOUBLE_EQ(adjustments[0].factor, 1.25);
}

// An announced split the previous close does not show is not applied, and said; the session whose
// previous close shows it is the ex-date.
TEST_F(HistoryRun, AnAnnouncedSplitTheExchangeContradictsWaitsForTheSessionThatShowsIt) {
    t.settings.SetAdjustHistory(true);
    const std::string split = "Face Value Split (Sub-Division) - From Rs 10/- Per Share To Rs 5/- Per Share";
    ServeActions(Action("INFY", split, "24-Mar-2020"));
    DayFileRows mon = NseDay(kMon), tue = mon.Next(kTue), wed = tue.Next(kWed);
    wed.Overnight("INFY", 2);
    for (const auto* day : {&mon, &tue, &wed}) Serve(*day);
    ASSERT_EQ(Run(kMon), kExitDone) << log;
    const servertest::Quotes raw = servertest::ReadQuotes(db);
    ASSERT_EQ(Run(kTue), kExitDone) << log;
    EXPECT_NE(log.find("Check INFY: announced " + split + ", the exchange's previous close shows x1\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Adjusted"), std::string::npos) << log;
    EXPECT_EQ(servertest::ReadQuotes(db).at({"INFY", Iso(kMon)}), raw.at({"INFY", Iso(kMon)}));

    ASSERT_EQ(Run(kWed), kExitDone) << log;
    EXPECT_NE(log.find("Adjusted INFY before 25-03-2020 (x2): " + split +
                       " (the exchange's previous close shows it from this session)\n"),
              std::string::npos)
        << log;
    const servertest::Quotes quotes = servertest::ReadQuotes(db);
    EXPECT_EQ(quotes.at({"INFY", Iso(kMon)}), Scaled(raw.at({"INFY", Iso(kMon)}), 2, 2));
    EXPECT_EQ(quotes.at({"INFY", Iso(kTue)}), Scaled(raw.at({"INFY", Iso(kMon)}), 2, 2));
}

// No action listed (the month's list fetched): a factor only a bonus gives, 2, adjusts prices and
// volume; a factor a 1:10 bonus would give (below 1.25) and a rights issue's are only named.
TEST_F(HistoryRun, AFactorOnlyABonusGivesAdjustsWithoutAnnouncementOthersAreNamed) {
    t.settings.SetAdjustHistory(true);
    ServeActions(Action("ITC", "Dividend - Rs 5.5 Per Share", "24-Mar-2020"));
    DayFileRows mon = NseDay(kMon), tue = mon.Next(kTue);
    tue.Overnight("NIFTYBEES", 2);
    tue.Overnight("GOLDBEES", 1.1);
    tue.Overnight("BANKBEES", 1.05);
    for (const auto* day : {&mon, &tue}) Serve(*day);
    ASSERT_EQ(Run(kMon), kExitDone) << log;
    const servertest::Quotes raw = servertest::ReadQuotes(db);
    ASSERT_EQ(Run(kTue), kExitDone) << log;
    EXPECT_NE(log.find("Adjusted NIFTYBEES by 2 (exchange's previous close)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Check GOLDBEES: the exchange's previous close shows x1.1 on 24-03-2020, no action listed\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Check BANKBEES: the exchange's previous close shows x1.05 on 24-03-2020, no action listed\n"),
              std::string::npos)
        << log;
    const servertest::Quotes quotes = servertest::ReadQuotes(db);
    EXPECT_EQ(quotes.at({"NIFTYBEES", Iso(kMon)}), Scaled(raw.at({"NIFTYBEES", Iso(kMon)}), 2, 2));
    for (const char* symbol : {"GOLDBEES", "BANKBEES"})
        EXPECT_EQ(quotes.at({symbol, Iso(kMon)}), raw.at({symbol, Iso(kMon)})) << symbol;
    const auto adjustments = OpenLedger()->Adjustments(Exchange::NSE).value();
    ASSERT_EQ(adjustments.size(), 1u);
    EXPECT_EQ(adjustments[0].reason, AdjustmentReason::Witnessed);
}

// A file whose rows do not come by symbol is judged row by row: the same adjustment, once.
TEST_F(HistoryRun, RowsNotBySymbolAreJudgedAlike) {
    t.settings.SetAdjustHistory(true);
    ServeActions("");
    DayFileRows mon = NseDay(kMon), tue = mon.Next(kTue);
    tue.Overnight("NIFTYBEES", 2);
    tue.Reverse();
    for (const auto* day : {&mon, &tue}) Serve(*day);
    ASSERT_EQ(Run(kMon), kExitDone) << log;
    ASSERT_EQ(Run(kTue), kExitDone) << log;
    EXPECT_NE(log.find("Adjusted NIFTYBEES by 2 (exchange's previous close)\n"), std::string::npos) << log;
    EXPECT_EQ(OpenLedger()->Adjustments(Exchange::NSE)->size(), 1u);
}

// BSE has no list the program can read: the previous close alone gives its history an adjustment.
TEST_F(HistoryRun, ABseBonusIsAdjustedByThePreviousCloseAlone) {
    t.settings.SetAdjustHistory(true);
    t.settings.SetDefaultExchange(Exchange::BSE);
    const Date mon = MakeDate(2019, 7, 8), tue = MakeDate(2019, 7, 9);
    DayFileRows first(DayFileRows::Bse, "bse_eq/EQ080719.CSV", mon), next = first.Next(tue);
    next.Overnight("500002", 2);
    Serve(first, Exchange::BSE);
    Serve(next, Exchange::BSE);
    ASSERT_EQ(Run(mon, "AUTO BSE EODONLY"), kExitDone) << log;
    const servertest::Quotes raw = servertest::ReadQuotes(db);
    ASSERT_EQ(Run(tue, "AUTO BSE EODONLY"), kExitDone) << log;
    EXPECT_EQ(log, std::string("09-07-2019....Completed\n") + kClosing +
                       "Adjusted ABB LTD.     by 2 (exchange's previous close)\n");
    const servertest::Quotes quotes = servertest::ReadQuotes(db);
    for (const auto& [key, values] : quotes) {
        if (key.second != "2019-07-08" || key.first.rfind("ABB LTD.", 0) != 0) continue;
        EXPECT_EQ(values, Scaled(raw.at(key), 2, 2));
        return;
    }
    ADD_FAILURE() << "no quote of ABB LTD. on 08-07-2019";
}

// The day file of the previous session asked for again: republished with one close changed, it is
// converted and imported again; the same CSV in another archive, or a reply that it is not modified,
// changes nothing and says nothing.
TEST_F(HistoryRun, APreviousSessionRepublishedIsImportedAgain) {
    DayFileRows mon = NseDay(kMon), tue = mon.Next(kTue), wed = tue.Next(kWed), thu = wed.Next(kThu);
    Serve(mon, Exchange::NSE, "\"m1\"");
    ASSERT_EQ(Run(kMon), kExitDone) << log;

    DayFileRows republished = mon;
    republished.Row("ITC")[5] = "155.1";
    Serve(republished, Exchange::NSE, "\"m2\"");
    Serve(tue, Exchange::NSE, "\"t1\"");
    server.ClearRequests();
    ASSERT_EQ(Run(kTue), kExitDone) << log;
    EXPECT_EQ(log, std::string("23-03-2020....Republished: 1 quotes changed\n24-03-2020....Completed\n") + kClosing);
    const std::string monAddress = testsupport::DayFileAddress(Exchange::NSE, kMon);
    for (const auto& seen : server.Requests())
        if (seen.target == testsupport::LoopbackServer::Target(monAddress)) EXPECT_EQ(seen.ifNoneMatch, "\"m1\"");
    EXPECT_NE(testsupport::ReadFile(fs::path(Data()) / "20200323.txt").find("\r\nITC,23-MAR-2020,158,162,149.2,155.1,"),
              std::string::npos);
    EXPECT_EQ(servertest::ReadQuotes(db).at({"ITC", Iso(kMon)})[3], 155.1);

    // Tuesday's CSV again in another archive: nothing.
    const std::string tueImport = testsupport::ReadFile(fs::path(Data()) / "20200324.txt");
    Serve(tue, Exchange::NSE, "\"t2\"", 1584000000);
    Serve(wed, Exchange::NSE, "\"w1\"");
    ASSERT_EQ(Run(kWed), kExitDone) << log;
    EXPECT_EQ(log, std::string("25-03-2020....Completed\n") + kClosing);
    EXPECT_EQ(testsupport::ReadFile(fs::path(Data()) / "20200324.txt"), tueImport);

    // Wednesday's not modified since: the server says so, and nothing comes.
    Serve(thu);
    server.ClearRequests();
    ASSERT_EQ(Run(kThu), kExitDone) << log;
    EXPECT_EQ(log, std::string("26-03-2020....Completed\n") + kClosing);
    const std::string wedTarget = testsupport::LoopbackServer::Target(testsupport::DayFileAddress(Exchange::NSE, kWed));
    int asked = 0;
    for (const auto& seen : server.Requests())
        if (seen.target == wedTarget) {
            ++asked;
            EXPECT_EQ(seen.ifNoneMatch, "\"w1\"");
        }
    EXPECT_EQ(asked, 1);  // one request
}

// A symbol traded in several series is compared series by series: BASF's block-deal row (BL) and its
// ordinary row (EQ) each with its own close.
TEST(PreviousCloseSeries, EachSeriesOfASymbolIsComparedWithItsOwn) {
    testsupport::TempDir dir;
    testsupport::LoopbackServer server;
    server.UseAsMirror();
    auto opened = Ledger::Open((dir / "ledger.db").string());
    ASSERT_TRUE(opened) << opened.error();
    Ledger& ledger = **opened;
    DayFileRows mon = NseDay(kMon), tue = mon.Next(kTue);
    // The real file: BASF EQ closed at 1053.15; its BL row's previous close is of an older session.
    ASSERT_EQ(mon.Row("BASF", "EQ")[5], "1053.15");
    ASSERT_EQ(mon.Row("BASF", "BL")[7], "239.15");
    for (const auto* day : {&mon, &tue})
        server.Serve(
            testsupport::DayFileAddress(Exchange::NSE, day->Day()),
            testsupport::ZipBytes({{"cm" + FormatDate(day->Day(), "ddmmmyyyy", true) + "bhav.csv", day->Text()}}));
    server.Serve("https://www.nseindia.com/", "<html>home</html>");
    server.Serve(testsupport::CorporateActionsAddress(MakeDate(2020, 3, 1), MakeDate(2020, 3, 31)), "[]");

    LogLines lines;
    const RunEvents events{&lines};
    StopToken stop;
    ClockWatchdog watchdog(stop, std::chrono::milliseconds(60000));
    ArchivePasswords passwords([] { return std::string(); });
    DownloadRequest request;
    request.exchange = Exchange::NSE;
    request.dataFolder = (dir / "NSEFiles").string();
    fs::create_directories(request.dataFolder);
    request.programFolder = dir.str();
    testsupport::InstallShippedSources(dir.path());
    request.option = kEodOnly;
    request.indexStep = false;
    request.convert.filterAll = true;  // the BL rows imported too
    request.adjustHistory = true;
    for (const Date d : {kMon, kTue}) {
        request.from = request.to = d;
        RunSinks sinks{events, watchdog, watchdog, stop, passwords, [d] { return d; }};
        ASSERT_TRUE(RunDownload(request, sinks, &ledger).Succeeded()) << lines.Text();
    }
    EXPECT_EQ(lines.Text(),
              "23-03-2020....Completed\r\n*** Use Export2AmiBroker Option to Export Downloaded Data\r\n"
              "24-03-2020....Completed\r\n*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    EXPECT_TRUE(ledger.Verdicts(Exchange::NSE)->empty());
    std::map<std::string, double> basf;
    for (const KeptClose& c : ledger.Closes(Exchange::NSE).value())
        if (c.symbol == "BASF") {
            basf[c.series] = c.close;
            EXPECT_EQ(c.session, kTue);
            EXPECT_EQ(c.isin, "INE373A01013");
        }
    EXPECT_EQ(basf, (std::map<std::string, double>{{"BL", 1125.35}, {"EQ", 1053.15}}));
}

}  // namespace
