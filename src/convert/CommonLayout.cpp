#include "convert/CommonLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/Numbers.h"
#include "base/Paths.h"
#include "convert/FileNames.h"
#include "convert/FoConverter.h"

namespace ledrovo {
namespace {

// Columns of the common layout used here.
enum Col {
    kTradDt = 0,
    kSgmt = 2,
    kSrc = 3,
    kFinInstrmTp = 4,
    kFinInstrmId = 5,
    kIsin = 6,
    kTckrSymb = 7,
    kSctySrs = 8,
    kXpryDt = 9,
    kStrkPric = 11,
    kOptnTp = 12,
    kOpnPric = 14,
    kHghPric = 15,
    kLwPric = 16,
    kClsPric = 17,
    kLastPric = 18,
    kPrvsClsgPric = 19,
    kSttlmPric = 21,
    kOpnIntrst = 22,
    kChngInOpnIntrst = 23,
    kTtlTradgVol = 24,
    kTtlTrfVal = 25,
    kTtlNbOfTxsExctd = 26,
    kNewBrdLotQty = 28,
    kColumns = 34
};

constexpr std::string_view kNseHeader =
    "SYMBOL,SERIES,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,TOTTRDQTY,TOTTRDVAL,TIMESTAMP,TOTALTRADES,ISIN,";
constexpr std::string_view kFoHeader =
    "INSTRUMENT,SYMBOL,EXPIRY_DT,STRIKE_PR,OPTION_TYP,OPEN,HIGH,LOW,CLOSE,SETTLE_PR,CONTRACTS,VAL_INLAKH,OPEN_INT,"
    "CHG_IN_OI,TIMESTAMP,";
constexpr std::string_view kBseHeader =
    "SC_CODE,SC_NAME,SC_GROUP,SC_TYPE,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,NO_TRADES,NO_OF_SHRS,NET_TURNOV,TDCLOINDI";

std::optional<Date> ParseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto y = ParseDigits(text.substr(0, 4)), m = ParseDigits(text.substr(5, 2)),
               d = ParseDigits(text.substr(8, 2));
    if (!y || !m || !d) return std::nullopt;
    return ValidDate(*y, *m, *d);
}

// 05-JUL-2024, as the old files write their dates.
std::string OldDate(Date d) {
    return FormatDate(d, "dd-mmm-yyyy", true);
}

// A strike as the old files wrote it: no trailing zeros after the point ("24000.00" -> "24000").
std::string_view PlainStrike(std::string_view s) {
    if (s.find('.') == std::string_view::npos) return s;
    while (!s.empty() && s.back() == '0') s.remove_suffix(1);
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
    return s;
}

std::string_view FoInstrument(std::string_view type) {
    if (type == "IDF") return "FUTIDX";
    if (type == "STF") return "FUTSTK";
    if (type == "IDO") return "OPTIDX";
    if (type == "STO") return "OPTSTK";
    return {};
}

// Order of the instruments in the old F&O files.
int FoRank(std::string_view instrument) {
    return instrument == "FUTIDX" ? 0 : instrument == "FUTSTK" ? 1 : instrument == "OPTIDX" ? 2 : 3;
}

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
    Rewriter(CommonFile kind, Date tradeDate)
        : m_kind(kind),
          m_segment(kind == CommonFile::NseFo ? "FO" : "CM"),
          m_source(kind == CommonFile::BseEquity ? "BSE" : "NSE"),
          m_asked(FormatDate(tradeDate, "yyyy-mm-dd")),
          m_timestamp(OldDate(tradeDate)) {}

    // The header line is the common layout's; the old layout's header is written for it.
    Result<> Header(std::string_view header, std::ostream& out) const {
        if (header.substr(0, 3) == "\xEF\xBB\xBF") header.remove_prefix(3);  // a byte-order mark
        if (header != kCommonHeader) return Fail("unknown header: " + std::string(header.substr(0, 80)));
        WriteRecord(out, m_kind == CommonFile::NseEquity ? kNseHeader
                         : m_kind == CommonFile::NseFo   ? kFoHeader
                                                         : kBseHeader);
        return {};
    }

    // A row of the day, exchange and segment asked for.
    Result<> Check(const std::vector<std::string_view>& f, size_t number) const {
        if (f.size() != kColumns) return Fail(Line(number) + " has " + std::to_string(f.size()) + " fields, not 34");
        if (f[kTradDt] != m_asked)
            return Fail(Line(number) + ": trade date " + std::string(f[kTradDt]) + ", asked for " + m_asked);
        if (f[kSgmt] != m_segment || f[kSrc] != m_source)
            return Fail(Line(number) + ": segment " + std::string(f[kSrc]) + " " + std::string(f[kSgmt]) +
                        ", asked for " + std::string(m_source) + " " + std::string(m_segment));
        return {};
    }

    Result<> Row(const std::vector<std::string_view>& f, size_t number, std::ostream& out) {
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
        std::stable_sort(m_foRows.begin(), m_foRows.end(), [](const FoRow& a, const FoRow& b) {
            return a.instrument != b.instrument ? a.instrument < b.instrument : a.symbol < b.symbol;
        });
        for (const auto& r : m_foRows) WriteRecord(out, r.text);
    }

private:
    struct FoRow {
        int instrument;
        std::string symbol, text;
    };

    void Add(std::string_view field) {
        m_row.append(field);
        m_row += ',';
    }

    void Equity(const std::vector<std::string_view>& f) {
        for (const int c : {kTckrSymb, kSctySrs, kOpnPric, kHghPric, kLwPric, kClsPric, kLastPric, kPrvsClsgPric,
                            kTtlTradgVol, kTtlTrfVal})
            Add(f[c]);
        Add(m_timestamp);
        Add(f[kTtlNbOfTxsExctd]);
        Add(f[kIsin]);
    }

    Result<> Fo(const std::vector<std::string_view>& f, size_t number) {
        const std::string_view instrument = FoInstrument(f[kFinInstrmTp]);
        if (instrument.empty()) return {};  // not a future or an option
        const auto expiry = ParseIsoDate(f[kXpryDt]);
        if (!expiry) return Fail(Line(number) + ": expiry \"" + std::string(f[kXpryDt]) + "\" is not a date");
        const auto contracts = ParseNumber(f[kTtlTradgVol]);
        const auto lot = ParseNumber(f[kNewBrdLotQty]);
        if (!contracts || !lot) return Fail(Line(number) + ": volume or lot is not a number");
        if (!std::isfinite(*contracts * *lot)) return Fail(Line(number) + ": volume in units is out of range");
        const std::string_view strike = PlainStrike(f[kStrkPric]);
        Add(instrument);
        Add(f[kTckrSymb]);
        Add(OldDate(*expiry));
        Add(strike.empty() ? std::string_view("0") : strike);
        Add(f[kOptnTp].empty() ? std::string_view("XX") : f[kOptnTp]);
        for (const int c : {kOpnPric, kHghPric, kLwPric, kClsPric, kSttlmPric}) Add(f[c]);
        Add(FormatWhole(*contracts * *lot));
        Add(Lakhs(f[kTtlTrfVal]));
        Add(f[kOpnIntrst].empty() ? std::string_view("0") : f[kOpnIntrst]);
        Add(f[kChngInOpnIntrst].empty() ? std::string_view("0") : f[kChngInOpnIntrst]);
        Add(m_timestamp);
        m_foRows.push_back({FoRank(instrument), std::string(f[kTckrSymb]), m_row});
        return {};
    }

    // SC_NAME from the short scrip id ("RELIANCE"), the nearest to the old column's short name: the
    // long FinInstrmNm would change every user's tickers.
    void Bse(const std::vector<std::string_view>& f) {
        for (const int c : {kFinInstrmId, kTckrSymb, kSctySrs, kFinInstrmTp, kOpnPric, kHghPric, kLwPric, kClsPric,
                            kLastPric, kPrvsClsgPric, kTtlNbOfTxsExctd, kTtlTradgVol, kTtlTrfVal})
            Add(f[c]);  // the trailing comma leaves TDCLOINDI empty
    }

    const CommonFile m_kind;
    const std::string_view m_segment, m_source;
    const std::string m_asked, m_timestamp;
    std::string m_row;
    std::vector<FoRow> m_foRows;
};
}  // namespace

Result<> CommonToOldLayout(std::istream& in, std::ostream& out, CommonFile kind, Date tradeDate) {
    Rewriter rewriter(kind, tradeDate);
    std::string line;
    if (!ReadLine(in, line)) return Fail("empty file: no header line");
    if (auto r = rewriter.Header(line, out); !r) return r;
    std::vector<std::string_view> f;
    for (size_t number = 2; ReadLine(in, line) && !line.empty(); ++number) {
        SplitView(line, ',', f);
        if (auto r = rewriter.Check(f, number); !r) return r;
        if (auto r = rewriter.Row(f, number, out); !r) return r;
    }
    if (in.bad()) return Fail("cannot read the file");
    rewriter.WriteFoRows(out);
    if (!out) return Fail("cannot write the output");
    return {};
}

Result<> CommonToOldLayout(const std::string& commonFile, const std::string& oldFile, CommonFile kind, Date tradeDate) {
    std::ifstream in(PathOf(commonFile), std::ios::binary);
    if (!in) return Fail("cannot open " + commonFile);
    auto out = OpenOutput(oldFile);
    if (!out) return out.failure();
    if (auto r = CommonToOldLayout(in, (*out)->Stream(), kind, tradeDate); !r) return r;
    return (*out)->Commit();
}

Result<> ConvertFoUnitsDayFile(const std::string& dayFile, Date date, const std::string& foDataFolder,
                               const ConvertOptions& options) {
    const MarketLots unitLots;  // the default row only: every lot is 1
    return ConvertFoDayFileWithLots(dayFile, date, unitLots, foDataFolder, options);
}

}  // namespace ledrovo
