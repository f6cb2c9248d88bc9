/*
 * Keeps the broker's quote database and answers the requests the COM server passes on. QuoteStore
 * wraps an SQLite file with a symbols table and a daily quotes table. Broker keeps the current
 * database folder and an in-memory batch of imported symbols and quotes: Import adds rows from a
 * file to the batch, SaveDatabase writes the batch in one transaction and clears it, and
 * LoadDatabase drops it when it switches to another folder. Handle routes a JSON request by its
 * lower-cased member name, checks the arguments and answers with "result" or "error".
 */
#include "Broker.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "base/Numbers.h"
#include "base/Paths.h"

namespace broker {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {
struct Statement {
    sqlite3_stmt* s = nullptr;
    // Finalizes the statement however the function leaves; sqlite3_finalize on null does nothing.
    ~Statement() { sqlite3_finalize(s); }
};

std::string Lower(std::string s) {
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

json Error(const std::string& text) {
    return json{{"error", text}};
}
}  // namespace

std::unique_ptr<QuoteStore> QuoteStore::Open(const std::string& folder, std::string& why) {
    sqlite3* db = nullptr;
    const std::string file = ledrovo::TextOf(ledrovo::PathOf(folder) / kDatabaseFile);
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, carrying the message; a null
        // handle means it ran out of memory.
        why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db, 5000);
    // IF NOT EXISTS keeps the data of an existing database. The quotes key allows one row per
    // ticker and date.
    const char* schema =
        "CREATE TABLE IF NOT EXISTS symbols(ticker TEXT PRIMARY KEY, fullname TEXT);"
        "CREATE TABLE IF NOT EXISTS quotes(ticker TEXT, date TEXT, open REAL, high REAL, low REAL, close REAL,"
        " volume REAL, openint REAL, PRIMARY KEY (ticker, date));";
    if (sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<QuoteStore>(new QuoteStore(db));
}

QuoteStore::~QuoteStore() {
    sqlite3_close(m_db);
}

bool QuoteStore::HasSymbol(const std::string& ticker) {
    Statement st;
    if (sqlite3_prepare_v2(m_db, "SELECT 1 FROM symbols WHERE ticker = ?1", -1, &st.s, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(st.s, 1, ticker.c_str(), -1, SQLITE_TRANSIENT);
    // True only when a row was found; a statement that fails to prepare reads as an unknown
    // ticker.
    return sqlite3_step(st.s) == SQLITE_ROW;
}

bool QuoteStore::Save(const std::map<std::string, std::string>& symbols,
                      const std::map<std::pair<std::string, std::string>, Quote>& quotes, std::string& why) {
    // Every failure after BEGIN rolls the whole batch back, so a save is written fully or not at
    // all.
    auto fail = [&] {
        why = sqlite3_errmsg(m_db);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    // IMMEDIATE takes the write lock at once. When it fails no transaction is open, so there is
    // nothing to roll back.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(m_db);
        return false;
    }
    Statement sym, quote;
    // The upsert keeps a stored full name when the new one is empty: saving ("ABC", "") over
    // ("ABC", "Abc Corp") leaves "Abc Corp".
    if (sqlite3_prepare_v2(m_db,
                           "INSERT INTO symbols(ticker, fullname) VALUES(?1, ?2) ON CONFLICT(ticker) DO UPDATE SET "
                           "fullname = excluded.fullname WHERE excluded.fullname <> ''",
                           -1, &sym.s, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db,
                           "INSERT OR REPLACE INTO quotes(ticker, date, open, high, low, close, volume, openint) "
                           "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                           -1, &quote.s, nullptr) != SQLITE_OK)
        return fail();
    for (const auto& [ticker, fullName] : symbols) {
        sqlite3_bind_text(sym.s, 1, ticker.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(sym.s, 2, fullName.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(sym.s) != SQLITE_DONE) return fail();
        // Resetting lets the same statement run for the next row; the next iteration binds over
        // the old values.
        sqlite3_reset(sym.s);
    }
    // The map key is not used; the quote's own ticker and date are bound.
    for (const auto& [key, q] : quotes) {
        sqlite3_bind_text(quote.s, 1, q.ticker.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(quote.s, 2, q.date.c_str(), -1, SQLITE_TRANSIENT);
        const double values[] = {q.open, q.high, q.low, q.close, q.volume, q.openInt};
        // Binds open, high, low, close, volume and openint to parameters 3 to 8 in that order.
        for (int i = 0; i < 6; ++i) sqlite3_bind_double(quote.s, 3 + i, values[i]);
        if (sqlite3_step(quote.s) != SQLITE_DONE) return fail();
        sqlite3_reset(quote.s);
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    return true;
}

// Failures to create the folder are ignored. When it cannot be loaded, the path is still kept for
// databasepath, but no store is open.
Broker::Broker(const std::string& defaultDatabase) {
    std::error_code ec;
    fs::create_directories(ledrovo::PathOf(defaultDatabase), ec);
    if (!LoadDatabase(defaultDatabase)) m_database = defaultDatabase;
}

bool Broker::LoadDatabase(const std::string& folder) {
    std::error_code ec;
    // An empty path or one that is not a folder leaves the current database and batch as they are.
    if (folder.empty() || !fs::is_directory(ledrovo::PathOf(folder), ec)) return false;
    // Asking again for the loaded folder reopens nothing and keeps the unsaved batch.
    if (folder == m_database && m_store) return true;
    std::string why;
    auto store = QuoteStore::Open(folder, why);
    if (!store) return false;
    // Another database: what was not saved in the old one is dropped.
    m_store = std::move(store);
    m_database = folder;
    m_symbols.clear();
    m_quotes.clear();
    return true;
}

// Returns 2 when the definition cannot be read or parsed, 1 when the data file cannot be opened,
// and 0 otherwise, even when rows were skipped or the import stopped early.
int Broker::Import(const std::string& file, const std::string& definition, ImportReport& report) {
    std::ifstream defIn(ledrovo::PathOf(definition));
    ImportDefinition def;
    std::string why;
    if (!defIn || !ParseDefinition(defIn, def, why)) {
        // Nothing is imported; the log says why.
        std::ofstream log(ledrovo::PathOf(m_database) / kImportLog, std::ios::binary | std::ios::app);
        // why is only meaningful when the file opened and parsing failed.
        const std::string entry = definition + ": " + (defIn ? why : std::string("cannot read the definition")) + "\n";
        log.write(entry.data(), static_cast<std::streamsize>(entry.size()));
        return 2;
    }
    std::ifstream in(ledrovo::PathOf(file), std::ios::binary);
    if (!in) return 1;

    // Rows passed over are logged in the database folder: the file, the line number, the reason and
    // the row as it stands.
    std::ofstream log;
    std::string line;
    // Every skipped row is counted, but rows are logged only when the definition asks for debug.
    // The log is opened on the first entry and appended to.
    auto note = [&](int lineNo, const std::string& reason) {
        ++report.skipped;
        if (!def.debug) return;
        if (!log.is_open()) log.open(ledrovo::PathOf(m_database) / kImportLog, std::ios::binary | std::ios::app);
        std::string entry = file + ": line " + ledrovo::FormatInt(lineNo) + ": " + reason + ": ";
        entry += line;
        // Drops a trailing carriage return so rows from files with CRLF line ends log on one line.
        if (!entry.empty() && entry.back() == '\r') entry.pop_back();
        entry += '\n';
        log.write(entry.data(), static_cast<std::streamsize>(entry.size()));
    };
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        // Line numbers start at 1, so skipLines 1 passes over a single header line.
        if (lineNo <= def.skipLines) continue;
        // Blank lines, including ones holding only a carriage return, are neither counted nor
        // logged.
        if (line.empty() || line == "\r") continue;
        Quote q;
        if (!ParseRow(line, def, q, why)) {
            note(lineNo, why);
            // Without cont, the first bad row ends the import; rows before it stay in the batch.
            if (!def.cont) break;
            continue;
        }
        // A ticker counts as known when this batch has it or the open database already holds it.
        const bool known = m_symbols.count(q.ticker) || (m_store && m_store->HasSymbol(q.ticker));
        if (!known && !def.autoAdd) {
            note(lineNo, "ticker not in the database: " + q.ticker);
            continue;
        }
        // operator[] adds a new ticker with an empty name; a later non-empty name replaces it, and
        // an empty one keeps what is there.
        auto& fullName = m_symbols[q.ticker];
        if (!q.fullName.empty()) fullName = q.fullName;
        // A later row for the same ticker and date replaces the earlier one.
        m_quotes[{q.ticker, q.date}] = q;
        ++report.imported;
    }
    return 0;
}

// On failure the batch is kept, so a later save can try again.
bool Broker::SaveDatabase() {
    if (!m_store) return false;
    std::string why;
    if (!m_store->Save(m_symbols, m_quotes, why)) return false;
    m_symbols.clear();
    m_quotes.clear();
    return true;
}

json Broker::Handle(const json& request) {
    if (!request.is_object()) return Error("Bad request");
    // Members are looked at where they stand: a copy of a deeply nested value recurses once a level.
    const auto name = request.find("member");
    if (name == request.end() || !name->is_string()) return Error("Bad request");
    const std::string member = Lower(name->get<std::string>());
    // A request without "args" is treated as having an empty argument list.
    static const json kNoArgs = json::array();
    const auto given = request.find("args");
    const json& args = given == request.end() ? kNoArgs : *given;
    if (!args.is_array()) return Error("Bad arguments");
    const auto wrongArgs = [&] { return Error("Wrong number or type of arguments: " + member); };

    if (member == "databasepath") {
        if (!args.empty()) return wrongArgs();
        return {{"result", m_database}};
    }
    if (member == "loaddatabase") {
        if (args.size() != 1 || !args[0].is_string()) return wrongArgs();
        return {{"result", LoadDatabase(args[0].get<std::string>())}};
    }
    if (member == "import") {
        if (args.size() != 3 || !args[0].is_number_integer() || !args[1].is_string() || !args[2].is_string())
            return wrongArgs();
        // 64 bits: an int would read 4294967296 as 0.
        if (args[0].get<std::int64_t>() != 0) return Error("Unsupported import type");
        // Checked before any file is read, so nothing is parsed when no store is open.
        if (!m_store) return Error("No database loaded");
        ImportReport report;
        const int result = Import(args[1].get<std::string>(), args[2].get<std::string>(), report);
        return {{"result", result}, {"imported", report.imported}, {"skipped", report.skipped}};
    }
    if (member == "refreshall") {
        if (!args.empty()) return wrongArgs();
        // Nothing is refreshed; the member only reports true.
        return {{"result", true}};
    }
    if (member == "savedatabase") {
        if (!args.empty()) return wrongArgs();
        return {{"result", SaveDatabase()}};
    }
    // Member names are reported in lower case, as compared.
    return Error("Unknown name: " + member);
}

}  // namespace broker
