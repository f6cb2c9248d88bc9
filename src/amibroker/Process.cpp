/*
 * Keeps server instance control in RunState. ConnectAmiBroker lists server processes into
 * BrokerPidsBefore, activates the object into gAmiBroker, then lists into BrokerPidsAfter.
 * StartedPids takes the ids in the after-list that are absent from the before-list.
 * StartedAnInstance and CloseStartedAmiBroker work from it, so they read the lists of the last
 * ConnectAmiBroker.
 */
#include "amibroker/Process.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "base/Prompts.h"
#include "base/Text.h"

namespace Process {
namespace {
// The slots the comparison looks at; the last one takes no part in it.
constexpr int kComparedSlots = 20;
}  // namespace

// A name shorter than the server's name never matches; any longer name that starts with it does.
bool IsBrokerName(const std::string& exeName) {
    const std::string_view server = platform::BrokerExecutable();
    return exeName.size() >= server.size() &&
           ledrovo::EqualNoCase(std::string_view(exeName).substr(0, server.size()), server);
}

void ListBrokerProcesses(ledrovo::RunState& run, bool before) {
    ledrovo::PidList& list = before ? run.BrokerPidsBefore : run.BrokerPidsAfter;
    // Zeroing first makes every slot past the last server found read 0, which StartedPids skips.
    list.fill(0);
    try {
        int count = 0;
        for (const platform::ProcessEntry& e : run.services.processes->Snapshot()) {
            if (!IsBrokerName(e.exeName)) continue;
            if (count >= ledrovo::kPidSlots) throw std::out_of_range("more server processes than slots");
            list[static_cast<size_t>(count++)] = e.pid;
        }
    } catch (...) {
        // A snapshot that fails also lands here, before any id is stored, leaving the list all
        // zeros.
        ledrovo::ShowErrorTrap(run.Prompts(), "GEEH");
    }
}

void ConnectAmiBroker(ledrovo::RunState& run) {
    ListBrokerProcesses(run, true);
    try {
        run.gAmiBroker = run.services.activate(platform::kBrokerClass);
    } catch (...) {
        run.gAmiAvailable = false;
        return;
    }
    run.gAmiAvailable = true;
    ListBrokerProcesses(run, false);
}

namespace {
// The servers that appeared during the connection (slots 0..19 of the lists).
std::vector<std::int32_t> StartedPids(const ledrovo::RunState& run) {
    std::vector<std::int32_t> started;
    for (int i = 0; i < kComparedSlots; ++i) {
        const std::int32_t pid = run.BrokerPidsAfter[static_cast<size_t>(i)];
        if (pid == 0) continue;
        bool wasRunning = false;
        // Only slots 0..19 of the before-list are searched, and only a positive id there can
        // match.
        for (int j = 0; j < kComparedSlots; ++j)
            if (run.BrokerPidsBefore[static_cast<size_t>(j)] > 0 && run.BrokerPidsBefore[static_cast<size_t>(j)] == pid)
                wasRunning = true;
        if (!wasRunning) started.push_back(pid);
    }
    return started;
}
}  // namespace

bool StartedAnInstance(const ledrovo::RunState& run) { return !StartedPids(run).empty(); }

void CloseStartedAmiBroker(ledrovo::RunState& run) {
    for (const std::int32_t pid : StartedPids(run)) {
        // Save first: an instance ended without a save loses its imports.
        try {
            if (!run.gAmiBroker) throw platform::AutomationError("no automation object");
            run.gAmiBroker->Invoke("savedatabase");
        } catch (...) {
        }
        try {
            run.services.processes->EndServer(pid);
        } catch (...) {
        }
    }
}

void ReleaseAmiBroker(ledrovo::RunState& run) {
    run.gAmiBroker.reset();
}

}  // namespace Process
