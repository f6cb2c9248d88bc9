#pragma once
// ledrovo LEDGER <NSE|BSE|F&O> [dd-mm-yyyy dd-mm-yyyy]: what the ledger holds of an exchange's dates,
// and the trading sessions that have no completed date. Nothing is fetched and no window is shown.
#include <iosfwd>

#include "app/CommandLine.h"
#include "base/Services.h"

namespace ledrovo {

// Prints the report to out; 0 when no session is missing, 1 when one is, 2 when the ledger cannot be
// read.
int RunLedgerReport(const LedgerCommand& command, const Services& services, std::ostream& out);

}  // namespace ledrovo
