#pragma once
// BSE index quotes from the exchange's daily index summary file (INDEXSummary_DDMMYYYY.csv), which
// lists every BSE index of one date. Its columns are found by their header names, so a changed
// layout is refused with what was missing instead of giving wrong quotes.
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/Result.h"
#include "indices/IndexNames.h"

namespace ledrovo {

// The names the dialog's "^BSESN" (the Sensex) has had in the file; any other name stands for
// itself. Compared without regard to letter case.
std::vector<std::string> SummaryNames(const std::string& dialogName);

// One day's summary file: upper-cased index name -> "DDMMYYYY,open,high,low,close,00" dated
// fileDate (the file has no volume; an index line's BSE volume is "0" followed by it). A "-" or
// empty open, high or low is the close (a flat bar); such a close is written 0. Fails when the header lacks a wanted
// column (index name, open, high, low, close), a row is short or has a price that is no number, or, where the header
// has a date column, a row is dated other than fileDate.
Result<IndexDayQuotes> ReadIndexSummary(std::istream& file, Date fileDate);

}  // namespace ledrovo
