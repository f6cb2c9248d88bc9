#pragma once
// Test doubles: an automation object that records calls, and a process table of plain entries.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Automation.h"
#include "platform/ProcessTable.h"

namespace amitest {

struct Call {
    std::string member;
    std::vector<platform::Variant> args;
};

// Records every call in a shared log; answers loaddatabase with `loads`, fails `failOn`.
class RecordingObject : public platform::IAutomationObject {
public:
    explicit RecordingObject(std::shared_ptr<std::vector<Call>> log) : m_log(std::move(log)) {}
    bool loads = true;
    std::string failOn;
    std::string databasePath = "/db/from/server";
    std::function<void(const std::string&)> onCall;

    platform::Variant Invoke(const std::string& member, const std::vector<platform::Variant>& args) override {
        m_log->push_back({member, args});
        if (onCall) onCall(member);
        if (member == failOn) throw platform::AutomationError("failed: " + member);
        if (member == "loaddatabase") return loads;
        if (member == "databasepath") return databasePath;
        return 0;
    }

private:
    std::shared_ptr<std::vector<Call>> m_log;
};

// Processes as plain entries; EndServer removes the entry and records it.
class FakeProcessTable : public platform::IProcessTable {
public:
    std::vector<platform::ProcessEntry> running;
    std::vector<std::int32_t> ended;
    std::shared_ptr<std::vector<Call>> log;  // EndServer is recorded here as "end <pid>" too
    bool failSnapshot = false;

    std::vector<platform::ProcessEntry> Snapshot() override {
        if (failSnapshot) throw std::runtime_error("no snapshot");
        return running;
    }
    bool EndServer(std::int32_t pid) override {
        ended.push_back(pid);
        if (log) log->push_back({"end " + std::to_string(pid), {}});
        for (auto it = running.begin(); it != running.end(); ++it)
            if (it->pid == pid) {
                running.erase(it);
                return true;
            }
        return false;
    }
};

}  // namespace amitest
