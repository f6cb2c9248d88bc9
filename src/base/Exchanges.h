#pragma once
// The exchanges and what each has: one profile per exchange, which code asks instead of asking
// which exchange it is. A stored number or a list position becomes an Exchange at the edge that
// reads it, and is refused there when it names none.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ledrovo {

// In the order of the main window's exchange list.
enum class Exchange : std::uint8_t { NSE, BSE, FO, MCX, NCDEX };

inline constexpr std::array<Exchange, 5> kAllExchanges = {Exchange::NSE, Exchange::BSE, Exchange::FO, Exchange::MCX,
                                                          Exchange::NCDEX};

// What a download fetches: the entries of the download-option list, and export only from the
// command line.
enum DownloadOption : std::int16_t { kEodAndIndices = 0, kIndicesOnly = 1, kEodOnly = 2, kExportOnly = 10 };

// The reader of an exchange's day file.
enum class DayFileFormat { None, NseEquity, BseEquity, NseFo };
// The exchange's daily file of every index's quote.
enum class IndexFileFormat { None, NseCloseAll, BseSummary };

struct ExchangeProfile {
    Exchange exchange;
    std::string_view token;            // list text, also the command line's word ("F&O")
    std::string_view taskName;         // the token without signs, for task, unit and file names ("FO")
    std::string_view databaseSetting;  // the setting that remembers its charting database
    std::string_view dataFolder;       // folder beside the program that holds its files
    std::string_view definitionFile;   // import definition of its daily files; empty when none
    bool served;                       // its files can be fetched, and its database is remembered
    DayFileFormat dayFile;
    bool delivery;      // the exchange's delivery file gives the day's open interest
    bool lots;          // contracts are counted in lots, from the exchange's lot file
    bool seriesFilter;  // the day file holds series the user filters (EQ, BE)
    bool codeOrName;    // a scrip has a code and a name, either may be the ticker
    IndexFileFormat indexFile;
    bool corporateActions;            // its corporate actions can be read, so its history can be adjusted
    std::string_view holidaySegment;  // its segment of the exchange's holiday list; empty when none
    // NSE's daily-reports list that shows its sessions ("CM", "FO"): the {key} of its address.
    std::string_view dailyReports;
    // The sections of the table of sources (SourceSections.h) its files come from: the day file up to
    // 5 July 2024 and from 8 July 2024 (the exchanges' common layout), the delivery file (open
    // interest), the lot file and the index file; empty when it has none.
    std::string_view oldDaySection;
    std::string_view commonDaySection;
    std::string_view deliverySection;
    std::string_view lotSection;
    std::string_view indexSection;
};

const ExchangeProfile& Profile(Exchange exchange);

// The exchange at a position of the exchange list (a stored DefaultExchange included); none when
// the number names none.
std::optional<Exchange> ExchangeAtPosition(long long position);
int PositionOf(Exchange exchange);

// NSE, BSE or F&O as a command names it (the token, in any letter case); none for anything else.
std::optional<Exchange> ServedExchangeNamed(std::string_view word);

// Data folders in the order they are created at start.
inline constexpr std::array<Exchange, 5> kDataFolderOrder = {Exchange::NSE, Exchange::BSE, Exchange::MCX,
                                                             Exchange::NCDEX, Exchange::FO};

// The exchange's data folder below root (the folder that holds all data folders).
std::string DataFolderPath(const std::string& root, Exchange exchange);

}  // namespace ledrovo
