#pragma once
// One run per exchange's data folder at a time: two runs in one folder (a scheduled run still waiting
// for a late file while the user presses Download, or two scheduled runs) would overwrite each
// other's files. A run takes the folder's lock before it touches the first file; the system lets go
// of it when the process ends, however it ends, so a lock never outlives its run.
#include <memory>
#include <string>

#include "base/Result.h"
#include "platform/System.h"

namespace ledrovo {

using RunLock = std::unique_ptr<platform::FileLock>;

// Who holds a data folder's lock, as that run wrote it.
struct LockRefusal {
    bool busy = false;   // another run holds it (else the lock file cannot be made)
    std::string holder;  // "pid 4242, since 2026-12-13 18:30:02", or why the file cannot be made
};

// <dataFolder>.lock, beside the data folder.
std::string RunLockPath(const std::string& dataFolder);

// Takes the lock of dataFolder's runs for this process, writing its id and since (local time) into
// the lock file; refused with who holds it.
Result<RunLock, LockRefusal> LockDataFolder(const std::string& dataFolder, const std::string& since);

}  // namespace ledrovo
