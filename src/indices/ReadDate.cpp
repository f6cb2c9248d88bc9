/*
 * Reads dates from an index file's text by splitting it into tokens and trying fixed field orders.
 * ReadDate tries a month name in the middle, then first, then the numeric forms. DateTextIs strips
 * a time of day and retries month-first, so a file's date matches in either order.
 */
#include "indices/ReadDate.h"

#include <vector>

#include "base/Numbers.h"
#include "base/Text.h"

namespace ledrovo {
namespace {

// 1..12 for an English month name, full or its first three letters; 0 otherwise.
int MonthNumber(const std::string& token) {
    return MonthFromName(token).value_or(0);
}

// Digits of a year: four as written, one or two through the 1930-2029 window.
std::optional<int> YearOf(const std::string& token) {
    // "2008" reads as it stands; "08" is 2008 and "30" is 1930; three digits give no year.
    if (token.size() == 4) return ParseDigits(token);
    if (token.size() > 2) return std::nullopt;
    const auto yy = ParseDigits(token);
    if (!yy) return std::nullopt;
    return *yy < 30 ? 2000 + *yy : 1900 + *yy;
}

std::optional<int> NumberOf(const std::string& token) {
    // More than two digits give nothing, so "004" is no day or month.
    return token.size() <= 2 ? ParseDigits(token) : std::nullopt;
}

std::optional<Date> Valid(std::optional<int> year, std::optional<int> month, std::optional<int> day) {
    if (!year || !month || !day) return std::nullopt;
    return ValidDate(*year, *month, *day);
}

std::vector<std::string> Tokens(const std::string& text, const std::string& separators) {
    std::vector<std::string> tokens;
    std::string current;
    for (char c : text) {
        // A run of separators makes no empty token: "01--Apr-2008" gives "01", "Apr", "2008".
        if (separators.find(c) != std::string::npos) {
            if (!current.empty()) tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) tokens.push_back(current);
    return tokens;
}

}  // namespace

std::optional<Date> ReadDate(const std::string& text) {
    const auto t = Tokens(text, " -/,.");
    if (t.size() != 3) return std::nullopt;

    if (const int m = MonthNumber(t[1])) return Valid(YearOf(t[2]), m, NumberOf(t[0]));
    if (const int m = MonthNumber(t[0])) return Valid(YearOf(t[2]), m, NumberOf(t[1]));

    // All-numeric forms take "/" or "-" only.
    const auto numeric = Tokens(text, "-/");
    if (numeric.size() != 3) return std::nullopt;
    std::vector<std::string> n;
    for (const auto& token : numeric) {
        const auto first = token.find_first_not_of(' ');
        if (first == std::string::npos) return std::nullopt;
        n.push_back(token.substr(first, token.find_last_not_of(' ') - first + 1));
    }
    if (n[0].size() == 4) return Valid(YearOf(n[0]), NumberOf(n[1]), NumberOf(n[2]));
    // "10/4/2008" is valid day-first, as 10 April; "4/13/2008" is not, since month 13 fails, so it
    // falls to month-first.
    if (auto dayFirst = Valid(YearOf(n[2]), NumberOf(n[1]), NumberOf(n[0]))) return dayFirst;
    return Valid(YearOf(n[2]), NumberOf(n[0]), NumberOf(n[1]));
}

bool DateTextIs(const std::string& text, Date d) {
    std::string t = Trim(text);
    // A last blank followed by a ':' marks a time: "01-Apr-2008 10:30" is cut to "01-Apr-2008".
    if (const auto blank = t.rfind(' '); blank != std::string::npos && t.find(':', blank) != std::string::npos)
        t = Trim(std::string_view(t).substr(0, blank));
    if (ReadDate(t) == d) return true;
    const auto n = Tokens(t, "-/");
    // ReadDate reads "04/10/2008" day-first, as 4 October; this retry reads it month-first, so it
    // also matches 10 April. Year-first text gets no retry.
    if (n.size() != 3 || n[0].size() == 4) return false;
    return Valid(YearOf(n[2]), NumberOf(n[0]), NumberOf(n[1])) == d;
}

}  // namespace ledrovo
