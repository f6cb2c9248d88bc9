#include "amibroker/DatabaseProbe.h"

namespace ledrovo {

ProbeResult ProbeBroker(BrokerSession& session, const SettingsStore& settings, Exchange exchange,
                        const std::string& knownFolder) {
    session.Connect();
    if (!session.Available()) return {};
    ProbeResult result{true, knownFolder};
    if (result.databaseFolder.empty()) {
        const platform::Variant answer = session.Broker().Invoke("databasepath");
        result.databaseFolder = answer.is_string() ? answer.get<std::string>() : answer.dump();
        // The selected exchange's own setting: writing NSE's while BSE is selected would overwrite
        // the NSE database the user chose.
        settings.SetDatabaseFolder(exchange, result.databaseFolder);
    }
    session.SaveAndEndStarted();
    return result;
}

}  // namespace ledrovo
