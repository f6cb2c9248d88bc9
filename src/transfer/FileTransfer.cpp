/*
 * Turns a transfer failure into the short text used by the log and by miss records.
 */
#include "transfer/FileTransfer.h"

namespace ledrovo {

std::string TransferFailure::Text() const {
    switch (kind) {
        case Kind::None:
            return "";
        case Kind::HostNotFound:
            return "host not found";
        case Kind::NoConnection:
            return "no connection";
        case Kind::TimedOut:
            return "no answer in time";
        case Kind::Reset:
            return "connection reset";
        case Kind::Http:
            return "HTTP " + std::to_string(status);
        case Kind::Refused:
            // The status is part of the text: Refused with 403 gives "refused by the server (HTTP
            // 403)".
            return "refused by the server (HTTP " + std::to_string(status) + ")";
        case Kind::Aborted:
            return "stopped";
        case Kind::Local:
            return "cannot write the file here";
        case Kind::Other:
            return detail.empty() ? "not fetched" : detail;
    }
    // This is reached only for a kind outside the listed ones, and the detail is then the text.
    return detail;
}

}  // namespace ledrovo
