#pragma once
// The index services' addresses: the fixed pieces and the requests built from them.
#include <string>

#include "base/Dates.h"

namespace ledrovo::IndexAddresses {

// NSE index history service: the page request (A1..A4) that prepares the quotes file, and the
// file itself (B1, B2).
inline constexpr const char* kA1 = "https://www.nseindia.com/indices/history?index=";
inline constexpr const char* kA2 = "&from=";
inline constexpr const char* kA3 = "&to=";
inline constexpr const char* kA4 = "&type=page";
inline constexpr const char* kB1 = "https://www.nseindia.com/indices/history/";
inline constexpr const char* kB2 = ".csv";
// Quotes service for the BSE index: today's quote (C1, C2) and the daily history up to the
// place of the ticker (D1).
inline constexpr const char* kC1 = "https://quotes.bseindia.com/quote.csv?s=";
inline constexpr const char* kC2 = "&f=d1ohgcv";
inline constexpr const char* kD1 = "https://quotes.bseindia.com/history.csv?s=";

// A1, the name with "&" as %26 and blanks as "+", A2, from, A3, to, A4 (dates "DD-MM-YYYY").
std::string NseIndexRequest(const std::string& name, Date from, Date to);
// B1, the name, from, "-", to, B2. A blank cannot travel in an address, so it goes as %20.
std::string NseIndexFileRequest(const std::string& name, Date from, Date to);
// C1, the name, C2.
std::string BseQuoteRequest(const std::string& name);
// D1, the name with "&" as %26, then the range with months counted from 0:
// "&g=d&a=3&b=1&c=2008&e=3&f=4&g=2008" for 1 to 4 April 2008.
std::string BseHistoryRequest(const std::string& name, Date from, Date to);

}  // namespace ledrovo::IndexAddresses
