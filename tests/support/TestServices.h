#pragma once
// The services of one test: scripted prompts, the settings in a file of a temporary folder, a
// temporary program folder that is also the data root, a fixed today (7 March 2011) and no
// charting server. Tests change the services they need; no test touches the real home folder or
// another test's state.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "services/Services.h"
#include "platform/Automation.h"
#include "platform/posix/SettingsFile.h"
#include "settings/SettingsStore.h"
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

struct TestServices {
    TestServices();
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    // The settings store's file, for tests that edit it by hand.
    std::filesystem::path SettingsPath() const { return config / "settings.ini"; }
    // The data folders, as the start-up makes them.
    void MakeDataFolders();
    // What the program's start does before its windows, for the tests of the windows (which do not
    // link the start): the data folders, and the settings of a first start or the Swap BSE Code
    // put right.
    void StartUp();
    std::string DataFolder(ledrovo::Exchange exchange) const;

    TempDir config, program;
    ScriptedPrompts prompts;
    platform::SettingsFile settingsFile;
    NoProcesses noProcesses;
    std::ostringstream out;  // an unattended run's log lines
    ledrovo::Services services;
    ledrovo::SettingsStore settings;
};

}  // namespace testsupport
