#pragma once
// The stand-in server as real processes, for the tests of the session and of the export: a private
// runtime folder, a database folder, and its quotes read back from the server's SQLite file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "amibroker/BrokerSession.h"
#include "platform/Automation.h"
#include "platform/ProcessTable.h"
#include "platform/posix/BrokerFolder.h"
#include "support/TempDir.h"

namespace servertest {
namespace fs = std::filesystem;
using Key = std::pair<std::string, std::string>;  // ticker, YYYY-MM-DD
using Values = std::array<double, 6>;             // open, high, low, close, volume, openint
using Quotes = std::map<Key, Values>;

// Returns an empty map when the file cannot be opened; the handle is closed even then, because the
// open may hand one back on failure. The map is keyed by ticker and date, so two reads compare
// equal whatever order the rows come back in.
inline Quotes ReadQuotes(const std::string& dbFolder) {
    Quotes q;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2((dbFolder + "/quotes.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return q;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT ticker, date, open, high, low, close, volume, openint FROM quotes", -1, &st, nullptr);
    // st stays null if the prepare fails, for instance when the table is not there, and the loop
    // then reads nothing.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        Values v;
        // Columns 2 to 7 hold the six values in the order of Values.
        for (int i = 0; i < 6; ++i) v[i] = sqlite3_column_double(st, 2 + i);
        q[{reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
           reinterpret_cast<const char*>(sqlite3_column_text(st, 1))}] = v;
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return q;
}

inline std::string FullName(const std::string& dbFolder, const std::string& ticker) {
    sqlite3* h = nullptr;
    sqlite3_open_v2((dbFolder + "/quotes.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT fullname FROM symbols WHERE ticker = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, ticker.c_str(), -1, SQLITE_TRANSIENT);
    // An unknown ticker gives "?" rather than an empty string.
    std::string name = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "?";
    sqlite3_finalize(st);
    sqlite3_close(h);
    return name;
}

inline std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> f;
    std::stringstream in(s);
    std::string cell;
    while (std::getline(in, cell, ',')) f.push_back(cell);
    // getline drops an empty last field, so it is added back: "a,b," gives three fields, the last
    // one empty.
    if (!s.empty() && s.back() == ',') f.push_back("");
    return f;
}

inline std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        // Strips the carriage return of a CRLF line end.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

inline bool Alive(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The state letter follows ") " after the command name; rfind takes the last bracket, so a
    // name that holds one does not mislead. A missing /proc entry gives empty text and false, and
    // a zombie counts as ended.
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

struct ServerFixture : testing::Test {
    testsupport::TempDir dir;
    std::unique_ptr<platform::IProcessTable> processes = platform::SystemProcessTable();
    std::string db = (dir / "db").string();
    std::string programFolder;
    platform::Activator activate;
    std::unique_ptr<ledrovo::BrokerSession> session;

    void SetUp() override {
        ::setenv(platform::kBrokerDirVariable, (dir / "run").c_str(), 1);
        // Runs after the variable is set, so the session's activation starts its server under
        // dir/run.
        UseProgramFolder(LEDROVO_BIN_DIR);
        fs::create_directories(db);
    }
    void TearDown() override {
        // The session goes before the processes are ended, and any server a test left running is
        // ended here, so the next test starts with none.
        session.reset();
        for (const auto& e : processes->Snapshot())
            if (ledrovo::IsBrokerName(e.exeName)) processes->EndServer(e.pid);
        ::unsetenv(platform::kBrokerDirVariable);
    }
    // The program folder, and a session whose activation starts the server from it.
    void UseProgramFolder(const std::string& folder) {
        programFolder = folder;
        activate = platform::SystemActivator(folder);
        // A new session replaces the old one, so a test may switch to a folder without a server
        // and back.
        session = std::make_unique<ledrovo::BrokerSession>(activate, *processes);
    }
    std::vector<std::int32_t> Servers() {
        std::vector<std::int32_t> pids;
        for (const auto& e : processes->Snapshot())
            if (ledrovo::IsBrokerName(e.exeName)) pids.push_back(e.pid);
        return pids;
    }
    // The import definition of NSE's import files, beside the program.
    std::string NseDefinition() const { return (fs::path(programFolder) / "nse.format").string(); }
    // One NSE line in a file of its own.
    std::string OneQuoteFile() {
        testsupport::WriteFile(
            dir / "one.txt", "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,02-JAN-2008,10.5,11,10,10.75,950,0\r\n");
        return (dir / "one.txt").string();
    }
    // Loads db and imports one NSE line through the session.
    void ImportOneQuote() {
        const auto loaded = session->LoadDatabase(db);
        // These ASSERTs only leave this helper; a caller that goes on after a failure runs on
        // without the quote.
        ASSERT_TRUE(loaded) << loaded.error();
        // The result must carry no error, and its value must say the load succeeded; both are
        // needed.
        ASSERT_TRUE(*loaded);
        const auto imported = session->Import(OneQuoteFile(), NseDefinition());
        ASSERT_TRUE(imported) << imported.error();
    }
};

}  // namespace servertest
