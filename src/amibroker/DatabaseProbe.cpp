/*
 * Connects once, asks the open folder when wanted, then ends any instance the probe started,
 * saving it unless asking for the folder failed.
 */
#include "amibroker/DatabaseProbe.h"

namespace ledrovo {

ProbeResult ProbeBroker(BrokerSession& session, bool askFolder) {
    ProbeResult result{session.Connect(), std::nullopt};
    if (!result.connection.Available()) return result;
    if (askFolder) result.openDatabase = session.DatabasePath();
    if (result.openDatabase && !result.openDatabase->ok())
        session.EndStartedWithoutSaving();
    else
        session.SaveAndEndStarted();
    return result;
}

}  // namespace ledrovo
