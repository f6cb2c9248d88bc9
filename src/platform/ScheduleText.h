#pragma once
// The texts a scheduled run is kept in (systemd units, a crontab line, a Task Scheduler definition)
// as pure functions of the task, so that every platform's texts are tested on any of them.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Scheduler.h"

namespace platform {

// Why the task cannot be written into any of these texts safely (a name or word with other signs,
// a time out of range, a program path with control characters); empty when it can.
std::string TaskProblem(const WeekdayTask& task);

// "19:05": the task's time of day.
std::string TaskTime(const WeekdayTask& task);

// "ledrovo-NSE" + suffix (".service", ".timer").
std::string SystemdUnitName(const std::string& name, std::string_view suffix);
// The oneshot service that runs the program; the program must be an absolute path.
std::string SystemdService(const WeekdayTask& task);
// The timer that starts it on weekdays; Persistent: a run missed while the machine was off starts
// at the next start-up.
std::string SystemdTimer(const WeekdayTask& task);

// The program and its arguments as a POSIX shell reads them, quoted where needed.
std::string ShellCommandLine(const std::string& program, const std::vector<std::string>& arguments);
// The task's crontab line: weekdays at its time, ending in the comment that marks it as ours.
std::string CrontabLine(const WeekdayTask& task);
// The crontab with our line for the task's name replaced where it was, or added at the end; every
// other line is kept byte for byte.
std::string CrontabWith(std::string_view crontab, const WeekdayTask& task);
// The crontab without our line for name; removed says whether there was one.
std::string CrontabWithout(std::string_view crontab, const std::string& name, bool& removed);

// The program and its arguments as Windows programs split a command line (CommandLineToArgvW).
std::string WindowsCommandLine(const std::string& program, const std::vector<std::string>& arguments);
// "Ledrovo NSE": the task's name in Task Scheduler.
std::string TaskSchedulerName(const std::string& name);
// The first run: today at the task's time when that is still ahead, else tomorrow, as
// "YYYY-MM-DDTHH:MM:00". A start in the past would count as a run missed at once.
std::string FirstStartBoundary(std::chrono::sys_days today, int minutesNow, const WeekdayTask& task);
// The task definition in Task Scheduler's XML (schema 1.2): a weekly trigger on Monday to Friday,
// the program started for the user who is logged on, a missed run started as soon as possible,
// also on batteries.
std::string TaskSchedulerXml(const WeekdayTask& task, const std::string& startBoundary);

}  // namespace platform
