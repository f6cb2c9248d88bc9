#pragma once
// The stand-in charting server's state: the loaded database, imports held in memory until a
// save, and the late-bound members the program calls.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "ImportDefinition.h"

struct sqlite3;

namespace broker {

// quotes.db of one database folder.
class QuoteStore {
public:
    static std::unique_ptr<QuoteStore> Open(const std::string& folder, std::string& why);
    ~QuoteStore();
    QuoteStore(const QuoteStore&) = delete;
    QuoteStore& operator=(const QuoteStore&) = delete;

    bool HasSymbol(const std::string& ticker);
    // One transaction: a quote of the same ticker and date replaces the stored one.
    bool Save(const std::map<std::string, std::string>& symbols,
              const std::map<std::pair<std::string, std::string>, Quote>& quotes, std::string& why);

private:
    explicit QuoteStore(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
};

inline constexpr const char* kDatabaseFile = "quotes.db";
inline constexpr const char* kImportLog = "import.log";

struct ImportReport {
    int imported = 0, skipped = 0;
};

class Broker {
public:
    explicit Broker(const std::string& defaultDatabase);

    // {"member": name, "args": [...]} -> {"result": ...} or {"error": text}.
    nlohmann::json Handle(const nlohmann::json& request);

    const std::string& DatabasePath() const { return m_database; }
    bool LoadDatabase(const std::string& folder);
    // 0 when the file was read; 1 when the file, 2 when the definition could not be read. With
    // $DEBUG, every row passed over gets a line in import.log in the database folder.
    int Import(const std::string& file, const std::string& definition, ImportReport& report);
    bool SaveDatabase();

private:
    std::string m_database;
    std::unique_ptr<QuoteStore> m_store;
    std::map<std::string, std::string> m_symbols;                   // ticker -> full name
    std::map<std::pair<std::string, std::string>, Quote> m_quotes;  // (ticker, date) -> quote
};

}  // namespace broker
