// The interactive start with native Win32 windows.
#include <windows.h>

#include "app/Interactive.h"
#include "ui/forms/MainForm.h"
#include "ui/win32/Win32Prompts.h"
#include "ui/win32/Win32Views.h"

namespace ledrovo {

int RunInteractive(int, char**, const StartServices& start) {
    // Started from the desktop, the console made for this program alone is not wanted; started
    // from a console, that console stays the user's.
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();

    Win32Prompts prompts;
    MainForm form(start(prompts), Win32MainViews());
    form.Load();
    return dynamic_cast<Win32MainView&>(form.View()).Run();
}

}  // namespace ledrovo
