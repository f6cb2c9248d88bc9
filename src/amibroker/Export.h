#pragma once
// The export into the charting program's database (the Click handler of cmdExportToAmi).
#include <string>

#include "base/Dates.h"
#include "base/MainControls.h"
#include "base/RunState.h"

namespace amibroker {

enum class ExportOutcome {
    InvalidRange,   // start after end: only the warning was shown
    DatabaseError,  // loaddatabase refused the folder; the message was shown
    Failed,         // an automation call failed; the ExportInAmi error was shown
    Done,           // interactive run finished; the success message was shown
    EndProgram,     // automatic run finished: the caller ends the program (cmdExit)
};

// Names the export builds; the converters and the index download write the same files.
std::string DailyImportFile(const std::string& dataFolder, ledrovo::Date d);
std::string IndexImportFile(const std::string& dataFolder);
// Definition files in the program folder: NSE and F&O share one.
std::string DailyDefinitionFile(const std::string& programFolder, int exchange);
std::string IndexDefinitionFile(const std::string& programFolder);

inline constexpr const char* kIndexDefinition = "index.format";

// Texts of the invalid-range warning and the success message.
inline constexpr const char* kInvalidRangeText = "From date is later than To date. Please correct the date range.";
inline constexpr const char* kInvalidRangeTitle = "Invalid Date Range";
inline constexpr const char* kExportDoneText = "Data exported to AmiBroker successfully.";
inline constexpr const char* kExportDoneTitle = "Export Completed";

// Connects (starting the server when needed), loads gDatabasePath[gExchange], imports every
// calendar day of controls' range and then the index file as the download option allows,
// refreshes, then saves and ends the instance this run started. When the run stops early the
// instance it started is saved and ended all the same. In automatic mode a failure sets gRunFailed.
ExportOutcome ExportInAmi(ledrovo::RunState& run, const ledrovo::IMainControls& controls);

}  // namespace amibroker
