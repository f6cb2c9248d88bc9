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

// What a server says of a resource's version (the ETag and Last-Modified headers); empty when it
// does not say.
struct Validators {
    std::string etag, lastModified;
    bool Empty() const { return etag.empty() && lastModified.empty(); }
    bool operator==(const Validators&) const = default;
};

// A conditional request's outcome: the resource fetched anew, or not modified since the validators
// given (304: the file is left as it was); with the validators the server sent.
struct ConditionalReply {
    bool notModified = false;
    Validators validators;
};
using ConditionalResult = Result<ConditionalReply, TransferFailure>;

class IFileTransfer {
public:
    virtual ~IFileTransfer() = default;
    // Done only when the whole resource was written to file; a failed or aborted transfer leaves
    // file as it was.
    virtual FetchResult Fetch(const std::string& address, const std::string& file) = 0;
    // Ends the transfer under way early (Fetch then fails as Aborted); harmless when idle.
    virtual void Abort() = 0;
    // Fetch, asking the server to answer 304 when the resource is the one of known (If-None-Match,
    // If-Modified-Since; nothing is asked when known is empty), and telling the validators of the
    // reply. A transfer that cannot ask so fetches the whole resource and tells none.
    virtual ConditionalResult FetchIfChanged(const std::string& address, const std::string& file,
                                             const Validators& /*known*/) {
        if (auto r = Fetch(address, file); !r) return r.failure();
        return ConditionalReply{};
    }
};

}  // namespace ledrovo
