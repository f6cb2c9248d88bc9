/*
 * Works out and checks the per-user runtime folder that holds the server's socket and lock, and
 * the folder for its default database. The folder is chosen from environment variables, where an
 * unset and an empty variable count the same. PrepareBrokerFolder must succeed before the socket
 * and lock paths built from the folder are used. UnixSocket turns such a path into a socket
 * address.
 */
#include "platform/posix/BrokerFolder.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
}  // namespace

bool BrokerFolderOverridden() {
    return !Env(kBrokerDirVariable).empty();
}

std::string BrokerFolder() {
    if (const std::string dir = Env(kBrokerDirVariable); !dir.empty()) return dir;
    if (const std::string run = Env("XDG_RUNTIME_DIR"); !run.empty()) return run + "/ledrovo";
    // With uid 1000 this gives /tmp/ledrovo-1000, so users sharing /tmp get separate folders.
    return "/tmp/ledrovo-" + std::to_string(::getuid());
}

bool PrepareBrokerFolder(const std::string& folder, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (folder.empty()) return fail("no runtime folder");
    std::error_code ec;
    // Errors here are ignored; a parent that is still missing makes the mkdir below fail with its
    // reason.
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    // EEXIST is accepted because an existing entry is checked by lstat below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(folder + ": " + std::strerror(errno));
    struct stat st {};
    // lstat: a symbolic link planted in a shared folder must not redirect us.
    if (::lstat(folder.c_str(), &st) != 0) return fail(folder + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return fail(folder + " is not a folder");
    if (st.st_uid != ::getuid()) return fail(folder + " belongs to another user");
    // Group or other bits are cleared on a folder we own; only a failed chmod refuses it.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return fail(folder + " is open to other users");
    return true;
}

std::string SocketPath(const std::string& folder) {
    return folder + "/broker.sock";
}
std::string LockPath(const std::string& folder) {
    return folder + "/broker.lock";
}

std::string DefaultDatabaseFolder(const std::string& brokerFolder) {
    // A test or demo that moved the runtime folder keeps its default database there too.
    if (BrokerFolderOverridden()) return brokerFolder + "/Default";
    std::string data = Env("XDG_DATA_HOME");
    // Without HOME the database goes below the runtime folder, as <brokerFolder>/ledrovo/Default.
    if (data.empty()) data = Env("HOME").empty() ? brokerFolder : Env("HOME") + "/.local/share";
    return data + "/ledrovo/Default";
}

int UnixSocket(const std::string& path, sockaddr_un& addr) {
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    // The path plus its terminating NUL must fit in sun_path.
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

}  // namespace platform
