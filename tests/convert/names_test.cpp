/*
 * Checks the shared conversion helpers: per-date file names and the names derived from one
 * another, the date patterns and expiry tags, and the parsers and writers for numbers,
 * day-month-year dates and lines. The number and date parsers are driven by tables of texts, each
 * expecting either a value or no value.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "convert/ConvertIO.h"
#include "convert/FileNames.h"
#include "support/CaseName.h"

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
    // Derived names come from swapping extensions, so each must agree with the name built directly
    // from the date.
    EXPECT_EQ(ImportPathFromDayFile(day), ImportFilePath("/p/NSEFiles", d));
    EXPECT_EQ(MetastockPathFromDayFile(day), MetastockFilePath("/p/NSEFiles", d));
    EXPECT_EQ(OpenInterestPathFromDayFile(day), OpenInterestFilePath("/p/NSEFiles", d));
    EXPECT_EQ(MetastockPathFromImportFile(ImportFilePath("/p/BSEFiles", d)), MetastockFilePath("/p/BSEFiles", d));
    // Every occurrence is replaced, folders included.
    EXPECT_EQ(ImportPathFromDayFile("/a.csv/b/20110307.csv"), "/a.txt/b/20110307.txt");
}

// Numbers as the exchange files write them; only finite decimals count.
struct NumberCase {
    const char* text;
    std::optional<double> expected;
};
class ParseNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberTest, Reads) {
    EXPECT_EQ(ParseNumber(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// Spaces around the number, one leading sign, a missing leading digit and an exponent are
// accepted. Trailing text, commas, hex, doubled signs, a bare sign or dot, NaN, infinity and
// values too large for a double such as 1e999 all give no value.
INSTANTIATE_TEST_SUITE_P(Texts, ParseNumberTest,
                         ::testing::Values(NumberCase{" 75 ", 75.0}, NumberCase{"-1.5", -1.5}, NumberCase{".27", 0.27},
                                           NumberCase{"-.32", -0.32}, NumberCase{"36", 36.0},
                                           NumberCase{"2592129.15", 2592129.15}, NumberCase{"-1.25e3", -1250.0},
                                           NumberCase{"+5", 5.0}, NumberCase{"", std::nullopt},
                                           NumberCase{"12a", std::nullopt}, NumberCase{"1,5", std::nullopt},
                                           NumberCase{"nan", std::nullopt}, NumberCase{"-nan", std::nullopt},
                                           NumberCase{"NaN", std::nullopt}, NumberCase{"inf", std::nullopt},
                                           NumberCase{"-inf", std::nullopt}, NumberCase{"Infinity", std::nullopt},
                                           NumberCase{"1e999", std::nullopt}, NumberCase{"0x10", std::nullopt},
                                           NumberCase{"+-5", std::nullopt}, NumberCase{"-", std::nullopt},
                                           NumberCase{".", std::nullopt}),
                         [](const auto& info) { return ledrovo::test::CaseName(info.param.text, info.index); });

// Day-month-year dates: only days of the calendar.
struct DayMonthYearCase {
    const char* text;
    int year, month, day;  // year 0: no date
};
class ParseDayMonthYearTest : public ::testing::TestWithParam<DayMonthYearCase> {};

TEST_P(ParseDayMonthYearTest, Reads) {
    const auto& c = GetParam();
    const auto d = ParseDayMonthYear(c.text);
    // GoogleTest evaluates the streamed message only when the expectation fails, that is when d
    // holds a value, so *d is never read from an empty optional.
    if (c.year == 0)
        EXPECT_FALSE(d) << c.text << " read as " << FormatDate(*d, "yyyy-mm-dd");
    else
        EXPECT_EQ(d, MakeDate(c.year, c.month, c.day)) << c.text;
}

// The month may be a name in any case or a number. Day 0, 31 February, months 13 or 257, a
// three-digit day, year 0000 and signed fields are all refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDayMonthYearTest,
    ::testing::Values(DayMonthYearCase{"02-JAN-2008", 2008, 1, 2}, DayMonthYearCase{"28-Mar-2019", 2019, 3, 28},
                      DayMonthYearCase{"3-nov-1994", 1994, 11, 3}, DayMonthYearCase{"07-03-2011", 2011, 3, 7},
                      DayMonthYearCase{"31-FEB-2008", 0, 0, 0}, DayMonthYearCase{"XX", 0, 0, 0},
                      DayMonthYearCase{"02-JAX-2008", 0, 0, 0}, DayMonthYearCase{"257-JAN-2017", 0, 0, 0},
                      DayMonthYearCase{"01-257-2017", 0, 0, 0}, DayMonthYearCase{"01-13-2017", 0, 0, 0},
                      DayMonthYearCase{"00-JAN-2017", 0, 0, 0}, DayMonthYearCase{"01-JAN--017", 0, 0, 0},
                      DayMonthYearCase{"01-JAN-0000", 0, 0, 0}, DayMonthYearCase{"+1-JAN-2017", 0, 0, 0}),
    [](const auto& info) { return ledrovo::test::CaseName(info.param.text, info.index); });

TEST(ConvertIO, WritesWholeNumbersAndReadsLines) {
    // Halves go to the even neighbour.
    EXPECT_EQ(FormatWhole(2.5), "2");
    EXPECT_EQ(FormatWhole(3.5), "4");
    // -0.4 rounds to zero and is written without a minus sign.
    EXPECT_EQ(FormatWhole(-0.4), "0");
    EXPECT_EQ(FormatWhole(12345678901.0), "12345678901");
    // Large values are written in full digits, not in exponent form.
    EXPECT_EQ(FormatWhole(1e20), "100000000000000000000");

    // ReadLine drops the CR of a CRLF ending, keeps empty lines and still returns a last line that
    // has no line end.
    std::istringstream in("a\r\nb\n\nc");
    std::string line;
    std::vector<std::string> got;
    while (ReadLine(in, line)) got.push_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "", "c"}));
}
