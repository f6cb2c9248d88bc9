#pragma once
// The ledger of sessions: for every exchange and date a run handled, what came of it and when, and
// for each file of a completed date the source that served it, its address, size, SHA-256 and the
// rows it gave the import file; and the adjustments applied to the history. One SQLite database,
// ledger.db, beside the data folders; readable with the sqlite3 shell (version 1, PRAGMA
// user_version):
//
//   dates(exchange TEXT, date TEXT /* YYYY-MM-DD */, outcome TEXT, reason TEXT, recorded TEXT,
//         PRIMARY KEY (exchange, date))
//   files(exchange TEXT, date TEXT, address TEXT, size INTEGER, sha256 TEXT, rows INTEGER, source TEXT,
//         PRIMARY KEY (exchange, date, address))
//   adjustments(exchange TEXT, symbol TEXT, exdate TEXT, factor REAL, subject TEXT, applied TEXT,
//         reason TEXT, PRIMARY KEY (exchange, symbol, exdate))
//   set_aside(tbl TEXT, row TEXT /* JSON */, why TEXT, version INTEGER, at TEXT)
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
#include <cstdint>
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
    long rows = 0;       // rows this file gave the date's import file
    std::string source;  // the source that served it ("nse-equity 1"); empty when not known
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

// A split, bonus or consolidation applied to a symbol's quotes before its ex-date.
struct AdjustmentRecord {
    std::string symbol;
    Date exDate{};
    double factor = 1;    // prices before the ex-date divided by it, volumes multiplied
    std::string subject;  // the exchange's text
    std::string applied;  // when, local time (set by the ledger)
    AdjustmentReason reason = AdjustmentReason::Announced;
    bool operator==(const AdjustmentRecord&) const = default;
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

private:
    Ledger(sqlite3* db, std::string path, std::vector<std::string> notes)
        : m_db(db), m_path(std::move(path)), m_notes(std::move(notes)) {}
    // Runs write in one immediate transaction, committed when it succeeds and taken back otherwise;
    // the failure names the ledger.
    template <class Work>
    Result<> InTransaction(Work&& write);
    // The failure of a statement, naming the ledger.
    Unexpected<std::string> Failed(const std::string& why) const;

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
