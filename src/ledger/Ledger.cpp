/*
 * Keeps the ledger in one SQLite database: the outcome of each exchange day with its files, the
 * adjustments applied, the last closes as one text per exchange, the witness's verdicts and the
 * renames. Ledger::Open refuses what is no file or a newer schema, runs SQLite's quick check,
 * turns on write-ahead logging and, for an older version, runs the ordered steps of kMigrations in
 * one immediate transaction, each through a Migrator that rebuilds tables and sets refused rows
 * aside. Every write goes through InTransaction, whose Statement wrappers keep the first failure,
 * and then commits or rolls back.
 */
#include "ledger/Ledger.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

#include "base/Exchanges.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "ledger/CloseLines.h"
#include "platform/System.h"

namespace ledrovo {
namespace fs = std::filesystem;
namespace {

// Texts of DateOutcome in enum order: a text's position is the enum value that OutcomeText and
// OutcomeFromText cast to and from, and the same words are listed in the outcome_is_known CHECK,
// so the table and the CHECK change together.
constexpr std::array<std::string_view, 5> kOutcomes = {"completed", "failed", "holiday", "weekend", "not published"};
// Texts of AdjustmentReason in enum order; the same words form the reason_is_known CHECK of
// version 1, whose default 'announced' is entry 0.
constexpr std::array<std::string_view, 4> kReasons = {"announced", "witnessed", "demerger", "dropped"};
// Texts of VerdictKind in enum order, the words the kind_is_known CHECK of version 2 accepts.
constexpr std::array<std::string_view, 6> kVerdicts = {"confirmed", "contradicted", "moved",
                                                       "witnessed", "demerger",     "dropped"};
// Texts of RenameState in enum order, the words the state_is_known CHECK of version 2 accepts.
constexpr std::array<std::string_view, 3> kRenameStates = {"pending", "carried", "refused"};

// Reverse lookup of an enum's text: the index of the first equal entry, cast to Enum, so "carried"
// in kRenameStates gives the value 1; a text not in the table gives none.
template <class Enum, size_t N>
std::optional<Enum> FromTable(const std::array<std::string_view, N>& table, std::string_view text) {
    for (size_t i = 0; i < N; ++i)
        if (table[i] == text) return static_cast<Enum>(i);
    return std::nullopt;
}

// Writers of other processes (a scheduled run beside the open window) are waited for this long.
constexpr int kBusyTimeoutMs = 15000;

// Notes and messages show a day first; the ledger's columns themselves keep ISO days through
// IsoDate.
std::string DayText(Date d) {
    return FormatDate(d, "dd-mm-yyyy");
}

// The exchange's token is the key every table stores in its exchange column.
std::string ExchangeName(Exchange exchange) {
    return std::string(Profile(exchange).token);
}

// Kept closes as the texts a write of closes reads.
CloseTexts TextsOf(const std::vector<KeptClose>& closes) {
    // The function captures closes by reference, so the CloseTexts it returns reads that vector:
    // each caller keeps the vector alive until the write that reads it is done.
    return {closes.size(), [&closes](std::size_t i) {
                const KeptClose& c = closes[i];
                return CloseText{c.symbol, c.series, c.close, c.session, c.isin};
            }};
}

// One prepared statement, finalized when it goes. Every failure is read from SQLite the moment it
// happens and kept with the statement: a later statement (a ROLLBACK, say) resets SQLite's own.
class Statement {
public:
    // A failed preparation leaves m_s null; every Bind then does nothing and the first Next
    // returns the kept message, so the caller meets the failure where it steps.
    Statement(sqlite3* db, const std::string& sql) : m_db(db) {
        m_code = sqlite3_prepare_v2(db, sql.c_str(), -1, &m_s, nullptr);
        if (m_code != SQLITE_OK) Refuse(sqlite3_errmsg(db));
    }
    // Finalizing a null statement, left by a failed preparation, does nothing in SQLite.
    ~Statement() { sqlite3_finalize(m_s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the view may end right after the
    // call. Parameter numbers start at 1, as SQLite counts them.
    Statement& Bind(int i, std::string_view text) {
        if (m_s) sqlite3_bind_text(m_s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Without a copy: the text must stay as it is until the statement is reset.
    Statement& BindKept(int i, std::string_view text) {
        // An empty view may point nowhere, which SQLite would keep as NULL.
        if (m_s)
            sqlite3_bind_text(m_s, i, text.empty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        return *this;
    }
    // Counts and sizes are bound as 64-bit integers so that SQLite keeps them with integer type,
    // which the typeof checks of the tables ask for.
    Statement& Bind(int i, std::int64_t n) {
        if (m_s) sqlite3_bind_int64(m_s, i, n);
        return *this;
    }
    // SQLite would keep a NaN as NULL and an infinity as a number: neither is ever handed to it.
    Statement& Bind(int i, double x) {
        // A refused number leaves the parameter unbound and is reported by the next Next before
        // any step, so a row with a missing value is never written.
        if (!std::isfinite(x))
            Refuse("a number that is not finite was not written");
        else if (m_s)
            sqlite3_bind_double(m_s, i, x);
        return *this;
    }
    // Binds a column value read from another statement; SQLite copies it with its storage type, so
    // Rebuild moves rows without turning numbers into text or back.
    Statement& Bind(int i, const sqlite3_value* value) {
        if (m_s) sqlite3_bind_value(m_s, i, value);
        return *this;
    }

    // The next row: true when there is one, false when the statement is done.
    Result<bool> Next() {
        // A kept failure, of preparation or of a refused value, is returned before stepping, so
        // the statement never runs with it.
        if (!m_error.empty()) return Fail(m_error);
        // m_code keeps the full result, extended codes included, for Code() to mask.
        m_code = sqlite3_step(m_s);
        if (m_code == SQLITE_ROW) return true;
        if (m_code == SQLITE_DONE) return false;
        // Any other result (busy past the timeout, a constraint, I/O) takes the connection's
        // message now, before another statement can replace it.
        return Fail(sqlite3_errmsg(m_db));
    }
    // Runs a statement for what it writes.
    Result<> Run() {
        const auto done = Next();
        if (!done) return done.failure();
        return Ok();
    }
    // Ready to run again with new values; a refused value stays refused.
    void Reset() {
        // Reset and cleared bindings let one prepared statement serve every row of a loop; m_error
        // is kept, so a refusal is not lost by resetting.
        if (!m_s) return;
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    // SQLite's primary code of the preparation or of the last step (SQLITE_CONSTRAINT ...).
    int Code() const { return m_code & 0xff; }

    // A NULL column reads as an empty string, and the text is copied up to its first zero byte.
    std::string Text(int i) const {
        const unsigned char* text = sqlite3_column_text(m_s, i);
        return text ? reinterpret_cast<const char*>(text) : std::string();
    }
    // The text as SQLite holds it, until the next step or reset: no copy of a long one.
    std::string_view TextView(int i) const {
        // The length comes from sqlite3_column_bytes after the text is asked for, so it is that of
        // the text form and keeps zero bytes a char pointer would cut.
        const unsigned char* text = sqlite3_column_text(m_s, i);
        return text ? std::string_view(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(sqlite3_column_bytes(m_s, i)))
                    : std::string_view();
    }
    std::int64_t Integer(int i) const { return sqlite3_column_int64(m_s, i); }
    double Real(int i) const { return sqlite3_column_double(m_s, i); }
    int Type(int i) const { return sqlite3_column_type(m_s, i); }
    int Columns() const { return sqlite3_column_count(m_s); }
    std::string Name(int i) const { return sqlite3_column_name(m_s, i); }
    // The value belongs to the current row and lasts until the next step or reset, which is why
    // Rebuild binds it before stepping the source again.
    sqlite3_value* Value(int i) const { return sqlite3_column_value(m_s, i); }

private:
    // Only the first reason is kept, so a message always names the earliest failure.
    void Refuse(std::string why) {
        if (m_error.empty()) m_error = std::move(why);
    }
    sqlite3* m_db;
    sqlite3_stmt* m_s = nullptr;
    std::string m_error;
    int m_code = SQLITE_OK;
};

// Runs one or more statements without parameters. The message is sqlite3_exec's own text when it
// gives one, else the connection's; the text SQLite allocated is freed either way.
Result<> Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return Ok();
    std::string why = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    return Fail(why);
}

// The first value of a statement's first row.
Result<std::int64_t> SingleInteger(sqlite3* db, const std::string& sql) {
    Statement s(db, sql);
    const auto row = s.Next();
    if (!row) return row.failure();
    return *row ? s.Integer(0) : 0;
}

// ---- Versions ----------------------------------------------------------------------------------

// The ledger as the program wrote it before versions were counted: version 0.
constexpr char kSchemaVersion0[] =
    "CREATE TABLE IF NOT EXISTS dates(exchange TEXT NOT NULL, date TEXT NOT NULL, outcome TEXT NOT NULL,"
    " reason TEXT NOT NULL DEFAULT '', recorded TEXT NOT NULL, PRIMARY KEY (exchange, date));"
    "CREATE TABLE IF NOT EXISTS files(exchange TEXT NOT NULL, date TEXT NOT NULL, address TEXT NOT NULL,"
    " size INTEGER NOT NULL, sha256 TEXT NOT NULL, rows INTEGER NOT NULL,"
    " PRIMARY KEY (exchange, date, address));"
    "CREATE TABLE IF NOT EXISTS adjustments(exchange TEXT NOT NULL, symbol TEXT NOT NULL, exdate TEXT NOT NULL,"
    " factor REAL NOT NULL, subject TEXT NOT NULL, applied TEXT NOT NULL, PRIMARY KEY (exchange, symbol, exdate));";

// A text that is a real day in the one form the ledger keeps: SQLite's date() takes days up to 31 in
// any month as they are, the "+0 days" makes it count them, so 2026-02-30 comes back as 2026-03-02.
#define LEDGER_DAY(column) "CHECK (date(" column ", '+0 days') IS " column ")"

// Version 1: the source of each file, the reason of each adjustment, and constraints that refuse a
// row no run writes.
constexpr char kDatesVersion1[] =
    "(exchange TEXT NOT NULL, date TEXT NOT NULL CONSTRAINT date_is_a_day " LEDGER_DAY("date") ","
    " outcome TEXT NOT NULL CONSTRAINT outcome_is_known"
    " CHECK (outcome IN ('completed', 'failed', 'holiday', 'weekend', 'not published')),"
    " reason TEXT NOT NULL DEFAULT '', recorded TEXT NOT NULL, PRIMARY KEY (exchange, date))";
// size and rows must be stored as integers of zero or more: typeof refuses what column affinity
// left as text or real, such as 'abc' or 1.5. source is new and takes '' for old rows.
constexpr char kFilesVersion1[] =
    "(exchange TEXT NOT NULL, date TEXT NOT NULL CONSTRAINT date_is_a_day " LEDGER_DAY("date") ","
    " address TEXT NOT NULL,"
    " size INTEGER NOT NULL CONSTRAINT size_is_a_count CHECK (typeof(size) = 'integer' AND size >= 0),"
    " sha256 TEXT NOT NULL,"
    " rows INTEGER NOT NULL CONSTRAINT rows_is_a_count CHECK (typeof(rows) = 'integer' AND rows >= 0),"
    " source TEXT NOT NULL DEFAULT '', PRIMARY KEY (exchange, date, address))";
constexpr char kAdjustmentsVersion1[] =
    "(exchange TEXT NOT NULL, symbol TEXT NOT NULL, exdate TEXT NOT NULL CONSTRAINT exdate_is_a_day "
    LEDGER_DAY("exdate") ","
    " factor REAL NOT NULL CONSTRAINT factor_in_range"
    " CHECK (typeof(factor) = 'real' AND factor BETWEEN 0.001 AND 1000),"
    " subject TEXT NOT NULL, applied TEXT NOT NULL,"
    " reason TEXT NOT NULL DEFAULT 'announced' CONSTRAINT reason_is_known"
    " CHECK (reason IN ('announced', 'witnessed', 'demerger', 'dropped')),"
    " PRIMARY KEY (exchange, symbol, exdate))";
// Version 2: the validators and the CSV's digest of each file, why an adjustment was decided, and the
// tables of the last closes, the witness's verdicts and the renames.
constexpr char kVersion2[] =
    "ALTER TABLE files ADD COLUMN etag TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE files ADD COLUMN last_modified TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE files ADD COLUMN csv_sha256 TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE adjustments ADD COLUMN why TEXT NOT NULL DEFAULT '';"
    "CREATE TABLE closes(exchange TEXT NOT NULL, symbol TEXT NOT NULL, series TEXT NOT NULL,"
    " close REAL NOT NULL CONSTRAINT close_is_a_price CHECK (typeof(close) = 'real' AND close > 0),"
    " session TEXT NOT NULL CONSTRAINT session_is_a_day " LEDGER_DAY("session") ","
    " isin TEXT NOT NULL DEFAULT '', PRIMARY KEY (exchange, symbol, series));"
    "CREATE TABLE verdicts(exchange TEXT NOT NULL, symbol TEXT NOT NULL,"
    " exdate TEXT NOT NULL CONSTRAINT exdate_is_a_day " LEDGER_DAY("exdate") ","
    " kind TEXT NOT NULL CONSTRAINT kind_is_known"
    " CHECK (kind IN ('confirmed', 'contradicted', 'moved', 'witnessed', 'demerger', 'dropped')),"
    " factor REAL NOT NULL CONSTRAINT factor_in_range"
    " CHECK (typeof(factor) = 'real' AND factor BETWEEN 0.001 AND 1000),"
    " subject TEXT NOT NULL DEFAULT '', session TEXT NOT NULL CONSTRAINT session_is_a_day " LEDGER_DAY("session") ","
    " looks INTEGER NOT NULL DEFAULT 0 CONSTRAINT looks_is_a_count CHECK (typeof(looks) = 'integer' AND looks >= 0),"
    " recorded TEXT NOT NULL, PRIMARY KEY (exchange, symbol, exdate));"
    "CREATE TABLE renames(exchange TEXT NOT NULL, old TEXT NOT NULL, new TEXT NOT NULL,"
    " date TEXT NOT NULL CONSTRAINT date_is_a_day " LEDGER_DAY("date") ", isin TEXT NOT NULL DEFAULT '',"
    " state TEXT NOT NULL CONSTRAINT state_is_known CHECK (state IN ('pending', 'carried', 'refused')),"
    " why TEXT NOT NULL DEFAULT '',"
    " quotes INTEGER NOT NULL DEFAULT 0 CONSTRAINT quotes_is_a_count CHECK (typeof(quotes) = 'integer' AND quotes >= 0),"
    " recorded TEXT NOT NULL, PRIMARY KEY (exchange, old, new, date));";
// Version 3: the last closes of an exchange as one text (CloseLines.h), written once a day instead of
// a row per symbol.
constexpr char kClosesVersion3[] = "CREATE TABLE closes(exchange TEXT NOT NULL PRIMARY KEY, lines TEXT NOT NULL);";
// Rows a rebuild refuses land here: the table, the row as JSON, SQLite's message, the version
// being made and the local time. IF NOT EXISTS lets ToVersion1 make it on a ledger where it
// already is.
constexpr char kSetAside[] =
    "CREATE TABLE IF NOT EXISTS set_aside(tbl TEXT NOT NULL, row TEXT NOT NULL, why TEXT NOT NULL,"
    " version INTEGER NOT NULL, at TEXT NOT NULL);";
#undef LEDGER_DAY

// How many set-aside rows the notes name one by one; the rest are counted.
constexpr int kRowsNamed = 10;

// What a migration does within the transaction that brings a ledger to its version.
class Migrator {
public:
    // m_at is read once, so every row one step sets aside carries the same time.
    Migrator(sqlite3* db, int version, std::vector<std::string>& notes)
        : m_db(db), m_version(version), m_notes(notes), m_at(platform::LocalTimeText()) {}
    // Rows past the first kRowsNamed are summed into one note when the step ends: with 25 set
    // aside, 10 were named one by one and this adds "15 more rows".
    ~Migrator() {
        if (m_setAside > kRowsNamed)
            m_notes.push_back("Ledger: " + std::to_string(m_setAside - kRowsNamed) +
                              " more rows set aside (table set_aside)");
    }
    Migrator(const Migrator&) = delete;
    Migrator& operator=(const Migrator&) = delete;

    Result<> Exec(const std::string& sql) { return ledrovo::Exec(m_db, sql); }
    sqlite3* Db() const { return m_db; }

    // Makes table anew with definition ("(column ..., constraints)") and copies every row into it,
    // with its rowid, in the columns both have; new columns take their defaults. A row the new
    // definition refuses goes to set_aside with the constraint it broke.
    Result<> Rebuild(const std::string& table, const std::string& definition) {
        // The new table is made under a prefixed name beside the old one and renamed over it at
        // the end, all within Migrate's transaction, so a failure leaves the old table as it was
        // after the rollback.
        const std::string made = "ledger_new_" + table;
        if (auto r = Exec("CREATE TABLE " + made + definition + ";"); !r) return r;
        auto newColumns = ColumnNames(made);
        if (!newColumns) return newColumns.failure();
        // The rowid is read and written again, so the order of rows (Dates reads files by rowid)
        // survives the rebuild.
        Statement old(m_db, "SELECT rowid, * FROM " + table + " ORDER BY rowid;");
        std::string kept = "rowid", places = "?1";
        std::vector<int> from = {0};
        // Column 0 is the rowid; a further old column is copied only when the new definition has a
        // column of that name. With old columns a, b, c and b gone, kept is "rowid, a, c" and
        // places "?1, ?2, ?3", from holding 0, 1, 3.
        for (int i = 1; i < old.Columns(); ++i) {
            const std::string name = old.Name(i);
            if (std::find(newColumns->begin(), newColumns->end(), name) == newColumns->end()) continue;
            from.push_back(i);
            kept += ", " + name;
            places += ", ?" + std::to_string(from.size());
        }
        // Prepared once for every row; an old column the new table lacks is simply not named.
        Statement insert(m_db, "INSERT INTO " + made + "(" + kept + ") VALUES(" + places + ");");
        for (;;) {
            const auto row = old.Next();
            if (!row) return row.failure();
            if (!*row) break;
            insert.Reset();
            // Each value is bound from the old statement's current row before that statement steps
            // again.
            for (size_t i = 0; i < from.size(); ++i) insert.Bind(static_cast<int>(i + 1), old.Value(from[i]));
            const auto copied = insert.Run();
            if (copied) continue;
            // Only a constraint failure sets the row aside and goes on; any other failure ends the
            // step, and Migrate rolls every step back.
            if (insert.Code() != SQLITE_CONSTRAINT) return copied;
            // SetAside reads the refused row from old itself, so the JSON holds the old values as
            // they were stored.
            if (auto r = SetAside(table, old, copied.error()); !r) return r;
        }
        // The old table is dropped before the rename because the new one takes its name.
        if (auto r = Exec("DROP TABLE " + table + ";"); !r) return r;
        return Exec("ALTER TABLE " + made + " RENAME TO " + table + ";");
    }

private:
    Result<std::vector<std::string>> ColumnNames(const std::string& table) {
        Statement s(m_db, "SELECT name FROM pragma_table_info('" + table + "');");
        std::vector<std::string> names;
        for (;;) {
            const auto row = s.Next();
            if (!row) return row.failure();
            if (!*row) return names;
            names.push_back(s.Text(0));
        }
    }

    // The row, every column but the rowid, as a JSON object.
    static std::string RowText(const Statement& row) {
        // ordered_json keeps the columns in the table's order rather than sorting them.
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // Starts at 1 to leave out the rowid, which set_aside does not keep.
        for (int i = 1; i < row.Columns(); ++i) {
            switch (row.Type(i)) {
                case SQLITE_INTEGER:
                    object[row.Name(i)] = row.Integer(i);
                    break;
                case SQLITE_FLOAT:
                    object[row.Name(i)] = row.Real(i);
                    break;
                case SQLITE_NULL:
                    object[row.Name(i)] = nullptr;
                    break;
                // Text, and any other type such as a blob, is written as its text.
                default:
                    object[row.Name(i)] = row.Text(i);
            }
        }
        // error_handler_t::replace turns bytes that are not valid UTF-8 into replacement
        // characters instead of throwing, so an odd row can still be set aside; -1 writes it on
        // one line.
        return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    Result<> SetAside(const std::string& table, const Statement& row, const std::string& why) {
        const std::string text = RowText(row);
        Statement keep(m_db, "INSERT INTO set_aside(tbl, row, why, version, at) VALUES(?1, ?2, ?3, ?4, ?5);");
        keep.Bind(1, table).Bind(2, text).Bind(3, why).Bind(4, std::int64_t{m_version}).Bind(5, m_at);
        if (auto r = keep.Run(); !r) return r;
        // The count goes on past kRowsNamed so the destructor can report how many were not named.
        if (++m_setAside <= kRowsNamed)
            m_notes.push_back("Ledger: a row of " + table + " set aside (" + why + "): " + text);
        return Ok();
    }

    sqlite3* m_db;
    int m_version;
    std::vector<std::string>& m_notes;
    std::string m_at;
    int m_setAside = 0;
};

// set_aside is made first, since each rebuild may write to it; then the three tables of version 0
// get their constraints.
Result<> ToVersion1(Migrator& m) {
    if (auto r = m.Exec(kSetAside); !r) return r;
    if (auto r = m.Rebuild("dates", kDatesVersion1); !r) return r;
    if (auto r = m.Rebuild("files", kFilesVersion1); !r) return r;
    return m.Rebuild("adjustments", kAdjustmentsVersion1);
}

// The steps from one version to the next, in order: a ledger of version n takes every step of a
// version above n. A new version is a new step at the end, and nothing else changes.
struct Migration {
    int version;  // the version the step brings the ledger to
    // The step's work, run inside Migrate's transaction: a failure undoes it and every step before
    // it.
    Result<> (*apply)(Migrator&);
};
// Added columns take their defaults on existing rows; the closes table made here is replaced again
// by the step of version 3.
Result<> ToVersion2(Migrator& m) {
    return m.Exec(kVersion2);
}

// The closes of each exchange, a row each, become its lines; the table's constraints kept every row
// one a run writes.
Result<> ToVersion3(Migrator& m) {
    // Exchanges in the order read, each with its closes; ORDER BY exchange groups the rows, so a
    // new pair is started only when the exchange changes.
    std::vector<std::pair<std::string, std::vector<KeptClose>>> byExchange;
    {
        Statement s(m.Db(), "SELECT exchange, symbol, series, close, session, isin FROM closes ORDER BY exchange;");
        for (;;) {
            const auto row = s.Next();
            if (!row) return row.failure();
            if (!*row) break;
            // A close whose session does not read as a day is left out and goes with the old
            // table.
            const auto session = DateFromIso(s.Text(4));
            if (!session) continue;
            if (byExchange.empty() || byExchange.back().first != s.Text(0)) byExchange.push_back({s.Text(0), {}});
            byExchange.back().second.push_back({s.Text(1), s.Text(2), s.Real(3), *session, s.Text(5)});
        }
    }
    // The old table is read in full before it is dropped, because the table of version 3 takes the
    // same name.
    if (auto r = m.Exec("DROP TABLE closes;"); !r) return r;
    if (auto r = m.Exec(kClosesVersion3); !r) return r;
    Statement insert(m.Db(), "INSERT INTO closes(exchange, lines) VALUES(?1, ?2);");
    for (const auto& [exchange, closes] : byExchange) {
        const CloseTexts texts = TextsOf(closes);
        // Merging into empty lines writes each close as a line; a close MergeCloseLines refuses
        // (not a positive finite number, or a text with a tab or line end) fails the whole
        // migration.
        const auto lines = MergeCloseLines("", {&texts});
        if (!lines) return lines.failure();
        insert.Reset();
        insert.Bind(1, exchange).Bind(2, *lines);
        if (auto r = insert.Run(); !r) return r;
    }
    return Ok();
}

// Steps in ascending version; Migrate runs, in this order, each step above the ledger's version.
constexpr Migration kMigrations[] = {{1, ToVersion1}, {2, ToVersion2}, {3, ToVersion3}};
// The program's version is that of the last step, 3 here, so adding a step raises it.
constexpr int kVersion = std::end(kMigrations)[-1].version;

// A new or empty database reports user_version 0, the version of the oldest ledger.
Result<int> UserVersion(sqlite3* db) {
    const auto version = SingleInteger(db, "PRAGMA user_version;");
    if (!version) return version.failure();
    return static_cast<int>(*version);
}

// Brings the ledger from its version to this program's, or leaves it as it was.
Result<> Migrate(sqlite3* db, std::vector<std::string>& notes) {
    // BEGIN IMMEDIATE takes the write lock before the version is read, so two processes opening an
    // old ledger do not both migrate it: the second waits up to the busy timeout and then finds it
    // done.
    if (auto begun = Exec(db, "BEGIN IMMEDIATE;"); !begun) return begun;
    int from = 0;
    std::vector<std::string> found;
    // Every failure inside returns through one path that rolls back and reports the version it
    // came from.
    Result<> done = [&]() -> Result<> {
        // Another process may have brought it to this version while this one waited.
        const auto version = UserVersion(db);
        if (!version) return version.failure();
        from = *version;
        if (from >= kVersion) return Ok();
        // A file without tables is a new ledger: it gets no note, as nothing was brought from
        // anywhere.
        const auto tables = SingleInteger(db, "SELECT count(*) FROM sqlite_master;");
        if (!tables) return tables.failure();
        if (*tables > 0)
            found.push_back("Ledger brought from version " + std::to_string(from) + " to " + std::to_string(kVersion));
        // An empty file also reads as version 0, so the tables of version 0 are made first (IF NOT
        // EXISTS leaves existing ones alone) and every step then works on the same shape.
        if (from == 0) {
            if (auto r = Exec(db, kSchemaVersion0); !r) return r;
        }
        for (const Migration& step : kMigrations) {
            if (step.version <= from) continue;
            // Each step has its own Migrator, so the count of rows set aside and the note of the
            // rest are per version; its notes go to found, not to notes.
            Migrator migrator(db, step.version, found);
            if (auto r = step.apply(migrator); !r)
                return Fail("version " + std::to_string(step.version) + " not made: " + r.error());
        }
        // The version is written last, inside the same transaction, so it rises only together with
        // the tables.
        return Exec(db, "PRAGMA user_version = " + std::to_string(kVersion) + ";");
    }();
    // A failed COMMIT goes down the same rollback path as a failed step.
    if (done) done = Exec(db, "COMMIT;");
    if (!done) {
        (void)Exec(db, "ROLLBACK;");
        return Fail("not brought from version " + std::to_string(from) + " to " + std::to_string(kVersion) +
                    " (left as it was): " + done.error());
    }
    // Notes reach the caller only after the commit, so a rolled-back migration reports none of the
    // rows it had set aside.
    notes.insert(notes.end(), found.begin(), found.end());
    return Ok();
}

// ---- Files -------------------------------------------------------------------------------------

bool Present(const fs::path& p) {
    // symlink_status does not follow a link, so a link to nothing counts as present; an error
    // reading the status counts as absent.
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Why what lies at path is no file a ledger can be: a directory, a link to nothing, a device. None
// for a file, a link to one, and nothing at all (a new ledger is made there).
std::optional<std::string> NotAFile(const std::string& path) {
    const fs::path p = PathOf(path);
    if (!Present(p)) return std::nullopt;
    std::error_code ec;
    // Unlike Present, status follows a link, so a link that leads nowhere reads not_found here and
    // a link to a file reads regular.
    switch (fs::status(p, ec).type()) {
        case fs::file_type::regular:
            return std::nullopt;
        case fs::file_type::directory:
            return "a directory, not a ledger file";
        case fs::file_type::not_found:
            return "a link to nothing, not a ledger file";
        default:
            return "not a file (a device, a pipe or a socket)";
    }
}

// Whether SQLite's failure says the file is no database or a damaged one.
bool Damaging(int code) {
    // Compares primary codes, so the extended codes of corruption count too.
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

// SQLite's own check of the file's structure; the file is damaged when it finds anything (the first
// findings name where). code: SQLite's code when the check itself failed.
Result<> QuickCheck(sqlite3* db, int* code = nullptr) {
    // quick_check stops after three findings, keeping the message short.
    constexpr int kFindingsNamed = 3;
    Statement check(db, "PRAGMA quick_check(" + std::to_string(kFindingsNamed) + ");");
    std::string findings;
    for (;;) {
        const auto row = check.Next();
        // The code is written after every step, so at the end it holds the last one: SQLITE_DONE
        // after a full run, with or without findings, or the failure.
        if (code) *code = check.Code();
        if (!row) return row.failure();
        if (!*row) break;
        // "ok", or findings a line each after the line that names the database.
        for (const std::string& finding : Split(check.Text(0), '\n'))
            if (finding != "ok" && !finding.starts_with("*** ") && !finding.empty())
                findings += (findings.empty() ? "" : "; ") + finding;
    }
    // A finding in any row makes the file damaged; "ok" alone passes.
    if (!findings.empty()) return Fail("damaged: " + findings);
    return Ok();
}

// A connection that closes itself unless handed on.
class Connection {
public:
    Connection() = default;
    // Closing a null handle does nothing in SQLite.
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // sqlite3_open_v2 may fill the slot even when it fails; the destructor then closes that
    // handle.
    sqlite3** Out() { return &m_db; }
    sqlite3* Get() const { return m_db; }
    // Hands the handle to the Ledger, which closes it in its own destructor.
    sqlite3* Release() { return std::exchange(m_db, nullptr); }

private:
    sqlite3* m_db = nullptr;
};

}  // namespace

// The enum's value is the index into kOutcomes.
std::string_view OutcomeText(DateOutcome outcome) {
    return kOutcomes[static_cast<size_t>(outcome)];
}

std::optional<DateOutcome> OutcomeFromText(std::string_view text) {
    for (size_t i = 0; i < kOutcomes.size(); ++i)
        if (kOutcomes[i] == text) return static_cast<DateOutcome>(i);
    return std::nullopt;
}

std::string_view AdjustmentReasonText(AdjustmentReason reason) {
    return kReasons[static_cast<size_t>(reason)];
}

std::optional<AdjustmentReason> AdjustmentReasonFromText(std::string_view text) {
    for (size_t i = 0; i < kReasons.size(); ++i)
        if (kReasons[i] == text) return static_cast<AdjustmentReason>(i);
    return std::nullopt;
}

// Joins with the platform's separator: "data" gives data/ledger.db or data\ledger.db.
std::string LedgerPath(const std::string& dataRoot) {
    return dataRoot + static_cast<char>(fs::path::preferred_separator) + "ledger.db";
}

int Ledger::Version() {
    return kVersion;
}

Result<std::unique_ptr<Ledger>> Ledger::Open(const std::string& path) {
    // Directories, devices and broken links are refused before SQLite could create or open
    // anything there.
    if (const auto notAFile = NotAFile(path)) return Fail(path + ": " + *notAFile);
    Connection db;
    // FULLMUTEX serializes use of the connection across threads; CREATE makes a missing file,
    // which then reads as version 0 and is migrated from nothing.
    if (sqlite3_open_v2(path.c_str(), db.Out(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        return Fail(path + ": " + (db.Get() ? sqlite3_errmsg(db.Get()) : "cannot be opened"));
    // Applies to every statement on this connection, the BEGIN IMMEDIATE of each write included.
    sqlite3_busy_timeout(db.Get(), kBusyTimeoutMs);
    std::vector<std::string> notes;
    const Result<> ready = [&]() -> Result<> {
        // Read before anything is written: a newer ledger is left byte for byte as it is.
        const auto version = UserVersion(db.Get());
        if (!version) return version.failure();
        if (*version > kVersion)
            return Fail("a ledger of version " + std::to_string(*version) + ", newer than this program's version " +
                        std::to_string(kVersion) + ": left as it is (a newer Ledrovo reads it)");
        // A damaged file is refused before the journal mode or a migration writes to it.
        if (auto r = QuickCheck(db.Get()); !r) return r;
        // Write-ahead logging: readers never block the writer of another process, nor it them.
        if (auto r = Exec(db.Get(), "PRAGMA journal_mode=WAL;"); !r) return r;
        // A ledger already at this version needs no transaction.
        if (*version == kVersion) return Ok();
        return Migrate(db.Get(), notes);
    }();
    if (!ready) return Fail(path + ": " + ready.error());
    return std::unique_ptr<Ledger>(new Ledger(db.Release(), path, std::move(notes)));
}

// Reports damage without writing: the file is opened read-only and without CREATE, and a missing
// path is no damage.
std::optional<std::string> Ledger::Damage(const std::string& path) {
    if (const auto notAFile = NotAFile(path)) return path + ": " + *notAFile;
    if (!Present(PathOf(path))) return std::nullopt;
    Connection db;
    if (sqlite3_open_v2(path.c_str(), db.Out(), SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // Only an open that fails as corrupt or not a database counts; a failure for permissions
        // or locks does not.
        if (db.Get() && Damaging(sqlite3_errcode(db.Get()))) return path + ": " + sqlite3_errmsg(db.Get());
        return std::nullopt;
    }
    // Damaged when SQLite says so or its check finds anything; a file it cannot have now (locked,
    // unreadable) is not.
    int code = SQLITE_OK;
    const auto checked = QuickCheck(db.Get(), &code);
    // Passes when the check ran clean, and when it failed for a reason other than damage (busy,
    // I/O). Damaged only with findings, whose code is SQLITE_DONE, or a corrupt or not-a-database
    // code.
    if (checked || !(code == SQLITE_DONE || Damaging(code))) return std::nullopt;
    return path + ": " + checked.error();
}

Ledger::~Ledger() {
    sqlite3_close(m_db);
}

// Every error a Ledger method returns names the ledger's path first.
Unexpected<std::string> Ledger::Failed(const std::string& why) const {
    return Fail(m_path + ": " + why);
}

template <class Work>
Result<> Ledger::InTransaction(Work&& write) {
    // Immediate: the write lock is taken at once, so two writers wait for each other instead of
    // failing in the middle.
    if (auto begun = Exec(m_db, "BEGIN IMMEDIATE;"); !begun) return Failed(begun.error());
    // Statements made inside write are finalized when it returns, before the COMMIT runs.
    Result<> done = write();
    if (done) done = Exec(m_db, "COMMIT;");
    if (done) return Ok();
    (void)Exec(m_db, "ROLLBACK;");
    // A failed write or COMMIT is rolled back, so a call writes all of its rows or none.
    return Failed(done.error());
}

Result<> Ledger::Record(Exchange exchange, const DateRecord& record) {
    return RecordDates(exchange, {record});
}

Result<> Ledger::RecordDates(Exchange exchange, const std::vector<DateRecord>& records) {
    // One time is read for all records that carry none of their own.
    const std::string ex = ExchangeName(exchange), now = platform::LocalTimeText();
    return InTransaction([&]() -> Result<> {
        Statement existing(m_db, "SELECT outcome FROM dates WHERE exchange=?1 AND date=?2;");
        // An upsert, so that a refused value is an error: a REPLACE would hide none, but it deletes
        // before it inserts.
        Statement upsert(m_db,
                         "INSERT INTO dates(exchange, date, outcome, reason, recorded) VALUES(?1, ?2, ?3, ?4, ?5)"
                         " ON CONFLICT(exchange, date) DO UPDATE SET outcome=excluded.outcome,"
                         " reason=excluded.reason, recorded=excluded.recorded;");
        Statement clear(m_db, "DELETE FROM files WHERE exchange=?1 AND date=?2;");
        // Within one record, two files with the same address end as one row holding the later
        // file's values.
        Statement file(m_db,
                       "INSERT INTO files(exchange, date, address, size, sha256, rows, source, etag, last_modified,"
                       " csv_sha256) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"
                       " ON CONFLICT(exchange, date, address) DO UPDATE SET size=excluded.size,"
                       " sha256=excluded.sha256, rows=excluded.rows, source=excluded.source, etag=excluded.etag,"
                       " last_modified=excluded.last_modified, csv_sha256=excluded.csv_sha256;");
        for (const DateRecord& record : records) {
            const std::string date = IsoDate(record.date);
            // A day recorded completed is never overwritten by another outcome: a "failed" record
            // for such a day is skipped with its files. A completed record always replaces what
            // was there.
            if (record.outcome != DateOutcome::Completed) {
                existing.Reset();
                existing.Bind(1, ex).Bind(2, date);
                const auto row = existing.Next();
                if (!row) return row.failure();
                if (*row && existing.Text(0) == OutcomeText(DateOutcome::Completed)) continue;
            }
            upsert.Reset();
            upsert.Bind(1, ex).Bind(2, date).Bind(3, OutcomeText(record.outcome)).Bind(4, record.reason);
            upsert.Bind(5, record.recorded.empty() ? now : record.recorded);
            if (auto r = upsert.Run(); !r) return r;
            // The day's files are cleared and written again, so the ledger holds exactly the files
            // of the last record written for the day; a record with no files leaves none.
            clear.Reset();
            clear.Bind(1, ex).Bind(2, date);
            if (auto r = clear.Run(); !r) return r;
            for (const FileRecord& f : record.files) {
                file.Reset();
                file.Bind(1, ex).Bind(2, date).Bind(3, f.address).Bind(4, static_cast<std::int64_t>(f.size));
                file.Bind(5, f.sha256).Bind(6, static_cast<std::int64_t>(f.rows)).Bind(7, f.source);
                file.Bind(8, f.etag).Bind(9, f.lastModified).Bind(10, f.csvSha256);
                if (auto r = file.Run(); !r) return r;
            }
        }
        return Ok();
    });
}

// Walks completed days newest first; ISO text sorts as dates do. A row that is no day or lies
// after today is noted and passed; the first good day ends the walk, and with none the date stays
// empty.
Result<Ledger::LastCompletion> Ledger::LastCompleted(Exchange exchange, Date today) const {
    const std::string ex = ExchangeName(exchange);
    Statement s(m_db, "SELECT date FROM dates WHERE exchange=?1 AND outcome='completed' ORDER BY date DESC;");
    s.Bind(1, ex);
    LastCompletion last;
    for (;;) {
        const auto row = s.Next();
        if (!row) return Failed(row.error());
        if (!*row) return last;
        const std::string text = s.Text(0);
        const auto date = DateFromIso(text);
        if (!date) {
            last.notes.push_back("Ledger row passed over: " + ex + " \"" + text + "\" completed is no date");
        } else if (*date > today) {
            last.notes.push_back("Ledger row not believed: " + ex + " " + DayText(*date) + " completed is after today");
        } else {
            last.date = date;
            return last;
        }
    }
}

Result<std::vector<DateRecord>> Ledger::Dates(Exchange exchange, Date from, Date to) const {
    std::vector<DateRecord> records;
    const std::string ex = ExchangeName(exchange);
    Statement s(m_db,
                "SELECT date, outcome, reason, recorded FROM dates WHERE exchange=?1 AND date BETWEEN ?2 AND ?3"
                " ORDER BY date;");
    // BETWEEN includes both ends, so from and to themselves are read.
    s.Bind(1, ex).Bind(2, IsoDate(from)).Bind(3, IsoDate(to));
    for (;;) {
        const auto row = s.Next();
        if (!row) return Failed(row.error());
        if (!*row) break;
        const auto date = DateFromIso(s.Text(0));
        const auto outcome = OutcomeFromText(s.Text(1));
        if (!date || !outcome) continue;  // a row written by hand past the constraints: none of ours
        records.push_back({*date, *outcome, s.Text(2), s.Text(3), {}});
    }
    Statement f(m_db,
                "SELECT address, size, sha256, rows, source, etag, last_modified, csv_sha256 FROM files"
                " WHERE exchange=?1 AND date=?2 ORDER BY rowid;");
    // Files are read per day in rowid order, the order they were written in.
    for (DateRecord& r : records) {
        f.Reset();
        f.Bind(1, ex).Bind(2, IsoDate(r.date));
        for (;;) {
            const auto row = f.Next();
            if (!row) return Failed(row.error());
            if (!*row) break;
            r.files.push_back({f.Text(0), static_cast<std::uint64_t>(f.Integer(1)), f.Text(2),
                               static_cast<long>(f.Integer(3)), f.Text(4), f.Text(5), f.Text(6), f.Text(7)});
        }
    }
    return records;
}

namespace {
// Why a factor may not be written: none when it is a finite number within kMinFactor..kMaxFactor.
std::optional<std::string> FactorRefused(const std::string& what, const std::string& symbol, Date day, double factor) {
    // A NaN fails isfinite and so is refused as "is no number".
    if (std::isfinite(factor) && factor >= kMinFactor && factor <= kMaxFactor) return std::nullopt;
    return what + " of " + symbol + " on " + DayText(day) + " not recorded: its factor " +
           (std::isfinite(factor) ? FormatFixed(factor, 4) + " is" : std::string("is no number,")) +
           " not within 1/1000..1000";
}
}  // namespace

Result<> Ledger::RecordAdjustments(Exchange exchange, const std::vector<AdjustmentRecord>& applied) {
    // Every factor is checked before the transaction begins, so one bad factor writes none of the
    // list.
    for (const AdjustmentRecord& a : applied)
        if (const auto refused = FactorRefused("the adjustment", a.symbol, a.exDate, a.factor)) return Failed(*refused);
    const std::string ex = ExchangeName(exchange), when = platform::LocalTimeText();
    return InTransaction([&]() -> Result<> { return InsertAdjustments(ex, applied, when); });
}

Result<> Ledger::InsertAdjustments(const std::string& ex, const std::vector<AdjustmentRecord>& applied,
                                   const std::string& when) {
    // Only the same symbol and ex-date again is let go: any refused value is an error.
    Statement insert(m_db,
                     "INSERT INTO adjustments(exchange, symbol, exdate, factor, subject, applied, reason, why)"
                     " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(exchange, symbol, exdate) DO NOTHING;");
    for (const AdjustmentRecord& a : applied) {
        insert.Reset();
        // Bind of a double refuses a non-finite factor as well; the range is checked by the
        // callers beforehand.
        insert.Bind(1, ex).Bind(2, a.symbol).Bind(3, IsoDate(a.exDate)).Bind(4, a.factor).Bind(5, a.subject);
        insert.Bind(6, a.applied.empty() ? when : a.applied).Bind(7, AdjustmentReasonText(a.reason));
        insert.Bind(8, a.why);
        if (auto r = insert.Run(); !r) return r;
    }
    return Ok();
}

Result<std::vector<AdjustmentRecord>> Ledger::Adjustments(Exchange exchange) const {
    std::vector<AdjustmentRecord> records;
    Statement s(m_db,
                "SELECT symbol, exdate, factor, subject, applied, reason, why FROM adjustments WHERE exchange=?1"
                " ORDER BY exdate, symbol;");
    s.Bind(1, ExchangeName(exchange));
    for (;;) {
        const auto row = s.Next();
        if (!row) return Failed(row.error());
        if (!*row) return records;
        const auto exDate = DateFromIso(s.Text(1));
        // A factor stored as text is refused here instead of reading as a number; the range test
        // written as a negation also refuses a NaN.
        const bool number = s.Type(2) == SQLITE_FLOAT || s.Type(2) == SQLITE_INTEGER;
        const double factor = s.Real(2);
        const auto reason = AdjustmentReasonFromText(s.Text(5));
        // Unlike Dates, a row that cannot be read fails the whole read instead of being passed
        // over.
        if (!exDate || !number || !(factor >= kMinFactor && factor <= kMaxFactor) || !reason)
            return Failed("the adjustment of " + s.Text(0) + " on \"" + s.Text(1) + "\" cannot be read (factor \"" +
                          s.Text(2) + "\", reason \"" + s.Text(5) + "\")");
        records.push_back({s.Text(0), *exDate, factor, s.Text(3), s.Text(4), *reason, s.Text(6)});
    }
}

Result<std::string> Ledger::CloseLinesOf(const std::string& ex) const {
    Statement s(m_db, "SELECT lines FROM closes WHERE exchange=?1;");
    s.Bind(1, ex);
    const auto row = s.Next();
    if (!row) return row.failure();
    // The view points into SQLite's row and is copied before the statement goes; an exchange with
    // no row gives an empty text.
    return *row ? std::string(s.TextView(0)) : std::string();
}

Result<std::vector<KeptClose>> Ledger::Closes(Exchange exchange) const {
    const auto lines = CloseLinesOf(ExchangeName(exchange));
    if (!lines) return Failed(lines.error());
    return ReadCloseLines(*lines);
}

// Reads the current lines, merges the closes in and writes the whole text back; both callers run
// it inside InTransaction, so no other writer changes the lines between read and write.
Result<> Ledger::InsertCloses(const std::string& ex, const std::vector<const CloseTexts*>& closes) {
    const auto lines = CloseLinesOf(ex);
    if (!lines) return lines.failure();
    const auto merged = MergeCloseLines(*lines, closes);
    if (!merged) return merged.failure();
    Statement upsert(m_db,
                     "INSERT INTO closes(exchange, lines) VALUES(?1, ?2)"
                     " ON CONFLICT(exchange) DO UPDATE SET lines=excluded.lines;");
    // ex and merged outlive the statement's single step, so they are bound without a copy, which
    // saves copying a long text once more.
    upsert.BindKept(1, ex).BindKept(2, *merged);
    return upsert.Run();
}

Result<> Ledger::KeepCloses(Exchange exchange, const std::vector<KeptClose>& closes) {
    const std::string ex = ExchangeName(exchange);
    const CloseTexts texts = TextsOf(closes);
    return InTransaction([&]() -> Result<> { return InsertCloses(ex, {&texts}); });
}

std::string_view VerdictKindText(VerdictKind kind) {
    return kVerdicts[static_cast<size_t>(kind)];
}

std::optional<VerdictKind> VerdictKindFromText(std::string_view text) {
    return FromTable<VerdictKind>(kVerdicts, text);
}

std::string_view RenameStateText(RenameState state) {
    return kRenameStates[static_cast<size_t>(state)];
}

std::optional<RenameState> RenameStateFromText(std::string_view text) {
    return FromTable<RenameState>(kRenameStates, text);
}

Result<std::vector<WitnessVerdict>> Ledger::Verdicts(Exchange exchange) const {
    std::vector<WitnessVerdict> verdicts;
    Statement s(m_db,
                "SELECT symbol, exdate, kind, factor, subject, session, looks, recorded FROM verdicts"
                " WHERE exchange=?1 ORDER BY exdate, symbol;");
    s.Bind(1, ExchangeName(exchange));
    for (;;) {
        const auto row = s.Next();
        if (!row) return Failed(row.error());
        if (!*row) return verdicts;
        const auto exDate = DateFromIso(s.Text(1)), session = DateFromIso(s.Text(5));
        const auto kind = VerdictKindFromText(s.Text(2));
        const double factor = s.Real(3);
        // A verdict passed over could apply an action the exchange's data contradicts.
        if (!exDate || !session || !kind || !(factor >= kMinFactor && factor <= kMaxFactor))
            return Failed("the verdict of " + s.Text(0) + " on \"" + s.Text(1) + "\" cannot be read (kind \"" +
                          s.Text(2) + "\", factor \"" + s.Text(3) + "\")");
        verdicts.push_back(
            {s.Text(0), *exDate, *kind, factor, s.Text(4), *session, static_cast<int>(s.Integer(6)), s.Text(7)});
    }
}

Result<std::vector<RenameRecord>> Ledger::Renames(Exchange exchange) const {
    std::vector<RenameRecord> renames;
    Statement s(m_db,
                "SELECT old, new, date, isin, state, why, quotes, recorded FROM renames WHERE exchange=?1"
                " ORDER BY date, old;");
    s.Bind(1, ExchangeName(exchange));
    for (;;) {
        const auto row = s.Next();
        if (!row) return Failed(row.error());
        if (!*row) return renames;
        const auto date = DateFromIso(s.Text(2));
        const auto state = RenameStateFromText(s.Text(4));
        // A rename passed over could be carried a second time.
        if (!date || !state)
            return Failed("the rename of " + s.Text(0) + " to " + s.Text(1) + " on \"" + s.Text(2) +
                          "\" cannot be read (state \"" + s.Text(4) + "\")");
        renames.push_back(
            {s.Text(0), s.Text(1), *date, s.Text(3), *state, s.Text(5), static_cast<long>(s.Integer(6)), s.Text(7)});
    }
}

Result<> Ledger::InsertRenames(const std::string& ex, const std::vector<RenameRecord>& renames,
                               const std::string& when) {
    // Writing a rename again with the same old, new and date updates its state, ISIN, why, quotes
    // and time instead of adding a row.
    Statement upsert(m_db,
                     "INSERT INTO renames(exchange, old, new, date, isin, state, why, quotes, recorded)"
                     " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT(exchange, old, new, date) DO UPDATE SET"
                     " isin=excluded.isin, state=excluded.state, why=excluded.why, quotes=excluded.quotes,"
                     " recorded=excluded.recorded;");
    for (const RenameRecord& r : renames) {
        upsert.Reset();
        upsert.Bind(1, ex).Bind(2, r.oldSymbol).Bind(3, r.newSymbol).Bind(4, IsoDate(r.date)).Bind(5, r.isin);
        upsert.Bind(6, RenameStateText(r.state)).Bind(7, r.why).Bind(8, static_cast<std::int64_t>(r.quotes));
        upsert.Bind(9, r.recorded.empty() ? when : r.recorded);
        if (auto done = upsert.Run(); !done) return done;
    }
    return Ok();
}

Result<> Ledger::RecordRename(Exchange exchange, const RenameRecord& rename) {
    const std::string ex = ExchangeName(exchange), when = platform::LocalTimeText();
    return InTransaction([&]() -> Result<> { return InsertRenames(ex, {rename}, when); });
}

Result<> Ledger::RecordDayHistory(Exchange exchange, const DayHistoryRecord& day) {
    // Every factor of the verdicts and dropped adjustments is checked first, so a bad one writes
    // nothing of the day.
    for (const WitnessVerdict& v : day.verdicts)
        if (const auto refused = FactorRefused("the verdict", v.symbol, v.exDate, v.factor)) return Failed(*refused);
    for (const AdjustmentRecord& a : day.dropped)
        if (const auto refused = FactorRefused("the adjustment", a.symbol, a.exDate, a.factor)) return Failed(*refused);
    const std::string ex = ExchangeName(exchange), when = platform::LocalTimeText();
    return InTransaction([&]() -> Result<> {
        const CloseTexts closes = TextsOf(day.closes);
        // The day's kept closes are merged first and its close texts over them; where both name
        // one symbol and series of the same session, the later list's close stays.
        if (auto r = InsertCloses(ex, {&closes, &day.closeTexts}); !r) return r;
        Statement verdict(m_db,
                          "INSERT INTO verdicts(exchange, symbol, exdate, kind, factor, subject, session, looks,"
                          " recorded) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"
                          " ON CONFLICT(exchange, symbol, exdate) DO UPDATE SET kind=excluded.kind,"
                          " factor=excluded.factor, subject=excluded.subject, session=excluded.session,"
                          " looks=excluded.looks, recorded=excluded.recorded;");
        for (const WitnessVerdict& v : day.verdicts) {
            verdict.Reset();
            verdict.Bind(1, ex).Bind(2, v.symbol).Bind(3, IsoDate(v.exDate)).Bind(4, VerdictKindText(v.kind));
            verdict.Bind(5, v.factor).Bind(6, v.subject).Bind(7, IsoDate(v.session));
            verdict.Bind(8, static_cast<std::int64_t>(v.looks)).Bind(9, v.recorded.empty() ? when : v.recorded);
            if (auto r = verdict.Run(); !r) return r;
        }
        // Dropped adjustments go through the same insert as applied ones, so an adjustment already
        // recorded for that symbol and ex-date stays as it was.
        if (auto r = InsertAdjustments(ex, day.dropped, when); !r) return r;
        return InsertRenames(ex, day.renames, when);
    });
}

Result<std::string> SetLedgerAside(const std::string& path, Date today) {
    // The aside name carries the day; when it or its -wal is taken, -2, -3 and so on are tried, so
    // two ledgers set aside on one day both survive.
    const std::string stem = path + ".damaged-" + FormatDate(today, "yyyymmdd");
    std::string aside = stem;
    for (int n = 2; Present(PathOf(aside)) || Present(PathOf(aside + "-wal")); ++n)
        aside = stem + "-" + std::to_string(n);
    std::error_code ec;
    // The database moves first; its -wal and -shm follow under the same new name.
    fs::rename(PathOf(path), PathOf(aside), ec);
    if (ec) return Fail(path + " not moved to " + aside + ": " + ec.message());
    // The write-ahead log goes with it: left in place, SQLite would play it into the new ledger.
    for (const char* companion : {"-wal", "-shm"}) {
        if (!Present(PathOf(path + companion))) continue;
        fs::rename(PathOf(path + companion), PathOf(aside + companion), ec);
        if (ec) return Fail(path + companion + " not moved to " + aside + companion + ": " + ec.message());
    }
    return aside;
}

}  // namespace ledrovo
