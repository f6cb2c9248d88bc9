// The ledger an unattended run starts with: a damaged one is set aside and rebuilt from the kept
// import files and corporate-actions lists, an older one migrated, a newer one left alone; and the
// dates the run covers, with what it leaves out named.
#include "app/LedgerRecovery.h"

#include <gtest/gtest.h>

#include "adjust/CorporateActions.h"
#include "support/LedgerFiles.h"
#include "support/TestServices.h"

using namespace ledrovo;
namespace fs = std::filesystem;

namespace {

const Date kToday = MakeDate(2026, 12, 11);

class LedgerRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.MakeDataFolders();
        for (const char* day : {"20261207", "20261208", "20261209"})
            testsupport::WriteFile(fs::path(Folder(Exchange::NSE)) / (std::string(day) + ".txt"),
                                   "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,x,1,1,1,1,1,0\r\n");
        testsupport::WriteFile(fs::path(Folder(Exchange::BSE)) / "20261208.txt", "header\r\n");
        testsupport::WriteFile(fs::path(Folder(Exchange::BSE)) / "notes.txt", "not an import file");
        // Listed twice, two texts on one day, a rights issue, one after the newest import file, and
        // a list of a month before the first one kept.
        testsupport::WriteFile(
            CorporateActionsPath(Folder(Exchange::NSE), 2026, 12),
            R"({"fetched":"10-12-2026","data":[)"
            R"({"symbol":"ABC","series":"EQ","subject":"Bonus 1:1","exDate":"08-Dec-2026"},)"
            R"({"symbol":"ABC","series":"EQ","subject":"Bonus 1:1","exDate":"08-Dec-2026"},)"
            R"({"symbol":"ABC","series":"EQ","subject":"Face Value Split (Sub-Division) - From Rs 10/- Per Share To Rs 5/- Per Share","exDate":"08-Dec-2026"},)"
            R"({"symbol":"XYZ","series":"EQ","subject":"Rights 1:5 @ Premium Rs 390/- Per Share","exDate":"08-Dec-2026"},)"
            R"({"symbol":"LATE","series":"EQ","subject":"Bonus 1:1","exDate":"10-Dec-2026"}]})");
        testsupport::WriteFile(
            CorporateActionsPath(Folder(Exchange::NSE), 2026, 11),
            R"({"fetched":"30-11-2026","data":[)"
            R"({"symbol":"DEF","series":"EQ","subject":"Face Value Split (Sub-Division) - From Rs 10/- Per Share To Rs 2/- Per Share","exDate":"30-Nov-2026"}]})");
    }
    std::string Root() const { return t.services.folders.dataRoot; }
    std::string Path() const { return LedgerPath(Root()); }
    std::string Folder(Exchange exchange) const { return t.DataFolder(exchange); }

    testsupport::TestServices t;
};

class DamagedRunLedger : public LedgerRecoveryTest, public ::testing::WithParamInterface<testsupport::Damage> {};

// The damaged file is kept aside, never deleted; the new ledger holds every date whose import file is
// kept as completed, and the adjustments the exports applied, so the next export imports no raw
// quotes over adjusted history and the catch-up goes on from the newest kept file.
TEST_P(DamagedRunLedger, IsSetAsideAndRebuiltFromTheKeptFiles) {
    testsupport::MakeDamaged(GetParam(), Path());
    const auto type = fs::symlink_status(Path()).type();
    const RunLedger run = OpenRunLedger(Root(), kToday, true);
    ASSERT_TRUE(run.ledger);
    EXPECT_FALSE(run.failed);
    ASSERT_EQ(run.notes.size(), 5u) << ::testing::PrintToString(run.notes);
    EXPECT_TRUE(run.notes[0].starts_with("Ledger damaged: " + Path() + ": ")) << run.notes[0];
    const std::string aside = Path() + ".damaged-20261211";
    EXPECT_EQ(run.notes[1], "Ledger set aside as " + aside + "; a new one is made");
    EXPECT_EQ(run.notes[2],
              "Ledger rebuilt: NSE 3 dates completed, 07-12-2026 to 09-12-2026, by the import files kept in " +
                  Folder(Exchange::NSE));
    EXPECT_EQ(run.notes[3],
              "Ledger rebuilt: NSE 2 adjustments applied up to 09-12-2026, by the corporate actions kept in " +
                  Folder(Exchange::NSE));
    EXPECT_EQ(run.notes[4],
              "Ledger rebuilt: BSE 1 dates completed, 08-12-2026 to 08-12-2026, by the import files kept in " +
                  Folder(Exchange::BSE));
    EXPECT_EQ(fs::symlink_status(aside).type(), type);
    EXPECT_TRUE(fs::exists("/dev/null"));

    Ledger& ledger = *run.ledger;
    EXPECT_EQ(ledger.LastCompleted(Exchange::NSE, kToday)->date, MakeDate(2026, 12, 9));
    EXPECT_EQ(ledger.LastCompleted(Exchange::BSE, kToday)->date, MakeDate(2026, 12, 8));
    EXPECT_EQ(ledger.LastCompleted(Exchange::FO, kToday)->date, std::nullopt);
    const auto dates = ledger.Dates(Exchange::NSE, MakeDate(2026, 12, 7), MakeDate(2026, 12, 7)).value();
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(dates[0].reason, "rebuilt from the kept import file");
    const auto applied = ledger.Adjustments(Exchange::NSE).value();
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].symbol, "DEF");
    EXPECT_EQ(applied[0].factor, 5);
    EXPECT_EQ(applied[1].symbol, "ABC");
    EXPECT_EQ(applied[1].exDate, MakeDate(2026, 12, 8));
    EXPECT_EQ(applied[1].factor, 4);
    EXPECT_EQ(applied[1].subject,
              "Bonus 1:1 / Face Value Split (Sub-Division) - From Rs 10/- Per Share To Rs 5/- Per Share");
    EXPECT_EQ(applied[1].reason, AdjustmentReason::Announced);
}

INSTANTIATE_TEST_SUITE_P(LedgerRecovery, DamagedRunLedger,
                         ::testing::Values(testsupport::Damage::RandomBytes, testsupport::Damage::Truncated,
                                           testsupport::Damage::Corrupted, testsupport::Damage::Directory,
                                           testsupport::Damage::LinkToDevice),
                         [](const auto& info) { return std::string(testsupport::DamageName(info.param)); });

// Without adjusted history no adjustment is taken for applied.
TEST_F(LedgerRecoveryTest, AdjustmentsAreRebuiltOnlyForAdjustedHistory) {
    testsupport::MakeDamaged(testsupport::Damage::RandomBytes, Path());
    const RunLedger run = OpenRunLedger(Root(), kToday, false);
    ASSERT_TRUE(run.ledger);
    EXPECT_TRUE(run.ledger->Adjustments(Exchange::NSE)->empty());
    EXPECT_EQ(run.notes.size(), 4u);
}

// An older ledger is migrated in place, never set aside.
TEST_F(LedgerRecoveryTest, AnOlderLedgerIsMigratedNotSetAside) {
    fs::copy_file(testsupport::LandedLedger(), Path());
    const RunLedger run = OpenRunLedger(Root(), kToday, true);
    ASSERT_TRUE(run.ledger);
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(run.notes, std::vector<std::string>{"Ledger brought from version 0 to 3"});
    EXPECT_EQ(run.ledger->Adjustments(Exchange::NSE)->size(), 2u);  // as they were: nothing rebuilt
    EXPECT_FALSE(fs::exists(Path() + ".damaged-20261211"));
}

// A newer ledger is nobody's to rebuild: left byte for byte, and the run fails without one.
TEST_F(LedgerRecoveryTest, ANewerLedgerIsLeftAndFailsTheRun) {
    fs::copy_file(testsupport::LandedLedger(), Path());
    testsupport::RunSql(Path(), "PRAGMA user_version = 4;");
    const std::string before = testsupport::ReadFile(Path());
    const RunLedger run = OpenRunLedger(Root(), kToday, true);
    EXPECT_FALSE(run.ledger);
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(run.notes, std::vector<std::string>{"Ledger not opened: " + Path() +
                                                  ": a ledger of version 4, newer than this program's version 3: left "
                                                  "as it is (a newer Ledrovo reads it)"});
    EXPECT_EQ(testsupport::ReadFile(Path()), before);
    EXPECT_FALSE(fs::exists(Path() + ".damaged-20261211"));
}

// ---- The dates a run covers --------------------------------------------------------------------

class CatchUpPlanTest : public LedgerRecoveryTest {
protected:
    std::unique_ptr<Ledger> LedgerCompletedOn(Date last) {
        auto ledger = Ledger::Open(Path());
        EXPECT_TRUE(ledger) << ledger.error();
        EXPECT_TRUE((*ledger)->Record(Exchange::NSE, {last, DateOutcome::Completed, "", "", {}}));
        return std::move(*ledger);
    }
    CatchUpPlan Plan(const Ledger* ledger, bool dayFiles = true, bool todayOnly = false) {
        return PlanCatchUp(ledger, Folder(Exchange::NSE), Exchange::NSE, kToday, dayFiles, todayOnly);
    }
};

// Off for seven weeks: every session since, at the polite pace, and nothing to say.
TEST_F(CatchUpPlanTest, SevenWeeksOffAreAllCaughtUp) {
    const auto ledger = LedgerCompletedOn(MakeDate(2026, 10, 23));
    const CatchUpPlan plan = Plan(ledger.get());
    EXPECT_EQ(plan.from, MakeDate(2026, 10, 24));
    EXPECT_EQ(plan.to, kToday);
    EXPECT_TRUE(plan.notes.empty());
    EXPECT_FALSE(plan.incomplete);
    EXPECT_EQ(Plan(ledger.get(), false).from, kToday);       // index quotes or export only
    EXPECT_EQ(Plan(ledger.get(), true, true).from, kToday);  // TODAYONLY
    EXPECT_EQ(Plan(nullptr).from, kToday);
}

// Sessions more than a year back are left out: named, with how to fetch them, and the run fails.
TEST_F(CatchUpPlanTest, SessionsMoreThanAYearBackAreNamedAndFailTheRun) {
    const auto ledger = LedgerCompletedOn(MakeDate(2025, 5, 30));  // a Friday
    const CatchUpPlan plan = Plan(ledger.get());
    EXPECT_EQ(plan.from, MakeDate(2025, 12, 11));
    EXPECT_TRUE(plan.incomplete);
    EXPECT_EQ(plan.notes, std::vector<std::string>{"Not caught up, more than a year back: 138 sessions from "
                                                   "02-06-2025 to 10-12-2025; fetch them with a Download range, or "
                                                   "Fetch missing"});
    // Only a weekend beyond the year: no session left out.
    const auto weekend = LedgerCompletedOn(MakeDate(2025, 12, 5));  // Friday; 6 and 7 December 2025 a weekend
    EXPECT_EQ(ledger->LastCompleted(Exchange::NSE, kToday)->date, MakeDate(2025, 12, 5));
    const CatchUpPlan quiet =
        PlanCatchUp(weekend.get(), Folder(Exchange::NSE), Exchange::NSE, MakeDate(2026, 12, 8), true, false);
    EXPECT_EQ(quiet.from, MakeDate(2025, 12, 8));
    EXPECT_FALSE(quiet.incomplete);
}

// One bad row does not turn the catch-up off: the row is named and the catch-up goes on from the
// last date that is one.
TEST_F(CatchUpPlanTest, ARowAfterTodayIsNamedAndPassedOver) {
    const auto ledger = LedgerCompletedOn(MakeDate(2026, 12, 7));
    ASSERT_TRUE(ledger->Record(Exchange::NSE, {MakeDate(9999, 12, 31), DateOutcome::Completed, "", "", {}}));
    const CatchUpPlan plan = Plan(ledger.get());
    EXPECT_EQ(plan.from, MakeDate(2026, 12, 8));
    EXPECT_EQ(plan.notes, std::vector<std::string>{"Ledger row not believed: NSE 31-12-9999 completed is after today"});
    EXPECT_FALSE(plan.incomplete);
}

// A ledger that cannot say what was completed cannot pass for one where nothing was.
TEST_F(CatchUpPlanTest, ALedgerThatCannotBeReadFailsTheRun) {
    const auto ledger = LedgerCompletedOn(MakeDate(2026, 12, 7));
    testsupport::RunSql(Path(), "DROP TABLE dates;");
    const CatchUpPlan plan = Plan(ledger.get());
    EXPECT_EQ(plan.from, kToday);
    EXPECT_TRUE(plan.incomplete);
    EXPECT_EQ(plan.notes, std::vector<std::string>{"Ledger not read: " + Path() + ": no such table: dates"});
}

}  // namespace
