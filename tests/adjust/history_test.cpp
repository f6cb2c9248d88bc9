// What the history keeps of the day files: the exchange's previous close judged as the witness of a
// session's corporate actions, the exchange's list of symbol changes and the renames it asks for,
// and the quotes a rename carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

#include "adjust/HistoryAdjuster.h"
#include "adjust/PreviousCloseWitness.h"
#include "adjust/Renames.h"
#include "adjust/SymbolChanges.h"
#include "base/RunLogLines.h"
#include "support/CaseName.h"
#include "support/LoopbackServer.h"
#include "support/QuickPacing.h"
#include "support/ShippedSources.h"
#include "support/TempDir.h"
#include "transfer/HttpTransfer.h"

namespace {
using namespace ledrovo;
namespace fs = std::filesystem;

const Date kEx = MakeDate(2026, 12, 10);

// ---- The witness ------------------------------------------------------------------------------

struct WitnessCase {
    const char* name;
    double kept, previous;  // the close kept of the previous session and the exchange's previous close
    std::vector<CorporateAction> listed;
    bool listKnown;                      // the month's list was fetched (or the exchange has none)
    std::optional<VerdictKind> verdict;  // none: no verdict
    double factor;                       // of the verdict
    const char* line;                    // the log's line; "" for none
};

CorporateAction Listed(const char* subject, Date exDate = kEx) {
    return {"ABC", "EQ", subject, exDate};
}

const char kSplit[] = "Face Value Split (Sub-Division) - From Rs 10/- Per Share To Rs 5/- Per Share";

const WitnessCase kWitnessCases[] = {
    {"AnnouncedSplitShown", 1000, 500.05, {Listed(kSplit)}, true, VerdictKind::Confirmed, 2, ""},
    {"AnnouncedSplitContradicted",
     1000,
     1000,
     {Listed(kSplit)},
     true,
     VerdictKind::Contradicted,
     2,
     "Check ABC: announced Face Value Split (Sub-Division) - From Rs 10/- Per Share To Rs 5/- Per Share, the "
     "exchange's previous close shows x1"},
    {"AnnouncedBonusShowingAnotherFactor",
     900,
     300,
     {Listed("Bonus 1:1")},
     true,
     VerdictKind::Contradicted,
     2,
     "Check ABC: announced Bonus 1:1, the exchange's previous close shows x3"},
    {"AnnouncedConsolidationShown",
     10,
     100,
     {Listed("Consolidation Of Equity Shares From Re 1 Per Share To Rs 10 Per Share")},
     true,
     VerdictKind::Confirmed,
     0.1,
     ""},
    {"DemergerByTheRatioShown", 500, 400, {Listed("Demerger")}, true, VerdictKind::Demerger, 1.25, ""},
    {"SchemeOfArrangementIsOne",
     500,
     450,
     {Listed("Scheme Of Arrangement")},
     true,
     VerdictKind::Demerger,
     500.0 / 450,
     ""},
    {"DemergerThatRaisesThePrice",
     400,
     500,
     {Listed("Demerger")},
     true,
     std::nullopt,
     1,
     "Check ABC: announced Demerger, the exchange's previous close shows x0.8"},
    {"DemergerWithoutADifference", 500, 500, {Listed("Demerger")}, true, std::nullopt, 1, ""},
    {"BonusNoListAnnounced", 500, 250, {}, true, VerdictKind::Witnessed, 2, ""},
    {"ThreeForTwoBonus", 500, 200.1, {}, true, VerdictKind::Witnessed, 2.5, ""},
    {"OneForFourBonusTheLeastFactor", 500, 400, {}, true, VerdictKind::Witnessed, 1.25, ""},
    {"OneForTenBonusIsOnlyNamed",
     110,
     100,
     {},
     true,
     std::nullopt,
     1,
     "Check ABC: the exchange's previous close shows x1.1 on 10-12-2026, no action listed"},
    {"RightsLikeRatioIsOnlyNamed",
     105,
     100,
     {},
     true,
     std::nullopt,
     1,
     "Check ABC: the exchange's previous close shows x1.05 on 10-12-2026, no action listed"},
    {"DividendListed",
     102,
     100,
     {Listed("Dividend - Rs 2 Per Share")},
     true,
     std::nullopt,
     1,
     "Check ABC: the exchange's previous close shows x1.02 on 10-12-2026, listed: Dividend - Rs 2 Per Share"},
    {"ActionOfAnotherDayListed",
     500,
     250,
     {Listed("Bonus 1:1", MakeDate(2026, 12, 3))},
     true,
     std::nullopt,
     1,
     "Check ABC: the exchange's previous close shows x2 on 10-12-2026, listed: Bonus 1:1"},
    {"NoListToRuleActionsOut",
     500,
     250,
     {},
     false,
     std::nullopt,
     1,
     "Check ABC: the exchange's previous close shows x2 on 10-12-2026, no list of corporate actions to tell why"},
    // Within the paisa and the rounding: no difference.
    {"FivePaiseApart", 100, 99.95, {}, true, std::nullopt, 1, ""},
    {"ATenthOfAPercentApart", 1000, 999, {}, true, std::nullopt, 1, ""},
    {"JustMoreThanBoth",
     1000,
     998.9,
     {},
     true,
     std::nullopt,
     1,
     "Check ABC: the exchange's previous close shows x1.001 on 10-12-2026, no action listed"},
};

class WitnessTable : public testing::TestWithParam<WitnessCase> {};

TEST_P(WitnessTable, DecidesByThePreviousCloseAndTheList) {
    const WitnessCase& c = GetParam();
    ListedActions actions;
    if (c.listKnown) {
        actions.emplace();
        for (const auto& a : c.listed) (*actions)[a.symbol].push_back(a);
    }
    const SessionJudgement j = JudgeSession(kEx, {{"ABC", c.kept, c.previous}}, actions, {});
    if (c.verdict) {
        ASSERT_EQ(j.verdicts.size(), 1u);
        EXPECT_EQ(j.verdicts[0].kind, *c.verdict);
        EXPECT_NEAR(j.verdicts[0].factor, c.factor, 1e-9);
        EXPECT_EQ(j.verdicts[0].exDate, kEx);
    } else {
        EXPECT_TRUE(j.verdicts.empty());
    }
    std::string lines;
    for (const RunEvent& e : j.told) lines += LogLineOf(e)->text;
    EXPECT_EQ(lines, c.line);
    EXPECT_TRUE(j.dropped.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, WitnessTable, testing::ValuesIn(kWitnessCases), ledrovo::test::ByName());

// Without a witness (the symbol did not trade the session before) nothing is decided: the export
// applies an announced action as announced, saying there was no witness.
TEST(Witness, ASymbolWithoutAWitnessIsNotJudged) {
    ListedActions actions{{{"ABC", {Listed("Bonus 1:1")}}}};
    const SessionJudgement j = JudgeSession(kEx, {{"XYZ", 100, 100}}, actions, {});
    EXPECT_TRUE(j.verdicts.empty());
    EXPECT_TRUE(j.told.empty());
}

// A contradicted action is looked for on each later session: shown on one, its ex-date moves there;
// not shown on five, it is dropped for good, with its reason.
TEST(Witness, AContradictedActionMovesToTheSessionThatShowsItOrIsDropped) {
    const WitnessVerdict open{"ABC", kEx, VerdictKind::Contradicted, 2, "Bonus 1:1", kEx, 0};
    ListedActions none{std::map<std::string, std::vector<CorporateAction>, std::less<>>{}};
    std::vector<WitnessVerdict> still{open};
    Date day = kEx;
    for (int session = 1; session <= 2; ++session) {
        day += std::chrono::days{1};
        const SessionJudgement j = JudgeSession(day, {{"ABC", 100, 100}}, none, still);
        ASSERT_EQ(j.verdicts.size(), 1u);
        EXPECT_EQ(j.verdicts[0].kind, VerdictKind::Contradicted);
        EXPECT_EQ(j.verdicts[0].looks, session);
        still = j.verdicts;
    }
    const SessionJudgement moved = JudgeSession(day + std::chrono::days{1}, {{"ABC", 100, 50}}, none, still);
    ASSERT_EQ(moved.verdicts.size(), 1u);
    EXPECT_EQ(moved.verdicts[0].kind, VerdictKind::Moved);
    EXPECT_EQ(moved.verdicts[0].exDate, kEx);
    EXPECT_EQ(moved.verdicts[0].session, day + std::chrono::days{1});
    EXPECT_TRUE(moved.told.empty());  // its ratio is explained: no line for it

    still = {open};
    SessionJudgement j;
    for (int session = 1; session <= kSessionsToLookAgain; ++session) {
        // Not traded on some of them: each session counts all the same.
        j = JudgeSession(kEx + std::chrono::days{session}, {}, none, still);
        still = j.verdicts;
    }
    ASSERT_EQ(j.verdicts.size(), 1u);
    EXPECT_EQ(j.verdicts[0].kind, VerdictKind::Dropped);
    ASSERT_EQ(j.dropped.size(), 1u);
    EXPECT_EQ(j.dropped[0].reason, AdjustmentReason::Dropped);
    EXPECT_EQ(j.dropped[0].exDate, kEx);
    ASSERT_EQ(j.told.size(), 1u);
    EXPECT_EQ(LogLineOf(j.told[0])->text,
              "Not adjusted ABC 10-12-2026 (dropped: the exchange's previous close did not show it in 5 sessions): "
              "Bonus 1:1");
}

TEST(Witness, TheFactorsOnlySplitsAndBonusesGive) {
    for (const double f : {2.0, 2.5, 5.0, 10.0, 3.0, 1.5, 4.0 / 3, 1.25, 11.0, 1.2 + 0.05})
        EXPECT_TRUE(SplitOrBonusFactor(f * 1.004)) << f;
    for (const double f : {1.1, 1.2, 1.05, 1.0, 0.5, 12.0, 2.02}) EXPECT_FALSE(SplitOrBonusFactor(f)) << f;
}

// ---- The list of symbol changes --------------------------------------------------------------

struct ListCase {
    const char* name;
    const char* text;
};

// The three forms the exchange has published, months in any letter case, company names quoted.
const ListCase kLists[] = {
    {"NoHeader",
     "ZOMATO LIMITED,ZOMATO,ETERNAL,09-APR-2025\nAlpha Ltd,AAA,BBB,10-dec-2024\nAlpha Ltd,BBB,CCC,3-Jan-2026\n"},
    {"NamedColumns",
     "Company Name,Previous Symbol,New Symbol,Date\r\nZOMATO LIMITED,ZOMATO,ETERNAL,09-Apr-2025\r\n"
     "\"Alpha, Ltd\",AAA,BBB,10-DEC-2024\r\n\"Alpha, Ltd\",BBB,CCC,03-JAN-2026\r\n"},
    {"ServiceColumns",
     "\xEF\xBB\xBFSM_NAME,SM_KEY_SYMBOL,SM_NEW_SYMBOL,SM_APPLICABLE_FROM\nZOMATO LIMITED,zomato,eternal,09-APR-2025\n"
     "Alpha Ltd,AAA,BBB,10-Dec-2024\n,,,\nAlpha Ltd,BBB,CCC,03-jan-2026\n"},
};

class SymbolChangeList : public testing::TestWithParam<ListCase> {};

TEST_P(SymbolChangeList, ReadInEachFormTheExchangePublished) {
    const auto list = ReadSymbolChanges(GetParam().text);
    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ(*list, (std::vector<SymbolChange>{{"ZOMATO", "ETERNAL", MakeDate(2025, 4, 9)},
                                                {"AAA", "BBB", MakeDate(2024, 12, 10)},
                                                {"BBB", "CCC", MakeDate(2026, 1, 3)}}));
    const SymbolChangeIndex index(*list);
    EXPECT_TRUE(index.To("ETERNAL", MakeDate(2025, 4, 8)).empty());  // not before its date
    ASSERT_EQ(index.To("ETERNAL", MakeDate(2025, 4, 9)).size(), 1u);
    // A -> B -> C: C's earlier names, nearest first, each with the date it changed.
    EXPECT_EQ(
        index.ChainBefore("CCC", MakeDate(2026, 2, 1)),
        (std::vector<SymbolChange>{{"BBB", "CCC", MakeDate(2026, 1, 3)}, {"AAA", "BBB", MakeDate(2024, 12, 10)}}));
}

INSTANTIATE_TEST_SUITE_P(Forms, SymbolChangeList, testing::ValuesIn(kLists), ledrovo::test::ByName());

TEST(SymbolChangeList, APageOrALoopIsNoHistory) {
    EXPECT_FALSE(ReadSymbolChanges("<html><body>Access Denied</body></html>"));
    EXPECT_FALSE(ReadSymbolChanges(""));
    const SymbolChangeIndex loop(
        ReadSymbolChanges("x,AAA,BBB,01-JAN-2020\nx,BBB,AAA,01-JAN-2021\nx,AAA,BBB,01-JAN-2022\n").value());
    EXPECT_LE(loop.ChainBefore("BBB", MakeDate(2023, 1, 1)).size(), 2u);
}

// Kept in the data folder and asked for at most once a day; a reply that is no list keeps the one
// kept, and says why.
TEST(SymbolChangeList, KeptAndAskedForAtMostOnceADay) {
    testsupport::TempDir dir;
    testsupport::LoopbackServer server;
    server.UseAsMirror();
    TransferPacing pacing;
    pacing.politeness = testsupport::QuickPoliteness();
    HttpTransfer transfer{pacing};
    // The file dates are the machine's: today is the machine's too.
    const Date today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const auto aYearAgo = [&] {
        fs::last_write_time(SymbolChangesPath(dir.str()), fs::file_time_type::clock::now() - std::chrono::days{400});
    };
    server.Serve(testsupport::ShippedAddress(section::kNseSymbolChanges, Date{}),
                 "Company Name,Previous Symbol,New Symbol,Date\nA,OLD,NEW,01-DEC-2026\n");
    // Kept a year ago: asked again.
    testsupport::WriteFile(SymbolChangesPath(dir.str()), "Company Name,Previous Symbol,New Symbol,Date\n");
    aYearAgo();
    ASSERT_TRUE(FetchSymbolChanges(transfer, testsupport::ShippedSources().Section(section::kNseSymbolChanges),
                                   dir.str(), today));
    EXPECT_EQ(KeptSymbolChanges(dir.str()), (std::vector<SymbolChange>{{"OLD", "NEW", MakeDate(2026, 12, 1)}}));
    EXPECT_EQ(server.Requests().size(), 1u);
    // Written today: not asked again today.
    ASSERT_TRUE(FetchSymbolChanges(transfer, testsupport::ShippedSources().Section(section::kNseSymbolChanges),
                                   dir.str(), today));
    EXPECT_EQ(server.Requests().size(), 1u);
    // A page in its place: the list kept stays.
    aYearAgo();
    server.Serve(testsupport::ShippedAddress(section::kNseSymbolChanges, Date{}), "<html>Access Denied</html>");
    const auto refused = FetchSymbolChanges(transfer, testsupport::ShippedSources().Section(section::kNseSymbolChanges),
                                            dir.str(), today);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().rfind("not a list of symbol changes: ", 0), 0u) << refused.error();
    EXPECT_EQ(KeptSymbolChanges(dir.str()).size(), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);  // no reply left
}

// ---- Renames ----------------------------------------------------------------------------------

// A change of the list to a symbol of the day is followed when the nearest earlier name with a kept
// close has the day's ISIN for it; refused, with why, when it has another or none; not met when no
// earlier name was ever kept, or when the ledger has it already.
TEST(Renames, ConfirmedByTheIsinKeptForTheNearestEarlierName) {
    const SymbolChangeIndex changes({{"ZOMATO", "ETERNAL", MakeDate(2025, 4, 9)},
                                     {"OLDCO", "NEWCO", MakeDate(2025, 4, 9)},
                                     {"NOISIN", "HASISIN", MakeDate(2025, 4, 9)},
                                     {"NEVERSEEN", "FRESH", MakeDate(2025, 4, 9)},
                                     {"AAA", "BBB", MakeDate(2024, 1, 1)},
                                     {"BBB", "CCC", MakeDate(2025, 1, 1)},
                                     {"DONE", "AGAIN", MakeDate(2025, 1, 1)}});
    const KeptCloses kept({{"ZOMATO", "EQ", 210, MakeDate(2025, 4, 8), "INE758T01015"},
                           {"OLDCO", "EQ", 50, MakeDate(2025, 4, 8), "INE000A01011"},
                           {"NOISIN", "", 70, MakeDate(2025, 4, 8), ""},  // from an import file
                           {"AAA", "EQ", 12, MakeDate(2023, 12, 29), "INE111A01011"},
                           {"DONE", "EQ", 5, MakeDate(2024, 12, 31), "INE222A01011"}});
    const std::vector<DaySymbol> day = {{"ETERNAL", "EQ", "INE758T01015"}, {"NEWCO", "EQ", "INE999Z01019"},
                                        {"HASISIN", "EQ", "INE333A01013"}, {"FRESH", "EQ", "INE444A01014"},
                                        {"CCC", "EQ", "INE111A01011"},     {"AGAIN", "EQ", "INE222A01011"}};
    const RenameKeys recorded{{"DONE", "AGAIN", MakeDate(2025, 1, 1)}};
    const auto met = RenamesMet(MakeDate(2025, 4, 9), day, changes, kept, recorded);
    std::map<std::string, std::pair<RenameState, std::string>> byNew;
    for (const RenameRecord& r : met) byNew[r.newSymbol] = {r.state, r.why};
    EXPECT_EQ(byNew, (std::map<std::string, std::pair<RenameState, std::string>>{
                         {"ETERNAL", {RenameState::Pending, ""}},
                         {"NEWCO", {RenameState::Refused, "ISIN differs"}},
                         {"HASISIN", {RenameState::Refused, "no ISIN kept for NOISIN"}},
                         {"CCC", {RenameState::Pending, ""}}}));  // confirmed by AAA, BBB never kept

    // What the chain carries under CCC: BBB's quotes before its change and AAA's before its own, each
    // adjusted by its own factors and those of every later name.
    RenameRecord ccc{"BBB", "CCC", MakeDate(2025, 1, 1), "INE111A01011"};
    const auto parts = CarriedParts(ccc, changes, kept);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].symbol, "BBB");
    EXPECT_EQ(parts[0].until, MakeDate(2025, 1, 1));
    EXPECT_EQ(parts[0].factorsOf, (std::vector<std::string>{"BBB", "CCC"}));
    EXPECT_EQ(parts[1].symbol, "AAA");
    EXPECT_EQ(parts[1].until, MakeDate(2024, 1, 1));
    EXPECT_EQ(parts[1].factorsOf, (std::vector<std::string>{"AAA", "BBB", "CCC"}));
    for (const auto& p : parts) EXPECT_EQ(p.as, "CCC");
    // An earlier name kept with another ISIN is another company's: the chain stops before it.
    const KeptCloses other({{"AAA", "EQ", 12, MakeDate(2023, 12, 29), "INE999X01011"}});
    EXPECT_EQ(CarriedParts(ccc, changes, other).size(), 1u);
}

// The quotes carried go under the new symbol, adjusted by the factors of the old and the new one; a
// demerger's factor leaves the volume as it was; BSE's rows hold their prices further right.
TEST(Renames, CarriedQuotesAreWrittenUnderTheNewSymbolAndAdjusted) {
    testsupport::TempDir dir;
    for (const auto& [file, date, close] :
         {std::tuple{"20250407", "07-APR-2025", "200"}, std::tuple{"20250408", "08-APR-2025", "210"}})
        testsupport::WriteFile(dir / (std::string(file) + ".txt"),
                               std::string(kNseImportHeader) + "\r\nZOMATO," + date + ",200,220,190," + close +
                                   ",1000,0\r\nZOMATOX," + date + ",1,1,1,1,1,0\r\n");
    PriceFactors factors;
    factors.Add("ZOMATO", MakeDate(2025, 4, 8), 2);             // the old name's split
    factors.Add("ETERNAL", MakeDate(2025, 6, 1), 1.25, false);  // the new name's demerger
    const std::string out = (dir / "carried.txt").string();
    const auto r =
        WriteHistoryParts(dir.str(), {{"ZOMATO", MakeDate(2025, 4, 9), "ETERNAL", {"ZOMATO", "ETERNAL"}, false}},
                          factors, NseImportLayout(), out);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->rowsAs.at("ETERNAL"), 2);
    EXPECT_EQ(testsupport::ReadFile(out), std::string(kNseImportHeader) +
                                              "\r\nETERNAL,07-APR-2025,80.00,88.00,76.00,80.00,2000,0\r\n"
                                              "ETERNAL,08-APR-2025,160.00,176.00,152.00,168.00,1000,0\r\n");

    EXPECT_EQ(AdjustImportRow("ABB LTD.    ,500002,08-Jul-2019,1543.00,1558.60,1457.65,1484.85,14648", {2, 2},
                              BseImportLayout()),
              "ABB LTD.    ,500002,08-Jul-2019,771.50,779.30,728.83,742.43,29296");
    EXPECT_EQ(AdjustImportRow("ABC,08-APR-2025,200,220,190,210,1000,7", {1.25, 1}, NseImportLayout()),
              "ABC,08-APR-2025,160.00,176.00,152.00,168.00,1000,7");
}

}  // namespace
