// The program: an AUTO command line is an unattended run, without any window toolkit or form;
// anything else starts the windows.
#include <iostream>

#include "app/CommandLine.h"
#include "app/Interactive.h"
#include "app/SystemServices.h"
#include "app/Unattended.h"
#include "base/Prompts.h"

int main(int argc, char** argv) {
    using namespace ledrovo;
    const CommandLine cl = ParseCommandLine(ArgumentText(argc, argv));
    SystemServices system;
    const StartServices start = [&system](IPrompts& prompts) { return system.Start(prompts); };
    if (!cl.autoMode) return RunInteractive(argc, argv, start);
    // Nobody answers: boxes go to standard error and take their default button.
    HeadlessPrompts prompts(std::cerr);
    return RunUnattended(cl, start(prompts));
}
