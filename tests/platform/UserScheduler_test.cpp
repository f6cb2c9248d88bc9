// Weekday runs as a systemd user timer, or as a crontab line where systemd does not answer. The
// commands are fakes that record what they were asked: no test touches the machine's own timers
// or crontab.
#include "platform/posix/UserScheduler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "platform/ScheduleText.h"
#include "support/TempDir.h"

using namespace platform;
using testsupport::ReadFile;
namespace fs = std::filesystem;

namespace {
// systemctl and crontab as scripted: a command line answers what answers holds for it; otherwise
// crontab keeps what it is given, systemctl answers as systemd says, and everything else succeeds.
struct FakeCommands {
    // Joins argv with single blanks into one key and records it in calls before answering, so
    // tests can check both the order of commands and what was asked.
    CommandResult operator()(const std::vector<std::string>& argv, const std::string& input) {
        std::string line;
        for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
        calls.push_back(line);
        // Scripted answers win over the built-in behaviour, so a scripted "crontab -l" failure
        // leaves the stored crontab untouched.
        if (const auto a = answers.find(line); a != answers.end()) return a->second;
        if (line == "crontab -l")
            return crontab ? CommandResult{0, *crontab, ""} : CommandResult{1, "", "no crontab for user\n"};
        // Stores the text given on input as the new crontab, then falls through to a success.
        if (line == "crontab -") crontab = input;
        // show-environment is the probe for a systemd user instance, and it fails only when
        // systemd is false.
        if (line == "systemctl --user show-environment" && !systemd) return {1, "", "Failed to connect to bus\n"};
        return {0, "", ""};
    }
    bool systemd = true;
    // Empty means the user has no crontab: "crontab -l" then exits 1 with "no crontab for user".
    std::optional<std::string> crontab;
    std::map<std::string, CommandResult> answers;
    std::vector<std::string> calls;
};

WeekdayTask Nse() {
    return {.name = "NSE",
            .hour = 19,
            .minute = 0,
            .program = "/usr/lib/ledrovo/ledrovo",
            .arguments = {"AUTO", "NSE", "EODONLY"}};
}

class UserSchedulerTest : public ::testing::Test {
protected:
    // Each call makes a new UserScheduler, but all of them forward to the same fake, so crontab
    // and calls carry over between Schedule and Unschedule in one test.
    UserScheduler Scheduler() {
        return UserScheduler(units, [this](const auto& argv, const auto& input) { return fake(argv, input); });
    }
    // Leaves out the probe, so what remains are the calls that change timers.
    std::vector<std::string> SystemctlCalls() const {
        std::vector<std::string> calls;
        for (const std::string& c : fake.calls)
            if (c.rfind("systemctl", 0) == 0 && c != "systemctl --user show-environment") calls.push_back(c);
        return calls;
    }

    testsupport::TempDir home;
    fs::path units = home / ".config" / "systemd" / "user";
    FakeCommands fake;
};
}  // namespace

// cron already has an NSE line at 18:00. Scheduling through systemd must remove that line, keep
// the backup line, and call reload, enable and restart in that order.
TEST_F(UserSchedulerTest, ASystemdUserTimerIsWrittenEnabledAndStarted) {
    fake.crontab = "0 3 * * * backup\n" + CrontabLine({.name = "NSE", .hour = 18, .program = "/old/ledrovo"}) + "\n";
    std::string report;
    ASSERT_TRUE(Scheduler().Schedule(Nse(), report)) << report;
    EXPECT_EQ(ReadFile(units / "ledrovo-NSE.service"), SystemdService(Nse()));
    EXPECT_EQ(ReadFile(units / "ledrovo-NSE.timer"), SystemdTimer(Nse()));
    EXPECT_EQ(SystemctlCalls(),
              (std::vector<std::string>{"systemctl --user daemon-reload", "systemctl --user enable ledrovo-NSE.timer",
                                        "systemctl --user restart ledrovo-NSE.timer"}));
    // The line cron had for the exchange goes: one schedule an exchange.
    EXPECT_EQ(fake.crontab, "0 3 * * * backup\n");
    for (const std::string& part :
         {(units / "ledrovo-NSE.service").string(), (units / "ledrovo-NSE.timer").string(),
          std::string("weekdays at 19:00"), std::string("runs: /usr/lib/ledrovo/ledrovo AUTO NSE EODONLY")})
        EXPECT_NE(report.find(part), std::string::npos) << part << "\nin\n" << report;
}

// The report joins the failing command, its exit status and its error output on one line.
TEST_F(UserSchedulerTest, ATimerSystemdRefusesIsAFailureThatNamesTheCommand) {
    fake.answers["systemctl --user enable ledrovo-NSE.timer"] = {1, "", "Access denied\n"};
    std::string report;
    EXPECT_FALSE(Scheduler().Schedule(Nse(), report));
    EXPECT_EQ(report, "systemctl --user enable ledrovo-NSE.timer failed (exit status 1): Access denied\n");
}

// With no systemd the units folder is never created, and no systemctl call is made beyond the
// probe.
TEST_F(UserSchedulerTest, WithoutSystemdACrontabLineIsAddedToTheUsersLines) {
    fake.systemd = false;
    fake.crontab = "MAILTO=me\n0 3 * * * backup\n";
    std::string report;
    ASSERT_TRUE(Scheduler().Schedule(Nse(), report)) << report;
    EXPECT_EQ(fake.crontab, "MAILTO=me\n0 3 * * * backup\n" + CrontabLine(Nse()) + "\n");
    EXPECT_EQ(report, "Scheduled in your crontab (no systemd user instance answers), weekdays at 19:00:\n  " +
                          CrontabLine(Nse()) + "\n");
    EXPECT_FALSE(fs::exists(units));
    EXPECT_TRUE(SystemctlCalls().empty());

    // No crontab yet: ours is the first line.
    fake.crontab.reset();
    ASSERT_TRUE(Scheduler().Schedule(Nse(), report)) << report;
    EXPECT_EQ(fake.crontab, CrontabLine(Nse()) + "\n");
}

// Both this failure and "no crontab for user" exit with 1. The scheduler must tell them apart by
// more than the status, and must not write "crontab -" over lines it could not read.
TEST_F(UserSchedulerTest, ACrontabThatCannotBeReadIsNeverWrittenOver) {
    fake.systemd = false;
    fake.answers["crontab -l"] = {1, "", "crontab: cannot open /var/spool/cron: Permission denied\n"};
    fake.crontab = "the user's lines\n";
    std::string report;
    EXPECT_FALSE(Scheduler().Schedule(Nse(), report));
    EXPECT_NE(report.find("Permission denied"), std::string::npos) << report;
    for (const std::string& c : fake.calls) EXPECT_NE(c, "crontab -");
}

TEST_F(UserSchedulerTest, NeitherSystemdNorCrontabIsAFailure) {
    fake.systemd = false;
    // -1 is what RunCommand returns for a command that could not be started, as the last test
    // shows.
    fake.answers["crontab -l"] = {-1, "", "crontab: No such file or directory"};
    std::string report;
    EXPECT_FALSE(Scheduler().Schedule(Nse(), report));
    EXPECT_EQ(report,
              "Not scheduled: no systemd user instance answers, and the crontab cannot be changed: "
              "crontab -l: crontab: No such file or directory\n");
}

TEST_F(UserSchedulerTest, AProgramPathTheSchedulerCannotRunIsRefused) {
    // A relative name, a single quote and a backslash are each refused before any unit is written
    // or systemctl is called, and the report names the path.
    for (const char* program : {"ledrovo", "/home/o'neil/ledrovo", "/opt/a\\b/ledrovo"}) {
        WeekdayTask task = Nse();
        task.program = program;
        std::string report;
        EXPECT_FALSE(Scheduler().Schedule(task, report)) << program;
        EXPECT_NE(report.find(program), std::string::npos) << report;
    }
    EXPECT_FALSE(fs::exists(units));
    EXPECT_TRUE(SystemctlCalls().empty());
}

TEST_F(UserSchedulerTest, UnscheduleRemovesTheTimerAndTheCrontabLine) {
    std::string report;
    ASSERT_TRUE(Scheduler().Schedule(Nse(), report));
    // A crontab line is planted after the systemd schedule, and calls is cleared, so both kinds of
    // removal are checked and only Unschedule's calls are counted.
    fake.crontab = CrontabLine(Nse()) + "\n0 3 * * * backup\n";
    fake.calls.clear();
    ASSERT_TRUE(Scheduler().Unschedule("NSE", report)) << report;
    EXPECT_FALSE(fs::exists(units / "ledrovo-NSE.service"));
    EXPECT_FALSE(fs::exists(units / "ledrovo-NSE.timer"));
    EXPECT_EQ(SystemctlCalls(), (std::vector<std::string>{"systemctl --user disable --now ledrovo-NSE.timer",
                                                          "systemctl --user daemon-reload"}));
    EXPECT_EQ(fake.crontab, "0 3 * * * backup\n");
    EXPECT_NE(report.find("Removed the systemd user timer ledrovo-NSE.timer"), std::string::npos) << report;
    EXPECT_NE(report.find("Removed the crontab line of NSE."), std::string::npos) << report;

    // Nothing left: nothing to do, and no failure.
    ASSERT_TRUE(Scheduler().Unschedule("NSE", report));
    EXPECT_EQ(report, "Nothing to remove: no systemd user timer ledrovo-NSE.timer and no crontab line of NSE.\n");
}

// Input goes to the command's standard input, while output and errors come back separately. A
// program that cannot be started gives status -1.
TEST(RunCommand, InputOutputErrorsAndExitStatus) {
    const CommandResult r = RunCommand({"sh", "-c", "cat; echo warned >&2; exit 3"}, "crontab text\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "crontab text\n");
    EXPECT_EQ(r.err, "warned\n");
    EXPECT_EQ(RunCommand({"ledrovo-no-such-command"}, "").status, -1);
}
