/*
 * Builds the run state a test works on: the services point at the TestRun's own members, with a
 * fixed today and class activation that always throws. MakeDataFolders creates each exchange's
 * data folder below the program folder and records its path in the run.
 */
#include "support/TestRun.h"

#include "base/Exchanges.h"
#include "platform/Automation.h"

namespace testsupport {
namespace {
ledrovo::Services TestServices(TestRun& t) {
    ledrovo::Services s;
    s.prompts = &t.prompts;
    s.settings = &t.settings;
    s.processes = &t.noProcesses;
    s.activate = [](const std::string& className) -> std::shared_ptr<platform::IAutomationObject> {
        throw platform::AutomationError("Class not registered: " + className);
    };
    s.today = [] { return ledrovo::MakeDate(2011, 3, 7); };
    s.programFolder = t.program.str();
    s.out = &t.out;
    return s;
}
}  // namespace

// Members initialize in declaration order, so prompts, settings, noProcesses and out already exist
// when TestServices takes their addresses for run, which is declared last.
TestRun::TestRun() : settings(config / "settings.ini"), run(TestServices(*this)) {}

void TestRun::MakeDataFolders() {
    // The loop covers every index from kNSE through kMCX inclusive, filling gDataFolder at that
    // same index.
    for (int i = ledrovo::kNSE; i <= ledrovo::kMCX; ++i) {
        const auto folder = program / ledrovo::ExchangeAt(i).dataFolder;
        std::filesystem::create_directories(folder);
        run.gDataFolder[static_cast<size_t>(i)] = folder.string();
    }
}

}  // namespace testsupport
