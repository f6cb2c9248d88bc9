#include "amibroker/Export.h"

#include <stdexcept>

#include "amibroker/Automation.h"
#include "amibroker/Process.h"
#include "app/Prompts.h"
#include "app/modLedrovo.h"
#include "convert/FileNames.h"

namespace amibroker {
namespace {
using ledrovo::Prompts;

constexpr char kSeparator = '/';
constexpr const char* kIndexFile = "index.csv";

IAutomationObject& Broker() {
    if (!gAmiBroker) throw AutomationError("no automation object");
    return *gAmiBroker;
}

int SelectedExchange() {
    const int ex = modLedrovo::gExchange;
    if (!modLedrovo::IsExchange(ex)) throw std::out_of_range("exchange index");
    return ex;
}

void NoteFailure() {
    if (modLedrovo::gAutoMode) modLedrovo::gRunFailed = true;
}
}  // namespace

std::string DailyImportFile(const std::string& dataFolder, ledrovo::Date d) {
    // The very name the converters write for that date.
    return ledrovo::ImportFilePath(dataFolder, d);
}

std::string IndexImportFile(const std::string& dataFolder) {
    return dataFolder + kSeparator + kIndexFile;
}

std::string DailyDefinitionFile(int exchange) {
    return modLedrovo::ProgramFolder() + kSeparator + (exchange == modLedrovo::kBSE ? kBseDefinition : kNseDefinition);
}

std::string IndexDefinitionFile() {
    return modLedrovo::ProgramFolder() + kSeparator + kIndexDefinition;
}

ExportOutcome ExportInAmi(const ledrovo::IMainControls& controls) {
    const ledrovo::Date from = controls.FromDate();
    const ledrovo::Date to = controls.ToDate();
    if (from > to) {
        Prompts().MsgBox(kInvalidRangeText, ledrovo::Buttons::OK, ledrovo::Icon::Exclamation, kInvalidRangeTitle);
        return ExportOutcome::InvalidRange;
    }

    Prompts().SetHourglass(true);
    // Whether this run holds a connection whose started instance it must end, even on failure:
    // an instance left running would count as the user's own from then on and never be saved.
    bool mustClose = false;
    auto closeStarted = [&] {
        if (mustClose) Process::CloseStartedAmiBroker();
        mustClose = false;
    };
    try {
        Process::ConnectAmiBroker();
        mustClose = modLedrovo::gAmiAvailable;
        const int ex = SelectedExchange();

        const Variant loaded = Broker().Invoke("loaddatabase", {modLedrovo::gDatabasePath[ex]});
        if (!(loaded.is_boolean() && loaded.get<bool>())) {
            closeStarted();
            Prompts().MsgBox("Error opening AmiBroker Database.", ledrovo::Buttons::OK, ledrovo::Icon::Exclamation,
                             "Database Error...");
            Prompts().SetHourglass(false);
            NoteFailure();
            return ExportOutcome::DatabaseError;
        }

        const int option = controls.DownloadOption();
        const std::string folder = modLedrovo::gDataFolder[ex];
        if (option != modLedrovo::kIndicesOnly && ex <= modLedrovo::kFO) {
            const std::string definition = DailyDefinitionFile(ex);
            for (ledrovo::Date d = from; d <= to; d += std::chrono::days{1})
                Broker().Invoke("import", {0, DailyImportFile(folder, d), definition});
        }
        if (option != modLedrovo::kEodOnly)
            Broker().Invoke("import", {0, IndexImportFile(folder), IndexDefinitionFile()});
        Broker().Invoke("refreshall");
        closeStarted();
        Prompts().SetHourglass(false);
    } catch (...) {
        closeStarted();
        Prompts().SetHourglass(false);
        ledrovo::ShowErrorTrap("ExportInAmi");
        NoteFailure();
        return ExportOutcome::Failed;
    }

    if (modLedrovo::gAutoMode) return ExportOutcome::EndProgram;
    Prompts().MsgBox(kExportDoneText, ledrovo::Buttons::OK, ledrovo::Icon::Information, kExportDoneTitle);
    return ExportOutcome::Done;
}

}  // namespace amibroker
