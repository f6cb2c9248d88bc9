// Process services of this platform: a Toolhelp snapshot, and ending a server by a handle that
// keeps its id from being reused between the check and the termination.
#include <windows.h>
// Needs windows.h before it.
#include <tlhelp32.h>

#include <stdexcept>
#include <string_view>

#include "platform/ProcessTable.h"
#include "platform/windows/WindowsBoundary.h"

namespace platform {
namespace {
// How long an ended server may take to be gone.
constexpr DWORD kEndWaitMs = 5000;

class Handle {
public:
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle() {
        if (m_h && m_h != INVALID_HANDLE_VALUE) CloseHandle(m_h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return m_h; }
    explicit operator bool() const { return m_h && m_h != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_h;
};

// The executable's file name begins with the broker's, in any letter case (as the caller compares).
bool IsBrokerImage(std::wstring_view path) {
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    const std::string_view broker = BrokerExecutable();
    if (name.size() < broker.size()) return false;
    for (size_t i = 0; i < broker.size(); ++i) {
        wchar_t c = name[i];
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        if (c != static_cast<wchar_t>(broker[i])) return false;
    }
    return true;
}

// Processes of other sessions (other users' desktops, services) are not ours to end.
bool InOurSession(DWORD pid) {
    static const DWORD ours = [] {
        DWORD id = 0;
        return ProcessIdToSessionId(GetCurrentProcessId(), &id) ? id : ~DWORD(0);
    }();
    DWORD theirs = 0;
    return ours == ~DWORD(0) || (ProcessIdToSessionId(pid, &theirs) && theirs == ours);
}

class ToolhelpTable : public IProcessTable {
public:
    std::vector<ProcessEntry> Snapshot() override {
        Handle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snap) throw std::runtime_error("process snapshot failed: " + std::to_string(GetLastError()));
        std::vector<ProcessEntry> entries;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snap.Get(), &entry); more; more = Process32NextW(snap.Get(), &entry)) {
            if (entry.th32ProcessID == 0 || !InOurSession(entry.th32ProcessID)) continue;
            entries.push_back({static_cast<std::int32_t>(entry.th32ProcessID), windows::WideToUtf8(entry.szExeFile)});
        }
        return entries;
    }

    bool EndServer(std::int32_t pid) override {
        if (pid <= 0) return false;
        Handle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                   static_cast<DWORD>(pid)));
        if (!process) return false;
        // Checked while the handle is held: the id cannot pass to another process meanwhile.
        wchar_t image[MAX_PATH * 4];
        DWORD length = static_cast<DWORD>(std::size(image));
        if (!QueryFullProcessImageNameW(process.Get(), 0, image, &length)) return false;
        if (!IsBrokerImage(std::wstring_view(image, length)) || !InOurSession(static_cast<DWORD>(pid))) return false;
        if (WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0) return false;  // already gone
        if (!TerminateProcess(process.Get(), 0)) return false;
        return WaitForSingleObject(process.Get(), kEndWaitMs) == WAIT_OBJECT_0;
    }
};
}  // namespace

const char* BrokerExecutable() {
    return "BROKER.EXE";
}

std::unique_ptr<IProcessTable> SystemProcessTable() {
    return std::make_unique<ToolhelpTable>();
}

}  // namespace platform
