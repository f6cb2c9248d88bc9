// The interactive start with native Win32 windows.
#include <windows.h>

#include "app/Interactive.h"
#include "ui/forms/MainForm.h"
#include "ui/win32/Win32Prompts.h"
#include "ui/win32/Win32Views.h"

namespace ledrovo {

int RunInteractive(int, char**, const StartServices& start) {
    Win32Prompts prompts;
    MainForm form(start(prompts), Win32MainViews());
    form.Load();
    return dynamic_cast<Win32MainView&>(form.View()).Run();
}

}  // namespace ledrovo
