// Start-up: the run state from the command line and the settings, then the main window. An
// unattended run (AUTO …) starts no window toolkit: its windows are headless.
#include <iostream>

#include "app/Interactive.h"
#include "app/SystemServices.h"
#include "app/modLedrovo.h"
#include "base/Prompts.h"
#include "ui/main/MainForm.h"
#include "ui/main/PlainMainView.h"

int main(int argc, char** argv) {
    const std::string argText = modLedrovo::ArgumentText(argc, argv);
    if (!modLedrovo::ParseCommandLine(argText).autoMode) return modLedrovo::RunInteractive(argc, argv, argText);

    // Nobody answers: boxes go to standard error and take their default button.
    ledrovo::HeadlessPrompts prompts(std::cerr);
    modLedrovo::SystemServices system;
    ledrovo::RunState run(system.For(prompts));
    modLedrovo::InitRunState(run, argText);

    ledrovo::MainForm form(run, ledrovo::PlainMainView::Factory());
    form.Form_Load();
    return run.gRunFailed ? 1 : 0;
}
