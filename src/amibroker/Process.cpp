#include "amibroker/Process.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

#include "amibroker/Automation.h"
#include "amibroker/BrokerFolder.h"
#include "app/Prompts.h"
#include "app/modLedrovo.h"

namespace Process {
namespace {
IProcessTable* g_table = nullptr;

// The slots the comparison looks at; the last one takes no part in it.
constexpr int kComparedSlots = 20;
}  // namespace

IProcessTable& PlatformProcessTable();

IProcessTable& ProcessTable() {
    return g_table ? *g_table : PlatformProcessTable();
}
void SetProcessTableForTesting(IProcessTable* table) {
    g_table = table;
}

bool IsBrokerName(const std::string& exeName) {
    const size_t n = std::strlen(amibroker::kServerExecutable);
    if (exeName.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(exeName[i])) !=
            std::toupper(static_cast<unsigned char>(amibroker::kServerExecutable[i])))
            return false;
    return true;
}

void ListBrokerProcesses(bool before) {
    PidList& list = before ? BrokerPidsBefore : BrokerPidsAfter;
    list.fill(0);
    try {
        int count = 0;
        for (const ProcessEntry& e : ProcessTable().Snapshot()) {
            if (!IsBrokerName(e.exeName)) continue;
            if (count >= kPidSlots) throw std::out_of_range("more server processes than slots");
            list[count++] = e.pid;
        }
    } catch (...) {
        ledrovo::ShowErrorTrap("GEEH");
    }
}

void ConnectAmiBroker() {
    ListBrokerProcesses(true);
    try {
        amibroker::gAmiBroker = amibroker::CreateObject(amibroker::kBrokerClass);
    } catch (...) {
        modLedrovo::gAmiAvailable = false;
        return;
    }
    modLedrovo::gAmiAvailable = true;
    ListBrokerProcesses(false);
}

void CloseStartedAmiBroker() {
    for (int i = 0; i < kComparedSlots; ++i) {
        const std::int32_t pid = BrokerPidsAfter[i];
        if (pid == 0) continue;
        bool wasRunning = false;
        for (int j = 0; j < kComparedSlots; ++j)
            if (BrokerPidsBefore[j] > 0 && BrokerPidsBefore[j] == pid) wasRunning = true;
        if (wasRunning) continue;
        // Save first: an instance ended without a save loses its imports.
        try {
            if (!amibroker::gAmiBroker) throw amibroker::AutomationError("no automation object");
            amibroker::gAmiBroker->Invoke("savedatabase");
        } catch (...) {
        }
        try {
            ProcessTable().EndServer(pid);
        } catch (...) {
        }
    }
}

}  // namespace Process
