#include "amibroker/Export.h"

#include <memory>

#include "amibroker/AdjustedImports.h"
#include "base/Exchanges.h"
#include "convert/FileNames.h"

namespace ledrovo {
namespace {
using platform::Variant;

std::string InProgramFolder(const std::string& programFolder, const char* name) {
    return programFolder + kNameSeparator + name;
}

// The imports of the request, in order: each day of the range, the adjusted history, then the index
// file.
void Import(const ExportRequest& request, platform::IAutomationObject& broker, AdjustedImports* adjusted) {
    if (request.dailyFiles && Profile(request.exchange).served) {
        const std::string definition = DailyDefinitionFile(request.programFolder, request.exchange);
        for (Date d = request.from; d <= request.to; d += std::chrono::days{1}) {
            const std::string file = DailyImportFile(request.dataFolder, d);
            broker.Invoke("import", {0, adjusted ? adjusted->DayFile(d, file) : file, definition});
        }
        if (adjusted)
            for (const std::string& history : adjusted->HistoryFiles())
                broker.Invoke("import", {0, history, definition});
    }
    if (request.indexFile)
        broker.Invoke("import", {0, IndexImportFile(request.dataFolder), IndexDefinitionFile(request.programFolder)});
    broker.Invoke("refreshall");
}
}  // namespace

std::string DailyImportFile(const std::string& dataFolder, Date d) {
    // The very name the converters write for that date.
    return ImportFilePath(dataFolder, d);
}

std::string IndexImportFile(const std::string& dataFolder) {
    return IndexFilePath(dataFolder);
}

std::string DailyDefinitionFile(const std::string& programFolder, Exchange exchange) {
    return programFolder + kNameSeparator + std::string(Profile(exchange).definitionFile);
}

std::string IndexDefinitionFile(const std::string& programFolder) {
    return InProgramFolder(programFolder, kIndexDefinition);
}

ExportResult RunExport(const ExportRequest& request, BrokerSession& session, IPrompts& prompts,
                       const ExportSinks& sinks) {
    if (request.from > request.to) {
        prompts.MsgBox(kInvalidRangeText, Buttons::OK, Icon::Exclamation, kInvalidRangeTitle);
        return {ExportOutcome::InvalidRange};
    }
    const RunEvents unheard;
    const RunEvents& events = sinks.events ? *sinks.events : unheard;
    std::unique_ptr<AdjustedImports> adjusted;
    const bool adjusts = request.adjustHistory && Profile(request.exchange).corporateActions && request.dailyFiles;
    if (adjusts && !sinks.ledger) events.Emit(event::Note{"History not adjusted: the ledger is not open"});
    prompts.SetHourglass(true);
    // Whether this export holds a connection whose started instance it must end, even on failure:
    // an instance left running would count as the user's own from then on. Only a complete export
    // is saved; after a failure the database stays as the user last saved it.
    bool mustClose = false;
    auto closeStarted = [&](bool save) {
        if (mustClose) save ? session.SaveAndEndStarted() : session.EndStartedWithoutSaving();
        mustClose = false;
    };
    try {
        // A ledger that cannot give the adjustments applied before fails the export before anything
        // is imported: raw quotes would go over adjusted history.
        if (adjusts && sinks.ledger)
            adjusted =
                std::make_unique<AdjustedImports>(request.dataFolder, request.from, request.to, *sinks.ledger, events);
        session.Connect();
        mustClose = session.Available();
        const Variant loaded = session.Broker().Invoke("loaddatabase", {request.databaseFolder});
        if (!(loaded.is_boolean() && loaded.get<bool>())) {
            closeStarted(false);
            prompts.MsgBox("Error opening AmiBroker Database.", Buttons::OK, Icon::Exclamation, "Database Error...");
            prompts.SetHourglass(false);
            return {ExportOutcome::DatabaseError};
        }
        Import(request, session.Broker(), adjusted.get());
        // An instance the user had open keeps running with the imports; saving it is the user's.
        closeStarted(true);
        // Recorded once the database holds them; should that fail, the next export applies them
        // again to the same result, as each adjusted quote is made afresh from the kept files.
        if (adjusted) adjusted->Applied();
        prompts.SetHourglass(false);
    } catch (...) {
        closeStarted(false);
        prompts.SetHourglass(false);
        ShowErrorTrap(prompts, "ExportInAmi");
        return {ExportOutcome::Failed};
    }
    if (!request.unattended) prompts.MsgBox(kExportDoneText, Buttons::OK, Icon::Information, kExportDoneTitle);
    return {ExportOutcome::Done};
}

}  // namespace ledrovo
