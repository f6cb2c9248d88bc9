/*
 * Loads, checks and caches each year's trading holidays for one exchange segment, and classifies
 * days by them. Classify tests announced sessions first, then weekends, where it asks
 * m_weekendSession only about today and only once, and then the year's list. Holidays keeps one
 * set per year in m_years. It takes a fresh stored file first; failing that, a fetched reply that
 * parses as the list of that year; failing that, the stored file however old; otherwise an empty
 * set.
 */
#include "calendar/TradingCalendar.h"

#include "base/Exchanges.h"
#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/TempFile.h"
#include "base/Text.h"
#include "calendar/Sessions.h"
#include "platform/System.h"

namespace ledrovo {
namespace {
namespace fs = std::filesystem;

void Remove(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
}

}  // namespace

fs::path HolidayFilePath(const std::string& folder, int year) {
    return PathOf(folder) / ("holidays-" + std::to_string(year) + ".json");
}

Result<HolidayList> ParseHolidayList(std::string_view text, int year) {
    const auto json = ParseJson(text);
    if (!json || !json->is_object()) {
        // The error quotes up to the first 60 characters of the text, to show what came in place
        // of the list.
        return Fail((json ? std::string("not a JSON object") : json.error()) + ": " + std::string(text.substr(0, 60)));
    }
    HolidayList list;
    for (const auto& [segment, entries] : json->items()) {
        if (!entries.is_array()) continue;
        // Any array member gets its set even when every entry is passed over, so its segment still
        // counts for the CM and FO check below.
        auto& days = list[segment];
        for (const auto& entry : entries) {
            const auto field = entry.find("tradingDate");  // end() for an entry that is no object
            const bool isText = field != entry.end() && field->is_string();
            const auto date = isText ? DateFromDayMonthName(field->get_ref<const std::string&>()) : std::nullopt;
            if (!date) {
                // The entry's date as it stands, or its kind: never the whole entry, which may be huge.
                return Fail(
                    segment + ": an entry without a trading date: " +
                    (isText ? field->get_ref<const std::string&>().substr(0, 40) : std::string(entry.type_name())));
            }
            // A list of another year (a year the service does not know answered with the current one).
            if (Year(*date) != year) {
                // One date outside year fails the whole list, so a reply for another year is never
                // stored.
                return Fail(segment + ": " + FormatDate(*date, "dd-mm-yyyy") + " in the list of " +
                            std::to_string(year));
            }
            // The Diwali evening session is listed, yet traded: it is no holiday.
            const auto description = entry.find("description");
            if (description != entry.end() && description->is_string() &&
                NamesMuhuratSession(description->get_ref<const std::string&>()))
                continue;
            days.insert(*date);
        }
    }
    // An object with neither a CM nor an FO array, the empty object included, fails.
    if (!list.contains("CM") && !list.contains("FO")) return Fail("neither CM nor FO listed");
    return list;
}

bool HolidayListFresh(const fs::path& file, int year, Date today) {
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    if (ec) return false;
    // The write time is moved to the system clock and cut to its day. A list of 2023 written on 2
    // January 2024 stays fresh for good; one of 2024 written on 3 March 2024 is fresh through 10
    // March.
    const Date day = std::chrono::floor<std::chrono::days>(std::chrono::file_clock::to_sys(written));
    return day > MakeDate(year, 12, 31) || day + std::chrono::days{7} >= today;
}

TradingCalendar::TradingCalendar(std::string folder, Exchange exchange, Date today, Fetch fetch,
                                 WeekendSession weekendSession)
    : m_folder(std::move(folder)),
      m_segment(Profile(exchange).holidaySegment),
      m_today(today),
      m_fetch(std::move(fetch)),
      m_weekendSession(std::move(weekendSession)) {}

DayStatus TradingCalendar::Classify(Date d) {
    // Announced sessions come before both the weekend rule and the holiday list.
    if (IsAnnouncedSession(d)) return {DayKind::SpecialSession, "a session the exchanges announced"};
    if (IsWeekend(d)) {
        if (d == m_today && m_weekendSession) {
            // The answer is cached in m_weekendToday, so the exchange is asked at most once per
            // calendar object.
            if (!m_weekendToday) m_weekendToday = m_weekendSession(d);
            if (*m_weekendToday) return {DayKind::SpecialSession, "a session the exchange's daily reports show"};
        }
        return {DayKind::Weekend, std::chrono::weekday{d} == std::chrono::Saturday ? "Saturday" : "Sunday"};
    }
    if (Holidays(Year(d)).contains(d)) return {DayKind::Holiday, "a listed trading holiday"};
    return {DayKind::Session, "a weekday the holiday list does not name"};
}

bool TradingCalendar::IsHoliday(Date d) {
    return !IsAnnouncedSession(d) && Holidays(Year(d)).contains(d);
}

std::optional<std::set<Date>> TradingCalendar::Stored(const fs::path& file, int year) const {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    const auto list = ParseHolidayList(ReadWholeFile(file), year);
    if (!list) return std::nullopt;
    const auto it = list->find(m_segment);
    return it == list->end() ? std::set<Date>{} : it->second;
}

const std::set<Date>& TradingCalendar::Holidays(int year) {
    if (const auto it = m_years.find(year); it != m_years.end()) return it->second;
    // The entry is made before loading, so a year without a usable list is tried once and then
    // served empty.
    std::set<Date>& days = m_years[year];
    // An exchange profile with no holiday segment has no holidays.
    if (m_segment.empty()) return days;

    const fs::path file = HolidayFilePath(m_folder, year);
    if (HolidayListFresh(file, year, m_today))
        if (auto stored = Stored(file, year)) return days = std::move(*stored);
    if (year >= kFirstHolidayYear && m_fetch) {
        const fs::path reply = PathOf(TextOf(file) + ".new");
        std::optional<std::set<Date>> fetched;
        // Only a reply that is a list of the year replaces the stored one.
        if (m_fetch(year, TextOf(reply)).ok()) fetched = Stored(reply, year);
        std::error_code ec;
        // A failed rename is ignored: the fetched set still serves this calendar object.
        if (fetched) platform::RenameOver(reply, file, ec);
        Remove(reply);
        if (fetched) return days = std::move(*fetched);
    }
    // No new list: the one stored before, however old, or none.
    if (auto stored = Stored(file, year)) days = std::move(*stored);
    return days;
}

}  // namespace ledrovo
