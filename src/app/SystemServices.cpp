/*
 * Wires the services from this machine's platform calls; Start adds the start-up steps of Startup
 * to what Wire builds.
 */
#include "app/SystemServices.h"

#include <iostream>
#include <thread>

#include "app/Startup.h"
#include "platform/Automation.h"
#include "platform/System.h"

namespace ledrovo {

Services SystemServices::Start(IPrompts& prompts) {
    Services s = Wire(prompts);
    Startup(s);
    return s;
}

Services SystemServices::Wire(IPrompts& prompts) {
    Services s;
    s.prompts = &prompts;
    // settings and processes point into objects this SystemServices owns, so the Services must not
    // outlive it.
    s.settings = m_settings.get();
    s.processes = m_processes.get();
    s.folders = SystemFolders();
    s.activate = platform::SystemActivator(s.folders.program);
    s.today = [] { return platform::LocalToday(); };
    s.clock = {[] { return platform::LocalNow(); }, [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }};
    s.out = &std::cout;
    return s;
}

Folders SystemFolders() {
    Folders folders;
    folders.program = platform::ProgramFolder();
    folders.userData = platform::UserDataFolder();
    // The data root is chosen here as well, so a Wire without Startup still has one.
    folders.dataRoot = ChooseDataRoot(folders);
    return folders;
}

}  // namespace ledrovo
