/*
 * Opens the run's ledger and, when Ledger::Damage reports it damaged, sets it aside and rebuilds a
 * new one from what the data folders keep; then works out which dates an unattended run covers.
 * OpenRunLedger drives the recovery: for each exchange in kAllExchanges it calls RebuildDates,
 * which marks the date of each kept import file as completed, and, with adjustHistory,
 * RebuildAdjustments, which folds the kept corporate-actions lists into one adjustment per symbol
 * and ex-date. Each step appends a log line to the shared RunLedger. A step that cannot write sets
 * failed without stopping the others. PlanCatchUp turns the ledger's last completed date into a
 * range through CatchUpRange.
 */
#include "app/LedgerRecovery.h"

#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "adjust/CorporateActions.h"
#include "adjust/HistoryAdjuster.h"
#include "adjust/SubjectReader.h"
#include "app/LedgerReport.h"
#include "app/Unattended.h"
#include "base/Numbers.h"
#include "base/Paths.h"

namespace ledrovo {
namespace {

std::string DayText(Date d) {
    return FormatDate(d, "dd-mm-yyyy");
}

// The exchanges whose dates the ledger keeps: those whose day files a run fetches.
bool KeepsDates(Exchange exchange) {
    // Both conditions must hold: a served exchange whose day file is DayFileFormat::None fetches
    // no day files, so none of its dates are rebuilt.
    return Profile(exchange).served && Profile(exchange).dayFile != DayFileFormat::None;
}

// Every date of the exchange whose import file is kept counts as completed.
void RebuildDates(Ledger& ledger, const std::string& dataRoot, Exchange exchange, Date today, RunLedger& run) {
    const std::string folder = DataFolderPath(dataRoot, exchange);
    std::vector<DateRecord> records;
    for (const auto& [date, file] : KeptImportFiles(folder)) {
        // A file dated after today is noted and left out, so the rebuilt ledger never marks a
        // future session completed; this does not fail the run.
        if (date > today) {
            run.notes.push_back("Ledger not rebuilt for " + std::string(Profile(exchange).token) + " " + DayText(date) +
                                ": its import file is dated after today");
            continue;
        }
        records.push_back({date, DateOutcome::Completed, "rebuilt from the kept import file", "", {}});
    }
    // With no kept file there is nothing to write and no note, and the exchange is passed over.
    if (records.empty()) return;
    // All dates go in one RecordDates call; its failure fails the run, but OpenRunLedger still
    // goes on to the next exchange.
    if (const auto written = ledger.RecordDates(exchange, records); !written) {
        run.notes.push_back("Ledger not rebuilt: " + written.error());
        run.failed = true;
        return;
    }
    // The range in the note runs from the first to the last record in the order KeptImportFiles
    // yields them.
    run.notes.push_back("Ledger rebuilt: " + std::string(Profile(exchange).token) + " " +
                        std::to_string(records.size()) + " dates completed, " + DayText(records.front().date) + " to " +
                        DayText(records.back().date) + ", by the import files kept in " + folder);
}

// The first day of the month of the earliest corporate-actions list kept in folder.
std::optional<Date> EarliestKeptList(const std::string& folder) {
    std::optional<Date> earliest;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(PathOf(folder), ec), end; !ec && it != end; it.increment(ec)) {
        // A name that ends in YYYY-MM.json and is the one CorporateActionsPath gives that month.
        const std::string name = TextOf(it->path().filename());
        // Twelve is the length of YYYY-MM.json, so a shorter name cannot hold a month. For a name
        // ending in YYYY-MM.json with MM 03, month holds YYYY-MM, y and m parse to the year and 3,
        // and first is the 1st of March of that year.
        if (name.size() < 12) continue;
        const std::string_view month = std::string_view(name).substr(name.size() - 12, 7);
        const auto y = ParseDigits(month.substr(0, 4)), m = ParseDigits(month.substr(5, 2));
        const auto first = y && m ? ValidDate(*y, *m, 1) : std::nullopt;
        // Comparing the whole path with CorporateActionsPath passes over any other file that
        // merely ends the same way. An unreadable folder sets ec, which ends the loop with what
        // was found so far, or none.
        if (first && TextOf(it->path()) == CorporateActionsPath(folder, *y, *m) && (!earliest || *first < *earliest))
            earliest = first;
    }
    return earliest;
}

// The adjustments of the actions kept in the exchange's data folder, every list up to its newest
// kept import file, as the exports that imported those files applied them.
void RebuildAdjustments(Ledger& ledger, const std::string& dataRoot, Exchange exchange, Date today, RunLedger& run) {
    const std::string folder = DataFolderPath(dataRoot, exchange);
    // newest ends as the last date not after today in the iteration order; with no such file, or
    // no kept list, nothing is rebuilt.
    std::optional<Date> newest;
    for (const auto& [date, file] : KeptImportFiles(folder))
        if (date <= today) newest = date;
    const auto earliest = EarliestKeptList(folder);
    if (!newest || !earliest) return;
    // One record per symbol and ex-date: a text listed twice counts once, different texts multiply.
    using Key = std::pair<std::string, Date>;
    std::map<Key, AdjustmentRecord> met;
    std::set<std::pair<Key, std::string>> texts;
    for (const CorporateAction& action : KeptActions(folder, *earliest, *newest)) {
        const Key key{action.symbol, action.exDate};
        // The set remembers each (symbol, ex-date, text), so a text repeated in two monthly lists
        // is folded only once. For example, texts with factors 2 and 5 for one symbol and ex-date
        // give 10, while the same factor-2 text listed twice gives 2.
        if (!texts.insert({key, action.subject}).second) continue;
        const SubjectReading reading = ReadSubject(action.subject);
        // A text that ReadSubject does not find adjusting stays remembered in texts but adds no
        // record.
        if (!reading.Adjusting()) continue;
        AdjustmentRecord& a = met[key];
        // A new map entry has an empty symbol. It is seeded with factor 1, so the first
        // multiplication leaves the reading's own factor, and it is marked Announced.
        if (a.symbol.empty()) a = {action.symbol, action.exDate, 1, "", "", AdjustmentReason::Announced};
        a.factor *= reading.factor;
        a.subject += (a.subject.empty() ? "" : " / ") + action.subject;
    }
    std::vector<AdjustmentRecord> records;
    for (auto& [key, a] : met) {
        // A product outside kMinFactor..kMaxFactor is noted, kept out of the ledger and fails the
        // run; the records within range are still written.
        if (a.factor >= kMinFactor && a.factor <= kMaxFactor) {
            records.push_back(std::move(a));
            continue;
        }
        run.notes.push_back("Adjustment not rebuilt: " + a.symbol + " " + DayText(a.exDate) + " (x" +
                            FormatFixed(a.factor, 4) + ", not within 1/1000..1000): " + a.subject);
        run.failed = true;
    }
    if (records.empty()) return;
    if (const auto written = ledger.RecordAdjustments(exchange, records); !written) {
        run.notes.push_back("Ledger not rebuilt: " + written.error());
        run.failed = true;
        return;
    }
    run.notes.push_back("Ledger rebuilt: " + std::string(Profile(exchange).token) + " " +
                        std::to_string(records.size()) + " adjustments applied up to " + DayText(*newest) +
                        ", by the corporate actions kept in " + folder);
}

}  // namespace

RunLedger OpenRunLedger(const std::string& dataRoot, Date today, bool adjustHistory) {
    RunLedger run;
    const std::string path = LedgerPath(dataRoot);
    // A ledger that opens is used as it is, and its own notes become the run's first lines.
    auto opened = Ledger::Open(path);
    if (opened) {
        run.ledger = std::move(*opened);
        run.notes = run.ledger->Notes();
        return run;
    }
    // Damage answers only for the cases a rebuild may replace. With no answer, the open failed for
    // another reason, so the file is left untouched and run.ledger stays empty.
    const auto damage = Ledger::Damage(path);
    if (!damage) {
        run.notes.push_back("Ledger not opened: " + opened.error());
        run.failed = true;
        return run;
    }
    run.notes.push_back("Ledger damaged: " + *damage);
    // The damaged file has to be moved away first, because Open on the same path then makes a new,
    // empty ledger there.
    const auto aside = SetLedgerAside(path, today);
    if (!aside) {
        run.notes.push_back("Ledger not set aside: " + aside.error());
        run.failed = true;
        return run;
    }
    run.notes.push_back("Ledger set aside as " + *aside + "; a new one is made");
    auto made = Ledger::Open(path);
    if (!made) {
        run.notes.push_back("Ledger not made: " + made.error());
        run.failed = true;
        return run;
    }
    run.ledger = std::move(*made);
    // Every exchange is rebuilt into the one new ledger, not only the exchange of this run,
    // because all of them share the file at LedgerPath.
    for (const Exchange exchange : kAllExchanges) {
        if (KeepsDates(exchange)) RebuildDates(*run.ledger, dataRoot, exchange, today, run);
        if (adjustHistory && Profile(exchange).corporateActions)
            RebuildAdjustments(*run.ledger, dataRoot, exchange, today, run);
    }
    return run;
}

CatchUpPlan PlanCatchUp(const Ledger* ledger, const std::string& dataFolder, Exchange exchange, Date today,
                        bool dayFiles, bool todayOnly) {
    CatchUpPlan plan;
    std::optional<Date> lastCompleted;
    // The ledger is read only for a day-file run that catches up. Otherwise lastCompleted stays
    // empty and CatchUpRange gives today to today.
    if (ledger && dayFiles && !todayOnly) {
        const auto last = ledger->LastCompleted(exchange, today);
        if (last) {
            plan.notes = last->notes;
            lastCompleted = last->date;
        } else {
            // Without the last completed date the run cannot know what it missed.
            plan.notes.push_back("Ledger not read: " + last.error());
            plan.incomplete = true;
        }
    }
    // For example, a last completed date three days back gives a range from two days back to
    // today. One more than a year back gives a range from the same day a year ago, and the days
    // before that become leftOut.
    const CatchUp range = CatchUpRange(lastCompleted, today, todayOnly);
    plan.from = range.from;
    plan.to = range.to;
    if (range.leftOut) {
        const auto [first, last] = *range.leftOut;
        // Only trading sessions by the kept lists count: a left-out span of weekends and holidays
        // alone leaves the plan complete.
        const auto sessions = SessionsByKeptLists(dataFolder, exchange, first, last, today);
        if (!sessions.empty()) {
            plan.notes.push_back("Not caught up, more than a year back: " + std::to_string(sessions.size()) +
                                 " sessions from " + DayText(sessions.front()) + " to " + DayText(sessions.back()) +
                                 "; fetch them with a Download range, or Fetch missing");
            plan.incomplete = true;
        }
    }
    return plan;
}

}  // namespace ledrovo
