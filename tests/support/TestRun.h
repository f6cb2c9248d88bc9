#pragma once
// A run state for one test: scripted prompts, the settings in a file of a temporary folder, a
// temporary program folder, a fixed today and no charting server. Tests change the services or
// the g… values they need; no test touches the real home folder or another test's state.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/RunState.h"
#include "platform/Automation.h"
#include "platform/posix/SettingsFile.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace testsupport {

// No process at all; ending one never succeeds.
class NoProcesses : public platform::IProcessTable {
public:
    std::vector<platform::ProcessEntry> Snapshot() override { return {}; }
    bool EndServer(std::int32_t) override { return false; }
};

// An automation object that answers every call with null.
class NullObject : public platform::IAutomationObject {
public:
    platform::Variant Invoke(const std::string&, const std::vector<platform::Variant>&) override { return {}; }
};

struct TestRun {
    TestRun();
    TestRun(const TestRun&) = delete;
    TestRun& operator=(const TestRun&) = delete;

    // The settings store's file, for tests that edit it by hand.
    std::filesystem::path SettingsPath() const { return config / "settings.ini"; }
    // The program folder with its data folders, as the start-up makes them.
    void MakeDataFolders();

    TempDir config, program;
    ScriptedPrompts prompts;
    platform::SettingsFile settings;
    NoProcesses noProcesses;
    std::ostringstream out;  // an automatic run's log lines
    ledrovo::RunState run;
};

}  // namespace testsupport
