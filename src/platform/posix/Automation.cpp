// Activation on this platform: the stand-in charting server behind a Unix socket in the per-user
// runtime folder, started from the program folder when none answers.
#include "platform/Automation.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/posix/BrokerFolder.h"

namespace platform {
namespace {
// How long a freshly started server may take to answer.
constexpr auto kStartWait = std::chrono::seconds(10);

// A connected socket to the server, or -1.
int ConnectSocket(const std::string& path) {
    // UnixSocket returns -1 when the path does not fit a socket address, so a too-long runtime
    // folder makes every connect attempt fail here.
    sockaddr_un addr;
    const int fd = UnixSocket(path, addr);
    if (fd < 0) return -1;
    // A refused or absent socket means no server is listening yet; Activate then starts one and
    // keeps retrying this function.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    // Only a server of our own user is trusted with our files.
    ucred cred{};
    socklen_t len = sizeof cred;
    // SO_PEERCRED reports the credentials of the process at the other end of the socket, so a
    // socket left by another user's process is dropped like a failed connect.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Starts the server detached from us: its own session, reparented away, output to a log.
bool StartServer(const std::string& exe, const std::string& folder) {
    // A missing or non-executable server file gives false before any fork.
    if (::access(exe.c_str(), X_OK) != 0) return false;
    const std::string logPath = folder + "/broker.log";
    // A failed open leaves fd -1, and the child then keeps the inherited stream. O_CLOEXEC drops
    // these originals at exec, while the dup2 copies on 0, 1 and 2 survive.
    const int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::string a0 = exe, a1 = "--dir", a2 = folder;
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};

    // Double fork: the first child starts a new session and exits at once, and the grandchild
    // execs the server. The server is therefore not our child and cannot linger as our zombie.
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls from here to exec.
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        if (nullFd >= 0) ::dup2(nullFd, 0);
        if (logFd >= 0) {
            ::dup2(logFd, 1);
            ::dup2(logFd, 2);
        }
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    if (logFd >= 0) ::close(logFd);
    if (nullFd >= 0) ::close(nullFd);
    if (child < 0) return false;
    int status = 0;
    // This reaps only the short-lived first child, retrying on EINTR. True means the server was
    // forked, not that it answers; Activate polls for that.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

class SocketObject : public IAutomationObject {
public:
    explicit SocketObject(int fd) : m_fd(fd) {}
    ~SocketObject() override { ::close(m_fd); }
    SocketObject(const SocketObject&) = delete;
    SocketObject& operator=(const SocketObject&) = delete;

    // One request per line as JSON {"member","args"}, and one reply line holding "error" or
    // "result". Calls on one object must not overlap, since replies are matched only by order.
    Variant Invoke(const std::string& member, const std::vector<Variant>& args) override {
        const std::string request = Variant{{"member", member}, {"args", args}}.dump() + "\n";
        for (size_t sent = 0; sent < request.size();) {
            // MSG_NOSIGNAL makes a vanished server an EPIPE error here instead of a SIGPIPE that
            // would end the process.
            const ssize_t n = ::send(m_fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw AutomationError("The automation server is gone (" + member + ")");
            sent += static_cast<size_t>(n);
        }
        std::string line;
        for (;;) {
            // Bytes after the first newline stay in m_buffer and begin the next call's reply.
            const auto eol = m_buffer.find('\n');
            if (eol != std::string::npos) {
                line = m_buffer.substr(0, eol);
                m_buffer.erase(0, eol + 1);
                break;
            }
            char chunk[4096];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw AutomationError("The automation server is gone (" + member + ")");
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
        // The third argument false reports malformed text as a discarded value instead of
        // throwing.
        const Variant reply = Variant::parse(line, nullptr, false);
        if (reply.is_discarded() || !reply.is_object()) throw AutomationError("Bad reply to " + member);
        if (reply.contains("error")) throw AutomationError(reply["error"].dump());
        // A reply without "result" yields a null Variant.
        return reply.value("result", Variant());
    }

private:
    int m_fd;
    std::string m_buffer;
};

std::shared_ptr<IAutomationObject> Activate(const std::string& className, const std::string& programFolder) {
    // Class names are compared without letter case, as the registry does.
    if (::strcasecmp(className.c_str(), kBrokerClass) != 0) throw AutomationError("Class not registered: " + className);
    const std::string folder = BrokerFolder();
    std::string why;
    if (!PrepareBrokerFolder(folder, &why)) throw AutomationError(why);
    const std::string socketPath = SocketPath(folder);
    int fd = ConnectSocket(socketPath);
    if (fd < 0) {
        const std::string exe = programFolder + "/" + kServerExecutable;
        if (!StartServer(exe, folder)) throw AutomationError("Cannot start " + exe);
        // Polling every 20 ms for up to kStartWait (10 s) gives at most about 500 connect
        // attempts.
        const auto deadline = std::chrono::steady_clock::now() + kStartWait;
        while ((fd = ConnectSocket(socketPath)) < 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (fd < 0) throw AutomationError("The automation server did not start");
    }
    return std::make_shared<SocketObject>(fd);
}
}  // namespace

Activator SystemActivator(const std::string& programFolder) {
    // Each call of the returned function runs Activate again, opening a new connection and a new
    // SocketObject.
    return [programFolder](const std::string& className) { return Activate(className, programFolder); };
}

}  // namespace platform
