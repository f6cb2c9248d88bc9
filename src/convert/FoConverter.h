#pragma once
// NSE F&O bhavcopy to the AmiBroker import file: one symbol per contract, volume in units.
#include <array>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Dates.h"
#include "convert/ConvertIO.h"

namespace ledrovo {

// The lot table: row 0 is the default row ("Default", every lot 1); row i holds line i of the lot
// file, column 0 the symbol and columns 1 to 14 the lots of contract ranks 0 to 13. A header line
// keeps its row, empty. The table grows with the file.
class MarketLots {
public:
    static constexpr int kLotColumns = 14;

    MarketLots();  // the default row only

    // Fills the table from a lot file read to its end.
    Result<> Load(std::istream& in);
    Result<> LoadFile(const std::string& path);

    // First row whose symbol equals symbol exactly; 0 when none does.
    int FindRow(std::string_view symbol) const;

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    // column 0 symbol, 1..14 lots as text.
    const std::string& Cell(int row, int column) const { return m_rows[row].cells[column]; }
    // The lot of a cell as a number; empty when its text is not a number.
    std::optional<double> Lot(int row, int column) const { return m_rows[row].lots[column]; }

private:
    struct Row {
        std::array<std::string, kLotColumns + 1> cells;
        std::array<std::optional<double>, kLotColumns + 1> lots;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    void Reset();
    std::vector<Row> m_rows;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> m_firstRow;
};

// Whether in holds a lot file: a header line first (field 1 "SYMBOL"), every line readable into the
// lot table, every lot a whole number above 0, at least 20 underlyings, and a line break at the
// end. A page or a cut reply is none; the run keeps the lot file it had.
bool IsLotFile(std::istream& in);
bool IsLotFile(const std::string& path);

// Why a header line of the old F&O layout (a field INSTRUMENT) cannot be read: LayoutChanged naming a
// column it lacks. Any other line passes.
Result<> CheckFoColumns(std::string_view header);

// Converts an F&O day file read from day to its end; its columns are found by the names of its header
// line (INSTRUMENT, SYMBOL, EXPIRY_DT, STRIKE_PR, OPTION_TYP, OPEN, HIGH, LOW, CLOSE, CONTRACTS,
// OPEN_INT), before one by the old layout's places; every line written is dated date. lots gives
// the market lots; options are kept only with options.optionData. metastock is null when no
// Metastock file is wanted.
Result<> ConvertFoStream(std::istream& day, Date date, const MarketLots& lots, std::ostream& import,
                         std::ostream* metastock, const ConvertOptions& options);

// Converts the F&O day file dayFile (its name holds ".csv") with the lot file
// LotFilePath(foDataFolder) into ImportFilePath(foDataFolder, date) and, when
// options.createMetastock, the Metastock file (".csv" -> "MS.txt" in dayFile). On success the
// day file is deleted and the lot file kept; on failure no output is replaced and the day file stays.
Result<> ConvertFoDayFile(const std::string& dayFile, Date date, const std::string& foDataFolder,
                          const ConvertOptions& options);

// ConvertFoDayFile with the lots given instead of read from the lot file.
Result<> ConvertFoDayFileWithLots(const std::string& dayFile, Date date, const MarketLots& lots,
                                  const std::string& foDataFolder, const ConvertOptions& options);

}  // namespace ledrovo
