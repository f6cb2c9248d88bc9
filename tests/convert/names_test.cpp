#include <gtest/gtest.h>

#include <sstream>

#include "convert/ConvertIO.h"
#include "convert/FileNames.h"

using namespace ledrovo;

TEST(FileNames, PerDateNamesAndFixedTexts) {
    const Date d = MakeDate(2011, 3, 7);
    EXPECT_EQ(DayFilePath("/p/NSEFiles", d), "/p/NSEFiles/20110307.csv");
    EXPECT_EQ(ImportFilePath("/p/BSEFiles", d), "/p/BSEFiles/20110307.txt");
    EXPECT_EQ(MetastockFilePath("/p/NSEFiles", d), "/p/NSEFiles/20110307MS.txt");
    EXPECT_EQ(OpenInterestFilePath("/p/NSEFiles", d), "/p/NSEFiles/20110307OI.csv");
    EXPECT_EQ(LotFilePath("/p/F&OFiles"), "/p/F&OFiles/mktlots.csv");
    EXPECT_EQ(FormatDate(d, kBseDatePattern), "07-Mar-2011");
    EXPECT_EQ(FormatDate(d, kFoDatePattern), "07-Mar-2011");
    EXPECT_EQ(ExpiryTags(), (std::vector<std::string>{"-I", "-II", "-III"}));

    // The names derived from the NSE day file are exactly the per-date names the export imports.
    const std::string day = DayFilePath("/p/NSEFiles", d);
    EXPECT_EQ(ImportPathFromDayFile(day), ImportFilePath("/p/NSEFiles", d));
    EXPECT_EQ(MetastockPathFromDayFile(day), MetastockFilePath("/p/NSEFiles", d));
    EXPECT_EQ(OpenInterestPathFromDayFile(day), OpenInterestFilePath("/p/NSEFiles", d));
    EXPECT_EQ(MetastockPathFromImportFile(ImportFilePath("/p/BSEFiles", d)), MetastockFilePath("/p/BSEFiles", d));
    // Every occurrence is replaced, folders included.
    EXPECT_EQ(ImportPathFromDayFile("/a.csv/b/20110307.csv"), "/a.txt/b/20110307.txt");
}

TEST(ConvertIO, ReadsDatesNumbersAndLines) {
    EXPECT_EQ(ParseDayMonthYear("02-JAN-2008"), MakeDate(2008, 1, 2));
    EXPECT_EQ(ParseDayMonthYear("28-Mar-2019"), MakeDate(2019, 3, 28));
    EXPECT_EQ(ParseDayMonthYear("3-nov-1994"), MakeDate(1994, 11, 3));
    EXPECT_FALSE(ParseDayMonthYear("31-FEB-2008"));
    EXPECT_FALSE(ParseDayMonthYear("XX"));
    EXPECT_FALSE(ParseDayMonthYear("02-JAX-2008"));

    EXPECT_EQ(ParseNumber(" 75 "), 75.0);
    EXPECT_EQ(ParseNumber("-1.5"), -1.5);
    EXPECT_FALSE(ParseNumber(""));
    EXPECT_FALSE(ParseNumber("12a"));

    // Halves go to the even neighbour.
    EXPECT_EQ(FormatWhole(2.5), "2");
    EXPECT_EQ(FormatWhole(3.5), "4");
    EXPECT_EQ(FormatWhole(-0.4), "0");
    EXPECT_EQ(FormatWhole(12345678901.0), "12345678901");

    std::istringstream in("a\r\nb\n\nc");
    std::string line;
    std::vector<std::string> got;
    while (ReadLine(in, line)) got.push_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "", "c"}));
}
