/*
 * Finds the renames a day file meets and the kept quotes each followed rename carries. Both
 * functions walk a change's chain of earlier names, starting from the change itself: RenamesMet
 * checks the ISIN of the first name with a kept close, and CarriedParts turns each name into a
 * part.
 */
#include "adjust/Renames.h"

namespace ledrovo {

std::vector<RenameRecord> RenamesMet(Date day, const std::vector<DaySymbol>& symbols, const SymbolChangeIndex& changes,
                                     const KeptCloses& closes, const RenameKeys& recorded) {
    std::vector<RenameRecord> met;
    std::set<std::string> asked;
    for (const DaySymbol& s : symbols) {
        // A symbol listed twice in the day is asked once, with the series and ISIN of its first
        // row.
        if (!asked.insert(s.symbol).second) continue;
        for (const SymbolChange* change : changes.To(s.symbol, day)) {
            if (recorded.contains({change->oldSymbol, change->newSymbol, change->date})) continue;
            std::vector<SymbolChange> chain{*change};
            for (SymbolChange& earlier : changes.ChainBefore(change->oldSymbol, change->date))
                chain.push_back(std::move(earlier));
            const SymbolChange* nearest = nullptr;
            for (const SymbolChange& c : chain)
                if (!nearest && closes.Has(c.oldSymbol)) nearest = &c;
            if (!nearest) continue;
            RenameRecord r{change->oldSymbol, change->newSymbol, change->date, s.isin};
            const std::string keptIsin = closes.IsinOf(nearest->oldSymbol, s.series);
            // The checks run in this order, so a missing kept ISIN is reported before a missing
            // day ISIN. When both ISINs are present and equal, the record keeps its starting
            // state.
            if (keptIsin.empty()) {
                r.state = RenameState::Refused;
                r.why = "no ISIN kept for " + nearest->oldSymbol;
            } else if (s.isin.empty()) {
                r.state = RenameState::Refused;
                r.why = "the day file gives no ISIN for " + s.symbol;
            } else if (keptIsin != s.isin) {
                r.state = RenameState::Refused;
                r.why = "ISIN differs";
            }
            met.push_back(std::move(r));
        }
    }
    return met;
}

std::vector<HistoryPart> CarriedParts(const RenameRecord& rename, const SymbolChangeIndex& changes,
                                      const KeptCloses& closes) {
    std::vector<HistoryPart> parts;
    std::vector<SymbolChange> chain{{rename.oldSymbol, rename.newSymbol, rename.date}};
    for (SymbolChange& earlier : changes.ChainBefore(rename.oldSymbol, rename.date))
        chain.push_back(std::move(earlier));
    std::vector<std::string> later{rename.newSymbol};
    for (const SymbolChange& c : chain) {
        const std::string isin = closes.IsinOf(c.oldSymbol, "");
        if (!isin.empty() && isin != rename.isin) break;  // another company's name before this one's
        // A name with no ISIN kept is still carried. Each name goes in front, so if ChainBefore(B,
        // d2) gives A→B, a rename B→C on d2 yields B until d2 with factors of B and C, and A until
        // its own date with factors of A, B and C, both written as C.
        later.insert(later.begin(), c.oldSymbol);
        parts.push_back({c.oldSymbol, c.date, rename.newSymbol, later, false});
    }
    return parts;
}

}  // namespace ledrovo
