#pragma once
// One transfer at a time: an address fetched into a local file, blocking until it ends.
#include <string>

#include "base/Result.h"

namespace ledrovo {

// Why the last transfer did not deliver its file.
struct TransferFailure {
    enum class Kind {
        None,          // it did
        HostNotFound,  // the name did not resolve
        NoConnection,  // refused or unreachable
        TimedOut,      // the server did not answer in time
        Reset,         // the connection broke during the reply
        Http,          // the server answered with an error status
        Refused,       // the server refused the client (its "Access Restricted" page)
        Aborted,       // ended early (Stop or the watchdog)
        Local,         // the file could not be written here
        Other,
    };
    Kind kind = Kind::None;
    long status = 0;     // the HTTP status, when one came
    std::string detail;  // for Other: what the transfer said

    // "HTTP 404", "host not found", "no connection", ...
    std::string Text() const;
};

// Done when the whole resource is in the file; else why not.
using FetchResult = Result<void, TransferFailure>;

class IFileTransfer {
public:
    virtual ~IFileTransfer() = default;
    // Done only when the whole resource was written to file; a failed or aborted transfer leaves
    // file as it was.
    virtual FetchResult Fetch(const std::string& address, const std::string& file) = 0;
    // Ends the transfer under way early (Fetch then fails as Aborted); harmless when idle.
    virtual void Abort() = 0;
};

}  // namespace ledrovo
