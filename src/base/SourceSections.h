#pragma once
// The sections of the table of sources (sources.ini beside the program, sources.user.ini beside the
// data folders): one section per kind of file the program fetches, its sources in the order they are
// tried. The names are the program's; the addresses under them are the exchanges' and live in the
// table only. The exchange profiles name the sections of their files.
#include <array>
#include <string_view>

namespace ledrovo::section {

inline constexpr std::string_view kNseEquity = "nse-equity";               // old layout, to 5 July 2024
inline constexpr std::string_view kNseEquityCommon = "nse-equity-common";  // from 8 July 2024
inline constexpr std::string_view kNseDelivery = "nse-delivery";           // the day's open interest
inline constexpr std::string_view kNseFo = "nse-fo";
inline constexpr std::string_view kNseFoCommon = "nse-fo-common";
inline constexpr std::string_view kNseFoLots = "nse-fo-lots";
inline constexpr std::string_view kBseEquity = "bse-equity";
inline constexpr std::string_view kBseEquityCommon = "bse-equity-common";
inline constexpr std::string_view kNseIndices = "nse-indices";
inline constexpr std::string_view kBseIndices = "bse-indices";
inline constexpr std::string_view kNseHolidays = "nse-holidays";
inline constexpr std::string_view kNseDailyReports = "nse-daily-reports";
inline constexpr std::string_view kNseCorporateActions = "nse-corporate-actions";
inline constexpr std::string_view kNseSymbolChanges = "nse-symbol-changes";

// The sections of the day files: only these may name an entry of NSE's daily-reports list.
inline constexpr std::array<std::string_view, 6> kDayFiles = {kNseEquity,   kNseEquityCommon, kNseFo,
                                                              kNseFoCommon, kBseEquity,       kBseEquityCommon};

// Every section a table may have; any other is refused.
inline constexpr std::array<std::string_view, 14> kAll = {
    kNseEquity,   kNseEquityCommon, kNseDelivery,         kNseFo,           kNseFoCommon,
    kNseFoLots,   kBseEquity,       kBseEquityCommon,     kNseIndices,      kBseIndices,
    kNseHolidays, kNseDailyReports, kNseCorporateActions, kNseSymbolChanges};

}  // namespace ledrovo::section
