/*
 * Converts an NSE F&O day file into AmiBroker import lines, and optionally Metastock lines. Each
 * contract gets its own ticker, and its volume is contracts times the market lot. ConvertFoStream
 * finds the columns by header names or by fixed places, then buffers consecutive lines of one
 * symbol in a Group. Each finished group goes to FoWriter::Emit, which orders the contracts by
 * expiry, tags each one by rank and writes it through Write. MarketLots holds the lot file as rows
 * numbered by line, with a map from each symbol to its first row. IsLotFile judges whether a
 * stream holds a whole, plausible lot file.
 */
#include "convert/FoConverter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>

#include "base/Numbers.h"
#include "base/Paths.h"
#include "convert/Columns.h"
#include "convert/FileNames.h"

namespace ledrovo {
namespace {
constexpr std::string_view kImportHeader = "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI";
constexpr std::string_view kMetastockHeader = "<Ticker>,<Name>,<Per>,<Date>,<Open>,<High>,<Low>,<Close>,<Vol>,<OI>";
// Load reads fields 1 to 15 (symbol, then 14 lots at f[c + 1] for c = 1..14), so a data line needs
// 16 fields, counting field 0.
constexpr size_t kMinLotFields = 16;
// A lot file lists every F&O underlying, well over a hundred: fewer than this is a reply cut short.
constexpr size_t kMinLotUnderlyings = 20;
// Option contracts beyond the third distinct expiry of a symbol are skipped, one per tag in
// kExpiryTags.
constexpr int kMaxOptionExpiries = 3;

// The columns read, by their header names, and where a file without a header has them.
enum Column : size_t {
    kInstrument,
    kSymbol,
    kExpiry,
    kStrike,
    kOptionType,
    kOpen,
    kHigh,
    kLow,
    kClose,
    kContracts,
    kOpenInterest,
    kColumnCount
};
constexpr std::array<std::string_view, kColumnCount> kNames = {"INSTRUMENT", "SYMBOL",    "EXPIRY_DT", "STRIKE_PR",
                                                               "OPTION_TYP", "OPEN",      "HIGH",      "LOW",
                                                               "CLOSE",      "CONTRACTS", "OPEN_INT"};
// Places in a headerless file: CONTRACTS is field 10 and OPEN_INT is field 12, so fields 9 and 11
// are never read.
constexpr std::array<size_t, kColumnCount> kPlaces = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12};

// A line that holds "INSTRUMENT" is written as a header line; one with a field INSTRUMENT names the
// columns.
bool NamesColumns(const std::vector<std::string_view>& fields) {
    for (const std::string_view field : fields)
        if (SameColumnName(field, kNames[kInstrument])) return true;
    return false;
}

// Trimmed and compared letter by letter in upper case, so " symbol " counts as the header field
// and "SYMBOLS" does not.
bool IsHeaderSymbol(std::string_view field) {
    field = TrimView(field);
    if (field.size() != 6) return false;
    for (size_t i = 0; i < 6; ++i)
        if (std::toupper(static_cast<unsigned char>(field[i])) != "SYMBOL"[i]) return false;
    return true;
}

// substr clamps to the text, so a text shorter than prefix never matches it.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string Quoted(std::string_view text) {
    std::string q(1, '"');
    q += text;
    q += '"';
    return q;
}

// The contracts of one symbol, held in the order read, with their fields.
class Group {
public:
    void Clear() {
        m_text.clear();
        m_fields.clear();
        m_lines.clear();
    }
    bool Empty() const { return m_lines.empty(); }
    size_t Size() const { return m_lines.size(); }
    // The fields point into the reader's line buffer, which the next read overwrites. The line is
    // therefore appended to one buffer, and each field is kept as an offset and length into it.
    // Offsets stay valid when m_text reallocates, where views would not.
    void Add(std::string_view line, const std::vector<std::string_view>& fields) {
        m_lines.push_back({m_fields.size(), fields.size()});
        const size_t base = m_text.size();
        for (const auto f : fields) m_fields.push_back({base + static_cast<size_t>(f.data() - line.data()), f.size()});
        m_text.append(line);
    }
    // The views returned point into m_text, so they hold only until the next Add or Clear.
    void Fields(size_t i, std::vector<std::string_view>& out) const {
        out.clear();
        const std::string_view text = m_text;
        for (size_t k = 0; k < m_lines[i].second; ++k) {
            const auto& [offset, length] = m_fields[m_lines[i].first + k];
            out.push_back(text.substr(offset, length));
        }
    }

private:
    std::string m_text;
    std::vector<std::pair<size_t, size_t>> m_fields;  // offset and length in m_text
    std::vector<std::pair<size_t, size_t>> m_lines;   // first field and field count
};

// Writes one symbol's group at a time. Scratch vectors and the last parsed expiry are members, so
// they are reused from group to group instead of rebuilt.
class FoWriter {
public:
    // Both date texts are formatted once per conversion: dd-mmm-yyyy for import lines and yyyymmdd
    // for Metastock lines.
    FoWriter(Date date, const MarketLots& lots, std::ostream& import, std::ostream* metastock)
        : m_lots(lots),
          m_import(import),
          m_metastock(metastock),
          m_date(FormatDate(date, kFoDatePattern)),
          m_msDate(FormatDate(date, kFileDatePattern)),
          m_tags(ExpiryTags()) {}

    Result<> Emit(std::string_view symbol, const Group& group, const Columns& columns);

private:
    Result<> Write(std::string_view ticker, const std::vector<std::string_view>& f, const Columns& c, int lotColumn,
                   int lotRow);

    const MarketLots& m_lots;
    std::ostream& m_import;
    std::ostream* m_metastock;
    const std::string m_date, m_msDate;
    const std::vector<std::string>& m_tags;
    std::vector<std::string_view> m_fields;
    // key orders the contracts even when the expiry text is not in canonical form; date is set
    // only when the text itself parses. Option ranks use date, so an option whose text parses only
    // as a key fails.
    struct Expiry {
        Date key;                  // orders the group
        std::optional<Date> date;  // field 2 read as it stands: tells option expiries apart
        size_t line;
    };
    std::vector<Expiry> m_order;
    // Kept across groups as well, so an expiry text repeated by the next symbol is not parsed
    // again.
    std::string m_lastRaw;  // the expiries of a group repeat: read each text once
    std::optional<Date> m_lastKey, m_lastDate;
    std::string m_ticker, m_out;
};

Result<> FoWriter::Emit(std::string_view symbol, const Group& group, const Columns& c) {
    // An unknown symbol gets row 0, whose lots are all 1, so its volume equals its contracts.
    const int lotRow = m_lots.FindRow(TrimView(symbol));

    // Sort key: field 2 rebuilt from its characters 1-2, 4-6 and its last four, read as a date.
    m_order.clear();
    for (size_t i = 0; i < group.Size(); ++i) {
        group.Fields(i, m_fields);
        const std::string_view raw = m_fields[c[kExpiry]];
        if (raw != m_lastRaw) {
            m_lastRaw = raw;
            m_lastKey = m_lastDate = std::nullopt;
            // An 11-character text with dashes at 2 and 6, such as 27-Jan-2011, serves as both key
            // and date.
            const bool canonical = raw.size() == 11 && raw[2] == '-' && raw[6] == '-';
            if (canonical) {
                m_lastKey = m_lastDate = ParseDayMonthYear(raw);
            } else {
                // Characters 1-2, "-", 4-6, "-", the last four; shorter texts give what they have.
                std::string key(raw.substr(0, 2));
                key += '-';
                key += raw.substr(std::min<size_t>(3, raw.size()), 3);
                key += '-';
                key += raw.substr(raw.size() < 4 ? 0 : raw.size() - 4);
                m_lastKey = ParseDayMonthYear(key);
                m_lastDate = ParseDayMonthYear(raw);
            }
        }
        // A key that is no date fails the whole conversion, for futures as well as options.
        if (!m_lastKey) return Fail("expiry " + Quoted(raw) + " of " + std::string(symbol) + " is not a date");
        m_order.push_back({*m_lastKey, m_lastDate, i});
    }
    // Equal expiries keep the order read.
    std::sort(m_order.begin(), m_order.end(),
              [](const Expiry& a, const Expiry& b) { return a.key < b.key || (a.key == b.key && a.line < b.line); });

    // e counts distinct option expiries in sorted order and grows each time the date changes.
    // Options that share an expiry therefore share a tag and a lot column, whatever futures lie
    // between them.
    std::optional<Date> lastExpiry;
    int e = 0;
    for (size_t k = 0; k < m_order.size(); ++k) {
        group.Fields(m_order[k].line, m_fields);
        const auto& f = m_fields;
        // Options take tag and lot column from the expiry rank e. A future takes them from k, its
        // index in the whole sorted group, where options are counted too.
        if (StartsWith(f[c[kInstrument]], "OPT")) {
            const auto expiry = m_order[k].date;
            if (!expiry)
                return Fail("expiry " + Quoted(f[c[kExpiry]]) + " of " + std::string(symbol) + " is not a date");
            if (expiry != lastExpiry) {
                if (lastExpiry) ++e;
                lastExpiry = expiry;
            }
            // e only grows, so once the fourth expiry is reached, every later option of the group
            // is skipped as well.
            if (e >= kMaxOptionExpiries) continue;
            // Symbol NIFTY with e = 0, option type CE and strike 5000 gives the ticker
            // NIFTY-I-CE-5000.
            m_ticker.assign(f[c[kSymbol]])
                .append(m_tags[e])
                .append("-")
                .append(f[c[kOptionType]])
                .append("-")
                .append(f[c[kStrike]]);
            // Lot column e + 1 holds the lot of contract rank e; column 0 is the symbol.
            if (auto r = Write(m_ticker, f, c, e + 1, lotRow); !r) return r;
        } else {
            // With three tags, the fourth entry of a group that reaches here fails the conversion
            // instead of being dropped.
            if (k >= m_tags.size()) return Fail(std::string(symbol) + " has more futures than expiry tags");
            m_ticker.assign(f[c[kSymbol]]).append(m_tags[k]);
            if (auto r = Write(m_ticker, f, c, static_cast<int>(k) + 1, lotRow); !r) return r;
        }
    }
    return {};
}

Result<> FoWriter::Write(std::string_view ticker, const std::vector<std::string_view>& f, const Columns& c,
                         int lotColumn, int lotRow) {
    // A lot cell that is not a number fails only when a contract actually uses that column.
    const auto lot = m_lots.Lot(lotRow, lotColumn);
    if (!lot)
        return Fail("lot " + Quoted(m_lots.Cell(lotRow, lotColumn)) + " of " + std::string(ticker) +
                    " is not a number");
    const auto contracts = ParseNumber(f[c[kContracts]]);
    if (!contracts)
        return Fail("contracts " + Quoted(f[c[kContracts]]) + " of " + std::string(ticker) + " is not a number");
    const auto openInterest = ParseNumber(f[c[kOpenInterest]]);
    if (!openInterest)
        return Fail("open interest " + Quoted(f[c[kOpenInterest]]) + " of " + std::string(ticker) + " is not a number");
    // A lot of 50 and 12 contracts give 600 units. A product that overflows to infinity is refused
    // instead of written.
    const double units = *lot * *contracts;
    if (!std::isfinite(units)) return Fail("volume of " + std::string(ticker) + " is out of range");
    const std::string volume = FormatWhole(units);
    const std::string oi = FormatWhole(*openInterest);

    // Import line layout: ticker, dd-mmm-yyyy date, open, high, low, close, volume, open interest.
    // Prices are copied as text.
    m_out.assign(ticker).append(",").append(m_date);
    for (const size_t i : {kOpen, kHigh, kLow, kClose}) m_out.append(",").append(f[c[i]]);
    m_out.append(",").append(volume).append(",").append(oi);
    WriteRecord(m_import, m_out);
    if (m_metastock) {
        // Metastock line layout: ticker twice (ticker and name), period D, yyyymmdd date, then the
        // same prices, volume and open interest.
        m_out.assign(ticker).append(",").append(ticker).append(",D,").append(m_msDate);
        for (const size_t i : {kOpen, kHigh, kLow, kClose}) m_out.append(",").append(f[c[i]]);
        m_out.append(",").append(volume).append(",").append(oi);
        WriteRecord(*m_metastock, m_out);
    }
    return {};
}
}  // namespace

// A line without an INSTRUMENT field passes. Otherwise Map reports the first required name that
// the header lacks.
Result<> CheckFoColumns(std::string_view header) {
    std::vector<std::string_view> fields;
    SplitView(header, ',', fields);
    if (!NamesColumns(fields)) return Ok();
    Columns columns(kPlaces);
    return columns.Map(fields, kNames);
}

MarketLots::MarketLots() {
    Reset();
}

// emplace keeps the first entry, so a lot-file symbol named "Default" still finds row 0.
void MarketLots::Reset() {
    m_rows.assign(1, Row{});
    m_firstRow.clear();
    m_rows[0].cells[0] = std::string("Default");
    for (int c = 1; c <= kLotColumns; ++c) {
        m_rows[0].cells[c] = std::string("1");
        m_rows[0].lots[c] = 1.0;
    }
    m_firstRow.emplace("Default", 0);
}

// Row i is line i of the stream. Row 0 is the default row, and each line, header or not, appends
// exactly one row.
Result<> MarketLots::Load(std::istream& in) {
    Reset();
    std::string line;
    std::vector<std::string_view> f;
    for (int i = 1; ReadLine(in, line); ++i) {
        SplitView(line, ',', f);
        // The check comes before the row is added, so a failing load leaves the table partly
        // filled.
        if (f.size() < 2) return Fail("lot file line " + std::to_string(i) + " has fewer than 2 fields");
        Row& row = m_rows.emplace_back();
        if (!IsHeaderSymbol(f[1])) {
            if (f.size() < kMinLotFields)
                return Fail("lot file line " + std::to_string(i) + " has fewer than 16 fields");
            row.cells[0] = TrimView(f[1]);
            for (int c = 1; c <= kLotColumns; ++c) {
                const std::string_view lot = TrimView(f[c + 1]);
                // A blank lot cell reads as "1". A text that is no number keeps its cell, and its
                // lot is left empty.
                row.cells[c] = lot.empty() ? std::string_view("1") : lot;
                row.lots[c] = ParseNumber(row.cells[c]);
            }
        }
        m_firstRow.emplace(row.cells[0], i);  // the first row of a symbol wins
    }
    // The fail state set at end of file is expected. Only bad() marks a real read error.
    if (in.bad()) return Fail("cannot read the lot file");
    return {};
}

Result<> MarketLots::LoadFile(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in) return Fail("cannot open " + path);
    return Load(in);
}

// The header line is read and checked here, so Load numbers its rows from the file's second line.
// Only the lot values and the count of symbols are judged afterwards.
bool IsLotFile(std::istream& in) {
    std::string line;
    if (!ReadLine(in, line)) return false;
    std::vector<std::string_view> f;
    SplitView(line, ',', f);
    if (f.size() < 2 || !IsHeaderSymbol(f[1])) return false;
    // A reply cut short mostly ends inside a line; a whole file ends with its line break.
    if (!EndsWithLineBreak(in)) return false;
    MarketLots lots;
    if (!lots.Load(in)) return false;
    // A lot is a whole number of units: "0", "-50", "2.5" or "nan" is no lot (a blank cell reads 1).
    std::set<std::string_view> underlyings;
    for (int row = 1; row < lots.RowCount(); ++row) {
        if (lots.Cell(row, 0).empty()) continue;  // a header line
        for (int c = 1; c <= MarketLots::kLotColumns; ++c) {
            const auto lot = ParseDigits(lots.Cell(row, c));
            if (!lot || *lot == 0) return false;
        }
        underlyings.insert(lots.Cell(row, 0));
    }
    // A reply cut at a line end after a few rows gives the rest the default lot of 1, and their
    // volumes would be counted in contracts.
    return underlyings.size() >= kMinLotUnderlyings;
}

bool IsLotFile(const std::string& path) {
    std::ifstream in(PathOf(path), std::ios::binary);
    return in && IsLotFile(in);
}

// The transparent hash and equal_to<> let a string_view be looked up without building a string.
int MarketLots::FindRow(std::string_view symbol) const {
    const auto it = m_firstRow.find(symbol);
    return it == m_firstRow.end() ? 0 : it->second;
}

Result<> ConvertFoStream(std::istream& day, Date date, const MarketLots& lots, std::ostream& import,
                         std::ostream* metastock, const ConvertOptions& options) {
    FoWriter writer(date, lots, import, metastock);
    Group group;
    std::string current, line;
    std::vector<std::string_view> f;
    size_t number = 0;
    Columns c(kPlaces);

    while (ReadLine(day, line)) {
        ++number;
        // Only a line containing INSTRUMENT is tried as a header. Such a line is never converted,
        // and it writes a header record to each output whether or not it names the columns.
        if (line.find("INSTRUMENT") != std::string::npos) {
            SplitView(line, ',', f);
            if (NamesColumns(f)) {
                // The mapping goes into a copy, so a failing Map leaves c intact. A group already
                // held is flushed with the columns its lines were split by.
                Columns named = c;
                if (auto r = named.Map(f, kNames); !r) return r;
                // Rows held so far are written by the columns they came with.
                if (named != c && !group.Empty()) {
                    if (auto r = writer.Emit(current, group, c); !r) return r;
                    group.Clear();
                    current.clear();
                }
                c = named;
            }
            WriteRecord(import, kImportHeader);
            if (metastock) WriteRecord(*metastock, kMetastockHeader);
            continue;
        }
        const bool optionData = options.optionData;
        // Futures alone: a line whose instrument comes first is passed over before it is split.
        if (!optionData && c[kInstrument] == 0 && !StartsWith(line, "FUT")) continue;

        SplitView(line, ',', f);
        if (f.size() < c.Needed())
            return Fail("line " + std::to_string(number) + " has fewer than " + std::to_string(c.Needed()) + " fields");
        const std::string_view instrument = f[c[kInstrument]];
        if (!optionData && !StartsWith(instrument, "FUT")) continue;
        bool untraded = false;
        // An option whose open, high and low are all 0 is dropped. Its symbol still ends the
        // previous group first, so a new symbol's untraded line can leave an empty group.
        if (StartsWith(instrument, "OPT")) {
            const auto open = ParseNumber(f[c[kOpen]]), high = ParseNumber(f[c[kHigh]]), low = ParseNumber(f[c[kLow]]);
            if (!open || !high || !low)
                return Fail("line " + std::to_string(number) + ": open, high or low is not a number");
            untraded = *open == 0 && *high == 0 && *low == 0;
        }

        const std::string_view symbol = f[c[kSymbol]];
        // A symbol is grouped only while its lines are consecutive. If it reappears after another
        // symbol, it is emitted again as a new group with its tags counted afresh.
        if (symbol != current) {
            if (!group.Empty())
                if (auto r = writer.Emit(current, group, c); !r) return r;
            current = symbol;
            group.Clear();
        }
        if (!untraded) group.Add(line, f);
    }
    if (day.bad()) return Fail("cannot read the day file");
    // The last group has no following symbol to flush it.
    if (!group.Empty())
        if (auto r = writer.Emit(current, group, c); !r) return r;
    // Write errors are not checked record by record; they show in the stream state here, after
    // everything is written.
    if (!import || (metastock && !*metastock)) return Fail("cannot write the output");
    return {};
}

Result<> ConvertFoDayFileWithLots(const std::string& dayFile, Date date, const MarketLots& lots,
                                  const std::string& foDataFolder, const ConvertOptions& options) {
    // The import file goes to the F&O data folder under the date's name, while the Metastock file
    // is named after the day file and sits beside it.
    return ConvertDayFile(dayFile, ImportFilePath(foDataFolder, date),
                          options.createMetastock ? MetastockPathFromDayFile(dayFile) : std::string(),
                          [&](std::istream& day, ConvertOutputs& out) {
                              return ConvertFoStream(day, date, lots, out.import, out.metastock, options);
                          });
}

Result<> ConvertFoDayFile(const std::string& dayFile, Date date, const std::string& foDataFolder,
                          const ConvertOptions& options) {
    MarketLots lots;
    // The lot file is read first, so a missing or unreadable lot file fails before the day file is
    // touched.
    if (auto r = lots.LoadFile(LotFilePath(foDataFolder)); !r) return r;
    return ConvertFoDayFileWithLots(dayFile, date, lots, foDataFolder, options);
}

}  // namespace ledrovo
