#pragma once
// The exchange's list of symbol changes (NSE equity): one rename a row, kept in the NSE data folder
// and asked for again at most once a day.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/Dates.h"
#include "base/Result.h"
#include "sources/SourceTable.h"
#include "transfer/FileTransfer.h"

namespace ledrovo {

struct SymbolChange {
    std::string oldSymbol, newSymbol;
    Date date{};  // the first day under the new symbol
    bool operator==(const SymbolChange&) const = default;
};

// The list as the exchange publishes it: rows of company name, old symbol, new symbol and date
// ("10-DEC-2026", the month in any letter case), with no header or with one of the two headers seen
// ("Company Name,Previous Symbol,New Symbol,Date" and
// "SM_NAME,SM_KEY_SYMBOL,SM_NEW_SYMBOL,SM_APPLICABLE_FROM"). A company name may be quoted and hold
// commas. A row without two symbols and a date is passed over. Fails when no row is a rename (a page
// of the site, an empty reply).
Result<std::vector<SymbolChange>> ReadSymbolChanges(std::string_view text);

// <dataFolder>/symbolchange.csv
std::string SymbolChangesPath(const std::string& dataFolder);

// The list kept in dataFolder; empty when none is kept or it cannot be read.
std::vector<SymbolChange> KeptSymbolChanges(const std::string& dataFolder);

// Keeps the list in dataFolder fresh: a list written today (or later, by a clock set wrong) is kept as
// it is; otherwise it is asked of sources in turn, and the first reply that is a list replaces it.
// Fails, with why, when no list could be had (a list kept before stays).
Result<> FetchSymbolChanges(IFileTransfer& transfer, const std::vector<Source>& sources, const std::string& dataFolder,
                            Date today);

// The renames of a list by their new symbol, for the questions a day file asks.
class SymbolChangeIndex {
public:
    explicit SymbolChangeIndex(std::vector<SymbolChange> changes);
    // The changes to symbol dated up to day, the latest first.
    std::vector<const SymbolChange*> To(std::string_view symbol, Date day) const;
    // The symbols before symbol, nearest first, each with the date it changed to the next: the chain
    // A -> B -> C asked at C on or after B's change gives B (then A).
    std::vector<SymbolChange> ChainBefore(std::string_view symbol, Date until) const;
    bool Empty() const { return m_changes.empty(); }
    // Whether some change of the list leads to symbol.
    bool IsNewSymbol(std::string_view symbol) const { return m_newSymbols.contains(symbol); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<SymbolChange> m_changes;  // by new symbol, then latest first
    std::unordered_set<std::string, Hash, std::equal_to<>> m_newSymbols;
};

}  // namespace ledrovo
