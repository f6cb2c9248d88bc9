// Which days are trading sessions: announced sessions on weekends and listed holidays, the Diwali
// evening named on the holiday list, and the exchange's word on today's weekend.
#include "calendar/Sessions.h"

#include <gtest/gtest.h>

#include "base/Exchanges.h"
#include "calendar/TradingCalendar.h"
#include "support/CaseName.h"
#include "support/HolidayList.h"
#include "support/TempDir.h"

using namespace ledrovo;

TEST(Sessions, AnnouncedWeekendSessionsAreDaysToFetch) {
    const Date budget2025 = MakeDate(2025, 2, 1);  // a Saturday
    EXPECT_TRUE(IsAnnouncedSession(budget2025));
    EXPECT_FALSE(IsWeekendWithoutSession(budget2025));
    EXPECT_TRUE(HasDayToFetch(budget2025, budget2025, false));
    EXPECT_TRUE(HasDayToFetch(MakeDate(2024, 5, 18), MakeDate(2024, 5, 19), false));  // a live Saturday
    EXPECT_FALSE(HasDayToFetch(MakeDate(2025, 2, 8), MakeDate(2025, 2, 9), false));   // a plain weekend
    EXPECT_TRUE(IsWeekendWithoutSession(MakeDate(2025, 2, 8)));
}

// The list names the Diwali evening's day; the exchange trades that evening, so it is no holiday.
TEST(Sessions, TheDiwaliEveningOnTheHolidayListIsTraded) {
    EXPECT_TRUE(NamesMuhuratSession("Diwali Laxmi Pujan*"));
    EXPECT_TRUE(NamesMuhuratSession("Diwali-Laxmi Pujan (Muhurat Trading)"));
    EXPECT_FALSE(NamesMuhuratSession("Diwali-Balipratipada"));
    const std::string list = R"({"CM":[{"tradingDate":"31-Oct-2024","description":"Diwali"},)"
                             R"({"tradingDate":"01-Nov-2024","description":"Diwali Laxmi Pujan*"}],"FO":[]})";
    const auto parsed = ParseHolidayList(list, 2024);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->at("CM"), (std::set<Date>{MakeDate(2024, 10, 31)}));
}

namespace {
struct DayCase {
    const char* name;
    Date day;
    DayKind nse, bse, fo;
};
class ExchangeCalendar : public ::testing::TestWithParam<DayCase> {
protected:
    void SetUp() override {
        testsupport::WriteFile(
            HolidayFilePath(dir.str(), 2024),
            testsupport::HolidayListReply({"26-Jan-2024", "14-Mar-2024"}, {"26-Jan-2024", "15-Mar-2024"}));
    }
    DayKind Classify(Exchange exchange, Date d) {
        // Fresh lists: nothing is fetched. Today, a Sunday, is a session by the daily reports.
        TradingCalendar calendar(dir.str(), exchange, kToday, {}, [](Date) { return true; });
        return calendar.Classify(d).kind;
    }
    static constexpr Date kToday = Date(std::chrono::year{2024} / 3 / 17);
    testsupport::TempDir dir;
};

TEST_P(ExchangeCalendar, AnswersForEachExchange) {
    const DayCase& c = GetParam();
    EXPECT_EQ(Classify(Exchange::NSE, c.day), c.nse);
    EXPECT_EQ(Classify(Exchange::BSE, c.day), c.bse);
    EXPECT_EQ(Classify(Exchange::FO, c.day), c.fo);
}

using K = DayKind;
INSTANTIATE_TEST_SUITE_P(
    Days, ExchangeCalendar,
    ::testing::Values(DayCase{"Weekday", MakeDate(2024, 1, 25), K::Session, K::Session, K::Session},
                      DayCase{"ListedHoliday", MakeDate(2024, 1, 26), K::Holiday, K::Holiday, K::Holiday},
                      DayCase{"EquityHolidayOnly", MakeDate(2024, 3, 14), K::Holiday, K::Holiday, K::Session},
                      DayCase{"DerivativesHolidayOnly", MakeDate(2024, 3, 15), K::Session, K::Session, K::Holiday},
                      DayCase{"AnnouncedSaturday", MakeDate(2024, 1, 20), K::SpecialSession, K::SpecialSession,
                              K::SpecialSession},
                      DayCase{"PlainSaturday", MakeDate(2024, 1, 27), K::Weekend, K::Weekend, K::Weekend},
                      DayCase{"TodaysSundayInTheDailyReports", MakeDate(2024, 3, 17), K::SpecialSession,
                              K::SpecialSession, K::SpecialSession}),
    ledrovo::test::ByName());
}  // namespace
