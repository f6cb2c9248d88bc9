#pragma once
// Ledger files for tests: the ledger the program wrote before versions (tests/data/ledger), statements
// run on a ledger file as a person with the sqlite3 shell would, and a file's bytes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace testsupport {

// tests/data/ledger/landed-v0.db: NSE and BSE days of September 2026 with their files, and two NSE
// adjustments, in the schema without a version (landed-v0.sql beside it made it).
inline std::filesystem::path LandedLedger() {
    return std::filesystem::path(LEDROVO_SOURCE_DIR) / "tests/data/ledger/landed-v0.db";
}

// Runs sql on the database file; the test fails with SQLite's message when it does not run.
inline void RunSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why << "\n" << sql;
}

// The first column of the first row sql gives, as text; "" when none.
inline std::string QueryText(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    std::string text;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
        sqlite3_column_text(s, 0))
        text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    else
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return text;
}

// The ways a ledger file is found damaged, each made at path from a good ledger (copied there first
// when given).
enum class Damage { RandomBytes, Truncated, Corrupted, Directory, LinkToDevice };

inline const char* DamageName(Damage d) {
    switch (d) {
        case Damage::RandomBytes:
            return "RandomBytes";
        case Damage::Truncated:
            return "Truncated";
        case Damage::Corrupted:
            return "Corrupted";
        case Damage::Directory:
            return "Directory";
        case Damage::LinkToDevice:
            return "LinkToDevice";
    }
    return "";
}

inline void MakeDamaged(Damage damage, const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    const std::string good = ReadFile(LandedLedger());  // seven pages of 4096 bytes
    switch (damage) {
        case Damage::RandomBytes: {
            std::string bytes(20000, '\0');
            unsigned state = 12345;
            for (char& c : bytes) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
            WriteFile(path, bytes);
            break;
        }
        case Damage::Truncated:
            WriteFile(path, good.substr(0, 3 * 4096));
            break;
        case Damage::Corrupted: {
            // The cells at the end of the files table's page overwritten.
            std::string bytes = good;
            bytes.replace(3 * 4096 + 3000, 600, std::string(600, '\xff'));
            WriteFile(path, bytes);
            break;
        }
        case Damage::Directory:
            fs::create_directories(path / "inside");
            break;
        case Damage::LinkToDevice:
            fs::create_symlink("/dev/null", path);
            break;
    }
}

}  // namespace testsupport
