// ledrovo SCHEDULE / UNSCHEDULE: what the command line may say, the task it becomes, and what is
// printed. The scheduler is a fake; the system's schedulers are tested in tests/platform.
#include "app/Schedule.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/CommandLine.h"
#include "support/CaseName.h"

using namespace ledrovo;

// One grammar case: the command line as typed, and the expected task flattened as "name
// hour:minute arguments", where an empty string means the parser must refuse the line.
struct ScheduleCase {
    const char* args;
    const char* task;  // name, time and arguments of the task; empty: refused
};

class ScheduleCommandTest : public ::testing::TestWithParam<ScheduleCase> {};

// Every case, refused or not, must first be recognised as a schedule command, so refusals are
// tested in ParseScheduleCommand and not in IsScheduleCommand; a refusal must carry a non-empty
// error text.
TEST_P(ScheduleCommandTest, BecomesATaskOrIsRefused) {
    const ScheduleCase& c = GetParam();
    ASSERT_TRUE(IsScheduleCommand(c.args));
    const auto command = ParseScheduleCommand(c.args);
    if (std::string(c.task).empty()) {
        ASSERT_FALSE(command);
        EXPECT_NE(command.error(), "");
        return;
    }
    ASSERT_TRUE(command) << command.error();
    // The program path is handed in by the caller and must reach the task unchanged.
    const platform::WeekdayTask task = ScheduledTask(*command, "/usr/lib/ledrovo/ledrovo");
    EXPECT_EQ(task.program, "/usr/lib/ledrovo/ledrovo");
    // Hour and minute go through std::to_string with no padding, so 19:00 is written "19:0" and
    // 7:05 "7:5"; the expected strings below depend on this.
    std::string text = task.name + " " + std::to_string(task.hour) + ":" + std::to_string(task.minute);
    for (const std::string& a : task.arguments) text += " " + a;
    EXPECT_EQ(text, c.task);
}

// The cases show the task name dropping the "&" (F&O becomes FO) while the argument keeps F&O,
// lowercase words coming back uppercase, options reordered into the AUTO order, and UNSCHEDULE
// yielding hour 0 and minute 0.
INSTANTIATE_TEST_SUITE_P(Grammar, ScheduleCommandTest,
                         ::testing::Values(ScheduleCase{"SCHEDULE NSE 19:00", "NSE 19:0 AUTO NSE"},
                                           ScheduleCase{"schedule f&o 7:05 eodonly", "FO 7:5 AUTO F&O EODONLY"},
                                           // In any order, written back where the AUTO grammar reads each word.
                                           ScheduleCase{"SCHEDULE BSE 23:59 TODAYONLY DOWNLOADONLY INDICESONLY",
                                                        "BSE 23:59 AUTO BSE INDICESONLY DOWNLOADONLY TODAYONLY"},
                                           ScheduleCase{"SCHEDULE NSE 19:00 TODAYONLY", "NSE 19:0 AUTO NSE TODAYONLY"},
                                           ScheduleCase{"UNSCHEDULE F&O", "FO 0:0 AUTO F&O"},
                                           ScheduleCase{"SCHEDULE", ""}, ScheduleCase{"SCHEDULE MCX 19:00", ""},
                                           ScheduleCase{"SCHEDULE NSE", ""}, ScheduleCase{"SCHEDULE NSE 24:00", ""},
                                           ScheduleCase{"SCHEDULE NSE 19:60", ""},
                                           ScheduleCase{"SCHEDULE NSE 19.00", ""},
                                           ScheduleCase{"SCHEDULE NSE 123:00", ""},
                                           ScheduleCase{"SCHEDULE NSE 19:00 EODONLY INDICESONLY", ""},
                                           // DOWNLOADONLY is read only after what to fetch.
                                           ScheduleCase{"SCHEDULE NSE 19:00 DOWNLOADONLY", ""},
                                           // Words AUTO does not know never reach the task.
                                           ScheduleCase{"SCHEDULE NSE 19:00 EODONLY & del C:\\*", ""},
                                           ScheduleCase{"SCHEDULE NSE 19:00 EODONLY;reboot", ""},
                                           ScheduleCase{"SCHEDULE NSE 19:00 \"EODONLY\"", ""},
                                           ScheduleCase{"UNSCHEDULE NSE 19:00", ""}, ScheduleCase{"UNSCHEDULE", ""}),
                         [](const auto& info) { return ledrovo::test::CaseName(info.param.args, info.index); });

// Only SCHEDULE and UNSCHEDULE lines count; AUTO, LEDGER and the empty line are not schedule
// commands.
TEST(ScheduleCommandTest, OtherCommandsAreNoSchedule) {
    EXPECT_FALSE(IsScheduleCommand("AUTO NSE EODONLY"));
    EXPECT_FALSE(IsScheduleCommand("LEDGER NSE"));
    EXPECT_FALSE(IsScheduleCommand(""));
}

namespace {
// Records every task or name it is given and answers with ok, so a test can make either call fail;
// the unschedule report text also follows ok.
class FakeScheduler : public platform::ITaskScheduler {
public:
    bool Schedule(const platform::WeekdayTask& task, std::string& report) override {
        scheduled.push_back(task);
        report = "made it\n";
        return ok;
    }
    bool Unschedule(const std::string& name, std::string& report) override {
        removed.push_back(name);
        report = ok ? "removed it\n" : "kept it\n";
        return ok;
    }
    bool ok = true;
    std::vector<platform::WeekdayTask> scheduled;
    std::vector<std::string> removed;
};
}  // namespace

// A successful call returns 0 and prints the report to out; a failing one returns 1 and prints it
// to err. out and err are reused across both calls, so err holding only "kept it\n" shows the
// successful schedule wrote nothing there.
TEST(RunSchedule, PrintsTheReportAndExitsWithTheOutcome) {
    FakeScheduler scheduler;
    std::ostringstream out, err;
    EXPECT_EQ(RunSchedule(*ParseScheduleCommand("SCHEDULE F&O 19:30 EODONLY"), scheduler, "/p/ledrovo", out, err), 0);
    ASSERT_EQ(scheduler.scheduled.size(), 1u);
    EXPECT_EQ(
        scheduler.scheduled[0],
        (platform::WeekdayTask{
            .name = "FO", .hour = 19, .minute = 30, .program = "/p/ledrovo", .arguments = {"AUTO", "F&O", "EODONLY"}}));
    EXPECT_EQ(out.str(), "made it\n");

    scheduler.ok = false;
    EXPECT_EQ(RunSchedule(*ParseScheduleCommand("UNSCHEDULE F&O"), scheduler, "/p/ledrovo", out, err), 1);
    // Unschedule is given the task name FO, not the exchange word F&O.
    EXPECT_EQ(scheduler.removed, std::vector<std::string>{"FO"});
    EXPECT_EQ(err.str(), "kept it\n");
}
