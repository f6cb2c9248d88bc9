#pragma once
// The running processes, as the instance control of the charting program needs them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ProcessEntry {
    std::int32_t pid = 0;
    std::string exeName;
};

class IProcessTable {
public:
    virtual ~IProcessTable() = default;
    // The running processes this user's automation session can reach. Throws on failure.
    virtual std::vector<ProcessEntry> Snapshot() = 0;
    // Ends pid only if it still is a server process of this session, and waits until it is gone.
    // false when it was not ended.
    virtual bool EndServer(std::int32_t pid) = 0;
};

// The charting server's executable name on this platform.
const char* BrokerExecutable();

std::unique_ptr<IProcessTable> SystemProcessTable();

}  // namespace platform
