// Files in the exchanges' common layout give the same import files as the same data in the old layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/Text.h"
#include "convert/BseConverter.h"
#include "convert/CommonLayout.h"
#include "convert/ConvertTestUtil.h"
#include "convert/FileNames.h"
#include "convert/FoConverter.h"
#include "convert/NseConverter.h"
#include "support/CommaLocale.h"

using namespace ledrovo;
using converttest::Fixture;
using converttest::RealData;
using converttest::Records;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// Each line with its trailing CR removed, so CRLF and LF files give the same strings.
std::vector<std::string> FileLines(const std::filesystem::path& p) {
    std::vector<std::string> lines;
    std::ifstream in(p, std::ios::binary);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// A row of the common layout: the named columns set, the others empty.
std::string CommonRow(const std::map<std::string, std::string>& values) {
    // The column list is split from kCommonHeader once and reused. Names in values that are not in
    // that list are ignored, and the row always has one field per header column.
    static const std::vector<std::string> kColumns = Split(std::string(kCommonHeader), ',');
    std::string row;
    for (size_t i = 0; i < kColumns.size(); ++i) {
        if (i) row += ',';
        const auto it = values.find(kColumns[i]);
        if (it != values.end()) row += it->second;
    }
    return row;
}

// 05-JUL-2024 or 25-Jan-2017 -> 2024-07-05.
std::string Iso(const std::string& oldDate) {
    // A date that fails to parse records a test failure and yields an empty field rather than
    // stopping the test.
    const auto d = ParseDayMonthYear(oldDate);
    EXPECT_TRUE(d) << oldDate;
    return d ? FormatDate(*d, "yyyy-mm-dd") : "";
}

// The same rows as an NSE equity day file of the old layout, in the common layout.
std::string NseToCommon(const std::vector<std::string>& oldLines) {
    // The loop starts at 1 to skip the old header. In the old rows f[0] is the symbol, f[1] the
    // series, f[2] to f[7] open, high, low, close, last and previous close, f[8] and f[9] the
    // traded quantity and value, f[10] the date, f[11] the trade count and f[12] the ISIN.
    // FinInstrmNm gets an extra suffix and SttlmPric repeats the close, yet the translation must
    // still reproduce the old line exactly.
    std::string out = std::string(kCommonHeader) + "\n";
    for (size_t i = 1; i < oldLines.size(); ++i) {
        const auto f = Split(oldLines[i], ',');
        out += CommonRow({{"TradDt", Iso(f[10])}, {"BizDt", Iso(f[10])},
                          {"Sgmt", "CM"},         {"Src", "NSE"},
                          {"FinInstrmTp", "STK"}, {"FinInstrmId", std::to_string(i)},
                          {"ISIN", f[12]},        {"TckrSymb", f[0]},
                          {"SctySrs", f[1]},      {"FinInstrmNm", f[0] + " LTD"},
                          {"OpnPric", f[2]},      {"HghPric", f[3]},
                          {"LwPric", f[4]},       {"ClsPric", f[5]},
                          {"LastPric", f[6]},     {"PrvsClsgPric", f[7]},
                          {"SttlmPric", f[5]},    {"TtlTradgVol", f[8]},
                          {"TtlTrfVal", f[9]},    {"TtlNbOfTxsExctd", f[11]},
                          {"SsnId", "F1"},        {"NewBrdLotQty", "1"}}) +
               "\n";
    }
    return out;
}

// A failed translation is recorded as a test failure, and whatever was written so far is still
// returned.
std::string Translate(const std::string& common, CommonFile kind, Date d) {
    std::istringstream in(common);
    std::ostringstream out;
    const auto r = CommonToOldLayout(in, out, kind, d);
    EXPECT_TRUE(r) << r.error();
    return out.str();
}

// Both outputs are compared together, so a difference in either the import or the MetaStock text
// fails the equality.
struct Outputs {
    std::string import, metastock;
    bool operator==(const Outputs&) const = default;
};

Outputs ConvertNse(const std::string& day, const ConvertOptions& options) {
    std::istringstream in(day);
    std::ostringstream import, ms;
    const auto r = ConvertNseStream(in, nullptr, import, &ms, options);
    EXPECT_TRUE(r) << r.error();
    return {import.str(), ms.str()};
}

}  // namespace

// The last day of the old layout, every row, under the series filters that matter.
TEST(CommonLayout, NseRealDayGivesTheSameImportFile) {
    // The line count pins the real file, header included, so a changed data file is caught before
    // any comparison.
    const auto path = RealData("nse_cm_legacy/cm05JUL2024bhav.csv");
    const auto oldLines = FileLines(path);
    ASSERT_EQ(oldLines.size(), 2776u);
    const Date d = MakeDate(2024, 7, 5);
    const std::string translated = Translate(NseToCommon(oldLines), CommonFile::NseEquity, d);
    // The translated text must be the old day file itself, trailing comma and all, not merely
    // something that converts to the same output.
    EXPECT_EQ(Records(translated), oldLines);  // the old day file itself, line for line

    const std::string oldDay = ReadFile(path);
    // Each triple is {filterAll, filterEQ, filterBE}: both EQ and BE series, all series, and BE
    // alone.
    for (const auto& filter : {std::array<bool, 3>{false, true, true}, std::array<bool, 3>{true, false, false},
                               std::array<bool, 3>{false, false, true}}) {
        ConvertOptions options;
        options.filterAll = filter[0];
        options.filterEQ = filter[1];
        options.filterBE = filter[2];
        const Outputs expected = ConvertNse(oldDay, options);
        // A filter that let nothing through would make the equality check pass trivially.
        EXPECT_GT(Records(expected.import).size(), 100u);
        EXPECT_EQ(ConvertNse(translated, options), expected);
    }
}

// The real excerpt of a day in the common layout: EQ and BE rows, the rest filtered out.
TEST(CommonLayout, NseRealExcerpt) {
    const std::string common = ReadFile(RealData("nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv"));
    const std::string translated = Translate(common, CommonFile::NseEquity, MakeDate(2026, 8, 28));
    const auto day = Records(translated);
    ASSERT_EQ(day.size(), 88u);
    // The old layout writes the date as DD-MON-YYYY upper case and ends each row with a comma.
    EXPECT_EQ(day[44],
              "20MICRONS,EQ,217.34,224.87,217.00,222.00,220.30,216.37,241206,53281611.76,28-AUG-2026,5911,"
              "INE144J01027,");

    ConvertOptions options;  // EQ and BE
    // Default options convert only the EQ and BE series, so the other series of the excerpt are
    // dropped.
    const auto lines = Records(ConvertNse(translated, options).import);
    ASSERT_EQ(lines.size(), 31u);  // header, 24 EQ, 6 BE
    EXPECT_EQ(lines[0], "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI");
    EXPECT_EQ(lines[1], "20MICRONS,28-AUG-2026,217.34,224.87,217.00,222.00,241206,0");
    EXPECT_EQ(lines.back(), "AARVI,28-AUG-2026,144.35,148.15,141.00,142.25,25356,0");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "AARTISURF,28-AUG-2026,537.00,545.00,522.00,541.50,9952,0"),
              lines.end());
}

TEST(CommonLayout, BseRealDayGivesTheSameImportFile) {
    const auto path = RealData("bse_eq/EQ080719.CSV");
    const auto oldLines = FileLines(path);
    const Date d = MakeDate(2019, 7, 8);
    // The BSE common file uses CRLF line ends, so the translator is also exercised on
    // CR-terminated lines.
    std::string common = std::string(kCommonHeader) + "\r\n";
    for (size_t i = 1; i < oldLines.size(); ++i) {
        const auto f = Split(oldLines[i], ',');
        // In the old BSE rows f[0] is the code, f[1] the short name, f[2] the group, f[3] the
        // type, f[4] to f[9] the prices, f[10] the trade count, f[11] the shares and f[12] the
        // turnover.
        common += CommonRow({{"TradDt", "2019-07-08"},
                             {"BizDt", "2019-07-08"},
                             {"Sgmt", "CM"},
                             {"Src", "BSE"},
                             {"FinInstrmTp", f[3]},
                             {"FinInstrmId", f[0]},
                             // The old short name is the scrip id; the long name must not reach SC_NAME.
                             {"TckrSymb", f[1]},
                             {"FinInstrmNm", f[1] + " (full name)"},
                             {"SctySrs", f[2]},
                             {"OpnPric", f[4]},
                             {"HghPric", f[5]},
                             {"LwPric", f[6]},
                             {"ClsPric", f[7]},
                             {"LastPric", f[8]},
                             {"PrvsClsgPric", f[9]},
                             {"TtlNbOfTxsExctd", f[10]},
                             {"TtlTradgVol", f[11]},
                             {"TtlTrfVal", f[12]},
                             {"NewBrdLotQty", "1"}}) +
                  "\r\n";
    }
    const std::string translated = Translate(common, CommonFile::BseEquity, d);

    // Both symbol choices must agree, so the code and the short name each reach their old column.
    for (const bool codeAsSymbol : {false, true}) {
        ConvertOptions options;
        options.codeAsSymbol = codeAsSymbol;
        std::istringstream oldIn(ReadFile(path)), newIn(translated);
        std::ostringstream oldImport, newImport, oldMs, newMs;
        ASSERT_TRUE(ConvertBseStream(oldIn, d, oldImport, &oldMs, options));
        ASSERT_TRUE(ConvertBseStream(newIn, d, newImport, &newMs, options));
        EXPECT_GT(Records(oldImport.str()).size(), 2000u);
        EXPECT_EQ(newImport.str(), oldImport.str());
        EXPECT_EQ(newMs.str(), oldMs.str());
    }
}

// The F&O day of the fixture in the old layout with the real lot file, and the same contracts in
// the common layout, each carrying its lot.
struct FoDay {
    std::vector<std::string> oldLines;
    MarketLots lots;
    std::string common;
};

FoDay FoFixtureDay() {
    FoDay day;
    auto& oldLines = day.oldLines;
    oldLines = FileLines(Fixture("fo24JAN2017bhav.csv"));
    // Volatility-index futures have no instrument type in the common layout.
    oldLines.erase(std::remove_if(oldLines.begin(), oldLines.end(),
                                  [](const std::string& l) { return l.rfind("FUTIVX", 0) == 0; }),
                   oldLines.end());
    // The old side needs the lot file to turn contracts into units; the common side carries the
    // lot in NewBrdLotQty instead.
    EXPECT_TRUE(day.lots.LoadFile(RealData("fo_mktlots/fo_mktlots.csv").string()));

    // The contract rank that picks the lot column: the place of the row's expiry among the traded
    // expiries of its symbol and kind.
    auto traded = [](const std::vector<std::string>& f) {
        return f[0].rfind("OPT", 0) != 0 || *ParseNumber(f[5]) != 0 || *ParseNumber(f[6]) != 0 ||
               *ParseNumber(f[7]) != 0;
    };
    // Keyed by the instrument's first three letters plus the symbol, for example "FUTBANKNIFTY" or
    // "OPTBANKNIFTY". Futures and options of one symbol therefore rank their expiries separately.
    std::map<std::string, std::set<Date>> expiries;
    for (size_t i = 1; i < oldLines.size(); ++i) {
        const auto f = Split(oldLines[i], ',');
        if (traded(f)) expiries[f[0].substr(0, 3) + f[1]].insert(*ParseDayMonthYear(f[2]));
    }
    // kTypes.at would throw for any instrument outside these four, which is why the
    // volatility-index futures are removed first.
    const std::map<std::string, std::string> kTypes = {
        {"FUTIDX", "IDF"}, {"FUTSTK", "STF"}, {"OPTIDX", "IDO"}, {"OPTSTK", "STO"}};
    day.common = std::string(kCommonHeader) + "\n";
    for (size_t i = 1; i < oldLines.size(); ++i) {
        const auto f = Split(oldLines[i], ',');
        const bool option = f[0].rfind("OPT", 0) == 0;
        const auto& set = expiries[f[0].substr(0, 3) + f[1]];
        // For an untraded option whose expiry is not in the set, rank equals the set's size. That
        // value is never used, because such rows get a lot of 1.
        const auto rank = std::distance(set.begin(), set.find(*ParseDayMonthYear(f[2])));
        // Rank 0, the nearest traded expiry, reads lot column 1, the next expiry column 2, and so
        // on.
        const auto lot = traded(f) ? *day.lots.Lot(day.lots.FindRow(f[1]), static_cast<int>(rank) + 1) : 1.0;
        // The old strike gets ".00" appended, and every row gets the same TtlTrfVal. Futures carry
        // no strike and no option type.
        day.common += CommonRow({{"TradDt", "2017-01-24"},
                                 {"BizDt", "2017-01-24"},
                                 {"Sgmt", "FO"},
                                 {"Src", "NSE"},
                                 {"FinInstrmTp", kTypes.at(f[0])},
                                 {"FinInstrmId", std::to_string(i)},
                                 {"TckrSymb", f[1]},
                                 {"XpryDt", Iso(f[2])},
                                 {"FininstrmActlXpryDt", Iso(f[2])},
                                 {"StrkPric", option ? f[3] + ".00" : ""},
                                 {"OptnTp", option ? f[4] : ""},
                                 {"FinInstrmNm", f[1]},
                                 {"OpnPric", f[5]},
                                 {"HghPric", f[6]},
                                 {"LwPric", f[7]},
                                 {"ClsPric", f[8]},
                                 {"LastPric", f[8]},
                                 {"SttlmPric", f[9]},
                                 {"OpnIntrst", f[12]},
                                 {"ChngInOpnIntrst", f[13]},
                                 {"TtlTradgVol", f[10]},
                                 {"TtlTrfVal", "2592129.15"},
                                 {"SsnId", "F1"},
                                 {"NewBrdLotQty", FormatWhole(lot)}}) +
                      "\n";
    }
    return day;
}

// The same tickers, volumes in units and open interest from both layouts.
TEST(CommonLayout, FoDayGivesTheSameImportFile) {
    const FoDay fo = FoFixtureDay();
    const Date d = MakeDate(2017, 1, 24);
    const std::string translated = Translate(fo.common, CommonFile::NseFo, d);
    // Futures: strike 0 and type XX as before; CONTRACTS in units (52147 contracts of 40); the
    // traded value in lakhs.
    const std::string firstFuture =
        "FUTIDX,BANKNIFTY,25-JAN-2017,0,XX,18655.1,18848.95,18640,18825.4,18825.4,2085880,25.92,1174760,";
    // Worked example: 52147 contracts times a lot of 40 gives 2085880 units. The traded value
    // 2592129.15 divided by 100000 gives 25.92 lakhs.
    EXPECT_EQ(Records(translated)[1].substr(0, firstFuture.size()), firstFuture);

    std::string oldDay;
    // The old day is rebuilt from the filtered lines so both sides hold the same contracts.
    for (const auto& l : fo.oldLines) oldDay += l + "\n";
    for (const bool optionData : {false, true}) {
        ConvertOptions options;
        options.optionData = optionData;
        std::istringstream oldIn(oldDay), newIn(translated);
        std::ostringstream oldImport, newImport, oldMs, newMs;
        ASSERT_TRUE(ConvertFoStream(oldIn, d, fo.lots, oldImport, &oldMs, options));
        // The new side gets an empty MarketLots, so its units can only come from the lot carried
        // in the day file.
        ASSERT_TRUE(ConvertFoStream(newIn, d, MarketLots{}, newImport, &newMs, options));
        EXPECT_GT(Records(oldImport.str()).size(), optionData ? 20u : 10u);
        EXPECT_EQ(newImport.str(), oldImport.str());
        EXPECT_EQ(newMs.str(), oldMs.str());
    }
}

// A comma-decimal locale, as the window toolkit sets one from the environment, changes no byte of
// the files of a common-layout F&O date.
TEST(CommonLayout, FoDayWritesTheSameBytesUnderACommaDecimalLocale) {
    // Without such a locale the test is skipped rather than passing under a locale that never
    // writes commas.
    const auto comma = testsupport::CommaDecimalLocale();
    if (!comma) GTEST_SKIP() << "no comma-decimal locale installed; scripts/deps generates de_DE.UTF-8";
    const FoDay fo = FoFixtureDay();
    const Date d = MakeDate(2017, 1, 24);

    struct Files {
        std::string day, import, metastock;
        bool operator==(const Files&) const = default;
    };
    // Each run starts in a fresh directory and goes through the file-based path: translate,
    // convert with option data and MetaStock, then read back all three files.
    auto run = [&]() {
        TempDir dir;
        testsupport::WriteFile(dir / "common.csv", fo.common);
        const std::string dayFile = (dir / "fo24JAN2017bhav.csv").string();
        Files files;
        const auto translated = CommonToOldLayout((dir / "common.csv").string(), dayFile, CommonFile::NseFo, d);
        EXPECT_TRUE(translated) << translated.error();
        files.day = ReadFile(dayFile);
        ConvertOptions options;
        options.optionData = true;
        options.createMetastock = true;
        const auto r = ConvertFoUnitsDayFile(dayFile, d, dir.str(), options);
        EXPECT_TRUE(r) << r.error();
        files.import = ReadFile(ImportFilePath(dir.str(), d));
        files.metastock = ReadFile(dir / "fo24JAN2017bhavMS.txt");
        return files;
    };
    // The plain run happens first, outside the locale's scope, to give the reference bytes.
    const Files plain = run();
    Files underComma;
    {
        testsupport::GlobalLocale global(*comma);
        char half[8];
        // This confirms the global locale really reached the C library; otherwise the second run
        // would prove nothing.
        std::snprintf(half, sizeof half, "%.1f", 0.5);
        ASSERT_STREQ(half, "0,5");  // the C library now writes commas
        underComma = run();
    }
    EXPECT_GT(Records(plain.import).size(), 20u);
    EXPECT_EQ(underComma.day, plain.day);
    EXPECT_EQ(underComma.import, plain.import);
    EXPECT_EQ(underComma.metastock, plain.metastock);
}

// ConvertFoUnitsDayFile: the lot is in the day file, so a lot file on disk is not read.
TEST(CommonLayout, FoUnitsNeedNoLotFile) {
    TempDir dir;
    const std::string folder = dir.str();
    // A lot file that cannot be parsed sits where the lot file is looked for; the conversion must
    // still succeed.
    testsupport::WriteFile(LotFilePath(folder), "broken\n");
    const std::string common = std::string(kCommonHeader) + "\n" +
                               CommonRow({{"TradDt", "2024-07-08"},
                                          {"Sgmt", "FO"},
                                          {"Src", "NSE"},
                                          {"FinInstrmTp", "STF"},
                                          {"TckrSymb", "ABC"},
                                          {"XpryDt", "2024-07-25"},
                                          {"OpnPric", "10"},
                                          {"HghPric", "11"},
                                          {"LwPric", "9"},
                                          {"ClsPric", "10.5"},
                                          {"SttlmPric", "10.5"},
                                          {"OpnIntrst", "4000"},
                                          {"TtlTradgVol", "10"},
                                          {"NewBrdLotQty", "250"}}) +
                               "\n";
    testsupport::WriteFile(dir / "common.csv", common);
    const Date d = MakeDate(2024, 7, 8);
    ASSERT_TRUE(CommonToOldLayout((dir / "common.csv").string(), (dir / "day.csv").string(), CommonFile::NseFo, d));
    ConvertOptions options;
    const auto r = ConvertFoUnitsDayFile((dir / "day.csv").string(), d, folder, options);
    ASSERT_TRUE(r) << r.error();
    // 10 contracts times a lot of 250 gives a volume of 2500. The open interest of 4000 passes
    // through unchanged.
    EXPECT_EQ(Records(ReadFile(ImportFilePath(folder, d))),
              (std::vector<std::string>{"SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI",
                                        "ABC-I,08-Jul-2024,10,11,9,10.5,2500,4000"}));
    // The translated day file is no longer there after the conversion.
    EXPECT_FALSE(std::filesystem::exists(dir / "day.csv"));
}

// why is a substring expected somewhere in the error text, not the whole message.
struct RejectCase {
    const char* name;
    std::string body;
    CommonFile kind;
    const char* why;
};

class CommonLayoutRejects : public ::testing::TestWithParam<RejectCase> {};

// What the exchanges answer for a file they have not published, or another file: nothing is written.
TEST_P(CommonLayoutRejects, FileThatIsNotTheAskedOne) {
    // old.csv stands in for an earlier output; a refused translation must leave it byte for byte
    // and leave no partial file in the directory.
    const auto& c = GetParam();
    TempDir dir;
    testsupport::WriteFile(dir / "common.csv", c.body);
    testsupport::WriteFile(dir / "old.csv", "earlier");
    const auto r =
        CommonToOldLayout((dir / "common.csv").string(), (dir / "old.csv").string(), c.kind, MakeDate(2024, 7, 8));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find(c.why), std::string::npos) << r.error();
    EXPECT_EQ(ReadFile(dir / "old.csv"), "earlier");
    EXPECT_TRUE(converttest::NoPartialFiles(dir.path()));
}

const std::string kHeaderLine = std::string(kCommonHeader) + "\r\n";
// A minimal cash-market row with the trade date, segment and source chosen by the case. The other
// columns are fixed and just enough to be read.
std::string Row(const char* date, const char* segment, const char* source) {
    return CommonRow({{"TradDt", date},
                      {"Sgmt", segment},
                      {"Src", source},
                      {"FinInstrmTp", "STK"},
                      {"FinInstrmId", "500010"},
                      {"TckrSymb", "ABC"},
                      {"SctySrs", "EQ"},
                      {"OpnPric", "1"},
                      {"HghPric", "1"},
                      {"LwPric", "1"},
                      {"ClsPric", "1"},
                      {"TtlTradgVol", "5"}}) +
           "\r\n";
}

// An F&O row whose contracts, lot and expiry are given.
std::string FoRow(const char* contracts, const char* lot, const char* expiry = "2024-07-25") {
    // The row's volume is given in contracts and the lot separately, so bad numbers in either
    // field can be tested.
    return CommonRow({{"TradDt", "2024-07-08"},
                      {"Sgmt", "FO"},
                      {"Src", "NSE"},
                      {"FinInstrmTp", "STF"},
                      {"TckrSymb", "ABC"},
                      {"XpryDt", expiry},
                      {"OpnPric", "10"},
                      {"HghPric", "11"},
                      {"LwPric", "9"},
                      {"ClsPric", "10.5"},
                      {"OpnIntrst", "4000"},
                      {"TtlTradgVol", contracts},
                      {"NewBrdLotQty", lot}}) +
           "\r\n";
}

// otherDate fails on the second row, whose date differs from the one asked for. otherExchange is
// an NSE cash row asked for as BSE and is refused for its segment. shortRow has only five fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommonLayoutRejects,
    ::testing::Values(
        RejectCase{"html", "<!DOCTYPE html>\r\n<html><head><title>Access Restricted</title></head></html>\r\n",
                   CommonFile::BseEquity, "unknown header"},
        RejectCase{"empty", "", CommonFile::NseEquity, "no header"},
        RejectCase{"oldLayout", "SYMBOL,SERIES,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,TOTTRDQTY,TOTTRDVAL,TIMESTAMP,\n",
                   CommonFile::NseEquity, "unknown header"},
        RejectCase{"otherDate", kHeaderLine + Row("2024-07-08", "CM", "NSE") + Row("2024-07-05", "CM", "NSE"),
                   CommonFile::NseEquity, "trade date 2024-07-05"},
        RejectCase{"otherSegment", kHeaderLine + Row("2024-07-08", "CM", "NSE"), CommonFile::NseFo, "segment"},
        RejectCase{"otherExchange", kHeaderLine + Row("2024-07-08", "CM", "NSE"), CommonFile::BseEquity, "segment"},
        RejectCase{"shortRow", kHeaderLine + "2024-07-08,2024-07-08,CM,NSE,STK\r\n", CommonFile::NseEquity, "fields"},
        RejectCase{"infiniteContracts", kHeaderLine + FoRow("10", "250") + FoRow("inf", "250"), CommonFile::NseFo,
                   "not a number"},
        RejectCase{"lotNaN", kHeaderLine + FoRow("10", "nan"), CommonFile::NseFo, "not a number"},
        RejectCase{"expiryDay257", kHeaderLine + FoRow("10", "250", "2024-07-257"), CommonFile::NseFo, "not a date"},
        RejectCase{"negativeYearExpiry", kHeaderLine + FoRow("10", "250", "-024-07-25"), CommonFile::NseFo,
                   "not a date"}),
    [](const auto& info) { return std::string(info.param.name); });
