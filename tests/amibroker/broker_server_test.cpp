// The stand-in server as real processes: activation, instance control, and the export end to end
// with real exchange files, read back from the server's SQLite file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "amibroker/BrokerSession.h"
#include "amibroker/Export.h"
#include "base/Exchanges.h"
#include "base/RunSinks.h"
#include "base/Text.h"
#include "convert/BseConverter.h"
#include "convert/FileNames.h"
#include "convert/FoConverter.h"
#include "convert/NseConverter.h"
#include "ledger/Ledger.h"
#include "platform/Automation.h"
#include "platform/ProcessTable.h"
#include "platform/posix/BrokerFolder.h"
#include "support/DeepJson.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;
using Key = std::pair<std::string, std::string>;  // ticker, YYYY-MM-DD
using Values = std::array<double, 6>;             // open, high, low, close, volume, openint
using Quotes = std::map<Key, Values>;

// Reads every stored quote from quotes.db into a map by ticker and date; a file that cannot be
// opened, or a query that cannot be prepared, gives an empty map.
Quotes ReadQuotes(const std::string& dbFolder) {
    Quotes q;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2((dbFolder + "/quotes.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return q;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT ticker, date, open, high, low, close, volume, openint FROM quotes", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        Values v;
        // The six numeric columns follow ticker and date.
        for (int i = 0; i < 6; ++i) v[i] = sqlite3_column_double(st, 2 + i);
        q[{reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
           reinterpret_cast<const char*>(sqlite3_column_text(st, 1))}] = v;
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return q;
}

// The fullname stored for ticker in the symbols table, or "?" when it has none.
std::string FullName(const std::string& dbFolder, const std::string& ticker) {
    sqlite3* h = nullptr;
    sqlite3_open_v2((dbFolder + "/quotes.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT fullname FROM symbols WHERE ticker = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, ticker.c_str(), -1, SQLITE_TRANSIENT);
    std::string name = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "?";
    sqlite3_finalize(st);
    sqlite3_close(h);
    return name;
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> f;
    std::stringstream in(s);
    std::string cell;
    while (std::getline(in, cell, ',')) f.push_back(cell);
    // A trailing comma means an empty last field, which getline does not return.
    if (!s.empty() && s.back() == ',') f.push_back("");
    return f;
}

std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        // The exchange files end their lines with CRLF; without this the '\r' would stay in the
        // last field.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// Whether pid runs and is no zombie, judged by the state letter after the name in /proc; a pid
// with no entry is not alive.
bool Alive(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

struct ServerFixture : testing::Test {
    testsupport::TempDir dir;
    // Records what the session and the export show, so tests can count the messages and read their
    // text and title.
    testsupport::ScriptedPrompts prompts;
    std::unique_ptr<platform::IProcessTable> processes = platform::SystemProcessTable();
    std::string db = (dir / "db").string();
    std::string programFolder;
    platform::Activator activate;
    std::unique_ptr<ledrovo::BrokerSession> session;

    void SetUp() override {
        ::setenv(platform::kBrokerDirVariable, (dir / "run").c_str(), 1);
        UseProgramFolder(LEDROVO_BIN_DIR);
        fs::create_directories(db);
    }
    void TearDown() override {
        // The session first, then any broker-named process a test left behind.
        session.reset();
        for (const auto& e : processes->Snapshot())
            if (ledrovo::IsBrokerName(e.exeName)) processes->EndServer(e.pid);
        ::unsetenv(platform::kBrokerDirVariable);
    }
    // The program folder, and a session whose activation starts the server from it.
    void UseProgramFolder(const std::string& folder) {
        programFolder = folder;
        activate = platform::SystemActivator(folder);
        // The session is given the process table and the prompts, which are declared before it.
        session = std::make_unique<ledrovo::BrokerSession>(activate, *processes, prompts);
    }
    // Ids of the running processes with a broker name, looked up afresh each call.
    std::vector<std::int32_t> Servers() {
        std::vector<std::int32_t> pids;
        for (const auto& e : processes->Snapshot())
            if (ledrovo::IsBrokerName(e.exeName)) pids.push_back(e.pid);
        return pids;
    }
    // An export of one exchange's data folder into a database.
    ledrovo::ExportRequest Request(ledrovo::Exchange exchange, const fs::path& data, const std::string& database,
                                   ledrovo::Date from, ledrovo::Date to, bool indexFile = true) const {
        // programFolder is read at call time, so a request made after UseProgramFolder points at
        // the new folder.
        ledrovo::ExportRequest r;
        r.exchange = exchange;
        r.dataFolder = data.string();
        r.databaseFolder = database;
        r.programFolder = programFolder;
        r.from = from;
        r.to = to;
        r.indexFile = indexFile;
        return r;
    }
    ledrovo::ExportOutcome Export(ledrovo::Exchange exchange, const fs::path& data, const std::string& database,
                                  ledrovo::Date from, ledrovo::Date to, bool indexFile = true) {
        // Only the outcome is kept; the messages are in prompts.
        return ledrovo::RunExport(Request(exchange, data, database, from, to, indexFile), *session, prompts).outcome;
    }
    // Loads db and imports one NSE line through the object.
    void ImportOneQuote(platform::IAutomationObject& o) {
        testsupport::WriteFile(
            dir / "one.txt", "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,02-JAN-2008,10.5,11,10,10.75,950,0\r\n");
        ASSERT_EQ(o.Invoke("loaddatabase", {db}), true);
        // The definition is the daily one for the exchange, taken from the program folder; 0 is
        // the import's success code.
        const auto r = o.Invoke("import", {0, (dir / "one.txt").string(),
                                           ledrovo::DailyDefinitionFile(programFolder, ledrovo::Exchange::NSE)});
        ASSERT_EQ(r, 0);
    }
};

TEST_F(ServerFixture, NotRunningServerIsStartedSavedAndEnded) {
    ASSERT_TRUE(Servers().empty());
    // No server runs yet, so Connect starts one.
    session->Connect();
    ASSERT_TRUE(session->Available());
    const auto servers = Servers();
    ASSERT_EQ(servers.size(), 1u);
    // A 0 in PidsBefore means no server ran before the connection; PidsAfter holds the one it
    // started.
    EXPECT_EQ(session->PidsBefore()[0], 0);
    EXPECT_EQ(session->PidsAfter()[0], servers[0]);
    // The runtime folder is private to its owner.
    EXPECT_EQ(fs::status(dir / "run").permissions() & fs::perms::all, fs::perms::owner_all);
    ImportOneQuote(session->Broker());

    // Saves and ends only the instance the session started: the process is gone, the quote is in
    // the file, and the object no longer answers.
    session->SaveAndEndStarted();
    EXPECT_FALSE(Alive(servers[0]));
    EXPECT_EQ(ReadQuotes(db).size(), 1u);
    EXPECT_THROW(session->Broker().Invoke("refreshall"), platform::AutomationError);
}

TEST_F(ServerFixture, ServerRunningBeforeTheConnectionIsNeitherSavedNorEnded) {
    // users keeps the first instance's object for the whole test.
    auto users = activate("Broker.Application");  // the user's own instance
    const auto servers = Servers();
    ASSERT_EQ(servers.size(), 1u);
    session->Connect();
    EXPECT_EQ(session->PidsBefore()[0], servers[0]);
    EXPECT_EQ(session->PidsAfter()[0], servers[0]);
    ImportOneQuote(session->Broker());
    // The session did not start this instance, so it neither saves nor ends it, and the file stays
    // empty.
    session->SaveAndEndStarted();
    EXPECT_TRUE(Alive(servers[0]));
    EXPECT_TRUE(ReadQuotes(db).empty());
    // Both connections reach the same instance, which still holds the import.
    users->Invoke("savedatabase");
    EXPECT_EQ(ReadQuotes(db).size(), 1u);
}

TEST_F(ServerFixture, ServerEndedWithoutSaveLosesItsImports) {
    session->Connect();
    ImportOneQuote(session->Broker());
    // Ending the server without a save throws the import away, and the next Connect starts a fresh
    // one.
    ASSERT_TRUE(processes->EndServer(session->PidsAfter()[0]));
    session->Connect();
    ASSERT_TRUE(session->Available());
    EXPECT_NE(session->PidsAfter()[0], 0);
    // A fresh server opens the Default database under the runtime folder, not db.
    EXPECT_EQ(session->Broker().Invoke("databasepath"), (dir / "run" / "Default").string());
    EXPECT_TRUE(ReadQuotes(db).empty());
}

TEST_F(ServerFixture, UnknownMemberAndWrongArgumentsRaise) {
    // Class names match whatever their case, and an unknown class cannot be activated.
    auto o = activate("broker.application");
    EXPECT_THROW(o->Invoke("nosuchmember"), platform::AutomationError);
    EXPECT_THROW(o->Invoke("loaddatabase", {}), platform::AutomationError);
    EXPECT_EQ(o->Invoke("LoadDatabase", {""}), false);
    EXPECT_THROW(activate("Other.Application"), platform::AutomationError);
}

// One line sent to the running server on a connection of its own, and the reply line.
std::string Ask(const std::string& line) {
    sockaddr_un addr;
    // The socket path comes from the broker folder the fixture set, so the line reaches the server
    // activated in this test.
    const int fd = platform::UnixSocket(platform::SocketPath(platform::BrokerFolder()), addr);
    std::string reply;
    // An empty reply stands for any failure: no socket, no connection, or a send that failed.
    if (fd < 0) return reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string text = line + "\n";
        bool sent = true;
        for (size_t done = 0; sent && done < text.size();) {
            // send may write only part of the text, and the loop goes on from done; MSG_NOSIGNAL
            // makes a closed peer an error rather than SIGPIPE.
            const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            sent = n > 0;
            if (sent) done += static_cast<size_t>(n);
        }
        // The reply is read one byte at a time up to its newline, so nothing past the line is
        // taken.
        char c;
        while (sent && ::recv(fd, &c, 1, 0) == 1 && c != '\n') reply += c;
    }
    ::close(fd);
    return reply;
}

// One crafted import type, and the error the server must answer it with.
struct HostileRequest {
    const char* name;
    std::string type;  // the import type as the request's text has it
    const char* error;
};

// ServerFixture gives the runtime folder and its teardown; the parameter gives the request.
class HostileRequests : public ServerFixture, public testing::WithParamInterface<HostileRequest> {};

// An import request made to hurt the server is answered with an error: the server lives on and
// imports nothing.
TEST_P(HostileRequests, AreAnsweredWithAnErrorAndImportNothing) {
    const auto& c = GetParam();
    auto o = activate("Broker.Application");
    testsupport::WriteFile(dir / "one.txt",
                           "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,02-JAN-2008,10.5,11,10,10.75,950,0\r\n");
    ASSERT_EQ(o->Invoke("loaddatabase", {db}), true);
    const nlohmann::json file = (dir / "one.txt").string();
    const nlohmann::json definition = ledrovo::DailyDefinitionFile(programFolder, ledrovo::Exchange::NSE);
    // The type is pasted as raw text, so numbers that no int can hold reach the server's parser as
    // written.
    const std::string reply =
        Ask("{\"member\":\"import\",\"args\":[" + c.type + "," + file.dump() + "," + definition.dump() + "]}");
    // The whole reply is the error object alone.
    EXPECT_EQ(reply, nlohmann::json({{"error", c.error}}).dump());
    // The server still answers after the request, and a save writes no quote.
    EXPECT_EQ(o->Invoke("savedatabase"), true);
    EXPECT_TRUE(ReadQuotes(db).empty());
}

// 2^32, -2^32 and the largest unsigned 64-bit number are integers to the JSON parser and are
// refused as types; one past that is parsed as a floating number, so it fails as an argument of
// the wrong type.
INSTANTIATE_TEST_SUITE_P(
    Requests, HostileRequests,
    testing::Values(HostileRequest{"nestedDeep", testsupport::NestedArrays(testsupport::kHostileDepth), "Bad request"},
                    // Numbers an int would read as 0, or as another number.
                    HostileRequest{"typeOf2To32", "4294967296", "Unsupported import type"},
                    HostileRequest{"typeOfMinus2To32", "-4294967296", "Unsupported import type"},
                    HostileRequest{"typeOfLargest64BitNumber", "18446744073709551615", "Unsupported import type"},
                    HostileRequest{"typeBeyond64Bits", "18446744073709551616",
                                   "Wrong number or type of arguments: import"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerFixture, AnIdThatIsNoLongerTheServerIsNotEnded) {
    // The child runs sleep and is surely no server; _exit(127) ends it if the exec fails.
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // As if the server's id had been reused: the session's end asks the table, which looks again.
    EXPECT_FALSE(processes->EndServer(child));
    // The refused end left the child running; it is killed and reaped below, so no zombie stays.
    EXPECT_TRUE(Alive(child));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST_F(ServerFixture, MissingServerShowsTheExportErrorAndEmptyDatabasePathTheDatabaseError) {
    const ledrovo::Date day = ledrovo::MakeDate(2016, 1, 1);
    // A folder with no server in it: activation fails, so the export fails with one message.
    UseProgramFolder((dir / "noserver").string());
    EXPECT_EQ(Export(ledrovo::Exchange::NSE, dir / "NSEFiles", db, day, day), ledrovo::ExportOutcome::Failed);
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown.back().text,
              "Error! in ExportInAmi, please inform support@ledrovo.in with some description");
    EXPECT_FALSE(session->Available());

    UseProgramFolder(LEDROVO_BIN_DIR);
    // An empty database folder gives the database error, with its own text and title.
    EXPECT_EQ(Export(ledrovo::Exchange::NSE, dir / "NSEFiles", "", day, day), ledrovo::ExportOutcome::DatabaseError);
    EXPECT_EQ(prompts.shown.back().text, "Error opening AmiBroker Database.");
    EXPECT_EQ(prompts.shown.back().title, "Database Error...");
    EXPECT_TRUE(Servers().empty());  // the instance the run started was ended all the same
}

// Real exchange files through the converters, exported, and read back from the database; the
// expected quotes are read off the exchange files here, independently of the converters.
struct EndToEnd : ServerFixture {
    Quotes expected;  // what the database must hold: a later line of the same ticker and date wins

    // Stores five prices from f beginning at first, read with strtod, and the open interest given
    // apart; a later call for the same key overwrites.
    void Expect(const std::string& ticker, const std::string& date, const std::vector<std::string>& f, size_t first,
                double oi) {
        Values v{};
        for (int i = 0; i < 5; ++i) v[i] = std::strtod(f[first + i].c_str(), nullptr);
        v[5] = oi;
        expected[{ticker, date}] = v;
    }

    ledrovo::ConvertOptions choices;  // EQ and BE, no Metastock file, names as BSE symbols

    // An NSE bhavcopy converted into the import file out (EQ and BE rows).
    void NseFile(const std::string& bhav, const std::string& out, bool expect) {
        const fs::path source = fs::path(LEDROVO_REALDATA_DIR) / "nse_cm_legacy" / bhav;
        const std::string dayFile = ledrovo::ReplaceAll(out, ".txt", ".csv");
        // The day file is copied to the output's name with .csv, and converting it must write out.
        fs::copy_file(source, dayFile, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(ledrovo::ConvertNseDayFile(dayFile, {}, false, choices).ok());
        ASSERT_TRUE(fs::exists(out));
        // A day outside the export range is converted, but nothing is expected of it.
        if (!expect) return;
        for (const auto& line : Lines(source)) {
            const auto f = Split(line);
            // The header and every series but EQ and BE are not imported.
            if (f[0] == "SYMBOL" || (f[1] != "EQ" && f[1] != "BE")) continue;
            // Columns 2 to 5 are the prices and column 8 the volume; the date is fixed, because
            // only the 2016-01-01 file is passed with expect.
            const std::vector<std::string> prices{f[2], f[3], f[4], f[5], f[8]};
            Expect(f[0], "2016-01-01", prices, 0, 0);
        }
    }
};

// Adjusted history: a bonus and a split of the kept list applied to the quotes before their
// ex-dates (prices divided, volume and open interest multiplied), once, as the ledger records; the
// kept import files stay as the exchange's data gave them.
TEST_F(ServerFixture, SplitAndBonusAdjustTheQuotesBeforeTheirExDatesOnce) {
    using ledrovo::MakeDate;
    const fs::path data = dir / "NSEFiles";
    fs::create_directories(data);
    // Five days; ABC's bonus goes ex on 17 Oct and DEF's split on 16 Oct, so the raw prices change
    // on those days.
    const std::pair<const char*, const char*> days[] = {{"20231012", "12-OCT-2023"},
                                                        {"20231013", "13-OCT-2023"},
                                                        {"20231016", "16-OCT-2023"},
                                                        {"20231017", "17-OCT-2023"},
                                                        {"20231018", "18-OCT-2023"}};
    std::map<std::string, std::string> raw;
    for (const auto& [file, date] : days) {
        // Days before each ex-date carry the prices as they were before the action.
        const bool beforeBonus = std::string(file) < "20231017", beforeSplit = std::string(file) < "20231016";
        std::string text = "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\n";
        text += std::string("ABC,") + date +
                (beforeBonus ? ",200,210.5,190.1,205.35,1000,30" : ",101,106,99,104,2100,60") + "\r\n";
        text += std::string("DEF,") + date + (beforeSplit ? ",1000,1010,990,1005,400,0" : ",200,202,198,201,2000,0") +
                "\r\n";
        text += std::string("XYZ,") + date + ",50,51,49,50.5,700,0\r\n";
        raw[file] = text;
        testsupport::WriteFile(data / (std::string(file) + ".txt"), text);
    }
    // The month's corporate actions: a bonus, a split, and a rights issue that is not adjusted.
    testsupport::WriteFile(
        data / "corporate-actions-2023-10.json",
        R"({"fetched":"01-11-2023","data":[)"
        R"({"symbol":"ABC","series":"EQ","subject":"Bonus 1:1","exDate":"17-Oct-2023"},)"
        R"({"symbol":"DEF","series":"EQ","subject":"Face Value Split (Sub-Division) - From Rs 10/- Per Share To Rs 2/- Per Share","exDate":"16-Oct-2023"},)"
        R"({"symbol":"XYZ","series":"EQ","subject":"Rights 1:5 @ Premium Rs 390/- Per Share","exDate":"16-Oct-2023"}]})");
    std::string why;
    auto ledger = ledrovo::Ledger::Open((dir / "ledger.db").string(), why);
    ASSERT_TRUE(ledger) << why;
    // Every run uses the same ledger, so adjustments recorded by one run are seen by the next; the
    // index file is off.
    const auto exportRange = [&](ledrovo::Date from, ledrovo::Date to, ledrovo::MemoryLog& log) {
        ledrovo::ExportRequest r = Request(ledrovo::Exchange::NSE, data, db, from, to, false);
        r.adjustHistory = true;
        return ledrovo::RunExport(r, *session, prompts, {ledger.get(), &log}).outcome;
    };

    ledrovo::MemoryLog first;
    ASSERT_EQ(exportRange(MakeDate(2023, 10, 16), MakeDate(2023, 10, 18), first), ledrovo::ExportOutcome::Done);
    // Bonus 1:1 gives ABC a factor of 2 and the split from 10 to 2 gives DEF a factor of 5; the
    // rights issue is logged as not adjusted, and no line starting "Check " is logged.
    EXPECT_NE(first.Text().find("Adjusted ABC before 17-10-2023 (x2): Bonus 1:1"), std::string::npos) << first.Text();
    EXPECT_NE(first.Text().find("Adjusted DEF before 16-10-2023 (x5): "), std::string::npos) << first.Text();
    EXPECT_NE(first.Text().find("Not adjusted XYZ 16-10-2023 (rights): "), std::string::npos) << first.Text();
    EXPECT_EQ(first.Text().find("Check "), std::string::npos) << first.Text();
    const Quotes quotes = ReadQuotes(db);
    // ABC's raw 200, 210.5, 190.1, 205.35, 1000 and 30 on 12 Oct: the prices halved give 100,
    // 105.25, 95.05 and 102.675, stored as 102.68; volume and open interest doubled give 2000 and
    // 60.
    EXPECT_EQ(quotes.at({"ABC", "2023-10-12"}), (Values{100, 105.25, 95.05, 102.68, 2000, 60}));
    EXPECT_EQ(quotes.at({"ABC", "2023-10-16"}), (Values{100, 105.25, 95.05, 102.68, 2000, 60}));
    // From the ex-date on, the raw values stand.
    EXPECT_EQ(quotes.at({"ABC", "2023-10-17"}), (Values{101, 106, 99, 104, 2100, 60}));
    // DEF before its split, divided by 5: 1000, 1010, 990 and 1005 become 200, 202, 198 and 201,
    // and volume 400 becomes 2000.
    EXPECT_EQ(quotes.at({"DEF", "2023-10-13"}), (Values{200, 202, 198, 201, 2000, 0}));
    EXPECT_EQ(quotes.at({"DEF", "2023-10-16"}), (Values{200, 202, 198, 201, 2000, 0}));
    EXPECT_EQ(quotes.at({"XYZ", "2023-10-16"}), (Values{50, 51, 49, 50.5, 700, 0}));
    // 3 tickers on 3 days make 9, and ABC and DEF on 12 and 13 Oct add 4.
    EXPECT_EQ(quotes.size(), 13u);  // the range's three days, and the two before of the adjusted symbols
    // The kept day files still hold the text written above.
    for (const auto& [file, text] : raw) EXPECT_EQ(testsupport::ReadFile(data / (file + ".txt")), text) << file;
    // Two adjustments are recorded, ABC's and DEF's; XYZ's rights issue adds none.
    EXPECT_EQ(ledger->Adjustments(ledrovo::Exchange::NSE).size(), 2u);

    // Exported again, and an earlier day alone: the same quotes, nothing applied twice.
    ledrovo::MemoryLog second, earlier;
    ASSERT_EQ(exportRange(MakeDate(2023, 10, 16), MakeDate(2023, 10, 18), second), ledrovo::ExportOutcome::Done);
    ASSERT_EQ(exportRange(MakeDate(2023, 10, 12), MakeDate(2023, 10, 12), earlier), ledrovo::ExportOutcome::Done);
    EXPECT_EQ(second.Text().find("Adjusted "), std::string::npos) << second.Text();
    // The only new quote is XYZ on 12 Oct; ABC and DEF keep their adjusted values for that day.
    Quotes withEarlier = quotes;
    withEarlier[{"XYZ", "2023-10-12"}] = Values{50, 51, 49, 50.5, 700, 0};
    EXPECT_EQ(ReadQuotes(db), withEarlier);
    EXPECT_EQ(ledger->Adjustments(ledrovo::Exchange::NSE).size(), 2u);
    std::vector<std::string> left;
    // Five day files and the corporate-actions file make six.
    for (const auto& e : fs::directory_iterator(data)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left.size(), 6u);  // no adjusted copy stays
}

TEST_F(EndToEnd, NseDaysAndIndexFileReadBackAndASecondExportReplaces) {
    const fs::path data = dir / "NSEFiles";
    fs::create_directories(data);
    NseFile("cm01JAN2016bhav.csv", (data / "20160101.txt").string(), true);
    NseFile("cm23MAR2020bhav.csv", (data / "20200323.txt").string(), false);  // outside the range
    // Index file: SYMBOL,DATE(DDMMYYYY),OPEN,HIGH,LOW,CLOSE,VOLUMN from the exchange's index closes.
    {
        std::ofstream o(data / "index.csv", std::ios::binary);
        o << "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN\r\n";
        int rows = 0;
        for (const auto& line : Lines(fs::path(LEDROVO_REALDATA_DIR) / "nse_index" / "ind_close_all_01092026.csv")) {
            const auto f = Split(line);
            if (f[0] == "Index Name") continue;
            std::string alias;
            // The alias is the index name upper-cased with its spaces dropped.
            for (char c : f[0])
                if (c != ' ') alias += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // dd-mm-yyyy becomes ddmmyyyy: "01-09-2026" gives "01092026".
            const std::string date = f[1].substr(0, 2) + f[1].substr(3, 2) + f[1].substr(6, 4);
            // Every line is written, including rows with "-" in a price or the volume.
            o << alias << ',' << date << ',' << f[2] << ',' << f[3] << ',' << f[4] << ',' << f[5] << ',' << f[8]
              << "\r\n";
            if (f[2] == "-" || f[3] == "-" || f[4] == "-" || f[8] == "-") continue;  // not a quote: passed over
            const std::vector<std::string> prices{f[2], f[3], f[4], f[5], f[8]};
            Expect(alias, "2026-09-01", prices, 0, 0);
            ++rows;
        }
        // Fails the test if the real data file yielded almost no quotes.
        ASSERT_GT(rows, 100);
    }
    // The range holds 2016-01-01 but not 2020-03-23; the index file is exported too, with its own
    // date.
    const ledrovo::Date from = ledrovo::MakeDate(2015, 12, 31), to = ledrovo::MakeDate(2016, 1, 2);
    ASSERT_EQ(Export(ledrovo::Exchange::NSE, data, db, from, to), ledrovo::ExportOutcome::Done);
    EXPECT_EQ(prompts.shown.back().text, ledrovo::kExportDoneText);
    // The run ended the server it started.
    EXPECT_TRUE(Servers().empty());
    const Quotes first = ReadQuotes(db);
    EXPECT_EQ(first, expected);
    const Values nifty = first.at({"NIFTY50", "2026-09-01"});
    EXPECT_EQ(nifty, (Values{24077.55, 24143.15, 23952.55, 24055.8, 334207690, 0}));
    EXPECT_EQ(first.at({"20MICRONS", "2016-01-01"}), (Values{36, 36.3, 34.6, 35.2, 73518, 0}));

    // A second export of the same files replaces the quotes rather than adding to them.
    ASSERT_EQ(Export(ledrovo::Exchange::NSE, data, db, from, to), ledrovo::ExportOutcome::Done);
    EXPECT_EQ(ReadQuotes(db), first);
}

TEST_F(EndToEnd, BseDaysWithFullNamesAndFnOWithOpenInterest) {
    const fs::path bse = dir / "BSEFiles";
    fs::create_directories(bse);
    const std::pair<const char*, const char*> days[] = {{"EQ080719.CSV", "08-Jul-2019"},
                                                        {"EQ100719.CSV", "10-Jul-2019"}};
    std::string someName, someCode;
    for (const auto& [file, date] : days) {
        // The first two characters of the date are the day: "08-Jul-2019" gives "2019-07-08".
        const std::string iso = std::string("2019-07-") + date[0] + date[1];
        // atoi stops at the dash, so it reads only the day.
        const ledrovo::Date d = ledrovo::MakeDate(2019, 7, std::atoi(date));
        // The day file is named eq followed by ddmmyy, with .csv.
        const fs::path dayFile = bse / ("eq" + ledrovo::FormatDate(d, "ddmmyy") + ".csv");
        fs::copy_file(fs::path(LEDROVO_REALDATA_DIR) / "bse_eq" / file, dayFile);
        ASSERT_TRUE(
            ledrovo::ConvertBseDayFile(dayFile.string(), ledrovo::ImportFilePath(bse.string(), d), d, choices).ok());
        for (const auto& line : Lines(fs::path(LEDROVO_REALDATA_DIR) / "bse_eq" / file)) {
            const auto f = Split(line);
            // The header and codes of 600000 and above are not expected.
            if (f[0] == "SC_CODE" || std::atoi(f[0].c_str()) >= 600000) continue;
            // Names keep their padding in the file, and the import keeps it in the ticker.
            const std::vector<std::string> prices{f[4], f[5], f[6], f[7], f[11]};
            // Columns 4 to 7 are the prices and column 11 the volume; the name in f[1] is the
            // ticker, padding and all.
            Expect(f[1], iso, prices, 0, 0);
            // The last row read gives one name and code to check the stored full name by.
            someName = f[1], someCode = f[0];
        }
    }
    ASSERT_EQ(
        Export(ledrovo::Exchange::BSE, bse, db, ledrovo::MakeDate(2019, 7, 8), ledrovo::MakeDate(2019, 7, 10), false),
        ledrovo::ExportOutcome::Done);
    EXPECT_EQ(ReadQuotes(db), expected);
    // The full name stored for this exchange's ticker is its code.
    EXPECT_EQ(FullName(db, someName), someCode);
    EXPECT_EQ(ReadQuotes(db).at({"ABB LTD.    ", "2019-07-08"}),
              (Values{1543.00, 1558.60, 1457.65, 1484.85, 14648, 0}));
    // The trimmed name is no ticker.
    EXPECT_EQ(ReadQuotes(db).count({"ABB LTD.", "2019-07-08"}), 0u);

    // F&O: contract tickers, dd-Mmm-yyyy dates, volume in units and open interest.
    const fs::path fo = dir / "F&OFiles";
    fs::create_directories(fo);
    const ledrovo::Date foDay = ledrovo::MakeDate(2020, 3, 23);
    fs::copy_file(fs::path(LEDROVO_SOURCE_DIR) / "tests/e2e/data/fo23MAR2020bhav.csv", fo / "fo23MAR2020bhav.csv");
    // The lot file is put where LotFilePath says the converter looks for it.
    fs::copy_file(fs::path(LEDROVO_REALDATA_DIR) / "fo_mktlots/fo_mktlots.csv", ledrovo::LotFilePath(fo.string()));
    // Options are converted too, which brings the one traded option into the export.
    choices.optionData = true;
    ASSERT_TRUE(ledrovo::ConvertFoDayFile((fo / "fo23MAR2020bhav.csv").string(), foDay, fo.string(), choices).ok());
    const std::string foDb = (dir / "fodb").string();
    fs::create_directories(foDb);
    ASSERT_EQ(Export(ledrovo::Exchange::FO, fo, foDb, foDay, foDay, false), ledrovo::ExportOutcome::Done);
    const Quotes foQuotes = ReadQuotes(foDb);
    // Three NIFTY and two SBIN futures, one traded option; lots 75 and 3000 from the real lot file.
    ASSERT_EQ(foQuotes.size(), 6u);
    EXPECT_EQ(foQuotes.at({"NIFTY-I", "2020-03-23"}), (Values{7945, 8080, 7583.6, 7636.1, 18775050, 12480150}));
    EXPECT_EQ(foQuotes.at({"SBIN-II", "2020-03-23"}), (Values{199, 202, 189, 192.3, 4680000, 6039000}));
    EXPECT_EQ(foQuotes.at({"NIFTY-I-CE-7500", "2020-03-23"}), (Values{560, 790, 390.5, 512.3, 2259600, 652275}));
}

}  // namespace
