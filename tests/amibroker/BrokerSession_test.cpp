// The session's instance control by difference, over a process table of plain entries.
#include "amibroker/BrokerSession.h"

#include <gtest/gtest.h>

#include "Fakes.h"

namespace {
using amitest::Call;
using amitest::FakeProcessTable;
using amitest::RecordingObject;

struct SessionFixture : testing::Test {
    FakeProcessTable table;
    std::shared_ptr<std::vector<Call>> log = std::make_shared<std::vector<Call>>();
    std::shared_ptr<RecordingObject> object = std::make_shared<RecordingObject>(log);
    // Servers that activation "starts".
    std::vector<platform::ProcessEntry> startsOnActivation;
    bool activationFails = false;
    // The factory checks that the requested class is "Broker.Application" and throws when
    // activationFails is set. Otherwise it appends startsOnActivation to the process table before
    // returning the object, so a listing taken after activation sees those servers as new.
    ledrovo::BrokerSession session{[this](const std::string& cls) -> std::shared_ptr<platform::IAutomationObject> {
                                       EXPECT_EQ(cls, "Broker.Application");
                                       if (activationFails) throw platform::AutomationError("not installed");
                                       for (const auto& e : startsOnActivation) table.running.push_back(e);
                                       return object;
                                   },
                                   table};

    // Hooking the table to the object's log puts each "end <pid>" in one ordered record with the
    // automation calls, which is what lets Members() check that saves and ends interleave.
    void SetUp() override { table.log = log; }
    std::vector<std::string> Members() const {
        std::vector<std::string> m;
        for (const auto& c : *log) m.push_back(c.member);
        return m;
    }
};

TEST_F(SessionFixture, ListingCountsServerNamesInAnyCaseAndByPrefixOnly) {
    // Only 10, 12 and 13 count: case is ignored and the name need only start with
    // "ledrovo-broker". "ledrovo-brok" is too short, and "my-ledrovo-broker" does not start with
    // it; unused slots read 0.
    table.running = {{10, "ledrovo-broker"},  {11, "bash"},         {12, "LEDROVO-BROKER"},
                     {13, "ledrovo-brokerd"}, {14, "ledrovo-brok"}, {15, "my-ledrovo-broker"}};
    ASSERT_TRUE(session.ListBrokerProcesses(true));
    EXPECT_EQ(session.PidsBefore()[0], 10);
    EXPECT_EQ(session.PidsBefore()[1], 12);
    EXPECT_EQ(session.PidsBefore()[2], 13);
    EXPECT_EQ(session.PidsBefore()[3], 0);
}

// A 22nd server, or no process list at all, is a list fault: the connection tells it (the caller
// shows the GEEH error trap for each), and the ids already stored are kept.
TEST_F(SessionFixture, TwentyOneServersFitATwentySecondIsAListFaultThatKeepsWhatWasStored) {
    // Pids 100 to 120 fill all 21 slots, so index 20 holds 120.
    for (int i = 0; i < 21; ++i) table.running.push_back({100 + i, "ledrovo-broker"});
    ASSERT_TRUE(session.ListBrokerProcesses(false));
    EXPECT_EQ(session.PidsAfter()[20], 120);

    // A 22nd entry makes the listing fail, and the stored slots stay as the earlier listing left
    // them.
    table.running.push_back({121, "ledrovo-broker"});
    const auto listed = session.ListBrokerProcesses(false);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error(), "more server processes than slots");
    EXPECT_EQ(session.PidsAfter()[0], 100);
    EXPECT_EQ(session.PidsAfter()[20], 120);

    // Both listings of a connection fault: two faults to show.
    const ledrovo::Connection c = session.Connect();
    EXPECT_TRUE(c.Available());
    EXPECT_EQ(c.listFaults,
              (std::vector<std::string>{"more server processes than slots", "more server processes than slots"}));

    // The table's exception text "no snapshot" is reported after a fixed prefix, not rethrown.
    table.failSnapshot = true;
    const auto unlisted = session.ListBrokerProcesses(true);
    ASSERT_FALSE(unlisted);
    EXPECT_EQ(unlisted.error(), "the processes could not be listed: no snapshot");
}

TEST_F(SessionFixture, StartedServersAreSavedThenEndedEachOnceAndTheUsersOwnIsLeftAlone) {
    table.running = {{50, "ledrovo-broker"}};  // the user's own
    // Pid 50 is in both listings and 60 and 61 only in the later one, so only those two are saved
    // and ended, each save before its own end.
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
    // With no new pid, SaveAndEndStarted neither invokes the object nor ends any process, so the
    // log stays empty.
    session.SaveAndEndStarted();
    EXPECT_TRUE(log->empty());
}

// Twenty-one servers appear: the one in the last slot takes no part. A save that fails still ends.
TEST_F(SessionFixture, TheLastSlotTakesNoPartAndFailuresAreIgnored) {
    // Pids 100 to 119 take slots 0 to 19 and 120 lands in slot 20, which is not ended. Every
    // savedatabase throws, and each server is still ended, so 20 ends are recorded and the last is
    // 119.
    for (int i = 0; i < 21; ++i) startsOnActivation.push_back({100 + i, "ledrovo-broker"});
    object->failOn = "savedatabase";
    session.Connect();
    session.SaveAndEndStarted();
    EXPECT_EQ(table.ended.size(), 20u);
    EXPECT_EQ(table.ended.back(), 119);
}

TEST_F(SessionFixture, FailedActivationSaysWhyAndKeepsTheAfterListAndTheObject) {
    startsOnActivation = {{77, "ledrovo-broker"}};
    ASSERT_TRUE(session.Connect().Available());
    const ledrovo::PidList after = session.PidsAfter();
    activationFails = true;
    // Pid 77 is still in the table from the first connection, so this connection's earlier listing
    // holds it. The activation failure leaves the after-listing and the first object in place, and
    // RefreshAll is the only call the log then shows.
    const ledrovo::Connection c = session.Connect();
    ASSERT_FALSE(c.Available());
    EXPECT_EQ(c.reached.error(), "not installed");
    EXPECT_TRUE(c.listFaults.empty());
    EXPECT_FALSE(session.Available());
    EXPECT_TRUE(session.HoldsObject());
    EXPECT_TRUE(session.RefreshAll());  // the first connection's object
    EXPECT_EQ(Members(), (std::vector<std::string>{"refreshall"}));
    EXPECT_EQ(session.PidsAfter(), after);
    EXPECT_EQ(session.PidsBefore()[0], 77);
}

// The program's answers as values; its errors as reasons, never as exceptions.
TEST_F(SessionFixture, CallsAnswerWithTheProgramsValuesOrItsErrorsText) {
    // A factory returning nullptr gives an error value from LoadDatabase.
    ledrovo::BrokerSession unconnected{[](const std::string&) { return nullptr; }, table};
    const auto none = unconnected.LoadDatabase("/db");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "no automation object");

    session.Connect();
    const auto path = session.DatabasePath();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, "/db/from/server");
    const auto loaded = session.LoadDatabase("/db");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded);
    // A false answer from loaddatabase is a successful value of false, not an error.
    object->loads = false;
    const auto refused = session.LoadDatabase("");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(*refused);
    // The thrown "failed: import" comes back as the error text, after the call was logged with a
    // leading 0, the data file and the format file.
    object->failOn = "import";
    const auto imported = session.Import("/data/a.txt", "/prog/nse.format");
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error(), "failed: import");
    EXPECT_EQ(log->back().args, (std::vector<platform::Variant>{0, "/data/a.txt", "/prog/nse.format"}));
}

}  // namespace
