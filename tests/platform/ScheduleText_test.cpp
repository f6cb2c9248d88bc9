// The texts a scheduled run is kept in. Where a tool of this machine reads them (systemd-analyze,
// the shell) it reads them back here, at a path with blanks, quotes and signs.
#include "platform/ScheduleText.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/posix/UserScheduler.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

using namespace platform;
using testsupport::ReadFile;
using testsupport::WriteFile;
namespace fs = std::filesystem;

namespace {
// The FO task at 19:05 with four arguments, one of them "F&O", which systemd, cron and XML text
// must each carry unchanged. The default program path has a blank, so quoting is always exercised,
// and tests that run the program pass a real path instead.
WeekdayTask FoTask(std::string program = "/opt/my apps/ledrovo") {
    return {.name = "FO",
            .hour = 19,
            .minute = 5,
            .program = std::move(program),
            .arguments = {"AUTO", "F&O", "EODONLY", "DOWNLOADONLY"}};
}

// A program that writes its arguments, one a line, to args.txt beside itself.
fs::path ArgumentRecorder(const fs::path& folder) {
    const fs::path program = folder / "ledrovo";
    // Looping over "$@" writes each argument as the one word the shell handed over. Redirecting
    // the whole loop once means args.txt holds exactly one run's words, in the program's own
    // folder, wherever that is.
    WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"$(dirname \"$0\")/args.txt\"\n");
    // fs::permissions replaces by default, so the mode becomes owner read, write and execute only,
    // which is enough for the shell to run the script.
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

// Blanks and the signs systemd and cron read as their own; systemd takes no quote or backslash in
// a program's path at all, a shell takes those too.
const char* const kSystemdFolder = "my apps & 100% $HOME";
// Holds a double quote, a single quote, a backslash, a percent sign and a dollar sign, each of
// which the shell or cron would read as its own unless the crontab line escapes it.
const char* const kShellFolder = "my \"apps\" it's \\ 100% $HOME";
}  // namespace

// Whole-text comparison: only the program path is quoted in ExecStart, because of its blank, while
// the arguments stay bare.
TEST(SystemdUnits, ServiceAndTimerText) {
    EXPECT_EQ(SystemdService(FoTask()),
              "# Made by \"ledrovo SCHEDULE\"; \"ledrovo UNSCHEDULE\" removes it.\n"
              "[Unit]\n"
              "Description=Ledrovo: AUTO F&O EODONLY DOWNLOADONLY\n"
              "\n"
              "[Service]\n"
              "Type=oneshot\n"
              "ExecStart=\"/opt/my apps/ledrovo\" AUTO F&O EODONLY DOWNLOADONLY\n");
    // Minute 5 must come out as "19:05" in both the description and OnCalendar. The timer names
    // its service as ledrovo-<name>.service, which must match the service file name used
    // elsewhere.
    EXPECT_EQ(SystemdTimer(FoTask()),
              "# Made by \"ledrovo SCHEDULE\"; \"ledrovo UNSCHEDULE\" removes it.\n"
              "[Unit]\n"
              "Description=Ledrovo: AUTO F&O EODONLY DOWNLOADONLY on weekdays at 19:05\n"
              "\n"
              "[Timer]\n"
              "OnCalendar=Mon..Fri 19:05\n"
              "Persistent=true\n"
              "Unit=ledrovo-FO.service\n"
              "\n"
              "[Install]\n"
              "WantedBy=timers.target\n");
}

// Writes both units under a folder whose name has blanks, "&", "%" and "$", then lets
// systemd-analyze parse them and check the ExecStart path.
TEST(SystemdUnits, SystemdAnalyzeAcceptsThemAndFindsTheProgram) {
    testsupport::TempDir dir;
    fs::create_directories(dir / kSystemdFolder);
    const WeekdayTask task = FoTask(ArgumentRecorder(dir / kSystemdFolder).string());
    WriteFile(dir / "units" / "ledrovo-FO.service", SystemdService(task));
    WriteFile(dir / "units" / "ledrovo-FO.timer", SystemdTimer(task));
    // A runtime folder of the test's own, made owner-only with replace, is passed as
    // XDG_RUNTIME_DIR so that --user verification does not rest on a login session's runtime
    // folder.
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // verify also checks that ExecStart names an executable: the program's path came through the
    // quoting whole.
    const CommandResult r =
        RunCommand({"env", "XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "systemd-analyze", "--user", "verify",
                    (dir / "units" / "ledrovo-FO.timer").string(), (dir / "units" / "ledrovo-FO.service").string()},
                   "");
    // env exits with 127 when it cannot find the command it was asked to run.
    if (r.status == 127)  // env found no systemd-analyze
        GTEST_SKIP() << "systemd-analyze is not installed (Debian package systemd): the units were not verified";
    EXPECT_EQ(r.status, 0) << r.err;
    // An empty error stream means verify printed no warnings either, not just that it exited with
    // 0.
    EXPECT_EQ(r.err, "");
}

TEST(Crontab, TheLineRunsTheProgramWithItsWordsThroughTheShell) {
    testsupport::TempDir dir;
    fs::create_directories(dir / kShellFolder);
    const WeekdayTask task = FoTask(ArgumentRecorder(dir / kShellFolder).string());
    const std::string line = CrontabLine(task);
    // rfind at position 0 is a prefix test. Minute 5 and hour 19 come first, any day of month and
    // any month, then days 1-5.
    ASSERT_EQ(line.rfind("5 19 * * 1-5 ", 0), 0u) << line;
    // 29 is the length of " >/dev/null 2>&1 # ledrovo-FO": output is dropped, and the trailing
    // comment tags the line with the task's name.
    ASSERT_EQ(line.substr(line.size() - 29), " >/dev/null 2>&1 # ledrovo-FO") << line;
    // cron hands the shell the command after the five time fields, with "\%" made "%".
    std::string command;
    // Skips "5 19 * * 1-5 ", which is 13 characters: the five time fields and their blanks.
    const std::string rest = line.substr(13);
    for (size_t i = 0; i < rest.size(); ++i) {
        // Drops the backslash of each "\%" and keeps the "%". For example "100\% " becomes "100%
        // ", because the next pass of the loop copies the "%".
        if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == '%') continue;
        // A "%" with no backslash before it would be taken by cron as the end of the command.
        // After a skipped backslash, rest[i-1] is that backslash, so escaped signs pass.
        ASSERT_FALSE(rest[i] == '%' && (i == 0 || rest[i - 1] != '\\')) << "an unescaped % in " << line;
        command += rest[i];
    }
    // Runs the unescaped command as cron's shell would. The recorder must then see the four words
    // whole, despite the quotes, backslash and "$HOME" in its folder name.
    const CommandResult r = RunCommand({"sh", "-c", command}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / kShellFolder / "args.txt"), "AUTO\nF&O\nEODONLY\nDOWNLOADONLY\n");
}

// One edit of a crontab text. The name becomes the test's name, and "before" is the user's crontab
// handed to CrontabWith.
struct CrontabCase {
    const char* name;
    const char* before;
    const char* after;    // with our line for NSE at 19:00 as "<NSE>"
    const char* removed;  // after, without our line
};

class CrontabEdit : public ::testing::TestWithParam<CrontabCase> {
protected:
    static WeekdayTask Nse() {
        return {.name = "NSE",
                .hour = 19,
                .minute = 0,
                .program = "/usr/lib/ledrovo/ledrovo",
                .arguments = {"AUTO", "NSE", "EODONLY"}};
    }
    // Puts the real NSE line in place of each "<NSE>" (5 characters), searching again from the
    // start after every replacement.
    static std::string Expand(std::string text) {
        const std::string ours = CrontabLine(Nse());
        for (size_t at; (at = text.find("<NSE>")) != std::string::npos;) text.replace(at, 5, ours);
        return text;
    }
};

TEST_P(CrontabEdit, OurLineIsReplacedOrAddedAndEveryOtherLineKept) {
    EXPECT_EQ(CrontabWith(Expand(GetParam().before), Nse()), Expand(GetParam().after));
}

// The removed flag reports whether a line went. A second removal on the result must give the same
// text back and clear the flag.
TEST_P(CrontabEdit, RemovingOurLineKeepsEveryOtherLine) {
    bool removed = false;
    const std::string after = CrontabWithout(Expand(GetParam().after), "NSE", removed);
    EXPECT_TRUE(removed);
    EXPECT_EQ(after, GetParam().removed);
    EXPECT_EQ(CrontabWithout(after, "NSE", removed), after);
    EXPECT_FALSE(removed);
}

// "\r\n" endings and double blanks in the user's lines are kept byte for byte. An unended last
// line gets a newline before ours. An earlier NSE line is replaced where it stood and keeps its
// own "\r\n". Every line ending in "# ledrovo-NSE", even a commented-out one, counts as ours, and
// the copies collapse into one line at the first copy's place.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrontabEdit,
    ::testing::Values(
        CrontabCase{"empty", "", "<NSE>\n", ""},
        CrontabCase{"users_lines_kept", "MAILTO=me\r\n# backup\n0 3 * * * backup  --all\n",
                    "MAILTO=me\r\n# backup\n0 3 * * * backup  --all\n<NSE>\n",
                    "MAILTO=me\r\n# backup\n0 3 * * * backup  --all\n"},
        CrontabCase{"last_line_unended", "0 3 * * * backup", "0 3 * * * backup\n<NSE>\n", "0 3 * * * backup\n"},
        CrontabCase{"earlier_one_replaced_in_place",
                    "# mine\n30 18 * * 1-5 /old/ledrovo AUTO NSE >/dev/null 2>&1 # ledrovo-NSE\r\n"
                    "0 20 * * 1-5 /old/ledrovo AUTO BSE >/dev/null 2>&1 # ledrovo-BSE\n",
                    "# mine\n<NSE>\r\n0 20 * * 1-5 /old/ledrovo AUTO BSE >/dev/null 2>&1 # ledrovo-BSE\n",
                    "# mine\n0 20 * * 1-5 /old/ledrovo AUTO BSE >/dev/null 2>&1 # ledrovo-BSE\n"},
        CrontabCase{"copies_of_ours_become_one", "1 1 * * * a # ledrovo-NSE\nkeep\n#1 1 * * * b # ledrovo-NSE",
                    "<NSE>\nkeep\n", "keep\n"}),
    ledrovo::test::ByName());

struct WindowsCase {
    const char* name;
    std::string program;
    std::string line;
};

class WindowsCommand : public ::testing::TestWithParam<WindowsCase> {};

// Only the program is quoted and escaped, and only where the cases show a need. "F&O" goes through
// bare.
TEST_P(WindowsCommand, QuotedAsCommandLineToArgvReadsIt) {
    EXPECT_EQ(WindowsCommandLine(GetParam().program, {"AUTO", "F&O", "EODONLY"}), GetParam().line);
}

// Quoting starts with a blank in the path. In the last case the embedded quote becomes \" inside
// the quoted path.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsCommand,
    ::testing::Values(WindowsCase{"plain", R"(C:\Ledrovo\ledrovo.exe)", R"(C:\Ledrovo\ledrovo.exe AUTO F&O EODONLY)"},
                      WindowsCase{"blanks", R"(C:\Program Files\Ledrovo\ledrovo.exe)",
                                  R"("C:\Program Files\Ledrovo\ledrovo.exe" AUTO F&O EODONLY)"},
                      // Backslashes before the closing quote are doubled, or they would escape it.
                      WindowsCase{"trailing_backslash", R"(C:\My Tools\)", R"("C:\My Tools\\" AUTO F&O EODONLY)"},
                      WindowsCase{"quote", R"(a"b c)", R"("a\"b c" AUTO F&O EODONLY)"}),
    ledrovo::test::ByName());

TEST(TaskSchedulerXml, WeekdaysAtTheTimeWithTheProgramAndItsWords) {
    const WeekdayTask task{.name = "FO",
                           .hour = 19,
                           .minute = 5,
                           .program = R"(C:\Users\A & B\AppData\Local\Programs\Ledrovo\ledrovo.exe)",
                           .arguments = {"AUTO", "F&O", "EODONLY"}};
    // The start boundary is passed in and must appear verbatim, so this test does not depend on
    // the clock.
    const std::string xml = TaskSchedulerXml(task, "2024-03-04T19:05:00");
    // Each fragment must appear as given: "&" as &amp; and a double quote as &quot; in element
    // text. The working directory is the program's own folder, and the description quotes the
    // program path, which has blanks.
    for (const char* part :
         {"<Description>Runs &quot;C:\\Users\\A &amp; B\\AppData\\Local\\Programs\\Ledrovo\\ledrovo.exe&quot; "
          "AUTO F&amp;O EODONLY on weekdays at 19:05. Made by &quot;ledrovo SCHEDULE&quot;; &quot;ledrovo "
          "UNSCHEDULE&quot; removes it.</Description>",
          "<StartBoundary>2024-03-04T19:05:00</StartBoundary>",
          "<DaysOfWeek><Monday /><Tuesday /><Wednesday /><Thursday /><Friday /></DaysOfWeek>",
          "<WeeksInterval>1</WeeksInterval>", "<LogonType>InteractiveToken</LogonType>",
          "<StartWhenAvailable>true</StartWhenAvailable>",
          "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>",
          "<Command>C:\\Users\\A &amp; B\\AppData\\Local\\Programs\\Ledrovo\\ledrovo.exe</Command>",
          "<Arguments>AUTO F&amp;O EODONLY</Arguments>",
          "<WorkingDirectory>C:\\Users\\A &amp; B\\AppData\\Local\\Programs\\Ledrovo</WorkingDirectory>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\nin\n" << xml;
    // Every & is an entity: the definition is well-formed.
    for (size_t at = xml.find('&'); at != std::string::npos; at = xml.find('&', at + 1))
        EXPECT_EQ(xml.compare(at, 5, "&amp;") == 0 || xml.compare(at, 6, "&quot;") == 0, true) << xml.substr(at, 10);
}

TEST(TaskSchedulerXml, FirstStartIsTheNextTimeAhead) {
    using namespace std::chrono;
    // FirstStartBoundary takes a day and the minutes since midnight on it. Here the task's time is
    // 19:00, which is 1140 minutes.
    const WeekdayTask task{.name = "NSE", .hour = 19, .minute = 0};
    const sys_days lastOfFebruary = year{2024} / February / 29;
    // 18*60+59 = 1139 is one minute before 19:00, so the first start is later the same day, the
    // leap day.
    EXPECT_EQ(FirstStartBoundary(lastOfFebruary, 18 * 60 + 59, task), "2024-02-29T19:00:00");
    // At exactly 1140 the time is no longer ahead, so the next day is taken, crossing from
    // February 29 into March 1.
    EXPECT_EQ(FirstStartBoundary(lastOfFebruary, 19 * 60, task), "2024-03-01T19:00:00");
}

struct ProblemCase {
    const char* name;
    WeekdayTask task;
};

class TaskProblems : public ::testing::TestWithParam<ProblemCase> {};

// TaskProblem returns an empty string for an acceptable task and a description otherwise.
TEST_P(TaskProblems, NothingThatCouldChangeTheCommandPasses) {
    EXPECT_NE(TaskProblem(GetParam().task), "");
}

// A blank in the program path and "&" in an argument are accepted. The cases below refuse "&" only
// in the name, and blanks only in arguments.
TEST(TaskProblems, TheTasksOfTheProgramPass) {
    EXPECT_EQ(TaskProblem(FoTask()), "");
    EXPECT_EQ(TaskProblem({.name = "NSE",
                           .hour = 23,
                           .minute = 59,
                           .program = R"(C:\A B\ledrovo.exe)",
                           .arguments = {"AUTO", "NSE"}}),
              "");
}

// Hour 24 and minute 60 are each one past their range. A line end in the path would start a new
// line in the unit text. A missing name, program or word is refused, and so are blanks, ";",
// quotes and "$" in words.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskProblems,
    ::testing::Values(ProblemCase{"name_with_sign", {.name = "F&O", .program = "/p", .arguments = {"AUTO"}}},
                      ProblemCase{"no_name", {.name = "", .program = "/p"}},
                      ProblemCase{"word_with_blank", {.name = "NSE", .program = "/p", .arguments = {"AUTO", "NSE X"}}},
                      ProblemCase{"word_with_semicolon", {.name = "NSE", .program = "/p", .arguments = {"EOD;rm"}}},
                      ProblemCase{"word_with_quote", {.name = "NSE", .program = "/p", .arguments = {"a\"b"}}},
                      ProblemCase{"word_with_dollar", {.name = "NSE", .program = "/p", .arguments = {"$(x)"}}},
                      ProblemCase{"empty_word", {.name = "NSE", .program = "/p", .arguments = {""}}},
                      ProblemCase{"hour_24", {.name = "NSE", .hour = 24, .program = "/p"}},
                      ProblemCase{"minute_60", {.name = "NSE", .minute = 60, .program = "/p"}},
                      ProblemCase{"line_end_in_path", {.name = "NSE", .program = "/p\nExecStart=/bin/rm"}},
                      ProblemCase{"no_program", {.name = "NSE"}}),
    ledrovo::test::ByName());
