// Reading dates, the index list, and BSE's daily index summary file.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "base/Exchanges.h"
#include "indices/IndexSelection.h"
#include "indices/IndexSummary.h"
#include "indices/ReadDate.h"
#include "support/CaseName.h"

using namespace ledrovo;

// ---- Reading a date from text ----

struct DateCase {
    // Each case's text goes to ReadDate exactly as written, surrounding spaces included, so "
    // 01-04-2008 " checks that blanks around a date are ignored.
    const char* text;
    int year, month, day;  // year 0: no date
};

// One test per DateCase, each named after its text through CaseName.
class ReadDateTest : public ::testing::TestWithParam<DateCase> {};

// A case with year 0 expects ReadDate to give no value; any other case expects exactly that date.
TEST_P(ReadDateTest, Reads) {
    const auto& c = GetParam();
    const auto d = ReadDate(c.text);
    if (c.year == 0) {
        // The message is built only when the expectation fails, that is when d does hold a date,
        // so *d here names the date that was wrongly read.
        EXPECT_FALSE(d.has_value()) << c.text << " read as " << FormatDate(*d, "yyyy-mm-dd");
    } else {
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(*d, MakeDate(c.year, c.month, c.day)) << c.text << " read as " << FormatDate(*d, "yyyy-mm-dd");
    }
}

// The cases set the rules: an all-numeric date is tried day first and month first only when that
// gives no valid date, so "4/10/2008" is 4 October but "4/13/2008" is 13 April. A two-digit year
// 00 to 29 falls in the 2000s and 30 to 99 in the 1900s, so "01-01-30" is 1930.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadDateTest,
    ::testing::Values(
        // day, month name, year
        DateCase{"01-Apr-2008", 2008, 4, 1}, DateCase{"1-apr-08", 2008, 4, 1}, DateCase{"01 APRIL 2008", 2008, 4, 1},
        DateCase{"12-Sep-1999", 1999, 9, 12}, DateCase{"31/Dec/29", 2029, 12, 31}, DateCase{"Apr 01, 2008", 2008, 4, 1},
        DateCase{"30-Feb-2008", 0, 0, 0}, DateCase{"01-Apx-2008", 0, 0, 0},
        // year-month-day
        DateCase{"2008-04-10", 2008, 4, 10}, DateCase{"2008/4/1", 2008, 4, 1}, DateCase{"2008-13-01", 0, 0, 0},
        // all-numeric day first, "/" or "-"
        DateCase{"10-04-08", 2008, 4, 10}, DateCase{"10/4/2008", 2008, 4, 10}, DateCase{" 01-04-2008 ", 2008, 4, 1},
        DateCase{"29-02-2008", 2008, 2, 29},
        // no valid date day first: month first
        DateCase{"4/13/2008", 2008, 4, 13}, DateCase{"4/10/2008", 2008, 10, 4}, DateCase{"12-31-99", 1999, 12, 31},
        DateCase{"13/13/2008", 0, 0, 0}, DateCase{"29-02-2007", 0, 0, 0},
        // the two-digit year window
        DateCase{"01-01-00", 2000, 1, 1}, DateCase{"01-01-29", 2029, 1, 1}, DateCase{"01-01-30", 1930, 1, 1},
        DateCase{"01-01-99", 1999, 1, 1},
        // not dates
        DateCase{"", 0, 0, 0}, DateCase{"Open", 0, 0, 0}, DateCase{"10-04", 0, 0, 0}, DateCase{"10.04.2008", 0, 0, 0},
        DateCase{"10-04-008", 0, 0, 0}, DateCase{"2008-04-10 09:15", 0, 0, 0},
        // days and months beyond the calendar, month names that are none
        DateCase{"257-JAN-2017", 0, 0, 0}, DateCase{"01-257-2017", 0, 0, 0}, DateCase{"2008-04-257", 0, 0, 0},
        DateCase{"00-Jan-2008", 0, 0, 0}, DateCase{"01-01-0000", 0, 0, 0}, DateCase{"01-Marx-2008", 0, 0, 0},
        DateCase{"01-Sept-2008", 0, 0, 0}, DateCase{"+1-01-2008", 0, 0, 0}),
    [](const auto& info) { return ledrovo::test::CaseName(info.param.text, info.index); });

// ---- Index list ----

TEST(IndexListTest, NamesPerExchangeAndCaption) {
    // With no data folder given, BSE's list holds the Sensex symbol alone.
    EXPECT_EQ(IndexNamesFor(Exchange::BSE), std::vector<std::string>{"^BSESN"});
    const auto nse = IndexNamesFor(Exchange::NSE);
    ASSERT_EQ(nse.size(), 8u + 164u);  // then the shipped closing file's names but "Nifty Midcap 50"
    // The NSE list opens with the eight fixed names, "S&P CNX NIFTY" last among them at position
    // 7; the closing file's names follow from position 8.
    EXPECT_EQ(nse.front(), "BANK NIFTY");
    EXPECT_EQ(nse[7], "S&P CNX NIFTY");
    EXPECT_EQ(nse[8], "Nifty 50");
    EXPECT_EQ(IndexNamesFor(Exchange::FO), AllIndexNames());
    EXPECT_EQ(AllIndexNames().size(), 9u);

    // An empty selection and one with every entry ticked both read "ALL"; aliases play no part, as
    // "x" beside "B" shows.
    EXPECT_EQ(IndexOptionsCaption({}), "&Indices\rALL");
    EXPECT_EQ(IndexOptionsCaption({{"A", true, "A"}, {"B", true, "x"}}), "&Indices\rALL");
    EXPECT_EQ(IndexOptionsCaption({{"A", false, ""}, {"B", false, ""}}), "&Indices\rNone");
    EXPECT_EQ(IndexOptionsCaption({{"A", true, "A"}, {"B", false, ""}}), "&Indices\rSelected");
}

// ---- A day file's date ----

TEST(DateTextIs, EitherOrderOfDayAndMonth) {
    // Day and month may come in either order, so "04-06-2023" matches 6 April. A trailing time and
    // spaces are accepted too.
    const Date d = MakeDate(2023, 4, 6);
    for (const char* text :
         {"06-04-2023", "04-06-2023", "6/4/2023", "06-Apr-2023", "2023-04-06", " 06/04/2023 00:00:00"})
        EXPECT_TRUE(DateTextIs(text, d)) << text;
    // "2023-06-04" is refused: a year-first date is read only as year-month-day, so it means 4
    // June.
    for (const char* text : {"05-04-2023", "06-04-2022", "2023-06-04", "06-04", "", "Date"})
        EXPECT_FALSE(DateTextIs(text, d)) << text;
}

// ---- BSE's index summary file ----

struct SummaryCase {
    const char* name;
    // The whole text is read as the file, byte-order mark and blank lines included.
    std::string file;
    const char* sensex;  // the quote of "S&P BSE SENSEX"; null: the file is refused
    const char* why;     // the refusal
};

// Every file is read as the file of 17 March 2020.
class IndexSummaryRead : public ::testing::TestWithParam<SummaryCase> {};

// A quote is the date as ddmmyyyy, then open, high, low and close, then "00" as the volume. In
// "otherSpellings" the high is "-", so it takes the close: 31611.57,30579.09,30394.94,30579.09.
TEST_P(IndexSummaryRead, ColumnsByTheirHeaderNames) {
    const auto& c = GetParam();
    std::istringstream file(c.file);
    const auto quotes = ReadIndexSummary(file, MakeDate(2020, 3, 17));
    // The error text is only read when the file was refused.
    ASSERT_EQ(quotes.ok(), c.sensex != nullptr) << (quotes ? "" : quotes.error());
    // The "otherSpellings" row is written in lower case yet is found under "S&P BSE SENSEX", so
    // names match regardless of letter case.
    if (quotes)
        EXPECT_EQ(quotes->byName.at("S&P BSE SENSEX"), c.sensex);
    else
        EXPECT_EQ(quotes.error(), c.why);
}

// In "dateColumnMonthFirst", "3/17/2020" has no month 17 when read day first, so it is read month
// first and matches the file's date.
INSTANTIATE_TEST_SUITE_P(
    Files, IndexSummaryRead,
    ::testing::Values(
        SummaryCase{"namedColumns",
                    "IndexName,OpenPrice,HighPrice,LowPrice,ClosePrice\r\nS&P BSE 100,1,2,3,4\r\n"
                    "S&P BSE SENSEX,31611.57,32047.98,30394.94,30579.09\r\n",
                    "17032020,31611.57,32047.98,30394.94,30579.09,00", ""},
        // Other spellings and order, a byte-order mark, quoted fields with thousands separators, a
        // date column of the right date, names in other letter case, "-" for a price.
        SummaryCase{"otherSpellings",
                    "\xEF\xBB\xBF Index Name ,DATE,close_price,Open Price,HIGH,low\n"
                    "\"s&p bse sensex\",17/03/2020,\"30,579.09\",\"31,611.57\",-,30394.94\n\n",
                    "17032020,31611.57,30579.09,30394.94,30579.09,00", ""},
        SummaryCase{"dateColumnMonthFirst",
                    "Trade Date,IndexName,OpenPrice,HighPrice,LowPrice,ClosePrice\n3/17/2020,S&P BSE SENSEX,1,2,3,4\n",
                    "17032020,1,2,3,4,00", ""},
        SummaryCase{"page", "\r\n<html><body>Not found</body></html>\r\n", nullptr,
                    "no IndexName, OpenPrice, HighPrice, LowPrice, ClosePrice column in the header "
                    "<html><body>Not found</body></html>"},
        SummaryCase{"empty", "", nullptr, "empty file"},
        SummaryCase{"noClose", "IndexName,OpenPrice,HighPrice,LowPrice,PrevClose\nS&P BSE SENSEX,1,2,3,4\n", nullptr,
                    "no ClosePrice column in the header IndexName,OpenPrice,HighPrice,LowPrice,PrevClose"},
        SummaryCase{"shortLine", "IndexName,OpenPrice,HighPrice,LowPrice,ClosePrice\nS&P BSE SENSEX,1,2,3\n", nullptr,
                    "line 2 is short: S&P BSE SENSEX,1,2,3"},
        SummaryCase{"priceThatIsNone", "IndexName,OpenPrice,HighPrice,LowPrice,ClosePrice\nS&P BSE SENSEX,1,2,3,n/a\n",
                    nullptr, "line 2: ClosePrice \"n/a\" is no number"},
        SummaryCase{"anotherDate",
                    "IndexName,Date,OpenPrice,HighPrice,LowPrice,ClosePrice\nS&P BSE SENSEX,16-Mar-2020,1,2,3,4\n",
                    nullptr, "line 2 is dated 16-Mar-2020, the file of 17-03-2020"}),
    ledrovo::test::ByName());

// The Sensex symbol is looked for under three row names, in this order; any other name is looked
// for under itself alone.
TEST(IndexSummaryRead, SensexNames) {
    EXPECT_EQ(SummaryNames("^BSESN"), (std::vector<std::string>{"S&P BSE SENSEX", "BSE SENSEX", "SENSEX"}));
    EXPECT_EQ(SummaryNames("BSE500"), std::vector<std::string>{"BSE500"});
}
