/*
 * Runs the steps shared by every start. It chooses the data root between the program folder and
 * the user's folder, then makes each exchange's missing data folder. Last, it writes first-run
 * settings or repairs a stored Swap BSE Code through SettingsStore, whose errors are shown as
 * error traps.
 */
#include "app/Startup.h"

#include <cstdio>
#include <filesystem>

#include "base/Exchanges.h"
#include "base/Paths.h"
#include "services/Prompts.h"
#include "platform/System.h"
#include "settings/SettingsStore.h"

namespace ledrovo {
namespace {
namespace fs = std::filesystem;

// Whether a file can be made in folder (and is removed again at once).
bool CanWriteIn(const std::string& folder) {
    const fs::path probe = PathOf(folder) / ".ledrovo-write-probe";
    // The probe file is made and removed at once. The answer depends only on whether it could be
    // made, and a failed removal is ignored.
    std::FILE* f = platform::CreateNewFile(probe);
    if (!f) return false;
    std::fclose(f);
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

void MakeDataFolders(const std::string& root, IPrompts& prompts) {
    for (const Exchange exchange : kDataFolderOrder) {
        const fs::path folder = PathOf(DataFolderPath(root, exchange));
        std::error_code ec;
        // An existing folder is skipped, and a folder that cannot be made is reported without
        // stopping the loop for the other exchanges.
        if (fs::is_directory(folder, ec)) continue;
        fs::create_directory(folder, ec);
        if (ec)
            prompts.MsgBox("The data folder \"" + TextOf(folder) + "\" could not be created: " + ec.message() +
                               ".\r\nFiles of this exchange cannot be stored.",
                           Buttons::OK, Icon::Exclamation, "Ledrovo");
    }
}
}  // namespace

std::string ChooseDataRoot(const Folders& folders) {
    // With no user data folder known, the program folder is returned even when it cannot be
    // written. A user data folder that cannot be made is still returned.
    if (folders.userData.empty() || CanWriteIn(folders.program)) return folders.program;
    std::error_code ec;
    fs::create_directories(PathOf(folders.userData), ec);
    return folders.userData;
}

void Startup(Services& services) {
    services.folders.dataRoot = ChooseDataRoot(services.folders);
    MakeDataFolders(services.folders.dataRoot, *services.prompts);
    const SettingsStore settings(*services.settings, [&services](std::string_view label) {
        ShowErrorTrap(*services.prompts, std::string(label));
    });
    if (settings.FirstRun())
        settings.WriteFirstRunSettings();
    else
        settings.RepairSwapBseCode();
}

}  // namespace ledrovo
