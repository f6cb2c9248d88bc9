#pragma once
// NSE index quotes from the exchange's daily index closing file (ind_close_all_DDMMYYYY.csv), which
// lists every NSE index of one date.
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/Result.h"
#include "indices/IndexNames.h"

namespace ledrovo {

// The header the files have had since 2013; the columns are found by their names.
inline constexpr const char* kCloseAllHeader =
    "Index Name,Index Date,Open Index Value,High Index Value,Low Index Value,Closing Index Value,Points Change,"
    "Change(%),Volume,Turnover (Rs. Cr.),P/E,P/B,Div Yield";

// The names an index of the dialog carries in the closing files over the years, the dialog's own name
// first; compared without regard to letter case. Only the dialog name for an index not in the table.
std::vector<std::string> CloseAllNames(const std::string& dialogName);

// One day's closing file: upper-cased index name -> "DDMMYYYY,open,high,low,close,volume" dated
// fileDate; an open, high or low of "-" is the close (a flat bar), another "-" value is written 0; a
// row with any other value that is no finite decimal gives no quote. Fails on a header that names none
// of the file's columns ("unknown header"), a header that lacks one read ("layout changed: no column
// ..."), a short row, or a row dated other than fileDate (read day-first or month-first: some files
// print their dates month-first).
Result<IndexDayQuotes> ReadCloseAll(std::istream& file, Date fileDate);

}  // namespace ledrovo
