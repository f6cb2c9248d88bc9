#pragma once
// The services of this machine that a run uses: the user's settings store, the process table, the
// automation activation, the clock and the program folder.
#include <memory>

#include "base/RunState.h"
#include "platform/ProcessTable.h"
#include "platform/SettingsBackend.h"

namespace modLedrovo {

struct SystemServices {
    std::unique_ptr<platform::ISettingsBackend> settings = platform::UserSettings();
    std::unique_ptr<platform::IProcessTable> processes = platform::SystemProcessTable();

    ledrovo::Services For(ledrovo::IPrompts& prompts) const;
};

}  // namespace modLedrovo
