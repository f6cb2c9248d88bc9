#pragma once
// The ledger of sessions: for every exchange and date a run handled, what came of it and when, and
// for each file of a completed date its address, size, SHA-256 and the rows it gave the import file.
// One SQLite database, ledger.db, beside the data folders; readable with the sqlite3 shell:
//
//   dates(exchange TEXT, date TEXT /* YYYY-MM-DD */, outcome TEXT, reason TEXT, recorded TEXT,
//         PRIMARY KEY (exchange, date))
//   files(exchange TEXT, date TEXT, address TEXT, size INTEGER, sha256 TEXT, rows INTEGER,
//         PRIMARY KEY (exchange, date, address))
//   adjustments(exchange TEXT, symbol TEXT, exdate TEXT, factor REAL, subject TEXT, applied TEXT,
//         PRIMARY KEY (exchange, symbol, exdate))
//
// outcome is "completed", "failed", "holiday", "weekend" or "not published"; recorded is the local
// time of the record. A date is written in one transaction once its files are in place, so a run
// ended part-way leaves only dates that really completed. A completed date is replaced only by
// another completion: a later attempt that fails leaves its import file, and its row, as they were.
// An adjustment (a split or bonus applied to the history in the charting database) is written once
// it is applied, and is applied once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"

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
    long rows = 0;  // rows this file gave the date's import file
    bool operator==(const FileRecord&) const = default;
};

struct DateRecord {
    Date date{};
    DateOutcome outcome = DateOutcome::Completed;
    std::string reason;    // why a date failed
    std::string recorded;  // when, local time "YYYY-MM-DD HH:MM:SS" (set by the ledger)
    std::vector<FileRecord> files;
};

// A split, bonus or consolidation applied to a symbol's quotes before its ex-date.
struct AdjustmentRecord {
    std::string symbol;
    Date exDate{};
    double factor = 1;    // prices before the ex-date divided by it, volumes multiplied
    std::string subject;  // the exchange's text
    std::string applied;  // when, local time (set by the ledger)
    bool operator==(const AdjustmentRecord&) const = default;
};

// Where a run records what came of each date.
class ILedger {
public:
    virtual ~ILedger() = default;
    // false when the record could not be written (a reason in why).
    virtual bool Record(Exchange exchange, const DateRecord& record, std::string& why) = 0;
};

// <dataRoot>/ledger.db
std::string LedgerPath(const std::string& dataRoot);

class Ledger : public ILedger {
public:
    // Opens the ledger at path, made when missing; none, with why, when it cannot be opened.
    static std::unique_ptr<Ledger> Open(const std::string& path, std::string& why);
    ~Ledger() override;
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    bool Record(Exchange exchange, const DateRecord& record, std::string& why) override;

    // The latest completed date of the exchange; none when none is.
    std::optional<Date> LastCompleted(Exchange exchange) const;
    // The dates of the exchange from..to, in order, with their files.
    std::vector<DateRecord> Dates(Exchange exchange, Date from, Date to) const;

    // Records adjustments as applied, all or none; one applied before stays as it was.
    bool RecordAdjustments(Exchange exchange, const std::vector<AdjustmentRecord>& applied, std::string& why);
    // Every adjustment applied to the exchange's quotes, by ex-date.
    std::vector<AdjustmentRecord> Adjustments(Exchange exchange) const;

private:
    explicit Ledger(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
};

}  // namespace ledrovo
