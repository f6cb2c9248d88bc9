// The program: an AUTO command line is an unattended run, without any window toolkit or form, its log
// also kept in ledrovo.log; LEDGER, CHECK, SCHEDULE and UNSCHEDULE are commands of their own; anything
// else starts the windows.
#include <iostream>
#include <memory>

#include "app/CheckCommand.h"
#include "app/CommandLine.h"
#include "app/Interactive.h"
#include "app/LedgerReport.h"
#include "app/Schedule.h"
#include "app/SystemServices.h"
#include "app/Unattended.h"
#include "base/LogFile.h"
#include "services/Prompts.h"
#include "platform/Scheduler.h"
#include "platform/System.h"

int main(int argc, char** argv) {
    using namespace ledrovo;
    const std::string argText = ArgumentText(argc, argv);
    const CommandLine cl = ParseCommandLine(argText);
    SystemServices system;
    const StartServices start = [&system](IPrompts& prompts) { return system.Start(prompts); };
    // Nobody answers a command line's boxes: they go to standard error and take their default button.
    HeadlessPrompts prompts(std::cerr);
    if (IsLedgerCommand(argText)) {
        const auto command = ParseLedgerCommand(argText);
        if (!command) {
            std::cerr << "ledrovo LEDGER <NSE|BSE|F&O> [dd-mm-yyyy dd-mm-yyyy]: " << command.error() << "\n";
            return 2;
        }
        return RunLedgerReport(*command, system.Wire(prompts), std::cout);
    }
    if (IsCheckCommand(argText)) {
        const auto command = ParseCheckCommand(argText);
        if (!command) {
            std::cerr << kCheckUsage << ": " << command.error() << "\n";
            return 2;
        }
        return RunSourceCheck(*command, system.Wire(prompts), std::cout);
    }
    if (IsScheduleCommand(argText)) {
        const auto command = ParseScheduleCommand(argText);
        if (!command) {
            std::cerr << kScheduleUsage << ": " << command.error() << "\n";
            return 2;
        }
        return RunSchedule(*command, *platform::SystemTaskScheduler(), platform::ScheduledProgram(), std::cout,
                           std::cerr);
    }
    if (!cl.autoMode) return RunInteractive(argc, argv, start);
    // A run that ends when its dates are done: what it frees is kept for what it asks next.
    platform::KeepFreedMemoryForReuse();
    // A scheduler keeps no output: the run's log and its boxes go to ledrovo.log as well.
    LogFile logFile(LogFilePath(SystemFolders().dataRoot));
    logFile.Append(LogHeading(platform::LocalTimeText(), argText));
    TeeStream err(std::cerr, logFile);
    HeadlessPrompts logged(err);
    Services services = start(logged);
    services.out = &std::cout;
    services.logFile = &logFile;
    return RunUnattended(cl, services);
}
