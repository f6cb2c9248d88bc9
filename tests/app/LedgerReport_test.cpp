// ledrovo LEDGER: a ledger the program wrote before versions reports, once migrated, exactly what
// the program printed for it then; a damaged ledger is named and fails, never shown as empty.
#include "app/LedgerReport.h"

#include <gtest/gtest.h>

#include "ledger/Ledger.h"
#include "support/LedgerFiles.h"
#include "support/TestServices.h"

using namespace ledrovo;
namespace fs = std::filesystem;

namespace {

class LedgerReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.MakeDataFolders();
        t.services.today = [] { return MakeDate(2026, 10, 5); };
    }
    std::string Path() const { return LedgerPath(t.services.folders.dataRoot); }
    int Report(Exchange exchange, std::string& text) {
        std::ostringstream out;
        const int status = RunLedgerReport({exchange, MakeDate(2026, 9, 1), MakeDate(2026, 9, 30)}, t.services, out);
        text = out.str();
        return status;
    }
    testsupport::TestServices t;
};

// What `ledrovo LEDGER NSE 01-09-2026 30-09-2026` and `... BSE ...` printed for landed-v0.db before
// ledger versions (no holiday list kept, so 14-09-2026 counts as a session), and the adjustments of
// the range with what decided them, which LEDGER shows since.
const char kLandedNse[] =
    "NSE ledger from 01-09-2026 to 30-09-2026\n"
    "01-09-2026  completed  2417 rows\n"
    "02-09-2026  completed  2415 rows\n"
    "03-09-2026  failed  0 rows  HTTP 404\n"
    "04-09-2026  completed  2420 rows\n"
    "05-09-2026  weekend  0 rows\n"
    "06-09-2026  weekend  0 rows\n"
    "07-09-2026  completed  2421 rows\n"
    "08-09-2026  not published  0 rows  not published by 23:30\n"
    "09-09-2026  failed  0 rows  no connection: Could not resolve host: nsearchives.nseindia.com\n"
    "14-09-2026  holiday  0 rows\n"
    "15-09-2026  completed  2423 rows\n"
    "16-09-2026  completed  2422 rows\n"
    "Adjusted ABCLTD before 10-09-2026  x2  announced  Bonus 1:1\n"
    "Adjusted DEFIND before 15-09-2026  x5  announced  Face Value Split (Sub-Division) - From Rs 10/- Per Share To Rs "
    "2/- Per Share\n"
    "Trading sessions not completed: 03-09-2026, 08-09-2026, 09-09-2026, 10-09-2026, 11-09-2026, 14-09-2026, "
    "17-09-2026, 18-09-2026, 21-09-2026, 22-09-2026, 23-09-2026, 24-09-2026, 25-09-2026, 28-09-2026, 29-09-2026, "
    "30-09-2026\n";
const char kLandedBse[] =
    "BSE ledger from 01-09-2026 to 30-09-2026\n"
    "01-09-2026  completed  4821 rows\n"
    "02-09-2026  failed  0 rows  HTTP 503\n"
    "03-09-2026  completed  4824 rows\n"
    "14-09-2026  holiday  0 rows\n"
    "Trading sessions not completed: 02-09-2026, 04-09-2026, 07-09-2026, 08-09-2026, 09-09-2026, 10-09-2026, "
    "11-09-2026, 14-09-2026, 15-09-2026, 16-09-2026, 17-09-2026, 18-09-2026, 21-09-2026, 22-09-2026, 23-09-2026, "
    "24-09-2026, 25-09-2026, 28-09-2026, 29-09-2026, 30-09-2026\n";

}  // namespace

TEST_F(LedgerReportTest, TheLandedLedgerReportsAsBeforeOnceMigrated) {
    fs::copy_file(testsupport::LandedLedger(), Path());
    std::string text;
    EXPECT_EQ(Report(Exchange::NSE, text), 1);  // the first open migrates it
    EXPECT_EQ(text, kLandedNse);
    EXPECT_EQ(testsupport::QueryText(Path(), "PRAGMA user_version;"), std::to_string(Ledger::Version()));
    EXPECT_EQ(Report(Exchange::BSE, text), 1);
    EXPECT_EQ(text, kLandedBse);
    EXPECT_EQ(Report(Exchange::NSE, text), 1);
    EXPECT_EQ(text, kLandedNse);
}

// Each date's line names the sources that served its files, after what the line said before; a date
// without files reads as it did.
TEST_F(LedgerReportTest, ADatesLineNamesItsSources) {
    auto ledger = Ledger::Open(Path()).value();
    ASSERT_TRUE(ledger->Record(Exchange::NSE, {MakeDate(2026, 9, 1),
                                               DateOutcome::Completed,
                                               "",
                                               "",
                                               {{"https://a.example/day.zip", 10, "", 2417, "nse-equity-common 2"},
                                                {"https://a.example/mto.dat", 5, "", 0, "nse-delivery 1 user"}}}));
    ASSERT_TRUE(ledger->Record(Exchange::NSE, {MakeDate(2026, 9, 2), DateOutcome::Failed,
                                               "HTTP 404; nse-equity-common "
                                               "2: HTTP 404"}));
    std::string text;
    Report(Exchange::NSE, text);
    EXPECT_NE(text.find("\n01-09-2026  completed  2417 rows  from nse-equity-common 2, nse-delivery 1 user\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n02-09-2026  failed  0 rows  HTTP 404; nse-equity-common 2: HTTP 404\n"), std::string::npos)
        << text;
}

class DamagedLedgerReport : public LedgerReportTest, public ::testing::WithParamInterface<testsupport::Damage> {};

// Every session "not completed" of a ledger that cannot be read would be a lie: the report names the
// file and what is wrong with it, and fails as a command that cannot run.
TEST_P(DamagedLedgerReport, NamesTheFileAndFails) {
    testsupport::MakeDamaged(GetParam(), Path());
    std::string text;
    EXPECT_EQ(Report(Exchange::NSE, text), 2);
    EXPECT_TRUE(text.starts_with("Ledger not opened: " + Path() + ": ") ||
                text.starts_with("Ledger not read: " + Path() + ": "))
        << text;
    EXPECT_EQ(text.find("completed"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

INSTANTIATE_TEST_SUITE_P(LedgerReport, DamagedLedgerReport,
                         ::testing::Values(testsupport::Damage::Truncated, testsupport::Damage::Corrupted,
                                           testsupport::Damage::RandomBytes),
                         [](const auto& info) { return std::string(testsupport::DamageName(info.param)); });

// A ledger whose table went away cannot be read either: the report says so, it does not print
// sessions as missing.
TEST_F(LedgerReportTest, ALedgerThatCannotBeReadIsNamed) {
    fs::copy_file(testsupport::LandedLedger(), Path());
    std::string text;
    ASSERT_EQ(Report(Exchange::NSE, text), 1);
    testsupport::RunSql(Path(), "DROP TABLE files;");
    EXPECT_EQ(Report(Exchange::NSE, text), 2);
    EXPECT_EQ(text, "Ledger not read: " + Path() + ": no such table: files\n");
}
