#pragma once
// ledrovo LEDGER <NSE|BSE|F&O> [dd-mm-yyyy dd-mm-yyyy]: what the ledger holds of an exchange's dates,
// and the trading sessions that have no completed date. Nothing is fetched and no window is shown.
#include <iosfwd>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "services/Services.h"

namespace ledrovo {

// Prints the report to out; 0 when no session is missing, 1 when one is, 2 when the ledger cannot be
// opened or read (the file named).
int RunLedgerReport(const LedgerCommand& command, const Services& services, std::ostream& out);

// The trading sessions of the exchange from..to by the weekend rule, the announced sessions and the
// holiday lists kept in its data folder: nothing is asked of the exchange.
std::vector<Date> SessionsByKeptLists(const std::string& dataFolder, Exchange exchange, Date from, Date to, Date today);

}  // namespace ledrovo
