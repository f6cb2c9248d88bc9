#pragma once
// NSE equity bhavcopy to the AmiBroker import file (series filter, open interest, Metastock file).
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/Dates.h"
#include "convert/ConvertIO.h"

namespace ledrovo {

// The day's open-interest file read once: lines 1 to 3 are not data, from line 4 on the symbol is
// field 2 and the open interest field 5. Reading stops at the first empty line.
class OpenInterestTable {
public:
    Result<> Load(std::istream& in);
    // The open interest of symbol as the first matching line gives it, "0" when no line matches; the
    // text lives as long as the table. It fails where a scan from line 4 would: on a line with fewer
    // than three fields met before the match, or on a matching line with fewer than six fields.
    Result<std::string_view> Lookup(std::string_view symbol) const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Entry {
        std::string openInterest;
        size_t line = 0;
        bool shortLine = false;
    };
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> m_first;
    size_t m_firstBadLine = 0;  // first line with fewer than three fields; 0 = none
};

// Whether in holds the exchange's delivery file: its title on line 1, its column names on line 4
// ("Record Type,..."), and from line 4 up to the first empty line lines of at least six fields, at
// least one record among them, so every symbol's lookup can succeed; the file ends with a line
// break. A page or a cut reply is none; the run then converts without open interest.
bool IsOpenInterestFile(std::istream& in);
bool IsOpenInterestFile(const std::string& path);

// Why a header line of the old NSE layout (first field SYMBOL) cannot be read: LayoutChanged naming a
// column it lacks. Any other line passes.
Result<> CheckNseColumns(std::string_view header);

// Converts an NSE day file read from day. Its columns are found by the names of its header line
// (SYMBOL, SERIES, OPEN, HIGH, LOW, CLOSE, TOTTRDQTY, TIMESTAMP); before one, by the old layout's
// places. openInterest is null when the day's open-interest file was
// not fetched (open interest "0"); it is read at the first data row. metastock is null when no
// Metastock file is wanted. rows, when given, is handed every data row (symbol, series, CLOSE,
// PREVCLOSE and, from the 13th column, ISIN). Stops at the end or at the first empty line.
Result<> ConvertNseStream(std::istream& day, std::istream* openInterest, std::ostream& import, std::ostream* metastock,
                          const ConvertOptions& options, IDayRows* rows = nullptr);

// Converts the NSE day file dayFile (its name holds ".csv") into the import file (".csv" -> ".txt")
// and, when options.createMetastock, the Metastock file (".csv" -> "MS.txt"). withOpenInterest: the
// open-interest file (".csv" -> "OI.csv") was fetched. On success the day file and the
// open-interest file are deleted; on failure no output is replaced and no input deleted.
// date is not used: the rows carry their own dates.
Result<> ConvertNseDayFile(const std::string& dayFile, Date date, bool withOpenInterest, const ConvertOptions& options,
                           IDayRows* rows = nullptr);

}  // namespace ledrovo
