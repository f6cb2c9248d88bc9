// The stand-in server's import: definition files, dates, rows, replace-not-double, save.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>

#include "Broker.h"
#include "ImportDefinition.h"
#include "support/TempDir.h"
#include "support/CaseName.h"

using broker::Field;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

struct DateCase {
    const char* text;
    Field order;
    const char* expected;  // nullptr: not a date
};

class DateTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTest, Parses) {
    const auto& c = GetParam();
    const auto got = broker::ParseDate(c.text, c.order);
    if (c.expected)
        EXPECT_EQ(got.value_or("none"), c.expected) << c.text;
    else
        EXPECT_FALSE(got) << c.text << " -> " << *got;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DateTest,
    testing::Values(
        DateCase{"02-JAN-2008", Field::DateDMY, "2008-01-02"}, DateCase{"07-Mar-2011", Field::DateDMY, "2011-03-07"},
        DateCase{"01042008", Field::DateDMY, "2008-04-01"}, DateCase{"01/04/2008", Field::DateDMY, "2008-04-01"},
        DateCase{"4/13/2008", Field::DateMDY, "2008-04-13"}, DateCase{"04132008", Field::DateMDY, "2008-04-13"},
        DateCase{"2019-03-18", Field::DateYMD, "2019-03-18"}, DateCase{"20190318", Field::DateYMD, "2019-03-18"},
        DateCase{"22-01-19", Field::DateDMY, "2019-01-22"}, DateCase{"01-01-45", Field::DateDMY, "1945-01-01"},
        DateCase{"29-02-2023", Field::DateDMY, nullptr}, DateCase{"DATE", Field::DateDMY, nullptr},
        DateCase{"02-XYZ-2008", Field::DateDMY, nullptr}, DateCase{"", Field::DateDMY, nullptr}),
    [](const auto& info) { return ledrovo::test::CaseName(info.param.text, info.index); });

TEST(Definition, ReadsCommandsAndComments) {
    std::istringstream in(
        "# comment\n; another\n* and another\n$FORMAT Name, FullName, Date_YMD, Skip, Close, OpenInt\n"
        "$SKIPLINES 2\n$SEPARATOR ;\n$AUTOADD 1\n$CONT 1\n$GROUP 255\n$DEBUG 1\n$UNKNOWN 7\n");
    broker::ImportDefinition def;
    std::string why;
    ASSERT_TRUE(broker::ParseDefinition(in, def, why)) << why;
    EXPECT_EQ(def.fields, (std::vector<Field>{Field::Ticker, Field::FullName, Field::DateYMD, Field::Skip, Field::Close,
                                              Field::OpenInt}));
    EXPECT_EQ(def.skipLines, 2);
    EXPECT_EQ(def.separator, ';');
    EXPECT_TRUE(def.autoAdd && def.cont && def.debug);
    EXPECT_EQ(def.group, 255);

    std::istringstream bad("$FORMAT Ticker, Colour\n");
    EXPECT_FALSE(broker::ParseDefinition(bad, def, why));
    std::istringstream none("$SKIPLINES 1\n");
    EXPECT_FALSE(broker::ParseDefinition(none, def, why));
}

TEST(Row, MissingPricesTakeTheCloseAndBadNumbersFail) {
    std::istringstream in("$FORMAT Ticker, Date_DMY, Open, High, Low, Close, Volume\n");
    broker::ImportDefinition def;
    std::string why;
    ASSERT_TRUE(broker::ParseDefinition(in, def, why));
    broker::Quote q;
    ASSERT_TRUE(broker::ParseRow(" NIFTY ,01092026,,,,24055.8,\r", def, q, why)) << why;
    EXPECT_EQ(q.ticker, "NIFTY");
    EXPECT_EQ(q.date, "2026-09-01");
    EXPECT_DOUBLE_EQ(q.open, 24055.8);
    EXPECT_DOUBLE_EQ(q.low, 24055.8);
    EXPECT_DOUBLE_EQ(q.volume, 0);
    EXPECT_FALSE(broker::ParseRow("NIFTY,01092026,-,-,-,24055.8,0", def, q, why));
    EXPECT_FALSE(broker::ParseRow("SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN", def, q, why));
    EXPECT_FALSE(broker::ParseRow(",01092026,1,1,1,1,1", def, q, why));
}

// A server state over a database folder in a temp dir.
struct BrokerFixture : testing::Test {
    TempDir dir;
    std::string db = (dir / "db").string();
    std::string def = (dir / "q.format").string();
    std::string file = (dir / "q.txt").string();
    broker::Broker server{(dir / "Default").string(), dir.str()};

    void SetUp() override {
        std::filesystem::create_directories(db);
        WriteFile(def,
                  "$FORMAT Ticker, Date_DMY, Open, High, Low, Close, Volume, OpenInt\n$SKIPLINES 1\n"
                  "$SEPARATOR ,\n$CONT 1\n$AUTOADD 1\n");
    }

    int StoredQuotes(const std::string& where = "1") {
        sqlite3* h = nullptr;
        sqlite3_open_v2((db + "/quotes.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, ("SELECT COUNT(*) FROM quotes WHERE " + where).c_str(), -1, &st, nullptr);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(h);
        return n;
    }
};

TEST_F(BrokerFixture, LoadDatabaseNeedsAnExistingFolderAndCreatesTheFile) {
    EXPECT_TRUE(std::filesystem::exists(dir / "Default" / "quotes.db"));
    EXPECT_EQ(server.DatabasePath(), (dir / "Default").string());
    EXPECT_FALSE(server.LoadDatabase(""));
    EXPECT_FALSE(server.LoadDatabase((dir / "missing").string()));
    EXPECT_EQ(server.DatabasePath(), (dir / "Default").string());
    EXPECT_TRUE(server.LoadDatabase(db));
    EXPECT_TRUE(std::filesystem::exists(db + "/quotes.db"));
    EXPECT_EQ(server.Handle({{"member", "DatabasePath"}})["result"], db);
}

TEST_F(BrokerFixture, SameTickerAndDateReplacesAndBadRowsAreCounted) {
    ASSERT_TRUE(server.LoadDatabase(db));
    WriteFile(file,
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,02-JAN-2008,10.5,11,10,10.75,950,0\r\n"
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,02-JAN-2008,1,2,0.5,1.5,7,3\r\n"
              "XYZ,03-JAN-2008,5,6,4,5.5,100,0\r\n");
    broker::ImportReport report;
    EXPECT_EQ(server.Import(file, def, report), 0);
    EXPECT_EQ(report.imported, 3);
    EXPECT_EQ(report.skipped, 1);
    ASSERT_TRUE(server.SaveDatabase());
    EXPECT_EQ(StoredQuotes(), 2);
    EXPECT_EQ(StoredQuotes("ticker='ABC' AND close=1.5 AND volume=7 AND openint=3"), 1);
    // A second import after the save replaces the stored row too.
    EXPECT_EQ(server.Import(file, def, report), 0);
    ASSERT_TRUE(server.SaveDatabase());
    EXPECT_EQ(StoredQuotes(), 2);
}

TEST_F(BrokerFixture, UnsavedImportsAreNotInTheFileAndOtherDatabaseDropsThem) {
    ASSERT_TRUE(server.LoadDatabase(db));
    WriteFile(file, "H\nABC,02-JAN-2008,1,1,1,1,1,0\n");
    broker::ImportReport report;
    server.Import(file, def, report);
    EXPECT_EQ(StoredQuotes(), 0);
    ASSERT_TRUE(server.LoadDatabase((dir / "Default").string()));
    ASSERT_TRUE(server.LoadDatabase(db));
    server.SaveDatabase();
    EXPECT_EQ(StoredQuotes(), 0);
}

TEST_F(BrokerFixture, WithoutContTheFirstBadRowEndsTheImportAndWithoutAutoAddNewTickersAreSkipped) {
    ASSERT_TRUE(server.LoadDatabase(db));
    WriteFile(def, "$FORMAT Ticker, Date_DMY, Close\n$AUTOADD 1\n");
    WriteFile(file, "ABC,02-01-2008,1\nbad line\nXYZ,02-01-2008,1\n");
    broker::ImportReport report;
    server.Import(file, def, report);
    EXPECT_EQ(report.imported, 1);
    EXPECT_EQ(report.skipped, 1);
    server.SaveDatabase();

    WriteFile(def, "$FORMAT Ticker, Date_DMY, Close\n$AUTOADD 0\n$CONT 1\n");
    WriteFile(file, "ABC,03-01-2008,2\nNEW,03-01-2008,2\n");
    report = {};
    server.Import(file, def, report);
    EXPECT_EQ(report.imported, 1);
    EXPECT_EQ(report.skipped, 1);
}

TEST_F(BrokerFixture, CallsByNameAnswerErrorsForUnknownMembersAndWrongArguments) {
    using nlohmann::json;
    EXPECT_TRUE(server.Handle({{"member", "nosuch"}}).contains("error"));
    EXPECT_TRUE(server.Handle({{"member", "loaddatabase"}, {"args", json::array()}}).contains("error"));
    EXPECT_TRUE(server.Handle({{"member", "loaddatabase"}, {"args", {5}}}).contains("error"));
    EXPECT_TRUE(server.Handle({{"member", "import"}, {"args", {0, file}}}).contains("error"));
    EXPECT_TRUE(server.Handle({{"member", "import"}, {"args", {3, file, def}}}).contains("error"));
    EXPECT_TRUE(server.Handle({{"member", "refreshall"}, {"args", {1}}}).contains("error"));
    EXPECT_EQ(server.Handle({{"member", "LoadDatabase"}, {"args", {db}}})["result"], true);
    EXPECT_EQ(server.Handle({{"member", "loaddatabase"}, {"args", {""}}})["result"], false);
    // A missing file is no error: the export passes days without a file.
    EXPECT_EQ(server.Handle({{"member", "import"}, {"args", {0, file + ".none", def}}})["result"], 1);
    EXPECT_EQ(server.Handle({{"member", "refreshall"}})["result"], true);
    EXPECT_EQ(server.Handle({{"member", "savedatabase"}})["result"], true);
}

}  // namespace
