#pragma once
// The charting program's ASCII import definitions and the rows they describe.
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace broker {

enum class Field { Ticker, FullName, DateDMY, DateMDY, DateYMD, Open, High, Low, Close, Volume, OpenInt, Skip };

struct ImportDefinition {
    std::vector<Field> fields;  // $FORMAT, in column order
    int skipLines = 0;          // $SKIPLINES
    char separator = ',';       // $SEPARATOR
    bool autoAdd = false;       // $AUTOADD: tickers not yet in the database are added
    bool cont = false;          // $CONT: a row that does not parse is passed over, not the end
    int group = 0;              // $GROUP (kept for symbols added)
    bool debug = false;         // $DEBUG: rows passed over are logged
};

// false, with the reason, for a definition without $FORMAT, with an unknown field name, an unknown
// command or a command value that is not a whole number.
bool ParseDefinition(std::istream& in, ImportDefinition& def, std::string& why);

// "YYYY-MM-DD" from a date of the calendar written day-month-year, month-day-year or
// year-month-day (the order of field), with "-", "/" or no separators, the month as a number or an
// English name (three letters or in full, any letter case).
std::optional<std::string> ParseDate(const std::string& text, Field order);

struct Quote {
    std::string ticker, fullName, date;
    double open = 0, high = 0, low = 0, close = 0, volume = 0, openInt = 0;
};

// One data line by the definition; false, with the reason, when it does not parse or its close is
// not above 0. Tickers and names are taken as they stand; numbers are finite decimals.
bool ParseRow(const std::string& line, const ImportDefinition& def, Quote& quote, std::string& why);

}  // namespace broker
