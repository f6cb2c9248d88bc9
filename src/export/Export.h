#pragma once
// The export into the charting program's database: the import files of a date range and the index
// file, through the automation session. An export is a run like a download: a request in, events out
// as it goes, a result with the reason of any failure back. It shows nothing itself: the window and
// the unattended start tell the user from the result.
#include <string>
#include <vector>

#include "amibroker/BrokerSession.h"
#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/RunEvents.h"
#include "base/UserMessage.h"
#include "ledger/Ledger.h"

namespace ledrovo {

// What one export is asked for.
struct ExportRequest {
    Exchange exchange = Exchange::NSE;
    std::string databaseFolder;  // the charting database loaded for the imports
    std::string dataFolder;      // where the import files and the index file lie
    std::string programFolder;   // where the import definition files lie
    Date from{}, to{};
    bool dailyFiles = true;   // the import file of every calendar day of the range
    bool indexFile = true;    // then the index file
    bool unattended = false;  // nobody to tell of success: the caller ends the program
    // Split- and bonus-adjusted quotes (AdjustedImports) for an exchange whose corporate actions can
    // be read or whose day files give the previous close, with the ledger given to RunExport.
    bool adjustHistory = false;
    // The renames the ledger holds followed carry the old symbols' quotes under the new ones.
    bool followRenames = false;
    bool operator==(const ExportRequest&) const = default;
};

enum class ExportOutcome {
    InvalidRange,   // start after end: nothing was done
    DatabaseError,  // loaddatabase refused the folder
    Failed,         // a call of the charting program, the adjusting or the ledger failed
    Done,           // every import was made
};

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::Done;
    std::string reason;  // why, when not done
    // The connection's list faults (the caller shows each as the error trap kListFaultTrap).
    std::vector<std::string> listFaults;
    bool Succeeded() const { return outcome == ExportOutcome::Done; }
};

// Names the export builds; the converters and the index download write the same files.
std::string DailyImportFile(const std::string& dataFolder, Date d);
std::string IndexImportFile(const std::string& dataFolder);
// Definition files in the program folder: NSE and F&O share one.
std::string DailyDefinitionFile(const std::string& programFolder, Exchange exchange);
std::string IndexDefinitionFile(const std::string& programFolder);

inline constexpr const char* kIndexDefinition = "index.format";

// What the user is told of an export's outcome: the invalid-range warning, the database error, the
// error trap's label of a failure, and the success message of an export somebody watches.
inline constexpr const char* kInvalidRangeText = "From date is later than To date. Please correct the date range.";
inline constexpr const char* kInvalidRangeTitle = "Invalid Date Range";
inline constexpr const char* kDatabaseErrorText = "Error opening AmiBroker Database.";
inline constexpr const char* kDatabaseErrorTitle = "Database Error...";
inline constexpr const char* kExportFailedTrap = "ExportInAmi";
inline constexpr const char* kExportDoneText = "Data exported to AmiBroker successfully.";
inline constexpr const char* kExportDoneTitle = "Export Completed";

// What the user is told of an export, in order, as the window and an unattended run show it: an
// error trap for each list fault, then the outcome's message (the success message only for an
// export somebody watches).
std::vector<UserMessage> ExportMessages(const ExportRequest& request, const ExportResult& result);

// Connects (starting the server when needed), loads the database, imports every calendar day of the
// range and then the index file as asked (event::ExportProgress after each), refreshes, then saves
// and ends the instance this session started; an instance the user had open is neither saved nor
// ended. When the export stops early the instance it started is ended all the same, without a save.
// With adjusted history the adjusted copies are made before the connection, and the adjustments
// applied are recorded in ledger once the database holds them; without a ledger the history is not
// adjusted (a note says so). Renames followed are carried the same way.
ExportResult RunExport(const ExportRequest& request, BrokerSession& session, const RunEvents& events,
                       Ledger* ledger = nullptr);

}  // namespace ledrovo
