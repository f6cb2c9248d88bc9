/*
 * Prints the LEDGER report for one exchange from the ledger alone. It lists each recorded date
 * with its outcome, row total and sources, then the adjustments and renames dated within the
 * range, then the sessions of the range that no completed date covers. SessionsByKeptLists
 * supplies those sessions through TradingCalendar, without asking the exchange. The return value
 * gives the caller 0, 1 or 2.
 */
#include "app/LedgerReport.h"

#include <ostream>
#include <set>

#include "base/Exchanges.h"
#include "base/RunLogLines.h"
#include "calendar/TradingCalendar.h"
#include "ledger/Ledger.h"

namespace ledrovo {
namespace {
// How far back the report looks when no dates are given.
constexpr int kReportDays = 31;
}  // namespace

std::vector<Date> SessionsByKeptLists(const std::string& dataFolder, Exchange exchange, Date from, Date to,
                                      Date today) {
    TradingCalendar calendar(dataFolder, exchange, today);
    std::vector<Date> sessions;
    // Both ends are included, and a from after to gives no sessions.
    for (Date d = from; d <= to; d += std::chrono::days{1})
        if (calendar.Classify(d).IsSession()) sessions.push_back(d);
    return sessions;
}

int RunLedgerReport(const LedgerCommand& command, const Services& services, std::ostream& out) {
    const Date today = services.today();
    const Date to = command.to.value_or(today);
    // With no dates given, the range runs from 31 days before today through today, which is 32
    // days. A given to with no from still counts back from today, not from to.
    const Date from = command.from.value_or(today - std::chrono::days{kReportDays});
    const auto ledger = Ledger::Open(LedgerPath(services.folders.dataRoot));
    if (!ledger) {
        out << "Ledger not opened: " << ledger.error() << "\n";
        return 2;
    }
    // A ledger that cannot be read says so: it never passes for one that holds nothing.
    const auto dates = (*ledger)->Dates(command.exchange, from, to);
    if (!dates) {
        out << "Ledger not read: " << dates.error() << "\n";
        return 2;
    }
    out << Profile(command.exchange).token << " ledger from " << FormatDate(from, "dd-mm-yyyy") << " to "
        << FormatDate(to, "dd-mm-yyyy") << "\n";
    std::set<Date> completed;
    for (const DateRecord& r : *dates) {
        // rows sums the rows of every file of the date, so a date with files of 100 and 20 rows
        // prints 120 rows.
        long rows = 0;
        std::string sources;  // the sources that served its files, where the ledger knows them
        for (const FileRecord& f : r.files) {
            rows += f.rows;
            if (!f.source.empty()) sources += (sources.empty() ? "  from " : ", ") + f.source;
        }
        out << FormatDate(r.date, "dd-mm-yyyy") << "  " << OutcomeText(r.outcome) << "  " << rows << " rows"
            << (r.reason.empty() ? "" : "  " + r.reason) << sources << "\n";
        // Only Completed dates cover a session; a date recorded with any other outcome still
        // counts as missing below.
        if (r.outcome == DateOutcome::Completed) completed.insert(r.date);
    }
    // What was done to the history in the range, with what decided it.
    const auto adjustments = (*ledger)->Adjustments(command.exchange);
    const auto renames = (*ledger)->Renames(command.exchange);
    // Both lists are read before either is printed, so a read failure prints no partial history.
    // When both fail, the adjustments' error is shown.
    if (!adjustments || !renames) {
        out << "Ledger not read: " << (adjustments ? renames.error() : adjustments.error()) << "\n";
        return 2;
    }
    for (const AdjustmentRecord& a : *adjustments) {
        if (a.exDate < from || a.exDate > to) continue;
        out << "Adjusted " << a.symbol << " before " << FormatDate(a.exDate, "dd-mm-yyyy") << "  x"
            << FactorText(a.factor) << "  " << AdjustmentReasonText(a.reason)
            << (a.subject.empty() ? "" : "  " + a.subject) << (a.why.empty() ? "" : "  (" + a.why + ")") << "\n";
    }
    for (const RenameRecord& r : *renames) {
        if (r.date < from || r.date > to) continue;
        out << "Renamed " << r.oldSymbol << " to " << r.newSymbol << " on " << FormatDate(r.date, "dd-mm-yyyy") << "  ";
        // A rename that is neither refused nor carried is reported as followed and waiting for the
        // next export.
        if (r.state == RenameState::Refused)
            out << "not followed: " << r.why;
        else if (r.state == RenameState::Carried)
            out << r.quotes << " quotes carried";
        else
            out << "followed, carried at the next export";
        out << "\n";
    }
    std::string missing;
    // The end is capped at today, so sessions still to come in a range reaching past today are
    // never reported missing.
    for (const Date d : SessionsByKeptLists(DataFolderPath(services.folders.dataRoot, command.exchange),
                                            command.exchange, from, std::min(to, today), today)) {
        if (completed.contains(d)) continue;
        missing += (missing.empty() ? "" : ", ") + FormatDate(d, "dd-mm-yyyy");
    }
    out << (missing.empty() ? "No trading session missing" : "Trading sessions not completed: " + missing) << "\n";
    // A single missing session gives exit 1, even when everything else was read.
    return missing.empty() ? 0 : 1;
}

}  // namespace ledrovo
