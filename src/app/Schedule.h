#pragma once
// ledrovo SCHEDULE / UNSCHEDULE: the weekday run of an unattended command in the system's scheduler,
// made, replaced or removed; what was made is printed.
#include <iosfwd>
#include <string>

#include "app/CommandLine.h"
#include "platform/Scheduler.h"

namespace ledrovo {

// The task of a SCHEDULE command: named after the exchange without signs ("FO" for F&O), running
// program with AUTO, the exchange and the command's words.
platform::WeekdayTask ScheduledTask(const ScheduleCommand& command, const std::string& program);

// Makes or removes the task; 0 when done, 1 when the scheduler failed. What was done goes to out,
// a failure to err.
int RunSchedule(const ScheduleCommand& command, platform::ITaskScheduler& scheduler, const std::string& program,
                std::ostream& out, std::ostream& err);

}  // namespace ledrovo
