/*
 * Tests of the exchange's day-file converter. Stream conversion gives an import text and, when
 * asked, a second output, with the symbol chosen from code or name, rows filtered by code and
 * headers repeated. File conversion that hits a bad row must leave the earlier outputs, the day
 * file and no partial file. Real day files check counts and values, including one with two records
 * fused into a line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConvertTestUtil.h"
#include "convert/BseConverter.h"
#include "convert/FileNames.h"

using namespace ledrovo;
using namespace converttest;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {
// Besides opening the file, this header may recur mid-file; each recurrence starts a new header in
// both outputs.
const std::string kHeader =
    "SC_CODE,SC_NAME,SC_GROUP,SC_TYPE,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,NO_TRADES,NO_OF_SHRS,NET_TURNOV,TDCLOINDI\r\n";
// Shown as "08-Jul-2019" in the import file and as "20190708" in the second output.
const Date kDate = MakeDate(2019, 7, 8);

// "Swap BSE Code" decides, for every row of the file, whether the code or the name is the symbol.
TEST(BseConvert, CodeLimitSymbolChoicePaddingHeadersAndEmptyLine) {
    // Codes 599999 and below are kept, while 600000 and 700001 are left out. No row after the
    // empty line reaches the output, so 500030 is dropped. XD in the last field changes nothing.
    const std::string dayText = kHeader +
                                "500010,ABC LTD     ,A ,Q,10,11,9,10.5,10.5,10,5,950,9975.00,\r\n"
                                "599999,LAST EQ     ,B ,Q,1.00,1.00,1.00,1.00,1.00,1.00,1,7,7.00,\r\n"
                                "600000,FIRST DEBT  ,F ,B,2.00,2.00,2.00,2.00,2.00,2.00,1,8,16.00,\r\n"
                                "700001,LATER DEBT  ,F ,B,3.00,3.00,3.00,3.00,3.00,3.00,1,9,27.00,\r\n" +
                                kHeader +
                                "500020,XYZ (I)     ,A ,Q,5.00,6.00,4.00,5.50,5.50,5.00,3,100,550.00,XD\r\n"
                                "\r\n"
                                "500030,AFTER EMPTY ,A ,Q,1.00,1.00,1.00,1.00,1.00,1.00,1,1,1.00,\r\n";
    for (const bool codeAsSymbol : {false, true}) {
        SCOPED_TRACE(codeAsSymbol ? "code as symbol" : "name as symbol");
        // symbol and full name of a row as the choice orders them
        const auto names = [&](const std::string& code, const std::string& name) {
            // With the code as symbol, "500010,ABC LTD     "; otherwise the two swap. The name
            // keeps its trailing spaces.
            return codeAsSymbol ? code + "," + name : name + "," + code;
        };
        std::istringstream day(dayText);
        ConvertOptions options;
        options.codeAsSymbol = codeAsSymbol;
        std::ostringstream import, metastock;
        const auto r = ConvertBseStream(day, kDate, import, &metastock, options);
        ASSERT_TRUE(r) << r.error();
        // Each row takes OPEN, HIGH, LOW, CLOSE and then NO_OF_SHRS as volume, copied as written:
        // 500010 gives "10,11,9,10.5,950", not reformatted numbers. LAST, PREVCLOSE, NO_TRADES and
        // NET_TURNOV are dropped.
        EXPECT_EQ(import.str(), "SYMBOL,FULLNAME,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN\r\n" +
                                    names("500010", "ABC LTD     ") + ",08-Jul-2019,10,11,9,10.5,950\r\n" +
                                    names("599999", "LAST EQ     ") +
                                    ",08-Jul-2019,1.00,1.00,1.00,1.00,7\r\n"
                                    "SYMBOL,FULLNAME,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN\r\n" +
                                    names("500020", "XYZ (I)     ") + ",08-Jul-2019,5.00,6.00,4.00,5.50,100\r\n");
        // Same rows with a "D" period column and the date as year, month, day.
        EXPECT_EQ(metastock.str(), "<Ticker>,<Name>,<Per>,<Date>,<Open>,<High>,<Low>,<Close>,<Vol>\r\n" +
                                       names("500010", "ABC LTD     ") + ",D,20190708,10,11,9,10.5,950\r\n" +
                                       names("599999", "LAST EQ     ") +
                                       ",D,20190708,1.00,1.00,1.00,1.00,7\r\n"
                                       "<Ticker>,<Name>,<Per>,<Date>,<Open>,<High>,<Low>,<Close>,<Vol>\r\n" +
                                       names("500020", "XYZ (I)     ") + ",D,20190708,5.00,6.00,4.00,5.50,100\r\n");
    }
}

// A null second output skips it. A file of only a header still yields the import header.
TEST(BseConvert, HeaderOnlyDayFileGivesHeaderOnly) {
    std::istringstream day(kHeader);
    std::ostringstream import;
    ConvertOptions options;
    ASSERT_TRUE(ConvertBseStream(day, kDate, import, nullptr, options));
    EXPECT_EQ(import.str(), "SYMBOL,FULLNAME,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN\r\n");
}

// `row` follows one good row, and `error` is a fragment the failure message must contain.
struct FailCase {
    const char* name;
    std::string row;
    const char* error;
};
class BseFailure : public ::testing::TestWithParam<FailCase> {};

// Existing outputs are written first, so the check shows a failure after a good row replaces
// neither of them. The day file stays and no ".part" remains.
TEST_P(BseFailure, LeavesEarlierFilesAlone) {
    TempDir dir;
    const std::string dayPath = (dir / "eq080719.csv").string();
    const std::string importPath = ImportFilePath(dir.str(), kDate);
    WriteFile(dayPath, kHeader + "500010,ABC LTD     ,A ,Q,10,11,9,10.5,10.5,10,5,950,9975.00,\r\n" + GetParam().row);
    WriteFile(importPath, "earlier import");
    WriteFile(MetastockFilePath(dir.str(), kDate), "earlier metastock");
    ConvertOptions options;
    // Asks for the second output, so its earlier file is at stake too.
    options.createMetastock = true;
    const auto r = ConvertBseDayFile(dayPath, importPath, kDate, options);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find(GetParam().error), std::string::npos) << r.error();
    EXPECT_EQ(ReadFile(importPath), "earlier import");
    EXPECT_EQ(ReadFile(MetastockFilePath(dir.str(), kDate)), "earlier metastock");
    EXPECT_TRUE(std::filesystem::exists(dayPath));
    EXPECT_TRUE(NoPartialFiles(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BseFailure,
    ::testing::Values(FailCase{"ElevenFields", "500011,SHORT,A ,Q,1,1,1,1,1,1,1\r\n", "fewer than 12"},
                      FailCase{"CodeNotNumber", "5000A1,BAD CODE    ,A ,Q,1,1,1,1,1,1,1,1,1,\r\n", "not a number"},
                      FailCase{"CodeNaN", "nan,NAN LTD     ,A ,Q,1,1,1,1,1,1,1,1,1,\r\n", "not a number"},
                      FailCase{"CodeMinusInfinity", "-inf,INF LTD     ,A ,Q,1,1,1,1,1,1,1,1,1,\r\n", "not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BseConvert, RealBhavcopyFile) {
    TempDir dir;
    const std::string dayPath = (dir / "eq080719.csv").string();
    std::filesystem::copy_file(RealData("bse_eq/EQ080719.CSV"), dayPath);
    const std::string importPath = ImportFilePath(dir.str(), kDate);
    ConvertOptions options;  // "Swap BSE Code" not ticked: the name is the symbol
    options.createMetastock = true;
    const auto r = ConvertBseDayFile(dayPath, importPath, kDate, options);
    ASSERT_TRUE(r) << r.error();
    // A converted day file is removed.
    EXPECT_FALSE(std::filesystem::exists(dayPath));

    bool crlf = false;
    const auto lines = Records(ReadFile(importPath), &crlf);
    EXPECT_TRUE(crlf);
    EXPECT_EQ(lines.size(), 1u + 2681u);  // header and every row with a code below 600000
    const auto rows = ByFirstField(lines);
    EXPECT_EQ(rows.at("ABB LTD.    "), "ABB LTD.    ,500002,08-Jul-2019,1543.00,1558.60,1457.65,1484.85,14648");
    EXPECT_EQ(rows.at("RELIANCE    "), "RELIANCE    ,500325,08-Jul-2019,1261.00,1267.70,1248.05,1251.90,348852");
    EXPECT_EQ(rows.count("IFCI310312D "), 0u);  // code 972722
    // The second output's rows, keyed by the name as symbol.
    const auto ms = ByFirstField(Records(ReadFile(MetastockFilePath(dir.str(), kDate))));
    EXPECT_EQ(ms.at("TCS LTD.    "), "TCS LTD.    ,532540,D,20190708,2159.00,2184.00,2131.00,2176.10,131169");
}

// BSE's own 29-Dec-2021 file fused two records into one line; the first record's fields are read.
TEST(BseConvert, RealFusedRecordLine) {
    // Binary mode hands the converter the file's CR LF unchanged.
    std::ifstream in(RealData("bse_eq_excerpt/EQ291221_merged_records.CSV"), std::ios::binary);
    ASSERT_TRUE(in);
    ConvertOptions options;
    options.codeAsSymbol = true;
    std::ostringstream import;
    ASSERT_TRUE(ConvertBseStream(in, MakeDate(2021, 12, 29), import, nullptr, options));
    EXPECT_EQ(Records(import.str()),
              (std::vector<std::string>{"SYMBOL,FULLNAME,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN",
                                        "531352,PEETI SECURT,29-Dec-2021,16.80,16.80,15.70,16.80,14048",
                                        "531358,CHOICE INT. ,29-Dec-2021,152.50,156.80,150.55,153.05,16197",
                                        "531360,GOLECHA GLOB,29-Dec-2021,8.90,8.90,8.25,8.25,2909"}));
}
}  // namespace
