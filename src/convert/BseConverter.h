#pragma once
// BSE equity bhavcopy to the AmiBroker import file: scrip codes below 600000, symbol from code or name.
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "base/Dates.h"
#include "convert/ConvertIO.h"

namespace ledrovo {

// Why a header line of the old BSE layout (first field SC_CODE) cannot be read: LayoutChanged naming a
// column it lacks. Any other line passes.
Result<> CheckBseColumns(std::string_view header);

// Converts a BSE day file read from day; every row is dated tradeDate. Its columns are found by the
// names of its header line (SC_CODE, SC_NAME, OPEN, HIGH, LOW, CLOSE, NO_OF_SHRS); before one, by the
// old layout's places. With options.codeAsSymbol the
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
