#include "app/Unattended.h"

#include <algorithm>

#include "adjust/DayHistory.h"
#include "amibroker/BrokerSession.h"
#include "amibroker/DatabaseProbe.h"
#include "app/LedgerRecovery.h"
#include "archive/ArchiveExtractor.h"
#include "base/RunLogLines.h"
#include "download/LedgerRecorder.h"
#include "download/RunDownload.h"
#include "download/RunLock.h"
#include "indices/IndexSelection.h"
#include "ledger/Ledger.h"
#include "platform/System.h"

namespace ledrovo {

CatchUp CatchUpRange(std::optional<Date> lastCompleted, Date today, bool todayOnly) {
    if (todayOnly || !lastCompleted || *lastCompleted >= today) return {today, today};
    // The same day a year before; 29 February goes back to the 28th.
    std::chrono::year_month_day back = std::chrono::year_month_day(today) - kCatchUpSpan;
    if (!back.ok()) back = back.year() / back.month() / std::chrono::last;
    const Date earliest = back, next = *lastCompleted + std::chrono::days{1};
    if (next >= earliest) return {next, today};
    return {earliest, today, std::pair{next, earliest - std::chrono::days{1}}};
}

UnattendedDownload UnattendedDownloadRequest(const CommandLine& cl, const SettingsStore& settings,
                                             const Folders& folders, Date from, Date to) {
    DownloadRequest r;
    r.exchange = cl.exchange;
    r.dataFolder = DataFolderPath(folders.dataRoot, cl.exchange);
    r.programFolder = folders.program;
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
    r.followRenames = settings.FollowRenames() && DayHistory::FollowsRenames(cl.exchange);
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
    r.followRenames = settings.FollowRenames() && DayHistory::FollowsRenames(cl.exchange);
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
        const ProbeResult probe = ProbeBroker(session, settings.DatabaseFolder(*exchange).empty());
        for (size_t i = 0; i < probe.connection.listFaults.size(); ++i) ShowErrorTrap(prompts, kListFaultTrap);
        if (probe.openDatabase) {
            if (!probe.openDatabase->ok()) {
                ShowErrorTrap(prompts, "Startup");
                return false;
            }
            settings.SetDatabaseFolder(*exchange, **probe.openDatabase);
        }
        return true;
    } catch (const std::exception&) {
        ShowErrorTrap(prompts, "Startup");
        return false;
    }
}

// The export, its boxes written to standard error by the headless prompts as a window would show
// them, and the reason of a failure as a line of the log. Its exit status.
int Export(const ExportRequest& request, const Services& services, const RunEvents& events, BrokerSession& session,
           Ledger* ledger) {
    const ExportResult result = RunExport(request, session, events, ledger);
    for (const UserMessage& m : ExportMessages(request, result)) Show(*services.prompts, m);
    if (result.Succeeded()) return kExitDone;
    events.Emit(event::Note{"Export failed: " + result.reason});
    return kExitFailed;
}

// The lock of the exchange's data folder, for the whole run: another run that holds it (a scheduled
// run waiting for a late file, or the window's download) is waited for until RetryUntil; none, told,
// when it was not let go by then. A lock file that cannot be made at all takes nothing from the run.
std::optional<RunLock> LockForTheRun(const std::string& dataFolder, Exchange exchange, const SettingsStore& settings,
                                     const Services& services, const RunEvents& events) {
    constexpr std::chrono::seconds kPoll{5};
    const std::string token(Profile(exchange).token);
    auto locked = LockDataFolder(dataFolder, platform::LocalTimeText());
    const LocalTime deadline = LocalTime(services.today()) + settings.RetryUntil().value;
    bool told = false;
    while (!locked && locked.error().busy && services.clock && services.clock.now() < deadline) {
        if (!told)
            events.Emit(event::Note{"Another run holds the " + token + " files (" + locked.error().holder +
                                    "): waiting for it"});
        told = true;
        services.clock.sleep(kPoll);
        locked = LockDataFolder(dataFolder, platform::LocalTimeText());
    }
    if (locked) return std::move(*locked);
    if (!locked.error().busy) return RunLock{};
    events.Emit(event::Note{"Not run: another run holds the " + token + " files (" + locked.error().holder + ")"});
    return std::nullopt;
}

struct DownloadStatus {
    int exit = kExitDone;
    std::vector<Date> republished;  // dates before the range converted again
};

// The exit status of the download; what the run tells goes to events, and to the ledger.
DownloadStatus Download(const DownloadRequest& request, const Services& services, const RunEvents& console,
                        Ledger* ledger, int watchdogMs) {
    StopToken stop;
    ClockWatchdog watchdog(stop, std::chrono::milliseconds(watchdogMs));
    ArchivePasswords passwords(
        [&services] { return services.prompts->InputBox("Please Enter The Password!", "Ledrovo"); });
    RunEvents events = console;
    std::optional<LedgerRecorder> recorder;
    if (ledger) events.Subscribe(&recorder.emplace(*ledger, request.exchange, events));
    RunSinks sinks{events, watchdog, watchdog, stop, passwords, services.today, services.clock};
    const DownloadResult result = RunDownload(request, sinks, ledger);
    return {result.Succeeded() ? kExitDone : result.Late() ? kExitLate : kExitFailed, result.republished};
}
}  // namespace

int RunUnattended(const CommandLine& cl, const Services& services, int watchdogMs) {
    const SettingsStore settings(*services.settings, [&services](std::string_view label) {
        ShowErrorTrap(*services.prompts, std::string(label));
    });
    BrokerSession session(services.activate, *services.processes);
    if (!Prepare(settings, session, *services.prompts)) return kExitFailed;
    const Date today = services.today();
    int status = kExitDone;

    // The run's lines go to the console and to the log file.
    StreamLog console(*services.out);
    std::optional<FileLog> file;
    const RunEvents events{&console, services.logFile ? &file.emplace(*services.logFile) : nullptr};

    // One run per data folder: taken before the first of its files is touched.
    const auto lock =
        LockForTheRun(DataFolderPath(services.folders.dataRoot, cl.exchange), cl.exchange, settings, services, events);
    if (!lock) {
        session.Release();
        return kExitFailed;
    }
    // A damaged ledger is set aside and rebuilt; one that cannot be had fails the run.
    const RunLedger opened = OpenRunLedger(services.folders.dataRoot, today, settings.AdjustHistory());
    const auto& ledger = opened.ledger;
    // A download of day files catches up what earlier runs missed (the ledger knows day files only);
    // index quotes alone and export only stay with today.
    const bool download = cl.option != kExportOnly;
    const bool dayFiles = download && cl.option != kIndicesOnly;
    const CatchUpPlan plan = PlanCatchUp(ledger.get(), DataFolderPath(services.folders.dataRoot, cl.exchange),
                                         cl.exchange, today, dayFiles, cl.todayOnly);
    for (const auto* notes : {&opened.notes, &plan.notes})
        for (const std::string& note : *notes) events.Emit(event::Note{note});
    const Date from = plan.from, to = plan.to;
    Date exportFrom = from;
    if (download) {
        const auto asked = UnattendedDownloadRequest(cl, settings, services.folders, from, to);
        for (const auto& note : asked.notes) events.Emit(event::Note{note});
        const DownloadStatus downloaded = Download(asked.request, services, events, ledger.get(), watchdogMs);
        status = downloaded.exit;
        // A day the exchange republished is imported again with the range.
        for (const Date d : downloaded.republished) exportFrom = std::min(exportFrom, d);
    }
    // The export imports what came; a late day's file is imported by the run that fetches it.
    if (!cl.downloadOnly && Export(UnattendedExportRequest(cl, settings, services.folders, exportFrom, to), services,
                                   events, session, ledger.get()) != kExitDone)
        status = kExitFailed;
    session.Release();
    // What the run could not recover or cover fails it, whatever else went well.
    return opened.failed || plan.incomplete ? kExitFailed : status;
}

}  // namespace ledrovo
