// Process services of this platform: the /proc listing and signals through a process file
// descriptor, so the process checked is the process ended even if its id is reused meanwhile.
#include "platform/ProcessTable.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/posix/BrokerFolder.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

struct ProcInfo {
    std::string name;
    char state = '?';
    uid_t uid = 0;
};

bool ReadProc(std::int32_t pid, ProcInfo& info) {
    const std::string dir = "/proc/" + std::to_string(pid);
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return false;
    info.uid = st.st_uid;
    std::ifstream in(dir + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "pid (comm) S ...": comm may itself hold blanks and parentheses.
    const auto open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open || close + 2 >= text.size())
        return false;
    info.name = text.substr(open + 1, close - open - 1);
    info.state = text[close + 2];
    return true;
}

std::vector<std::string> CommandLine(std::int32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
}

std::string Normal(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

// The kernel's name of a server process: the executable's name, cut to 15 characters.
bool IsServerName(const std::string& name) {
    return name.rfind(kServerExecutable, 0) == 0;
}

// The runtime folder a server process serves: its --dir argument, or the default folder.
bool ServesOurFolder(std::int32_t pid) {
    const std::vector<std::string> args = CommandLine(pid);
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--dir") return Normal(args[i + 1]) == Normal(BrokerFolder());
    return !BrokerFolderOverridden();
}

// A live process of this user that is a server of our runtime folder.
bool IsOurServer(std::int32_t pid) {
    ProcInfo info;
    if (!ReadProc(pid, info)) return false;
    if (info.state == 'Z' || info.state == 'X' || info.uid != ::getuid()) return false;
    return IsServerName(info.name) && ServesOurFolder(pid);
}

bool Alive(std::int32_t pid) {
    ProcInfo info;
    return ReadProc(pid, info) && info.state != 'Z' && info.state != 'X';
}

// Waits until the process has ended; true when it did within the time.
bool WaitGone(int pidfd, std::int32_t pid, std::chrono::milliseconds limit) {
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(limit.count())) > 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Alive(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class ProcTable : public IProcessTable {
public:
    std::vector<ProcessEntry> Snapshot() override {
        std::vector<ProcessEntry> entries;
        std::error_code ec;
        fs::directory_iterator it("/proc", ec);
        if (ec) throw std::runtime_error("/proc: " + ec.message());
        for (const auto& e : it) {
            const std::string name = e.path().filename().string();
            std::int32_t pid = 0;
            auto [p, err] = std::from_chars(name.data(), name.data() + name.size(), pid);
            if (err != std::errc() || p != name.data() + name.size()) continue;
            ProcInfo info;
            if (!ReadProc(pid, info) || info.uid != ::getuid() || info.state == 'Z' || info.state == 'X') continue;
            // Servers of other runtime folders belong to other sessions (and to other tests).
            if (IsServerName(info.name) && !ServesOurFolder(pid)) continue;
            entries.push_back({pid, info.name});
        }
        return entries;
    }

    bool EndServer(std::int32_t pid) override {
        if (pid <= 0) return false;
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        // Checked after the descriptor is held: the id cannot be handed to another process now.
        if (!IsOurServer(pid)) {
            if (pidfd >= 0) ::close(pidfd);
            return false;
        }
        auto signal = [&](int sig) {
            return pidfd >= 0 ? ::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0) == 0 : ::kill(pid, sig) == 0;
        };
        bool ended = signal(SIGTERM) && WaitGone(pidfd, pid, std::chrono::seconds(5));
        if (!ended) ended = signal(SIGKILL) && WaitGone(pidfd, pid, std::chrono::seconds(5));
        if (pidfd >= 0) ::close(pidfd);
        return ended;
    }
};
}  // namespace

const char* BrokerExecutable() {
    return kServerExecutable;
}

std::unique_ptr<IProcessTable> SystemProcessTable() {
    return std::make_unique<ProcTable>();
}

}  // namespace platform
