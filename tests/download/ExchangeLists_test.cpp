// The exchange's lists behind its site's API: the holiday list asked for as a browser does (the
// site's page first, whose cookies the list needs), and the daily reports read for today's file.
#include "download/ExchangeLists.h"

#include <gtest/gtest.h>

#include <chrono>

#include "base/Exchanges.h"
#include "calendar/TradingCalendar.h"
#include "download/RunDownload.h"
#include "support/CaseName.h"
#include "support/HolidayList.h"
#include "support/LoopbackServer.h"
#include "support/QuickPacing.h"
#include "support/ShippedAddresses.h"
#include "support/TempDir.h"
#include "transfer/HttpTransfer.h"

using namespace ledrovo;
using testsupport::HolidayListReply;
using testsupport::ReadFile;
using testsupport::Reply;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

namespace {
const Date kRepublicDay = MakeDate(2024, 1, 26);  // a Friday
const Date kToday = MakeDate(2024, 1, 20);
}  // namespace

namespace {
class HolidayFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.UseAsMirror();
        pacing.politeness = testsupport::QuickPoliteness();
    }
    TradingCalendar Calendar() {
        return TradingCalendar(
            dir.str(), Exchange::NSE, kToday,
            HolidayListFetch(site, testsupport::ShippedSources().Section(section::kNseHolidays), kToday));
    }

    struct Watchdog : IWatchdog {
        int armed = 0, disarmed = 0;
        void Arm() override { ++armed; }
        void Disarm() override { ++disarmed; }
    } watchdog;
    TempDir dir;
    testsupport::LoopbackServer server;
    TransferPacing pacing;
    HttpTransfer transfer{pacing};
    StopToken stop;
    WatchedTransfer site{transfer, watchdog, stop};
};
const std::string kHome = "/www.nseindia.com/";
const std::string kList = "/www.nseindia.com/api/holiday-master?type=trading";
}  // namespace

// The list answers only a client that carries the cookies the site's page set, as the exchange's
// does: the page is asked first, once, and its cookies go with every list request.
TEST_F(HolidayFetchTest, ListAskedWithTheCookiesOfTheSitesPage) {
    server.Serve(testsupport::kNseHome, {Reply{200, "<html>home</html>", "nsit=abc123; Path=/"}});
    server.Serve(testsupport::HolidayAddress(2024, kToday),
                 {Reply{200, HolidayListReply({"26-Jan-2024"}), "", "nsit=abc123"}});
    server.Serve(testsupport::HolidayAddress(2023, kToday),
                 {Reply{200, HolidayListReply({"07-Apr-2023"}), "", "nsit=abc123"}});
    auto calendar = Calendar();
    EXPECT_TRUE(calendar.IsHoliday(kRepublicDay));
    EXPECT_TRUE(calendar.IsHoliday(MakeDate(2023, 4, 7)));
    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].target, kHome);
    EXPECT_EQ(seen[1].target, kList);
    EXPECT_EQ(seen[2].target, kList + "&year=2023");
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(seen[i].cookie, "nsit=abc123");
        EXPECT_EQ(seen[i].referer, "https://www.nseindia.com/");
        EXPECT_NE(seen[i].userAgent.find("Mozilla/5.0"), std::string::npos);
    }
    // The home page is visited within the first list's transfer.
    EXPECT_EQ(watchdog.armed, 2);
    EXPECT_EQ(watchdog.disarmed, 2);
    EXPECT_TRUE(fs::exists(HolidayFilePath(dir.str(), 2023)));
    EXPECT_TRUE(fs::exists(HolidayFilePath(dir.str(), 2024)));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);  // nothing else
}

// Without the page's cookies the list is refused: no holidays, nothing stored. (The mirror proves the
// cookie step above.)
TEST_F(HolidayFetchTest, PageWithoutCookiesGetsNoList) {
    server.Serve(testsupport::kNseHome, "<html>home</html>");
    server.Serve(testsupport::HolidayAddress(2024, kToday),
                 {Reply{200, HolidayListReply({"26-Jan-2024"}), "", "nsit=abc123"}});
    EXPECT_FALSE(Calendar().IsHoliday(kRepublicDay));
    // Refused (401): the page is visited once more for fresh cookies and the list asked once more.
    EXPECT_EQ(server.Targets(), (std::vector<std::string>{kHome, kList, kHome, kList}));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(HolidayFetchTest, StopAsksNothing) {
    stop.RequestStop();
    EXPECT_FALSE(Calendar().IsHoliday(kRepublicDay));
    EXPECT_TRUE(server.Targets().empty());
}

struct ReportCase {
    const char* name;
    std::string reply;
    const char* fileKey;
    Date day;
    Listing expected;
};

class DailyReports : public ::testing::TestWithParam<ReportCase> {};

// What the list says of a day's file: listed with its address, not yet (the list is today's), no
// session (the list is of another day), or no longer listed for an earlier day.
TEST_P(DailyReports, TellWhetherAndWhereADaysFileIsOut) {
    const auto& c = GetParam();
    EXPECT_EQ(ReadDailyReports(c.reply, c.fileKey, c.day, MakeDate(2026, 9, 8)), c.expected);
}

const std::string kCmFile =
    R"({"fileKey":"CM-UDIFF-BHAVCOPY-CSV","fileActlName":"BhavCopy_NSE_CM_0_0_0_20260908_F_0000.csv.zip",)"
    R"("filePath":"https://nsearchives.nseindia.com/content/cm/","tradingDate":"08-Sep-2026"})";
const std::string kCmYesterday =
    R"({"fileKey":"CM-UDIFF-BHAVCOPY-CSV","fileActlName":"BhavCopy_NSE_CM_0_0_0_20260907_F_0000.csv.zip",)"
    R"("filePath":"https://nsearchives.nseindia.com/content/cm","tradingDate":"07-Sep-2026"})";
constexpr char kCmKey[] = "CM-UDIFF-BHAVCOPY-CSV";
const Date kSep8 = MakeDate(2026, 9, 8), kSep7 = MakeDate(2026, 9, 7);
using S = Listing::State;

INSTANTIATE_TEST_SUITE_P(
    Replies, DailyReports,
    ::testing::Values(
        ReportCase{
            "published",
            R"({"currentDate":"08-Sep-2026","CurrentDay":[)" + kCmFile + "]}",
            kCmKey,
            kSep8,
            {S::Listed, "https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_20260908_F_0000.csv.zip"}},
        ReportCase{"foNotYet",
                   R"({"currentDate":"08-Sep-2026","CurrentDay":[)" + kCmFile + "]}",
                   "FO-UDIFF-BHAVCOPY-CSV",
                   kSep8,
                   {S::NotYet, ""}},
        ReportCase{"emptyLists",
                   R"({"currentDate":"08-Sep-2026","CurrentDay":[],"PreviousDay":[]})",
                   kCmKey,
                   kSep8,
                   {S::NotYet, ""}},
        ReportCase{"yesterdaysFileIsNotTodays",
                   R"({"currentDate":"08-Sep-2026","CurrentDay":[)" + kCmYesterday + "]}",
                   kCmKey,
                   kSep8,
                   {S::NotYet, ""}},
        // The day before, from the previous day's list; the path's last slash supplied.
        ReportCase{
            "yesterdayFromThePreviousDay",
            R"({"currentDate":"08-Sep-2026","CurrentDay":[)" + kCmFile + R"(],"PreviousDay":[)" + kCmYesterday + "]}",
            kCmKey,
            kSep7,
            {S::Listed, "https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_20260907_F_0000.csv.zip"}},
        ReportCase{"earlierDayNoLongerListed",
                   R"({"currentDate":"08-Sep-2026","CurrentDay":[)" + kCmFile + "]}",
                   kCmKey,
                   MakeDate(2026, 9, 1),
                   {S::NotListed, ""}},
        ReportCase{"noSessionToday",
                   R"({"currentDate":"07-Sep-2026","CurrentDay":[)" + kCmYesterday + "]}",
                   kCmKey,
                   kSep8,
                   {S::NoSession, ""}},
        ReportCase{"tradedTodayAsked", R"({"currentDate":"08-Sep-2026","CurrentDay":[]})", "", kSep8, {S::NotYet, ""}},
        ReportCase{"aPage", "<html>Access Denied</html>", kCmKey, kSep8, {S::Unknown, ""}},
        ReportCase{"noDate", R"({"CurrentDay":[]})", kCmKey, kSep8, {S::Unknown, ""}}),
    ledrovo::test::ByName());
