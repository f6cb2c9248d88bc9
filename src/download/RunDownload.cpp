#include "download/RunDownload.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "base/Paths.h"
#include "base/Sha256.h"
#include "base/TempFile.h"
#include "calendar/Sessions.h"
#include "convert/FileNames.h"
#include "convert/FoConverter.h"
#include "convert/NseConverter.h"
#include "download/RunSteps.h"
#include "platform/System.h"

namespace ledrovo {
namespace fs = std::filesystem;

namespace {
// The lot-file reply lands here first; only a lot file replaces the one in use.
constexpr char kLotReplyEnding[] = ".new";

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(PathOf(path), ec);
}

// Runs one step on its own: an exception in it fails the step, never the run.
template <class F>
Result<> Step(F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

// Removes a file the date no longer needs; a failure to remove fails nothing.
void Discard(const std::string& path) {
    std::error_code ec;
    if (Exists(path)) fs::remove(PathOf(path), ec);
}

// What the ledger keeps of a file fetched for a date.
FetchedFile Fingerprinted(const std::string& address, const std::string& file) {
    FetchedFile r{address};
    if (const auto print = FingerprintOf(PathOf(file))) {
        r.size = print->size;
        r.sha256 = print->sha256;
    }
    return r;
}

// The data rows of an import file (all its lines but the header).
long ImportRows(const std::string& importFile) {
    std::ifstream in(PathOf(importFile), std::ios::binary);
    long lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines > 0 ? lines - 1 : 0;
}

// A reply that came with a good status but is not a file: nothing, or a page of the site.
std::string NotAFile(const std::string& file) {
    std::FILE* f = platform::OpenForReading(PathOf(file));
    if (!f) return "";
    char head[64];
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n == 0) return "an empty reply instead of the file";
    size_t i = 0;
    while (i < n && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
    if (i < n && head[i] == '<') return "an HTML page instead of the file";
    return "";
}

DateFailure FailureOf(const TransferFailure& f) {
    using K = TransferFailure::Kind;
    switch (f.kind) {
        case K::Http:
            return f.status == 404 || f.status == 410 ? DateFailure::NotPublished
                   : f.status == 401 || f.status == 403 ? DateFailure::Refused
                                                         : DateFailure::Unreachable;
        case K::Refused:
            return DateFailure::Refused;
        case K::HostNotFound:
        case K::NoConnection:
        case K::TimedOut:
        case K::Reset:
            return DateFailure::Unreachable;
        case K::Aborted:
            return DateFailure::Stopped;
        default:
            return DateFailure::Broken;
    }
}

// What one try of a date came to.
struct Attempt {
    bool ok = false;
    std::string reason;  // why not
    DateFailure failure = DateFailure::None;
    std::vector<FetchedFile> files;
    bool unchanged = false;  // asked for again: the server or the CSV says it is the file converted
};

// One try of a date once its line has begun: the fetch, unpacking, the second files and the
// conversion. Its interim steps are told as they happen; its end is told by the caller, which
// knows whether the run waits and tries again.
class DateRun {
public:
    // kept: the date's file is asked for again, as the ledger keeps it; its steps are not told.
    DateRun(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer, IRunSteps& steps, Date d,
            const DayFile& file, const KeptDayFile* kept = nullptr)
        : m_request(request),
          m_sinks(sinks),
          m_transfer(transfer),
          m_steps(steps),
          m_date(d),
          m_file(file),
          m_kept(kept) {}

    Attempt Run() {
        if (m_file.address.empty()) return Failed("no file for this exchange", DateFailure::Broken);
        // The validators of a kept file belong to the address that gave them.
        const Validators known = m_kept && m_kept->address == m_file.address ? m_kept->validators : Validators{};
        const ConditionalResult fetched = m_transfer.FetchIfChanged(m_file.address, m_file.localPath, known);
        if (!fetched) {
            if (m_sinks.stop.StopRequested()) return Failed("stopped", DateFailure::Stopped);
            const TransferFailure& why = fetched.error();
            return Failed(why.kind == TransferFailure::Kind::Aborted ? "no answer in time" : why.Text(), FailureOf(why));
        }
        if (fetched->notModified) return Unchanged();
        Fetched(m_file.address, m_file.localPath);
        m_files.back().etag = fetched->validators.etag;
        m_files.back().lastModified = fetched->validators.lastModified;
        if (const std::string notAFile = NotAFile(m_file.localPath); !notAFile.empty()) {
            Discard(m_file.localPath);
            return Failed(notAFile, DateFailure::NotPublished);
        }
        bool ok = false;
        if (m_file.layout == SourceLayout::Common)
            ok = Common();
        else if (Format() == DayFileFormat::NseEquity)
            ok = Nse();
        else if (Format() == DayFileFormat::BseEquity)
            ok = Bse();
        else
            ok = Fo();
        if (m_unchanged) return Unchanged();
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

    // The day's CSV, fingerprinted for the ledger: whether it is the one converted before (a file
    // asked for again, whatever archive it came in); then it is not converted again.
    bool SameAsKept(const std::string& csv) {
        if (const auto print = FingerprintOf(PathOf(csv))) m_files.front().csvSha256 = print->sha256;
        m_unchanged = m_kept && !m_kept->csvSha256.empty() && m_kept->csvSha256 == m_files.front().csvSha256;
        return m_unchanged;
    }

    void Fetched(const std::string& address, const std::string& file) {
        m_files.push_back(Fingerprinted(address, file));
        m_sinks.events.Emit(event::FileFetched{m_date, m_files.back()});
    }

    void Stage(event::DateStage::Stage stage) {
        if (!m_kept) m_sinks.events.Emit(event::DateStage{m_date, stage});
    }

    // A step of the date: its failure names the reason of the date.
    bool Check(const Result<>& r, const std::string& fallback) {
        if (!r && m_reason.empty()) m_reason = r.error().empty() ? fallback : r.error();
        return r.ok();
    }

    // The date's open-interest file beside its day file. A reply that is no delivery file counts as
    // not fetched and is not kept.
    bool FetchOpenInterest(const std::string& dayFile) {
        const std::string oiFile = OpenInterestPathFromDayFile(dayFile);
        const std::string address = OpenInterestAddress(m_date);
        const bool fetched = m_transfer.Fetch(address, oiFile).ok() && IsOpenInterestFile(oiFile);
        if (fetched)
            Fetched(address, oiFile);
        else
            Discard(oiFile);
        return fetched;
    }

    // Converts the NSE day file with its open interest; a failed date leaves neither file behind.
    bool ConvertNse(bool ok) {
        const std::string& dayFile = m_file.dayFilePath;
        if (ok) {
            const bool withOpenInterest = FetchOpenInterest(dayFile);
            ok = Check(Step([&] { return m_steps.ConvertNse(dayFile, m_date, withOpenInterest); }),
                       "conversion failed");
        }
        if (!ok)
            for (const std::string& file : {dayFile, OpenInterestPathFromDayFile(dayFile)}) Discard(file);
        return ok;
    }

    // The member the archive was to hold, found in any letter case. A member with nothing in it is
    // no day's file: converting it would give an empty import file and call the date complete.
    std::string Member() {
        const std::string member = FindFileNoCase(m_file.memberPath);
        std::error_code ec;
        const bool exists = Exists(member);
        const bool empty = exists && fs::file_size(PathOf(member), ec) == 0 && !ec;
        if ((!exists || empty) && m_reason.empty()) {
            const std::string name = TextOf(PathOf(m_file.memberPath).filename());
            m_reason = exists ? name + " is empty" : "the archive holds no " + name;
        }
        return member;
    }

    bool Extract() {
        return Check(Step([&] { return m_steps.Extract(m_file.localPath, Folder()); }), "archive damaged");
    }

    bool Nse() {
        Stage(event::DateStage::Stage::Extracted);
        bool ok = Extract();
        Discard(m_file.localPath);
        const std::string csv = Member();
        if (ok && m_reason.empty() && SameAsKept(csv)) {
            Discard(csv);
            return false;
        }
        ok = ok && m_reason.empty() && Check(Step([&] {
                                                 fs::copy_file(PathOf(csv), PathOf(m_file.dayFilePath),
                                                               fs::copy_options::overwrite_existing);
                                                 return Ok();
                                             }),
                                             "cannot copy the day file");
        Discard(csv);
        Stage(event::DateStage::Stage::Converting);
        // A date whose archive did not unpack asks for nothing more and keeps its earlier import file.
        return ConvertNse(ok);
    }

    bool Bse() {
        Stage(event::DateStage::Stage::Converting);
        bool ok = Extract();
        const std::string csv = Member();
        if (ok && m_reason.empty() && SameAsKept(csv)) {
            Discard(csv);
            Discard(m_file.localPath);
            return false;
        }
        const std::string importFile = ImportFilePath(Folder(), m_date);
        ok = ok && m_reason.empty() &&
             Check(Step([&] { return m_steps.ConvertBse(csv, importFile, m_date); }), "conversion failed");
        Discard(m_file.localPath);
        return ok;
    }

    // The lot file replaced only by a reply that is one; any other reply is not kept.
    void FetchLotFile(const std::string& lotFile) {
        const std::string reply = lotFile + kLotReplyEnding;
        const bool isLotFile = m_transfer.Fetch(LotFileAddress(), reply).ok() && IsLotFile(reply);
        if (isLotFile) {
            Fetched(LotFileAddress(), reply);
            std::error_code ec;
            platform::RenameOver(PathOf(reply), PathOf(lotFile), ec);
        }
        Discard(reply);
    }

    bool Fo() {
        const std::string lotFile = LotFilePath(Folder());
        if (m_request.refreshLotFile || !Exists(lotFile)) FetchLotFile(lotFile);
        Stage(event::DateStage::Stage::Converting);
        // Without a lot file no volume can be had: the date fails unconverted.
        bool ok = Check(Exists(lotFile) ? Result<>() : Fail("no lot file"), "no lot file") && Extract();
        Discard(m_file.localPath);
        const std::string csv = Member();
        if (ok && m_reason.empty() && SameAsKept(csv)) {
            Discard(csv);
            return false;
        }
        ok = ok && m_reason.empty() && Check(Step([&] { return m_steps.ConvertFo(csv, m_date); }), "conversion failed");
        return ok;
    }

    // A date of the exchanges' common layout: the file is checked and rewritten into the old layout
    // first, so a reply that is not the day's file ends as an error with the import files untouched.
    bool Common() {
        const DayFileFormat format = Format();
        const bool nse = format == DayFileFormat::NseEquity;
        Stage(nse ? event::DateStage::Stage::Extracted : event::DateStage::Stage::Converting);
        bool ok = true;
        if (m_file.kind == SourceKind::Zip) {
            ok = Extract();
            Discard(m_file.localPath);
        }
        const std::string commonFile = Member();
        if (ok && m_reason.empty() && SameAsKept(commonFile)) {
            Discard(commonFile);
            return false;
        }
        const std::string& oldFile = m_file.dayFilePath;
        ok = ok && m_reason.empty() &&
             Check(Step([&] { return m_steps.CommonToOldLayout(format, commonFile, oldFile, m_date); }),
                   "not the day's file");
        Discard(commonFile);
        if (nse) {
            Stage(event::DateStage::Stage::Converting);
            return ConvertNse(ok);
        }
        if (format == DayFileFormat::BseEquity)
            return ok && Check(Step([&] { return m_steps.ConvertBse(oldFile, ImportFilePath(Folder(), m_date), m_date); }),
                               "conversion failed");
        return ok && Check(Step([&] { return m_steps.ConvertFoUnits(oldFile, m_date); }), "conversion failed");
    }

    const DownloadRequest& m_request;
    RunSinks& m_sinks;
    IFileTransfer& m_transfer;
    IRunSteps& m_steps;
    Date m_date;
    const DayFile& m_file;
    const KeptDayFile* m_kept;
    std::string m_reason;
    std::vector<FetchedFile> m_files;
    bool m_unchanged = false;
};

// "19:45"
std::string ClockText(LocalTime t) {
    const std::chrono::hh_mm_ss time(t - std::chrono::floor<std::chrono::days>(t));
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()));
    return text;
}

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
                     Date d) {
    const RunEvents& events = sinks.events;
    const bool waits = request.waitForToday && d == sinks.today() && sinks.clock;
    for (;;) {
        sinks.progress.ResetBar();
        events.Emit(event::DateStarted{d});
        // No file to fetch for other exchanges: the date fails.
        const DayFile file = DayFileFor(request.exchange, d, request.dataFolder);
        // Not in the exchange's daily reports yet: the file is not asked for on this try.
        std::string unlisted;
        if (waits) (void)Step([&] {
                unlisted = steps.NotYetListed(d);
                return Ok();
            });
        Attempt attempt;
        if (!unlisted.empty()) {
            attempt = {false, unlisted, DateFailure::NotPublished, {}};
        } else {
            platform::DeleteUrlCacheEntry(file.address);
            sinks.watchdog.Arm();
            attempt = DateRun(request, sinks, transfer, steps, d, file).Run();
            sinks.watchdog.Disarm();
        }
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
              DownloadResult& result) {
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
    platform::DeleteUrlCacheEntry(file.address);
    sinks.watchdog.Arm();
    const Attempt attempt = DateRun(request, sinks, transfer, steps, kept->date, file, &*kept).Run();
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

DownloadResult RunDownload(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer,
                           IRunSteps& steps) {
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
        if (request.unattended && asks()) AskAgain(request, sinks, transfer, steps, result);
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
        for (Date d = request.from; d <= request.to; d += std::chrono::days{1}) {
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
            result.dates.push_back(FetchDate(request, sinks, transfer, steps, d));
        }
    }

    // A run the user stopped fetches nothing more, index quotes included.
    if (stopped()) return result;
    if (request.indexStep)
        result.indices = Step([&] { return steps.DownloadIndices(); }).ok() ? IndexOutcome::Completed
                                                                             : IndexOutcome::Failed;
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
    RunTransfer transfer(sinks);
    ExchangeSteps steps(request, transfer, sinks, ledger);
    return RunDownload(request, sinks, transfer, steps);
}

}  // namespace ledrovo
