#include "download/RunLock.h"

#include "base/Paths.h"
#include "base/TempFile.h"

namespace ledrovo {

std::string RunLockPath(const std::string& dataFolder) {
    return dataFolder + ".lock";
}

Result<RunLock, LockRefusal> LockDataFolder(const std::string& dataFolder, const std::string& since) {
    const std::string path = RunLockPath(dataFolder);
    bool busy = false;
    RunLock lock = platform::TryLockFile(PathOf(path), busy);
    if (!lock) {
        if (!busy) return FailWith(LockRefusal{false, "cannot make " + path});
        // The holder wrote its line once it had the lock; a holder that has only just taken it may
        // not have written it yet.
        std::string holder = ReadWholeFile(PathOf(path));
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\r')) holder.pop_back();
        return FailWith(LockRefusal{true, holder.empty() ? "a run that has just begun" : holder});
    }
    lock->Describe("pid " + std::to_string(platform::CurrentProcessId()) + ", since " + since + "\n");
    return lock;
}

}  // namespace ledrovo
