#pragma once
// The ledger of sessions: for every exchange and date a run handled, what came of it and when, and
// for each file of a completed date the source that served it, its address, size, SHA-256 and the
// rows it gave the import file; and the adjustments applied to the history. One SQLite database,
// ledger.db, beside the data folders; readable with the sqlite3 shell (version 3, PRAGMA
// user_version):
//
//   dates(exchange TEXT, date TEXT /* YYYY-MM-DD */, outcome TEXT, reason TEXT, recorded TEXT,
//         PRIMARY KEY (exchange, date))
//   files(exchange TEXT, date TEXT, address TEXT, size INTEGER, sha256 TEXT, rows INTEGER, source TEXT,
//         etag TEXT, last_modified TEXT, csv_sha256 TEXT, PRIMARY KEY (exchange, date, address))
//   adjustments(exchange TEXT, symbol TEXT, exdate TEXT, factor REAL, subject TEXT, applied TEXT,
//         reason TEXT, why TEXT, PRIMARY KEY (exchange, symbol, exdate))
//   closes(exchange TEXT PRIMARY KEY, lines TEXT /* "symbol\tseries\tclose\tsession\tisin" a line */)
//   verdicts(exchange TEXT, symbol TEXT, exdate TEXT, kind TEXT, factor REAL, subject TEXT, session TEXT,
//         looks INTEGER, recorded TEXT, PRIMARY KEY (exchange, symbol, exdate))
//   renames(exchange TEXT, old TEXT, new TEXT, date TEXT, isin TEXT, state TEXT, why TEXT, quotes INTEGER,
//         recorded TEXT, PRIMARY KEY (exchange, old, new, date))
//   set_aside(tbl TEXT, row TEXT /* JSON */, why TEXT, version INTEGER, at TEXT)
//
// files keeps, besides the fetched file's own digest, the validators the server sent with it (ETag,
// Last-Modified) and the SHA-256 of the CSV it held, so that a file fetched again is known to be the
// same data whatever archive it came in. closes keeps the last close of each symbol and series of
// the exchange's day files (the ISIN with it), as the previous close the exchange prints next day is
// compared with it; verdicts keeps what that comparison decided of each symbol and ex-date until an
// export applies it; renames keeps the symbol changes met, followed or not.
//
// outcome is "completed", "failed", "holiday", "weekend" or "not published"; recorded is the local
// time of the record. CHECK constraints refuse a date that is no real day, an unknown outcome, a
// negative size or row count, and a factor outside 1/1000..1000. A date is written in one
// transaction once its files are in place, so a run ended part-way leaves only dates that really
// completed. A completed date is replaced only by another completion: a later attempt that fails
// leaves its import file, and its row, as they were. An adjustment (a split or bonus applied to the
// history in the charting database) is written once it is applied, and is applied once.
//
// A ledger of an older version is brought to this one when it is opened, in one transaction that
// keeps every row: a row the new constraints refuse goes to set_aside with why. A ledger of a newer
// version is refused and left as it is.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/Result.h"

struct sqlite3;

namespace ledrovo {

enum class DateOutcome {
    Completed,     // fetched and converted
    Failed,        // see the reason
    Holiday,       // a listed trading holiday: nothing to fetch
    Weekend,       // Saturday or Sunday without a session, not asked for
    NotPublished,  // the exchange did not publish the day's file in time
};
std::string_view OutcomeText(DateOutcome outcome);
std::optional<DateOutcome> OutcomeFromText(std::string_view text);

struct FileRecord {
    std::string address;
    std::uint64_t size = 0;
    std::string sha256;
    long rows = 0;                   // rows this file gave the date's import file
    std::string source;              // the source that served it ("nse-equity 1"); empty when not known
    std::string etag, lastModified;  // the server's validators of the reply; empty when it sent none
    std::string csvSha256;           // the SHA-256 of the CSV the file held; empty when not known
    bool operator==(const FileRecord&) const = default;
};

struct DateRecord {
    Date date{};
    DateOutcome outcome = DateOutcome::Completed;
    std::string reason;    // why a date failed
    std::string recorded;  // when, local time "YYYY-MM-DD HH:MM:SS" (set by the ledger)
    std::vector<FileRecord> files;
};

// Why an adjustment is in the ledger.
enum class AdjustmentReason {
    Announced,  // the exchange's list of corporate actions
    Witnessed,  // the previous close the exchange gives on the ex-date
    Demerger,   // a demerger's share of the price
    Dropped,    // looked at and left out: recorded so that it is not asked again
};
std::string_view AdjustmentReasonText(AdjustmentReason reason);
std::optional<AdjustmentReason> AdjustmentReasonFromText(std::string_view text);

// A split, bonus or consolidation applied to a symbol's quotes before its ex-date (a demerger: its
// prices alone), or one left out for good (Dropped).
struct AdjustmentRecord {
    std::string symbol;
    Date exDate{};
    double factor = 1;    // prices before the ex-date divided by it, volumes multiplied
    std::string subject;  // the exchange's text
    std::string applied;  // when, local time (set by the ledger)
    AdjustmentReason reason = AdjustmentReason::Announced;
    std::string why;  // what decided it beyond the text: an ex-date moved, why it was dropped
    bool operator==(const AdjustmentRecord&) const = default;
    // Whether the adjustment changes the quotes at all, and their volume.
    bool Applies() const { return reason != AdjustmentReason::Dropped; }
    bool AdjustsVolume() const { return reason != AdjustmentReason::Demerger; }
};

// The last close of a symbol and series in the exchange's day files.
struct KeptClose {
    std::string symbol, series;  // series empty: filled from an import file, which does not say it
    double close = 0;
    Date session{};
    std::string isin;  // empty when not known
    bool operator==(const KeptClose&) const = default;
};

// What the exchange's previous close decided of a symbol's ex-date, kept until an export applies it.
enum class VerdictKind {
    Confirmed,     // an announced action the previous close shows: applied as announced
    Contradicted,  // an announced action the previous close does not show: looked for on later sessions
    Moved,         // a contradicted action shown on a later session: applied from that session
    Witnessed,     // no action listed, a split's or bonus's factor shown: applied by it
    Demerger,      // a demerger or scheme of arrangement: prices adjusted by the ratio shown
    Dropped,       // a contradicted action not shown within its sessions: never applied
};
std::string_view VerdictKindText(VerdictKind kind);
std::optional<VerdictKind> VerdictKindFromText(std::string_view text);

struct WitnessVerdict {
    std::string symbol;
    Date exDate{};  // the announced ex-date, or the session the ratio was shown on
    VerdictKind kind = VerdictKind::Confirmed;
    double factor = 1;     // the announced factor, or the one shown
    std::string subject;   // the exchange's text; empty when none was listed
    Date session{};        // the session the factor applies from (differs from exDate when Moved)
    int looks = 0;         // the later sessions looked at (Contradicted)
    std::string recorded;  // when, local time (set by the ledger)
    bool operator==(const WitnessVerdict&) const = default;
};

// A symbol change of the exchange's list as met in a day file.
enum class RenameState {
    Pending,  // followed: the old symbol's quotes go under the new one at the next export
    Carried,  // followed, and the quotes carried
    Refused,  // not followed (why says why)
};
std::string_view RenameStateText(RenameState state);
std::optional<RenameState> RenameStateFromText(std::string_view text);

struct RenameRecord {
    std::string oldSymbol, newSymbol;
    Date date{};       // the list's date of the change
    std::string isin;  // the new symbol's
    RenameState state = RenameState::Pending;
    std::string why;       // why it was not followed
    long quotes = 0;       // the quotes carried
    std::string recorded;  // when, local time (set by the ledger)
    bool operator==(const RenameRecord&) const = default;
};

// A close as it lies in the text of a day file, kept without a string made for it.
struct CloseText {
    std::string_view symbol, series;
    double close = 0;
    Date session{};
    std::string_view isin;
};
// Closes read one by one where they lie: the texts they view must outlive them.
struct CloseTexts {
    std::size_t count = 0;
    std::function<CloseText(std::size_t i)> at;
};

// What a converted day file leaves in the ledger, written together.
struct DayHistoryRecord {
    std::vector<KeptClose> closes;
    CloseTexts closeTexts;                  // written after closes, alike
    std::vector<WitnessVerdict> verdicts;   // new or changed
    std::vector<AdjustmentRecord> dropped;  // actions dropped for good
    std::vector<RenameRecord> renames;      // new ones
};

// The factors an adjustment may have: a consolidation of 1000 shares into one, or the other way.
inline constexpr double kMinFactor = 0.001, kMaxFactor = 1000;

// Where a run records what came of each date.
class ILedger {
public:
    virtual ~ILedger() = default;
    virtual Result<> Record(Exchange exchange, const DateRecord& record) = 0;
};

// <dataRoot>/ledger.db
std::string LedgerPath(const std::string& dataRoot);

class Ledger : public ILedger {
public:
    // The version of the ledger this program reads and writes.
    static int Version();

    // Opens the ledger at path, made when missing and brought to this version when older. Fails,
    // with the path and why, when the file is no ledger or a damaged one, is of a newer version (left
    // as it is), or cannot be read or brought to this version (left as it was).
    static Result<std::unique_ptr<Ledger>> Open(const std::string& path);
    // Why the file at path can never serve as a ledger: it is no file (a directory, a link to nothing
    // or to a device), no SQLite database, or a damaged one. None for a missing file, a good one, and
    // one that merely cannot be had now (locked, unreadable) or is of a newer version.
    static std::optional<std::string> Damage(const std::string& path);

    ~Ledger() override;
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    const std::string& Path() const { return m_path; }
    // What opening did worth a line in the log: the version it was brought from, rows set aside.
    const std::vector<std::string>& Notes() const { return m_notes; }

    Result<> Record(Exchange exchange, const DateRecord& record) override;
    // Records dates all at once, or none of them.
    Result<> RecordDates(Exchange exchange, const std::vector<DateRecord>& records);

    struct LastCompletion {
        std::optional<Date> date;        // none when no date up to today is completed
        std::vector<std::string> notes;  // the rows passed over: not dates, or dates after today
    };
    // The latest completed date of the exchange up to today; a completed date after today is not
    // believed, and a row that holds no date is passed over (both named in notes).
    Result<LastCompletion> LastCompleted(Exchange exchange, Date today) const;
    // The dates of the exchange from..to, in order, with their files.
    Result<std::vector<DateRecord>> Dates(Exchange exchange, Date from, Date to) const;

    // Records adjustments as applied, all or none; one applied before stays as it was. A factor that
    // is no finite number within kMinFactor..kMaxFactor is refused before anything is written.
    Result<> RecordAdjustments(Exchange exchange, const std::vector<AdjustmentRecord>& applied);
    // Every adjustment applied to the exchange's quotes, by ex-date. A row that cannot be read fails
    // the whole answer: an adjustment passed over would be applied a second time.
    Result<std::vector<AdjustmentRecord>> Adjustments(Exchange exchange) const;

    // The last closes kept of the exchange's day files.
    Result<std::vector<KeptClose>> Closes(Exchange exchange) const;
    // Keeps each close unless a later session's is kept for its symbol and series; an ISIN kept stays
    // when the close gives none. A close that is no positive finite number is refused.
    Result<> KeepCloses(Exchange exchange, const std::vector<KeptClose>& closes);
    // The witness's verdicts, by ex-date.
    Result<std::vector<WitnessVerdict>> Verdicts(Exchange exchange) const;
    // The renames met, by date.
    Result<std::vector<RenameRecord>> Renames(Exchange exchange) const;
    // A rename's new state (and quotes carried), or a rename met for the first time.
    Result<> RecordRename(Exchange exchange, const RenameRecord& rename);
    // A converted day's closes, verdicts, dropped actions and renames, all or none.
    Result<> RecordDayHistory(Exchange exchange, const DayHistoryRecord& day);

private:
    Ledger(sqlite3* db, std::string path, std::vector<std::string> notes)
        : m_db(db), m_path(std::move(path)), m_notes(std::move(notes)) {}
    // Runs write in one immediate transaction, committed when it succeeds and taken back otherwise;
    // the failure names the ledger.
    template <class Work>
    Result<> InTransaction(Work&& write);
    // The failure of a statement, naming the ledger.
    Unexpected<std::string> Failed(const std::string& why) const;
    // The writes of one kind, inside a transaction.
    Result<> InsertAdjustments(const std::string& ex, const std::vector<AdjustmentRecord>& applied,
                               const std::string& when);
    Result<> InsertCloses(const std::string& ex, const std::vector<const CloseTexts*>& closes);
    // The lines of the exchange's closes; empty when none are kept.
    Result<std::string> CloseLinesOf(const std::string& ex) const;
    Result<> InsertRenames(const std::string& ex, const std::vector<RenameRecord>& renames, const std::string& when);

    sqlite3* m_db;
    std::string m_path;
    std::vector<std::string> m_notes;
};

// Sets the file at path aside as <path>.damaged-<yyyymmdd> (-2, -3 ... when that is taken), with the
// write-ahead log and shared-memory files SQLite keeps beside it, so that a new ledger can be made in
// its place: nothing is deleted. A directory or a link is moved the same way. The new name, or why
// it could not be moved.
Result<std::string> SetLedgerAside(const std::string& path, Date today);

}  // namespace ledrovo
