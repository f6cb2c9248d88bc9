#include "app/SystemServices.h"

#include <iostream>

#include "platform/Automation.h"
#include "platform/System.h"

namespace modLedrovo {

ledrovo::Services SystemServices::For(ledrovo::IPrompts& prompts) const {
    ledrovo::Services s;
    s.prompts = &prompts;
    s.settings = settings.get();
    s.processes = processes.get();
    s.programFolder = platform::ProgramFolder();
    s.userDataFolder = platform::UserDataFolder();
    s.activate = platform::SystemActivator(s.programFolder);
    s.today = [] { return platform::LocalToday(); };
    s.out = &std::cout;
    return s;
}

}  // namespace modLedrovo
