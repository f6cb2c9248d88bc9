#pragma once
// The imports of an export with adjusted history. Every day's import file goes in with the quotes of
// symbols that have an applied action after that day adjusted, and the actions of the export's dates
// that the ledger has not applied yet are applied: the symbol's quotes before the ex-date, from every
// kept import file, adjusted and imported over the raw ones, then recorded in the ledger. The kept
// files stay as they are; the adjusted ones are temporaries beside them.
#include <filesystem>
#include <string>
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
    // dataFolder. An action that adjusts nothing or cannot be read for certain, whose text is too
    // long, or whose factor (alone, or with the other texts of its symbol and ex-date) is out of
    // range, is reported (HistoryNotAdjusted) and left out; the rest of the list is used.
    AdjustedImports(Exchange exchange, const std::string& dataFolder, Date from, Date to, Ledger& ledger,
                    const RunEvents& events);
    ~AdjustedImports();
    AdjustedImports(const AdjustedImports&) = delete;
    AdjustedImports& operator=(const AdjustedImports&) = delete;

    // Whether the ledger gave the actions applied before; without them nothing may be imported, as
    // raw quotes would go over adjusted history.
    Result<> Ready() const { return m_unready.empty() ? Result<>() : Fail(m_unready); }

    // The file to import for day: its kept import file, or an adjusted copy. Fails when the copy
    // cannot be written.
    Result<std::string> DayFile(Date day, const std::string& keptFile);

    // The history files to import after the days, one for the actions applied now (none when there
    // are none). Fails when it cannot be written.
    Result<std::vector<std::string>> HistoryFiles();

    // After those imports: records the actions as applied, then reports each (HistoryAdjusted) and
    // each symbol whose close still jumps across its ex-date (HistoryCheck). Fails, with the ledger's
    // reason, when the ledger refuses them.
    Result<> Applied();

private:
    struct Pending {
        std::string symbol;
        Date exDate{};
        double factor = 1;
        std::string subject;
    };
    std::string Temporary(const std::string& beside);

    Exchange m_exchange;
    std::string m_dataFolder;
    Ledger& m_ledger;
    const RunEvents& m_events;
    PriceFactors m_factors;          // applied before and applied now
    std::vector<Pending> m_pending;  // applied now
    std::vector<CloseJump> m_jumps;
    std::string m_unready;  // why the actions applied before could not be had
    std::vector<std::filesystem::path> m_temporaries;
};

}  // namespace ledrovo
