#pragma once
// The imports of an NSE export with adjusted history. Every day's import file goes in with the
// quotes of symbols that have an applied action after that day adjusted, and the actions of the
// export's dates that the ledger has not applied yet are applied: the symbol's quotes before the
// ex-date, from every kept import file, adjusted and imported over the raw ones, then recorded in the
// ledger. The kept files stay as they are; the adjusted ones are temporaries beside them.
#include <filesystem>
#include <string>
#include <vector>

#include "adjust/HistoryAdjuster.h"
#include "base/Dates.h"
#include "base/RunSinks.h"
#include "ledger/Ledger.h"

namespace ledrovo {

class AdjustedImports {
public:
    // The actions applied before come from ledger, the actions of from..to from the lists kept in
    // dataFolder; lines on what is and is not adjusted go to log. Throws, with a line in log, when
    // the ledger cannot give the actions applied before.
    AdjustedImports(const std::string& dataFolder, Date from, Date to, Ledger& ledger, IRunLog& log);
    ~AdjustedImports();
    AdjustedImports(const AdjustedImports&) = delete;
    AdjustedImports& operator=(const AdjustedImports&) = delete;

    // The file to import for day: its kept import file, or an adjusted copy. Throws when the copy
    // cannot be written.
    std::string DayFile(Date day, const std::string& keptFile);

    // The history files to import after the days, one for the actions applied now (none when there
    // are none). Throws when it cannot be written.
    std::vector<std::string> HistoryFiles();

    // After those imports: records the actions as applied and logs them, with a line for each symbol
    // whose close still jumps across its ex-date. Throws when the ledger refuses them.
    void Applied();

private:
    struct Pending {
        std::string symbol;
        Date exDate{};
        double factor = 1;
        std::string subject;
    };
    std::string Temporary(const std::string& beside);

    std::string m_dataFolder;
    Ledger& m_ledger;
    IRunLog& m_log;
    PriceFactors m_factors;          // applied before and applied now
    std::vector<Pending> m_pending;  // applied now
    std::vector<CloseJump> m_jumps;
    std::vector<std::filesystem::path> m_temporaries;
};

// "2", "1.5", "0.1", "1.3333": a factor as the log shows it.
std::string FactorText(double factor);

}  // namespace ledrovo
