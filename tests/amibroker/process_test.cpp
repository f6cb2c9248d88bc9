// Instance control by difference, over a process table of plain entries.
#include <gtest/gtest.h>

#include "Fakes.h"
#include "app/modLedrovo.h"
#include "support/ScriptedPrompts.h"

namespace {
using amitest::Call;
using amitest::FakeProcessTable;
using amitest::RecordingObject;

struct ProcessFixture : testing::Test {
    testsupport::ScriptedPrompts prompts;
    FakeProcessTable table;
    std::shared_ptr<std::vector<Call>> log = std::make_shared<std::vector<Call>>();
    // Servers that activation "starts".
    std::vector<Process::ProcessEntry> startsOnActivation;
    bool activationFails = false;

    void SetUp() override {
        modLedrovo::ResetRunState();
        Process::BrokerPidsBefore.fill(0);
        Process::BrokerPidsAfter.fill(0);
        amibroker::gAmiBroker.reset();
        table.log = log;
        Process::SetProcessTableForTesting(&table);
        amibroker::SetActivatorForTesting(
            [this](const std::string& cls) -> std::shared_ptr<amibroker::IAutomationObject> {
                EXPECT_EQ(cls, "Broker.Application");
                if (activationFails) throw amibroker::AutomationError("not installed");
                for (const auto& e : startsOnActivation) table.running.push_back(e);
                return std::make_shared<RecordingObject>(log);
            });
    }
    void TearDown() override {
        Process::SetProcessTableForTesting(nullptr);
        amibroker::SetActivatorForTesting(nullptr);
        amibroker::gAmiBroker.reset();
    }
    std::vector<std::string> Members() const {
        std::vector<std::string> m;
        for (const auto& c : *log) m.push_back(c.member);
        return m;
    }
};

TEST_F(ProcessFixture, ListingCountsServerNamesInAnyCaseAndByPrefixOnly) {
    table.running = {{10, "ledrovo-broker"},  {11, "bash"},         {12, "LEDROVO-BROKER"},
                     {13, "ledrovo-brokerd"}, {14, "ledrovo-brok"}, {15, "my-ledrovo-broker"}};
    Process::ListBrokerProcesses(true);
    EXPECT_EQ(Process::BrokerPidsBefore[0], 10);
    EXPECT_EQ(Process::BrokerPidsBefore[1], 12);
    EXPECT_EQ(Process::BrokerPidsBefore[2], 13);
    EXPECT_EQ(Process::BrokerPidsBefore[3], 0);
    EXPECT_EQ(prompts.Count("msg"), 0);
}

TEST_F(ProcessFixture, TwentyOneServersFitATwentySecondShowsGEEHAndKeepsWhatWasStored) {
    for (int i = 0; i < 21; ++i) table.running.push_back({100 + i, "ledrovo-broker"});
    Process::BrokerPidsAfter.fill(7);
    Process::ListBrokerProcesses(false);
    EXPECT_EQ(Process::BrokerPidsAfter[20], 120);
    EXPECT_EQ(prompts.Count("msg"), 0);

    table.running.push_back({121, "ledrovo-broker"});
    Process::ListBrokerProcesses(false);
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].text, "Error! in GEEH, please inform support@ledrovo.in with some description");
    EXPECT_EQ(prompts.shown[0].title, "Ehh  Error!");
    EXPECT_EQ(prompts.shown[0].icon, ledrovo::Icon::Exclamation);
    EXPECT_EQ(Process::BrokerPidsAfter[0], 100);
    EXPECT_EQ(Process::BrokerPidsAfter[20], 120);

    table.failSnapshot = true;
    Process::ListBrokerProcesses(true);
    EXPECT_EQ(prompts.Count("msg"), 2);
}

TEST_F(ProcessFixture, StartedServersAreSavedThenEndedEachOnceAndTheUsersOwnIsLeftAlone) {
    table.running = {{50, "ledrovo-broker"}};  // the user's own
    startsOnActivation = {{60, "ledrovo-broker"}, {61, "ledrovo-broker"}};
    Process::ConnectAmiBroker();
    EXPECT_TRUE(modLedrovo::gAmiAvailable);
    ASSERT_TRUE(amibroker::gAmiBroker);
    Process::CloseStartedAmiBroker();
    EXPECT_EQ(Members(), (std::vector<std::string>{"savedatabase", "end 60", "savedatabase", "end 61"}));
    ASSERT_EQ(table.running.size(), 1u);
    EXPECT_EQ(table.running[0].pid, 50);
}

TEST_F(ProcessFixture, AlreadyRunningServerIsNeitherSavedNorEnded) {
    table.running = {{50, "ledrovo-broker"}};
    Process::ConnectAmiBroker();
    Process::CloseStartedAmiBroker();
    EXPECT_TRUE(log->empty());
}

TEST_F(ProcessFixture, TheLastSlotTakesNoPartAndFailuresAreIgnored) {
    Process::BrokerPidsAfter[20] = 99;
    Process::BrokerPidsAfter[0] = 98;  // no object: the save fails, the end still happens
    Process::CloseStartedAmiBroker();
    EXPECT_EQ(table.ended, (std::vector<std::int32_t>{98}));
}

TEST_F(ProcessFixture, FailedActivationIsSilentAndKeepsTheAfterListAndTheObject) {
    Process::ConnectAmiBroker();
    auto first = amibroker::gAmiBroker;
    Process::BrokerPidsAfter[3] = 77;
    table.running = {{80, "ledrovo-broker"}};
    activationFails = true;
    Process::ConnectAmiBroker();
    EXPECT_FALSE(modLedrovo::gAmiAvailable);
    EXPECT_EQ(amibroker::gAmiBroker, first);
    EXPECT_EQ(Process::BrokerPidsAfter[3], 77);
    EXPECT_EQ(Process::BrokerPidsBefore[0], 80);
    EXPECT_EQ(prompts.Count("msg"), 0);
}

}  // namespace
