#include "support/TestServices.h"

#include "base/Exchanges.h"
#include "platform/Automation.h"

namespace testsupport {

TestServices::TestServices() : settingsFile(config / "settings.ini"), settings(settingsFile, prompts) {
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
    for (int i = ledrovo::kNSE; i <= ledrovo::kMCX; ++i) std::filesystem::create_directories(DataFolder(i));
}

std::string TestServices::DataFolder(int exchange) const {
    return ledrovo::DataFolderPath(program.str(), exchange);
}

}  // namespace testsupport
