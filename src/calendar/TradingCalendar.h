#pragma once
// The one answer to "is D a session of this exchange, and why": the weekend rule and the sessions the
// exchanges announced (Sessions.h), the trading holidays of the list the exchange publishes for each
// year (kept in a data folder), and for today the exchange's own word on a weekend session. NSE and
// BSE close on the same days; F&O has a list of its own.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/Result.h"

namespace ledrovo {

// The first year the exchange publishes a list for.
inline constexpr int kFirstHolidayYear = 2011;

// <folder>/holidays-YYYY.json
std::filesystem::path HolidayFilePath(const std::string& folder, int year);

// One year's holidays by segment.
using HolidayList = std::map<std::string, std::set<Date>, std::less<>>;

// The exchange's reply: a JSON object whose members are segments, each an array of entries like
// {"tradingDate":"26-Jan-2024","weekDay":"Friday","description":"Republic Day","Sr_no":1}.
// Members that are not arrays are passed over, and so is the entry of the Diwali evening session,
// which is traded. A failure when the text is no such object,
// an entry has no readable tradingDate, a date lies outside year, or neither CM nor FO is there.
Result<HolidayList> ParseHolidayList(std::string_view text, int year);

// Whether the stored list of year is good as it stands on today, by the day the file was last
// written: a list written after its year had ended never changes; any other is good for a week.
bool HolidayListFresh(const std::filesystem::path& file, int year, Date today);

// What a day is to an exchange.
enum class DayKind {
    Session,         // a weekday no holiday list names
    SpecialSession,  // a weekend day or listed holiday on which the exchange holds a session
    Weekend,         // a Saturday or Sunday without a session
    Holiday,         // a listed trading holiday
};

struct DayStatus {
    DayKind kind = DayKind::Session;
    std::string why;  // "not on the holiday list", "Saturday", "listed holiday" ...
    bool IsSession() const { return kind == DayKind::Session || kind == DayKind::SpecialSession; }
};

// The calendar of one exchange, each year's list loaded once, on first need: the stored list when
// it is fresh; otherwise fetch(year, replyFile) asks the exchange, and a reply that parses replaces
// the stored list. A stale stored list serves when no new one can be had; a year with no usable list
// has no holidays, so its days are fetched as they always were.
class TradingCalendar {
public:
    // Writes the exchange's list of year to replyFile; a failure when none came.
    using Fetch = std::function<Result<>(int year, const std::string& replyFile)>;
    // Whether the exchange holds a session on a Saturday or Sunday that nobody announced (its daily
    // reports say so for today); asked for today only.
    using WeekendSession = std::function<bool(Date today)>;

    TradingCalendar(std::string folder, Exchange exchange, Date today, Fetch fetch = {},
                    WeekendSession weekendSession = {});

    // What d is to the exchange. A weekday's holiday list is loaded (or fetched) when first needed;
    // a weekend day needs none.
    DayStatus Classify(Date d);
    // A listed holiday on which no announced session is held.
    bool IsHoliday(Date d);

private:
    const std::set<Date>& Holidays(int year);
    std::optional<std::set<Date>> Stored(const std::filesystem::path& file, int year) const;

    std::string m_folder, m_segment;
    Date m_today;
    Fetch m_fetch;
    WeekendSession m_weekendSession;
    std::optional<bool> m_weekendToday;  // the exchange's answer for today, asked once
    std::map<int, std::set<Date>> m_years;
};

}  // namespace ledrovo
