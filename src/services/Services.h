#pragma once
// The outside world as this process sees it, wired once at start (tests wire their own): the
// prompts, the settings backend, the process table and the automation activation, the clock, the
// folders and the output of unattended runs.
#include <functional>
#include <iosfwd>
#include <string>

#include "base/Dates.h"
#include "base/LogFile.h"
#include "services/Prompts.h"
#include "base/WaitClock.h"
#include "platform/Automation.h"
#include "platform/ProcessTable.h"
#include "platform/SettingsBackend.h"

namespace ledrovo {

struct Folders {
    std::string program;   // the executable's folder, no trailing separator: definition files
    std::string userData;  // the user's own folder, for an installed program that cannot write its own
    std::string dataRoot;  // where the data folders lie (decided at start)
};

struct Services {
    IPrompts* prompts = nullptr;
    platform::ISettingsBackend* settings = nullptr;
    platform::IProcessTable* processes = nullptr;
    platform::Activator activate;  // obtains the automation object by class name
    std::function<Date()> today;
    WaitClock clock;  // the local time now and a pause: the waits of an unattended run
    Folders folders;
    std::ostream* out = nullptr;  // an unattended run's log lines
    LogFile* logFile = nullptr;   // and the file that keeps them (a scheduler keeps no output)
};

}  // namespace ledrovo
