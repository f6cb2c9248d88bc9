// The ledger of sessions in its SQLite file: records read back, a completion kept, two processes;
// the versions of the file and what a migration keeps; writes and reads that fail say why.
#include "ledger/Ledger.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Exchanges.h"
#include "support/LedgerFiles.h"
#include "support/TempDir.h"

using namespace ledrovo;
namespace fs = std::filesystem;

namespace {

class LedgerTest : public ::testing::Test {
protected:
    std::string Path() const { return LedgerPath(dir.str()); }
    std::unique_ptr<Ledger> Open() {
        auto ledger = Ledger::Open(Path());
        EXPECT_TRUE(ledger) << ledger.error();
        return ledger ? std::move(*ledger) : nullptr;
    }
    static bool Record(Ledger& ledger, Exchange exchange, const DateRecord& r) {
        const auto written = ledger.Record(exchange, r);
        EXPECT_TRUE(written) << written.error();
        return written.ok();
    }
    testsupport::TempDir dir;
};

const Date kMon = MakeDate(2026, 12, 7), kTue = MakeDate(2026, 12, 8), kWed = MakeDate(2026, 12, 9);

}  // namespace

TEST_F(LedgerTest, DatesAndTheirFilesReadBackByExchange) {
    auto ledger = Open();
    const FileRecord day{"https://example/day.zip", 1234, std::string(64, 'a'), 1613, "nse-equity 2"};
    const FileRecord oi{"https://example/MTO.DAT", 99, std::string(64, 'b'), 0};
    Record(*ledger, Exchange::NSE, {kMon, DateOutcome::Completed, "", "2026-12-07 19:00:00", {day, oi}});
    Record(*ledger, Exchange::NSE, {kTue, DateOutcome::Failed, "HTTP 404", "2026-12-08 19:00:00", {}});
    Record(*ledger, Exchange::BSE, {kMon, DateOutcome::Holiday, "", "", {}});

    const auto nse = ledger->Dates(Exchange::NSE, kMon, kWed).value();
    ASSERT_EQ(nse.size(), 2u);
    EXPECT_EQ(nse[0].outcome, DateOutcome::Completed);
    EXPECT_EQ(nse[0].recorded, "2026-12-07 19:00:00");
    EXPECT_EQ(nse[0].files, (std::vector<FileRecord>{day, oi}));  // the source comes back too
    EXPECT_EQ(nse[1].outcome, DateOutcome::Failed);
    EXPECT_EQ(nse[1].reason, "HTTP 404");
    EXPECT_EQ(ledger->LastCompleted(Exchange::NSE, kWed)->date, kMon);
    EXPECT_EQ(ledger->LastCompleted(Exchange::BSE, kWed)->date, std::nullopt);  // a holiday is no completion
    const auto bse = ledger->Dates(Exchange::BSE, kMon, kMon).value();
    ASSERT_EQ(bse.size(), 1u);
    EXPECT_FALSE(bse[0].recorded.empty());  // the time of the record
    EXPECT_TRUE(ledger->Notes().empty());   // a new ledger is made at this version: nothing to say
    EXPECT_EQ(testsupport::QueryText(Path(), "PRAGMA user_version;"), std::to_string(Ledger::Version()));
}

// A later attempt that fails leaves a completed date, and its files, as they were; a new
// completion replaces them.
TEST_F(LedgerTest, ACompletionIsReplacedOnlyByAnother) {
    auto ledger = Open();
    const FileRecord first{"a", 1, "x", 10}, second{"a", 2, "y", 20};
    Record(*ledger, Exchange::FO, {kMon, DateOutcome::Completed, "", "", {first}});
    Record(*ledger, Exchange::FO, {kMon, DateOutcome::Failed, "no connection", "", {}});
    auto dates = ledger->Dates(Exchange::FO, kMon, kMon).value();
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(dates[0].outcome, DateOutcome::Completed);
    EXPECT_EQ(dates[0].files, std::vector<FileRecord>{first});
    Record(*ledger, Exchange::FO, {kMon, DateOutcome::Completed, "", "", {second}});
    dates = ledger->Dates(Exchange::FO, kMon, kMon).value();
    EXPECT_EQ(dates[0].files, std::vector<FileRecord>{second});
}

// A scheduled run and the open window write at the same moment: every date of both is kept.
TEST_F(LedgerTest, TwoProcessesWritingAtOnceLoseNothing) {
    Open();  // the file and its tables exist before the writers start
    constexpr int kDates = 150;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            auto ledger = Ledger::Open(Path());
            bool ok = ledger.ok();
            for (int i = 0; ok && i < kDates; ++i) {
                const FileRecord file{"https://example/" + std::to_string(c) + "/" + std::to_string(i), 1, "h", i};
                ok = (*ledger)
                         ->Record(c == 0 ? Exchange::NSE : Exchange::BSE,
                                  {MakeDate(2026, 1, 1) + std::chrono::days{i}, DateOutcome::Completed, "", "", {file}})
                         .ok();
            }
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto ledger = Open();
    for (const Exchange exchange : {Exchange::NSE, Exchange::BSE}) {
        const auto dates = ledger->Dates(exchange, MakeDate(2026, 1, 1), MakeDate(2026, 12, 31)).value();
        ASSERT_EQ(dates.size(), static_cast<size_t>(kDates)) << PositionOf(exchange);
        for (const auto& d : dates) EXPECT_EQ(d.files.size(), 1u);
    }
}

TEST_F(LedgerTest, AFolderThatIsNoneCannotHoldIt) {
    const auto ledger = Ledger::Open((dir / "no" / "such" / "folder" / "ledger.db").string());
    ASSERT_FALSE(ledger);
    EXPECT_NE(ledger.error().find("no/such/folder/ledger.db"), std::string::npos) << ledger.error();
}

// The last closes of the day files: a later session's is never replaced by an earlier one's, and an
// ISIN once known stays when a close comes without one (from an import file).
TEST_F(LedgerTest, ALaterCloseIsNeverReplacedByAnEarlierOne) {
    auto ledger = Open();
    ASSERT_TRUE(ledger->KeepCloses(
        Exchange::NSE, {{"ABC", "EQ", 100.5, kTue, "INE000A01011"}, {"ABC", "BL", 98, kMon, "INE000A01011"}}));
    ASSERT_TRUE(ledger->KeepCloses(Exchange::NSE, {{"ABC", "EQ", 90, kMon, ""}, {"ABC", "BL", 99, kWed, ""}}));
    ASSERT_TRUE(ledger->KeepCloses(Exchange::BSE, {{"ABB LTD.    ", "", 1484.85, kMon, ""}}));
    auto closes = ledger->Closes(Exchange::NSE).value();
    std::sort(closes.begin(), closes.end(), [](const KeptClose& a, const KeptClose& b) { return a.series < b.series; });
    EXPECT_EQ(closes, (std::vector<KeptClose>{{"ABC", "BL", 99, kWed, "INE000A01011"},
                                              {"ABC", "EQ", 100.5, kTue, "INE000A01011"}}));
    EXPECT_EQ(ledger->Closes(Exchange::BSE)->size(), 1u);
    const auto refused = ledger->KeepCloses(Exchange::NSE, {{"XYZ", "EQ", std::nan(""), kWed, ""}});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("the close of XYZ EQ on 09-12-2026 not kept"), std::string::npos) << refused.error();
    // Kept as lines: a text that would break one is refused, and nothing of its write is kept.
    const auto tab = ledger->KeepCloses(Exchange::NSE, {{"NEW", "EQ", 5, kWed, ""}, {"X\tY", "EQ", 5, kWed, ""}});
    ASSERT_FALSE(tab);
    EXPECT_NE(tab.error().find("a tab or a line end"), std::string::npos) << tab.error();
    EXPECT_EQ(ledger->Closes(Exchange::NSE)->size(), 2u);
    // Two closes of a symbol and series in one write: the later session's stays, whichever comes first.
    ASSERT_TRUE(ledger->KeepCloses(Exchange::NSE, {{"ABC", "EQ", 80, kWed, ""}, {"ABC", "EQ", 70, kMon, ""}}));
    ASSERT_TRUE(ledger->KeepCloses(Exchange::NSE, {{"ABD", "EQ", 70, kMon, ""}, {"ABD", "EQ", 80, kWed, "INE1"}}));
    EXPECT_EQ(ledger->Closes(Exchange::NSE).value(), (std::vector<KeptClose>{{"ABC", "BL", 99, kWed, "INE000A01011"},
                                                                             {"ABC", "EQ", 80, kWed, "INE000A01011"},
                                                                             {"ABD", "EQ", 80, kWed, "INE1"}}));
}

// Every close reads back as the very number kept, whatever its digits, in its shortest text.
TEST_F(LedgerTest, ClosesReadBackExactly) {
    auto ledger = Open();
    const std::vector<double> prices = {0.01,  0.05,    0.1,     0.1 + 0.2,  1,
                                        10.1,  1053.15, 1484.85, 2499.9,     123456789.99,
                                        0.001, 1.0 / 3, 1e12,    1e15 + 0.5, 99999999999.99};
    std::vector<KeptClose> closes;
    for (size_t i = 0; i < prices.size(); ++i)
        closes.push_back({"S" + std::to_string(10 + i), "EQ", prices[i], kMon, ""});
    ASSERT_TRUE(ledger->KeepCloses(Exchange::NSE, closes));
    EXPECT_EQ(ledger->Closes(Exchange::NSE).value(), closes);
    const std::string lines = testsupport::QueryText(Path(), "SELECT lines FROM closes;");
    for (const char* text :
         {"\t0.01\t", "\t0.30000000000000004\t", "\t1\t", "\t10.1\t", "\t123456789.99\t", "\t0.3333333333333333\t"})
        EXPECT_NE(lines.find(text), std::string::npos) << text;
}

// The closes of a ledger of version 2, a row each, are kept as they were.
TEST_F(LedgerTest, ClosesKeptARowEachAreBroughtOver) {
    Open();
    testsupport::RunSql(
        Path(),
        "DROP TABLE closes;"
        "CREATE TABLE closes(exchange TEXT NOT NULL, symbol TEXT NOT NULL, series TEXT NOT NULL,"
        " close REAL NOT NULL, session TEXT NOT NULL, isin TEXT NOT NULL DEFAULT '',"
        " PRIMARY KEY (exchange, symbol, series));"
        "INSERT INTO closes VALUES('NSE','ZED','EQ',0.1,'2026-12-08','INE000Z01011'),"
        " ('NSE','ABC','BL',1053.15,'2026-12-07',''), ('BSE','ABB LTD.    ','',1484.85,'2026-12-07','');"
        "PRAGMA user_version = 2;");
    auto ledger = Open();
    EXPECT_EQ(ledger->Notes(), std::vector<std::string>{"Ledger brought from version 2 to 3"});
    EXPECT_EQ(ledger->Closes(Exchange::NSE).value(),
              (std::vector<KeptClose>{{"ABC", "BL", 1053.15, kMon, ""}, {"ZED", "EQ", 0.1, kTue, "INE000Z01011"}}));
    EXPECT_EQ(ledger->Closes(Exchange::BSE).value(), (std::vector<KeptClose>{{"ABB LTD.    ", "", 1484.85, kMon, ""}}));
}

// A converted day's closes, verdicts, dropped actions and renames go in together, or none of them; a
// rename's later state replaces its first.
TEST_F(LedgerTest, ADaysHistoryIsWrittenWhole) {
    auto ledger = Open();
    DayHistoryRecord day;
    day.closes = {{"ABC", "EQ", 50, kTue, "INE000A01011"}};
    day.verdicts = {{"ABC", kTue, VerdictKind::Witnessed, 2, "", kTue},
                    {"DEF", kMon, VerdictKind::Dropped, 5, "Bonus 4:1", kMon, 5}};
    day.dropped = {{"DEF", kMon, 5, "Bonus 4:1", "", AdjustmentReason::Dropped, "not shown"}};
    day.renames = {{"OLD", "NEW", kTue, "INE000A01011", RenameState::Pending}};
    DayHistoryRecord bad = day;
    bad.closes[0].symbol = "GHI";
    bad.verdicts.push_back({"GHI", kTue, VerdictKind::Demerger, 2, "", kTue, -1});  // refused once the closes are in
    const auto refused = ledger->RecordDayHistory(Exchange::NSE, bad);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("looks_is_a_count"), std::string::npos) << refused.error();
    EXPECT_TRUE(ledger->Closes(Exchange::NSE)->empty());

    ASSERT_TRUE(ledger->RecordDayHistory(Exchange::NSE, day));
    const auto verdicts = ledger->Verdicts(Exchange::NSE).value();
    ASSERT_EQ(verdicts.size(), 2u);
    EXPECT_EQ(verdicts[0].symbol, "DEF");
    EXPECT_EQ(verdicts[0].looks, 5);
    EXPECT_EQ(verdicts[1].kind, VerdictKind::Witnessed);
    const auto adjustments = ledger->Adjustments(Exchange::NSE).value();
    ASSERT_EQ(adjustments.size(), 1u);
    EXPECT_FALSE(adjustments[0].Applies());
    EXPECT_EQ(adjustments[0].why, "not shown");
    RenameRecord carried = day.renames[0];
    carried.state = RenameState::Carried;
    carried.quotes = 2500;
    ASSERT_TRUE(ledger->RecordRename(Exchange::NSE, carried));
    const auto renames = ledger->Renames(Exchange::NSE).value();
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].state, RenameState::Carried);
    EXPECT_EQ(renames[0].quotes, 2500);
    EXPECT_FALSE(renames[0].recorded.empty());
}

// ---- Versions ----------------------------------------------------------------------------------

// The ledger the program wrote before versions is brought to this one in place: every row is kept,
// the new columns take their defaults, and it says so once.
TEST_F(LedgerTest, TheLandedLedgerIsMigratedKeepingEveryRow) {
    fs::copy_file(testsupport::LandedLedger(), Path());
    const auto count = [&](const char* table) {
        return testsupport::QueryText(Path(), std::string("SELECT count(*) FROM ") + table + ";");
    };
    const std::string dates = count("dates"), files = count("files"), adjustments = count("adjustments");
    {
        auto ledger = Open();
        ASSERT_TRUE(ledger);
        EXPECT_EQ(ledger->Notes(), std::vector<std::string>{"Ledger brought from version 0 to 3"});
        const auto applied = ledger->Adjustments(Exchange::NSE).value();
        ASSERT_EQ(applied.size(), 2u);
        EXPECT_EQ(applied[0], (AdjustmentRecord{"ABCLTD", MakeDate(2026, 9, 10), 2, "Bonus 1:1", "2026-09-16 19:05:02",
                                                AdjustmentReason::Announced}));
        const auto day = ledger->Dates(Exchange::NSE, MakeDate(2026, 9, 1), MakeDate(2026, 9, 1)).value();
        ASSERT_EQ(day.size(), 1u);
        ASSERT_EQ(day[0].files.size(), 2u);
        EXPECT_EQ(day[0].files[0].rows, 2417);
        EXPECT_EQ(day[0].files[0].source, "");
        EXPECT_EQ(ledger->LastCompleted(Exchange::NSE, MakeDate(2026, 12, 11))->date, MakeDate(2026, 10, 1));
    }
    EXPECT_EQ(count("dates"), dates);
    EXPECT_EQ(count("files"), files);
    EXPECT_EQ(count("adjustments"), adjustments);
    EXPECT_EQ(count("set_aside"), "0");
    EXPECT_EQ(testsupport::QueryText(Path(), "PRAGMA user_version;"), "3");
    EXPECT_TRUE(Open()->Notes().empty());  // brought once
}

// Rows no run writes (by hand, or by an old fault) are refused by the new constraints: the migration
// keeps them aside with the constraint each broke, and everything else as it was.
TEST_F(LedgerTest, RowsTheConstraintsRefuseAreSetAsideWithWhy) {
    fs::copy_file(testsupport::LandedLedger(), Path());
    testsupport::RunSql(Path(),
                        "INSERT INTO dates VALUES('NSE','2026-12-1x','completed','','');"
                        "INSERT INTO dates VALUES('NSE','2026-02-30','completed','','');"
                        "INSERT INTO dates VALUES('NSE','2026-10-02','done','','');"
                        "INSERT INTO files VALUES('NSE','2026-09-02','https://example/x',-5,'h',1);"
                        "INSERT INTO adjustments VALUES('NSE','XYZ','2026-09-11',5000,'Bonus 4999:1','');"
                        "INSERT INTO adjustments VALUES('NSE','PQR','2026-09-11',0,'?','');");
    auto ledger = Open();
    ASSERT_TRUE(ledger);
    const std::pair<const char*, const char*> expected[] = {
        {"2026-12-1x", "date_is_a_day"},          {"2026-02-30", "date_is_a_day"}, {"\"done\"", "outcome_is_known"},
        {"https://example/x", "size_is_a_count"}, {"\"XYZ\"", "factor_in_range"},  {"\"PQR\"", "factor_in_range"}};
    EXPECT_EQ(testsupport::QueryText(Path(), "SELECT count(*) FROM set_aside;"), "6");
    for (const auto& [row, constraint] : expected) {
        const std::string why =
            testsupport::QueryText(Path(), std::string("SELECT why FROM set_aside WHERE row LIKE '%") + row + "%';");
        EXPECT_EQ(why, std::string("CHECK constraint failed: ") + constraint) << row;
    }
    ASSERT_EQ(ledger->Notes().size(), 7u);
    EXPECT_EQ(ledger->Notes()[1],
              "Ledger: a row of dates set aside (CHECK constraint failed: date_is_a_day): "
              R"({"exchange":"NSE","date":"2026-12-1x","outcome":"completed","reason":"","recorded":""})");
    EXPECT_EQ(ledger->Adjustments(Exchange::NSE)->size(), 2u);
    EXPECT_EQ(ledger->Dates(Exchange::NSE, MakeDate(2026, 9, 2), MakeDate(2026, 9, 2))->at(0).files.size(), 2u);
    EXPECT_EQ(ledger->LastCompleted(Exchange::NSE, MakeDate(2026, 12, 31))->date, MakeDate(2026, 10, 1));
}

// From here on the constraints guard every write, the shell's included.
TEST_F(LedgerTest, TheConstraintsRefuseWhatNoRunWrites) {
    Open();
    for (const char* row : {"INSERT INTO dates VALUES('NSE','2026-13-01','completed','','')",
                            "INSERT INTO dates VALUES('NSE','7-12-2026','completed','','')",
                            "INSERT INTO dates VALUES('NSE','2026-12-07','finished','','')",
                            "INSERT INTO files(exchange, date, address, size, sha256, rows, source)"
                            " VALUES('NSE','2026-12-07','a',1,'h',-1,'')",
                            "INSERT INTO files(exchange, date, address, size, sha256, rows, source)"
                            " VALUES('NSE','2026-12-07','a','big','h',1,'')",
                            "INSERT INTO adjustments(exchange, symbol, exdate, factor, subject, applied, reason)"
                            " VALUES('NSE','A','2026-12-07',1e999,'s','','announced')",
                            "INSERT INTO adjustments(exchange, symbol, exdate, factor, subject, applied, reason)"
                            " VALUES('NSE','A','2026-12-07',0.0009,'s','','announced')",
                            "INSERT INTO adjustments(exchange, symbol, exdate, factor, subject, applied, reason)"
                            " VALUES('NSE','A','2026-12-07',2,'s','','guessed')",
                            "INSERT INTO closes VALUES('NSE',NULL)",
                            "INSERT INTO verdicts VALUES('NSE','A','2026-12-07','guessed',2.0,'','2026-12-07',0,'')",
                            "INSERT INTO verdicts VALUES('NSE','A','2026-12-07','witnessed',2.0,'','2026-12-07',-1,'')",
                            "INSERT INTO renames VALUES('NSE','A','B','2026-12-07','','lost','',0,'')"}) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, row, nullptr, nullptr, nullptr), SQLITE_CONSTRAINT) << row;
        sqlite3_close(db);
    }
}

// A ledger written by a newer program is refused, named with both versions, and left byte for byte.
TEST_F(LedgerTest, ANewerLedgerIsRefusedAndLeftAsItIs) {
    fs::copy_file(testsupport::LandedLedger(), Path());
    testsupport::RunSql(Path(), "PRAGMA user_version = 7;");
    const std::string before = testsupport::ReadFile(Path());
    const auto ledger = Ledger::Open(Path());
    ASSERT_FALSE(ledger);
    EXPECT_EQ(ledger.error(), Path() +
                                  ": a ledger of version 7, newer than this program's version 3: left as it is"
                                  " (a newer Ledrovo reads it)");
    EXPECT_EQ(testsupport::ReadFile(Path()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(Ledger::Damage(Path()), std::nullopt);  // nothing to set aside
}

// ---- Writes that fail ---------------------------------------------------------------------------

// SQLite keeps a NaN as NULL: an insert that let refusals go dropped the adjustment, which was then
// applied again on every run. A factor that is no finite number within range is refused, and said.
TEST_F(LedgerTest, AnAdjustmentWithoutAGoodFactorIsRefusedAndSaid) {
    auto ledger = Open();
    const AdjustmentRecord good{"ABC", kMon, 2, "Bonus 1:1"};
    for (const double factor :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0, -2.0, 5000.0}) {
        AdjustmentRecord bad = good;
        bad.symbol = "DEF";
        bad.factor = factor;
        const auto written = ledger->RecordAdjustments(Exchange::NSE, {good, bad});
        ASSERT_FALSE(written) << factor;
        EXPECT_NE(written.error().find("the adjustment of DEF on 07-12-2026 not recorded: its factor "),
                  std::string::npos)
            << written.error();
        EXPECT_TRUE(ledger->Adjustments(Exchange::NSE)->empty()) << factor;  // all or none
    }
    ASSERT_TRUE(ledger->RecordAdjustments(Exchange::NSE, {good}));
    // The same symbol and ex-date again is the one true duplicate: let go, the first kept.
    AdjustmentRecord again = good;
    again.factor = 3;
    ASSERT_TRUE(ledger->RecordAdjustments(Exchange::NSE, {again}));
    const auto applied = ledger->Adjustments(Exchange::NSE).value();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].factor, 2);
    EXPECT_EQ(applied[0].reason, AdjustmentReason::Announced);
}

// A file row the constraints refuse fails its whole date: nothing of it is written.
TEST_F(LedgerTest, ARefusedFileFailsItsWholeDate) {
    auto ledger = Open();
    const auto written =
        ledger->Record(Exchange::NSE, {kMon, DateOutcome::Completed, "", "", {{"a", 1, "h", 10}, {"b", 1, "h", -3}}});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), Path() + ": CHECK constraint failed: rows_is_a_count");
    EXPECT_TRUE(ledger->Dates(Exchange::NSE, kMon, kMon)->empty());
}

struct WriteFault {
    const char* name;
    const char* sql;     // what was done to the ledger by hand
    const char* reason;  // what the failed write says after the ledger's path
};

class LedgerWriteFault : public LedgerTest, public ::testing::WithParamInterface<WriteFault> {};

// A failed write says the real reason, not what SQLite says after the transaction is taken back
// ("not an error").
TEST_P(LedgerWriteFault, SaysTheRealReason) {
    Open();
    testsupport::RunSql(Path(), GetParam().sql);
    auto ledger = Open();
    const auto written = ledger->Record(Exchange::NSE, {kMon, DateOutcome::Completed, "", "", {{"a", 1, "h", 10}}});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), Path() + ": " + GetParam().reason);
    const auto dates = ledger->Dates(Exchange::NSE, kMon, kMon);
    EXPECT_TRUE(!dates || dates->empty());  // the date went back with its files
}

INSTANTIATE_TEST_SUITE_P(
    Ledger, LedgerWriteFault,
    ::testing::Values(
        WriteFault{"ATriggerRefuses",
                   "CREATE TRIGGER frozen BEFORE INSERT ON files BEGIN SELECT RAISE(ABORT, 'frozen by hand'); END;",
                   "frozen by hand"},
        WriteFault{"AWrongSchema", "DROP TABLE files; CREATE TABLE files(exchange TEXT, date TEXT, address TEXT);",
                   "table files has no column named size"},
        WriteFault{"ATableGone", "DROP TABLE dates;", "no such table: dates"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Reads -------------------------------------------------------------------------------------

// One bad row must not turn the catch-up off: a completed date after today is not believed, and a
// row that is no date is passed over; both are named.
TEST_F(LedgerTest, TheLastCompletedDateBelievesNoRowAfterTodayAndNoRowThatIsNoDate) {
    auto ledger = Open();
    Record(*ledger, Exchange::NSE, {kMon, DateOutcome::Completed, "", "", {}});
    Record(*ledger, Exchange::NSE, {MakeDate(9999, 12, 31), DateOutcome::Completed, "", "", {}});
    // Past the constraints, as only a hand with the shell can.
    testsupport::RunSql(Path(),
                        "PRAGMA ignore_check_constraints = 1;"
                        "INSERT INTO dates VALUES('NSE','2026-12-1x','completed','','');");
    const auto last = ledger->LastCompleted(Exchange::NSE, kWed).value();
    EXPECT_EQ(last.date, kMon);
    EXPECT_EQ(last.notes,
              (std::vector<std::string>{"Ledger row not believed: NSE 31-12-9999 completed is after today",
                                        R"(Ledger row passed over: NSE "2026-12-1x" completed is no date)"}));
    EXPECT_EQ(ledger->LastCompleted(Exchange::NSE, MakeDate(9999, 12, 31))->date, MakeDate(9999, 12, 31));
}

class DamagedLedger : public LedgerTest, public ::testing::WithParamInterface<testsupport::Damage> {};

// A damaged file is no ledger, and never passes for an empty one: it is refused with the path, and
// Damage says what is wrong.
TEST_P(DamagedLedger, IsRefusedAndNamed) {
    testsupport::MakeDamaged(GetParam(), Path());
    const auto ledger = Ledger::Open(Path());
    ASSERT_FALSE(ledger);
    EXPECT_EQ(ledger.error().rfind(Path() + ": ", 0), 0u) << ledger.error();
    const auto damage = Ledger::Damage(Path());
    ASSERT_TRUE(damage);
    EXPECT_EQ(damage->rfind(Path() + ": ", 0), 0u) << *damage;
}

INSTANTIATE_TEST_SUITE_P(Ledger, DamagedLedger,
                         ::testing::Values(testsupport::Damage::RandomBytes, testsupport::Damage::Truncated,
                                           testsupport::Damage::Corrupted, testsupport::Damage::Directory,
                                           testsupport::Damage::LinkToDevice),
                         [](const auto& info) { return std::string(testsupport::DamageName(info.param)); });

TEST_F(LedgerTest, NoDamageInAMissingOrAGoodLedger) {
    EXPECT_EQ(Ledger::Damage(Path()), std::nullopt);
    Open();
    EXPECT_EQ(Ledger::Damage(Path()), std::nullopt);
}

// ---- Setting aside -----------------------------------------------------------------------------

// The damaged file goes aside with its write-ahead log, under a name not taken yet; nothing is
// deleted, and a link is moved, not what it points to.
TEST_F(LedgerTest, AFileIsSetAsideWithItsLogUnderAFreeName) {
    testsupport::WriteFile(Path(), "first");
    testsupport::WriteFile(Path() + "-wal", "log");
    const Date today = MakeDate(2026, 12, 13);
    EXPECT_EQ(SetLedgerAside(Path(), today).value(), Path() + ".damaged-20261213");
    EXPECT_EQ(testsupport::ReadFile(Path() + ".damaged-20261213-wal"), "log");
    EXPECT_FALSE(fs::exists(Path() + "-wal"));

    fs::create_symlink("/dev/null", Path());
    EXPECT_EQ(SetLedgerAside(Path(), today).value(), Path() + ".damaged-20261213-2");
    EXPECT_TRUE(fs::is_symlink(Path() + ".damaged-20261213-2"));
    EXPECT_TRUE(fs::exists("/dev/null"));
    EXPECT_EQ(testsupport::ReadFile(Path() + ".damaged-20261213"), "first");
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path())));
}
