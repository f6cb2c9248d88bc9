// The stand-in server's import: definition files, dates, rows, replace-not-double, save.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "Broker.h"
#include "ImportDefinition.h"
#include "support/TempDir.h"
#include "support/CaseName.h"
#include "support/CommaLocale.h"
#include "support/DeepJson.h"

using broker::Field;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// One date text, the field order to read it by, and the ISO date it must give.
struct DateCase {
    const char* text;
    Field order;
    const char* expected;  // nullptr: not a date
};

class DateTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTest, Parses) {
    const auto& c = GetParam();
    const auto got = broker::ParseDate(c.text, c.order);
    // The message streams *got, which gtest evaluates only when the check fails, that is only when
    // got holds a value.
    if (c.expected)
        EXPECT_EQ(got.value_or("none"), c.expected) << c.text;
    else
        EXPECT_FALSE(got) << c.text << " -> " << *got;
}

// The short years show both readings of a two-digit year: 19 gives 2019 and 45 gives 1945.
// 29-02-2023 fails because 2023 is no leap year; a month name is taken whole or as three letters,
// so "sept", "Marx" and "Ma" fail; a zero day, three-digit parts and a leading sign are refused.
INSTANTIATE_TEST_SUITE_P(
    Forms, DateTest,
    testing::Values(
        DateCase{"02-JAN-2008", Field::DateDMY, "2008-01-02"}, DateCase{"07-Mar-2011", Field::DateDMY, "2011-03-07"},
        DateCase{"01042008", Field::DateDMY, "2008-04-01"}, DateCase{"01/04/2008", Field::DateDMY, "2008-04-01"},
        DateCase{"4/13/2008", Field::DateMDY, "2008-04-13"}, DateCase{"04132008", Field::DateMDY, "2008-04-13"},
        DateCase{"2019-03-18", Field::DateYMD, "2019-03-18"}, DateCase{"20190318", Field::DateYMD, "2019-03-18"},
        DateCase{"22-01-19", Field::DateDMY, "2019-01-22"}, DateCase{"01-01-45", Field::DateDMY, "1945-01-01"},
        DateCase{"29-02-2023", Field::DateDMY, nullptr}, DateCase{"DATE", Field::DateDMY, nullptr},
        DateCase{"02-XYZ-2008", Field::DateDMY, nullptr}, DateCase{"", Field::DateDMY, nullptr},
        DateCase{"01-March-2008", Field::DateDMY, "2008-03-01"}, DateCase{"01-sept-2008", Field::DateDMY, nullptr},
        DateCase{"01-Marx-2008", Field::DateDMY, nullptr}, DateCase{"01-Ma-2008", Field::DateDMY, nullptr},
        DateCase{"Decembers/01/2008", Field::DateMDY, nullptr}, DateCase{"257-01-2008", Field::DateDMY, nullptr},
        DateCase{"01-257-2008", Field::DateDMY, nullptr}, DateCase{"2008-01-257", Field::DateYMD, nullptr},
        DateCase{"00-01-2008", Field::DateDMY, nullptr}, DateCase{"+1-01-2008", Field::DateDMY, nullptr}),
    [](const auto& info) { return ledrovo::test::CaseName(info.param.text, info.index); });

// Lines beginning with #, ; or * are comments, and "Name" is read as Field::Ticker.
TEST(Definition, ReadsCommandsAndComments) {
    std::istringstream in(
        "# comment\n; another\n* and another\n$FORMAT Name, FullName, Date_YMD, Skip, Close, OpenInt\n"
        "$SKIPLINES 2\n$SEPARATOR ;\n$AUTOADD 1\n$CONT 1\n$GROUP 255\n$DEBUG 1\n");
    broker::ImportDefinition def;
    std::string why;
    ASSERT_TRUE(broker::ParseDefinition(in, def, why)) << why;
    EXPECT_EQ(def.fields, (std::vector<Field>{Field::Ticker, Field::FullName, Field::DateYMD, Field::Skip, Field::Close,
                                              Field::OpenInt}));
    EXPECT_EQ(def.skipLines, 2);
    EXPECT_EQ(def.separator, ';');
    EXPECT_TRUE(def.autoAdd && def.cont && def.debug);
    EXPECT_EQ(def.group, 255);

    // def and why are reused: an unknown field name fails the parse, and so does a definition
    // without $FORMAT.
    std::istringstream bad("$FORMAT Ticker, Colour\n");
    EXPECT_FALSE(broker::ParseDefinition(bad, def, why));
    std::istringstream none("$SKIPLINES 1\n");
    EXPECT_FALSE(broker::ParseDefinition(none, def, why));
}

// A command the importer does not know is an error of the definition, not a line passed over.
TEST(Definition, UnknownCommandsAndBadValuesFail) {
    // Each text has a valid $FORMAT, so only its second line can fail it: a misspelt or unknown
    // command, a count that is no number, a negative count, or a flag that is not numeric.
    for (const char* text :
         {"$FORMAT Ticker, Date_DMY, Close\n$SKIPLINE 1\n", "$FORMAT Ticker, Date_DMY, Close\n$UNKNOWN 7\n",
          "$FORMAT Ticker, Date_DMY, Close\n$SKIPLINES one\n", "$FORMAT Ticker, Date_DMY, Close\n$SKIPLINES -1\n",
          "$FORMAT Ticker, Date_DMY, Close\n$CONT yes\n"}) {
        std::istringstream in(text);
        broker::ImportDefinition def;
        std::string why;
        EXPECT_FALSE(broker::ParseDefinition(in, def, why)) << text;
    }
    std::istringstream misspelt("$FORMAT Ticker, Date_DMY, Close\n$SKIPLINE 1\n");
    broker::ImportDefinition def;
    std::string why;
    ASSERT_FALSE(broker::ParseDefinition(misspelt, def, why));
    // The reason names the command as it was written, so a user can find the line.
    EXPECT_NE(why.find("$SKIPLINE"), std::string::npos) << why;
}

// The definition files shipped beside the program read without error.
TEST(Definition, ShippedDefinitionsRead) {
    for (const char* name : {"nse.format", "bse.format", "index.format"}) {
        // Read from the source tree; all three must turn on $CONT, $AUTOADD and $DEBUG.
        std::ifstream in(std::filesystem::path(LEDROVO_SOURCE_DIR) / "src/amibroker/formats" / name);
        ASSERT_TRUE(in) << name;
        broker::ImportDefinition def;
        std::string why;
        EXPECT_TRUE(broker::ParseDefinition(in, def, why)) << name << ": " << why;
        EXPECT_TRUE(def.cont && def.autoAdd && def.debug) << name;
    }
}

// Empty open, high and low take the close, an empty volume reads as 0, and a trailing carriage
// return is dropped.
TEST(Row, MissingPricesTakeTheCloseAndBadNumbersFail) {
    std::istringstream in("$FORMAT Ticker, Date_DMY, Open, High, Low, Close, Volume\n");
    broker::ImportDefinition def;
    std::string why;
    ASSERT_TRUE(broker::ParseDefinition(in, def, why));
    broker::Quote q;
    // The ticker is kept as it stands, blanks included.
    ASSERT_TRUE(broker::ParseRow(" NIFTY ,01092026,,,,24055.8,\r", def, q, why)) << why;
    EXPECT_EQ(q.ticker, " NIFTY ");
    EXPECT_EQ(q.date, "2026-09-01");
    EXPECT_DOUBLE_EQ(q.open, 24055.8);
    EXPECT_DOUBLE_EQ(q.low, 24055.8);
    EXPECT_DOUBLE_EQ(q.volume, 0);
    // "-" for a price is no number and fails the row; a header line fails, and so does a row with
    // an empty ticker.
    EXPECT_FALSE(broker::ParseRow("NIFTY,01092026,-,-,-,24055.8,0", def, q, why));
    EXPECT_FALSE(broker::ParseRow("SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN", def, q, why));
    EXPECT_FALSE(broker::ParseRow(",01092026,1,1,1,1,1", def, q, why));
}

// A row, and a piece of the reason it must be refused with.
struct RowCase {
    const char* row;
    const char* why;  // nullptr: the row is imported
};
class RowTest : public testing::TestWithParam<RowCase> {};

// Rows by "Ticker, FullName, Date_DMY, Open, High, Low, Close, Volume, OpenInt": only finite numbers and
// positive closes are quotes.
TEST_P(RowTest, IsImportedOrRefused) {
    std::istringstream in("$FORMAT Ticker, FullName, Date_DMY, Open, High, Low, Close, Volume, OpenInt\n");
    broker::ImportDefinition def;
    std::string why;
    ASSERT_TRUE(broker::ParseDefinition(in, def, why));
    broker::Quote q;
    // ParseRow names the refused field in why, so looking for a substring tells which field
    // failed.
    const bool ok = broker::ParseRow(GetParam().row, def, q, why);
    if (!GetParam().why) {
        EXPECT_TRUE(ok) << GetParam().row << ": " << why;
    } else {
        EXPECT_FALSE(ok) << GetParam().row;
        EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
    }
}

// The second row imports with a negative high, so only the close is checked for sign; a zero or
// negative close gives "Prices must be positive". NaN and infinity in any field, 1e999, which
// overflows a double, and hexadecimal 0x10 are refused, each with the field's name in the reason.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowTest,
    testing::Values(
        RowCase{"ABB LTD.    ,500002,08-07-2019,1543.00,1558.60,1457.65,1484.85,14648,0", nullptr},
        RowCase{"ABC,1,02-01-2008,.27,-.32,.1,36,2592129.15,0", nullptr},
        RowCase{"ABC,1,02-01-2008,1,1,1,0,5,0", "Prices must be positive"},
        RowCase{"ABC,1,02-01-2008,1,1,1,-0.05,5,0", "Prices must be positive"},
        RowCase{"ABC,1,02-01-2008,1,1,1,nan,5,0", "close"}, RowCase{"ABC,1,02-01-2008,1,1,1,inf,5,0", "close"},
        RowCase{"ABC,1,02-01-2008,infinity,1,1,1,5,0", "open"}, RowCase{"ABC,1,02-01-2008,1,1,1,1,-nan,0", "volume"},
        RowCase{"ABC,1,02-01-2008,1,1,1,1,5,1e999", "open interest"}, RowCase{"ABC,1,02-01-2008,1,1,0x10,1,5,0", "low"},
        RowCase{"ABC,1,02-01-2008,1,1,1,1,5,0", nullptr}),
    [](const auto& info) { return ledrovo::test::CaseName(info.param.row, info.index); });

// The server reads its numbers the same whatever locale it runs under.
TEST(Row, NumbersDoNotFollowTheLocale) {
    // The skip keeps the test from failing on a machine that lacks the locale.
    const auto comma = testsupport::CommaDecimalLocale();
    if (!comma) GTEST_SKIP() << "no comma-decimal locale installed; scripts/deps generates de_DE.UTF-8";
    std::istringstream in("$FORMAT Ticker, Date_DMY, Open, High, Low, Close, Volume\n");
    broker::ImportDefinition def;
    std::string why;
    ASSERT_TRUE(broker::ParseDefinition(in, def, why));
    // From here the rows are parsed while the comma-decimal locale is the global one.
    testsupport::GlobalLocale global(*comma);
    broker::Quote q;
    ASSERT_TRUE(broker::ParseRow("ABC,02-01-2008,10.5,11,10,10.75,950", def, q, why)) << why;
    EXPECT_DOUBLE_EQ(q.close, 10.75);
    std::istringstream semicolons("$FORMAT Ticker, Date_DMY, Close\n$SEPARATOR ;\n");
    ASSERT_TRUE(broker::ParseDefinition(semicolons, def, why));
    // With ';' as separator, "10,75" would read as 10.75 under the locale, but the parse refuses
    // it; the message shows the close that was read if it did not.
    EXPECT_FALSE(broker::ParseRow("ABC;02-01-2008;10,75", def, q, why)) << "read as " << q.close;
}

// A server state over a database folder in a temp dir.
struct BrokerFixture : testing::Test {
    // Declared first, because db, def, file and server are all built from it in declaration order.
    TempDir dir;
    std::string db = (dir / "db").string();
    std::string def = (dir / "q.format").string();
    std::string file = (dir / "q.txt").string();
    // Built over its own Default folder; the first test checks that construction made quotes.db
    // there.
    broker::Broker server{(dir / "Default").string()};

    void SetUp() override {
        std::filesystem::create_directories(db);
        // One header line is skipped, a bad row does not end the import, and new tickers are
        // added.
        WriteFile(def,
                  "$FORMAT Ticker, Date_DMY, Open, High, Low, Close, Volume, OpenInt\n$SKIPLINES 1\n"
                  "$SEPARATOR ,\n$CONT 1\n$AUTOADD 1\n");
    }

    // where is pasted into the SQL as a whole condition; -1 means the count could not be read.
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
    // An empty path and a missing folder both fail and leave the current database as it was.
    EXPECT_FALSE(server.LoadDatabase(""));
    EXPECT_FALSE(server.LoadDatabase((dir / "missing").string()));
    EXPECT_EQ(server.DatabasePath(), (dir / "Default").string());
    EXPECT_TRUE(server.LoadDatabase(db));
    EXPECT_TRUE(std::filesystem::exists(db + "/quotes.db"));
    // Through Handle, the same path comes back as the result field.
    EXPECT_EQ(server.Handle({{"member", "DatabasePath"}})["result"], db);
}

TEST_F(BrokerFixture, SameTickerAndDateReplacesAndBadRowsAreCounted) {
    ASSERT_TRUE(server.LoadDatabase(db));
    WriteFile(file,
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,02-JAN-2008,10.5,11,10,10.75,950,0\r\n"
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,02-JAN-2008,1,2,0.5,1.5,7,3\r\n"
              "XYZ,03-JAN-2008,5,6,4,5.5,100,0\r\n");
    broker::ImportReport report;
    // $SKIPLINES 1 passes over only the first header, so the second header is a bad row: 3 rows
    // imported and 1 skipped. The two ABC rows share a date, so the later one replaces the
    // earlier, and 2 quotes are stored, ABC with the later values.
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

// Refused rows are logged in the database folder, each with its line number, the reason and the row;
// the rest of the file imports.
TEST_F(BrokerFixture, RefusedRowsAreLoggedInTheDatabaseFolder) {
    ASSERT_TRUE(server.LoadDatabase(db));
    WriteFile(def,
              "$FORMAT Ticker, Date_DMY, Open, High, Low, Close, Volume, OpenInt\n$SKIPLINES 1\n$CONT 1\n"
              "$AUTOADD 1\n$DEBUG 1\n");
    WriteFile(file,
              "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,02-JAN-2008,10.5,11,10,10.75,950,0\r\n"
              "ZERO,02-JAN-2008,1,1,1,0,5,0\r\nDAY,257-01-2008,1,1,1,1,5,0\r\nMONTH,01-Marx-2008,1,1,1,1,5,0\r\n"
              "NAN,02-JAN-2008,1,1,1,nan,5,0\r\nXYZ,03-JAN-2008,5,6,4,5.5,100,0\r\n");
    broker::ImportReport report;
    // Of the six data rows only ABC and XYZ import; the four refused ones go to the log.
    EXPECT_EQ(server.Import(file, def, report), 0);
    EXPECT_EQ(report.imported, 2);
    EXPECT_EQ(report.skipped, 4);

    std::vector<std::string> lines;
    {
        std::ifstream in(std::filesystem::path(db) / "import.log");
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    const std::pair<const char*, const char*> refused[] = {
        {"line 3: Prices must be positive", "ZERO,02-JAN-2008,1,1,1,0,5,0"},
        {"line 4: bad date", "DAY,257-01-2008,1,1,1,1,5,0"},
        {"line 5: bad date", "MONTH,01-Marx-2008,1,1,1,1,5,0"},
        {"line 6: bad close", "NAN,02-JAN-2008,1,1,1,nan,5,0"}};
    ASSERT_EQ(lines.size(), std::size(refused));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].find(refused[i].first), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find(refused[i].second), std::string::npos) << lines[i];
        // The CRLF of the import file does not reach the log.
        EXPECT_EQ(lines[i].find('\r'), std::string::npos) << lines[i];
    }
    // The log is written in the database folder, not beside the import file.
    EXPECT_FALSE(std::filesystem::exists(dir / "import.log"));

    ASSERT_TRUE(server.SaveDatabase());
    EXPECT_EQ(StoredQuotes(), 2);
    // None of the refused rows reached the file, nor any date ending in -257.
    EXPECT_EQ(StoredQuotes("date LIKE '%-257' OR ticker IN ('ZERO', 'DAY', 'MONTH', 'NAN')"), 0);
}

// A definition with a misspelt command fails the import as a definition error, logged; nothing is read.
TEST_F(BrokerFixture, MisspeltCommandFailsTheImport) {
    ASSERT_TRUE(server.LoadDatabase(db));
    WriteFile(def, "$FORMAT Ticker, Date_DMY, Close\n$SKIPLINE 1\n$CONT 1\n$AUTOADD 1\n");
    WriteFile(file, "SYMBOL,DATE,CLOSE\nABC,02-01-2008,1\n");
    // The reply carries both the result code, 2 for this definition error, and the count imported.
    const auto reply = server.Handle({{"member", "import"}, {"args", {0, file, def}}});
    EXPECT_EQ(reply["result"], 2);
    EXPECT_EQ(reply["imported"], 0);
    EXPECT_NE(testsupport::ReadFile(std::filesystem::path(db) / "import.log").find("unknown command: $SKIPLINE"),
              std::string::npos);
}

TEST_F(BrokerFixture, UnsavedImportsAreNotInTheFileAndOtherDatabaseDropsThem) {
    ASSERT_TRUE(server.LoadDatabase(db));
    WriteFile(file, "H\nABC,02-JAN-2008,1,1,1,1,1,0\n");
    broker::ImportReport report;
    // Imports stay in memory until SaveDatabase, so the file holds none yet.
    server.Import(file, def, report);
    EXPECT_EQ(StoredQuotes(), 0);
    // Loading another database and coming back throws the unsaved import away, so the save after
    // it writes nothing.
    ASSERT_TRUE(server.LoadDatabase((dir / "Default").string()));
    ASSERT_TRUE(server.LoadDatabase(db));
    server.SaveDatabase();
    EXPECT_EQ(StoredQuotes(), 0);
}

TEST_F(BrokerFixture, WithoutContTheFirstBadRowEndsTheImportAndWithoutAutoAddNewTickersAreSkipped) {
    ASSERT_TRUE(server.LoadDatabase(db));
    WriteFile(def, "$FORMAT Ticker, Date_DMY, Close\n$AUTOADD 1\n");
    // Without $CONT, "bad line" ends the import: ABC imports, the bad line is counted as skipped,
    // and XYZ is never read.
    WriteFile(file, "ABC,02-01-2008,1\nbad line\nXYZ,02-01-2008,1\n");
    broker::ImportReport report;
    server.Import(file, def, report);
    EXPECT_EQ(report.imported, 1);
    EXPECT_EQ(report.skipped, 1);
    server.SaveDatabase();

    WriteFile(def, "$FORMAT Ticker, Date_DMY, Close\n$AUTOADD 0\n$CONT 1\n");
    // ABC is known from the first import and its save, so it imports; NEW is not, and with
    // $AUTOADD 0 it is skipped.
    WriteFile(file, "ABC,03-01-2008,2\nNEW,03-01-2008,2\n");
    report = {};
    server.Import(file, def, report);
    EXPECT_EQ(report.imported, 1);
    EXPECT_EQ(report.skipped, 1);
}

TEST_F(BrokerFixture, CallsByNameAnswerErrorsForUnknownMembersAndWrongArguments) {
    using nlohmann::json;
    // An unknown member, missing or wrongly typed arguments, an import type of 3, and an argument
    // to refreshall each give an error field rather than a result.
    EXPECT_TRUE(server.Handle({{"member", "nosuch"}}).contains("error"));
    EXPECT_TRUE(server.Handle({{"member", "loaddatabase"}, {"args", json::array()}}).contains("error"));
    EXPECT_TRUE(server.Handle({{"member", "loaddatabase"}, {"args", {5}}}).contains("error"));
    EXPECT_TRUE(server.Handle({{"member", "import"}, {"args", {0, file}}}).contains("error"));
    EXPECT_TRUE(server.Handle({{"member", "import"}, {"args", {3, file, def}}}).contains("error"));
    EXPECT_TRUE(server.Handle({{"member", "refreshall"}, {"args", {1}}}).contains("error"));
    // Member names match whatever their case; an empty path is a false result, not an error.
    EXPECT_EQ(server.Handle({{"member", "LoadDatabase"}, {"args", {db}}})["result"], true);
    EXPECT_EQ(server.Handle({{"member", "loaddatabase"}, {"args", {""}}})["result"], false);
    // A missing file is no error: the export passes days without a file.
    EXPECT_EQ(server.Handle({{"member", "import"}, {"args", {0, file + ".none", def}}})["result"], 1);
    EXPECT_EQ(server.Handle({{"member", "refreshall"}})["result"], true);
    EXPECT_EQ(server.Handle({{"member", "savedatabase"}})["result"], true);
}

// Arguments nested far deeper than a socket line may bring are still only looked at, never copied:
// a copy recurses once a level.
TEST_F(BrokerFixture, DeeplyNestedArgumentsAreAnsweredWithAnError) {
    nlohmann::json request = {{"member", "import"}};
    request["args"] = nlohmann::json::parse(testsupport::NestedArrays(testsupport::kHostileDepth));
    // The request fails as a wrong argument, and the message names the member.
    EXPECT_EQ(server.Handle(request).value("error", ""), "Wrong number or type of arguments: import");
}

}  // namespace
