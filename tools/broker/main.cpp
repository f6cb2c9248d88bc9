// ledrovo-broker: the stand-in charting server. Serves the automation calls of its owner over a
// Unix socket in the per-user runtime folder, one JSON request and one reply per line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Broker.h"
#include "base/Json.h"
#include "base/Numbers.h"
#include "platform/posix/BrokerFolder.h"

namespace {

// The umask of 077 around bind makes the socket file owner-only, and the old mask is put back
// whatever bind returns.
int Listen(const std::string& path) {
    sockaddr_un addr;
    const int fd = platform::UnixSocket(path, addr);
    if (fd < 0) return -1;
    ::unlink(path.c_str());  // a socket left by an ended server; the lock says none is running
    const mode_t old = ::umask(077);
    const int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    // On failure the socket is closed and -1 returned; the listen backlog is 16.
    if (rc != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send may write only part of the text, so the loop continues until all is sent and retries on
// EINTR; MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and false is returned instead.
bool SendAll(int fd, const std::string& text) {
    for (size_t sent = 0; sent < text.size();) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Only the owner may call: the folder is 0700 already, the peer's id is checked as well.
bool PeerIsOwner(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // SO_PEERCRED gives the uid of the connecting process; a failed getsockopt counts as not the
    // owner.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only --dir FOLDER is accepted; any other argument, or --dir without a value, prints
        // usage and exits with 2.
        if (arg == "--dir" && i + 1 < argc) {
            folder = argv[++i];
        } else {
            std::cerr << "usage: " << platform::kServerExecutable << " [--dir FOLDER]\n";
            return 2;
        }
    }
    if (folder.empty()) folder = platform::BrokerFolder();
    std::string why;
    if (!platform::PrepareBrokerFolder(folder, &why)) {
        std::cerr << platform::kServerExecutable << ": " << why << "\n";
        return 1;
    }
    // One server per folder: a second one started in a race leaves quietly.
    const int lock = ::open(platform::LockPath(folder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The lock descriptor stays open for the whole run, holding the lock; taking it before Listen
    // keeps Listen's unlink from removing a running server's socket.
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) return 0;
    ::signal(SIGPIPE, SIG_IGN);

    const std::string socketPath = platform::SocketPath(folder);
    broker::Broker server(platform::DefaultDatabaseFolder(folder));
    const int listener = Listen(socketPath);
    if (listener < 0) {
        std::cerr << platform::kServerExecutable << ": cannot listen on " << socketPath << ": " << std::strerror(errno)
                  << "\n";
        return 1;
    }
    std::cerr << platform::kServerExecutable << " " << ledrovo::FormatInt(::getpid()) << " serving " << socketPath
              << std::endl;

    std::map<int, std::string> clients;  // socket -> bytes read but not yet a whole line
    for (;;) {
        // The poll set is rebuilt on each pass, the listener at index 0 and then the clients in
        // map order, so index i above 0 is a client that existed before this poll.
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (const auto& [fd, buffer] : clients) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (fds[0].revents & POLLIN) {
            // A newly accepted client enters fds only on the next pass.
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                if (PeerIsOwner(fd))
                    clients[fd];
                else
                    ::close(fd);
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            const int fd = fds[i].fd;
            char chunk[4096];
            // One recv per ready socket; zero or an error, which also follows hang-up or error
            // events, ends the client.
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                ::close(fd);
                clients.erase(fd);
                continue;
            }
            std::string& buffer = clients[fd];
            buffer.append(chunk, static_cast<size_t>(n));
            bool alive = true;
            // Each complete line gets one reply line, bytes after the last newline wait for the
            // next recv, and a failed send stops further replies to this client.
            for (size_t eol; alive && (eol = buffer.find('\n')) != std::string::npos;) {
                const std::string line = buffer.substr(0, eol);
                buffer.erase(0, eol + 1);
                const auto request = ledrovo::ParseJson(line);
                const nlohmann::json reply =
                    request ? server.Handle(*request) : nlohmann::json{{"error", "Bad request"}};
                // The replace handler substitutes invalid UTF-8 in strings instead of letting dump
                // throw.
                alive = SendAll(fd, reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
            }
            if (!alive) {
                ::close(fd);
                clients.erase(fd);
            }
        }
    }
}
