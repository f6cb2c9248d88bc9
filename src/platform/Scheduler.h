#pragma once
// The system's scheduler, as a weekday run of the program needs it: Task Scheduler on Windows, a
// systemd user timer (or, without systemd, a crontab line) elsewhere.
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A run of the program on Monday to Friday at one time of day.
struct WeekdayTask {
    std::string name;  // letters and digits only ("NSE", "FO"): it names the task, the units, the marker
    int hour = 0, minute = 0;
    std::string program;                 // the full path of the program the task starts
    std::vector<std::string> arguments;  // words of letters, digits and '&' only
    bool operator==(const WeekdayTask&) const = default;
};

class ITaskScheduler {
public:
    virtual ~ITaskScheduler() = default;
    // Creates the task, or replaces one of the same name; report says what was made, or why not.
    virtual bool Schedule(const WeekdayTask& task, std::string& report) = 0;
    // Removes the task of that name wherever it was made; none found is no failure.
    virtual bool Unschedule(const std::string& name, std::string& report) = 0;
};

std::unique_ptr<ITaskScheduler> SystemTaskScheduler();

// The program a scheduled run starts: this executable; on Windows the windowed ledrovo.exe beside
// it, which opens no console window, even when the command was typed at the console twin.
std::string ScheduledProgram();

}  // namespace platform
