#pragma once
// What a run tells as it goes: events as values. The run emits them and never knows who listens;
// the console of an unattended run, the progress window, the log file and the ledger each observe
// the same events and show or keep what they need. Nothing an observer does can take back or
// rewrite what was told.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "base/Dates.h"
#include "base/WaitClock.h"

namespace ledrovo {

// A file fetched for a date, as the ledger keeps it.
struct FetchedFile {
    std::string address;
    std::uint64_t size = 0;
    std::string sha256;
    long rows = 0;                   // rows it gave the date's import file
    std::string source;              // where the address came from ("nse-equity 1"; "user" for the user's table)
    std::string etag, lastModified;  // the validators the server sent with it; empty when none
    std::string csvSha256;           // the SHA-256 of the CSV it held; empty when not known
    bool operator==(const FetchedFile&) const = default;
};

// Why a date failed, as far as the run can tell: whether trying later may help.
enum class DateFailure {
    None,
    NotPublished,  // 404, a page or an empty reply: the file may simply not be there yet
    Refused,       // the server refused the client (401, 403)
    Unreachable,   // no answer: the host, the connection, a reset or a time-out
    Stopped,       // the user stopped the run
    Broken,        // a file that came but was not the day's good file
};

namespace event {

// A date's work begins (again, after a wait): its line starts.
struct DateStarted {
    Date date{};
};
// A step of the date is done: the file unpacked, the conversion begun.
struct DateStage {
    enum class Stage { Extracted, Converting };
    Date date{};
    Stage stage = Stage::Extracted;
};
// Today's file is not there yet: the run waits until nextTry.
struct DateWaiting {
    Date date{};
    std::string reason;
    LocalTime nextTry{};
};
// A date's file came from a source.
struct FileFetched {
    Date date{};
    FetchedFile file;
    // What the sources asked before it said ("nse-equity 1: HTTP 404"); empty when the first one
    // asked served it.
    std::string after;
};
// The date's import file is written.
struct DateConverted {
    Date date{};
    long rows = 0;
};
// The date is done: its files are in place.
struct DateCompleted {
    Date date{};
    std::vector<FetchedFile> files;
};
// The date failed (failure Stopped: the user ended the run; nothing worth keeping).
struct DateFailed {
    Date date{};
    std::string reason;
    DateFailure failure = DateFailure::Broken;
};
// Today's file did not come by the deadline.
struct DateNotPublished {
    Date date{};
    std::string reason;  // "not published by 23:30"
};
// A completed date's file, asked for again, held other data: it was converted again, and changed
// quotes of its import file (added, changed or gone).
struct DateRepublished {
    Date date{};
    long changed = 0;
    std::vector<FetchedFile> files;
};
// A day with no file to fetch.
struct DateSkipped {
    enum class Why { Weekend, Holiday };
    Date date{};
    Why why = Why::Weekend;
};

// The index step begins over from..to.
struct IndexStepStarted {
    Date from{}, to{};
};
// A day's index file could not be had or read.
struct IndexFileFailed {
    Date date{};
    std::string file;    // its name
    std::string reason;  // ": why" or " not fetched: why", as the line shows it
};
// A ticked index's quotes were written under its alias.
struct IndexQuotesWritten {
    std::string alias;
};
// A ticked index was in none of the files read.
struct IndexQuotesMissing {
    std::string alias;
    std::string names;  // the names looked for: "a, b or c"
};

// Adjusted history: the corporate actions could not be had.
struct ActionsNotFetched {
    std::string reason;
};
// An action applied to a symbol's quotes before its ex-date.
struct HistoryAdjusted {
    // What decided it: the exchange's list alone (as ever), the list and the exchange's previous close
    // that shows it, the list without a previous close to tell (no witness), the previous close
    // showing it on a later session than listed (moved), or the previous close alone (a factor only a
    // split or bonus gives, or a demerger's ratio, which adjusts prices alone).
    enum class Basis { Announced, NoWitness, Moved, Witnessed, Demerger };
    std::string symbol;
    Date exDate{};
    double factor = 1;
    std::string subject;
    Basis basis = Basis::Announced;
};
// An action that adjusts nothing, and why.
struct HistoryNotAdjusted {
    std::string symbol;
    Date exDate{};
    std::string why;
    std::string subject;
};
// Something the user should look at (a close that still jumps across an ex-date, say).
struct HistoryCheck {
    std::string symbol;
    std::string text;  // the whole line
};

// A symbol change of the exchange followed: the old symbol's quotes imported under the new one.
struct Renamed {
    std::string oldSymbol, newSymbol;
    long quotes = 0;
};
// A symbol change of the exchange not followed, and why.
struct RenameNotFollowed {
    std::string oldSymbol, newSymbol;
    std::string why;
};

// The export imports a file into the charting database.
struct ExportProgress {
    std::string file;
    int done = 0, total = 0;
};

// A line of its own about the run ("Ledger not written: ...").
struct Note {
    std::string text;
};
// The run is over; closingLine: it ended as it should (not stopped).
struct RunFinished {
    bool closingLine = true;
};

}  // namespace event

using RunEvent =
    std::variant<event::DateStarted, event::DateStage, event::DateWaiting, event::FileFetched, event::DateConverted,
                 event::DateCompleted, event::DateFailed, event::DateNotPublished, event::DateRepublished,
                 event::DateSkipped, event::IndexStepStarted, event::IndexFileFailed, event::IndexQuotesWritten,
                 event::IndexQuotesMissing, event::ActionsNotFetched, event::HistoryAdjusted, event::HistoryNotAdjusted,
                 event::HistoryCheck, event::Renamed, event::RenameNotFollowed, event::ExportProgress, event::Note,
                 event::RunFinished>;

// Whoever listens to a run.
class IRunObserver {
public:
    virtual ~IRunObserver() = default;
    virtual void OnEvent(const RunEvent& event) = 0;
};

// Where a run tells its events: every observer hears each one, in the order they subscribed. The
// only thing a run can do with it is tell.
class RunEvents {
public:
    RunEvents() = default;
    RunEvents(std::initializer_list<IRunObserver*> observers) {
        for (IRunObserver* o : observers) Subscribe(o);
    }
    void Subscribe(IRunObserver* observer) {
        if (observer) m_observers.push_back(observer);
    }
    void Emit(const RunEvent& event) const {
        for (IRunObserver* o : m_observers) o->OnEvent(event);
    }

private:
    std::vector<IRunObserver*> m_observers;
};

}  // namespace ledrovo
