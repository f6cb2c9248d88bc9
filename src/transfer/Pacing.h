#pragma once
// How a run treats the exchanges' servers: requests to one host are spaced by minInterval; a
// transient failure (429, 500, 502, 503, 504, a reset or refused connection, a read timeout) is tried
// again up to `retries` times after growing waits (backoff, doubled each time, or the server's
// Retry-After; at most maxBackoff); a refused request (401, 403, or the exchange's "Access
// Restricted" page) is tried once more after retryWait and a visit of the site's home page for fresh
// cookies, and a host that refuses that too is refused for the rest of the run. A server on this
// machine (a loopback mirror) is ours, not the exchange's: it is not paced unless paceLoopback.
#include <chrono>
#include <map>
#include <set>
#include <string>

#include "transfer/FileTransfer.h"

namespace ledrovo {

struct Politeness {
    std::chrono::milliseconds minInterval{350};  // about three requests a second to one host
    std::chrono::milliseconds retryWait{3000};
    bool paceLoopback = false;
    int retries = 3;                              // further tries of a transient failure
    std::chrono::milliseconds backoff{2000};      // the wait before the first of them: 2 s, 4 s, 8 s
    std::chrono::milliseconds maxBackoff{60000};  // the longest wait, a Retry-After included
    std::chrono::milliseconds readTimeout{30000};  // no byte for this long: the request timed out
};

// Each host's earliest next request, across every transfer of a run, the hosts that refused the
// run (by the exchange's host name, also when a mirror serves it) with the failure they gave, and
// the home pages visited for their cookies.
struct TransferPacing {
    Politeness politeness;
    std::map<std::string, std::chrono::steady_clock::time_point> nextSlot;
    std::map<std::string, TransferFailure> refusedHosts;
    std::set<std::string> visitedHomePages;
};

}  // namespace ledrovo
