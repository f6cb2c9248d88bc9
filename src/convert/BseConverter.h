#pragma once
// BSE equity bhavcopy to the AmiBroker import file: scrip codes below 600000, symbol from code or name.
#include <istream>
#include <ostream>
#include <string>

#include "base/Dates.h"
#include "convert/ConvertIO.h"

namespace ledrovo {

// Converts a BSE day file read from day; every row is dated tradeDate. With options.codeAsSymbol the
// scrip code is the ticker, otherwise the name. metastock is null when no Metastock file is wanted.
// rows, when given, is handed every data row (the ticker, CLOSE and PREVCLOSE; BSE's file has one
// row per scrip, no series and no ISIN). Stops at the end or at the first empty line.
Result<> ConvertBseStream(std::istream& day, Date tradeDate, std::ostream& import, std::ostream* metastock,
                          const ConvertOptions& options, IDayRows* rows = nullptr);

// Converts the BSE day file dayFile into importFile (normally ImportFilePath(BSE folder, date)) and,
// when options.createMetastock, the Metastock file beside it (".txt" -> "MS.txt"). On success the
// day file is deleted; on failure no output is replaced and the day file stays.
Result<> ConvertBseDayFile(const std::string& dayFile, const std::string& importFile, Date tradeDate,
                           const ConvertOptions& options, IDayRows* rows = nullptr);

}  // namespace ledrovo
