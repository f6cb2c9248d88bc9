#pragma once
// The exchange's previous close as the witness of a session's corporate actions. Each day file
// carries, per symbol and series, the previous close the exchange adjusted for the day's actions: set
// beside the close kept of the previous session, it shows the factor the exchange applied (1, to the
// paisa, when nothing happened). What it shows decides whether an announced split or bonus is applied
// and from when, and adjusts what no list announces but only a split, a bonus or a demerger does.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "adjust/CorporateActions.h"
#include "base/Dates.h"
#include "base/RunEvents.h"
#include "ledger/Ledger.h"

namespace ledrovo {

// Closes differ when apart by more than both: without an action they agree to the paisa.
inline constexpr double kDifferRatio = 0.001, kDifferAmount = 0.05;
// A factor shows another within this part of it.
inline constexpr double kShowsWithin = 0.005;
// The least factor the witness alone adjusts by: below it a rights issue or a dividend looks alike.
inline constexpr double kLeastWitnessedFactor = 1.25;
// The later sessions a contradicted action is looked for on before it is dropped.
inline constexpr int kSessionsToLookAgain = 5;

// Whether a kept close and the exchange's previous close differ.
bool ClosesDiffer(double keptClose, double previousClose);
// Whether factor is within kShowsWithin of expected.
bool Shows(double factor, double expected);
// The factor only a split (2, 2.5, 5, 10) or a bonus a:b ((a + b) / b, a and b 1 to 10) gives, at least
// kLeastWitnessedFactor, that factor shows; none when no such factor is shown.
std::optional<double> SplitOrBonusFactor(double factor);

// A symbol of a session with a witness: its close kept of the previous session and the exchange's
// previous close.
struct Witnessed {
    std::string symbol;
    double keptClose = 0, previousClose = 0;
    // What quotes before the session are divided by: 2 when the previous close is half the close.
    double Factor() const { return keptClose / previousClose; }
};

// The month's corporate actions a session is judged with, by symbol; none when the exchange has a
// list and this month's could not be had (then no action can be ruled out). An exchange without a list
// gives an empty one: no action is ever announced.
using ListedActions = std::optional<std::map<std::string, std::vector<CorporateAction>, std::less<>>>;

struct SessionJudgement {
    std::vector<WitnessVerdict> verdicts;   // new and changed
    std::vector<AdjustmentRecord> dropped;  // contradicted actions given up
    std::vector<RunEvent> told;             // the lines for the log, in order
};

// What the witnesses of session decide, with the actions the list gives and the verdicts still open
// (Contradicted on an earlier session). Every open verdict is looked at once more: shown by its
// symbol's witness, it moves to this session; after kSessionsToLookAgain sessions it is dropped.
SessionJudgement JudgeSession(Date session, const std::vector<Witnessed>& witnessed, const ListedActions& actions,
                              const std::vector<WitnessVerdict>& open);

}  // namespace ledrovo
