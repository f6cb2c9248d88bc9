/*
 * Converts between calendar days held as std::chrono::sys_days and the numbers, names and text
 * forms the program reads and writes. Each text parser splits or slices its input and turns every
 * part into a number with ParseDigits or MonthFromName. It then hands the three numbers to
 * ValidDate, which alone decides whether the day exists. FormatDate builds text from Year, Month,
 * Day and the English month table.
 */
#include "base/Dates.h"

#include "base/Numbers.h"
#include "base/Text.h"

namespace ledrovo {
// No range or calendar check is made here, so the numbers must already name a real day; text input
// goes through ValidDate instead.
Date MakeDate(int year, int month, int day) {
    return std::chrono::sys_days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                                 std::chrono::day{static_cast<unsigned>(day)}};
}

std::optional<Date> DateFromDayMonthName(std::string_view text) {
    std::vector<std::string_view> f;
    SplitView(TrimView(text), '-', f);
    // The year part must be four characters, so "26-Jan-24" is refused rather than read as year
    // 24.
    if (f.size() != 3 || f[2].size() != 4) return std::nullopt;
    const auto day = ParseDigits(f[0]), month = MonthFromName(f[1]), year = ParseDigits(f[2]);
    if (!day || !month || !year) return std::nullopt;
    return ValidDate(*year, *month, *day);
}

std::optional<Date> DateFromIso(std::string_view text) {
    // Fixed positions: "2026-12-14" gives "2026", "12" and "14"; ParseDigits refuses signs and
    // blanks in any part.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto y = ParseDigits(text.substr(0, 4)), m = ParseDigits(text.substr(5, 2)), d = ParseDigits(text.substr(8));
    if (!y || !m || !d) return std::nullopt;
    return ValidDate(*y, *m, *d);
}

std::string IsoDate(Date d) {
    return FormatDate(d, "yyyy-mm-dd");
}

std::optional<Date> ValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    // ok() rejects days the month lacks: 2023-02-29 and 2024-04-31 fail, 2024-02-29 passes.
    if (!ymd.ok()) return std::nullopt;
    return Date{ymd};
}

int Year(Date d) {
    return static_cast<int>(std::chrono::year_month_day{d}.year());
}
int Month(Date d) {
    return static_cast<int>(static_cast<unsigned>(std::chrono::year_month_day{d}.month()));
}
int Day(Date d) {
    return static_cast<int>(static_cast<unsigned>(std::chrono::year_month_day{d}.day()));
}

int WeekdayNumber(Date d) {
    // c_encoding counts Sunday as 0, so Sunday becomes 1 and Saturday 7; WeekdayName indexes its
    // table with this value minus one.
    return static_cast<int>(std::chrono::weekday{d}.c_encoding()) + 1;
}

std::string MonthAbbrev(int month) {
    static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12) return {};
    return kNames[month - 1];
}

namespace {
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
}

std::string MonthName(int month) {
    if (month < 1 || month > 12) return {};
    return kMonthNames[month - 1];
}

std::string WeekdayName(Date d) {
    static const char* const kNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return kNames[WeekdayNumber(d) - 1];
}

std::optional<int> MonthFromName(std::string_view name) {
    const std::string upper = Upper(name);
    for (int m = 0; m < 12; ++m) {
        const std::string full = Upper(kMonthNames[m]);
        // The short form is the first three letters of the full name, so "MAY" matches both ways
        // and "SEPT" matches neither.
        if (upper == full || upper == full.substr(0, 3)) return m + 1;
    }
    return std::nullopt;
}

int FullYear(int twoDigitYear) {
    // 29 gives 2029 and 30 gives 1930.
    return twoDigitYear < 30 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
}

std::string FormatDate(Date d, const std::string& pattern, bool upperMonth) {
    // Only the lowered copy is matched against tokens; any other character is copied from the
    // original pattern and keeps its case.
    const std::string p = Lower(pattern);
    std::string out;
    for (size_t i = 0; i < p.size();) {
        // Longer tokens are tried first, "yyyy" before "yy" and "mmm" before "mm"; otherwise
        // "yyyy" would print the two-digit year twice.
        if (p.compare(i, 4, "yyyy") == 0) {
            out += FormatInt(Year(d), 4);
            i += 4;
        } else if (p.compare(i, 2, "yy") == 0) {
            // 2024 gives "24" and 2005 gives "05".
            out += FormatInt(Year(d) % 100, 2);
            i += 2;
        } else if (p.compare(i, 3, "mmm") == 0) {
            const std::string m = MonthAbbrev(Month(d));
            out += upperMonth ? Upper(m) : m;
            i += 3;
        } else if (p.compare(i, 2, "mm") == 0) {
            out += FormatInt(Month(d), 2);
            i += 2;
        } else if (p.compare(i, 2, "dd") == 0) {
            out += FormatInt(Day(d), 2);
            i += 2;
        } else {
            out += pattern[i];
            ++i;
        }
    }
    return out;
}

}  // namespace ledrovo
