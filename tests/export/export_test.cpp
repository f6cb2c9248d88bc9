// The export's steps over a recording automation object: the calls made, the events told and the
// result with its reason. The export shows nothing: the window's and the unattended start's boxes are
// tested with them.
#include "export/Export.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "amibroker/Fakes.h"
#include "base/Exchanges.h"
#include "base/RunLogLines.h"
#include "support/TempDir.h"

namespace {
using amitest::Call;
using ledrovo::MakeDate;

// The events of a run, kept.
struct Recorder : ledrovo::IRunObserver {
    // Every event the export tells, in the order OnEvent received them. Tests clear this between
    // exports that share one fixture.
    std::vector<ledrovo::RunEvent> events;
    void OnEvent(const ledrovo::RunEvent& e) override { events.push_back(e); }
    // Keeps only the export-progress events and renders each as "file done/total", so a test can
    // compare the progress told with the imports it expects. All other events are skipped.
    std::vector<std::string> Imported() const {
        std::vector<std::string> files;
        for (const auto& e : events)
            if (const auto* p = std::get_if<ledrovo::event::ExportProgress>(&e))
                files.push_back(p->file + " " + std::to_string(p->done) + "/" + std::to_string(p->total));
        return files;
    }
    // Keeps only the events for which LogLineOf gives a line, as their text. This lets a test
    // check exactly which log lines a run produced.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& e : events)
            if (const auto line = ledrovo::LogLineOf(e)) lines.push_back(line->text);
        return lines;
    }
};

struct ExportFixture : testing::Test {
    amitest::FakeProcessTable table;
    // One call log is shared by the recording object and the process table, which are joined in
    // SetUp. Calls() therefore shows object members and process ends in a single order, e.g.
    // "savedatabase" then "end 4242".
    std::shared_ptr<std::vector<Call>> log = std::make_shared<std::vector<Call>>();
    std::shared_ptr<amitest::RecordingObject> object = std::make_shared<amitest::RecordingObject>(log);
    bool startsServer = true;
    bool activationFails = false;
    // Activation as the export sees it. When activationFails is set, it throws AutomationError,
    // like a program that cannot be reached. Otherwise, when startsServer is set, it adds process
    // 4242 to the table as the server this activation started; the export is expected to end that
    // process later. Every activation returns the same recording object.
    ledrovo::BrokerSession session{[this](const std::string&) -> std::shared_ptr<platform::IAutomationObject> {
                                       if (activationFails) throw platform::AutomationError("class not registered");
                                       if (startsServer) table.running.push_back({4242, "ledrovo-broker"});
                                       return object;
                                   },
                                   table};
    ledrovo::ExportRequest request;
    Recorder recorder;
    // RunEvents forwards to recorder, so each event the export tells lands in recorder.events.
    ledrovo::RunEvents events{&recorder};

    void SetUp() override {
        // Must be set before any export, or process ends would not appear among the calls.
        table.log = log;
        UseExchange(ledrovo::Exchange::NSE);
        request.programFolder = "/prog";
        // A one-day range, so by default the export imports a single day file, 20110307.txt.
        request.from = request.to = MakeDate(2011, 3, 7);
    }
    void UseExchange(ledrovo::Exchange exchange) {
        // Indexed by PositionOf(exchange). The last two entries are empty, so an exchange at
        // either of those positions loads a database with no path; the MCX case expects
        // "loaddatabase " with nothing after it.
        static const char* const kDatabases[] = {"/db/nse", "/db/bse", "/db/fo", "", ""};
        request.exchange = exchange;
        request.databaseFolder = kDatabases[ledrovo::PositionOf(exchange)];
        // The day files sit under the program folder in the exchange's own folder, e.g. NSE gives
        // "/prog/NSEFiles".
        request.dataFolder = "/prog/" + std::string(ledrovo::Profile(exchange).dataFolder);
    }
    // The download option's list entry: what the export imports.
    void Option(int option) {
        // kIndicesOnly turns off the day files, kEodOnly turns off the index file, and any other
        // value keeps both. In the range cases, 0 imports both, 1 only index.csv and 2 only the
        // day files.
        request.dailyFiles = option != ledrovo::kIndicesOnly;
        request.indexFile = option != ledrovo::kEodOnly;
    }
    // A null ledger means the export runs without one; the adjusted-history tests depend on that.
    ledrovo::ExportResult Export(ledrovo::Ledger* ledger = nullptr) {
        return RunExport(request, session, events, ledger);
    }
    // Each call becomes its member name followed by its arguments. String arguments appear as they
    // are and other values as their JSON text, so the numeric first argument of an import shows as
    // "import 0 ...".
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (const auto& c : *log) {
            std::string s = c.member;
            for (const auto& a : c.args) s += " " + (a.is_string() ? a.get<std::string>() : a.dump());
            out.push_back(s);
        }
        return out;
    }
};

// One export scenario: name becomes the test's name, and calls is the complete call list expected,
// in order.
struct RangeCase {
    const char* name;
    ledrovo::Exchange exchange;
    int option;
    ledrovo::Date from, to;
    std::vector<std::string> calls;
};

class ExportRange : public ExportFixture, public testing::WithParamInterface<RangeCase> {};

TEST_P(ExportRange, ImportsEveryCalendarDayThenTheIndexFile) {
    const RangeCase& c = GetParam();
    UseExchange(c.exchange);
    request.from = c.from;
    request.to = c.to;
    Option(c.option);
    const ledrovo::ExportResult result = Export();
    EXPECT_EQ(result.outcome, ledrovo::ExportOutcome::Done);
    EXPECT_EQ(result.reason, "");
    EXPECT_TRUE(result.listFaults.empty());
    EXPECT_EQ(Calls(), c.calls);
    // One progress event after each import, counting them.
    std::vector<std::string> imported;
    // "import 0 " is 9 characters long, so the path runs from index 9 to the last space. For
    // example, "import 0 /prog/NSEFiles/20110307.txt /prog/nse.format" yields
    // "/prog/NSEFiles/20110307.txt".
    for (const std::string& call : c.calls)
        if (call.rfind("import 0 ", 0) == 0) imported.push_back(call.substr(9, call.rfind(' ') - 9));
    // Numbers the imports in order. The four BSE days become ".../20110304.txt 1/4" through
    // ".../20110307.txt 4/4".
    for (size_t i = 0; i < imported.size(); ++i)
        imported[i] += " " + std::to_string(i + 1) + "/" + std::to_string(imported.size());
    EXPECT_EQ(recorder.Imported(), imported);
}

// The definition files passed with each import. The F&O case expects the NSE definition.
const std::string kNseDef = "/prog/nse.format", kBseDef = "/prog/bse.format", kIndexDef = "/prog/index.format";
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportRange,
    testing::Values(
        RangeCase{"OneDayBothFiles",
                  ledrovo::Exchange::NSE,
                  0,
                  MakeDate(2011, 3, 7),
                  MakeDate(2011, 3, 7),
                  {"loaddatabase /db/nse", "import 0 /prog/NSEFiles/20110307.txt " + kNseDef,
                   "import 0 /prog/NSEFiles/index.csv " + kIndexDef, "refreshall", "savedatabase", "end 4242"}},
        RangeCase{"WeekendDaysAreImportedToo",
                  ledrovo::Exchange::BSE,
                  2,
                  MakeDate(2011, 3, 4),
                  MakeDate(2011, 3, 7),
                  {"loaddatabase /db/bse", "import 0 /prog/BSEFiles/20110304.txt " + kBseDef,
                   "import 0 /prog/BSEFiles/20110305.txt " + kBseDef, "import 0 /prog/BSEFiles/20110306.txt " + kBseDef,
                   "import 0 /prog/BSEFiles/20110307.txt " + kBseDef, "refreshall", "savedatabase", "end 4242"}},
        RangeCase{"IndicesOnly",
                  ledrovo::Exchange::NSE,
                  1,
                  MakeDate(2011, 3, 1),
                  MakeDate(2011, 3, 9),
                  {"loaddatabase /db/nse", "import 0 /prog/NSEFiles/index.csv " + kIndexDef, "refreshall",
                   "savedatabase", "end 4242"}},
        RangeCase{"FnOUsesTheNseDefinition",
                  ledrovo::Exchange::FO,
                  2,
                  MakeDate(2011, 2, 28),
                  MakeDate(2011, 3, 1),
                  {"loaddatabase /db/fo", "import 0 /prog/F&OFiles/20110228.txt " + kNseDef,
                   "import 0 /prog/F&OFiles/20110301.txt " + kNseDef, "refreshall", "savedatabase", "end 4242"}},
        RangeCase{"McxImportsNoDays",
                  ledrovo::Exchange::MCX,
                  0,
                  MakeDate(2011, 3, 1),
                  MakeDate(2011, 3, 2),
                  {"loaddatabase ", "import 0 /prog/MCXFiles/index.csv " + kIndexDef, "refreshall", "savedatabase",
                   "end 4242"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportFixture, StartAfterEndDoesNothing) {
    // The start date of 8 March now falls after the end date of 7 March kept from SetUp.
    request.from = MakeDate(2011, 3, 8);
    const ledrovo::ExportResult result = Export();
    EXPECT_EQ(result.outcome, ledrovo::ExportOutcome::InvalidRange);
    EXPECT_EQ(result.reason, "the start date is after the end date");
    // The range is refused before activation: no call is made, no server is started and no event
    // is told.
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(table.running.empty());
    EXPECT_TRUE(recorder.events.empty());
}

// A failed export saves nothing: the instance it started is ended without a save.
TEST_F(ExportFixture, RefusedDatabaseStillEndsTheStartedServer) {
    // loaddatabase is refused, so the expected calls skip every import and the save, and go
    // straight to ending 4242.
    object->loads = false;
    const ledrovo::ExportResult result = Export();
    EXPECT_EQ(result.outcome, ledrovo::ExportOutcome::DatabaseError);
    EXPECT_EQ(result.reason, "the charting program did not open the database \"/db/nse\"");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loaddatabase /db/nse", "end 4242"}));
}

// An import that fails part-way ends the instance the export started without saving it, so the
// database stays as the user last saved it; the user's own instance is left alone. The program's
// error is the reason.
TEST_F(ExportFixture, FailingCallSaysWhyAndEndsTheStartedServerButNotTheUsersOwn) {
    object->failOn = "import";
    ledrovo::ExportResult result = Export();
    EXPECT_EQ(result.outcome, ledrovo::ExportOutcome::Failed);
    // The failing file's path prefixes the program's error. No progress is told, because progress
    // follows each successful import.
    EXPECT_EQ(result.reason, "import of /prog/NSEFiles/20110307.txt: failed: import");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loaddatabase /db/nse",
                                                 "import 0 /prog/NSEFiles/20110307.txt " + kNseDef, "end 4242"}));
    EXPECT_TRUE(recorder.Imported().empty());

    // The second half starts over with the user's server 4000 already running and no server
    // started by activation. A failure at refreshall then leaves 4000 unended, and the reason
    // carries no file prefix.
    log->clear();
    startsServer = false;
    table.running = {{4000, "ledrovo-broker"}};
    object->failOn = "refreshall";
    result = Export();
    EXPECT_EQ(result.outcome, ledrovo::ExportOutcome::Failed);
    EXPECT_EQ(result.reason, "failed: refreshall");
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"loaddatabase /db/nse", "import 0 /prog/NSEFiles/20110307.txt " + kNseDef,
                                        "import 0 /prog/NSEFiles/index.csv " + kIndexDef, "refreshall"}));
}

// The user's own server keeps running with the imports, and is not saved: saving is the user's.
TEST_F(ExportFixture, UsersOwnServerIsNeitherSavedNorEnded) {
    startsServer = false;
    // A server present before activation is treated as the user's own. The expected calls
    // therefore stop at refreshall, with no savedatabase and no end.
    table.running = {{4000, "ledrovo-broker"}};
    EXPECT_EQ(Export().outcome, ledrovo::ExportOutcome::Done);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"loaddatabase /db/nse", "import 0 /prog/NSEFiles/20110307.txt " + kNseDef,
                                        "import 0 /prog/NSEFiles/index.csv " + kIndexDef, "refreshall"}));
    EXPECT_TRUE(table.ended.empty());
}

// No charting program: the activation's error is the reason. More servers than the slots: the
// export goes on, and the result names both list faults for the caller to show.
TEST_F(ExportFixture, UnreachableProgramAndListFaultsAreTold) {
    activationFails = true;
    ledrovo::ExportResult result = Export();
    EXPECT_EQ(result.outcome, ledrovo::ExportOutcome::Failed);
    EXPECT_EQ(result.reason, "the charting program could not be reached: class not registered");
    // Activation threw before the object was used, so no call was logged.
    EXPECT_TRUE(log->empty());

    activationFails = false;
    startsServer = false;
    // Twenty-two servers already running is more than the slots allow. The export still ends Done,
    // and the same fault is listed twice in result.listFaults.
    for (int i = 0; i < 22; ++i) table.running.push_back({100 + i, "ledrovo-broker"});
    result = Export();
    EXPECT_EQ(result.outcome, ledrovo::ExportOutcome::Done);
    EXPECT_EQ(result.listFaults,
              (std::vector<std::string>{"more server processes than slots", "more server processes than slots"}));
}

// Adjusted history asked without a ledger: the history is not adjusted, and a line says so.
TEST_F(ExportFixture, AdjustedHistoryWithoutALedgerIsNotAdjusted) {
    // NSE and BSE each tell the line once when no ledger is given, while F&O tells none.
    request.adjustHistory = true;
    EXPECT_EQ(Export().outcome, ledrovo::ExportOutcome::Done);
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{"History not adjusted: the ledger is not open"}));
    // BSE's history is adjusted too (by the exchange's previous close), so it needs the ledger as well;
    // F&O's is not.
    recorder.events.clear();
    UseExchange(ledrovo::Exchange::BSE);
    EXPECT_EQ(Export().outcome, ledrovo::ExportOutcome::Done);
    EXPECT_EQ(recorder.Lines(), (std::vector<std::string>{"History not adjusted: the ledger is not open"}));
    recorder.events.clear();
    UseExchange(ledrovo::Exchange::FO);
    EXPECT_EQ(Export().outcome, ledrovo::ExportOutcome::Done);
    EXPECT_TRUE(recorder.Lines().empty());
}

// The ledger refuses the adjustments once the database holds them: the export fails with the
// ledger's reason, and nothing is told as adjusted.
TEST_F(ExportFixture, LedgerThatRefusesTheAdjustmentsFailsTheExportWithItsReason) {
    testsupport::TempDir dir;
    // A real folder, because an export with adjusted history reads the day files and the month's
    // corporate-actions file from disk.
    request.dataFolder = (dir / "NSEFiles").string();
    request.adjustHistory = true;
    // Only the day file is imported, which keeps the expected call list at six entries.
    request.indexFile = false;
    // Friday closes at 20 and Monday at 10, with a 1:1 bonus listed as ex-dated 07-Mar.
    testsupport::WriteFile(dir / "NSEFiles" / "20110304.txt",
                           "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,04-MAR-2011,20,21,19,20,100,0\r\n");
    testsupport::WriteFile(dir / "NSEFiles" / "20110307.txt",
                           "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,07-MAR-2011,10,11,9,10,200,0\r\n");
    testsupport::WriteFile(
        dir / "NSEFiles" / "corporate-actions-2011-03.json",
        R"({"fetched":"01-04-2011","data":[{"symbol":"ABC","series":"EQ","subject":"Bonus 1:1","exDate":"07-Mar-2011"}]})");
    const std::string ledgerFile = (dir / "ledger.db").string();
    // Opening the ledger first creates its tables, which the second connection's trigger needs.
    auto opened = ledrovo::Ledger::Open(ledgerFile);
    ASSERT_TRUE(opened) << opened.error();
    const auto ledger = std::move(*opened);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(ledgerFile.c_str(), &db), SQLITE_OK);
    // The trigger aborts every insert into adjustments with the test's message, so the ledger
    // write fails once the database already holds the imports.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON adjustments BEGIN "
                           "SELECT RAISE(ABORT, 'refused by the test'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closes the second connection so that only the ledger keeps the file open.
    sqlite3_close(db);

    const ledrovo::ExportResult result = Export(ledger.get());
    EXPECT_EQ(result.outcome, ledrovo::ExportOutcome::Failed);
    EXPECT_NE(result.reason.find("ledger: "), std::string::npos) << result.reason;
    EXPECT_NE(result.reason.find("refused by the test"), std::string::npos) << result.reason;
    // The imports were made and saved before the ledger was asked.
    const std::vector<std::string> calls = Calls();
    // The six calls are loaddatabase, the day import, a history call, refreshall, savedatabase and
    // end 4242.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].rfind("import 0 " + request.dataFolder + "/20110307.txt ", 0), 0u) << calls[1];
    EXPECT_NE(calls[2].find("history"), std::string::npos) << calls[2];
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 3, calls.end()),
              (std::vector<std::string>{"refreshall", "savedatabase", "end 4242"}));
    EXPECT_TRUE(recorder.Lines().empty());
    // Because the trigger aborted the insert, the ledger holds no adjustment for NSE.
    EXPECT_TRUE(ledger->Adjustments(ledrovo::Exchange::NSE)->empty());
}

}  // namespace
