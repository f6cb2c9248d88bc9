/*
 * Puts a named task on a weekday timetable for the current user, and takes it off again. Schedule
 * checks the task, then asks whether the user's systemd instance answers. If it does, a .service
 * and a .timer unit are written into the unit folder and systemctl reloads, enables and restarts
 * the timer; any crontab line of the same name is then dropped. Otherwise the line is added to the
 * crontab, read with crontab -l and written back with crontab -. Every external command goes
 * through m_run; RunCommand, the real runner, spawns the program with temporary files as its
 * standard streams.
 */
#include "platform/posix/UserScheduler.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/ScheduleText.h"

// The process environment, passed unchanged to each spawned command.
extern char** environ;

namespace platform {
namespace fs = std::filesystem;

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The child wrote through a duplicate of this descriptor, which shares the file offset, so the
// offset is at the end; rewinding lets the whole output be read back.
std::string ReadFromStart(std::FILE* f) {
    std::string text;
    char buf[4096];
    std::rewind(f);
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

// argv's first element is the program and the rest are its arguments; argv must not be empty.
std::string Quoted(const std::vector<std::string>& argv) {
    return ShellCommandLine(argv.front(), std::vector<std::string>(argv.begin() + 1, argv.end()));
}

// Written whole, then moved over the old one: a unit file is never seen half written.
bool WriteFileWhole(const fs::path& file, const std::string& text, std::string& why) {
    // The temporary file sits beside the target, so the rename stays within one filesystem.
    const fs::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        // A stream that failed to open also fails here, so one check covers both opening and
        // writing.
        if (!out.flush()) {
            why = "cannot write " + part.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(part, file, ec);
    if (ec) why = "cannot write " + file.string() + ": " + ec.message();
    return !ec;
}
}  // namespace

// The child's standard input, output and error are temporary files. The call waits for the child
// to exit, then returns its exit status and everything it wrote. If the child cannot be started,
// status stays -1 and err holds the reason.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input) {
    CommandResult r;
    // Files rather than pipes: nothing can block on a full pipe, and a command that does not read
    // its input costs no SIGPIPE.
    File in(std::tmpfile()), out(std::tmpfile()), err(std::tmpfile());
    if (!in || !out || !err || argv.empty()) {
        r.err = "no temporary file";
        return r;
    }
    // After the flush, the descriptor is rewound: the child inherits the shared offset and would
    // otherwise read from the end of its input.
    std::fwrite(input.data(), 1, input.size(), in.get());
    std::fflush(in.get());
    ::lseek(fileno(in.get()), 0, SEEK_SET);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(in.get()), 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(out.get()), 1);
    posix_spawn_file_actions_adddup2(&actions, fileno(err.get()), 2);
    std::vector<char*> args;
    // posix_spawnp takes non-const pointers; the strings stay in argv, which outlives the call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns an error number itself instead of setting errno.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        r.err = argv[0] + ": " + std::strerror(rc);
        return r;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status and reports -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFromStart(out.get());
    r.err = ReadFromStart(err.get());
    return r;
}

UserScheduler::UserScheduler(fs::path unitFolder, CommandRunner run)
    : m_units(std::move(unitFolder)), m_run(std::move(run)) {}

fs::path UserScheduler::DefaultUnitFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return fs::path(xdg) / "systemd" / "user";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : ".") / ".config" / "systemd" / "user";
}

// Any non-zero status, including -1 when systemctl cannot be started, sends scheduling to the
// crontab.
bool UserScheduler::SystemdAnswers() {
    return m_run({"systemctl", "--user", "show-environment"}, "").status == 0;
}

bool UserScheduler::ReadCrontab(std::string& text, std::string& why) {
    const CommandResult r = m_run({"crontab", "-l"}, "");
    if (r.status == 0) {
        text = r.out;
        return true;
    }
    // Only "no crontab for …" is an empty crontab: anything else, written over, would lose the
    // user's lines.
    if (r.status > 0 && r.err.find("no crontab") != std::string::npos) {
        text.clear();
        return true;
    }
    why = "crontab -l: " + (r.err.empty() ? "exit status " + std::to_string(r.status) : r.err);
    return false;
}

bool UserScheduler::WriteCrontab(const std::string& text, std::string& why) {
    const CommandResult r = m_run({"crontab", "-"}, text);
    if (r.status == 0) return true;
    why = "crontab -: " + (r.err.empty() ? "exit status " + std::to_string(r.status) : r.err);
    return false;
}

// The text is appended and ends with a newline. The status part is left out for -1. Returning
// false lets callers return the call or assign it to ok.
bool UserScheduler::Failed(const std::vector<std::string>& argv, const CommandResult& r, std::string& report) {
    report += Quoted(argv) + " failed" + (r.status >= 0 ? " (exit status " + std::to_string(r.status) + ")" : "") +
              (r.err.empty() ? "" : ": " + r.err);
    if (!report.empty() && report.back() != '\n') report += '\n';
    return false;
}

bool UserScheduler::Schedule(const WeekdayTask& task, std::string& report) {
    report.clear();
    if (const std::string why = TaskProblem(task); !why.empty()) {
        report = "Not scheduled: " + why + "\n";
        return false;
    }
    if (task.program.empty() || task.program.front() != '/') {
        report = "Not scheduled: the program's path " + task.program + " is not absolute\n";
        return false;
    }
    // The route is chosen afresh on every call, so the same task can move between systemd and
    // cron.
    return SystemdAnswers() ? ScheduleTimer(task, report) : ScheduleCron(task, report);
}

bool UserScheduler::ScheduleTimer(const WeekdayTask& task, std::string& report) {
    // systemd refuses such an ExecStart however it is quoted.
    if (task.program.find_first_of("\"'\\") != std::string::npos) {
        report =
            "Not scheduled: systemd runs no program whose path holds a quote or a backslash: " + task.program + "\n";
        return false;
    }
    const std::string timer = SystemdUnitName(task.name, ".timer");
    const fs::path servicePath = m_units / SystemdUnitName(task.name, ".service"), timerPath = m_units / timer;
    std::error_code ec;
    // An error here is ignored; a folder that cannot be made shows up as the write error below.
    fs::create_directories(m_units, ec);
    std::string why;
    // The service is written first; if writing the timer fails, the service file already written
    // stays.
    if (!WriteFileWhole(servicePath, SystemdService(task), why) ||
        !WriteFileWhole(timerPath, SystemdTimer(task), why)) {
        report = "Not scheduled: " + why + "\n";
        return false;
    }
    // Restarted, not only started: a timer that ran already takes its new time.
    for (const std::vector<std::string>& argv :
         std::vector<std::vector<std::string>>{{"systemctl", "--user", "daemon-reload"},
                                               {"systemctl", "--user", "enable", timer},
                                               {"systemctl", "--user", "restart", timer}}) {
        // Stops at the first failing command; the unit files written above remain in place.
        const CommandResult r = m_run(argv, "");
        if (r.status != 0) return Failed(argv, r, report);
    }
    report = "Scheduled as the systemd user timer " + timer + ", weekdays at " + TaskTime(task) +
             " (a run missed while the computer was off starts at the next start-up):\n  " + servicePath.string() +
             "\n  " + timerPath.string() + "\n  runs: " + ShellCommandLine(task.program, task.arguments) + "\n";
    // One schedule an exchange: a crontab line made where systemd did not answer before goes.
    std::string crontab;
    bool removed = false;
    // A crontab that cannot be read or rewritten here is passed over silently; the timer is in
    // place, so the result stays true.
    if (ReadCrontab(crontab, why)) {
        const std::string rest = CrontabWithout(crontab, task.name, removed);
        if (removed && WriteCrontab(rest, why)) report += "Removed the earlier crontab line of " + task.name + ".\n";
    }
    return true;
}

bool UserScheduler::ScheduleCron(const WeekdayTask& task, std::string& report) {
    std::string crontab, why;
    // Nothing is written unless the read succeeded, so an unreadable crontab is never overwritten
    // with only the new line.
    if (!ReadCrontab(crontab, why) || !WriteCrontab(CrontabWith(crontab, task), why)) {
        report = "Not scheduled: no systemd user instance answers, and the crontab cannot be changed: " + why;
        if (report.back() != '\n') report += '\n';
        return false;
    }
    report = "Scheduled in your crontab (no systemd user instance answers), weekdays at " + TaskTime(task) + ":\n  " +
             CrontabLine(task) + "\n";
    return true;
}

bool UserScheduler::Unschedule(const std::string& name, std::string& report) {
    report.clear();
    // The name must pass the same TaskProblem check that Schedule applies.
    if (const std::string why = TaskProblem({.name = name, .program = "-"}); !why.empty()) {
        report = "Not removed: " + why + "\n";
        return false;
    }
    const std::string timer = SystemdUnitName(name, ".timer");
    const fs::path servicePath = m_units / SystemdUnitName(name, ".service"), timerPath = m_units / timer;
    std::error_code ec;
    bool found = false, ok = true;
    if (fs::exists(timerPath, ec) || fs::exists(servicePath, ec)) {
        found = true;
        // The unit files are deleted whether or not systemd answers or the disable command
        // succeeds; a failed disable only turns the result false.
        const bool systemd = SystemdAnswers();
        if (systemd) {
            const std::vector<std::string> argv{"systemctl", "--user", "disable", "--now", timer};
            if (const CommandResult r = m_run(argv, ""); r.status != 0) ok = Failed(argv, r, report);
        }
        fs::remove(timerPath, ec);
        fs::remove(servicePath, ec);
        // The result of this reload is not checked.
        if (systemd) m_run({"systemctl", "--user", "daemon-reload"}, "");
        report += "Removed the systemd user timer " + timer + ":\n  " + servicePath.string() + "\n  " +
                  timerPath.string() + "\n";
    }
    std::string crontab, why;
    if (ReadCrontab(crontab, why)) {
        bool removed = false;
        const std::string rest = CrontabWithout(crontab, name, removed);
        if (removed) {
            found = true;
            if (WriteCrontab(rest, why)) {
                report += "Removed the crontab line of " + name + ".\n";
            } else {
                report += "The crontab line of " + name + " stays: " + why + "\n";
                ok = false;
            }
        }
    }
    // found stays false only when neither unit file existed and no crontab line was removed.
    if (!found)
        report = "Nothing to remove: no systemd user timer " + timer + " and no crontab line of " + name + ".\n";
    return ok;
}

std::unique_ptr<ITaskScheduler> SystemTaskScheduler() {
    return std::make_unique<UserScheduler>(UserScheduler::DefaultUnitFolder(), RunCommand);
}

// Unlike ProgramFolder, a link that cannot be read gives an empty string rather than a fallback.
std::string ScheduledProgram() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

}  // namespace platform
