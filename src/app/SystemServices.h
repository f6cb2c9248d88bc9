#pragma once
// This machine's services, wired in this one place for every kind of start: the user's settings
// store, the process table, the automation activation, the clock, the folders and the output.
#include <functional>
#include <memory>

#include "services/Services.h"
#include "platform/ProcessTable.h"
#include "platform/SettingsBackend.h"

namespace ledrovo {

class SystemServices {
public:
    // The services with the prompts of the start (windows, or standard error), after the start-up
    // steps (data folders and first-run settings).
    Services Start(IPrompts& prompts);
    // The same without the start-up steps, for a command that only reads.
    Services Wire(IPrompts& prompts);

private:
    std::unique_ptr<platform::ISettingsBackend> m_settings = platform::UserSettings();
    std::unique_ptr<platform::IProcessTable> m_processes = platform::SystemProcessTable();
};

// This machine's folders: the program's, the user's, and the data root chosen between them.
Folders SystemFolders();

// How a start obtains its services once it has its prompts.
using StartServices = std::function<Services(IPrompts& prompts)>;

}  // namespace ledrovo
