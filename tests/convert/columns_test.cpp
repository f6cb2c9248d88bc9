// Every reader finds its columns by the names of the file's header: the real files with their
// columns moved about, or with one the exchange added, give the same output byte for byte; a file
// whose header lacks a column that is read is refused with the column's name.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "base/Text.h"
#include "convert/BseConverter.h"
#include "convert/CommonLayout.h"
#include "convert/ConvertTestUtil.h"
#include "convert/DayFileColumns.h"
#include "convert/FoConverter.h"
#include "convert/NseConverter.h"
#include "indices/IndexCloseAll.h"
#include "support/CaseName.h"

using namespace ledrovo;
using converttest::Fixture;
using converttest::RealData;
using testsupport::ReadFile;

namespace {

// The file with its columns in `order`: names of its header ("" for an unnamed one), a name it lacks
// being a new column with no values. Line ends are kept.
std::string Rearranged(const std::string& text, const std::vector<std::string>& order) {
    // from[i] is the header index of the i-th name in the order, or -1 when the header lacks that
    // name. It is built once from the first line and then applied to every line, the header
    // included. For example, header "A,B,C" with order {C,X,A} gives from {2,-1,0}: the header
    // becomes "C,X,A" and the row "1,2,3" becomes "3,,1".
    std::vector<int> from;
    std::vector<std::string> header;
    std::string out;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // The CR is taken off before splitting so the last field does not carry it. It is put back
        // after the row is rebuilt, so CRLF files stay CRLF.
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        const auto f = Split(line, ',');
        if (header.empty()) {
            header = f;
            for (const auto& name : order) {
                const auto it = std::find(header.begin(), header.end(), name);
                from.push_back(it == header.end() ? -1 : static_cast<int>(it - header.begin()));
            }
        }
        std::string row;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i) row += ',';
            // A name the header lacks is written as itself on the first line only (start is 0
            // there) and as an empty field on later lines. A row shorter than the header gives an
            // empty field instead of reading past its end.
            if (from[i] < 0)
                row += start == 0 ? order[i] : "";
            else if (static_cast<size_t>(from[i]) < f.size())
                row += f[from[i]];
        }
        // A blank line stays blank rather than turning into a row of bare commas.
        out += line.empty() ? line : row;
        out += cr ? "\r" : "";
        // The newline is written back only where the input had one, so a file without a final
        // newline ends the same way.
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

// The header's names with two swapped.
std::vector<std::string> Swapped(std::vector<std::string> names, const std::string& a, const std::string& b) {
    // Both names are expected in the list; their places are exchanged, and the rest keep their
    // order.
    std::iter_swap(std::find(names.begin(), names.end(), a), std::find(names.begin(), names.end(), b));
    return names;
}

// Drops the first occurrence of the name, so Rearranged leaves out both the header name and every
// value under it.
std::vector<std::string> Without(std::vector<std::string> names, const std::string& name) {
    names.erase(std::find(names.begin(), names.end(), name));
    return names;
}

// The position counts in the list after removal. For example, Moved({A,B,C,D}, "A", 2) gives
// {B,C,A,D}.
std::vector<std::string> Moved(std::vector<std::string> names, const std::string& name, size_t to) {
    names.erase(std::find(names.begin(), names.end(), name));
    names.insert(names.begin() + static_cast<long>(to), name);
    return names;
}

// Inserts a name the file does not have, so Rearranged writes it into the header with an empty
// value on every row.
std::vector<std::string> With(std::vector<std::string> names, const std::string& added, size_t at) {
    names.insert(names.begin() + static_cast<long>(at), added);
    return names;
}

// Splits the first line the same way Rearranged does, CR removed, so the names found here match
// the ones it searches for exactly.
std::vector<std::string> HeaderOf(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Split(line, ',');
}

// A reader's output for a file's text; the failure's reason instead when it fails.
using Reader = std::function<std::string(const std::string& text)>;

// The import and MetaStock outputs are joined, so a column read wrongly shows up in either. On
// failure the error text is returned instead and compared with the case's expected refusal.
std::string Nse(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream import, ms;
    ConvertOptions options;
    options.filterAll = true;
    const auto r = ConvertNseStream(in, nullptr, import, &ms, options);
    return r ? import.str() + ms.str() : r.error();
}

// The converter takes the trading date from its caller. It is the date of the real file's day.
std::string Bse(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream import, ms;
    const auto r = ConvertBseStream(in, MakeDate(2019, 7, 8), import, &ms, ConvertOptions{});
    return r ? import.str() + ms.str() : r.error();
}

// The real lot file is loaded on each call; a failed load is recorded but the conversion still
// runs. optionData is set so option rows reach the output too.
std::string Fo(const std::string& text) {
    MarketLots lots;
    std::ifstream lotFile(RealData("fo_mktlots/fo_mktlots.csv"), std::ios::binary);
    EXPECT_TRUE(lots.Load(lotFile));
    std::istringstream in(text);
    std::ostringstream import, ms;
    ConvertOptions options;
    options.optionData = true;
    const auto r = ConvertFoStream(in, MakeDate(2017, 1, 24), lots, import, &ms, options);
    return r ? import.str() + ms.str() : r.error();
}

// Only the translation to the old layout is exercised here. The result is the old-layout text, not
// an import file.
std::string Common(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream out;
    const auto r = CommonToOldLayout(in, out, CommonFile::NseEquity, MakeDate(2026, 8, 28));
    return r ? out.str() : r.error();
}

// One line per index in the order of quotes->names, each with the value found under the
// upper-cased name. A column mix-up that changes either names or values therefore changes the
// text.
std::string CloseAll(const std::string& text) {
    std::istringstream in(text);
    const auto quotes = ReadCloseAll(in, MakeDate(2026, 9, 1));
    if (!quotes) return quotes.error();
    std::string out;
    for (const auto& name : quotes->names) out += name + ":" + quotes->byName.at(Upper(name)) + "\n";
    return out;
}

// order maps the published header's names to the names of the rearranged file. refused holds the
// exact error text expected from the reader.
struct ColumnCase {
    const char* name;
    std::string file;
    Reader read;
    std::function<std::vector<std::string>(const std::vector<std::string>&)> order;
    std::string refused;  // empty: the same output as the file as published
};

class ColumnsByName : public ::testing::TestWithParam<ColumnCase> {};

// The reference output comes from the file as published. The size check keeps the test from
// passing by comparing two short error messages. The inequality check makes sure the chosen order
// really moved, added or dropped a column.
TEST_P(ColumnsByName, MovedOrAddedColumnsReadTheSameAndAMissingOneIsNamed) {
    const auto& c = GetParam();
    const std::string original = ReadFile(c.file);
    const std::string expected = c.read(original);
    ASSERT_GT(expected.size(), 1000u) << expected.substr(0, 200);
    const std::string changed = Rearranged(original, c.order(HeaderOf(original)));
    ASSERT_NE(changed, original);
    EXPECT_EQ(c.read(changed), c.refused.empty() ? expected : c.refused);
}

const std::string kNseFile = RealData("nse_cm_legacy/cm05JUL2024bhav.csv").string();
const std::string kBseFile = RealData("bse_eq/EQ080719.CSV").string();
const std::string kFoFile = Fixture("fo24JAN2017bhav.csv").string();
const std::string kCommonFile = RealData("nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv").string();
const std::string kCloseAllFile = RealData("nse_index/ind_close_all_01092026.csv").string();

INSTANTIATE_TEST_SUITE_P(
    RealFiles, ColumnsByName,
    ::testing::Values(
        ColumnCase{"nseSwapped", kNseFile, Nse,
                   [](auto h) { return Swapped(Swapped(h, "OPEN", "CLOSE"), "SERIES", "ISIN"); }},
        // The symbol no longer first: the first line is still the header.
        ColumnCase{"nseSymbolMovedAndOneAdded", kNseFile, Nse,
                   [](auto h) { return With(Moved(h, "SYMBOL", 5), "SSNID", 0); }},
        ColumnCase{"nseWithoutTimestamp", kNseFile, Nse, [](auto h) { return Without(h, "TIMESTAMP"); },
                   "layout changed: no column TIMESTAMP"},
        ColumnCase{"bseSwapped", kBseFile, Bse, [](auto h) { return Swapped(Moved(h, "SC_CODE", 3), "HIGH", "LOW"); }},
        ColumnCase{"bseWithoutShares", kBseFile, Bse, [](auto h) { return Without(h, "NO_OF_SHRS"); },
                   "layout changed: no column NO_OF_SHRS"},
        ColumnCase{"foSwappedAndAdded", kFoFile, Fo,
                   [](auto h) { return With(Swapped(Moved(h, "INSTRUMENT", 2), "OPEN", "CLOSE"), "NEW_COL", 1); }},
        ColumnCase{"foWithoutContracts", kFoFile, Fo, [](auto h) { return Without(h, "CONTRACTS"); },
                   "layout changed: no column CONTRACTS"},
        ColumnCase{"commonSwapped", kCommonFile, Common,
                   [](auto h) { return Swapped(Swapped(h, "TckrSymb", "ISIN"), "OpnPric", "ClsPric"); }},
        ColumnCase{"commonAdded", kCommonFile, Common, [](auto h) { return With(h, "AuctnPric", 20); }},
        ColumnCase{"commonWithoutClose", kCommonFile, Common, [](auto h) { return Without(h, "ClsPric"); },
                   "layout changed: no column ClsPric"},
        ColumnCase{"closeAllSwapped", kCloseAllFile, CloseAll,
                   [](auto h) { return Swapped(Moved(h, "Index Name", 4), "Volume", "P/E"); }},
        ColumnCase{"closeAllWithoutClose", kCloseAllFile, CloseAll,
                   [](auto h) { return Without(h, "Closing Index Value"); },
                   "layout changed: no column Closing Index Value"}),
    ledrovo::test::ByName());

// The check a run makes before converting names the same column, and lets a header of another file
// pass (the conversion refuses that on its own terms).
TEST(DayFileColumns, CheckNamesTheMissingColumnBeforeAnyConversion) {
    // Every case overwrites the same file before the check reads it back.
    testsupport::TempDir dir;
    const auto file = (dir / "day.csv").string();
    struct Case {
        std::string text;
        DayFileFormat format;
        bool common;
        std::string refused;
    };
    // Both files are read once; each refused case is the same file with one column dropped from
    // header and rows alike.
    const std::string nse = ReadFile(kNseFile), common = ReadFile(kCommonFile);
    const Case cases[] = {
        {nse, DayFileFormat::NseEquity, false, ""},
        {Rearranged(nse, Without(HeaderOf(nse), "SERIES")), DayFileFormat::NseEquity, false,
         "layout changed: no column SERIES"},
        {common, DayFileFormat::NseEquity, true, ""},
        {Rearranged(common, Without(HeaderOf(common), "TtlTradgVol")), DayFileFormat::NseEquity, true,
         "layout changed: no column TtlTradgVol"},
        // The F&O file needs its lot column, which the equity file does not read.
        {Rearranged(common, Without(HeaderOf(common), "NewBrdLotQty")), DayFileFormat::NseEquity, true, ""},
        {Rearranged(common, Without(HeaderOf(common), "NewBrdLotQty")), DayFileFormat::NseFo, true,
         "layout changed: no column NewBrdLotQty"},
        {"<!DOCTYPE html>\n<html></html>\n", DayFileFormat::NseEquity, true, ""},
        {"<!DOCTYPE html>\n<html></html>\n", DayFileFormat::BseEquity, false, ""},
    };
    for (const auto& c : cases) {
        testsupport::WriteFile(file, c.text);
        const auto r = CheckDayFileColumns(file, c.format, c.common);
        // Success is mapped to an empty string so one comparison covers both the accepted and the
        // refused cases. This includes the HTML pages, which this check lets through.
        EXPECT_EQ(r ? std::string() : r.error(), c.refused) << c.text.substr(0, 60);
    }
}

}  // namespace
