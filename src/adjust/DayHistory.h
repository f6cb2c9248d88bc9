#pragma once
// What a run keeps of each equity day file it converts, and what it reads in it: the last close of
// each symbol and series with its ISIN; the renames of the exchange's list the file's symbols take
// part in (FollowRenames); and, with adjusted history (AdjustHistory), the exchange's previous close as
// the witness of the session's corporate actions. The converter hands the rows over as it reads the
// file; nothing is kept until the conversion succeeded; all of a day goes to the ledger at once, and
// what it decided is told as events.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adjust/CorporateActions.h"
#include "adjust/KeptCloses.h"
#include "adjust/PreviousCloseWitness.h"
#include "adjust/Renames.h"
#include "adjust/SymbolChanges.h"
#include "base/Exchanges.h"
#include "base/RunEvents.h"
#include "convert/ConvertIO.h"
#include "ledger/Ledger.h"

namespace ledrovo {

class DayHistory : public IDayRows {
public:
    struct Setup {
        Exchange exchange = Exchange::NSE;
        std::string dataFolder;
        bool witness = false;        // AdjustHistory: the previous close judged
        bool followRenames = false;  // FollowRenames (an exchange with a symbol-change list)
    };
    // The session before d by the exchange's calendar; none when it cannot be told.
    using PreviousSession = std::function<std::optional<Date>(Date d)>;

    DayHistory(Setup setup, Ledger& ledger, const RunEvents& events, PreviousSession previousSession);

    // Whether the exchange's day files give closes to keep (its equity files).
    static bool Keeps(Exchange exchange);
    // Whether the exchange has a list of symbol changes to follow.
    static bool FollowsRenames(Exchange exchange);

    // The rows of day's file follow; those of a day begun before and not converted are forgotten.
    // fileBytes, the size of the file when known, makes room for its rows at once.
    void Begin(Date day, std::uintmax_t fileBytes = 0);
    void Row(const DayRow& row) override;
    // The day's import file is in place: its rows are judged and kept. What cannot be kept is told.
    void Converted();

    // What the rows of the day begun decide, in memory, before anything is kept or told: the
    // witness's verdicts and lines, the renames met and the closes to keep (read from the rows, until
    // the next day begun). Converted judges and keeps; this alone lets the judging be measured.
    struct Judged {
        DayHistoryRecord record;
        std::vector<RunEvent> told;
    };
    Result<Judged> JudgeRows();

private:
    // A row of the day file. Its texts lie one after the other from at in a text kept with the rows:
    // symbol, series and ISIN (trimmed), close and previous close as the file writes them.
    struct Seen {
        std::uint32_t at = 0;
        std::uint32_t symbol = 0, series = 0, isin = 0, closeText = 0, previousClose = 0;  // sizes
        double close = 0;                                                                  // 0: not a price
        bool imported = false;
    };
    struct Texts {
        std::string_view symbol, series, isin, close, previousClose;
    };
    static Texts TextsOf(const std::string& text, const Seen& s);
    // The closes kept of one session, as rows by symbol and series (the later of two alike): a day's
    // rows in the same order find theirs a step each.
    struct SessionCloses {
        std::optional<Date> session;
        std::string text;
        std::vector<Seen> rows;
        std::size_t cursor = 0;
        const Seen* Find(std::string_view symbol, std::string_view series);
    };
    static SessionCloses ByName(Date session, std::string text, std::vector<Seen> rows);
    // The closes the ledger keeps of session, when those of the day converted last are not them.
    SessionCloses& ClosesOf(Date session);
    std::vector<Witnessed> Witnesses(Date day, Date previous);

    Result<> Load(Date day);
    Result<> FillFromImportFiles(Date before);
    const ListedActions& ActionsOf(Date day);
    Judged Judge(Date day);
    void KeepUnkept();

    Setup m_setup;
    Ledger& m_ledger;
    const RunEvents& m_events;
    PreviousSession m_previousSession;

    std::optional<Date> m_day;
    std::string m_text;
    std::vector<Seen> m_rows;
    std::vector<std::uint32_t> m_closeRows;  // the row of each close judged to keep
    SessionCloses m_before;                  // of the session before the day
    // The closes of the day converted last, until they go into m_closes.
    struct Unkept {
        Date day;
        std::string text;
        std::vector<Seen> rows;
    };
    std::optional<Unkept> m_unkept;

    bool m_loaded = false;
    std::string m_unloaded;  // why the ledger's part could not be had
    KeptCloses m_closes;
    std::vector<WitnessVerdict> m_open;  // contradicted, still looked for
    RenameKeys m_renames;
    std::optional<SymbolChangeIndex> m_changes;
    std::map<std::pair<int, int>, ListedActions> m_months;  // the actions of each month, once read
};

}  // namespace ledrovo
