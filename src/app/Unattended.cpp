#include "app/Unattended.h"

#include <algorithm>

#include "amibroker/BrokerSession.h"
#include "amibroker/DatabaseProbe.h"
#include "archive/ArchiveExtractor.h"
#include "download/RunDownload.h"
#include "indices/IndexSelection.h"
#include "ledger/Ledger.h"

namespace ledrovo {

std::pair<Date, Date> CatchUpRange(std::optional<Date> lastCompleted, Date today, bool todayOnly) {
    if (todayOnly || !lastCompleted || *lastCompleted >= today) return {today, today};
    const Date earliest = today - std::chrono::days{kCatchUpDays};
    return {std::max(*lastCompleted + std::chrono::days{1}, earliest), today};
}

UnattendedDownload UnattendedDownloadRequest(const CommandLine& cl, const SettingsStore& settings,
                                             const Folders& folders, Date from, Date to) {
    DownloadRequest r;
    r.exchange = cl.exchange;
    r.dataFolder = DataFolderPath(folders.dataRoot, cl.exchange);
    r.from = from;
    r.to = to;
    r.option = cl.option == kExportOnly ? kEodAndIndices : cl.option;
    r.convert.codeAsSymbol = settings.SwapBseCode();
    r.convert.optionData = settings.OptionData();
    r.indices = LoadIndexSelection(settings, cl.exchange, r.dataFolder);
    r.indexStep = IndexStepWanted(r.indices, r.option);
    r.unattended = true;
    r.waitForToday = true;
    const auto interval = settings.RetryInterval();
    const auto until = settings.RetryUntil();
    r.retryInterval = interval.value;
    r.retryUntil = until.value;
    r.adjustHistory = settings.AdjustHistory();
    std::vector<std::string> notes;
    for (const auto* complaint : {&interval.complaint, &until.complaint})
        if (!complaint->empty()) notes.push_back(*complaint);
    return {std::move(r), std::move(notes)};
}

ExportRequest UnattendedExportRequest(const CommandLine& cl, const SettingsStore& settings, const Folders& folders,
                                      Date from, Date to) {
    ExportRequest r;
    r.exchange = cl.exchange;
    r.databaseFolder = settings.DatabaseFolder(cl.exchange);
    r.dataFolder = DataFolderPath(folders.dataRoot, cl.exchange);
    r.programFolder = folders.program;
    r.from = from;
    r.to = to;
    // Export only imports what a full download would have written.
    r.dailyFiles = cl.option != kIndicesOnly;
    r.indexFile = cl.option != kEodOnly;
    r.unattended = true;
    r.adjustHistory = settings.AdjustHistory();
    return r;
}

namespace {
// The first start asks for the default exchange (nobody answers: the default, NSE, is kept), and
// the charting program is probed once for the default exchange's database, as a window start does.
bool Prepare(const SettingsStore& settings, BrokerSession& session, IPrompts& prompts) {
    try {
        std::optional<Exchange> exchange = settings.DefaultExchange();
        if (!exchange) {
            const Answer a =
                prompts.MsgBox("Default Data source is NSE\r\nDo you want to set BSE as default data source?",
                               Buttons::YesNo, Icon::Question, "Setting : Default data source", 1);
            exchange = a == Answer::Yes ? Exchange::BSE : Exchange::NSE;
            settings.SetDefaultExchange(*exchange);
        }
        ProbeBroker(session, settings, *exchange, settings.DatabaseFolder(*exchange));
        return true;
    } catch (...) {
        ShowErrorTrap(prompts, "Startup");
        return false;
    }
}

// The exit status of the download.
int Download(const DownloadRequest& request, const Services& services, ILedger* ledger, int watchdogMs) {
    StreamRunLog log(*services.out);
    StopToken stop;
    ClockWatchdog watchdog(stop, std::chrono::milliseconds(watchdogMs));
    ArchivePasswords passwords(
        [&services] { return services.prompts->InputBox("Please Enter The Password!", "Ledrovo"); });
    RunSinks sinks{log, watchdog, watchdog, stop, passwords, services.today, ledger, services.clock};
    const DownloadResult result = RunDownload(request, sinks);
    log.Finish();
    return result.Succeeded() ? kExitDone : result.Late() ? kExitLate : kExitFailed;
}
}  // namespace

int RunUnattended(const CommandLine& cl, const Services& services, int watchdogMs) {
    const SettingsStore settings(*services.settings, [&services](std::string_view label) {
        ShowErrorTrap(*services.prompts, std::string(label));
    });
    BrokerSession session(services.activate, *services.processes, *services.prompts);
    if (!Prepare(settings, session, *services.prompts)) return kExitFailed;
    const Date today = services.today();
    int status = kExitDone;

    std::string why;
    const auto ledger = Ledger::Open(LedgerPath(services.folders.dataRoot), why);
    if (!ledger) *services.out << "Ledger not opened: " << why << std::endl;
    // A download of day files catches up what earlier runs missed (the ledger knows day files only);
    // index quotes alone and export only stay with today.
    const bool download = cl.option != kExportOnly;
    const bool dayFiles = download && cl.option != kIndicesOnly;
    const auto [from, to] =
        CatchUpRange(dayFiles && ledger ? ledger->LastCompleted(cl.exchange) : std::nullopt, today, cl.todayOnly);
    if (download) {
        const auto asked = UnattendedDownloadRequest(cl, settings, services.folders, from, to);
        for (const auto& note : asked.notes) *services.out << note << std::endl;
        status = Download(asked.request, services, ledger.get(), watchdogMs);
    }
    // The export imports what came; a late day's file is imported by the run that fetches it.
    if (!cl.downloadOnly) {
        StreamRunLog log(*services.out);
        if (!RunExport(UnattendedExportRequest(cl, settings, services.folders, from, to), session, *services.prompts,
                       {ledger.get(), &log})
                 .Succeeded())
            status = kExitFailed;
    }
    session.Release();
    return status;
}

}  // namespace ledrovo
