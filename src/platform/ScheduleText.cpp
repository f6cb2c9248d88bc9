/*
 * Builds the texts that schedule a weekday run on each platform: a systemd service and timer, a
 * crontab line, and a Task Scheduler XML task, each with the quoting its reader needs. TaskProblem
 * is the gate for a WeekdayTask; the builders lean on its rules, so that a name of letters and
 * digits makes unit names and markers, and arguments of letters, digits and '&' need no quoting in
 * descriptions. Crontab edits find their own line only by its trailing " # ledrovo-<name>" marker,
 * so every other line passes through byte for byte.
 */
#include "platform/ScheduleText.h"

#include <cstdio>

namespace platform {
namespace {

bool IsAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Signs that no shell, unit file or command line reads as anything but themselves.
bool IsPlain(char c) {
    return IsAlnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':' || c == '=' ||
           c == '@';
}

std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

std::string Marker(const std::string& name) {
    return " # " + SystemdUnitName(name, "");
}

// The line without its line end.
std::string_view Content(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

// A line is ours only when its content, line end stripped, ends with the marker; for the name
// Daily, "... 2>&1 # ledrovo-Daily" matches while "... # ledrovo-Daily2" does not.
bool IsOurLine(std::string_view line, const std::string& name) {
    const std::string marker = Marker(name);
    const std::string_view content = Content(line);
    return content.size() >= marker.size() && content.substr(content.size() - marker.size()) == marker;
}

// The lines of text, each with its line end ("" for a last line without one).
std::vector<std::string_view> Lines(std::string_view text) {
    // Each piece keeps its '\n', so joining the pieces gives back the text exactly: "a\nb" gives
    // "a\n" and "b".
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        const size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

// Unit files take a word as it is unless it holds a blank or a quote; inside double quotes a
// backslash escapes. '%' starts a specifier everywhere and is doubled. A '$' would start a variable
// in an argument, but not in the program's path, and no argument holds one (TaskProblem).
std::string SystemdWord(const std::string& word) {
    // A word is left bare only when it is non-empty and every sign is plain or '&'; otherwise it
    // is double-quoted. For example a b% becomes "a b%%", and an empty word becomes "".
    bool plain = !word.empty();
    for (char c : word) plain = plain && (IsPlain(c) || c == '&');
    std::string out = plain ? "" : "\"";
    for (char c : word) {
        if (c == '%') out += c;
        if (!plain && (c == '\\' || c == '"')) out += '\\';
        out += c;
    }
    return plain ? out : out + "\"";
}

// A quoted word is wrapped in single quotes, and each quote inside is closed, escaped and
// reopened: it's becomes 'it'\''s', and an empty word becomes ''.
std::string ShellWord(const std::string& word) {
    bool plain = !word.empty();
    for (char c : word) plain = plain && IsPlain(c);
    if (plain) return word;
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string WindowsWord(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) return word;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Before the closing quote, too.
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

std::string XmlText(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string TaskProblem(const WeekdayTask& task) {
    // Gives an empty string when the task can be scheduled, and otherwise the first reason it
    // cannot.
    if (task.name.empty()) return "the task has no name";
    for (char c : task.name)
        if (!IsAlnum(c)) return "the task name " + task.name + " holds other signs than letters and digits";
    if (task.hour < 0 || task.hour > 23 || task.minute < 0 || task.minute > 59) return "no time of day";
    if (task.program.empty()) return "no program to run";
    // Read as unsigned so that bytes above 0x7F, as in a UTF-8 path, pass, while control
    // characters and DEL are refused.
    for (unsigned char c : task.program)
        if (c < 0x20 || c == 0x7F) return "the program's path holds a control character";
    // An argument of letters, digits and '&' is left bare by SystemdWord and can go unquoted into
    // descriptions and the Task Scheduler's Arguments.
    for (const std::string& word : task.arguments) {
        bool known = !word.empty();
        for (char c : word) known = known && (IsAlnum(c) || c == '&');
        if (!known) return "the word \"" + word + "\" could change the command";
    }
    return {};
}

std::string TaskTime(const WeekdayTask& task) {
    return TwoDigits(task.hour) + ":" + TwoDigits(task.minute);
}

// For example Daily with ".timer" gives ledrovo-Daily.timer; Marker passes an empty suffix.
std::string SystemdUnitName(const std::string& name, std::string_view suffix) {
    return "ledrovo-" + name + std::string(suffix);
}

// The Description takes the arguments unquoted, and ExecStart takes them quoted for the unit file.
std::string SystemdService(const WeekdayTask& task) {
    std::string exec = SystemdWord(task.program);
    for (const std::string& w : task.arguments) exec += " " + SystemdWord(w);
    return "# Made by \"ledrovo SCHEDULE\"; \"ledrovo UNSCHEDULE\" removes it.\n"
           "[Unit]\n"
           "Description=Ledrovo: " +
           Joined(task.arguments) +
           "\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart=" +
           exec + "\n";
}

// OnCalendar "Mon..Fri 18:30" fires on weekdays; with Persistent=true, systemd starts a time
// missed while the timer was inactive once it is active again.
std::string SystemdTimer(const WeekdayTask& task) {
    return "# Made by \"ledrovo SCHEDULE\"; \"ledrovo UNSCHEDULE\" removes it.\n"
           "[Unit]\n"
           "Description=Ledrovo: " +
           Joined(task.arguments) + " on weekdays at " + TaskTime(task) +
           "\n"
           "\n"
           "[Timer]\n"
           "OnCalendar=Mon..Fri " +
           TaskTime(task) +
           "\n"
           "Persistent=true\n"
           "Unit=" +
           SystemdUnitName(task.name, ".service") +
           "\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

std::string ShellCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line = ShellWord(program);
    for (const std::string& w : arguments) line += " " + ShellWord(w);
    return line;
}

// For minute 30, hour 18 and the name Daily this gives "30 18 * * 1-5 <command> >/dev/null 2>&1 #
// ledrovo-Daily".
std::string CrontabLine(const WeekdayTask& task) {
    // cron reads '%' as a line end unless escaped, also inside quotes. The run keeps its log in
    // ledrovo.log: cron need not mail it.
    std::string command;
    for (char c : ShellCommandLine(task.program, task.arguments))
        command += c == '%' ? std::string("\\%") : std::string(1, c);
    return std::to_string(task.minute) + " " + std::to_string(task.hour) + " * * 1-5 " + command + " >/dev/null 2>&1" +
           Marker(task.name);
}

// The first of our lines is replaced in place, keeping its line end; any later line with the same
// marker is dropped, and the line is appended when none was found.
std::string CrontabWith(std::string_view crontab, const WeekdayTask& task) {
    const std::string ours = CrontabLine(task);
    std::string out;
    bool placed = false;
    for (std::string_view line : Lines(crontab)) {
        if (!IsOurLine(line, task.name)) {
            out += line;
        } else if (!placed) {
            // In the place of the earlier one, with its line end.
            out += ours + std::string(line.substr(Content(line).size()));
            placed = true;
        }
    }
    if (!placed) {
        // A last line without its line end gets one, so the appended line does not join it.
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += ours + "\n";
    } else if (!out.empty() && out.back() != '\n') {
        out += '\n';  // cron ignores a last line without its line end
    }
    return out;
}

// removed reports whether any line carried the marker. Every other line, even a last one without a
// line end, is kept as it was.
std::string CrontabWithout(std::string_view crontab, const std::string& name, bool& removed) {
    std::string out;
    removed = false;
    for (std::string_view line : Lines(crontab)) {
        if (IsOurLine(line, name))
            removed = true;
        else
            out += line;
    }
    return out;
}

std::string WindowsCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line = WindowsWord(program);
    for (const std::string& w : arguments) line += " " + WindowsWord(w);
    return line;
}

std::string TaskSchedulerName(const std::string& name) {
    return "Ledrovo " + name;
}

// The first run is today if the task's time is later than now in minutes, and tomorrow otherwise.
// For 18:30 (1110 minutes), at exactly 1110 the run falls tomorrow. The text is
// YYYY-MM-DDTHH:MM:00 in local time, with no zone.
std::string FirstStartBoundary(std::chrono::sys_days today, int minutesNow, const WeekdayTask& task) {
    using namespace std::chrono;
    const sys_days day = task.hour * 60 + task.minute > minutesNow ? today : today + days{1};
    const year_month_day ymd{day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:00", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), task.hour, task.minute);
    return text;
}

std::string TaskSchedulerXml(const WeekdayTask& task, const std::string& startBoundary) {
    // The working directory is the program's folder, cut at the last slash or backslash; a path
    // without either gets no WorkingDirectory element.
    const size_t slash = task.program.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : task.program.substr(0, slash);
    const std::string description = "Runs " + WindowsCommandLine(task.program, task.arguments) + " on weekdays at " +
                                    TaskTime(task) +
                                    ". Made by \"ledrovo SCHEDULE\"; \"ledrovo UNSCHEDULE\" removes it.";
    // IgnoreNew skips a start while a run is still going, and StartWhenAvailable runs a missed
    // start once the machine can.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
        "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
        "  <RegistrationInfo>\n"
        "    <Author>Ledrovo</Author>\n"
        "    <Description>" +
        XmlText(description) +
        "</Description>\n"
        "  </RegistrationInfo>\n"
        "  <Triggers>\n"
        "    <CalendarTrigger>\n"
        "      <StartBoundary>" +
        XmlText(startBoundary) +
        "</StartBoundary>\n"
        "      <Enabled>true</Enabled>\n"
        "      <ScheduleByWeek>\n"
        "        <DaysOfWeek><Monday /><Tuesday /><Wednesday /><Thursday /><Friday /></DaysOfWeek>\n"
        "        <WeeksInterval>1</WeeksInterval>\n"
        "      </ScheduleByWeek>\n"
        "    </CalendarTrigger>\n"
        "  </Triggers>\n"
        "  <Principals>\n"
        "    <Principal id=\"Author\">\n"
        "      <LogonType>InteractiveToken</LogonType>\n"
        "      <RunLevel>LeastPrivilege</RunLevel>\n"
        "    </Principal>\n"
        "  </Principals>\n"
        "  <Settings>\n"
        "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
        "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
        "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
        "    <StartWhenAvailable>true</StartWhenAvailable>\n"
        "    <Enabled>true</Enabled>\n"
        "  </Settings>\n"
        "  <Actions Context=\"Author\">\n"
        "    <Exec>\n"
        "      <Command>" +
        XmlText(task.program) +
        "</Command>\n"
        "      <Arguments>" +
        XmlText(Joined(task.arguments)) + "</Arguments>\n";
    // Every value is escaped with XmlText, so an '&' or '<' in a path cannot break the document.
    if (!folder.empty()) xml += "      <WorkingDirectory>" + XmlText(folder) + "</WorkingDirectory>\n";
    return xml +
           "    </Exec>\n"
           "  </Actions>\n"
           "</Task>\n";
}

}  // namespace platform
