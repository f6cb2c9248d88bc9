#pragma once
// The database of each exchange: the start-up probe and the Click handler of cmdAmiError.
#include <string>

#include "amibroker/AmiWindow.h"
#include "base/RunState.h"

namespace amibroker {

// The help shown when the charting program could not be reached (lines joined by CR).
std::string AmiBrokerHelpText();

// The main window's load steps 2-3: connect once; when reachable, fill an empty database path
// of gExchange from databasepath (stored under that exchange's own database setting), show it, save and end an instance
// started only for this probe, caption "F&older"; otherwise caption "E&rror?", export disabled,
// "Error! AmiBroker not installed". A failing call raises: the load routine's own error trap
// (Startup) reports it.
void ProbeAmiBroker(ledrovo::RunState& run, IAmiWindow& window);

// Click handler of cmdAmiError: the help text with caption "E&rror?", otherwise the folder
// browser and the questions that set the database of the selected exchange.
void AmiErrorClick(ledrovo::RunState& run, IAmiWindow& window);

}  // namespace amibroker
