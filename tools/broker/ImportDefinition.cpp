/*
 * Turns an import definition text into an ImportDefinition, then reads data lines into Quote
 * values by it, so ParseDefinition must run before ParseRow. ParseRow splits each line on the
 * definition's separator and hands each cell, by position, to ReadCell with the field of the same
 * column. ReadCell fills the Quote and records in a Given which of date, close, open, high and low
 * the row supplied. Dates go through ParseDate, which splits out day, month and year and leaves
 * calendar checking and output text to the ledrovo helpers. ParseRow's final checks and its
 * defaults for missing prices rest on that Given record.
 */
#include "ImportDefinition.h"

#include <map>
#include <string_view>

#include "base/Dates.h"
#include "base/Numbers.h"
#include "base/Text.h"

namespace broker {
namespace {
using ledrovo::Split;
using ledrovo::Upper;

// Definition lines may hold tabs and other white space around their words.
constexpr const char* kBlanks = " \t\r\n\v\f";

// An all-blank or empty input gives the empty string; otherwise the length is last minus first
// plus one, e.g. "  ab " gives b=2, last=3, so substr(2, 2) is "ab".
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(kBlanks) - b + 1);
}

// Empty text is not all digits, so an empty date part makes the callers below return 0.
bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// 1..12 for a month number of one or two digits, or an English month name, abbreviated to three
// letters or in full, in any letter case; 0 for anything else.
int MonthNumber(const std::string& text) {
    // Three or more digits give 0 without being parsed, so "0005" is never read as a month.
    if (AllDigits(text)) return text.size() <= 2 ? ledrovo::ParseDigits(text).value_or(0) : 0;
    return ledrovo::MonthFromName(text).value_or(0);
}

// Four digits as written, two through the 1930-2029 window; 0 for anything else.
int YearNumber(const std::string& text) {
    // Lengths 1 and 3 give 0, so "7" or "199" cannot stand for a year.
    if (!AllDigits(text) || (text.size() != 2 && text.size() != 4)) return 0;
    const int y = ledrovo::ParseDigits(text).value_or(0);
    if (text.size() == 2) return ledrovo::FullYear(y);
    return y;
}

int DayNumber(const std::string& text) {
    return AllDigits(text) && text.size() <= 2 ? ledrovo::ParseDigits(text).value_or(0) : 0;
}

// Number field: a finite decimal number, blanks around it allowed.
bool Number(const std::string& text, double& value) {
    // Trimming first lets " 12.5 " parse; when ParseDecimal refuses the text, value is left
    // untouched.
    const auto v = ledrovo::ParseDecimal(Trim(text));
    if (!v) return false;
    value = *v;
    return true;
}

// The value of a command that takes a whole number ($SKIPLINES 1, $CONT 1).
bool Whole(const std::string& command, const std::string& value, int& out, std::string& why) {
    // The message quotes the command as upper-cased by the caller, e.g. "bad value of $SKIPLINES:
    // 'x'".
    const auto v = ledrovo::ParseDigits(value);
    if (!v) {
        why = "bad value of " + command + ": '" + value + "'";
        return false;
    }
    out = *v;
    return true;
}
}  // namespace

bool ParseDefinition(std::istream& in, ImportDefinition& def, std::string& why) {
    // NAME maps to the ticker, not the full name; lookups use the trimmed, upper-cased name, so "
    // close " matches CLOSE.
    static const std::map<std::string, Field> kFields = {
        {"TICKER", Field::Ticker},    {"NAME", Field::Ticker},      {"FULLNAME", Field::FullName},
        {"DATE_DMY", Field::DateDMY}, {"DATE_MDY", Field::DateMDY}, {"DATE_YMD", Field::DateYMD},
        {"OPEN", Field::Open},        {"HIGH", Field::High},        {"LOW", Field::Low},
        {"CLOSE", Field::Close},      {"VOLUME", Field::Volume},    {"OPENINT", Field::OpenInt},
        {"SKIP", Field::Skip}};
    // Reset first, so a failed parse or an absent command leaves the defaults of ImportDefinition
    // rather than values from an earlier call.
    def = ImportDefinition{};
    bool haveFormat = false;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        // Comment lines start with #, ; or *; any other line not starting with $ is also passed
        // over without error.
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '*') continue;
        if (line[0] != '$') continue;
        // The command ends at the first space or tab; a command with nothing after it gets an
        // empty value.
        const size_t blank = line.find_first_of(" \t");
        const std::string command = Upper(line.substr(0, blank));
        const std::string value = blank == std::string::npos ? std::string() : Trim(line.substr(blank + 1));
        int number = 0;
        if (command == "$FORMAT") {
            // A later $FORMAT replaces an earlier one instead of adding to it.
            def.fields.clear();
            for (const std::string& name : Split(value, ',')) {
                const auto it = kFields.find(Upper(Trim(name)));
                if (it == kFields.end()) {
                    why = "unknown field in $FORMAT: " + Trim(name);
                    return false;
                }
                def.fields.push_back(it->second);
            }
            haveFormat = true;
        } else if (command == "$SKIPLINES") {
            if (!Whole(command, value, def.skipLines, why)) return false;
        } else if (command == "$SEPARATOR") {
            const std::string u = Upper(value);
            // An empty value gives a blank, "\t" or "tab" in any case gives a tab, and otherwise
            // only the first character counts, so ";;" gives ';'.
            def.separator = value.empty() ? ' ' : (u == "\\T" || u == "TAB") ? '\t' : value[0];
        } else if (command == "$AUTOADD") {
            if (!Whole(command, value, number, why)) return false;
            def.autoAdd = number != 0;
        } else if (command == "$CONT") {
            if (!Whole(command, value, number, why)) return false;
            def.cont = number != 0;
        } else if (command == "$GROUP") {
            // $GROUP keeps its number; $AUTOADD, $CONT and $DEBUG only compare theirs with 0, so
            // $CONT 2 also turns continuation on.
            if (!Whole(command, value, def.group, why)) return false;
        } else if (command == "$DEBUG") {
            if (!Whole(command, value, number, why)) return false;
            def.debug = number != 0;
        } else {
            // A misspelt command must not pass as if it had been obeyed.
            why = "unknown command: " + line.substr(0, blank);
            return false;
        }
    }
    // A definition with no $FORMAT, or whose last $FORMAT left no fields, is refused with the same
    // message.
    if (!haveFormat || def.fields.empty()) {
        why = "no $FORMAT line";
        return false;
    }
    return true;
}

std::optional<std::string> ParseDate(const std::string& text, Field order) {
    const std::string t = Trim(text);
    std::string a, b, c;
    // The first '-' or '/' decides the separator for the whole date, so "2024-01/05" splits on '-'
    // into two parts and is refused.
    const size_t sep = t.find_first_of("-/");
    if (sep != std::string::npos) {
        const auto parts = Split(t, t[sep]);
        if (parts.size() != 3) return std::nullopt;
        a = parts[0], b = parts[1], c = parts[2];
    } else if (AllDigits(t) && (t.size() == 8 || t.size() == 6)) {
        // Year-first takes the year, then two and two: "20240105" gives 2024, 01, 05 and "240105"
        // gives 24, 01, 05; the other orders take two, two, then the rest, so "05012024" gives 05,
        // 01, 2024.
        const size_t y = t.size() == 8 ? 4 : 2;
        if (order == Field::DateYMD)
            a = t.substr(0, y), b = t.substr(y, 2), c = t.substr(y + 2, 2);
        else
            a = t.substr(0, 2), b = t.substr(2, 2), c = t.substr(4);
    } else {
        return std::nullopt;
    }
    // Parts that do not read as numbers are 0 here; ValidDate decides whether the combination is a
    // date.
    int day = 0, month = 0, year = 0;
    switch (order) {
        case Field::DateDMY:
            day = DayNumber(a), month = MonthNumber(b), year = YearNumber(c);
            break;
        case Field::DateMDY:
            month = MonthNumber(a), day = DayNumber(b), year = YearNumber(c);
            break;
        case Field::DateYMD:
            year = YearNumber(a), month = MonthNumber(b), day = DayNumber(c);
            break;
        // Any field that is not a date order makes the text unreadable as a date.
        default:
            return std::nullopt;
    }
    const auto date = ledrovo::ValidDate(year, month, day);
    if (!date) return std::nullopt;
    return ledrovo::FormatDate(*date, "yyyy-mm-dd");
}

namespace {
// Which of a quote's values a row gave.
struct Given {
    bool date = false, close = false, open = false, high = false, low = false;
};

// A price or count cell into target; an empty cell of an optional value leaves it alone.
bool ReadNumber(const std::string& cell, const char* name, bool optional, double& target, bool* given,
                std::string& why) {
    // A blank optional cell keeps the 0 from Quote{} and leaves its Given flag false, so ParseRow
    // can fill the price in; close is not optional, so a blank close fails as "bad close ''".
    if (optional && Trim(cell).empty()) return true;
    double value = 0;
    if (!Number(cell, value)) {
        why = std::string("bad ") + name + " '" + cell + "'";
        return false;
    }
    target = value;
    if (given) *given = true;
    return true;
}

// One cell of a row by the field the definition names for it.
bool ReadCell(const std::string& cell, Field f, Quote& quote, Given& given, std::string& why) {
    switch (f) {
        // Tickers and names are kept as they stand, blanks included.
        case Field::Ticker:
            quote.ticker = cell;
            return true;
        case Field::FullName:
            quote.fullName = cell;
            return true;
        case Field::DateDMY:
        case Field::DateMDY:
        case Field::DateYMD: {
            const auto date = ParseDate(cell, f);
            if (!date) {
                why = "bad date '" + cell + "'";
                return false;
            }
            quote.date = *date;
            given.date = true;
            return true;
        }
        case Field::Open:
            return ReadNumber(cell, "open", true, quote.open, &given.open, why);
        case Field::High:
            return ReadNumber(cell, "high", true, quote.high, &given.high, why);
        case Field::Low:
            return ReadNumber(cell, "low", true, quote.low, &given.low, why);
        case Field::Close:
            return ReadNumber(cell, "close", false, quote.close, &given.close, why);
        case Field::Volume:
            // Volume and open interest have no Given flag, so a blank one stays 0.
            return ReadNumber(cell, "volume", true, quote.volume, nullptr, why);
        case Field::OpenInt:
            return ReadNumber(cell, "open interest", true, quote.openInt, nullptr, why);
        case Field::Skip:
            return true;
    }
    // Reached only for a Field value outside the enumerators.
    return true;
}
}  // namespace

bool ParseRow(const std::string& rawLine, const ImportDefinition& def, Quote& quote, std::string& why) {
    std::string line = rawLine;
    // Drop a trailing carriage return so CRLF files do not leave it in the last cell.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> cells = Split(line, def.separator);
    quote = Quote{};
    Given given;
    // Cells match fields by position; a short row gives empty cells for the missing columns, extra
    // cells are ignored, and the first cell that fails stops the row.
    for (size_t i = 0; i < def.fields.size(); ++i)
        if (!ReadCell(i < cells.size() ? cells[i] : std::string(), def.fields[i], quote, given, why)) return false;
    if (quote.ticker.empty()) {
        why = "no ticker";
        return false;
    }
    if (!given.date || !given.close) {
        why = "no date or close";
        return false;
    }
    // Only close must be above 0; the other numbers are not checked for sign here.
    if (quote.close <= 0) {
        why = "Prices must be positive";
        return false;
    }
    // Prices not given take the close, as a quote of a day without range.
    if (!given.open) quote.open = quote.close;
    if (!given.high) quote.high = quote.close;
    if (!given.low) quote.low = quote.close;
    return true;
}

}  // namespace broker
