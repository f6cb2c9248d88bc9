#pragma once
// How a run treats the exchanges' servers: requests to one host are spaced by minInterval, and a
// refused request (403, or the exchange's "Access Restricted" page) is tried once more after
// retryWait. A server on this machine (a loopback mirror) is ours, not the exchange's: it is not
// paced unless paceLoopback.
#include <chrono>
#include <map>
#include <string>

namespace ledrovo {

struct Politeness {
    std::chrono::milliseconds minInterval{350};  // about three requests a second to one host
    std::chrono::milliseconds retryWait{3000};
    bool paceLoopback = false;
};

// Each host's earliest next request, across every transfer of a run.
struct TransferPacing {
    Politeness politeness;
    std::map<std::string, std::chrono::steady_clock::time_point> nextSlot;
};

}  // namespace ledrovo
