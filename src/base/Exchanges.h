#pragma once
// The exchanges, in the order of the main window's exchange list, and what belongs to each.
#include <cstdint>
#include <string>

namespace ledrovo {

enum Exchange : std::int16_t { kNSE = 0, kBSE = 1, kFO = 2, kMCX = 3, kNCDEX = 4 };
inline constexpr int kExchangeCount = 5;

// What a download fetches: the entries of the download-option list, and export only from the
// command line.
enum DownloadOption : std::int16_t { kEodAndIndices = 0, kIndicesOnly = 1, kEodOnly = 2, kExportOnly = 10 };

struct ExchangeInfo {
    const char* name;             // list text, also the command-line token
    const char* databaseSetting;  // setting that remembers its charting database
    const char* dataFolder;       // folder beside the program that holds its files
    const char* definitionFile;   // import definition of its daily files; empty when none
    bool served;                  // its files can be fetched
};

// 0..4: an index into the exchange table.
constexpr bool IsExchange(long long index) {
    return index >= 0 && index < kExchangeCount;
}
constexpr bool IsServedExchange(long long index) {
    return index >= kNSE && index <= kFO;
}

// The row of an exchange; index must satisfy IsExchange.
const ExchangeInfo& ExchangeAt(int index);

// Data folders in the order they are created at start.
inline constexpr int kDataFolderOrder[] = {kNSE, kBSE, kMCX, kNCDEX, kFO};

// The exchange's data folder below root (the folder that holds all data folders).
std::string DataFolderPath(const std::string& root, int exchange);

}  // namespace ledrovo
