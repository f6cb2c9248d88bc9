#include "amibroker/Export.h"

#include <stdexcept>

#include "amibroker/Process.h"
#include "base/Exchanges.h"
#include "base/Prompts.h"
#include "convert/FileNames.h"

namespace amibroker {
namespace {
using platform::Variant;

platform::IAutomationObject& Broker(ledrovo::RunState& run) {
    if (!run.gAmiBroker) throw platform::AutomationError("no automation object");
    return *run.gAmiBroker;
}

int SelectedExchange(const ledrovo::RunState& run) {
    if (!ledrovo::IsExchange(run.gExchange)) throw std::out_of_range("exchange index");
    return run.gExchange;
}

void NoteFailure(ledrovo::RunState& run) {
    if (run.gAutoMode) run.gRunFailed = true;
}

std::string InProgramFolder(const std::string& programFolder, const char* name) {
    return programFolder + ledrovo::kNameSeparator + name;
}
}  // namespace

std::string DailyImportFile(const std::string& dataFolder, ledrovo::Date d) {
    // The very name the converters write for that date.
    return ledrovo::ImportFilePath(dataFolder, d);
}

std::string IndexImportFile(const std::string& dataFolder) {
    return ledrovo::IndexFilePath(dataFolder);
}

std::string DailyDefinitionFile(const std::string& programFolder, int exchange) {
    return InProgramFolder(programFolder, ledrovo::ExchangeAt(exchange).definitionFile);
}

std::string IndexDefinitionFile(const std::string& programFolder) {
    return InProgramFolder(programFolder, kIndexDefinition);
}

ExportOutcome ExportInAmi(ledrovo::RunState& run, const ledrovo::IMainControls& controls) {
    const ledrovo::Date from = controls.FromDate();
    const ledrovo::Date to = controls.ToDate();
    if (from > to) {
        run.Prompts().MsgBox(kInvalidRangeText, ledrovo::Buttons::OK, ledrovo::Icon::Exclamation, kInvalidRangeTitle);
        return ExportOutcome::InvalidRange;
    }

    run.Prompts().SetHourglass(true);
    // Whether this run holds a connection whose started instance it must end, even on failure:
    // an instance left running would count as the user's own from then on and never be saved.
    bool mustClose = false;
    auto closeStarted = [&] {
        if (mustClose) Process::CloseStartedAmiBroker(run);
        mustClose = false;
    };
    try {
        Process::ConnectAmiBroker(run);
        mustClose = run.gAmiAvailable;
        const int ex = SelectedExchange(run);

        const Variant loaded = Broker(run).Invoke("loaddatabase", {run.gDatabasePath[static_cast<size_t>(ex)]});
        if (!(loaded.is_boolean() && loaded.get<bool>())) {
            closeStarted();
            run.Prompts().MsgBox("Error opening AmiBroker Database.", ledrovo::Buttons::OK, ledrovo::Icon::Exclamation,
                                 "Database Error...");
            run.Prompts().SetHourglass(false);
            NoteFailure(run);
            return ExportOutcome::DatabaseError;
        }

        const int option = controls.DownloadOption();
        const std::string folder = run.gDataFolder[static_cast<size_t>(ex)];
        if (option != ledrovo::kIndicesOnly && ex <= ledrovo::kFO) {
            const std::string definition = DailyDefinitionFile(run.ProgramFolder(), ex);
            for (ledrovo::Date d = from; d <= to; d += std::chrono::days{1})
                Broker(run).Invoke("import", {0, DailyImportFile(folder, d), definition});
        }
        if (option != ledrovo::kEodOnly)
            Broker(run).Invoke("import", {0, IndexImportFile(folder), IndexDefinitionFile(run.ProgramFolder())});
        Broker(run).Invoke("refreshall");
        // An instance the user had open keeps running; its database is saved all the same, so an
        // unattended run's imports do not wait for the user (nor vanish with a crash).
        if (!Process::StartedAnInstance(run)) Broker(run).Invoke("savedatabase");
        closeStarted();
        run.Prompts().SetHourglass(false);
    } catch (...) {
        closeStarted();
        run.Prompts().SetHourglass(false);
        ledrovo::ShowErrorTrap(run.Prompts(), "ExportInAmi");
        NoteFailure(run);
        return ExportOutcome::Failed;
    }

    if (run.gAutoMode) return ExportOutcome::EndProgram;
    run.Prompts().MsgBox(kExportDoneText, ledrovo::Buttons::OK, ledrovo::Icon::Information, kExportDoneTitle);
    return ExportOutcome::Done;
}

}  // namespace amibroker
