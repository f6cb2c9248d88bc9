// The export's steps over a recording automation object.
#include "amibroker/Export.h"

#include <gtest/gtest.h>

#include "Fakes.h"
#include "base/Exchanges.h"
#include "support/ScriptedPrompts.h"

namespace {
using amitest::Call;
using ledrovo::MakeDate;

// Each fixture shares one call log between the recording object and the fake process table (linked
// in SetUp), so Calls() shows object calls and process ends in the order they happened. The
// session's activation lambda returns the same recording object every time. When startsServer is
// true it also adds pid 4242 to the running table, so that server appears only after activation
// and counts as one the export started. That is why the expected lists end with "end 4242".
struct ExportFixture : testing::Test {
    testsupport::ScriptedPrompts prompts;
    amitest::FakeProcessTable table;
    std::shared_ptr<std::vector<Call>> log = std::make_shared<std::vector<Call>>();
    std::shared_ptr<amitest::RecordingObject> object = std::make_shared<amitest::RecordingObject>(log);
    bool startsServer = true;
    // The lambda captures this, so a test can flip startsServer or preload table.running before
    // Export() and the next activation sees the change.
    ledrovo::BrokerSession session{[this](const std::string&) -> std::shared_ptr<platform::IAutomationObject> {
                                       if (startsServer) table.running.push_back({4242, "ledrovo-broker"});
                                       return object;
                                   },
                                   table, prompts};
    ledrovo::ExportRequest request;

    void SetUp() override {
        // Linking the table to the same log must happen before any export; without it, "end" calls
        // would not show up in Calls().
        table.log = log;
        UseExchange(ledrovo::Exchange::NSE);
        request.programFolder = "/prog";
        // From and to are the same day, 7 March 2011, so the default request is a one-day range.
        request.from = request.to = MakeDate(2011, 3, 7);
    }
    void UseExchange(ledrovo::Exchange exchange) {
        // The array is indexed by PositionOf(exchange), so its five entries must follow that
        // function's ordering of exchanges.
        static const char* const kDatabases[] = {"/db/nse", "/db/bse", "/db/fo", "", ""};
        request.exchange = exchange;
        request.databaseFolder = kDatabases[ledrovo::PositionOf(exchange)];
        // The data folder is the program folder plus the profile's folder name. For NSE that gives
        // "/prog/NSEFiles", as in the expected import paths.
        request.dataFolder = "/prog/" + std::string(ledrovo::Profile(exchange).dataFolder);
    }
    // The download option's list entry: what the export imports.
    void Option(int option) {
        // kIndicesOnly turns off the daily files and kEodOnly turns off the index file; any other
        // value keeps both. The cases show 0 importing both, 1 only index.csv and 2 only the daily
        // files.
        request.dailyFiles = option != ledrovo::kIndicesOnly;
        request.indexFile = option != ledrovo::kEodOnly;
    }
    // Only the outcome is returned; messages, hourglass count and calls are checked through
    // prompts and the log.
    ledrovo::ExportOutcome Export() { return RunExport(request, session, prompts).outcome; }
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (const auto& c : *log) {
            std::string s = c.member;
            // String arguments are appended bare and other values through dump(), so the import's
            // numeric first argument renders as "0".
            for (const auto& a : c.args) s += " " + (a.is_string() ? a.get<std::string>() : a.dump());
            out.push_back(s);
        }
        return out;
    }
};

// The name becomes the test-name suffix. The calls are the exact expected log lines, in order.
struct RangeCase {
    const char* name;
    ledrovo::Exchange exchange;
    int option;
    ledrovo::Date from, to;
    std::vector<std::string> calls;
};

class ExportRange : public ExportFixture, public testing::WithParamInterface<RangeCase> {};

// Every case must finish Done with exactly the listed calls. It must show one information message
// with the done text and leave the hourglass count at zero.
TEST_P(ExportRange, ImportsEveryCalendarDayThenTheIndexFile) {
    const RangeCase& c = GetParam();
    UseExchange(c.exchange);
    request.from = c.from;
    request.to = c.to;
    Option(c.option);
    EXPECT_EQ(Export(), ledrovo::ExportOutcome::Done);
    EXPECT_EQ(Calls(), c.calls);
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].text, ledrovo::kExportDoneText);
    EXPECT_EQ(prompts.shown[0].icon, ledrovo::Icon::Information);
    EXPECT_EQ(prompts.hourglass, 0);
}

// NSE and F&O daily files share the NSE definition, BSE has its own, and the index file always
// uses the index definition.
const std::string kNseDef = "/prog/nse.format", kBseDef = "/prog/bse.format", kIndexDef = "/prog/index.format";
// The weekend case spans Friday 4 to Monday 7 March 2011 and expects four daily imports, including
// the 5th and 6th. The MCX case uses option 0 yet gets no daily imports, only index.csv.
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

// A start of 8 March after the end of 7 March is rejected before activation. No call is logged and
// no pid is added, leaving only one exclamation message.
TEST_F(ExportFixture, StartAfterEndOnlyWarns) {
    request.from = MakeDate(2011, 3, 8);
    EXPECT_EQ(Export(), ledrovo::ExportOutcome::InvalidRange);
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(table.running.empty());
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].icon, ledrovo::Icon::Exclamation);
    EXPECT_EQ(prompts.shown[0].title, ledrovo::kInvalidRangeTitle);
    EXPECT_EQ(prompts.hourglass, 0);
}

// A failed export saves nothing: the instance it started is ended without a save.
TEST_F(ExportFixture, RefusedDatabaseShowsTheMessageAndStillEndsTheStartedServer) {
    // With loads false, loaddatabase reports failure. The unattended flag does not suppress this
    // error message, unlike the done message.
    object->loads = false;
    request.unattended = true;
    EXPECT_EQ(Export(), ledrovo::ExportOutcome::DatabaseError);
    // After the refused load no import, refresh or save follows; only the started server is ended.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loaddatabase /db/nse", "end 4242"}));
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].text, "Error opening AmiBroker Database.");
    EXPECT_EQ(prompts.shown[0].title, "Database Error...");
    EXPECT_EQ(prompts.hourglass, 0);
}

// An import that fails part-way ends the instance the export started without saving it, so the
// database stays as the user last saved it; the user's own instance is left alone.
TEST_F(ExportFixture, FailingCallShowsExportInAmiAndEndsTheStartedServerButNotTheUsersOwn) {
    // The first import fails, so the index import, refreshall and savedatabase never run.
    object->failOn = "import";
    EXPECT_EQ(Export(), ledrovo::ExportOutcome::Failed);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loaddatabase /db/nse",
                                                 "import 0 /prog/NSEFiles/20110307.txt " + kNseDef, "end 4242"}));
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].text, "Error! in ExportInAmi, please inform support@ledrovo.in with some description");

    // Second round: pid 4000 is already running and activation adds nothing, so after the same
    // failure no end call appears at all.
    log->clear();
    startsServer = false;
    table.running = {{4000, "ledrovo-broker"}};
    EXPECT_EQ(Export(), ledrovo::ExportOutcome::Failed);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"loaddatabase /db/nse", "import 0 /prog/NSEFiles/20110307.txt " + kNseDef}));
}

// The user's own server keeps running with the imports, and is not saved: saving is the user's.
TEST_F(ExportFixture, UsersOwnServerIsNeitherSavedNorEnded) {
    // Nothing new appears in the table after activation, so the export treats pid 4000 as not its
    // own.
    startsServer = false;
    table.running = {{4000, "ledrovo-broker"}};
    request.unattended = true;
    EXPECT_EQ(Export(), ledrovo::ExportOutcome::Done);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"loaddatabase /db/nse", "import 0 /prog/NSEFiles/20110307.txt " + kNseDef,
                                        "import 0 /prog/NSEFiles/index.csv " + kIndexDef, "refreshall"}));
    // No process was ended, so the user's server is still listed.
    EXPECT_TRUE(table.ended.empty());
}

TEST_F(ExportFixture, UnattendedShowsNoSuccessMessage) {
    // Unattended suppresses only the success message; the started server is still saved and ended,
    // as the last call shows.
    request.unattended = true;
    EXPECT_EQ(Export(), ledrovo::ExportOutcome::Done);
    EXPECT_EQ(prompts.Count("msg"), 0);
    EXPECT_EQ(Calls().back(), "end 4242");
}

}  // namespace
