#include "convert/NseConverter.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "base/Paths.h"
#include "convert/Columns.h"
#include "convert/FileNames.h"

namespace ledrovo {
namespace {
constexpr std::string_view kImportHeader = "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI";
constexpr std::string_view kMetastockHeader = "<Ticker>,<Name>,<Per>,<Date>,<Open>,<High>,<Low>,<Close>,<Vol>";
// Texts of the series list entries "EQ" and "BE": the series codes compared with field 1.
constexpr std::string_view kSeriesEQ = "EQ";
constexpr std::string_view kSeriesBE = "BE";
// Title line of the exchange's delivery file.
constexpr std::string_view kDeliveryTitle = "Security Wise Delivery Position";
constexpr size_t kMinDeliveryFields = 6;
// Start of its column names, line 4.
constexpr std::string_view kDeliveryHeader = "Record Type,";

// The columns read, by their header names, and where a file without a header has them.
enum Column : size_t { kSymbol, kSeries, kOpen, kHigh, kLow, kClose, kVolume, kTimestamp, kPrevClose, kColumnCount };
constexpr std::array<std::string_view, kColumnCount> kNames = {"SYMBOL", "SERIES",    "OPEN",      "HIGH",     "LOW",
                                                               "CLOSE",  "TOTTRDQTY", "TIMESTAMP", "PREVCLOSE"};
constexpr std::array<size_t, kColumnCount> kPlaces = {0, 1, 2, 3, 4, 5, 8, 10, 7};
// The ISIN, which only the files since late 2010 have: a file without a header has it in field 12.
constexpr std::string_view kIsinName = "ISIN";
constexpr size_t kIsinPlace = 12;
constexpr size_t kNoColumn = static_cast<size_t>(-1);

// A line that begins "SYMBOL" is written as a header line (a data line of a symbol that begins so
// too); one with a field SYMBOL names the columns, and so is a first line that does, wherever the
// exchange puts the column.
bool NamesColumns(const std::vector<std::string_view>& fields) {
    for (const std::string_view field : fields)
        if (SameColumnName(field, kNames[kSymbol])) return true;
    return false;
}
}  // namespace

Result<> CheckNseColumns(std::string_view header) {
    std::vector<std::string_view> fields;
    SplitView(header, ',', fields);
    if (!NamesColumns(fields)) return Ok();
    Columns columns(kPlaces);
    return columns.Map(fields, kNames);
}

bool IsOpenInterestFile(std::istream& in) {
    // A reply cut short mostly ends inside a line, where a quantity may have lost its last digits.
    if (!EndsWithLineBreak(in)) return false;
    std::string line;
    if (!ReadLine(in, line)) return false;
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (line.compare(0, kDeliveryTitle.size(), kDeliveryTitle) != 0) return false;
    std::vector<std::string_view> fields;
    size_t number = 2;
    for (; ReadLine(in, line) && !line.empty(); ++number) {
        if (number <= 3) continue;
        if (number == 4 && line.compare(0, kDeliveryHeader.size(), kDeliveryHeader) != 0) return false;
        SplitView(line, ',', fields);
        if (fields.size() < kMinDeliveryFields) return false;
    }
    // The title, two lines more, the column names and at least one record: a reply of the title
    // alone would give every symbol an open interest of 0.
    return !in.bad() && number > 5;
}

bool IsOpenInterestFile(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    return in && IsOpenInterestFile(in);
}

Result<> OpenInterestTable::Load(std::istream& in) {
    m_first.clear();
    m_firstBadLine = 0;
    std::string line;
    std::vector<std::string_view> fields;
    for (size_t number = 1; ReadLine(in, line) && !line.empty(); ++number) {
        if (number <= 3) continue;
        SplitView(line, ',', fields);
        if (fields.size() < 3) {
            if (m_firstBadLine == 0) m_firstBadLine = number;
            continue;
        }
        if (m_first.find(fields[2]) != m_first.end()) continue;
        Entry e;
        e.line = number;
        e.shortLine = fields.size() < 6;
        if (!e.shortLine) e.openInterest = fields[5];
        m_first.emplace(std::string(fields[2]), std::move(e));
    }
    if (in.bad()) return Fail("cannot read the open-interest file");
    return {};
}

Result<std::string_view> OpenInterestTable::Lookup(std::string_view symbol) const {
    const auto it = m_first.find(symbol);
    const bool found = it != m_first.end() && (m_firstBadLine == 0 || it->second.line < m_firstBadLine);
    if (!found) {
        if (m_firstBadLine != 0)
            return Fail("open-interest line " + std::to_string(m_firstBadLine) + " has fewer than 3 fields");
        return std::string_view("0");
    }
    if (it->second.shortLine)
        return Fail("open-interest line " + std::to_string(it->second.line) + " has fewer than 6 fields");
    return std::string_view(it->second.openInterest);
}

Result<> ConvertNseStream(std::istream& day, std::istream* openInterest, std::ostream& import, std::ostream* metastock,
                          const ConvertOptions& options, IDayRows* rows) {
    const std::string_view eqChoice = options.filterEQ ? kSeriesEQ : std::string_view{};
    const std::string_view beChoice = options.filterBE ? kSeriesBE : std::string_view{};

    OpenInterestTable oiTable;
    bool oiLoaded = false;
    std::string line, oi, out, msOut;
    std::vector<std::string_view> f;
    std::string lastDateText, lastDateFormatted;  // every row of a day carries the same date
    size_t number = 0;
    Columns c(kPlaces);
    size_t isinAt = kIsinPlace;

    while (ReadLine(day, line) && !line.empty()) {
        ++number;
        // The header line; the first line is one too when it names the columns.
        const bool begins = line.compare(0, 6, "SYMBOL") == 0;
        if (begins || number == 1) {
            SplitView(line, ',', f);
            const bool names = NamesColumns(f);
            if (names) {
                if (auto r = c.Map(f, kNames); !r) return r;
                const auto isin = std::find_if(f.begin(), f.end(),
                                               [](std::string_view name) { return SameColumnName(name, kIsinName); });
                isinAt = isin == f.end() ? kNoColumn : static_cast<size_t>(isin - f.begin());
            }
            if (begins || names) {
                WriteRecord(import, kImportHeader);
                if (metastock) WriteRecord(*metastock, kMetastockHeader);
                continue;
            }
        }
        SplitView(line, ',', f);
        if (f.size() < c.Needed())
            return Fail("line " + std::to_string(number) + " has fewer than " + std::to_string(c.Needed()) + " fields");
        const std::string_view symbol = f[c[kSymbol]], date = f[c[kTimestamp]];

        if (!openInterest) {
            oi.assign(1, '0');
        } else {
            if (!oiLoaded) {
                if (!*openInterest) return Fail("cannot read the open-interest file");
                if (auto r = oiTable.Load(*openInterest); !r) return r;
                oiLoaded = true;
            }
            const auto found = oiTable.Lookup(symbol);
            if (!found) return found.failure();
            oi = *found;
        }

        out.clear();
        out.append(symbol);
        out += ',';
        out.append(date);
        for (const size_t i : {kOpen, kHigh, kLow, kClose, kVolume}) {
            out += ',';
            out.append(f[c[i]]);
        }
        out += ',';
        out += oi;

        if (metastock) {
            if (date != lastDateText) {
                const auto d = ParseDayMonthYear(date);
                if (!d) return Fail("line " + std::to_string(number) + ": \"" + std::string(date) + "\" is not a date");
                lastDateText = date;
                lastDateFormatted = FormatDate(*d, kFileDatePattern);
            }
            msOut.clear();
            msOut.append(symbol);
            msOut += ',';
            msOut.append(symbol);
            msOut += ",D,";
            msOut += lastDateFormatted;
            for (const size_t i : {kOpen, kHigh, kLow, kClose, kVolume}) {
                msOut += ',';
                msOut.append(f[c[i]]);
            }
        }

        const std::string_view series = f[c[kSeries]];
        const bool all = options.filterAll || (eqChoice.empty() && beChoice.empty());
        const bool imported =
            all || (!eqChoice.empty() && series == eqChoice) || (!beChoice.empty() && series == beChoice);
        if (imported) {
            WriteRecord(import, out);
            if (metastock) WriteRecord(*metastock, msOut);
        }
        if (rows)
            rows->Row({symbol, series, f[c[kClose]], f[c[kPrevClose]],
                       isinAt < f.size() ? f[isinAt] : std::string_view{}, imported});
    }
    if (day.bad()) return Fail("cannot read the day file");
    if (!import || (metastock && !*metastock)) return Fail("cannot write the output");
    return {};
}

Result<> ConvertNseDayFile(const std::string& dayFile, Date /*date*/, bool withOpenInterest,
                           const ConvertOptions& options, IDayRows* rows) {
    const std::string oiPath = OpenInterestPathFromDayFile(dayFile);
    std::ifstream oiFile;
    if (withOpenInterest) oiFile.open(PathOf(oiPath), std::ios::binary);  // a missing file fails at the first data row
    auto r = ConvertDayFile(dayFile, ImportPathFromDayFile(dayFile),
                            options.createMetastock ? MetastockPathFromDayFile(dayFile) : std::string(),
                            [&](std::istream& day, ConvertOutputs& out) {
                                return ConvertNseStream(day, withOpenInterest ? &oiFile : nullptr, out.import,
                                                        out.metastock, options, rows);
                            });
    if (!r) return r;
    oiFile.close();
    DeleteIfExists(oiPath);
    return {};
}

}  // namespace ledrovo
