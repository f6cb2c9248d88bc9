// The program: an AUTO command line is an unattended run, without any window toolkit or form;
// anything else starts the windows.
#include <iostream>

#include "app/CommandLine.h"
#include "app/Interactive.h"
#include "app/LedgerReport.h"
#include "app/SystemServices.h"
#include "app/Unattended.h"
#include "base/Prompts.h"

int main(int argc, char** argv) {
    using namespace ledrovo;
    const std::string argText = ArgumentText(argc, argv);
    const CommandLine cl = ParseCommandLine(argText);
    SystemServices system;
    const StartServices start = [&system](IPrompts& prompts) { return system.Start(prompts); };
    // Nobody answers a command line's boxes: they go to standard error and take their default button.
    HeadlessPrompts prompts(std::cerr);
    if (IsLedgerCommand(argText)) {
        std::string why;
        const auto command = ParseLedgerCommand(argText, why);
        if (!command) {
            std::cerr << "ledrovo LEDGER <NSE|BSE|F&O> [dd-mm-yyyy dd-mm-yyyy]: " << why << "\n";
            return 2;
        }
        return RunLedgerReport(*command, system.Wire(prompts), std::cout);
    }
    if (!cl.autoMode) return RunInteractive(argc, argv, start);
    return RunUnattended(cl, start(prompts));
}
