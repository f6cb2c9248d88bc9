// The interactive start with native Win32 windows.
#include <windows.h>

#include "app/Interactive.h"
#include "app/SystemServices.h"
#include "app/modLedrovo.h"
#include "ui/main/MainForm.h"
#include "ui/win32/Win32Prompts.h"
#include "ui/win32/Win32Views.h"

namespace modLedrovo {

int RunInteractive(int, char**, const std::string& argText) {
    ledrovo::Win32Prompts prompts;
    SystemServices system;
    ledrovo::RunState run(system.For(prompts));
    InitRunState(run, argText);

    ledrovo::MainForm form(run, ledrovo::Win32MainViews());
    form.Form_Load();
    if (form.ExitRequested()) return run.gRunFailed ? 1 : 0;
    form.SetSourceTag(run.gExchange);
    return dynamic_cast<ledrovo::Win32MainView&>(form.View()).Run();
}

}  // namespace modLedrovo
