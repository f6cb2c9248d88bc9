/*
 * Checks the NSE cash-market conversion. ConvertNseStream turns each bhavcopy line into an import
 * row carrying the volume and an open interest found by symbol, and can add a Metastock row;
 * ConvertNseDayFile does the same on files named by date. The series switches choose which rows
 * pass, header lines in the input repeat the output header, and an empty line ends the input.
 * Failure cases check that the error names the line, no earlier output is replaced and no input is
 * deleted. Success cases check that inputs are consumed and outputs replaced whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConvertTestUtil.h"
#include "convert/FileNames.h"
#include "convert/NseConverter.h"

using namespace ledrovo;
using namespace converttest;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {
// Thirteen column names and a trailing comma, as in the exchange file. Converted rows keep OPEN to
// CLOSE, use TOTTRDQTY as the volume and TIMESTAMP as the date, and drop LAST, PREVCLOSE and the
// rest.
const std::string kHeader =
    "SYMBOL,SERIES,OPEN,HIGH,LOW,CLOSE,LAST,PREVCLOSE,TOTTRDQTY,TOTTRDVAL,TIMESTAMP,TOTALTRADES,ISIN,\n";

// Builds options with the three series switches set; createMetastock and the other options keep
// their defaults.
ConvertOptions Filter(bool all, bool eq, bool be) {
    ConvertOptions c;
    c.filterAll = all;
    c.filterEQ = eq;
    c.filterBE = be;
    return c;
}

// Day file in the real layout: LF, a trailing comma on every line.
const std::string kSeriesDay = kHeader +
                               "AAA,EQ,10.5,11,10,10.75,10.7,10.4,950,99.5,02-JAN-2008,5,INE1,\n"
                               "BBB,BE,1,2,1,2,2,1,10,20,02-JAN-2008,1,INE2,\n"
                               "CCC,be,1,2,1,2,2,1,11,20,02-JAN-2008,1,INE3,\n"
                               "DDD,,1,2,1,2,2,1,12,20,02-JAN-2008,1,INE4,\n"
                               "AAA,N3,5,5,5,5,5,5,7,35,02-JAN-2008,1,INE5,\n";

// One filter choice and the volumes expected, which identify the rows: 950 is AAA EQ, 10 BBB BE,
// 11 CCC be, 12 DDD with no series and 7 AAA N3.
struct SeriesCase {
    const char* name;
    bool all, eq, be;
    std::vector<std::string> volumes;  // field VOLUMN of the rows written, in order
};

class NseSeriesFilter : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(NseSeriesFilter, WritesTheChosenSeries) {
    const auto& c = GetParam();
    std::istringstream day(kSeriesDay);
    std::ostringstream import;
    ASSERT_TRUE(ConvertNseStream(day, nullptr, import, nullptr, Filter(c.all, c.eq, c.be)));
    auto lines = Records(import.str());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI");  // also under an active filter
    std::vector<std::string> volumes;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f;
        std::stringstream s(lines[i]);
        for (std::string x; std::getline(s, x, ',');) f.push_back(x);
        // Field 6, counting from 0, is VOLUMN in the import layout.
        volumes.push_back(f.at(6));
    }
    EXPECT_EQ(volumes, c.volumes);
}

// filterAll passes every row even with EQ also on, and so does having no switch on. BE matches
// case-sensitively, so CCC's lower-case be is left out, and the blank and N3 series pass only when
// no series is chosen.
INSTANTIATE_TEST_SUITE_P(Choices, NseSeriesFilter,
                         ::testing::Values(SeriesCase{"Nothing", false, false, false, {"950", "10", "11", "12", "7"}},
                                           SeriesCase{"All", true, false, false, {"950", "10", "11", "12", "7"}},
                                           SeriesCase{"AllAndEQ", true, true, false, {"950", "10", "11", "12", "7"}},
                                           SeriesCase{"EQ", false, true, false, {"950"}},
                                           SeriesCase{"BE", false, false, true, {"10"}},
                                           SeriesCase{"EQAndBE", false, true, true, {"950", "10"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Open-interest file layout: three lines that are not data, then symbol in field 2, quantity in 5.
const std::string kOpenInterest =
    "Security Wise Delivery Position - Compulsory Rolling Settlement\r\n"
    "10,MTO,02012008,563451890,0001011\r\n"
    "20,1,XYZ,EQ,5,999,1\r\n"  // line 3: never matches
    "Record Type,Sr No,Name of Security,Quantity Traded,Deliverable Quantity,% of Deliverable\r\n"
    "20,1,ABC,EQ,1000,700,70.00\r\n"
    "20,2,ABC,BE,50,40,80.00\r\n";

// With EQ filtering, ABC takes 700 from field 5 of the ABC EQ line of the open-interest input. XYZ
// gets 0 because its only line is the third, which is skipped. The repeated header and the SYMBOLX
// line each add another output header, the ABC BE row is filtered out, and the empty line stops
// reading, so LATE is never written. The date text is copied as written, while Metastock writes it
// as 20080102 and has no OI column.
TEST(NseConvert, HeadersOpenInterestMetastockAndEmptyLineStop) {
    std::istringstream day(kHeader +
                           "ABC,EQ,10.5,11,10,10.75,10.7,10.4,950,99.5,02-JAN-2008,12,INE1,\n"
                           "XYZ,EQ,1,2,0.5,1.5,1.5,1,100,150,02-Jan-2008,3,INE2,\n" +
                           kHeader +
                           "SYMBOLX,EQ,1,1,1,1,1,1,1,1,02-JAN-2008,1,INE3,\n"
                           "ABC,BE,9,9,9,9,9,9,5,45,02-JAN-2008,1,INE4,\n"
                           "\n"
                           "LATE,EQ,1,1,1,1,1,1,1,1,02-JAN-2008,1,INE5,\n");
    std::istringstream oi(kOpenInterest);
    std::ostringstream import, metastock;
    const auto r = ConvertNseStream(day, &oi, import, &metastock, Filter(false, true, false));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(import.str(),
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\n"
              "ABC,02-JAN-2008,10.5,11,10,10.75,950,700\r\n"
              "XYZ,02-Jan-2008,1,2,0.5,1.5,100,0\r\n"
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\n"
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\n");
    EXPECT_EQ(metastock.str(),
              "<Ticker>,<Name>,<Per>,<Date>,<Open>,<High>,<Low>,<Close>,<Vol>\r\n"
              "ABC,ABC,D,20080102,10.5,11,10,10.75,950\r\n"
              "XYZ,XYZ,D,20080102,1,2,0.5,1.5,100\r\n"
              "<Ticker>,<Name>,<Per>,<Date>,<Open>,<High>,<Low>,<Close>,<Vol>\r\n"
              "<Ticker>,<Name>,<Per>,<Date>,<Open>,<High>,<Low>,<Close>,<Vol>\r\n");
}

TEST(NseConvert, FailingOutputIsReported) {
    std::istringstream day(kSeriesDay);
    // FailingBuf rejects writes, so the failure to write must come back as a failed result.
    FailingBuf buf;
    std::ostream import(&buf);
    EXPECT_FALSE(ConvertNseStream(day, nullptr, import, nullptr, Filter(true, false, false)));
}

struct FailCase {
    const char* name;
    std::string day;
    // True when the caller says an open-interest file was fetched for this date.
    bool oiFlag;
    const char* oi;  // null: no open-interest file on disk
    bool metastock;
    const char* error;  // part of the message
};

class NseFailure : public ::testing::TestWithParam<FailCase> {};

// A failed conversion replaces no output and deletes no input; the caller gets the error.
TEST_P(NseFailure, LeavesEarlierFilesAlone) {
    const auto& c = GetParam();
    TempDir dir;
    const Date d = MakeDate(2008, 1, 2);
    const std::string dayPath = DayFilePath(dir.str(), d);
    WriteFile(dayPath, c.day);
    if (c.oi) WriteFile(OpenInterestFilePath(dir.str(), d), c.oi);
    // Earlier outputs hold known text, so any replacement would show.
    WriteFile(ImportFilePath(dir.str(), d), "earlier import");
    WriteFile(MetastockFilePath(dir.str(), d), "earlier metastock");
    ConvertOptions options = Filter(true, false, false);
    options.createMetastock = c.metastock;

    const auto r = ConvertNseDayFile(dayPath, d, c.oiFlag, options);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    EXPECT_EQ(ReadFile(ImportFilePath(dir.str(), d)), "earlier import");
    EXPECT_EQ(ReadFile(MetastockFilePath(dir.str(), d)), "earlier metastock");
    EXPECT_TRUE(std::filesystem::exists(dayPath));
    if (c.oi) {
        EXPECT_TRUE(std::filesystem::exists(OpenInterestFilePath(dir.str(), d)));
    }
    EXPECT_TRUE(NoPartialFiles(dir.path()));
}

const std::string kRow = "ABC,EQ,10.5,11,10,10.75,10.7,10.4,950,99.5,02-JAN-2008,12,INE1,\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, NseFailure,
    ::testing::Values(FailCase{"TenFields", kHeader + kRow + "ABC,EQ,1,1,1,1,1,1,1,1\n", false, nullptr, false,
                               "line 3 has fewer than 11"},
                      FailCase{"OpenInterestMissing", kHeader + kRow, true, nullptr, false, "open-interest file"},
                      FailCase{"ShortOpenInterestLineBeforeMatch", kHeader + kRow, true,
                               "1\n2\n3\n20,1\n20,2,ABC,EQ,1,5\n", false, "line 4 has fewer than 3"},
                      FailCase{"MatchingLineWithFiveFields", kHeader + kRow, true, "1\n2\n3\n20,1,ABC,EQ,9\n", false,
                               "line 4 has fewer than 6"},
                      FailCase{"DateUnreadableForMetastock", kHeader + "ABC,EQ,1,1,1,1,1,1,1,1,2008/01/02,\n", false,
                               nullptr, true, "is not a date"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NseConvert, MissingDayFileFails) {
    TempDir dir;
    ConvertOptions options;
    EXPECT_FALSE(ConvertNseDayFile((dir / "20080102.csv").string(), MakeDate(2008, 1, 2), false, options));
    // The import file for the date is not created when the day file is missing.
    EXPECT_FALSE(std::filesystem::exists(dir / "20080102.txt"));
}

TEST(NseConvert, FileRunConsumesInputsAndKeepsUnrequestedMetastock) {
    TempDir dir;
    const Date d = MakeDate(2008, 1, 2);
    const std::string dayPath = DayFilePath(dir.str(), d);
    WriteFile(dayPath, kHeader + kRow);
    WriteFile(OpenInterestFilePath(dir.str(), d), kOpenInterest);  // not fetched this time: still deleted
    // This text is longer than the new output, so a result with no leftover text shows the file
    // was replaced whole and not overwritten in place.
    WriteFile(ImportFilePath(dir.str(), d), "earlier import that is longer than the new one, many times over");
    WriteFile(MetastockFilePath(dir.str(), d), "earlier metastock");
    ConvertOptions options = Filter(false, false, false);

    // With oiFlag false the OI column is 0, yet the open-interest file is still deleted; Metastock
    // was not asked for, so its earlier file stays.
    const auto r = ConvertNseDayFile(dayPath, d, false, options);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(ReadFile(ImportFilePath(dir.str(), d)),
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,02-JAN-2008,10.5,11,10,10.75,950,0\r\n");
    EXPECT_EQ(ReadFile(MetastockFilePath(dir.str(), d)), "earlier metastock");
    EXPECT_FALSE(std::filesystem::exists(dayPath));
    EXPECT_FALSE(std::filesystem::exists(OpenInterestFilePath(dir.str(), d)));
    EXPECT_TRUE(NoPartialFiles(dir.path()));

    // With the open-interest file fetched and Metastock asked for.
    WriteFile(dayPath, kHeader + kRow);
    WriteFile(OpenInterestFilePath(dir.str(), d), kOpenInterest);
    options.createMetastock = true;
    // With the open-interest file read, ABC's OI becomes 700 and the Metastock file is replaced.
    ASSERT_TRUE(ConvertNseDayFile(dayPath, d, true, options));
    EXPECT_EQ(ReadFile(ImportFilePath(dir.str(), d)),
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,02-JAN-2008,10.5,11,10,10.75,950,700\r\n");
    EXPECT_EQ(ReadFile(MetastockFilePath(dir.str(), d)),
              "<Ticker>,<Name>,<Per>,<Date>,<Open>,<High>,<Low>,<Close>,<Vol>\r\n"
              "ABC,ABC,D,20080102,10.5,11,10,10.75,950\r\n");
    EXPECT_FALSE(std::filesystem::exists(OpenInterestFilePath(dir.str(), d)));
}

// Real bhavcopies: the values expected below were read off the input files by hand.
TEST(NseConvert, RealBhavcopy2016WithEqFilter) {
    TempDir dir;
    const Date d = MakeDate(2016, 1, 1);
    const std::string dayPath = DayFilePath(dir.str(), d);
    std::filesystem::copy_file(RealData("nse_cm_legacy/cm01JAN2016bhav.csv"), dayPath);
    // Only EQ rows pass: 1467 of them in this file.
    ConvertOptions options = Filter(false, true, false);
    options.createMetastock = true;
    const auto r = ConvertNseDayFile(dayPath, d, false, options);
    ASSERT_TRUE(r) << r.error();

    bool crlf = false;
    const auto lines = Records(ReadFile(ImportFilePath(dir.str(), d)), &crlf);
    EXPECT_TRUE(crlf);
    EXPECT_EQ(lines.size(), 1u + 1467u);  // header and the 1467 EQ rows
    const auto rows = ByFirstField(lines);
    EXPECT_EQ(rows.at("20MICRONS"), "20MICRONS,01-JAN-2016,36,36.3,34.6,35.2,73518,0");
    EXPECT_EQ(rows.at("INFY"), "INFY,01-JAN-2016,1100,1108.95,1093.2,1105.25,903275,0");
    EXPECT_EQ(rows.at("M&M"), "M&M,01-JAN-2016,1271.95,1279.45,1260,1265.35,243409,0");
    const auto ms = ByFirstField(Records(ReadFile(MetastockFilePath(dir.str(), d))));
    EXPECT_EQ(ms.size(), 1u + 1467u);
    EXPECT_EQ(ms.at("INFY"), "INFY,INFY,D,20160101,1100,1108.95,1093.2,1105.25,903275");
}

TEST(NseConvert, RealBhavcopy2024SameSymbolUnderTwoSeries) {
    // Binary mode hands the bytes to the converter without the platform's text-mode line-end
    // changes.
    std::ifstream in(RealData("nse_cm_legacy/cm05JUL2024bhav.csv"), std::ios::binary);
    ASSERT_TRUE(in);
    std::ostringstream all;
    ASSERT_TRUE(ConvertNseStream(in, nullptr, all, nullptr, Filter(true, false, false)));
    const auto lines = Records(all.str());
    // Every series passes: 2775 data rows plus the header.
    EXPECT_EQ(lines.size(), 2776u);  // every row and the header
    std::vector<std::string> mmfin;
    for (const auto& l : lines)
        if (l.rfind("M&MFIN,", 0) == 0) mmfin.push_back(l);
    // M&MFIN appears under two series; the EQ run below keeps only the row with the 299.8 open.
    EXPECT_EQ(mmfin, (std::vector<std::string>{"M&MFIN,05-JUL-2024,299.8,302.1,297.75,300.5,3303110,0",
                                               "M&MFIN,05-JUL-2024,2048,2048,2048,2048,91,0"}));

    // The first pass read to the end and left the stream failed; clear resets that so seekg can
    // rewind for the second pass.
    in.clear();
    in.seekg(0);
    std::ostringstream eq;
    ASSERT_TRUE(ConvertNseStream(in, nullptr, eq, nullptr, Filter(false, true, false)));
    const auto eqRows = ByFirstField(Records(eq.str()));
    EXPECT_EQ(eqRows.at("M&MFIN"), "M&MFIN,05-JUL-2024,299.8,302.1,297.75,300.5,3303110,0");
    EXPECT_EQ(eqRows.at("RELIANCE"), "RELIANCE,05-JUL-2024,3107.65,3197,3096,3177.25,6134855,0");
}
}  // namespace
