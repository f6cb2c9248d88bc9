// The session's instance control by difference, over a process table of plain entries.
#include "amibroker/BrokerSession.h"

#include <gtest/gtest.h>

#include "Fakes.h"
#include "support/ScriptedPrompts.h"

namespace {
using amitest::Call;
using amitest::FakeProcessTable;
using amitest::RecordingObject;

struct SessionFixture : testing::Test {
    testsupport::ScriptedPrompts prompts;
    FakeProcessTable table;
    std::shared_ptr<std::vector<Call>> log = std::make_shared<std::vector<Call>>();
    std::shared_ptr<RecordingObject> object = std::make_shared<RecordingObject>(log);
    // Servers that activation "starts".
    std::vector<platform::ProcessEntry> startsOnActivation;
    bool activationFails = false;
    ledrovo::BrokerSession session{[this](const std::string& cls) -> std::shared_ptr<platform::IAutomationObject> {
                                       EXPECT_EQ(cls, "Broker.Application");
                                       if (activationFails) throw platform::AutomationError("not installed");
                                       for (const auto& e : startsOnActivation) table.running.push_back(e);
                                       return object;
                                   },
                                   table, prompts};

    void SetUp() override { table.log = log; }
    std::vector<std::string> Members() const {
        std::vector<std::string> m;
        for (const auto& c : *log) m.push_back(c.member);
        return m;
    }
};

TEST_F(SessionFixture, ListingCountsServerNamesInAnyCaseAndByPrefixOnly) {
    table.running = {{10, "ledrovo-broker"},  {11, "bash"},         {12, "LEDROVO-BROKER"},
                     {13, "ledrovo-brokerd"}, {14, "ledrovo-brok"}, {15, "my-ledrovo-broker"}};
    session.ListBrokerProcesses(true);
    EXPECT_EQ(session.PidsBefore()[0], 10);
    EXPECT_EQ(session.PidsBefore()[1], 12);
    EXPECT_EQ(session.PidsBefore()[2], 13);
    EXPECT_EQ(session.PidsBefore()[3], 0);
    EXPECT_EQ(prompts.Count("msg"), 0);
}

TEST_F(SessionFixture, TwentyOneServersFitATwentySecondShowsGEEHAndKeepsWhatWasStored) {
    for (int i = 0; i < 21; ++i) table.running.push_back({100 + i, "ledrovo-broker"});
    session.ListBrokerProcesses(false);
    EXPECT_EQ(session.PidsAfter()[20], 120);
    EXPECT_EQ(prompts.Count("msg"), 0);

    table.running.push_back({121, "ledrovo-broker"});
    session.ListBrokerProcesses(false);
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].text, "Error! in GEEH, please inform support@ledrovo.in with some description");
    EXPECT_EQ(prompts.shown[0].title, "Ehh  Error!");
    EXPECT_EQ(prompts.shown[0].icon, ledrovo::Icon::Exclamation);
    EXPECT_EQ(session.PidsAfter()[0], 100);
    EXPECT_EQ(session.PidsAfter()[20], 120);

    table.failSnapshot = true;
    session.ListBrokerProcesses(true);
    EXPECT_EQ(prompts.Count("msg"), 2);
}

TEST_F(SessionFixture, StartedServersAreSavedThenEndedEachOnceAndTheUsersOwnIsLeftAlone) {
    table.running = {{50, "ledrovo-broker"}};  // the user's own
    startsOnActivation = {{60, "ledrovo-broker"}, {61, "ledrovo-broker"}};
    session.Connect();
    EXPECT_TRUE(session.Available());
    EXPECT_TRUE(session.StartedAnInstance());
    session.SaveAndEndStarted();
    EXPECT_EQ(Members(), (std::vector<std::string>{"savedatabase", "end 60", "savedatabase", "end 61"}));
    ASSERT_EQ(table.running.size(), 1u);
    EXPECT_EQ(table.running[0].pid, 50);
}

TEST_F(SessionFixture, AlreadyRunningServerIsNeitherSavedNorEnded) {
    table.running = {{50, "ledrovo-broker"}};
    session.Connect();
    EXPECT_FALSE(session.StartedAnInstance());
    session.SaveAndEndStarted();
    EXPECT_TRUE(log->empty());
}

// Twenty-one servers appear: the one in the last slot takes no part. A save that fails still ends.
TEST_F(SessionFixture, TheLastSlotTakesNoPartAndFailuresAreIgnored) {
    for (int i = 0; i < 21; ++i) startsOnActivation.push_back({100 + i, "ledrovo-broker"});
    object->failOn = "savedatabase";
    session.Connect();
    session.SaveAndEndStarted();
    EXPECT_EQ(table.ended.size(), 20u);
    EXPECT_EQ(table.ended.back(), 119);
}

TEST_F(SessionFixture, FailedActivationIsSilentAndKeepsTheAfterListAndTheObject) {
    startsOnActivation = {{77, "ledrovo-broker"}};
    session.Connect();
    platform::IAutomationObject* first = &session.Broker();
    const ledrovo::PidList after = session.PidsAfter();
    activationFails = true;
    session.Connect();
    EXPECT_FALSE(session.Available());
    EXPECT_EQ(&session.Broker(), first);
    EXPECT_EQ(session.PidsAfter(), after);
    EXPECT_EQ(session.PidsBefore()[0], 77);
    EXPECT_EQ(prompts.Count("msg"), 0);
}

}  // namespace
