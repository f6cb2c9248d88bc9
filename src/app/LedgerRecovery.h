#pragma once
// The ledger as an unattended run starts with it, and the dates the run covers. A ledger that can no
// longer be read is neither trusted nor overwritten: it is set aside, and a new one is rebuilt from
// what the data folders keep, so that the catch-up and the adjusted history go on where they were.
// Every step is a line for the run's log.
#include <memory>
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "ledger/Ledger.h"

namespace ledrovo {

struct RunLedger {
    std::unique_ptr<Ledger> ledger;  // none when it could neither be opened nor rebuilt
    std::vector<std::string> notes;  // what was found and done, as log lines in order
    bool failed = false;             // something could not be recovered: the run fails
};

// Opens the ledger beside the data folders of dataRoot; an older one is brought to this version.
// A damaged one (Ledger::Damage: no file, no database, a damaged database) is set aside as
// ledger.db.damaged-<yyyymmdd> and a new one made, in which every date whose import file
// (<DataFolder>/YYYYMMDD.txt) is kept counts as completed; with adjustHistory, the adjustments are
// rebuilt from the corporate-actions lists kept in the data folders of the exchanges that have them,
// those dated up to the newest kept import file: one per symbol and ex-date, the factors of
// different texts multiplied. A ledger that cannot be had for another reason (a newer version,
// locked, unreadable) is left as it is.
RunLedger OpenRunLedger(const std::string& dataRoot, Date today, bool adjustHistory);

// What an unattended run of exchange covers.
struct CatchUpPlan {
    Date from{}, to{};
    std::vector<std::string> notes;  // rows of the ledger passed over, sessions left out, as log lines
    bool incomplete = false;         // a session the run should cover is left out: the run fails
};

// From the day after the last completed date in ledger (CatchUpRange) to today when the run fetches
// day files (dayFiles) and not todayOnly; otherwise, or without a ledger, today. The sessions left
// out, more than a year back, are named with how to fetch them.
CatchUpPlan PlanCatchUp(const Ledger* ledger, const std::string& dataFolder, Exchange exchange, Date today,
                        bool dayFiles, bool todayOnly);

}  // namespace ledrovo
