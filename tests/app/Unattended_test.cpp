// The unattended run: the command line becomes a request, the run reports through plain sinks, and
// no window toolkit or form takes part (this test links none).
#include "app/Unattended.h"

#include <gtest/gtest.h>

#include "adjust/SymbolChanges.h"
#include "app/Startup.h"
#include "calendar/TradingCalendar.h"
#include "ledger/Ledger.h"
#include "support/HolidayList.h"
#include "support/LedgerFiles.h"
#include "support/LoopbackServer.h"
#include "support/ShippedAddresses.h"
#include "support/TestServices.h"
#include "support/Zip.h"

using namespace ledrovo;
namespace fs = std::filesystem;

namespace {

class UnattendedTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.UseAsMirror();
        // The exchange's list of symbol changes, which every NSE run keeps fresh.
        server.Serve(testsupport::ShippedAddress(section::kNseSymbolChanges, Date{}), testsupport::SymbolChangeList());
        Startup(t.services);
        t.settings.SetDefaultExchange(Exchange::NSE);
    }
    int Run(const std::string& args) { return RunUnattended(ParseCommandLine(args), t.services); }
    std::string DataFolder(Exchange exchange) const { return DataFolderPath(t.services.folders.dataRoot, exchange); }

    // Today is day, 18:45 by a clock that waits at once; the run tries every 10 minutes until 19:00.
    void WaitFrom(Date day) {
        t.services.today = [day] { return day; };
        now = std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::sys_days(day)) + std::chrono::hours(18) +
              std::chrono::minutes(45);
        t.services.clock = {[this] { return std::chrono::floor<std::chrono::seconds>(now); },
                            [this](std::chrono::milliseconds d) { now += d; }};
        ASSERT_TRUE(t.settings.Write("RetryInterval", "600"));
        ASSERT_TRUE(t.settings.Write("RetryUntil", "19:00"));
    }

    testsupport::TestServices t;
    testsupport::LoopbackServer server;
    std::chrono::sys_time<std::chrono::milliseconds> now;
};

// The request is built from the command line and the settings alone, and compares by value.
TEST_F(UnattendedTest, RequestsFromTheCommandLineAndTheSettings) {
    t.settings.SetSwapBseCode(true);
    t.settings.SetOptionData(true);
    ASSERT_TRUE(t.settings.SetIndexAlias("^BSESN", "SENSEX"));
    t.settings.SetDatabaseFolder(Exchange::BSE, "/db/bse");
    ASSERT_TRUE(t.settings.Write("RetryInterval", "600"));
    ASSERT_TRUE(t.settings.Write("RetryUntil", "22:15"));
    const Date today = t.services.today();

    DownloadRequest bse;
    bse.exchange = Exchange::BSE;
    bse.dataFolder = DataFolder(Exchange::BSE);
    bse.programFolder = t.program.str();
    bse.from = bse.to = today;
    bse.option = kIndicesOnly;
    bse.convert.codeAsSymbol = true;
    bse.convert.optionData = true;
    bse.indices = {{"^BSESN", true, "SENSEX"}};
    bse.unattended = true;
    bse.waitForToday = true;
    bse.retryInterval = std::chrono::seconds(600);
    bse.retryUntil = std::chrono::minutes(22 * 60 + 15);
    const CommandLine cl = ParseCommandLine("AUTO BSE INDICESONLY");
    const UnattendedDownload asked = UnattendedDownloadRequest(cl, t.settings, t.services.folders, today, today);
    EXPECT_EQ(asked.request, bse);
    EXPECT_TRUE(asked.notes.empty());

    ExportRequest exportBse{Exchange::BSE, "/db/bse", DataFolder(Exchange::BSE), t.program.str(), today, today, false,
                            true,          true};
    EXPECT_EQ(UnattendedExportRequest(cl, t.settings, t.services.folders, today, today), exportBse);

    // NSE with nothing selected: the index step stays silent; export only imports both kinds.
    DownloadRequest nse =
        UnattendedDownloadRequest(ParseCommandLine("AUTO NSE"), t.settings, t.services.folders, today, today).request;
    EXPECT_FALSE(nse.indexStep);
    // The eight entries left of the nine, then every name of the exchange's closing file.
    EXPECT_EQ(nse.indices.size(), 172u);
    const ExportRequest exportOnly =
        UnattendedExportRequest(ParseCommandLine("AUTO NSE EXPORTONLY"), t.settings, t.services.folders, today, today);
    EXPECT_TRUE(exportOnly.dailyFiles && exportOnly.indexFile);
}

TEST_F(UnattendedTest, ADayFetchedConvertedAndLogged) {
    const std::string archive =
        testsupport::ReadFile(fs::path(LEDROVO_REALDATA_DIR) / "nse_cm_legacy/cm01JAN2016bhav.csv.zip");
    server.Serve("https://nsearchives.nseindia.com/content/historical/EQUITIES/2016/JAN/cm01JAN2016bhav.csv.zip",
                 archive);
    t.services.today = [] { return MakeDate(2016, 1, 1); };
    EXPECT_EQ(Run("AUTO NSE EODONLY DOWNLOADONLY"), 0);
    EXPECT_EQ(t.out.str(), "01-01-2016....Completed\n*** Use Export2AmiBroker Option to Export Downloaded Data\n");
    EXPECT_TRUE(fs::exists(DataFolder(Exchange::NSE) + "/20160101.txt"));
    EXPECT_EQ(t.prompts.Count("msg"), 0);
}

// Nothing is silent: a missing day names its reason, and a weekend says it is one.
TEST_F(UnattendedTest, AMissingDayFailsTheRunAndAWeekendSaysSo) {
    EXPECT_EQ(Run("AUTO NSE EODONLY DOWNLOADONLY"), 1);  // Monday 7 March 2011, at neither source
    EXPECT_EQ(t.out.str(),
              "07-03-2011....Error! HTTP 404; nse-equity 2: HTTP 404\n"
              "*** Use Export2AmiBroker Option to Export Downloaded Data\n");

    t.out.str("");
    t.services.today = [] { return MakeDate(2011, 3, 6); };  // a Sunday
    EXPECT_EQ(Run("AUTO NSE EODONLY DOWNLOADONLY TODAYONLY"), 0);
    EXPECT_EQ(t.out.str(), "06-03-2011.....Weekday\n*** Use Export2AmiBroker Option to Export Downloaded Data\n");
}

// A wait setting the run cannot read is not silent: the log names it and the default the run uses.
TEST_F(UnattendedTest, AnUnreadableWaitSettingIsLogged) {
    ASSERT_TRUE(t.settings.Write("RetryInterval", "abc"));
    ASSERT_TRUE(t.settings.Write("RetryUntil", "22:15"));
    t.services.today = [] { return MakeDate(2011, 3, 6); };  // a Sunday: nothing to fetch
    EXPECT_EQ(Run("AUTO NSE EODONLY DOWNLOADONLY TODAYONLY"), 0);
    EXPECT_EQ(t.out.str(),
              "RetryInterval \"abc\" is not a number of seconds from 1 to 3600: 900 used\n"
              "06-03-2011.....Weekday\n*** Use Export2AmiBroker Option to Export Downloaded Data\n");
}

// A Sunday nobody announced: the exchange's daily reports show a session today, so today's file is
// fetched without weekends being allowed.
TEST_F(UnattendedTest, AWeekendSessionTheDailyReportsShowIsFetched) {
    const Date sunday = MakeDate(2026, 12, 13);
    t.services.today = [sunday] { return sunday; };
    std::string day = testsupport::ReadFile(fs::path(LEDROVO_REALDATA_DIR) /
                                            "nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv");
    for (size_t p = 0; (p = day.find("2026-08-28", p)) != std::string::npos;) day.replace(p, 10, "2026-12-13");
    server.Serve("https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_20261213_F_0000.csv.zip",
                 testsupport::ZipBytes({{"BhavCopy_NSE_CM_0_0_0_20261213_F_0000.csv", day}}));
    server.Serve("https://www.nseindia.com/", "<html>home</html>");
    server.Serve("https://www.nseindia.com/api/daily-reports?key=CM",
                 R"({"currentDate":"13-Dec-2026","CurrentDay":[{"fileKey":"CM-UDIFF-BHAVCOPY-CSV",)"
                 R"("fileActlName":"BhavCopy_NSE_CM_0_0_0_20261213_F_0000.csv.zip","tradingDate":"13-Dec-2026"}]})");
    EXPECT_EQ(Run("AUTO NSE EODONLY DOWNLOADONLY"), 0);
    EXPECT_EQ(t.out.str(), "13-12-2026....Completed\n*** Use Export2AmiBroker Option to Export Downloaded Data\n");
    EXPECT_TRUE(fs::exists(DataFolder(Exchange::NSE) + "/20261213.txt"));
}

// Today's file not there by RetryUntil: the run waits as the settings say, then ends with the status
// of a late file, which a scheduler tells from a broken run; the ledger keeps why. The next run
// fetches it.
TEST_F(UnattendedTest, TodaysFileLateByTheDeadlineHasItsOwnExitStatus) {
    const Date tuesday = MakeDate(2026, 12, 15);
    WaitFrom(tuesday);

    EXPECT_EQ(Run("AUTO NSE EODONLY DOWNLOADONLY"), kExitLate);
    EXPECT_EQ(
        t.out.str(),
        "15-12-2026....Waiting: HTTP 404, next try at 18:55\n15-12-2026....Waiting: HTTP 404, next try at 19:00\n"
        "15-12-2026....Error! not published by 19:00\n*** Use Export2AmiBroker Option to Export Downloaded Data\n");
    const auto ledger = Ledger::Open(LedgerPath(t.services.folders.dataRoot));
    ASSERT_TRUE(ledger) << ledger.error();
    auto dates = (*ledger)->Dates(Exchange::NSE, tuesday, tuesday).value();
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(dates[0].outcome, DateOutcome::NotPublished);
    EXPECT_EQ(dates[0].reason, "not published by 19:00");

    std::string day = testsupport::ReadFile(fs::path(LEDROVO_REALDATA_DIR) /
                                            "nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv");
    for (size_t p = 0; (p = day.find("2026-08-28", p)) != std::string::npos;) day.replace(p, 10, "2026-12-15");
    server.Serve("https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_20261215_F_0000.csv.zip",
                 testsupport::ZipBytes({{"BhavCopy_NSE_CM_0_0_0_20261215_F_0000.csv", day}}));
    t.out.str("");
    EXPECT_EQ(Run("AUTO NSE EODONLY DOWNLOADONLY"), kExitDone);
    EXPECT_EQ(t.out.str(), "15-12-2026....Completed\n*** Use Export2AmiBroker Option to Export Downloaded Data\n");
}

// Today's file at none of its sources, and the exchange's daily reports, asked each time the first
// source does not have it, do not list it: the run waits as the settings say and asks the site's
// reports service nothing, then ends with the status of a late file.
TEST_F(UnattendedTest, TodaysFileNotInTheDailyReportsIsWaitedForWithoutTheOtherSources) {
    const Date tuesday = MakeDate(2026, 12, 15);
    WaitFrom(tuesday);
    server.Serve(testsupport::kNseHome, "<html>home</html>");
    server.Serve(testsupport::DailyReportsAddress(Exchange::NSE),
                 R"({"currentDate":"15-Dec-2026","CurrentDay":[],"PreviousDay":[]})");

    EXPECT_EQ(Run("AUTO NSE EODONLY DOWNLOADONLY"), kExitLate);
    EXPECT_EQ(
        t.out.str(),
        "15-12-2026....Waiting: not in the exchange's daily reports yet, next try at 18:55\n"
        "15-12-2026....Waiting: not in the exchange's daily reports yet, next try at 19:00\n"
        "15-12-2026....Error! not published by 19:00\n*** Use Export2AmiBroker Option to Export Downloaded Data\n");
    const auto targets = server.Targets();
    const auto asked = [&](const std::string& address) {
        return std::count(targets.begin(), targets.end(), testsupport::LoopbackServer::Target(address));
    };
    EXPECT_EQ(asked(testsupport::DayFileAddress(Exchange::NSE, tuesday)), 3);
    EXPECT_EQ(asked(testsupport::DailyReportsAddress(Exchange::NSE)), 3);
    for (const auto& target : targets) EXPECT_EQ(target.find("/api/reports"), std::string::npos) << target;
}

// The next weekday evening: today's file is published and the holiday list kept from the day before:
// the run asks the site's API nothing (each request of it is one more chance to be refused).
TEST_F(UnattendedTest, TheNextEveningsRunAsksNoApi) {
    const Date wednesday = MakeDate(2026, 12, 16);
    t.services.today = [wednesday] { return wednesday; };
    const fs::path kept = HolidayFilePath(DataFolder(Exchange::NSE), 2026);
    testsupport::WriteFile(kept, testsupport::HolidayListReply({"25-Dec-2026"}));
    fs::last_write_time(kept, std::chrono::file_clock::from_sys(
                                  std::chrono::sys_seconds{std::chrono::sys_days(wednesday) - std::chrono::hours(5)}));
    std::string day = testsupport::ReadFile(fs::path(LEDROVO_REALDATA_DIR) /
                                            "nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv");
    for (size_t p = 0; (p = day.find("2026-08-28", p)) != std::string::npos;) day.replace(p, 10, "2026-12-16");
    server.Serve(testsupport::DayFileAddress(Exchange::NSE, wednesday),
                 testsupport::ZipBytes({{"BhavCopy_NSE_CM_0_0_0_20261216_F_0000.csv", day}}));
    EXPECT_EQ(Run("AUTO NSE EODONLY DOWNLOADONLY"), kExitDone);
    EXPECT_EQ(t.out.str(), "16-12-2026....Completed\n*** Use Export2AmiBroker Option to Export Downloaded Data\n");
    for (const auto& target : server.Targets())
        EXPECT_EQ(target.find("/www.nseindia.com/"), std::string::npos) << target;
    EXPECT_TRUE(server.Asked(testsupport::DeliveryAddress(wednesday)));  // the files' host is asked, as ever
}

// A machine whose ledger was damaged: the run sets it aside, rebuilds it from the kept import files,
// and catches up from the newest of them; every step has its line, and the run succeeds.
TEST_F(UnattendedTest, ADamagedLedgerIsSetAsideAndTheCatchUpGoesOnFromTheKeptFiles) {
    t.services.today = [] { return MakeDate(2016, 1, 1); };
    testsupport::WriteFile(fs::path(DataFolder(Exchange::NSE)) / "20151230.txt", "SYMBOL,DATE\r\n");
    testsupport::MakeDamaged(testsupport::Damage::Truncated, LedgerPath(t.services.folders.dataRoot));
    std::string day = testsupport::ReadFile(fs::path(LEDROVO_REALDATA_DIR) / "nse_cm_legacy/cm01JAN2016bhav.csv");
    server.Serve("https://nsearchives.nseindia.com/content/historical/EQUITIES/2016/JAN/cm01JAN2016bhav.csv.zip",
                 testsupport::ZipBytes({{"cm01JAN2016bhav.csv", day}}));
    for (size_t p = 0; (p = day.find("01-JAN-2016", p)) != std::string::npos;) day.replace(p, 11, "31-DEC-2015");
    server.Serve("https://nsearchives.nseindia.com/content/historical/EQUITIES/2015/DEC/cm31DEC2015bhav.csv.zip",
                 testsupport::ZipBytes({{"cm31DEC2015bhav.csv", day}}));

    EXPECT_EQ(Run("AUTO NSE EODONLY DOWNLOADONLY"), 0);
    const std::string ledger = LedgerPath(t.services.folders.dataRoot);
    EXPECT_EQ(t.out.str(),
              "Ledger damaged: " + ledger +
                  ": database disk image is malformed\n"
                  "Ledger set aside as " +
                  ledger +
                  ".damaged-20160101; a new one is made\n"
                  "Ledger rebuilt: NSE 1 dates completed, 30-12-2015 to 30-12-2015, by the import files kept in " +
                  DataFolder(Exchange::NSE) +
                  "\n"
                  "31-12-2015....Completed\n01-01-2016....Completed\n"
                  "*** Use Export2AmiBroker Option to Export Downloaded Data\n");
    EXPECT_TRUE(fs::exists(ledger + ".damaged-20160101"));
}

// A ledger of a newer program is left alone: the day is fetched, but without the catch-up the run
// cannot know what it missed, and fails.
TEST_F(UnattendedTest, ALedgerThatCannotBeHadFailsTheRun) {
    t.services.today = [] { return MakeDate(2016, 1, 1); };
    const std::string ledger = LedgerPath(t.services.folders.dataRoot);
    testsupport::RunSql(ledger, "PRAGMA user_version = 9;");
    server.Serve("https://nsearchives.nseindia.com/content/historical/EQUITIES/2016/JAN/cm01JAN2016bhav.csv.zip",
                 testsupport::ReadFile(fs::path(LEDROVO_REALDATA_DIR) / "nse_cm_legacy/cm01JAN2016bhav.csv.zip"));
    EXPECT_EQ(Run("AUTO NSE EODONLY DOWNLOADONLY"), 1);
    EXPECT_EQ(t.out.str(), "Ledger not opened: " + ledger +
                               ": a ledger of version 9, newer than this program's version 3: left as it is (a newer "
                               "Ledrovo reads it)\n01-01-2016....Completed\n"
                               "*** Use Export2AmiBroker Option to Export Downloaded Data\n");
}

// Every session since the last completed one, a year back at most: a machine off for seven weeks
// gets all of them. What lies further back is left out and named.
TEST(CatchUp, FromTheDayAfterTheLastCompletedAtMostAYearBack) {
    const Date today = MakeDate(2026, 12, 11);
    EXPECT_EQ(CatchUpRange(std::nullopt, today, false), (CatchUp{today, today}));
    EXPECT_EQ(CatchUpRange(MakeDate(2026, 12, 7), today, false), (CatchUp{MakeDate(2026, 12, 8), today}));
    EXPECT_EQ(CatchUpRange(MakeDate(2026, 12, 7), today, true), (CatchUp{today, today}));  // TODAYONLY
    EXPECT_EQ(CatchUpRange(today, today, false), (CatchUp{today, today}));
    EXPECT_EQ(CatchUpRange(MakeDate(2026, 10, 23), today, false), (CatchUp{MakeDate(2026, 10, 24), today}));
    EXPECT_EQ(CatchUpRange(MakeDate(2025, 12, 10), today, false), (CatchUp{MakeDate(2025, 12, 11), today}));
    EXPECT_EQ(CatchUpRange(MakeDate(2025, 6, 1), today, false),
              (CatchUp{MakeDate(2025, 12, 11), today, std::pair{MakeDate(2025, 6, 2), MakeDate(2025, 12, 10)}}));
    // A year before 29 February is the 28th.
    EXPECT_EQ(CatchUpRange(MakeDate(2027, 2, 27), MakeDate(2028, 2, 29), false).from, MakeDate(2027, 2, 28));
    EXPECT_EQ(CatchUpRange(MakeDate(2026, 1, 1), MakeDate(2028, 2, 29), false).from, MakeDate(2027, 2, 28));
}

// The first start asks for the default exchange as the window would; nobody answers, so the
// default button (No: NSE) is taken and stored. The export then fails without a charting program:
// the error trap as a window shows it, and the reason in the log.
TEST_F(UnattendedTest, FirstStartTakesTheDefaultAnswerAndAFailedExportFailsTheRun) {
    ASSERT_TRUE(t.settings.Write("DefaultExchange", ""));
    EXPECT_EQ(Run("AUTO NSE EXPORTONLY"), 1);
    ASSERT_EQ(t.prompts.Count("msg"), 2);
    EXPECT_EQ(t.prompts.shown[0].title, "Setting : Default data source");
    EXPECT_EQ(t.prompts.shown[0].defaultButton, 1);
    EXPECT_EQ(t.settings.DefaultExchange(), Exchange::NSE);
    EXPECT_EQ(t.prompts.shown[1].text, "Error! in ExportInAmi, please inform support@ledrovo.in with some description");
    EXPECT_EQ(t.out.str(),
              "Export failed: the charting program could not be reached: Class not registered: Broker.Application\n");
}

}  // namespace
