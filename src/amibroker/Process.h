#pragma once
// Instance control: obtains the automation object and later saves and ends exactly the server
// processes that appeared while it was obtained. A server the user had open is never touched.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Process {

inline constexpr int kPidSlots = 21;
using PidList = std::array<std::int32_t, kPidSlots>;

// Server processes seen just before / just after the object was requested; free slots hold 0.
inline PidList BrokerPidsBefore{};
inline PidList BrokerPidsAfter{};

struct ProcessEntry {
    std::int32_t pid = 0;
    std::string exeName;
};

// The platform's process services.
class IProcessTable {
public:
    virtual ~IProcessTable() = default;
    // The running processes this user's automation session can reach. Throws on failure.
    virtual std::vector<ProcessEntry> Snapshot() = 0;
    // Ends pid only if it still is a server process of this session, and waits until it is gone.
    // false when it was not ended.
    virtual bool EndServer(std::int32_t pid) = 0;
};

// The /proc table of this platform; tests may put another in place (nullptr restores it).
IProcessTable& ProcessTable();
void SetProcessTableForTesting(IProcessTable* table);

// True for a process whose executable name begins with the server's name, in any letter case.
bool IsBrokerName(const std::string& exeName);

// Resets the chosen list to 21 zeros and fills it with the running server processes. A 22nd
// server shows the GEEH error and keeps the ids already stored.
void ListBrokerProcesses(bool before);

// Lists, obtains the object into amibroker::gAmiBroker, sets gAmiAvailable, lists again.
// A failed activation is silent: gAmiAvailable false, the after-list and gAmiBroker unchanged.
void ConnectAmiBroker();

// For every server that appeared during the connection (slots 0..19): savedatabase, then end it.
// Every error is ignored.
void CloseStartedAmiBroker();

}  // namespace Process
