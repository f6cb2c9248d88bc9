// Reading dates, building the index requests and turning replies into index-file lines.
#include <gtest/gtest.h>

#include <sstream>

#include "indices/IndexAddresses.h"
#include "indices/IndexDownload.h"
#include "indices/IndexList.h"
#include "indices/ReadDate.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

using namespace ledrovo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

// ---- Reading a date from text ----

struct DateCase {
    const char* text;
    int year, month, day;  // year 0: no date
};

class ReadDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ReadDateTest, Reads) {
    const auto& c = GetParam();
    const auto d = ReadDate(c.text);
    if (c.year == 0) {
        EXPECT_FALSE(d.has_value()) << c.text << " read as " << FormatDate(*d, "yyyy-mm-dd");
    } else {
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(*d, MakeDate(c.year, c.month, c.day)) << c.text << " read as " << FormatDate(*d, "yyyy-mm-dd");
    }
}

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

// ---- Requests ----

TEST(IndexAddressesTest, BuiltFromTheFixedPieces) {
    using namespace IndexAddresses;
    const Date from = MakeDate(2008, 4, 1), to = MakeDate(2008, 4, 4);
    EXPECT_EQ(NseIndexRequest("S&P CNX NIFTY", from, to),
              std::string(kA1) + "S%26P+CNX+NIFTY" + kA2 + "01-04-2008" + kA3 + "04-04-2008" + kA4);
    EXPECT_EQ(NseIndexFileRequest("S&P CNX NIFTY", from, to),
              std::string(kB1) + "S&P%20CNX%20NIFTY01-04-2008-04-04-2008" + kB2);
    EXPECT_EQ(BseQuoteRequest("^BSESN"), std::string(kC1) + "^BSESN" + kC2);
    EXPECT_EQ(BseHistoryRequest("^BSESN", from, to), std::string(kD1) + "^BSESN&g=d&a=3&b=1&c=2008&e=3&f=4&g=2008");
    // Months from 0, no leading zeros, "&" of a ticker escaped.
    EXPECT_EQ(BseHistoryRequest("A&B", MakeDate(2010, 12, 5), MakeDate(2011, 1, 9)),
              std::string(kD1) + "A%26B&g=d&a=11&b=5&c=2010&e=0&f=9&g=2011");
}

// ---- Index list ----

TEST(IndexListTest, NamesPerExchangeAndCaption) {
    EXPECT_EQ(IndexNamesFor(kBSE), std::vector<std::string>{"^BSESN"});
    const auto nse = IndexNamesFor(kNSE);
    ASSERT_EQ(nse.size(), 8u);
    EXPECT_EQ(nse.front(), "BANK NIFTY");
    EXPECT_EQ(nse.back(), "S&P CNX NIFTY");
    EXPECT_EQ(IndexNamesFor(kFO), AllIndexNames());
    EXPECT_EQ(AllIndexNames().size(), 9u);

    EXPECT_EQ(IndexOptionsCaption({}), "&Indices\rALL");
    EXPECT_EQ(IndexOptionsCaption({{"A", true, "A"}, {"B", true, "x"}}), "&Indices\rALL");
    EXPECT_EQ(IndexOptionsCaption({{"A", false, ""}, {"B", false, ""}}), "&Indices\rNone");
    EXPECT_EQ(IndexOptionsCaption({{"A", true, "A"}, {"B", false, ""}}), "&Indices\rSelected");
}

// ---- Reply lines ----

struct LineCase {
    const char* name;
    int exchange;
    bool swap;
    const char* reply;
    const char* expected;  // index-file lines
};

class ConvertTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConvertTest, Converts) {
    const auto& c = GetParam();
    std::istringstream reply(c.reply);
    std::ostringstream out;
    ConvertIndexQuotes(reply, out, c.exchange, c.exchange == 0 ? "NIFTY" : "BSE30", c.swap);
    EXPECT_EQ(out.str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ConvertTest,
    ::testing::Values(
        LineCase{"NseLine", 0, false, "01-Apr-2008,100.5,110,95.25,105,1200\r\n",
                 "NIFTY,01042008,100.5,110,95.25,105,1200\r\n"},
        LineCase{"NseFiveFieldsAndExtraFields", 0, false, "01-Apr-2008,1,2,3,4\n02-Apr-2008,1,2,3,4,5,6,7\n",
                 "NIFTY,01042008,1,2,3,4,0\r\nNIFTY,02042008,1,2,3,4,5\r\n"},
        LineCase{"QuotesRemoved", 0, false, "\"01-Apr-2008\",\"100.5\",\"110\",\"95.25\",\"105\",\"1200\"\n",
                 "NIFTY,01042008,100.5,110,95.25,105,1200\r\n"},
        LineCase{"HeaderAnyCaseAndDateWordSkipped", 0, false,
                 "Date,Open,High,Low,Close\ndate,open\nUpdated,1,2,3,4,5\n01-Apr-2008,1,2,3,4,5\n",
                 "NIFTY,01042008,1,2,3,4,5\r\n"},
        LineCase{"BseHistoryLine", 1, false,
                 "Date,Open,High,Low,Close,Volume,Adj Close\n2008-04-01,100.5,110,95.25,105,1200,105\n",
                 "BSE30,01042008,100.5,110,95.25,105,01200\r\n"},
        LineCase{"BseFiveFields", 1, false, "2008-04-01,1,2,3,4\n", "BSE30,01042008,1,2,3,4,00\r\n"},
        LineCase{"BseQuoteSwapped", 1, true,
                 "\"4/10/2008\",1,2,3,4,5\n\"4/13/2008\",1,2,3,4,5\n\"4/1/2008\",1,2,3,4,5\n",
                 "BSE30,10042008,1,2,3,4,05\r\nBSE30,13042008,1,2,3,4,05\r\nBSE30,01042008,1,2,3,4,05\r\n"},
        LineCase{"BseUnswappedKeepsDayFirst", 1, false, "4/10/2008,1,2,3,4,5\n", "BSE30,04102008,1,2,3,4,05\r\n"},
        // Years outside 1930-2029 keep their century.
        LineCase{"FourDigitYearKept", 1, true, "3/1/2031,1,2,3,4,5\n3/15/1929,1,2,3,4,5\n",
                 "BSE30,01032031,1,2,3,4,05\r\nBSE30,15031929,1,2,3,4,05\r\n"},
        LineCase{
            "EmptyLineEndsTheReply", 0, false,
            "01-Apr-2008,1,2,3,4,5\r\n02-Apr-2008,1,2,3,4,5\r\n03-Apr-2008,1,2,3,4,5\r\n\r\n04-Apr-2008,1,2,3,4,5\r\n",
            "NIFTY,01042008,1,2,3,4,5\r\nNIFTY,02042008,1,2,3,4,5\r\nNIFTY,03042008,1,2,3,4,5\r\n"},
        LineCase{"EmptyReply", 0, false, "", ""},
        LineCase{"NoDateLineLeftOut", 0, false, "n/a,1,2,3,4,5\n01-Apr-2008,1,2,3,4,5\n",
                 "NIFTY,01042008,1,2,3,4,5\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertTest, ShortLineRaisesAfterTheLinesBefore) {
    for (const char* bad : {"01-Apr-2008,1,2,3", "   ", "<html><body>Not found</body></html>"}) {
        std::istringstream reply(std::string("01-Apr-2008,1,2,3,4,5\n") + bad + "\n02-Apr-2008,1,2,3,4,5\n");
        std::ostringstream out;
        EXPECT_THROW(ConvertIndexQuotes(reply, out, 0, "NIFTY", false), IndexQuotesError) << bad;
        EXPECT_EQ(out.str(), "NIFTY,01042008,1,2,3,4,5\r\n") << bad;
    }
}

TEST(AppendIndexQuotesTest, HeaderOnceThenAppendsAndDeletesTheReply) {
    TempDir dir;
    const fs::path temp = dir / "tmp1.csv", index = dir / "index.csv";
    WriteFile(temp, "Date,Open,High,Low,Close\n01-Apr-2008,1,2,3,4,5\n");
    AppendIndexQuotes(dir.str(), 0, "NIFTY", false);
    EXPECT_FALSE(fs::exists(temp));
    WriteFile(temp, "02-Apr-2008,1,2,3,4,5\n");
    AppendIndexQuotes(dir.str(), 0, "BANKNIFTY", false);
    EXPECT_EQ(ReadFile(index),
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN\r\nNIFTY,01042008,1,2,3,4,5\r\nBANKNIFTY,02042008,1,2,3,4,5\r\n");
}

TEST(AppendIndexQuotesTest, MissingReplyRaisesAndWritesNothing) {
    TempDir dir;
    EXPECT_THROW(AppendIndexQuotes(dir.str(), 0, "NIFTY", false), IndexQuotesError);
    EXPECT_FALSE(fs::exists(dir / "index.csv"));
}
