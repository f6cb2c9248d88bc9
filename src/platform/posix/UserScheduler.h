#pragma once
// Weekday runs as the user's own: a systemd user timer where the user's systemd instance answers,
// a crontab line where it does not. The commands it runs (systemctl, crontab) go through a runner,
// so tests run fakes of them and never touch the real ones.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Scheduler.h"

namespace platform {

struct CommandResult {
    int status = -1;  // the exit status; -1 when the command could not be started or did not exit
    std::string out, err;
};
// Runs argv[0] (looked up on PATH) with input on its standard input.
using CommandRunner = std::function<CommandResult(const std::vector<std::string>& argv, const std::string& input)>;
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input);

class UserScheduler : public ITaskScheduler {
public:
    UserScheduler(std::filesystem::path unitFolder, CommandRunner run);
    bool Schedule(const WeekdayTask& task, std::string& report) override;
    bool Unschedule(const std::string& name, std::string& report) override;

    // $XDG_CONFIG_HOME/systemd/user, or ~/.config/systemd/user: where systemd looks for user units.
    static std::filesystem::path DefaultUnitFolder();

private:
    bool SystemdAnswers();
    // The crontab's text; false when crontab cannot be read (none at all reads as empty).
    bool ReadCrontab(std::string& text, std::string& why);
    bool WriteCrontab(const std::string& text, std::string& why);
    // A failed command's line and what it said; false.
    bool Failed(const std::vector<std::string>& argv, const CommandResult& r, std::string& report);
    bool ScheduleTimer(const WeekdayTask& task, std::string& report);
    bool ScheduleCron(const WeekdayTask& task, std::string& report);

    std::filesystem::path m_units;
    CommandRunner m_run;
};

}  // namespace platform
