// Instance control by difference, over a process table of plain entries.
#include "amibroker/Process.h"

#include <gtest/gtest.h>

#include "Fakes.h"
#include "support/TestRun.h"

namespace {
using amitest::Call;
using amitest::FakeProcessTable;
using amitest::RecordingObject;

// SetUp points the run's services at the fake table. Its activation lambda checks the class name
// and throws an AutomationError when activationFails is set. Otherwise it appends
// startsOnActivation to the running table and returns a new recording object on the shared log.
// Tests place pids in the table or in the before and after arrays, then call Process functions on
// run.
struct ProcessFixture : testing::Test {
    testsupport::TestRun t;
    ledrovo::RunState& run = t.run;
    testsupport::ScriptedPrompts& prompts = t.prompts;
    FakeProcessTable table;
    std::shared_ptr<std::vector<Call>> log = std::make_shared<std::vector<Call>>();
    // Servers that activation "starts".
    std::vector<platform::ProcessEntry> startsOnActivation;
    bool activationFails = false;

    void SetUp() override {
        table.log = log;
        // This must be set before any Process call, which reads the process table through
        // run.services.
        run.services.processes = &table;
        run.services.activate = [this](const std::string& cls) -> std::shared_ptr<platform::IAutomationObject> {
            EXPECT_EQ(cls, "Broker.Application");
            if (activationFails) throw platform::AutomationError("not installed");
            for (const auto& e : startsOnActivation) table.running.push_back(e);
            return std::make_shared<RecordingObject>(log);
        };
    }
    std::vector<std::string> Members() const {
        std::vector<std::string> m;
        for (const auto& c : *log) m.push_back(c.member);
        return m;
    }
};

// Matching ignores case and needs the name as a prefix. "…brokerd" counts, but a shorter name or a
// leading "my-" does not. The slot after the last match reads 0.
TEST_F(ProcessFixture, ListingCountsServerNamesInAnyCaseAndByPrefixOnly) {
    table.running = {{10, "ledrovo-broker"},  {11, "bash"},         {12, "LEDROVO-BROKER"},
                     {13, "ledrovo-brokerd"}, {14, "ledrovo-brok"}, {15, "my-ledrovo-broker"}};
    Process::ListBrokerProcesses(run, true);
    EXPECT_EQ(run.BrokerPidsBefore[0], 10);
    EXPECT_EQ(run.BrokerPidsBefore[1], 12);
    EXPECT_EQ(run.BrokerPidsBefore[2], 13);
    EXPECT_EQ(run.BrokerPidsBefore[3], 0);
    EXPECT_EQ(prompts.Count("msg"), 0);
}

TEST_F(ProcessFixture, TwentyOneServersFitATwentySecondShowsGEEHAndKeepsWhatWasStored) {
    for (int i = 0; i < 21; ++i) table.running.push_back({100 + i, "ledrovo-broker"});
    // Filling with 7 first proves that slot 20 holding 120 was written by the listing.
    run.BrokerPidsAfter.fill(7);
    Process::ListBrokerProcesses(run, false);
    EXPECT_EQ(run.BrokerPidsAfter[20], 120);
    EXPECT_EQ(prompts.Count("msg"), 0);

    // A 22nd server overflows the array and shows the error message. Slots 0 and 20 still hold 100
    // and 120.
    table.running.push_back({121, "ledrovo-broker"});
    Process::ListBrokerProcesses(run, false);
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].text, "Error! in GEEH, please inform support@ledrovo.in with some description");
    EXPECT_EQ(prompts.shown[0].title, "Ehh  Error!");
    EXPECT_EQ(prompts.shown[0].icon, ledrovo::Icon::Exclamation);
    EXPECT_EQ(run.BrokerPidsAfter[0], 100);
    EXPECT_EQ(run.BrokerPidsAfter[20], 120);

    // A failed snapshot shows a second message.
    table.failSnapshot = true;
    Process::ListBrokerProcesses(run, true);
    EXPECT_EQ(prompts.Count("msg"), 2);
}

// The two pids that appear on activation are each saved, then ended, once and in pid order. Pid
// 50, running before, stays.
TEST_F(ProcessFixture, StartedServersAreSavedThenEndedEachOnceAndTheUsersOwnIsLeftAlone) {
    table.running = {{50, "ledrovo-broker"}};  // the user's own
    startsOnActivation = {{60, "ledrovo-broker"}, {61, "ledrovo-broker"}};
    Process::ConnectAmiBroker(run);
    EXPECT_TRUE(run.gAmiAvailable);
    ASSERT_TRUE(run.gAmiBroker);
    Process::CloseStartedAmiBroker(run);
    EXPECT_EQ(Members(), (std::vector<std::string>{"savedatabase", "end 60", "savedatabase", "end 61"}));
    ASSERT_EQ(table.running.size(), 1u);
    EXPECT_EQ(table.running[0].pid, 50);
}

TEST_F(ProcessFixture, AlreadyRunningServerIsNeitherSavedNorEnded) {
    table.running = {{50, "ledrovo-broker"}};
    Process::ConnectAmiBroker(run);
    Process::CloseStartedAmiBroker(run);
    EXPECT_TRUE(log->empty());
}

TEST_F(ProcessFixture, TheLastSlotTakesNoPartAndFailuresAreIgnored) {
    // Slot 20 is passed over, so 99 is never ended.
    run.BrokerPidsAfter[20] = 99;
    run.BrokerPidsAfter[0] = 98;  // no object: the save fails, the end still happens
    Process::CloseStartedAmiBroker(run);
    EXPECT_EQ(table.ended, (std::vector<std::int32_t>{98}));
}

// The second activation throws, so availability drops. The object and the after list stay as they
// were, but the before list is refreshed to pid 80, and no message is shown.
TEST_F(ProcessFixture, FailedActivationIsSilentAndKeepsTheAfterListAndTheObject) {
    Process::ConnectAmiBroker(run);
    auto first = run.gAmiBroker;
    run.BrokerPidsAfter[3] = 77;
    table.running = {{80, "ledrovo-broker"}};
    activationFails = true;
    Process::ConnectAmiBroker(run);
    EXPECT_FALSE(run.gAmiAvailable);
    EXPECT_EQ(run.gAmiBroker, first);
    EXPECT_EQ(run.BrokerPidsAfter[3], 77);
    EXPECT_EQ(run.BrokerPidsBefore[0], 80);
    EXPECT_EQ(prompts.Count("msg"), 0);
}

}  // namespace
