#pragma once
// The start-up probe of the charting program: is it there, and which database does it have open.
#include <optional>
#include <string>

#include "amibroker/BrokerSession.h"
#include "base/Result.h"

namespace ledrovo {

struct ProbeResult {
    Connection connection;  // whether the program answered, and the list faults to show
    // When asked for: the folder the program has open (databasepath), or why it could not tell.
    std::optional<Result<std::string>> openDatabase;
};

// Connects once. When the program is reachable and askFolder is set, asks the folder it has open;
// the caller stores it as the exchange's database. An instance started only for the probe is saved
// and ended (ended without a save when the program could not tell its folder).
ProbeResult ProbeBroker(BrokerSession& session, bool askFolder);

}  // namespace ledrovo
