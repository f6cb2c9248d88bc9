#include "download/RunDownload.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "base/Paths.h"
#include "base/RunLogLines.h"
#include "base/Sha256.h"
#include "base/TempFile.h"
#include "calendar/Sessions.h"
#include "convert/FileNames.h"
#include "convert/FoConverter.h"
#include "convert/NseConverter.h"
#include "download/DayFileFetch.h"
#include "download/RunSteps.h"
#include "platform/System.h"
#include "transfer/FetchFirst.h"

namespace ledrovo {
namespace fs = std::filesystem;

namespace {
// The lot-file reply lands here first; only a lot file replaces the one in use.
constexpr char kLotReplyEnding[] = ".new";

// The data rows of an import file (all its lines but the header).
long ImportRows(const std::string& importFile) {
    std::ifstream in(PathOf(importFile), std::ios::binary);
    long lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines > 0 ? lines - 1 : 0;
}

// What one try of a date came to.
struct Attempt {
    bool ok = false;
    std::string reason;  // why not
    DateFailure failure = DateFailure::None;
    std::vector<FetchedFile> files;
    bool unchanged = false;  // asked for again: the server or the CSV says it is the file converted
};

// One try of a date once its line has begun: the day's file from its sources, the second files and
// the conversion. Its interim steps are told as they happen; its end is told by the caller, which
// knows whether the run waits and tries again.
class DateRun {
public:
    // kept: the date's file is asked for again, as the ledger keeps it; its steps are not told.
    DateRun(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer, IRunSteps& steps,
            const SourceTable& sources, Date d, const DayFile& file, const KeptDayFile* kept = nullptr)
        : m_request(request),
          m_sinks(sinks),
          m_transfer(transfer),
          m_steps(steps),
          m_sources(sources),
          m_date(d),
          m_file(file),
          m_kept(kept) {}

    Attempt Run() {
        if (m_file.section.empty()) return Failed("no file for this exchange", DateFailure::Broken);
        const std::vector<Source>& sources = m_sources.Section(m_file.section);
        if (sources.empty())
            return Failed("no source of " + m_file.section + " in the table of sources", DateFailure::Broken);
        // The old F&O layout counts contracts: without a lot file no volume can be had.
        DayFileFetch::BeforeUnpacking lots;
        if (m_file.layout == SourceLayout::Old && Format() == DayFileFormat::NseFo)
            lots = [this]() -> Result<> {
                const std::string lotFile = LotFilePath(Folder());
                if (!m_lotAsked && (m_request.refreshLotFile || !Exists(lotFile))) FetchLotFile(lotFile);
                m_lotAsked = true;
                return Exists(lotFile) ? Result<>() : Fail("no lot file");
            };
        DayFileFetch day(m_request, m_sinks, m_transfer, m_steps, m_date, m_file, std::move(lots), m_kept);
        const auto served = day.Fetch(sources);
        if (!served) return Failed(served.error().first, served.error().second);
        if (served->unchanged) return Unchanged();
        m_member = served->member;
        Fetched(served->fetched, served->after, true);
        bool ok = false;
        if (m_file.layout == SourceLayout::Common)
            ok = Common();
        else if (Format() == DayFileFormat::NseEquity)
            ok = Nse();
        else if (Format() == DayFileFormat::BseEquity)
            ok = Bse();
        else
            ok = Fo();
        if (!ok) return Failed(m_reason.empty() ? "not converted" : m_reason, DateFailure::Broken);
        m_files.front().rows = ImportRows(ImportFilePath(Folder(), m_date));
        if (!m_kept) m_sinks.events.Emit(event::DateConverted{m_date, m_files.front().rows});
        return {true, "", DateFailure::None, m_files};
    }

private:
    const std::string& Folder() const { return m_request.dataFolder; }
    DayFileFormat Format() const { return Profile(m_request.exchange).dayFile; }

    Attempt Failed(const std::string& reason, DateFailure failure) { return {false, reason, failure, {}}; }
    Attempt Unchanged() { return {false, "", DateFailure::None, {}, true}; }

    // The day file first, as the ledger counts its rows.
    void Fetched(const FetchedFile& file, const std::string& after, bool dayFile) {
        m_files.insert(dayFile ? m_files.begin() : m_files.end(), file);
        m_sinks.events.Emit(event::FileFetched{m_date, file, after});
    }

    void Stage(event::DateStage::Stage stage) {
        if (!m_kept) m_sinks.events.Emit(event::DateStage{m_date, stage});
    }

    // A step of the date: its failure names the reason of the date.
    bool Check(const Result<>& r, const std::string& fallback) {
        if (!r && m_reason.empty()) m_reason = r.error().empty() ? fallback : r.error();
        return r.ok();
    }

    // A second file of the date (the delivery file, the lot file) from its section's sources in turn,
    // taken when isFile says it is one; false when none gave one (nothing is then kept).
    bool FetchSecondFile(std::string_view section, const std::string& file, const std::function<bool()>& isFile) {
        std::vector<Candidate> candidates;
        for (const Source& s : m_sources.Section(section))
            if (!s.IsDailyReports()) candidates.push_back({s.Label(), AddressOf(s, m_date)});
        const FirstFile got = FetchFirst(
            m_transfer, candidates, file, [&](const std::string&) { return isFile() ? "" : "not the file"; },
            m_sinks.stop);
        if (!got.served) {
            Discard(file);
            return false;
        }
        Fetched(Fingerprinted(got.address, file, candidates[*got.served].label), SkippedText(got.misses), false);
        return true;
    }

    // The date's open-interest file beside its day file. A reply that is no delivery file counts as
    // not fetched and is not kept.
    bool FetchOpenInterest(const std::string& dayFile) {
        const std::string oiFile = OpenInterestPathFromDayFile(dayFile);
        const std::string_view section = Profile(m_request.exchange).deliverySection;
        return !section.empty() && FetchSecondFile(section, oiFile, [&] { return IsOpenInterestFile(oiFile); });
    }

    // Converts the NSE day file with its open interest; a failed date leaves neither file behind.
    bool ConvertNse(bool ok) {
        const std::string& dayFile = m_file.dayFilePath;
        if (ok) {
            const bool withOpenInterest = FetchOpenInterest(dayFile);
            ok =
                Check(Step([&] { return m_steps.ConvertNse(dayFile, m_date, withOpenInterest); }), "conversion failed");
        }
        if (!ok)
            for (const std::string& file : {dayFile, OpenInterestPathFromDayFile(dayFile)}) Discard(file);
        return ok;
    }

    bool Nse() {
        Stage(event::DateStage::Stage::Converting);
        return ConvertNse(true);
    }

    bool Bse() {
        const std::string importFile = ImportFilePath(Folder(), m_date);
        return Check(Step([&] { return m_steps.ConvertBse(m_member, importFile, m_date); }), "conversion failed");
    }

    // The lot file replaced only by a reply that is one; any other reply is not kept.
    void FetchLotFile(const std::string& lotFile) {
        const std::string reply = lotFile + kLotReplyEnding;
        const std::string_view section = Profile(m_request.exchange).lotSection;
        if (!section.empty() && FetchSecondFile(section, reply, [&] { return IsLotFile(reply); })) {
            std::error_code ec;
            platform::RenameOver(PathOf(reply), PathOf(lotFile), ec);
        }
        Discard(reply);
    }

    bool Fo() {
        return Check(Step([&] { return m_steps.ConvertFo(m_member, m_date); }), "conversion failed");
    }

    // A date of the exchanges' common layout, already checked and rewritten into the old layout: a
    // reply that was not the day's file never came this far.
    bool Common() {
        const DayFileFormat format = Format();
        const std::string& oldFile = m_file.dayFilePath;
        if (format == DayFileFormat::NseEquity) {
            Stage(event::DateStage::Stage::Converting);
            return ConvertNse(true);
        }
        if (format == DayFileFormat::BseEquity)
            return Check(Step([&] { return m_steps.ConvertBse(oldFile, ImportFilePath(Folder(), m_date), m_date); }),
                         "conversion failed");
        return Check(Step([&] { return m_steps.ConvertFoUnits(oldFile, m_date); }), "conversion failed");
    }

    const DownloadRequest& m_request;
    RunSinks& m_sinks;
    IFileTransfer& m_transfer;
    IRunSteps& m_steps;
    const SourceTable& m_sources;
    Date m_date;
    const DayFile& m_file;
    const KeptDayFile* m_kept;
    std::string m_reason;
    std::string m_member;  // the day's CSV, unpacked and checked
    bool m_lotAsked = false;
    std::vector<FetchedFile> m_files;
};

// Waits until `until` by the run's clock, in short steps that serve the window's events; false as
// soon as Stop is pressed.
bool WaitUntil(RunSinks& sinks, LocalTime until) {
    constexpr std::chrono::milliseconds kStep{200};
    for (;;) {
        if (sinks.stop.StopRequested()) return false;
        const LocalTime now = sinks.clock.now();
        if (now >= until) return true;
        sinks.clock.sleep(std::min<std::chrono::milliseconds>(until - now, kStep));
        sinks.progress.Progress(0, 0);
    }
}

// A session that is fetched: its line, its transfer and its processing. Today's file, when the run
// waits for it, is tried again until the deadline while it is not published, one line per wait.
DateResult FetchDate(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer, IRunSteps& steps,
                     const SourceTable& sources, Date d) {
    const RunEvents& events = sinks.events;
    const bool waits = request.waitForToday && d == sinks.today() && sinks.clock;
    for (;;) {
        sinks.progress.ResetBar();
        events.Emit(event::DateStarted{d});
        // No file to fetch for other exchanges: the date fails.
        const DayFile file = DayFileFor(request.exchange, d, request.dataFolder);
        sinks.watchdog.Arm();
        const Attempt attempt = DateRun(request, sinks, transfer, steps, sources, d, file).Run();
        sinks.watchdog.Disarm();
        if (attempt.ok) {
            events.Emit(event::DateCompleted{d, attempt.files});
            return {d, DateOutcome::Completed};
        }
        if (waits && attempt.failure == DateFailure::NotPublished && !sinks.stop.StopRequested()) {
            const LocalTime deadline = LocalTime(d) + request.retryUntil;
            const LocalTime now = sinks.clock.now();
            if (now < deadline) {
                const LocalTime next = std::min<LocalTime>(now + request.retryInterval, deadline);
                events.Emit(event::DateWaiting{d, attempt.reason, next});
                if (WaitUntil(sinks, next)) continue;
                // Stopped while waiting: nothing to keep, as for a stopped transfer.
                return {d, DateOutcome::Failed, "stopped", DateFailure::Stopped};
            }
            const std::string reason = "not published by " + ClockText(deadline);
            events.Emit(event::DateNotPublished{d, reason});
            steps.Unpublished(d);
            return {d, DateOutcome::NotPublished, reason, DateFailure::NotPublished};
        }
        events.Emit(event::DateFailed{d, attempt.reason, attempt.failure});
        return {d, DateOutcome::Failed, attempt.reason, attempt.failure};
    }
}

// The data rows of an import file, its header apart.
std::vector<std::string> ImportLines(const std::string& importFile) {
    std::vector<std::string> lines;
    std::ifstream in(PathOf(importFile), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

// The quotes of an import file that another gives differently, adds, or leaves out.
long ChangedQuotes(std::vector<std::string> before, std::vector<std::string> after) {
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::vector<std::string> added, gone;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    // A quote whose values changed is one line gone and one added: it counts once.
    const auto symbol = [](const std::string& line) { return line.substr(0, line.find(',')); };
    std::multiset<std::string> addedSymbols;
    for (const auto& line : added) addedSymbols.insert(symbol(line));
    long changed = static_cast<long>(added.size());
    for (const auto& line : gone) {
        const auto it = addedSymbols.find(symbol(line));
        if (it != addedSymbols.end())
            addedSymbols.erase(it);
        else
            ++changed;
    }
    return changed;
}

// The session before the range asked for again with the validators its first fetch got, once: a
// file the exchange republished with other data is converted again, and its changed quotes told.
void AskAgain(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer, IRunSteps& steps,
              const SourceTable& sources, DownloadResult& result) {
    std::optional<KeptDayFile> kept;
    (void)Step([&] {
        kept = steps.KeptFileBefore(request.from);
        return Ok();
    });
    if (!kept) return;
    const DayFile file = DayFileFor(request.exchange, kept->date, request.dataFolder);
    const std::string importFile = ImportFilePath(request.dataFolder, kept->date);
    const std::vector<std::string> before = ImportLines(importFile);
    sinks.progress.ResetBar();
    sinks.watchdog.Arm();
    const Attempt attempt = DateRun(request, sinks, transfer, steps, sources, kept->date, file, &*kept).Run();
    sinks.watchdog.Disarm();
    // Not there any more, or no file: what was converted stays, as it is.
    if (!attempt.ok) return;
    const long changed = ChangedQuotes(before, ImportLines(importFile));
    sinks.events.Emit(event::DateRepublished{kept->date, changed, attempt.files});
    if (changed > 0) result.republished.push_back(kept->date);
}

}  // namespace

FetchResult WatchedTransfer::Fetch(const std::string& address, const std::string& file) {
    if (m_stop.StopRequested()) return FailWith(TransferFailure{TransferFailure::Kind::Aborted});
    platform::DeleteUrlCacheEntry(address);
    m_watchdog.Arm();
    FetchResult r = m_inner.Fetch(address, file);
    m_watchdog.Disarm();
    return r;
}

SourceTable RunSources(const DownloadRequest& request, const RunEvents& events) {
    const std::string dataRoot = TextOf(PathOf(request.dataFolder).parent_path());
    auto loaded = LoadSources(request.programFolder, dataRoot);
    if (!loaded) {
        events.Emit(event::Note{"Sources not read: " + loaded.error()});
        return {};
    }
    for (const std::string& note : loaded->notes) events.Emit(event::Note{note});
    return std::move(loaded->table);
}

DownloadResult RunDownload(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer, IRunSteps& steps,
                           const SourceTable& sources) {
    DownloadResult result;
    const RunEvents& events = sinks.events;
    RemoveStaleTemporaries(PathOf(request.dataFolder));
    // Stop pressed: the run ends before its next request.
    auto stopped = [&] {
        result.stopped = sinks.stop.StopRequested();
        if (result.stopped) events.Emit(event::RunFinished{false});
        return result.stopped;
    };

    if (request.option != kIndicesOnly) {
        // What the dates need first: the previous session's file as the exchange has it now, and the
        // lists the day files are read with. Nothing of it is asked once Stop was pressed.
        const auto asks = [&] { return !sinks.stop.StopRequested(); };
        if (request.unattended && asks()) AskAgain(request, sinks, transfer, steps, sources, result);
        if (request.unattended && request.followRenames && asks()) {
            const Result<> changes = Step([&] { return steps.FetchSymbolChanges(); });
            if (!changes && asks()) events.Emit(event::Note{"Symbol changes not fetched: " + changes.error()});
        }
        if (request.adjustHistory && Profile(request.exchange).corporateActions && asks()) {
            const Result<> actions = Step([&] { return steps.FetchCorporateActions(); });
            if (!actions && asks()) {
                events.Emit(event::ActionsNotFetched{actions.error()});
                result.actionsMissing = true;
            }
        }
        for (const Date d : RequestedDates(request)) {
            // A day that may be fetched is not begun once Stop was pressed; a weekend day is told as
            // one all the same.
            if ((request.allowWeekend || !IsWeekendWithoutSession(d)) && stopped()) return result;
            // The holiday list may be asked for here, the first time a date of its year needs it.
            DayStatus day{DayKind::Session};
            (void)Step([&] {
                day = steps.Classify(d);
                return Ok();
            });
            if (day.kind == DayKind::Weekend && request.allowWeekend) day.kind = DayKind::SpecialSession;
            if (day.kind == DayKind::Weekend) {
                events.Emit(event::DateSkipped{d, event::DateSkipped::Why::Weekend});
                result.dates.push_back({d, DateOutcome::Weekend});
                continue;
            }
            // Stop pressed while the holiday list was asked for ends the run as before a date.
            if (stopped()) return result;
            if (day.kind == DayKind::Holiday) {
                events.Emit(event::DateSkipped{d, event::DateSkipped::Why::Holiday});
                result.dates.push_back({d, DateOutcome::Holiday});
                continue;
            }
            result.dates.push_back(FetchDate(request, sinks, transfer, steps, sources, d));
        }
    }

    // A run the user stopped fetches nothing more, index quotes included.
    if (stopped()) return result;
    if (request.indexStep)
        result.indices =
            Step([&] { return steps.DownloadIndices(); }).ok() ? IndexOutcome::Completed : IndexOutcome::Failed;
    // Stop pressed during the index step ends the run there, without the closing line.
    if (stopped()) return result;
    events.Emit(event::RunFinished{true});
    return result;
}

RunTransfer::RunTransfer(RunSinks& sinks) : m_http(m_pacing) {
    m_http.SetOnProgress([this, &sinks](long done, long total, long, const std::string&) {
        sinks.progress.Progress(done, total);
        if (sinks.stop.TakeAbort()) m_http.Abort();
    });
}

DownloadResult RunDownload(const DownloadRequest& request, RunSinks& sinks, Ledger* ledger) {
    const SourceTable sources = RunSources(request, sinks.events);
    RunTransfer transfer(sinks);
    ExchangeSteps steps(request, transfer, sinks, sources, ledger);
    return RunDownload(request, sinks, transfer, steps, sources);
}

}  // namespace ledrovo
