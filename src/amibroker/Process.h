#pragma once
// Instance control: obtains the automation object and later saves and ends exactly the server
// processes that appeared while it was obtained. A server the user had open is never touched.
#include <string>

#include "base/RunState.h"

namespace Process {

// True for a process whose executable name begins with the server's name, in any letter case.
bool IsBrokerName(const std::string& exeName);

// Resets the chosen list (BrokerPidsBefore or BrokerPidsAfter) to zeros and fills it with the
// running server processes. A 22nd server shows the GEEH error and keeps the ids already stored.
void ListBrokerProcesses(ledrovo::RunState& run, bool before);

// Lists, obtains the object into gAmiBroker, sets gAmiAvailable, lists again. A failed activation
// is silent: gAmiAvailable false, the after-list and gAmiBroker unchanged.
void ConnectAmiBroker(ledrovo::RunState& run);

// Whether a server appeared during the connection (this run started it).
bool StartedAnInstance(const ledrovo::RunState& run);

// For every server that appeared during the connection (slots 0..19): savedatabase, then end it.
// Every error is ignored.
void CloseStartedAmiBroker(ledrovo::RunState& run);

// Releases gAmiBroker (the Exit button and the window's closing do this).
void ReleaseAmiBroker(ledrovo::RunState& run);

}  // namespace Process
