#include "export/Export.h"

#include <memory>

#include "adjust/AdjustedImports.h"
#include "adjust/DayHistory.h"
#include "base/Exchanges.h"
#include "convert/FileNames.h"

namespace ledrovo {
namespace {

struct Import {
    std::string file, definition;
};

std::string InProgramFolder(const std::string& programFolder, const char* name) {
    return programFolder + kNameSeparator + name;
}

// The imports of the request, in order: each day of the range, the adjusted history, then the index
// file. The adjusted copies are written here, before anything is imported.
Result<std::vector<Import>> PlannedImports(const ExportRequest& request, AdjustedImports* adjusted) {
    std::vector<Import> imports;
    if (request.dailyFiles && Profile(request.exchange).served) {
        const std::string definition = DailyDefinitionFile(request.programFolder, request.exchange);
        for (Date d = request.from; d <= request.to; d += std::chrono::days{1}) {
            std::string file = DailyImportFile(request.dataFolder, d);
            if (adjusted) {
                auto copy = adjusted->DayFile(d, file);
                if (!copy) return copy.failure();
                file = std::move(*copy);
            }
            imports.push_back({std::move(file), definition});
        }
        if (adjusted) {
            const auto history = adjusted->HistoryFiles();
            if (!history) return history.failure();
            for (const std::string& file : *history) imports.push_back({file, definition});
        }
    }
    if (request.indexFile)
        imports.push_back({IndexImportFile(request.dataFolder), IndexDefinitionFile(request.programFolder)});
    return imports;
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

std::vector<UserMessage> ExportMessages(const ExportRequest& request, const ExportResult& result) {
    using K = UserMessage::Kind;
    std::vector<UserMessage> messages(result.listFaults.size(), UserMessage{K::ErrorTrap, kListFaultTrap});
    switch (result.outcome) {
        case ExportOutcome::InvalidRange:
            messages.push_back({K::Warning, kInvalidRangeText, kInvalidRangeTitle});
            break;
        case ExportOutcome::DatabaseError:
            messages.push_back({K::Warning, kDatabaseErrorText, kDatabaseErrorTitle});
            break;
        case ExportOutcome::Failed:
            messages.push_back({K::ErrorTrap, kExportFailedTrap});
            break;
        case ExportOutcome::Done:
            if (!request.unattended) messages.push_back({K::Information, kExportDoneText, kExportDoneTitle});
            break;
    }
    return messages;
}

ExportResult RunExport(const ExportRequest& request, BrokerSession& session, const RunEvents& events, Ledger* ledger) {
    if (request.from > request.to) return {ExportOutcome::InvalidRange, "the start date is after the end date", {}};
    std::unique_ptr<AdjustedImports> adjusted;
    const bool adjust = request.adjustHistory && request.dailyFiles &&
                        (Profile(request.exchange).corporateActions || DayHistory::Keeps(request.exchange));
    const bool carry = request.followRenames && request.dailyFiles && DayHistory::FollowsRenames(request.exchange);
    if (adjust || carry) {
        if (ledger)
            adjusted = std::make_unique<AdjustedImports>(request.exchange, request.dataFolder, request.from, request.to,
                                                         *ledger, events, adjust, carry);
        else if (adjust)
            events.Emit(event::Note{"History not adjusted: the ledger is not open"});
        else
            events.Emit(event::Note{"Renames not followed: the ledger is not open"});
    }
    if (adjusted)
        if (const auto ready = adjusted->Ready(); !ready) {
            events.Emit(event::Note{"History not adjusted: " + ready.error()});
            return {ExportOutcome::Failed, ready.error(), {}};
        }
    const auto imports = PlannedImports(request, adjusted.get());
    if (!imports) return {ExportOutcome::Failed, imports.error(), {}};

    ExportResult result;
    const Connection connection = session.Connect();
    result.listFaults = connection.listFaults;
    // A failed activation leaves an object of an earlier connection, if any, to work with.
    if (!connection.Available() && !session.HoldsObject()) {
        result.outcome = ExportOutcome::Failed;
        result.reason = "the charting program could not be reached: " + connection.reached.error();
        return result;
    }
    // Whether this export holds a connection whose started instance it must end, even on failure:
    // an instance left running would count as the user's own from then on. Only a complete export
    // is saved; after a failure the database stays as the user last saved it.
    bool mustClose = connection.Available();
    auto closeStarted = [&](bool save) {
        if (mustClose) save ? session.SaveAndEndStarted() : session.EndStartedWithoutSaving();
        mustClose = false;
    };
    auto stop = [&](ExportOutcome outcome, std::string reason) {
        closeStarted(false);
        result.outcome = outcome;
        result.reason = std::move(reason);
        return result;
    };

    const auto loaded = session.LoadDatabase(request.databaseFolder);
    if (!loaded) return stop(ExportOutcome::Failed, loaded.error());
    if (!*loaded)
        return stop(ExportOutcome::DatabaseError,
                    "the charting program did not open the database \"" + request.databaseFolder + "\"");
    const int total = static_cast<int>(imports->size());
    int done = 0;
    for (const Import& import : *imports) {
        if (const auto r = session.Import(import.file, import.definition); !r)
            return stop(ExportOutcome::Failed, "import of " + import.file + ": " + r.error());
        events.Emit(event::ExportProgress{import.file, ++done, total});
    }
    if (const auto r = session.RefreshAll(); !r) return stop(ExportOutcome::Failed, r.error());
    // An instance the user had open keeps running with the imports; saving it is the user's.
    closeStarted(true);
    // Recorded once the database holds them; should that fail, the next export applies them again
    // to the same result, as each adjusted quote is made afresh from the kept files.
    if (adjusted)
        if (const auto r = adjusted->Applied(); !r) return stop(ExportOutcome::Failed, r.error());
    return result;
}

}  // namespace ledrovo
