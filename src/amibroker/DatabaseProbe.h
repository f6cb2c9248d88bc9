#pragma once
// The start-up probe of the charting program: is it there, and which database does it have open.
#include <string>

#include "amibroker/BrokerSession.h"
#include "base/Exchanges.h"
#include "settings/SettingsStore.h"

namespace ledrovo {

struct ProbeResult {
    bool available = false;
    std::string databaseFolder;  // the exchange's database folder, as known after the probe
};

// Connects once. When the program is reachable and knownFolder is empty, the folder it has open
// (databasepath) becomes the exchange's database and is stored under that exchange's own setting;
// an instance started only for the probe is saved and ended. A failing call raises.
ProbeResult ProbeBroker(BrokerSession& session, const SettingsStore& settings, Exchange exchange,
                        const std::string& knownFolder);

}  // namespace ledrovo
