#pragma once
// Calendar days without time of day, and the date patterns the program writes.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ledrovo {

using Date = std::chrono::sys_days;

Date MakeDate(int year, int month, int day);
// The date when the calendar has that day (years 1 to 9999); none otherwise. Checked before the
// numbers reach std::chrono, whose month and day keep only their low eight bits.
std::optional<Date> ValidDate(int year, int month, int day);
int Year(Date d);
int Month(Date d);
int Day(Date d);

// Weekday number with Sunday = 1 ... Saturday = 7.
int WeekdayNumber(Date d);

// English three-letter month abbreviation ("Jan"), whatever the system language.
std::string MonthAbbrev(int month);

// English month name ("March") and weekday name ("Tuesday"), whatever the system language.
std::string MonthName(int month);
std::string WeekdayName(Date d);

// 1..12 for an English month name, in full or its first three letters, in any letter case ("Mar",
// "MARCH"); none for anything else ("Marx", "Sept").
std::optional<int> MonthFromName(std::string_view name);

// "26-Jan-2024", as the exchanges' JSON lists write their dates (blanks around it allowed); none for
// anything else, an impossible date included.
std::optional<Date> DateFromDayMonthName(std::string_view text);

// "2026-12-14", as the common-layout files and the ledger write their dates; none for anything else,
// an impossible date included.
std::optional<Date> DateFromIso(std::string_view text);
std::string IsoDate(Date d);

// A two-digit year through the window of two-digit years: 00..29 are 2000..2029, 30..99 1930..1999.
int FullYear(int twoDigitYear);

// Formats by a pattern whose letters are case-insensitive: "dd", "mm", "mmm", "yy", "yyyy";
// every other character is copied. "mmm" is written in capitals when upperMonth is set.
std::string FormatDate(Date d, const std::string& pattern, bool upperMonth = false);

}  // namespace ledrovo
