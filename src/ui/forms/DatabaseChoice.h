#pragma once
// The database button of the main window: the help shown when the charting program could not be
// reached, and the questions that confirm a newly chosen database folder.
#include <string>

#include "base/Exchanges.h"
#include "services/Prompts.h"
#include "settings/SettingsStore.h"

namespace ledrovo {

// Captions of the database button.
inline constexpr const char* kFolderCaption = "F&older";
inline constexpr const char* kErrorCaption = "E&rror?";

// The help shown when the charting program could not be reached (lines joined by CR).
std::string BrokerHelpText();

// Whether chosen becomes the database of exchange, whose database so far is earlier: NSE, BSE and
// F&O ask (unless chosen is earlier but for letter case) and store the folder on Yes; MCX and NCDEX
// keep it in memory only, without a question.
bool ConfirmDatabaseFolder(IPrompts& prompts, const SettingsStore& settings, Exchange exchange,
                           const std::string& earlier, const std::string& chosen);

}  // namespace ledrovo
