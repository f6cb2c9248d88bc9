#include "ledger/Ledger.h"

#include <sqlite3.h>

#include <array>
#include <filesystem>

#include "base/Exchanges.h"
#include "base/Numbers.h"
#include "platform/System.h"

namespace ledrovo {
namespace {

constexpr std::array<std::string_view, 5> kOutcomes = {"completed", "failed", "holiday", "weekend", "not published"};

// Writers of other processes (a scheduled run beside the open window) are waited for this long.
constexpr int kBusyTimeoutMs = 15000;

constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS dates(exchange TEXT NOT NULL, date TEXT NOT NULL, outcome TEXT NOT NULL,"
    " reason TEXT NOT NULL DEFAULT '', recorded TEXT NOT NULL, PRIMARY KEY (exchange, date));"
    "CREATE TABLE IF NOT EXISTS files(exchange TEXT NOT NULL, date TEXT NOT NULL, address TEXT NOT NULL,"
    " size INTEGER NOT NULL, sha256 TEXT NOT NULL, rows INTEGER NOT NULL,"
    " PRIMARY KEY (exchange, date, address));"
    "CREATE TABLE IF NOT EXISTS adjustments(exchange TEXT NOT NULL, symbol TEXT NOT NULL, exdate TEXT NOT NULL,"
    " factor REAL NOT NULL, subject TEXT NOT NULL, applied TEXT NOT NULL, PRIMARY KEY (exchange, symbol, exdate));";

std::string IsoDate(Date d) {
    return FormatDate(d, "yyyy-mm-dd");
}

std::optional<Date> FromIso(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto y = ParseDigits(text.substr(0, 4)), m = ParseDigits(text.substr(5, 2)), d = ParseDigits(text.substr(8));
    if (!y || !m || !d) return std::nullopt;
    return ValidDate(*y, *m, *d);
}

std::string Column(sqlite3_stmt* s, int i) {
    const unsigned char* text = sqlite3_column_text(s, i);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// One prepared statement, finalized when it goes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_s, nullptr); }
    ~Statement() { sqlite3_finalize(m_s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return m_s != nullptr; }
    Statement& Bind(int i, const std::string& text) {
        sqlite3_bind_text(m_s, i, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, std::int64_t n) {
        sqlite3_bind_int64(m_s, i, n);
        return *this;
    }
    Statement& Bind(int i, double x) {
        sqlite3_bind_double(m_s, i, x);
        return *this;
    }
    int Step() { return sqlite3_step(m_s); }
    sqlite3_stmt* Get() { return m_s; }

private:
    sqlite3_stmt* m_s = nullptr;
};

bool Exec(sqlite3* db, const char* sql, std::string& why) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    why = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    return false;
}

std::string ExchangeName(Exchange exchange) {
    return std::string(Profile(exchange).token);
}

// Commits what the statements since BEGIN wrote when all went well; otherwise takes it all back and
// says why: a record is in the ledger whole or not at all.
bool EndTransaction(sqlite3* db, bool ok, std::string& why) {
    if (ok) return Exec(db, "COMMIT;", why);
    why = sqlite3_errmsg(db);
    std::string ignored;
    Exec(db, "ROLLBACK;", ignored);
    return false;
}
}  // namespace

std::string_view OutcomeText(DateOutcome outcome) {
    return kOutcomes[static_cast<size_t>(outcome)];
}

std::optional<DateOutcome> OutcomeFromText(std::string_view text) {
    for (size_t i = 0; i < kOutcomes.size(); ++i)
        if (kOutcomes[i] == text) return static_cast<DateOutcome>(i);
    return std::nullopt;
}

std::string LedgerPath(const std::string& dataRoot) {
    return dataRoot + static_cast<char>(std::filesystem::path::preferred_separator) + "ledger.db";
}

std::unique_ptr<Ledger> Ledger::Open(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : "cannot open " + path;
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Write-ahead logging: readers never block the writer of another process, nor it them.
    if (!Exec(db, "PRAGMA journal_mode=WAL;", why) || !Exec(db, kSchema, why)) {
        why = path + ": " + why;
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<Ledger>(new Ledger(db));
}

Ledger::~Ledger() {
    sqlite3_close(m_db);
}

bool Ledger::Record(Exchange exchange, const DateRecord& record, std::string& why) {
    const std::string ex = ExchangeName(exchange), date = IsoDate(record.date);
    // Immediate: the write lock is taken at once, so two writers wait for each other instead of
    // failing in the middle.
    if (!Exec(m_db, "BEGIN IMMEDIATE;", why)) return false;
    bool ok = true;
    if (record.outcome != DateOutcome::Completed) {
        Statement existing(m_db, "SELECT outcome FROM dates WHERE exchange=?1 AND date=?2;");
        existing.Bind(1, ex).Bind(2, date);
        if (existing.Step() == SQLITE_ROW && Column(existing.Get(), 0) == OutcomeText(DateOutcome::Completed))
            return Exec(m_db, "COMMIT;", why);
    }
    Statement upsert(m_db,
                     "INSERT OR REPLACE INTO dates(exchange, date, outcome, reason, recorded)"
                     " VALUES(?1, ?2, ?3, ?4, ?5);");
    upsert.Bind(1, ex).Bind(2, date).Bind(3, std::string(OutcomeText(record.outcome))).Bind(4, record.reason);
    upsert.Bind(5, record.recorded.empty() ? platform::LocalTimeText() : record.recorded);
    ok = upsert.Ok() && upsert.Step() == SQLITE_DONE;
    Statement clear(m_db, "DELETE FROM files WHERE exchange=?1 AND date=?2;");
    clear.Bind(1, ex).Bind(2, date);
    ok = ok && clear.Ok() && clear.Step() == SQLITE_DONE;
    for (const FileRecord& f : record.files) {
        Statement file(m_db,
                       "INSERT OR REPLACE INTO files(exchange, date, address, size, sha256, rows)"
                       " VALUES(?1, ?2, ?3, ?4, ?5, ?6);");
        file.Bind(1, ex).Bind(2, date).Bind(3, f.address).Bind(4, static_cast<std::int64_t>(f.size));
        file.Bind(5, f.sha256).Bind(6, static_cast<std::int64_t>(f.rows));
        ok = ok && file.Ok() && file.Step() == SQLITE_DONE;
    }
    return EndTransaction(m_db, ok, why);
}

std::optional<Date> Ledger::LastCompleted(Exchange exchange) const {
    Statement s(m_db, "SELECT max(date) FROM dates WHERE exchange=?1 AND outcome='completed';");
    s.Bind(1, ExchangeName(exchange));
    if (!s.Ok() || s.Step() != SQLITE_ROW) return std::nullopt;
    return FromIso(Column(s.Get(), 0));
}

std::vector<DateRecord> Ledger::Dates(Exchange exchange, Date from, Date to) const {
    std::vector<DateRecord> records;
    const std::string ex = ExchangeName(exchange);
    Statement s(m_db,
                "SELECT date, outcome, reason, recorded FROM dates WHERE exchange=?1 AND date BETWEEN ?2 AND ?3"
                " ORDER BY date;");
    s.Bind(1, ex).Bind(2, IsoDate(from)).Bind(3, IsoDate(to));
    while (s.Ok() && s.Step() == SQLITE_ROW) {
        const auto date = FromIso(Column(s.Get(), 0));
        const auto outcome = OutcomeFromText(Column(s.Get(), 1));
        if (!date || !outcome) continue;  // a row written by hand that is none of ours
        records.push_back({*date, *outcome, Column(s.Get(), 2), Column(s.Get(), 3), {}});
    }
    for (DateRecord& r : records) {
        Statement f(m_db,
                    "SELECT address, size, sha256, rows FROM files WHERE exchange=?1 AND date=?2 ORDER BY rowid;");
        f.Bind(1, ex).Bind(2, IsoDate(r.date));
        while (f.Ok() && f.Step() == SQLITE_ROW)
            r.files.push_back({Column(f.Get(), 0), static_cast<std::uint64_t>(sqlite3_column_int64(f.Get(), 1)),
                               Column(f.Get(), 2), static_cast<long>(sqlite3_column_int64(f.Get(), 3))});
    }
    return records;
}

bool Ledger::RecordAdjustments(Exchange exchange, const std::vector<AdjustmentRecord>& applied, std::string& why) {
    if (!Exec(m_db, "BEGIN IMMEDIATE;", why)) return false;
    bool ok = true;
    const std::string ex = ExchangeName(exchange), when = platform::LocalTimeText();
    for (const AdjustmentRecord& a : applied) {
        Statement insert(m_db,
                         "INSERT OR IGNORE INTO adjustments(exchange, symbol, exdate, factor, subject, applied)"
                         " VALUES(?1, ?2, ?3, ?4, ?5, ?6);");
        insert.Bind(1, ex).Bind(2, a.symbol).Bind(3, IsoDate(a.exDate)).Bind(4, a.factor).Bind(5, a.subject);
        insert.Bind(6, a.applied.empty() ? when : a.applied);
        ok = ok && insert.Ok() && insert.Step() == SQLITE_DONE;
    }
    return EndTransaction(m_db, ok, why);
}

std::vector<AdjustmentRecord> Ledger::Adjustments(Exchange exchange) const {
    std::vector<AdjustmentRecord> records;
    Statement s(m_db,
                "SELECT symbol, exdate, factor, subject, applied FROM adjustments WHERE exchange=?1"
                " ORDER BY exdate, symbol;");
    s.Bind(1, ExchangeName(exchange));
    while (s.Ok() && s.Step() == SQLITE_ROW) {
        const auto exDate = FromIso(Column(s.Get(), 1));
        const double factor = sqlite3_column_double(s.Get(), 2);
        if (!exDate || !(factor > 0)) continue;  // a row written by hand that is none of ours
        records.push_back({Column(s.Get(), 0), *exDate, factor, Column(s.Get(), 3), Column(s.Get(), 4)});
    }
    return records;
}

}  // namespace ledrovo
