#include "app/LedgerReport.h"

#include <ostream>
#include <set>

#include "app/Unattended.h"
#include "base/Exchanges.h"
#include "calendar/TradingCalendar.h"
#include "ledger/Ledger.h"

namespace ledrovo {

int RunLedgerReport(const LedgerCommand& command, const Services& services, std::ostream& out) {
    const Date today = services.today();
    const Date to = command.to.value_or(today);
    const Date from = command.from.value_or(today - std::chrono::days{kCatchUpDays});
    std::string why;
    const auto ledger = Ledger::Open(LedgerPath(services.folders.dataRoot), why);
    if (!ledger) {
        out << "Ledger not opened: " << why << "\n";
        return 2;
    }
    out << Profile(command.exchange).token << " ledger from " << FormatDate(from, "dd-mm-yyyy") << " to "
        << FormatDate(to, "dd-mm-yyyy") << "\n";
    std::set<Date> completed;
    for (const DateRecord& r : ledger->Dates(command.exchange, from, to)) {
        long rows = 0;
        for (const FileRecord& f : r.files) rows += f.rows;
        out << FormatDate(r.date, "dd-mm-yyyy") << "  " << OutcomeText(r.outcome) << "  " << rows << " rows"
            << (r.reason.empty() ? "" : "  " + r.reason) << "\n";
        if (r.outcome == DateOutcome::Completed) completed.insert(r.date);
    }
    // Sessions by the holiday lists kept in the data folder: nothing is asked of the exchange.
    TradingCalendar calendar(DataFolderPath(services.folders.dataRoot, command.exchange), command.exchange, today);
    std::string missing;
    for (Date d = from; d <= to && d <= today; d += std::chrono::days{1}) {
        if (!calendar.Classify(d).IsSession() || completed.contains(d)) continue;
        missing += (missing.empty() ? "" : ", ") + FormatDate(d, "dd-mm-yyyy");
    }
    out << (missing.empty() ? "No trading session missing" : "Trading sessions not completed: " + missing) << "\n";
    return missing.empty() ? 0 : 1;
}

}  // namespace ledrovo
