#pragma once
// One transfer at a time: an address fetched into a local file, blocking until it ends.
#include <string>

namespace ledrovo {

class IFileTransfer {
public:
    virtual ~IFileTransfer() = default;
    // true only when the whole resource was written to file; a failed or aborted transfer leaves
    // file as it was.
    virtual bool Fetch(const std::string& address, const std::string& file) = 0;
    // Ends the transfer under way early (Fetch then answers false); harmless when idle.
    virtual void Abort() = 0;
};

}  // namespace ledrovo
