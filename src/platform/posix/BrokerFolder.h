#pragma once
// Where the stand-in charting server listens: a per-user runtime folder that only its owner can
// enter. Shared by the program's client and the server itself.
#include <sys/un.h>

#include <string>

namespace platform {

// The server's executable name in the program folder; the process listing looks for it.
inline constexpr const char* kServerExecutable = "ledrovo-broker";
// The environment variable that moves the runtime folder (tests isolate themselves with it).
inline constexpr const char* kBrokerDirVariable = "LEDROVO_BROKER_DIR";

// $LEDROVO_BROKER_DIR, else $XDG_RUNTIME_DIR/ledrovo, else /tmp/ledrovo-<uid>.
std::string BrokerFolder();
bool BrokerFolderOverridden();

// Creates the folder with mode 0700 when missing. Refuses (false, reason in why) a folder that
// is not a real directory, belongs to another user or is open to group or others.
bool PrepareBrokerFolder(const std::string& folder, std::string* why = nullptr);

std::string SocketPath(const std::string& folder);

// A new stream socket (close-on-exec) and the address of path for it; -1 when the path is too
// long for a socket address or no socket could be made.
int UnixSocket(const std::string& path, sockaddr_un& addr);
std::string LockPath(const std::string& folder);

// The database folder the server loads at first start.
std::string DefaultDatabaseFolder(const std::string& brokerFolder);

}  // namespace platform
