/*
 * Builds the scheduler task of a SCHEDULE or UNSCHEDULE command and hands it to the platform
 * scheduler, whose own report is printed.
 */
#include "app/Schedule.h"

#include <ostream>

#include "base/Exchanges.h"

namespace ledrovo {

platform::WeekdayTask ScheduledTask(const ScheduleCommand& command, const std::string& program) {
    platform::WeekdayTask task;
    const std::string exchange(Profile(command.exchange).token);
    // "F&O" cannot name a task, a unit or a file everywhere.
    task.name = Profile(command.exchange).taskName;
    task.hour = command.hour;
    task.minute = command.minute;
    task.program = program;
    // For NSE with autoWords EODONLY and DOWNLOADONLY, the task runs program with AUTO NSE EODONLY
    // DOWNLOADONLY.
    task.arguments = {"AUTO", exchange};
    task.arguments.insert(task.arguments.end(), command.autoWords.begin(), command.autoWords.end());
    return task;
}

int RunSchedule(const ScheduleCommand& command, platform::ITaskScheduler& scheduler, const std::string& program,
                std::ostream& out, std::ostream& err) {
    const platform::WeekdayTask task = ScheduledTask(command, program);
    std::string report;
    // Removal uses only the task's name, so the hour and minute of an UNSCHEDULE do not matter.
    const bool ok = command.remove ? scheduler.Unschedule(task.name, report) : scheduler.Schedule(task, report);
    (ok ? out : err) << report << std::flush;
    return ok ? 0 : 1;
}

}  // namespace ledrovo
