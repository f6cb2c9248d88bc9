#pragma once
// The exchange's symbol changes followed: a day file that carries the new symbol of a change of the
// list, with the ISIN kept for the old one, brings the old symbol's kept quotes under the new one.
// A rename is confirmed by ISIN, as a new listing under an old name has another.
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "adjust/HistoryAdjuster.h"
#include "adjust/KeptCloses.h"
#include "adjust/SymbolChanges.h"
#include "ledger/Ledger.h"

namespace ledrovo {

// A symbol of a day file as a rename asks about it.
struct DaySymbol {
    std::string symbol, series, isin;
};

// The renames recorded before, by old symbol, new symbol and date.
using RenameKeys = std::set<std::tuple<std::string, std::string, Date>>;

// The changes of the list to the day's symbols dated up to day and not recorded before: followed
// (Pending) when the nearest earlier name with a kept close has the ISIN the day file gives the new
// symbol; refused (with why) when it has another or none. A change none of whose earlier names has a
// kept close carries nothing and is not met.
std::vector<RenameRecord> RenamesMet(Date day, const std::vector<DaySymbol>& symbols, const SymbolChangeIndex& changes,
                                     const KeptCloses& closes, const RenameKeys& recorded);

// The kept quotes a followed rename brings under its new symbol: the old symbol's before the change,
// and those of each earlier name of the list before its own change, up to a name kept with another
// ISIN. Each is adjusted by its own factors and those of every later name.
std::vector<HistoryPart> CarriedParts(const RenameRecord& rename, const SymbolChangeIndex& changes,
                                      const KeptCloses& closes);

}  // namespace ledrovo
