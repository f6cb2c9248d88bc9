// The export's steps over a recording automation object; and the database choice and help.
#include "amibroker/Export.h"

#include <gtest/gtest.h>

#include "Fakes.h"
#include "amibroker/DatabaseLocation.h"
#include "base/Exchanges.h"
#include "settings/modRegister.h"
#include "support/TestRun.h"

namespace {
using amitest::Call;
using ledrovo::MakeDate;

struct ExportFixture : testing::Test {
    testsupport::TestRun t;
    ledrovo::RunState& run = t.run;
    testsupport::ScriptedPrompts& prompts = t.prompts;
    amitest::FakeProcessTable table;
    std::shared_ptr<std::vector<Call>> log = std::make_shared<std::vector<Call>>();
    std::shared_ptr<amitest::RecordingObject> object = std::make_shared<amitest::RecordingObject>(log);
    bool startsServer = true;
    ledrovo::FixedControls controls;

    void SetUp() override {
        run.services.programFolder = "/prog";
        for (int i = 0; i < 4; ++i) run.gDataFolder[i] = std::string("/prog/") + ledrovo::ExchangeAt(i).dataFolder;
        run.gDatabasePath[0] = "/db/nse";
        run.gDatabasePath[1] = "/db/bse";
        run.gDatabasePath[2] = "/db/fo";
        run.gExchange = ledrovo::kNSE;
        table.log = log;
        run.services.processes = &table;
        run.services.activate = [this](const std::string&) -> std::shared_ptr<platform::IAutomationObject> {
            if (startsServer) table.running.push_back({4242, "ledrovo-broker"});
            return object;
        };
        controls.from = controls.to = MakeDate(2011, 3, 7);
    }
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

struct RangeCase {
    const char* name;
    int exchange, option;
    ledrovo::Date from, to;
    std::vector<std::string> calls;
};

class ExportRange : public ExportFixture, public testing::WithParamInterface<RangeCase> {};

TEST_P(ExportRange, ImportsEveryCalendarDayThenTheIndexFile) {
    const RangeCase& c = GetParam();
    run.gExchange = static_cast<std::int16_t>(c.exchange);
    controls.from = c.from;
    controls.to = c.to;
    controls.downloadOption = c.option;
    EXPECT_EQ(amibroker::ExportInAmi(run, controls), amibroker::ExportOutcome::Done);
    EXPECT_EQ(Calls(), c.calls);
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].text, amibroker::kExportDoneText);
    EXPECT_EQ(prompts.shown[0].icon, ledrovo::Icon::Information);
    EXPECT_EQ(prompts.hourglass, 0);
}

const std::string kNseDef = "/prog/nse.format", kBseDef = "/prog/bse.format", kIndexDef = "/prog/index.format";
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportRange,
    testing::Values(
        RangeCase{"OneDayBothFiles",
                  0,
                  0,
                  MakeDate(2011, 3, 7),
                  MakeDate(2011, 3, 7),
                  {"loaddatabase /db/nse", "import 0 /prog/NSEFiles/20110307.txt " + kNseDef,
                   "import 0 /prog/NSEFiles/index.csv " + kIndexDef, "refreshall", "savedatabase", "end 4242"}},
        RangeCase{"WeekendDaysAreImportedToo",
                  1,
                  2,
                  MakeDate(2011, 3, 4),
                  MakeDate(2011, 3, 7),
                  {"loaddatabase /db/bse", "import 0 /prog/BSEFiles/20110304.txt " + kBseDef,
                   "import 0 /prog/BSEFiles/20110305.txt " + kBseDef, "import 0 /prog/BSEFiles/20110306.txt " + kBseDef,
                   "import 0 /prog/BSEFiles/20110307.txt " + kBseDef, "refreshall", "savedatabase", "end 4242"}},
        RangeCase{"IndicesOnly",
                  0,
                  1,
                  MakeDate(2011, 3, 1),
                  MakeDate(2011, 3, 9),
                  {"loaddatabase /db/nse", "import 0 /prog/NSEFiles/index.csv " + kIndexDef, "refreshall",
                   "savedatabase", "end 4242"}},
        RangeCase{"FnOUsesTheNseDefinition",
                  2,
                  2,
                  MakeDate(2011, 2, 28),
                  MakeDate(2011, 3, 1),
                  {"loaddatabase /db/fo", "import 0 /prog/F&OFiles/20110228.txt " + kNseDef,
                   "import 0 /prog/F&OFiles/20110301.txt " + kNseDef, "refreshall", "savedatabase", "end 4242"}},
        RangeCase{"McxImportsNoDays",
                  3,
                  0,
                  MakeDate(2011, 3, 1),
                  MakeDate(2011, 3, 2),
                  {"loaddatabase ", "import 0 /prog/MCXFiles/index.csv " + kIndexDef, "refreshall", "savedatabase",
                   "end 4242"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportFixture, StartAfterEndOnlyWarns) {
    controls.from = MakeDate(2011, 3, 8);
    EXPECT_EQ(amibroker::ExportInAmi(run, controls), amibroker::ExportOutcome::InvalidRange);
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(table.running.empty());
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].icon, ledrovo::Icon::Exclamation);
    EXPECT_EQ(prompts.shown[0].title, amibroker::kInvalidRangeTitle);
    EXPECT_EQ(prompts.hourglass, 0);
}

TEST_F(ExportFixture, RefusedDatabaseShowsTheMessageAndStillEndsTheStartedServer) {
    object->loads = false;
    run.gAutoMode = true;
    EXPECT_EQ(amibroker::ExportInAmi(run, controls), amibroker::ExportOutcome::DatabaseError);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loaddatabase /db/nse", "savedatabase", "end 4242"}));
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].text, "Error opening AmiBroker Database.");
    EXPECT_EQ(prompts.shown[0].title, "Database Error...");
    EXPECT_EQ(prompts.hourglass, 0);
    EXPECT_TRUE(run.gRunFailed);
}

TEST_F(ExportFixture, FailingCallShowsExportInAmiAndEndsTheStartedServerButNotTheUsersOwn) {
    object->failOn = "import";
    EXPECT_EQ(amibroker::ExportInAmi(run, controls), amibroker::ExportOutcome::Failed);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"loaddatabase /db/nse", "import 0 /prog/NSEFiles/20110307.txt " + kNseDef,
                                        "savedatabase", "end 4242"}));
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].text, "Error! in ExportInAmi, please inform support@ledrovo.in with some description");
    EXPECT_FALSE(run.gRunFailed);  // interactive

    log->clear();
    startsServer = false;
    table.running = {{4000, "ledrovo-broker"}};
    EXPECT_EQ(amibroker::ExportInAmi(run, controls), amibroker::ExportOutcome::Failed);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"loaddatabase /db/nse", "import 0 /prog/NSEFiles/20110307.txt " + kNseDef}));
}

// The user's own server keeps running, and the imports are saved into its database.
TEST_F(ExportFixture, UsersOwnServerIsSavedAndLeftRunning) {
    startsServer = false;
    table.running = {{4000, "ledrovo-broker"}};
    run.gAutoMode = true;
    EXPECT_EQ(amibroker::ExportInAmi(run, controls), amibroker::ExportOutcome::EndProgram);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loaddatabase /db/nse",
                                                 "import 0 /prog/NSEFiles/20110307.txt " + kNseDef,
                                                 "import 0 /prog/NSEFiles/index.csv " + kIndexDef, "refreshall",
                                                 "savedatabase"}));
    EXPECT_TRUE(table.ended.empty());
}

TEST_F(ExportFixture, AutomaticModeEndsTheProgramWithoutTheSuccessMessage) {
    run.gAutoMode = true;
    EXPECT_EQ(amibroker::ExportInAmi(run, controls), amibroker::ExportOutcome::EndProgram);
    EXPECT_EQ(prompts.Count("msg"), 0);
    EXPECT_FALSE(run.gRunFailed);
    EXPECT_EQ(Calls().back(), "end 4242");
}

// --- database location ---

struct Window : amibroker::IAmiWindow {
    std::string label = "AmiBroker Database Name will be shown here ... ", caption = "F&older";
    bool exportEnabled = true;
    std::vector<std::string> labels;  // every label shown
    std::string DatabaseLabel() const override { return label; }
    void SetDatabaseLabel(const std::string& t) override { labels.push_back(label = t); }
    std::string AmiErrorCaption() const override { return caption; }
    void SetAmiErrorCaption(const std::string& c) override { caption = c; }
    void SetExportEnabled(bool e) override { exportEnabled = e; }
};

struct LocationCase {
    const char* name;
    int exchange;
    const char* earlier;
    const char* chosen;
    std::vector<ledrovo::Answer> answers;
    const char* question;  // nullptr: none asked
    const char* stored;    // value of the exchange's setting afterwards; nullptr: untouched
    const char* result;    // gDatabasePath and label afterwards
};

class Location : public ExportFixture, public testing::WithParamInterface<LocationCase> {};

TEST_P(Location, AsksStoresAndShows) {
    const LocationCase& c = GetParam();
    run.gExchange = static_cast<std::int16_t>(c.exchange);
    run.gDatabasePath[c.exchange] = c.earlier;
    const char* const kSettings[] = {"NSEDatabase", "BSEDatabase", "F&ODatabase", "MCXDatabase", "NCDDatabase"};
    modRegister::WriteSettingValue(run, kSettings[c.exchange], "untouched");
    prompts.inputs.push_back(c.chosen);
    for (auto a : c.answers) prompts.answers.push_back(a);
    Window w;
    amibroker::AmiErrorClick(run, w);

    ASSERT_EQ(prompts.Count("folder"), 1);
    EXPECT_EQ(prompts.shown[0].title, "C:\\");
    if (c.question) {
        ASSERT_EQ(prompts.Count("msg"), 1);
        EXPECT_EQ(prompts.shown[1].text, c.question);
        EXPECT_EQ(prompts.shown[1].buttons, ledrovo::Buttons::YesNo);
        EXPECT_EQ(prompts.shown[1].icon, ledrovo::Icon::Question);
        EXPECT_EQ(prompts.shown[1].title, std::string("Default Database for ") +
                                              (c.exchange == 0   ? "NSE"
                                               : c.exchange == 1 ? "BSE"
                                                                 : "F&O") +
                                              "?");
    } else {
        EXPECT_EQ(prompts.Count("msg"), 0);
    }
    EXPECT_EQ(modRegister::ReadSettingValue(run, kSettings[c.exchange]), c.stored ? c.stored : "untouched");
    EXPECT_EQ(run.gDatabasePath[c.exchange], c.result);
    EXPECT_EQ(w.label, c.result);
}

const char* const kPress = "\r\n\r\nPress YES to set new database location and continue exporting";
const std::string kFirstNse =
    std::string("The database location is : /home/u/Ami NSE\r\nDo you want to set this database for NSE?") + kPress;
const std::string kReplaceBse =
    std::string(
        "Earlier database location for BSE is : /HOME/U/OLD\r\nYou have selected New Database.\r\n"
        "Do you want to set new database for BSE?") +
    kPress;
const std::string kFirstFo =
    std::string("The database location is : /x\r\nDo you want to set this database for F&O?") + kPress;
INSTANTIATE_TEST_SUITE_P(
    Cases, Location,
    testing::Values(
        LocationCase{"FirstChoiceYes",
                     0,
                     "",
                     "/home/u/Ami NSE",
                     {ledrovo::Answer::Yes},
                     kFirstNse.c_str(),
                     "/home/u/Ami NSE",
                     "/home/u/Ami NSE"},
        LocationCase{"FirstChoiceNo", 0, "", "/home/u/Ami NSE", {ledrovo::Answer::No}, kFirstNse.c_str(), nullptr, ""},
        LocationCase{"FirstChoiceFnO", 2, "", "/x", {ledrovo::Answer::Yes}, kFirstFo.c_str(), "/x", "/x"},
        LocationCase{"ReplaceYes",
                     1,
                     "/home/u/old",
                     "/home/u/new",
                     {ledrovo::Answer::Yes},
                     kReplaceBse.c_str(),
                     "/home/u/new",
                     "/home/u/new"},
        LocationCase{"ReplaceNo",
                     1,
                     "/home/u/old",
                     "/home/u/new",
                     {ledrovo::Answer::No},
                     kReplaceBse.c_str(),
                     nullptr,
                     "/home/u/old"},
        LocationCase{"SameFolderOtherCase", 1, "/home/u/old", "/HOME/U/Old", {}, nullptr, nullptr, "/HOME/U/Old"},
        LocationCase{"TrailingSeparatorIsANewFolder",
                     1,
                     "/home/u/old",
                     "/home/u/old/",
                     {ledrovo::Answer::Yes},
                     kReplaceBse.c_str(),
                     "/home/u/old/",
                     "/home/u/old/"},
        LocationCase{"McxInMemoryOnly", 3, "", "/m", {}, nullptr, nullptr, "/m"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportFixture, CancelInTheBrowserChangesNothing) {
    run.gDatabasePath[0] = "/db/nse";
    Window w;
    amibroker::AmiErrorClick(run, w);
    EXPECT_EQ(prompts.Count("folder"), 1);
    EXPECT_EQ(prompts.Count("msg"), 0);
    EXPECT_TRUE(w.labels.empty());
    EXPECT_EQ(run.gDatabasePath[0], "/db/nse");
}

TEST_F(ExportFixture, ErrorCaptionShowsOnlyTheHelpText) {
    Window w;
    w.caption = "E&rror?";
    amibroker::AmiErrorClick(run, w);
    EXPECT_EQ(prompts.Count("folder"), 0);
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].title, "AmiBroker Error!");
    EXPECT_EQ(prompts.shown[0].icon, ledrovo::Icon::Information);
    EXPECT_EQ(prompts.shown[0].text,
              "AmiBroker Error!!! .. Try Following instruction\r\r1. Is Amibroker Software installed?\r2. If AmiBroker "
              "is installed then whether broker.exe file exist in AmiBroker Installed folder? (Usually exist "
              "'C:\\Program Files\\AmiBroker' folder)\r3. If Broker.exe exist then try to reinstall\r4. Do not rename "
              "Broker.exe to other name\r\rEven if you are facing problem then please contact at support@ledrovo.in"
              "\r\rTHANK YOU\rQuentarix [QUENTAR]");
}

TEST_F(ExportFixture, ProbeFillsAnEmptyPathFromTheServerAndEndsTheServerItStarted) {
    run.gExchange = 1;
    run.gDatabasePath[1] = "";
    modRegister::WriteSettingValue(run, "NSEDatabase", "/db/nse/of/the/user");
    Window w;
    amibroker::ProbeAmiBroker(run, w);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"databasepath", "savedatabase", "end 4242"}));
    EXPECT_EQ(run.gDatabasePath[1], "/db/from/server");
    EXPECT_EQ(modRegister::ReadSettingValue(run, "BSEDatabase"), "/db/from/server");
    EXPECT_EQ(modRegister::ReadSettingValue(run, "NSEDatabase"), "/db/nse/of/the/user");
    EXPECT_EQ(w.label, "/db/from/server");
    EXPECT_EQ(w.caption, "F&older");
    EXPECT_TRUE(w.exportEnabled);

    run.services.activate = [](const std::string&) -> std::shared_ptr<platform::IAutomationObject> {
        throw platform::AutomationError("not installed");
    };
    amibroker::ProbeAmiBroker(run, w);
    EXPECT_EQ(w.caption, "E&rror?");
    EXPECT_FALSE(w.exportEnabled);
    EXPECT_EQ(w.label, "Error! AmiBroker not installed");
}

}  // namespace
