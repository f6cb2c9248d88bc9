#pragma once
// The fixed texts of the converted files: names, date forms and expiry tags. The download run, the
// converters and the export build every per-date name here, so that they always agree.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/Dates.h"

namespace ledrovo {

// Separator between a folder and a file name.
inline constexpr char kNameSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
// Date part of every per-date file name (20110307); Metastock's converter reads it too.
inline constexpr char kFileDatePattern[] = "yyyymmdd";
// Ending of the exchange day files and of the names the outputs are derived from.
inline constexpr char kDayFileEnding[] = ".csv";
// AmiBroker import files: 20110307.txt.
inline constexpr char kImportSuffix[] = ".txt";
// Metastock files: 20110307MS.txt.
inline constexpr char kMetastockEnding[] = "MS.txt";
// NSE open-interest files: 20110307OI.csv.
inline constexpr char kOpenInterestEnding[] = "OI.csv";
// DATE column of the BSE import file: 07-Mar-2011 (English months whatever the system language).
inline constexpr char kBseDatePattern[] = "dd-mmm-yyyy";
// DATE column of the F&O import file: 07-Mar-2011.
inline constexpr char kFoDatePattern[] = "dd-mmm-yyyy";
// Contract-rank tags appended to F&O symbols: near, next and far expiry.
inline constexpr char kExpiryTags[] = "-I,-II,-III";
// F&O lot file in the F&O data folder.
inline constexpr char kLotFileName[] = "mktlots.csv";
// Index quotes of an exchange, appended run after run, and one reply's temporary file.
inline constexpr char kIndexFileName[] = "index.csv";
inline constexpr char kTempQuotesFileName[] = "tmp1.csv";
// Base address that replaces "../" in MCX links.
inline constexpr char kMcxBaseAddress[] = "https://www.mcxindia.com/";

// kExpiryTags split at ",".
const std::vector<std::string>& ExpiryTags();

// Per-date names in a data folder (folder given without a trailing separator).
std::string DayFilePath(const std::string& dataFolder, Date d);           // <folder>/20110307.csv
std::string ImportFilePath(const std::string& dataFolder, Date d);        // <folder>/20110307.txt
std::string MetastockFilePath(const std::string& dataFolder, Date d);     // <folder>/20110307MS.txt
std::string OpenInterestFilePath(const std::string& dataFolder, Date d);  // <folder>/20110307OI.csv
std::string LotFilePath(const std::string& dataFolder);                   // <folder>/mktlots.csv
std::string IndexFilePath(const std::string& dataFolder);                 // <folder>/index.csv
std::string TempQuotesFilePath(const std::string& dataFolder);            // <folder>/tmp1.csv

// Names derived from another path, every ".csv" (or import suffix) replaced, folders included.
std::string ImportPathFromDayFile(const std::string& dayFile);           // ".csv" -> ".txt"
std::string MetastockPathFromDayFile(const std::string& dayFile);        // ".csv" -> "MS.txt"
std::string OpenInterestPathFromDayFile(const std::string& dayFile);     // ".csv" -> "OI.csv"
std::string MetastockPathFromImportFile(const std::string& importFile);  // ".txt" -> "MS.txt"

}  // namespace ledrovo
