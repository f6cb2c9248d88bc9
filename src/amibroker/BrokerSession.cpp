#include "amibroker/BrokerSession.h"

#include <stdexcept>
#include <vector>

#include "base/Text.h"

namespace ledrovo {
namespace {
// The slots the comparison looks at; the last one takes no part in it.
constexpr int kComparedSlots = 20;

// The servers that appeared between before and after (slots 0..19 of the lists).
std::vector<std::int32_t> StartedPids(const PidList& before, const PidList& after) {
    std::vector<std::int32_t> started;
    for (int i = 0; i < kComparedSlots; ++i) {
        const std::int32_t pid = after[static_cast<size_t>(i)];
        if (pid == 0) continue;
        bool wasRunning = false;
        for (int j = 0; j < kComparedSlots; ++j)
            if (before[static_cast<size_t>(j)] > 0 && before[static_cast<size_t>(j)] == pid) wasRunning = true;
        if (!wasRunning) started.push_back(pid);
    }
    return started;
}
}  // namespace

bool IsBrokerName(const std::string& exeName) {
    const std::string_view server = platform::BrokerExecutable();
    return exeName.size() >= server.size() && EqualNoCase(std::string_view(exeName).substr(0, server.size()), server);
}

BrokerSession::BrokerSession(platform::Activator activate, platform::IProcessTable& processes, IPrompts& prompts)
    : m_activate(std::move(activate)), m_processes(processes), m_prompts(prompts) {}

void BrokerSession::ListBrokerProcesses(bool before) {
    PidList& list = before ? m_before : m_after;
    list.fill(0);
    try {
        int count = 0;
        for (const platform::ProcessEntry& e : m_processes.Snapshot()) {
            if (!IsBrokerName(e.exeName)) continue;
            if (count >= kPidSlots) throw std::out_of_range("more server processes than slots");
            list[static_cast<size_t>(count++)] = e.pid;
        }
    } catch (...) {
        ShowErrorTrap(m_prompts, "GEEH");
    }
}

void BrokerSession::Connect() {
    ListBrokerProcesses(true);
    try {
        m_object = m_activate(platform::kBrokerClass);
    } catch (...) {
        m_available = false;
        return;
    }
    m_available = true;
    ListBrokerProcesses(false);
}

platform::IAutomationObject& BrokerSession::Broker() {
    if (!m_object) throw platform::AutomationError("no automation object");
    return *m_object;
}

bool BrokerSession::StartedAnInstance() const {
    return !StartedPids(m_before, m_after).empty();
}

void BrokerSession::SaveAndEndStarted() {
    EndStarted(true);
}

void BrokerSession::EndStartedWithoutSaving() {
    EndStarted(false);
}

void BrokerSession::EndStarted(bool save) {
    for (const std::int32_t pid : StartedPids(m_before, m_after)) {
        // Save first: an instance ended without a save loses its imports.
        if (save) {
            try {
                Broker().Invoke("savedatabase");
            } catch (...) {
            }
        }
        try {
            m_processes.EndServer(pid);
        } catch (...) {
        }
    }
}

}  // namespace ledrovo
