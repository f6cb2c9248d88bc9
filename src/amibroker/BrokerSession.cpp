/*
 * Wraps the charting program's automation object and keeps track of which server processes it
 * started. Connect lists the server processes before and after activating the object. Any process
 * in the after list but not in the before list is treated as started by this session. Call turns
 * every invoke exception into a failed Result, and the typed calls are built on it. EndStarted
 * saves, when asked, and ends only those started processes, so Connect must run before it.
 */
#include "amibroker/BrokerSession.h"

#include <exception>
#include <vector>

#include "base/Text.h"

namespace ledrovo {
namespace {
// The slots the comparison looks at; the last one takes no part in it.
constexpr int kComparedSlots = 20;

// The servers that appeared between before and after (slots 0..19 of the lists).
std::vector<std::int32_t> StartedPids(const PidList& before, const PidList& after) {
    // For example, before {1200, 0, …} and after {1200, 3400, 0, …} give {3400}; zero slots are
    // empty and never compared.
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
    // Any executable name that begins with the server's name, in any letter case, counts as a
    // server.
    return exeName.size() >= server.size() && EqualNoCase(std::string_view(exeName).substr(0, server.size()), server);
}

BrokerSession::BrokerSession(platform::Activator activate, platform::IProcessTable& processes)
    : m_activate(std::move(activate)), m_processes(processes) {}

Result<> BrokerSession::ListBrokerProcesses(bool before) {
    // Cleared first, so the slots past the last process found stay 0, which StartedPids skips.
    PidList& list = before ? m_before : m_after;
    list.fill(0);
    std::vector<platform::ProcessEntry> running;
    try {
        running = m_processes.Snapshot();
    } catch (const std::exception& e) {
        return Fail(std::string("the processes could not be listed: ") + e.what());
    }
    int count = 0;
    for (const platform::ProcessEntry& e : running) {
        if (!IsBrokerName(e.exeName)) continue;
        // Ends with a failure, but the pids already placed stay in the list.
        if (count >= kPidSlots) return Fail("more server processes than slots");
        list[static_cast<size_t>(count++)] = e.pid;
    }
    return Ok();
}

Connection BrokerSession::Connect() {
    Connection c;
    // A listing fault is recorded but does not stop the connection.
    if (auto listed = ListBrokerProcesses(true); !listed) c.listFaults.push_back(listed.error());
    try {
        m_object = m_activate(platform::kBrokerClass);
    } catch (const std::exception& e) {
        // The after list is not taken when activation fails.
        m_available = false;
        c.reached = Fail(e.what());
        return c;
    }
    m_available = true;
    if (auto listed = ListBrokerProcesses(false); !listed) c.listFaults.push_back(listed.error());
    return c;
}

Result<platform::Variant> BrokerSession::Call(const std::string& member, const std::vector<platform::Variant>& args) {
    // Happens before Connect, or after a Connect that failed.
    if (!m_object) return Fail("no automation object");
    try {
        return m_object->Invoke(member, args);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

Result<std::string> BrokerSession::DatabasePath() {
    const auto answer = Call("databasepath");
    if (!answer) return answer.failure();
    // An answer that is not a string comes back as its JSON text.
    return answer->is_string() ? answer->get<std::string>() : answer->dump();
}

Result<bool> BrokerSession::LoadDatabase(const std::string& folder) {
    const auto loaded = Call("loaddatabase", {folder});
    if (!loaded) return loaded.failure();
    // An answer that is not a boolean counts as not loaded.
    return loaded->is_boolean() && loaded->get<bool>();
}

Result<> BrokerSession::Import(const std::string& file, const std::string& definition) {
    if (const auto r = Call("import", {0, file, definition}); !r) return r.failure();
    return Ok();
}

Result<> BrokerSession::RefreshAll() {
    if (const auto r = Call("refreshall"); !r) return r.failure();
    return Ok();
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
    // The save is asked of the connected object once for each started process.
    for (const std::int32_t pid : StartedPids(m_before, m_after)) {
        // Save first: an instance ended without a save loses its imports. A save that fails still
        // ends the instance: one left running would count as the user's own from then on.
        if (save) (void)Call("savedatabase");
        try {
            // An exception here leaves that process running, and the loop goes on to the next one.
            m_processes.EndServer(pid);
        } catch (const std::exception&) {
            // Not ended: nothing more the session can do for it.
        }
    }
}

}  // namespace ledrovo
