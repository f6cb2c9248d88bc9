#pragma once
// The imports of an export beyond the kept day files. With adjusted history every day's import file
// goes in with the quotes of symbols that have an applied action after that day adjusted, and the
// actions of the export's dates that the ledger has not applied yet are applied: the symbol's quotes
// before the ex-date, from every kept import file, adjusted and imported over the raw ones, then
// recorded in the ledger. Which actions and from when is decided by the exchange's list and by the
// exchange's previous close (the witness's verdicts in the ledger). With renames followed, the old
// symbol's kept quotes of each rename met since the last export are imported under the new symbol.
// The kept files stay as they are; the adjusted ones are temporaries beside them.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "adjust/HistoryAdjuster.h"
#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/Result.h"
#include "base/RunEvents.h"
#include "ledger/Ledger.h"

namespace ledrovo {

// A subject longer than this is no text the exchange writes: it is reported and left out unread.
inline constexpr std::size_t kLongestSubject = 300;

class AdjustedImports {
public:
    // The actions applied before come from ledger, the actions of from..to from the lists kept in
    // dataFolder and the witness's verdicts. An action that adjusts nothing or cannot be read for
    // certain, whose text is too long, or whose factor (alone, or with the other texts of its symbol
    // and ex-date) is out of range, is reported (HistoryNotAdjusted) and left out; the rest of the list
    // is used; an action the exchange's previous close contradicted is left to the witness. adjust:
    // adjusted history at all; carryRenames: the renames followed are carried.
    AdjustedImports(Exchange exchange, const std::string& dataFolder, Date from, Date to, Ledger& ledger,
                    const RunEvents& events, bool adjust = true, bool carryRenames = false);
    ~AdjustedImports();
    AdjustedImports(const AdjustedImports&) = delete;
    AdjustedImports& operator=(const AdjustedImports&) = delete;

    // Whether the ledger gave the actions applied before and the renames; without them nothing may be
    // imported, as raw quotes would go over adjusted history.
    Result<> Ready() const { return m_unready.empty() ? Result<>() : Fail(m_unready); }

    // The file to import for day: its kept import file, or an adjusted copy. Fails when the copy
    // cannot be written.
    Result<std::string> DayFile(Date day, const std::string& keptFile);

    // The files to import after the days: the history of the actions applied now, then the quotes the
    // renames carry (none when there are none). Fails when one cannot be written.
    Result<std::vector<std::string>> HistoryFiles();

    // After those imports: records the actions as applied and the renames as carried, then reports each
    // (HistoryAdjusted, Renamed) and each symbol whose close still jumps across its ex-date
    // (HistoryCheck). Fails, with the ledger's reason, when the ledger refuses them.
    Result<> Applied();

private:
    struct Pending {
        std::string symbol;
        Date exDate{};
        double factor = 1;
        std::string subject;
        event::HistoryAdjusted::Basis basis = event::HistoryAdjusted::Basis::Announced;
        AdjustmentReason reason = AdjustmentReason::Announced;
        std::string why;
    };
    struct Carry {
        RenameRecord rename;
        std::vector<HistoryPart> parts;
    };
    using Key = std::pair<std::string, Date>;  // a symbol and an ex-date
    void PlanAdjustments(Date from, Date to);
    // What the previous close showed within from..to and nothing else took: an action from a later
    // session than listed, a split's or bonus's factor no list announced, a demerger's ratio.
    static void AddShown(const std::map<Key, WitnessVerdict>& verdicts, Date from, Date to,
                         const std::set<Key>& applied, std::map<Key, Pending>& met);
    void PlanRenames();
    std::string Temporary(const std::string& beside);

    Exchange m_exchange;
    std::string m_dataFolder;
    const ImportLayout& m_layout;
    Ledger& m_ledger;
    const RunEvents& m_events;
    PriceFactors m_factors;          // applied before and applied now
    std::vector<Pending> m_pending;  // applied now
    std::vector<CloseJump> m_jumps;
    std::map<std::string, std::vector<HistoryPart>> m_aliases;  // the renames carried before, by new symbol
    std::vector<Carry> m_carries;                               // the renames carried now
    std::map<std::string, long> m_carried;                      // quotes carried now, by new symbol
    std::string m_unready;                                      // why the ledger's part could not be had
    std::vector<std::filesystem::path> m_temporaries;
};

}  // namespace ledrovo
