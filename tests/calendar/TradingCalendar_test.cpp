// The exchanges' holiday lists as a calendar: the list read or refused, how long a kept list is good
// for, and each year's list asked for once.
#include "calendar/TradingCalendar.h"

#include <gtest/gtest.h>

#include <chrono>

#include "base/Exchanges.h"
#include "support/CaseName.h"
#include "support/HolidayList.h"
#include "support/TempDir.h"

using namespace ledrovo;
using testsupport::HolidayListReply;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;
namespace {

struct ListCase {
    const char* name;
    std::string text;
    bool parses;
    std::vector<Date> cm;  // the CM holidays read
};

class HolidayListParse : public ::testing::TestWithParam<ListCase> {};

}  // namespace

TEST_P(HolidayListParse, ReadsOrRefuses) {
    const auto& c = GetParam();
    const auto list = ParseHolidayList(c.text, 2024);
    ASSERT_EQ(list.ok(), c.parses) << (list ? "" : list.error());
    if (!list) {
        EXPECT_FALSE(list.error().empty());
        return;
    }
    const std::set<Date> cm(c.cm.begin(), c.cm.end());
    EXPECT_EQ(list->at("CM"), cm);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HolidayListParse,
    ::testing::Values(
        ListCase{"segments",
                 "{\"CM\":[{\"tradingDate\":\"26-Jan-2024\",\"weekDay\":\"Friday\",\"description\":\"Republic "
                 "Day\",\"Sr_no\":1},{\"tradingDate\":\"08-MAR-2024\",\"Sr_no\":2,\"morning_session\":null}],"
                 "\"FO\":[{\"tradingDate\":\"26-Jan-2024\"}],\"CBM\":[],\"status\":\"ok\"}",
                 true,
                 {MakeDate(2024, 1, 26), MakeDate(2024, 3, 8)}},
        ListCase{"aYearWithoutHolidays", "{\"CM\":[],\"FO\":[]}", true, {}},
        ListCase{"page", "<!DOCTYPE html><html><body>Access Denied</body></html>", false, {}},
        ListCase{"empty", "", false, {}}, ListCase{"cutShort", "{\"CM\":[{\"tradingDate\":\"26-Jan-2024\"}", false, {}},
        ListCase{"notAnObject", "[{\"tradingDate\":\"26-Jan-2024\"}]", false, {}},
        ListCase{"noEquityOrDerivatives", "{\"CD\":[{\"tradingDate\":\"26-Jan-2024\"}]}", false, {}},
        ListCase{"entryWithoutDate", "{\"CM\":[{\"description\":\"Republic Day\"}]}", false, {}},
        ListCase{"dateThatIsNone", "{\"CM\":[{\"tradingDate\":\"30-Feb-2024\"}]}", false, {}},
        ListCase{"dateInAnotherForm", "{\"CM\":[{\"tradingDate\":\"2024-01-26\"}]}", false, {}},
        // The current year's list answered for another year.
        ListCase{"anotherYear", "{\"CM\":[{\"tradingDate\":\"26-Jan-2023\"}],\"FO\":[]}", false, {}}),
    ledrovo::test::ByName());

namespace {

void Touch(const fs::path& file, Date written) {
    fs::last_write_time(file,
                        std::chrono::file_clock::from_sys(std::chrono::sys_seconds{written + std::chrono::hours(12)}));
}

struct FreshCase {
    const char* name;
    int year;
    Date written, today;
    bool fresh;
};

class HolidayListAge : public ::testing::TestWithParam<FreshCase> {};

}  // namespace

TEST_P(HolidayListAge, ByTheDayTheListWasWritten) {
    const auto& c = GetParam();
    TempDir dir;
    const fs::path file = HolidayFilePath(dir.str(), c.year);
    WriteFile(file, "{}");
    Touch(file, c.written);
    EXPECT_EQ(HolidayListFresh(file, c.year, c.today), c.fresh);
}

INSTANTIATE_TEST_SUITE_P(
    Ages, HolidayListAge,
    ::testing::Values(FreshCase{"pastYearWrittenAfterItEnded", 2023, MakeDate(2024, 1, 1), MakeDate(2030, 6, 1), true},
                      // Holidays declared late in a year reach a list written during it only by a new request.
                      FreshCase{"pastYearWrittenDuringIt", 2023, MakeDate(2023, 12, 20), MakeDate(2024, 1, 20), false},
                      FreshCase{"currentYearAWeekOld", 2024, MakeDate(2024, 1, 13), MakeDate(2024, 1, 20), true},
                      FreshCase{"currentYearEightDaysOld", 2024, MakeDate(2024, 1, 12), MakeDate(2024, 1, 20), false}),
    ledrovo::test::ByName());

TEST(HolidayListAge, NoFileIsNotFresh) {
    TempDir dir;
    EXPECT_FALSE(HolidayListFresh(HolidayFilePath(dir.str(), 2024), 2024, MakeDate(2024, 1, 20)));
}

namespace {
// A calendar whose fetch answers with a scripted reply (none: nothing came) and counts its calls.
struct ScriptedFetch {
    std::optional<std::string> reply;
    std::vector<int> years;
    TradingCalendar::Fetch Fn() {
        return [this](int year, const std::string& file) -> Result<> {
            years.push_back(year);
            if (!reply) return Fail("nothing came");
            WriteFile(file, *reply);
            return Ok();
        };
    }
};

const Date kRepublicDay = MakeDate(2024, 1, 26);  // a Friday
const Date kToday = MakeDate(2024, 1, 20);
}  // namespace

TEST(TradingCalendar, EachYearAskedOnceThenKept) {
    TempDir dir;
    ScriptedFetch fetch{HolidayListReply({"26-Jan-2024"}, {"26-Jan-2024", "22-Jan-2024"}), {}};
    TradingCalendar nse(dir.str(), Exchange::NSE, kToday, fetch.Fn());
    EXPECT_TRUE(nse.IsHoliday(kRepublicDay));
    EXPECT_FALSE(nse.IsHoliday(MakeDate(2024, 1, 22)));  // listed for derivatives only
    EXPECT_FALSE(nse.IsHoliday(MakeDate(2024, 1, 25)));
    EXPECT_EQ(fetch.years, std::vector<int>{2024});
    EXPECT_EQ(ReadFile(HolidayFilePath(dir.str(), 2024)), *fetch.reply);

    // The next run reads the stored list; F&O reads its own segment of it.
    fetch.reply.reset();
    TradingCalendar fo(dir.str(), Exchange::FO, kToday, fetch.Fn());
    EXPECT_TRUE(fo.IsHoliday(MakeDate(2024, 1, 22)));
    TradingCalendar bse(dir.str(), Exchange::BSE, kToday, fetch.Fn());
    EXPECT_TRUE(bse.IsHoliday(kRepublicDay));
    EXPECT_EQ(fetch.years, std::vector<int>{2024});
    // No list before the exchange's first, none for an exchange without one.
    EXPECT_FALSE(bse.IsHoliday(MakeDate(2010, 1, 26)));
    TradingCalendar mcx(dir.str(), Exchange::MCX, kToday, fetch.Fn());
    EXPECT_FALSE(mcx.IsHoliday(kRepublicDay));
    EXPECT_EQ(fetch.years, std::vector<int>{2024});
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A list that cannot be had or does not parse changes nothing: the stored one, however old, serves;
// without one there are no holidays.
TEST(TradingCalendar, NoNewListChangesNothing) {
    const std::string stored = HolidayListReply({"26-Jan-2024"});
    for (const std::optional<std::string>& reply :
         {std::optional<std::string>{}, std::optional<std::string>{"<html>Access Denied</html>"},
          std::optional<std::string>{""}, std::optional<std::string>{HolidayListReply({"26-Jan-2023"})}}) {
        const std::string shown = reply ? "reply " + *reply : "no reply";
        TempDir dir;
        ScriptedFetch fetch{reply, {}};
        EXPECT_FALSE(TradingCalendar(dir.str(), Exchange::NSE, kToday, fetch.Fn()).IsHoliday(kRepublicDay)) << shown;
        EXPECT_TRUE(fs::is_empty(dir.path())) << shown;

        const fs::path file = HolidayFilePath(dir.str(), 2024);
        WriteFile(file, stored);
        Touch(file, MakeDate(2024, 1, 2));  // stale
        EXPECT_TRUE(TradingCalendar(dir.str(), Exchange::NSE, kToday, fetch.Fn()).IsHoliday(kRepublicDay)) << shown;
        EXPECT_EQ(fetch.years, (std::vector<int>{2024, 2024})) << shown;
        EXPECT_EQ(ReadFile(file), stored) << shown;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << shown;
    }
}

TEST(TradingCalendar, StaleListReplacedByTheNewOne) {
    TempDir dir;
    const fs::path file = HolidayFilePath(dir.str(), 2024);
    WriteFile(file, HolidayListReply({"26-Jan-2024"}));
    Touch(file, MakeDate(2024, 1, 2));
    // The new list knows a holiday declared since.
    ScriptedFetch fetch{HolidayListReply({"22-Jan-2024", "26-Jan-2024"}), {}};
    EXPECT_TRUE(TradingCalendar(dir.str(), Exchange::NSE, kToday, fetch.Fn()).IsHoliday(MakeDate(2024, 1, 22)));
    EXPECT_EQ(ReadFile(file), *fetch.reply);
}
