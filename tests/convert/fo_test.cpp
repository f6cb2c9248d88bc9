/*
 * Feeds F&O bhavcopy text through ConvertFoStream and ConvertFoDayFile with a MarketLots table and
 * checks the import rows that come out. In those rows a symbol's expiries are sorted and tagged
 * -I, -II and -III, volume is contracts times the lot of that tag, and open interest is copied.
 * Row, Fut, Opt and LotLine build input lines in the real field layout, and Lots loads kLotFile,
 * so every case sees ABC lots of 10, 20 and 30. Parameterised suites cover successful conversions
 * and the error text for bad fields. File-level tests check that the day file is deleted only when
 * a run succeeds and that no partial files are left after success or failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ConvertTestUtil.h"
#include "convert/FileNames.h"
#include "convert/FoConverter.h"

using namespace ledrovo;
using namespace converttest;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {
// Trade date given to every stream conversion and to ImportFilePath in the file tests.
const Date kDate = MakeDate(2008, 1, 2);
// Fifteen column names plus a trailing comma, the same shape as every row that Row builds; each
// conversion reads this line before any data line.
const std::string kDayHeader =
    "INSTRUMENT,SYMBOL,EXPIRY_DT,STRIKE_PR,OPTION_TYP,OPEN,HIGH,LOW,CLOSE,SETTLE_PR,CONTRACTS,VAL_INLAKH,OPEN_INT,"
    "CHG_IN_OI,TIMESTAMP,\n";
// Import outputs start with this line, so WritesContracts puts it in front of each expected list.
const std::string kImportHeader = "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI";

// A bhavcopy line in the real layout.
std::string Row(const std::string& instrument, const std::string& symbol, const std::string& expiry,
                const std::string& strike, const std::string& type, const std::string& ohlc,
                const std::string& contracts, const std::string& oi) {
    // Fields come in this order: instrument, symbol, expiry, strike, option type, the four prices
    // in ohlc, settle 0, contracts, value 0, oi, change 0 and the timestamp; counting from 1,
    // contracts lands in field 11 and open interest in field 13.
    return instrument + "," + symbol + "," + expiry + "," + strike + "," + type + "," + ohlc + ",0," + contracts +
           ",0," + oi + ",0,02-JAN-2008,\n";
}
// A stock future with strike 0, type XX, prices 1, 2, 0.5 and 1.5, and open interest 100 unless
// another is given.
std::string Fut(const std::string& symbol, const std::string& expiry, const std::string& contracts,
                const std::string& oi = "100") {
    return Row("FUTSTK", symbol, expiry, "0", "XX", "1,2,0.5,1.5", contracts, oi);
}
// A stock option at strike 120 with open interest 50; with the defaults it has one traded
// contract.
std::string Opt(const std::string& symbol, const std::string& expiry, const std::string& type,
                const std::string& ohlc = "1,2,0.5,1.5", const std::string& contracts = "1") {
    return Row("OPTSTK", symbol, expiry, "120", type, ohlc, contracts, "50");
}

// A lot-file line: padded like the real one, sixteen lots.
std::string LotLine(const std::string& symbol, const std::vector<std::string>& lots) {
    // The first field is fixed text and the symbol sits in the second with padding after it, so
    // the table has to trim cells before matching; FindRow still finds LAST below although its
    // cell is padded.
    std::string line = "UNDERLYING NAME                     ," + symbol + "    ";
    // Fifteen lot fields follow the symbol; when lots runs out, a field holds only padding, which
    // the table reads as lot 1, as HALF's second lot shows.
    for (size_t i = 0; i < 15; ++i) line += "," + (i < lots.size() ? lots[i] : std::string()) + "          ";
    return line + "\n";
}
// Line n becomes row n, as FindRow("LAST") returning 400 for the 400th line shows, so ABC is row 2
// with lots 10, 20 and 30 for -I to -III. HALF has 2.5, an empty lot and 3, and BAD and INF hold
// lots that are not finite numbers.
const std::string kLotFile = LotLine("SYMBOL", {"JAN-08", "FEB-08", "MAR-08"}) +  // header first: row 1 stays empty
                             LotLine("ABC", {"10", "20", "30", "40"}) + LotLine("HALF", {"2.5", "", "3"}) +
                             LotLine("BAD", {"abc"}) + LotLine("INF", {"inf"});

// Loads text into a fresh table; a failed load is only a non-fatal test failure, and the table is
// returned either way.
MarketLots Lots(const std::string& text = kLotFile) {
    MarketLots lots;
    std::istringstream in(text);
    const auto r = lots.Load(in);
    EXPECT_TRUE(r) << r.error();
    return lots;
}

// One successful conversion: the option switch, the data lines after kDayHeader, and the import
// rows expected after the header, in order.
struct FoCase {
    const char* name;
    bool optionData;
    std::string day;
    std::vector<std::string> expected;  // import lines after the header
};
class FoConversion : public ::testing::TestWithParam<FoCase> {};

// Runs one FoCase through ConvertFoStream with the kLotFile table and compares the whole import
// output, header included.
TEST_P(FoConversion, WritesContracts) {
    const auto& c = GetParam();
    ConvertOptions options;
    options.optionData = c.optionData;
    std::istringstream day(kDayHeader + c.day);
    std::ostringstream import;
    // A null Metastock stream means only the import output is produced and checked.
    const auto r = ConvertFoStream(day, kDate, Lots(), import, nullptr, options);
    ASSERT_TRUE(r) << r.error();
    auto expected = c.expected;
    expected.insert(expected.begin(), kImportHeader);
    EXPECT_EQ(Records(import.str()), expected);
}

// Worked volumes: ABC-I is 10 contracts × lot 10 = 100, ABC-II is 10 × 20 = 200 and ABC-III is 1 ×
// 30 = 30, while open interest stays 100. In OptionChain the Jan CE gives 2 × 10 = 20, the Jan PE
// comes right after it, and the Apr expiry, the fourth, is left out. In LotsRoundingLastLine
// HALF-I is 1 × 2.5 = 2.5, written as 2, with open interest 12.5 written as 12. HALF-II is 3 × 1 =
// 3 with 13.5 written as 14. Month names parse in any case.
INSTANTIATE_TEST_SUITE_P(
    Cases, FoConversion,
    ::testing::Values(
        // Options left out do not split the futures of a symbol; the expiries are sorted.
        FoCase{"FuturesOnly",
               false,
               Fut("ABC", "28-FEB-2008", "10") + Opt("ABC", "31-JAN-2008", "CE") + Fut("ABC", "31-JAN-2008", "10") +
                   Fut("ABC", "27-Mar-2008", "1"),
               {"ABC-I,02-Jan-2008,1,2,0.5,1.5,100,100", "ABC-II,02-Jan-2008,1,2,0.5,1.5,200,100",
                "ABC-III,02-Jan-2008,1,2,0.5,1.5,30,100"}},
        // Untraded options are dropped (also the first data line); a fourth expiry is not written.
        FoCase{"OptionChain",
               true,
               Opt("ABC", "31-JAN-2008", "PE", "0,0,0,0") + Opt("ABC", "28-FEB-2008", "CE", "1,2,0.5,1.5", "2") +
                   Opt("ABC", "31-JAN-2008", "CE", "3,0,0,1", "2") + Opt("ABC", "24-APR-2008", "CE") +
                   Opt("ABC", "27-MAR-2008", "CE", "1,2,0.5,1.5", "2") + Opt("ABC", "31-jan-2008", "PE"),
               {"ABC-I-CE-120,02-Jan-2008,3,0,0,1,20,50", "ABC-I-PE-120,02-Jan-2008,1,2,0.5,1.5,10,50",
                "ABC-II-CE-120,02-Jan-2008,1,2,0.5,1.5,40,50", "ABC-III-CE-120,02-Jan-2008,1,2,0.5,1.5,60,50"}},
        // A symbol missing from the lot table has lot 1; an empty lot field counts 1; halves to even;
        // the last line is a group of its own.
        FoCase{"LotsRoundingLastLine",
               false,
               Fut("NEW", "31-JAN-2008", "7") + Fut("HALF", "31-JAN-2008", "1", "12.5") +
                   Fut("HALF", "28-FEB-2008", "3", "13.5") + Fut("HALF", "27-MAR-2008", "3") +
                   Fut("ZZZ", "31-JAN-2008", "5"),
               {"NEW-I,02-Jan-2008,1,2,0.5,1.5,7,100", "HALF-I,02-Jan-2008,1,2,0.5,1.5,2,12",
                "HALF-II,02-Jan-2008,1,2,0.5,1.5,3,14", "HALF-III,02-Jan-2008,1,2,0.5,1.5,9,100",
                "ZZZ-I,02-Jan-2008,1,2,0.5,1.5,5,100"}},
        FoCase{"HeaderOnly", false, Opt("ABC", "31-JAN-2008", "CE") + Opt("ABC", "28-FEB-2008", "CE"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The Metastock stream gets its own CRLF header with an OI column, then per import row the ticker
// twice, period D and the date as yyyymmdd; 30 is 3 contracts × ABC's first lot of 10.
TEST(FoConvert, MetastockLineFollowsEveryImportLine) {
    ConvertOptions options;
    std::istringstream day(kDayHeader + Fut("ABC", "31-JAN-2008", "3"));
    std::ostringstream import, metastock;
    ASSERT_TRUE(ConvertFoStream(day, kDate, Lots(), import, &metastock, options));
    EXPECT_EQ(metastock.str(),
              "<Ticker>,<Name>,<Per>,<Date>,<Open>,<High>,<Low>,<Close>,<Vol>,<OI>\r\n"
              "ABC-I,ABC-I,D,20080102,1,2,0.5,1.5,30,100\r\n");
}

// One rejected input: the data lines, and a fragment the error text must contain.
struct FailCase {
    const char* name;
    std::string day;
    const char* error;
};
class FoFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(FoFailure, IsReported) {
    ConvertOptions options;
    // Option data is switched on so option rows are parsed too and their price fields can fail.
    options.optionData = true;
    std::istringstream day(kDayHeader + GetParam().day);
    std::ostringstream import;
    const auto r = ConvertFoStream(day, kDate, Lots(), import, nullptr, options);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find(GetParam().error), std::string::npos) << r.error();
}

// TwelveFields stops one field short of open interest in field 13. LotNotANumber and LotInfinite
// fail on the lot taken from kLotFile rows BAD and INF and quote it. Four futures of one symbol
// outnumber the three expiry tags and fail, whereas a fourth option expiry is only left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, FoFailure,
    ::testing::Values(FailCase{"TwelveFields", "FUTSTK,ABC,31-JAN-2008,0,XX,1,2,0.5,1.5,0,3,0\n", "fewer than 13"},
                      FailCase{"ExpiryNotADate", Fut("ABC", "31-XYZ-2008", "1"), "not a date"},
                      FailCase{"OptionOpenNotANumber", Opt("ABC", "31-JAN-2008", "CE", "-,0,0,1"), "open, high or low"},
                      FailCase{"ContractsNotANumber", Fut("ABC", "31-JAN-2008", "n/a"), "contracts"},
                      FailCase{"ContractsInfinite", Fut("ABC", "31-JAN-2008", "inf"), "contracts"},
                      FailCase{"OpenInterestNaN", Fut("ABC", "31-JAN-2008", "1", "nan"), "open interest"},
                      FailCase{"OptionHighInfinite", Opt("ABC", "31-JAN-2008", "CE", "1,infinity,0,1"),
                               "open, high or low"},
                      FailCase{"ExpiryMonth257", Fut("ABC", "01-257-2017", "1"), "not a date"},
                      FailCase{"LotNotANumber", Fut("BAD", "31-JAN-2008", "1"), "lot \"abc\""},
                      FailCase{"LotInfinite", Fut("INF", "31-JAN-2008", "1"), "lot \"inf\""},
                      FailCase{"MoreFuturesThanTags",
                               Fut("ABC", "31-JAN-2008", "1") + Fut("ABC", "28-FEB-2008", "1") +
                                   Fut("ABC", "27-MAR-2008", "1") + Fut("ABC", "24-APR-2008", "1"),
                               "more futures"}),
    [](const auto& info) { return std::string(info.param.name); });

// Load rejects a line with fifteen fields and a one-field line, but accepts a 400-line table,
// which lies past the size the comment below mentions.
TEST(MarketLots, ShortLinesFailAndCapacityIsLifted) {
    MarketLots lots;
    std::istringstream fifteen("X,ABC,1,2,3,4,5,6,7,8,9,10,11,12,13\n");
    EXPECT_FALSE(lots.Load(fifteen));
    std::istringstream single("ABC\n");
    EXPECT_FALSE(lots.Load(single));

    // Longer than the 350 lines the lot file once had room for.
    std::string text;
    for (int i = 1; i <= 399; ++i) text += LotLine("S" + std::to_string(i), {"5"});
    text += LotLine("LAST", {"25"});
    std::istringstream big(text);
    ASSERT_TRUE(lots.Load(big));
    // Row n holds line n of the input; column 1 is the first lot after the symbol, with its
    // padding trimmed.
    EXPECT_EQ(lots.FindRow("LAST"), 400);
    EXPECT_EQ(lots.Cell(400, 1), "25");
}

// All 2500 option lines of one symbol and expiry are written, 2501 lines with the header; each
// volume is 1 × ABC's lot of 10 and open interest 0 is copied.
TEST(FoConvert, LargeGroupIsConverted) {
    std::string day = kDayHeader;
    for (int strike = 1; strike <= 2500; ++strike)
        day += Row("OPTIDX", "ABC", "31-JAN-2008", std::to_string(strike), "CE", "1,2,0.5,1.5", "1", "0");
    ConvertOptions options;
    options.optionData = true;
    std::istringstream in(day);
    std::ostringstream import;
    const auto r = ConvertFoStream(in, kDate, Lots(), import, nullptr, options);
    ASSERT_TRUE(r) << r.error();
    const auto lines = Records(import.str());
    ASSERT_EQ(lines.size(), 2501u);
    EXPECT_EQ(lines[2500], "ABC-I-CE-2500,02-Jan-2008,1,2,0.5,1.5,10,0");
}

// The real lot file: two header lines, padded cells, lots missing in later months.
TEST(MarketLots, RealLotFile) {
    // Row 0 holds Default, and header lines leave column 0 empty. An empty lot cell reads as 1.
    // FindRow matches the symbol exactly, so a trailing space fails, and it returns 0 when nothing
    // matches.
    MarketLots lots;
    ASSERT_TRUE(lots.LoadFile(RealData("fo_mktlots/fo_mktlots.csv").string()));
    EXPECT_EQ(lots.RowCount(), 189);
    EXPECT_EQ(lots.Cell(0, 0), "Default");
    EXPECT_EQ(lots.Cell(1, 0), "");   // header line
    EXPECT_EQ(lots.Cell(13, 0), "");  // "Derivatives on Individual Securities,Symbol,..."
    EXPECT_EQ(lots.FindRow("NIFTY"), 3);
    EXPECT_EQ(lots.FindRow("RELIANCE"), 113);
    EXPECT_EQ(lots.Cell(113, 1), "500");
    EXPECT_EQ(lots.Cell(12, 2), "700");  // INDIAVIX
    EXPECT_EQ(lots.Cell(12, 3), "1");    // empty in the file
    EXPECT_EQ(lots.FindRow("RELIANCE "), 0);
    EXPECT_EQ(lots.FindRow("NOSUCH"), 0);
}

// A bhavcopy in the real layout with the real lot file of the same month; the expected values were
// worked out by hand from the two files.
TEST(FoConvert, RealLayoutFileRun) {
    TempDir dir;
    const std::string folder = (dir / "F&OFiles").string();
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(RealData("fo_mktlots/fo_mktlots.csv"), LotFilePath(folder));
    const std::string dayPath = folder + "/fo24JAN2017bhav.csv";
    std::filesystem::copy_file(Fixture("fo24JAN2017bhav.csv"), dayPath);
    const Date d = MakeDate(2017, 1, 24);
    ConvertOptions options;
    options.optionData = true;
    options.createMetastock = true;

    // ConvertFoDayFile finds the lot table through LotFilePath of the folder. It writes the import
    // file for d and a Metastock file named after the day file, then deletes the day file but not
    // the lot file.
    const auto r = ConvertFoDayFile(dayPath, d, folder, options);
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(std::filesystem::exists(dayPath));
    EXPECT_TRUE(std::filesystem::exists(LotFilePath(folder)));
    EXPECT_TRUE(NoPartialFiles(dir.path()));

    bool crlf = false;
    // Records reports through crlf whether the lines end in CRLF, which the file output uses.
    const auto lines = Records(ReadFile(ImportFilePath(folder, d)), &crlf);
    EXPECT_TRUE(crlf);
    EXPECT_EQ(lines.size(), 27u);
    const auto rows = ByFirstField(lines);
    // S&P500-I shows a future with zero open, high, low and volume that is still written, unlike
    // an untraded option such as NIFTY-I-CE-8500.
    EXPECT_EQ(rows.at("BANKNIFTY-I"), "BANKNIFTY-I,24-Jan-2017,18655.1,18848.95,18640,18825.4,2085880,1174760");
    EXPECT_EQ(rows.at("NIFTY-I"), "NIFTY-I,24-Jan-2017,8404.3,8477.95,8398.1,8474.05,11898150,22412025");
    EXPECT_EQ(rows.at("NIFTY-II"), "NIFTY-II,24-Jan-2017,8420,8487.4,8412.05,8482.7,2888775,10263450");
    EXPECT_EQ(rows.at("S&P500-I"), "S&P500-I,24-Jan-2017,0,0,0,2265.2,0,57");
    EXPECT_EQ(rows.at("INDIAVIX-II"), "INDIAVIX-II,24-Jan-2017,15.5,15.6,15.2,15.39,2100,200");
    EXPECT_EQ(rows.at("INDIAVIX-III"), "INDIAVIX-III,24-Jan-2017,15.9,15.9,15.9,15.86,1,60");
    EXPECT_EQ(rows.at("RELIANCE-III"), "RELIANCE-III,24-Jan-2017,1066,1079.5,1063,1077.4,13500,96500");
    EXPECT_EQ(rows.at("BANKNIFTY-I-CE-18800"), "BANKNIFTY-I-CE-18800,24-Jan-2017,61.05,108,47.6,92.35,6112520,269520");
    EXPECT_EQ(rows.at("BANKNIFTY-II-CE-18800"), "BANKNIFTY-II-CE-18800,24-Jan-2017,305,383.05,290,370.4,76280,47760");
    EXPECT_EQ(rows.at("BANKNIFTY-III-CE-18800"), "BANKNIFTY-III-CE-18800,24-Jan-2017,389.9,452,380,440.55,8480,5480");
    EXPECT_EQ(rows.at("NIFTY-II-CE-8500"), "NIFTY-II-CE-8500,24-Jan-2017,90,118.8,87,115.3,2511075,2540325");
    EXPECT_EQ(rows.count("NIFTY-I-CE-8500"), 0u);  // not traded
    EXPECT_EQ(rows.at("SBIN-I-CE-270"), "SBIN-I-CE-270,24-Jan-2017,6.1,7.5,5.95,7.25,1011000,858000");

    const auto ms = ByFirstField(Records(ReadFile(folder + "/fo24JAN2017bhavMS.txt")));
    EXPECT_EQ(ms.size(), 27u);
    EXPECT_EQ(ms.at("NIFTY-I"), "NIFTY-I,NIFTY-I,D,20170124,8404.3,8477.95,8398.1,8474.05,11898150,22412025");
}

TEST(FoConvert, FailedRunLeavesEarlierFilesAlone) {
    TempDir dir;
    const std::string folder = dir.str();
    const std::string dayPath = folder + "/fo02JAN2008bhav.csv";
    WriteFile(dayPath, kDayHeader + Fut("ABC", "31-XYZ-2008", "1"));
    WriteFile(ImportFilePath(folder, kDate), "earlier import");
    ConvertOptions options;

    // No lot file: nothing is opened at all.
    EXPECT_FALSE(ConvertFoDayFile(dayPath, kDate, folder, options));
    EXPECT_EQ(ReadFile(ImportFilePath(folder, kDate)), "earlier import");

    // With the lot file present, the run gets as far as the day file and fails on the expiry
    // 31-XYZ-2008; the earlier import and the day file must both survive.
    WriteFile(LotFilePath(folder), kLotFile);
    EXPECT_FALSE(ConvertFoDayFile(dayPath, kDate, folder, options));
    EXPECT_EQ(ReadFile(ImportFilePath(folder, kDate)), "earlier import");
    EXPECT_TRUE(std::filesystem::exists(dayPath));
    EXPECT_TRUE(NoPartialFiles(dir.path()));
}
}  // namespace
