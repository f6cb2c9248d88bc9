/*
 * Rewrites a day file in the exchanges' common layout into the old layout of one kind: NSE equity,
 * NSE F&O or BSE equity. A Rewriter is given the header first, which maps the needed columns by
 * name and writes the old header. Each later row must pass Check (the header's field count, the
 * asked trade date, the kind's segment and source) before Row rebuilds it. Equity rows are written
 * at once, while F&O rows are kept and written sorted after the last row. The file overload writes
 * through AtomicOutput, so oldFile appears only when the whole rewrite succeeds.
 */
#include "convert/CommonLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "base/Numbers.h"
#include "base/Paths.h"
#include "convert/Columns.h"
#include "convert/FileNames.h"
#include "convert/FoConverter.h"

namespace ledrovo {
namespace {

// Columns of the common layout used here, found by their names in the header.
enum Col : size_t {
    kTradDt,
    kSgmt,
    kSrc,
    kFinInstrmTp,
    kFinInstrmId,
    kIsin,
    kTckrSymb,
    kSctySrs,
    kXpryDt,
    kStrkPric,
    kOptnTp,
    kOpnPric,
    kHghPric,
    kLwPric,
    kClsPric,
    kLastPric,
    kPrvsClsgPric,
    kSttlmPric,
    kOpnIntrst,
    kChngInOpnIntrst,
    kTtlTradgVol,
    kTtlTrfVal,
    kTtlNbOfTxsExctd,
    kNewBrdLotQty,
    kColCount
};
// kNames[c] names column c of Col, the order Map indexes places by. kPlaces below gives each
// column its place in kCommonHeader: Sgmt is at 2 because BizDt, which is not read, is at 1.
constexpr std::array<std::string_view, kColCount> kNames = {"TradDt",
                                                            "Sgmt",
                                                            "Src",
                                                            "FinInstrmTp",
                                                            "FinInstrmId",
                                                            "ISIN",
                                                            "TckrSymb",
                                                            "SctySrs",
                                                            "XpryDt",
                                                            "StrkPric",
                                                            "OptnTp",
                                                            "OpnPric",
                                                            "HghPric",
                                                            "LwPric",
                                                            "ClsPric",
                                                            "LastPric",
                                                            "PrvsClsgPric",
                                                            "SttlmPric",
                                                            "OpnIntrst",
                                                            "ChngInOpnIntrst",
                                                            "TtlTradgVol",
                                                            "TtlTrfVal",
                                                            "TtlNbOfTxsExctd",
                                                            "NewBrdLotQty"};
// Their places in kCommonHeader.
constexpr std::array<size_t, kColCount> kPlaces = {0,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 14,
                                                   15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 28};

// The columns each kind of file is read by, checks included, in the order a missing one is named.
constexpr std::array<size_t, 15> kEquityColumns = {kTradDt,       kSgmt,        kSrc,       kTckrSymb,        kSctySrs,
                                                   kOpnPric,      kHghPric,     kLwPric,    kClsPric,         kLastPric,
                                                   kPrvsClsgPric, kTtlTradgVol, kTtlTrfVal, kTtlNbOfTxsExctd, kIsin};
constexpr std::array<size_t, 18> kFoColumns = {
    kTradDt,  kSgmt,   kSrc,     kFinInstrmTp, kTckrSymb,    kXpryDt,       kStrkPric,  kOptnTp,    kOpnPric,
    kHghPric, kLwPric, kClsPric, kSttlmPric,   kTtlTradgVol, kNewBrdLotQty, kTtlTrfVal, kOpnIntrst, kChngInOpnIntrst};
constexpr std::array<size_t, 16> kBseColumns = {
    kTradDt,  kSgmt,   kSrc,     kFinInstrmId, kTckrSymb,     kSctySrs,         kFinInstrmTp, kOpnPric,
    kHghPric, kLwPric, kClsPric, kLastPric,    kPrvsClsgPric, kTtlNbOfTxsExctd, kTtlTradgVol, kTtlTrfVal};

// BseEquity, and any value the switch does not list, gets kBseColumns.
std::span<const size_t> ColumnsOf(CommonFile kind) {
    switch (kind) {
        case CommonFile::NseEquity:
            return kEquityColumns;
        case CommonFile::NseFo:
            return kFoColumns;
        case CommonFile::BseEquity:
            break;
    }
    return kBseColumns;
}

// Where the columns of kind stand in header: a failure naming the first one missing ("layout
// changed"), or "unknown header" when the header names none of the layout's columns (another file).
Result<Columns> MapHeader(std::string_view header, CommonFile kind) {
    std::vector<std::string_view> fields;
    SplitView(header, ',', fields);
    // This runs before mapping, so a file of another kind gets "unknown header" (its first 80
    // characters shown) rather than the name of a missing column.
    if (!NamesAny(fields, kNames)) return Fail("unknown header: " + std::string(header.substr(0, 80)));
    // It starts from the common places, but every column a kind reads is in its required list, so
    // a successful Map replaces each place that is read.
    Columns columns(kPlaces);
    if (auto r = columns.Map(fields, kNames, ColumnsOf(kind)); !r) return r.failure();
    return columns;
}

constexpr std::string_view kNseHeader =
    "SYMBOL,SERIES,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,TOTTRDQTY,TOTTRDVAL,TIMESTAMP,TOTALTRADES,ISIN,";
constexpr std::string_view kFoHeader =
    "INSTRUMENT,SYMBOL,EXPIRY_DT,STRIKE_PR,OPTION_TYP,OPEN,HIGH,LOW,CLOSE,SETTLE_PR,CONTRACTS,VAL_INLAKH,OPEN_INT,"
    "CHG_IN_OI,TIMESTAMP,";
constexpr std::string_view kBseHeader =
    "SC_CODE,SC_NAME,SC_GROUP,SC_TYPE,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,NO_TRADES,NO_OF_SHRS,NET_TURNOV,TDCLOINDI";

// 05-JUL-2024, as the old files write their dates.
std::string OldDate(Date d) {
    return FormatDate(d, "dd-mmm-yyyy", true);
}

// A strike as the old files wrote it: no trailing zeros after the point ("24000.00" -> "24000").
std::string_view PlainStrike(std::string_view s) {
    // Zeros are trimmed only after a point, or "24000" would become "24". So "24050.50" gives
    // "24050.5", and ".00" gives an empty text, which Fo writes as "0".
    if (s.find('.') == std::string_view::npos) return s;
    while (!s.empty() && s.back() == '0') s.remove_suffix(1);
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
    return s;
}

// Any other type gives an empty text, and Fo leaves that row out.
std::string_view FoInstrument(std::string_view type) {
    if (type == "IDF") return "FUTIDX";
    if (type == "STF") return "FUTSTK";
    if (type == "IDO") return "OPTIDX";
    if (type == "STO") return "OPTSTK";
    return {};
}

// Order of the instruments in the old F&O files.
int FoRank(std::string_view instrument) {
    // Only OPTSTK reaches 3, since Fo drops every other type first; the ranks order the rows
    // FUTIDX, FUTSTK, OPTIDX, OPTSTK.
    return instrument == "FUTIDX" ? 0 : instrument == "FUTSTK" ? 1 : instrument == "OPTIDX" ? 2 : 3;
}

// 12345678 divided by 100000 is 123.45678, written with two decimals. A text that is not a number
// is kept as it was.
std::string Lakhs(std::string_view value) {
    const auto v = ParseNumber(value);
    if (!v) return std::string(value);
    return FormatFixed(*v / 100000.0, 2);
}

std::string Line(size_t number) {
    return "line " + std::to_string(number);
}

}  // namespace

namespace {
// One day's file in the common layout, rewritten row by row into the old layout of its kind.
class Rewriter {
public:
    // The segment is FO only for F&O and the source is BSE only for BSE equity. The asked date is
    // kept as text because Check compares TradDt with it as text.
    Rewriter(CommonFile kind, Date tradeDate)
        : m_kind(kind),
          m_segment(kind == CommonFile::NseFo ? "FO" : "CM"),
          m_source(kind == CommonFile::BseEquity ? "BSE" : "NSE"),
          m_asked(FormatDate(tradeDate, "yyyy-mm-dd")),
          m_timestamp(OldDate(tradeDate)) {}

    // The header line is the common layout's, its columns found by name; the old layout's header is
    // written for it.
    Result<> Header(std::string_view header, std::ostream& out) {
        if (header.substr(0, 3) == "\xEF\xBB\xBF") header.remove_prefix(3);  // a byte-order mark
        auto columns = MapHeader(header, m_kind);
        if (!columns) return columns.failure();
        m_c = *columns;
        // Counting commas gives the header's field count, 34 for kCommonHeader. Check holds every
        // row to this count, and every mapped place lies below it, so each place indexes inside
        // the row.
        m_fields = static_cast<size_t>(std::count(header.begin(), header.end(), ',')) + 1;
        WriteRecord(out, m_kind == CommonFile::NseEquity ? kNseHeader
                         : m_kind == CommonFile::NseFo   ? kFoHeader
                                                         : kBseHeader);
        return {};
    }

    // A row of the day, exchange and segment asked for.
    Result<> Check(const std::vector<std::string_view>& f, size_t number) const {
        // This is checked first because the checks below index the row by mapped places, which are
        // in range only for a row with the header's field count.
        if (f.size() != m_fields)
            return Fail(Line(number) + " has " + std::to_string(f.size()) + " fields, not " + std::to_string(m_fields));
        // The date must be the same text, e.g. "2024-07-05", so a date written any other way is
        // refused.
        if (f[m_c[kTradDt]] != m_asked)
            return Fail(Line(number) + ": trade date " + std::string(f[m_c[kTradDt]]) + ", asked for " + m_asked);
        if (f[m_c[kSgmt]] != m_segment || f[m_c[kSrc]] != m_source)
            return Fail(Line(number) + ": segment " + std::string(f[m_c[kSrc]]) + " " + std::string(f[m_c[kSgmt]]) +
                        ", asked for " + std::string(m_source) + " " + std::string(m_segment));
        return {};
    }

    Result<> Row(const std::vector<std::string_view>& f, size_t number, std::ostream& out) {
        // m_row is cleared for every row, so a row that Fo leaves out or fails on leaves nothing
        // behind.
        m_row.clear();
        switch (m_kind) {
            case CommonFile::NseEquity:
                Equity(f);
                break;
            case CommonFile::NseFo:
                return Fo(f, number);  // written in order at the end
            case CommonFile::BseEquity:
                Bse(f);
                break;
        }
        WriteRecord(out, m_row);
        return {};
    }

    // F&O rows in the old files' order, by instrument and symbol, so a symbol's futures and its
    // options form groups of their own as the converter expects.
    void WriteFoRows(std::ostream& out) {
        // The stable sort keeps the rows of one instrument and symbol in the order read, and
        // symbols compare byte by byte. For the other kinds m_foRows stays empty and nothing is
        // written.
        std::stable_sort(m_foRows.begin(), m_foRows.end(), [](const FoRow& a, const FoRow& b) {
            return a.instrument != b.instrument ? a.instrument < b.instrument : a.symbol < b.symbol;
        });
        for (const auto& r : m_foRows) WriteRecord(out, r.text);
    }

private:
    // An F&O record kept until the end, with its two sort keys: the FoRank of its instrument and
    // its symbol.
    struct FoRow {
        int instrument;
        std::string symbol, text;
    };

    // Every field is followed by a comma, the last one included, which matches the trailing comma
    // of the old NSE and F&O headers.
    void Add(std::string_view field) {
        m_row.append(field);
        m_row += ',';
    }

    void Equity(const std::vector<std::string_view>& f) {
        for (const size_t c : {kTckrSymb, kSctySrs, kOpnPric, kHghPric, kLwPric, kClsPric, kLastPric, kPrvsClsgPric,
                               kTtlTradgVol, kTtlTrfVal})
            Add(f[m_c[c]]);
        // TIMESTAMP comes from the asked trade date, which Check has already matched against the
        // row's TradDt.
        Add(m_timestamp);
        Add(f[m_c[kTtlNbOfTxsExctd]]);
        Add(f[m_c[kIsin]]);
    }

    Result<> Fo(const std::vector<std::string_view>& f, size_t number) {
        const std::string_view instrument = FoInstrument(f[m_c[kFinInstrmTp]]);
        // Success with nothing stored drops rows of other instrument types without failing the
        // file.
        if (instrument.empty()) return {};  // not a future or an option
        const auto expiry = DateFromIso(f[m_c[kXpryDt]]);
        if (!expiry) return Fail(Line(number) + ": expiry \"" + std::string(f[m_c[kXpryDt]]) + "\" is not a date");
        const auto contracts = ParseNumber(f[m_c[kTtlTradgVol]]);
        const auto lot = ParseNumber(f[m_c[kNewBrdLotQty]]);
        if (!contracts || !lot) return Fail(Line(number) + ": volume or lot is not a number");
        // Contracts times lot gives units: 120 contracts with a lot of 75 give 9000. A product
        // that is not finite is refused because FormatWhole needs a finite value.
        if (!std::isfinite(*contracts * *lot)) return Fail(Line(number) + ": volume in units is out of range");
        const std::string_view strike = PlainStrike(f[m_c[kStrkPric]]);
        Add(instrument);
        Add(f[m_c[kTckrSymb]]);
        Add(OldDate(*expiry));
        // An empty strike is written as 0 and an empty option type as XX; empty open-interest
        // figures below become 0 as well.
        Add(strike.empty() ? std::string_view("0") : strike);
        Add(f[m_c[kOptnTp]].empty() ? std::string_view("XX") : f[m_c[kOptnTp]]);
        for (const size_t c : {kOpnPric, kHghPric, kLwPric, kClsPric, kSttlmPric}) Add(f[m_c[c]]);
        Add(FormatWhole(*contracts * *lot));
        Add(Lakhs(f[m_c[kTtlTrfVal]]));
        Add(f[m_c[kOpnIntrst]].empty() ? std::string_view("0") : f[m_c[kOpnIntrst]]);
        Add(f[m_c[kChngInOpnIntrst]].empty() ? std::string_view("0") : f[m_c[kChngInOpnIntrst]]);
        Add(m_timestamp);
        // m_row holds the whole record with its trailing comma and is copied, so the next row can
        // reuse it.
        m_foRows.push_back({FoRank(instrument), std::string(f[m_c[kTckrSymb]]), m_row});
        return {};
    }

    // SC_NAME from the short scrip id ("RELIANCE"), the nearest to the old column's short name: the
    // long FinInstrmNm would change every user's tickers.
    void Bse(const std::vector<std::string_view>& f) {
        for (const size_t c : {kFinInstrmId, kTckrSymb, kSctySrs, kFinInstrmTp, kOpnPric, kHghPric, kLwPric, kClsPric,
                               kLastPric, kPrvsClsgPric, kTtlNbOfTxsExctd, kTtlTradgVol, kTtlTrfVal})
            Add(f[m_c[c]]);  // the trailing comma leaves TDCLOINDI empty
    }

    const CommonFile m_kind;
    // These are the common places until Header replaces them; Check and Row rely on Header having
    // succeeded first.
    Columns m_c{kPlaces};
    size_t m_fields = 0;  // the header's: every row has as many
    const std::string_view m_segment, m_source;
    const std::string m_asked, m_timestamp;
    std::string m_row;
    std::vector<FoRow> m_foRows;
};
}  // namespace

Result<> CheckCommonColumns(std::string_view header, CommonFile kind) {
    // The byte-order mark is stripped and the header split as in Header, then mapped as in
    // MapHeader, except that a header naming none of the columns returns Ok.
    if (header.substr(0, 3) == "\xEF\xBB\xBF") header.remove_prefix(3);
    std::vector<std::string_view> fields;
    SplitView(header, ',', fields);
    if (!NamesAny(fields, kNames)) return Ok();
    Columns columns(kPlaces);
    return columns.Map(fields, kNames, ColumnsOf(kind));
}

Result<> CommonToOldLayout(std::istream& in, std::ostream& out, CommonFile kind, Date tradeDate) {
    Rewriter rewriter(kind, tradeDate);
    std::string line;
    if (!ReadLine(in, line)) return Fail("empty file: no header line");
    if (auto r = rewriter.Header(line, out); !r) return r;
    std::vector<std::string_view> f;
    for (size_t number = 2; ReadLine(in, line) && !line.empty(); ++number) {
        SplitView(line, ',', f);
        if (auto r = rewriter.Check(f, number); !r) return r;
        // A failure returns at once and leaves what was already written in out; the file overload
        // then discards it by never committing.
        if (auto r = rewriter.Row(f, number, out); !r) return r;
    }
    // bad, not eof, tells a read error apart from the normal end of the stream.
    if (in.bad()) return Fail("cannot read the file");
    // F&O rows are written only after every row has passed, and the output's state is checked
    // after that.
    rewriter.WriteFoRows(out);
    if (!out) return Fail("cannot write the output");
    return {};
}

Result<> CommonToOldLayout(const std::string& commonFile, const std::string& oldFile, CommonFile kind, Date tradeDate) {
    DayFileInput in(commonFile);
    if (!in.IsOpen()) return Fail("cannot open " + commonFile);
    auto out = OpenOutput(oldFile);
    if (!out) return out.failure();
    // On a failure the AtomicOutput is destroyed without Commit, which removes its temporary file.
    if (auto r = CommonToOldLayout(in.Stream(), (*out)->Stream(), kind, tradeDate); !r) return r;
    return (*out)->Commit();
}

Result<> ConvertFoUnitsDayFile(const std::string& dayFile, Date date, const std::string& foDataFolder,
                               const ConvertOptions& options) {
    const MarketLots unitLots;  // the default row only: every lot is 1
    return ConvertFoDayFileWithLots(dayFile, date, unitLots, foDataFolder, options);
}

}  // namespace ledrovo
