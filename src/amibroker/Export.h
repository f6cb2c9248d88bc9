#pragma once
// The export into the charting program's database: the import files of a date range and the index
// file, through the automation session.
#include <string>

#include "amibroker/BrokerSession.h"
#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/Prompts.h"
#include "base/RunEvents.h"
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
    bool unattended = false;  // no success message: the caller ends the program
    // NSE: split- and bonus-adjusted quotes (AdjustedImports), with ExportSinks' ledger.
    bool adjustHistory = false;
    bool operator==(const ExportRequest&) const = default;
};

// What an export that adjusts history needs beside the session: the ledger of the adjustments applied
// and a log for its lines. Without a ledger the history is not adjusted (the log says so).
struct ExportSinks {
    Ledger* ledger = nullptr;
    const RunEvents* events = nullptr;
};

enum class ExportOutcome {
    InvalidRange,   // start after end: only the warning was shown
    DatabaseError,  // loaddatabase refused the folder; the message was shown
    Failed,         // an automation call failed; the ExportInAmi error was shown
    Done,           // every import was made (an interactive run showed the success message)
};

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::Done;
    bool Succeeded() const { return outcome == ExportOutcome::Done; }
};

// Names the export builds; the converters and the index download write the same files.
std::string DailyImportFile(const std::string& dataFolder, Date d);
std::string IndexImportFile(const std::string& dataFolder);
// Definition files in the program folder: NSE and F&O share one.
std::string DailyDefinitionFile(const std::string& programFolder, Exchange exchange);
std::string IndexDefinitionFile(const std::string& programFolder);

inline constexpr const char* kIndexDefinition = "index.format";

// Texts of the invalid-range warning and the success message.
inline constexpr const char* kInvalidRangeText = "From date is later than To date. Please correct the date range.";
inline constexpr const char* kInvalidRangeTitle = "Invalid Date Range";
inline constexpr const char* kExportDoneText = "Data exported to AmiBroker successfully.";
inline constexpr const char* kExportDoneTitle = "Export Completed";

// Connects (starting the server when needed), loads the database, imports every calendar day of the
// range and then the index file as asked, refreshes, then saves and ends the instance this session
// started; an instance the user had open is neither saved nor ended. When the export stops early the
// instance it started is ended all the same, without a save. Adjustments applied are recorded once
// the database holds them.
ExportResult RunExport(const ExportRequest& request, BrokerSession& session, IPrompts& prompts,
                       const ExportSinks& sinks = {});

}  // namespace ledrovo
