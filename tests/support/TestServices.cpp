/*
 * Wires a test's services to its own members: the scripted prompts, the settings file under the
 * config folder, an empty process table, activation that always throws and the program folder as
 * both program and data root. StartUp repeats the program's start: it makes each exchange's data
 * folder, then writes first-run settings or repairs the Swap BSE Code.
 */
#include "support/TestServices.h"

#include "base/Exchanges.h"
#include "platform/Automation.h"

namespace testsupport {

TestServices::TestServices()
    : settingsFile(config / "settings.ini"),
      settings(settingsFile, [this](std::string_view label) { ledrovo::ShowErrorTrap(prompts, std::string(label)); }) {
    services.prompts = &prompts;
    services.settings = &settingsFile;
    services.processes = &noProcesses;
    services.activate = [](const std::string& className) -> std::shared_ptr<platform::IAutomationObject> {
        throw platform::AutomationError("Class not registered: " + className);
    };
    services.today = [] { return ledrovo::MakeDate(2011, 3, 7); };
    services.folders.program = program.str();
    services.folders.dataRoot = program.str();
    services.out = &out;
}

void TestServices::MakeDataFolders() {
    for (const auto e : ledrovo::kAllExchanges) std::filesystem::create_directories(DataFolder(e));
}

void TestServices::StartUp() {
    MakeDataFolders();
    if (settings.FirstRun())
        settings.WriteFirstRunSettings();
    else
        settings.RepairSwapBseCode();
}

std::string TestServices::DataFolder(ledrovo::Exchange exchange) const {
    return ledrovo::DataFolderPath(program.str(), exchange);
}

}  // namespace testsupport
