#include "download/RunDownload.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/Exchanges.h"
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
const std::string kCrLf = "\r\n";

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(PathOf(path), ec);
}

// Runs one step on its own: an exception in it fails the step, never the run.
template <class F>
StepResult Step(F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        return {false, e.what()};
    } catch (...) {
        return false;
    }
}

// Removes a file the date no longer needs; a failure to remove fails nothing.
void Discard(const std::string& path) {
    Step([&] {
        if (Exists(path)) DeleteIfExists(path);
        return true;
    });
}

// What the ledger keeps of a file fetched for a date.
FileRecord Fingerprinted(const std::string& address, const std::string& file) {
    FileRecord r{address};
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
            return f.status == 404 || f.status == 410   ? DateFailure::NotPublished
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

// One date's work once its file has been fetched: unpacking, the second files, conversion, and the
// status word at the end of the date's log line.
class DateRun {
public:
    DateRun(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer, IRunSteps& steps, Date d,
            const DayFile& file)
        : m_request(request), m_sinks(sinks), m_transfer(transfer), m_steps(steps), m_date(d), m_file(file) {}

    // Replaces the date's status at the end of the log ("....Downloading" at first, later the last
    // status written and its line break) with text and a line break.
    void Status(const std::string& text, bool scroll) {
        m_sinks.log.Cut(m_statusLength);
        m_sinks.log.Append(text + kCrLf);
        m_statusLength = text.size() + kCrLf.size();
        if (scroll) m_sinks.log.ScrollToEnd();
    }

    // The date failed: the status names the reason.
    void Failed(const std::string& reason, DateFailure failure, bool scroll) {
        if (m_reason.empty()) m_reason = reason.empty() ? "not converted" : reason;
        if (m_failure == DateFailure::None) m_failure = failure;
        Status(std::string(kError) + " " + m_reason, scroll);
    }

    // Fetches the date's file and works it through; what came of it.
    bool Run() {
        const bool fetched =
            !m_file.address.empty() && Step([&] { return m_transfer.Fetch(m_file.address, m_file.localPath); }).ok;
        if (!fetched) {
            const TransferFailure why =
                m_file.address.empty() ? TransferFailure{TransferFailure::Kind::Other, 0, "no file for this exchange"}
                                       : m_transfer.LastFailure();
            const bool stopped = m_sinks.stop.StopRequested();
            Failed(stopped                                      ? "stopped"
                   : why.kind == TransferFailure::Kind::Aborted ? "no answer in time"
                                                                : why.Text(),
                   stopped ? DateFailure::Stopped : FailureOf(why), true);
            return false;
        }
        m_files.push_back(Fingerprinted(m_file.address, m_file.localPath));
        if (const std::string notAFile = NotAFile(m_file.localPath); !notAFile.empty()) {
            Discard(m_file.localPath);
            Failed(notAFile, DateFailure::NotPublished, true);
            return false;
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
        if (ok) m_files.front().rows = ImportRows(ImportFilePath(Folder(), m_date));
        return ok;
    }

    const std::string& Reason() const { return m_reason; }
    DateFailure Failure() const { return m_failure; }
    const std::vector<FileRecord>& Files() const { return m_files; }

private:
    const std::string& Folder() const { return m_request.dataFolder; }
    DayFileFormat Format() const { return Profile(m_request.exchange).dayFile; }

    // A step of the date: its failure names the reason of the date.
    bool Check(const StepResult& r, const std::string& fallback) {
        if (!r.ok && m_reason.empty()) {
            m_reason = r.reason.empty() ? fallback : r.reason;
            m_failure = DateFailure::Broken;
        }
        return r.ok;
    }

    // The end of the date: completed, or the error and its reason.
    void Finish(bool ok, bool scroll) {
        if (ok)
            Status(kCompleted, scroll);
        else
            Failed(m_reason, DateFailure::Broken, scroll);
    }

    // The date's open-interest file beside its day file. A reply that is no delivery file counts as
    // not fetched and is not kept.
    bool FetchOpenInterest(const std::string& dayFile) {
        const std::string oiFile = OpenInterestPathFromDayFile(dayFile);
        const std::string address = OpenInterestAddress(m_date);
        const bool fetched = Step([&] { return m_transfer.Fetch(address, oiFile) && IsOpenInterestFile(oiFile); }).ok;
        if (fetched)
            m_files.push_back(Fingerprinted(address, oiFile));
        else
            Discard(oiFile);
        return fetched;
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
            m_failure = DateFailure::Broken;
        }
        return member;
    }

    bool Extract() {
        return Check(Step([&] { return m_steps.Extract(m_file.localPath, Folder()); }), "archive damaged");
    }

    bool Nse() {
        Status(kExtracted, false);
        bool ok = Extract();
        Discard(m_file.localPath);
        const std::string csv = Member();
        ok = ok && m_reason.empty() &&
             Check(Step([&] {
                       fs::copy_file(PathOf(csv), PathOf(m_file.dayFilePath), fs::copy_options::overwrite_existing);
                       return true;
                   }),
                   "cannot copy the day file");
        Discard(csv);
        Status(kConverting, false);
        // A date whose archive did not unpack asks for nothing more and keeps its earlier import file.
        ok = ConvertNse(ok);
        Finish(ok, true);
        return ok;
    }

    bool Bse() {
        Status(kConverting, false);
        bool ok = Extract();
        const std::string csv = Member();
        const std::string importFile = ImportFilePath(Folder(), m_date);
        ok = ok && m_reason.empty() &&
             Check(Step([&] { return m_steps.ConvertBse(csv, importFile, m_date); }), "conversion failed");
        Finish(ok, true);
        Discard(m_file.localPath);
        return ok;
    }

    // The lot file replaced only by a reply that is one; any other reply is not kept.
    void FetchLotFile(const std::string& lotFile) {
        const std::string reply = lotFile + kLotReplyEnding;
        const bool isLotFile = Step([&] { return m_transfer.Fetch(LotFileAddress(), reply) && IsLotFile(reply); }).ok;
        if (isLotFile) m_files.push_back(Fingerprinted(LotFileAddress(), reply));
        Step([&] {
            std::error_code ec;
            if (isLotFile) platform::RenameOver(PathOf(reply), PathOf(lotFile), ec);
            return true;
        });
        Discard(reply);
    }

    bool Fo() {
        const std::string lotFile = LotFilePath(Folder());
        if (m_request.refreshLotFile || !Exists(lotFile)) FetchLotFile(lotFile);
        Status(kConverting, false);
        // Without a lot file no volume can be had: the date fails unconverted.
        bool ok = Check(Exists(lotFile), "no lot file") && Extract();
        Discard(m_file.localPath);
        const std::string csv = Member();
        ok = ok && m_reason.empty() && Check(Step([&] { return m_steps.ConvertFo(csv, m_date); }), "conversion failed");
        Finish(ok, false);
        return ok;
    }

    // A date of the exchanges' common layout: the file is checked and rewritten into the old layout
    // first, so a reply that is not the day's file ends as an error with the import files untouched.
    bool Common() {
        const DayFileFormat format = Format();
        const bool nse = format == DayFileFormat::NseEquity;
        Status(nse ? kExtracted : kConverting, false);
        bool ok = true;
        if (m_file.kind == SourceKind::Zip) {
            ok = Extract();
            Discard(m_file.localPath);
        }
        const std::string commonFile = Member();
        const std::string& oldFile = m_file.dayFilePath;
        ok = ok && m_reason.empty() &&
             Check(Step([&] { return m_steps.CommonToOldLayout(format, commonFile, oldFile, m_date); }),
                   "not the day's file");
        Discard(commonFile);
        if (nse) {
            Status(kConverting, false);
            ok = ConvertNse(ok);
        } else if (format == DayFileFormat::BseEquity) {
            ok =
                ok && Check(Step([&] { return m_steps.ConvertBse(oldFile, ImportFilePath(Folder(), m_date), m_date); }),
                            "conversion failed");
        } else {
            ok = ok && Check(Step([&] { return m_steps.ConvertFoUnits(oldFile, m_date); }), "conversion failed");
        }
        Finish(ok, format != DayFileFormat::NseFo);
        return ok;
    }

    const DownloadRequest& m_request;
    RunSinks& m_sinks;
    IFileTransfer& m_transfer;
    IRunSteps& m_steps;
    Date m_date;
    const DayFile& m_file;
    size_t m_statusLength = sizeof kDownloading - 1;
    std::string m_reason;
    DateFailure m_failure = DateFailure::None;
    std::vector<FileRecord> m_files;
};

// Records what came of a date; a ledger that cannot be written is said in the log, once.
class LedgerWriter {
public:
    LedgerWriter(const DownloadRequest& request, RunSinks& sinks) : m_request(request), m_sinks(sinks) {}
    void Record(const DateResult& result, std::vector<FileRecord> files = {}) {
        if (!m_sinks.ledger || m_broken) return;
        const DateRecord record{result.date, result.outcome, result.reason, "", std::move(files)};
        const Result<> written = m_sinks.ledger->Record(m_request.exchange, record);
        if (written) return;
        m_broken = true;
        m_sinks.log.Append("Ledger not written: " + written.error() + kCrLf);
    }

private:
    const DownloadRequest& m_request;
    RunSinks& m_sinks;
    bool m_broken = false;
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

// A date that is fetched: its log line, its transfer and its processing. Today's file, when the run
// waits for it, is tried again until the deadline while it is not published, one log line per wait.
DateResult FetchDate(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer, IRunSteps& steps,
                     LedgerWriter& ledger, Date d) {
    const bool waits = request.waitForToday && d == sinks.today() && sinks.clock;
    for (;;) {
        sinks.progress.ResetBar();
        sinks.log.Append(FormatDate(d, "dd-mm-yyyy") + kDownloading);
        sinks.log.ScrollToEnd();
        // No file to fetch for other exchanges: the date fails.
        const DayFile file = DayFileFor(request.exchange, d, request.dataFolder);
        DateRun date(request, sinks, transfer, steps, d, file);
        // Not in the exchange's daily reports yet: the file is not asked for on this try.
        std::string unlisted;
        if (waits)
            Step([&] {
                unlisted = steps.NotYetListed(d);
                return true;
            });
        bool ok = false;
        if (!unlisted.empty()) {
            date.Failed(unlisted, DateFailure::NotPublished, true);
        } else {
            platform::DeleteUrlCacheEntry(file.address);
            sinks.watchdog.Arm();
            ok = date.Run();
            sinks.watchdog.Disarm();
        }
        DateResult result{d, ok ? DateOutcome::Completed : DateOutcome::Failed, ok ? "" : date.Reason(),
                          ok ? DateFailure::None : date.Failure()};
        if (waits && result.failure == DateFailure::NotPublished && !sinks.stop.StopRequested()) {
            const LocalTime deadline = LocalTime(d) + request.retryUntil;
            const LocalTime now = sinks.clock.now();
            if (now < deadline) {
                const LocalTime next = std::min<LocalTime>(now + request.retryInterval, deadline);
                date.Status(std::string(kWaiting) + result.reason + ", next try at " + ClockText(next), true);
                if (WaitUntil(sinks, next)) continue;
                // Stopped while waiting: nothing to record, as for a stopped transfer.
                return {d, DateOutcome::Failed, "stopped", DateFailure::Stopped};
            }
            result.outcome = DateOutcome::NotPublished;
            result.reason = "not published by " + ClockText(deadline);
            date.Status(std::string(kError) + " " + result.reason, true);
            Step([&] {
                steps.Unpublished(d);
                return true;
            });
        }
        // A stopped date is no attempt worth keeping: the next run fetches it as if it never began.
        if (result.failure != DateFailure::Stopped)
            ledger.Record(result, ok ? date.Files() : std::vector<FileRecord>{});
        return result;
    }
}

}  // namespace

DownloadResult RunDownload(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer, IRunSteps& steps) {
    DownloadResult result;
    LedgerWriter ledger(request, sinks);
    RemoveStaleTemporaries(PathOf(request.dataFolder));
    // Stop pressed: the run ends before its next request.
    auto stopped = [&] { return result.stopped = sinks.stop.StopRequested(); };
    sinks.log.Cut(sinks.log.Text().size());

    if (request.option != kIndicesOnly) {
        for (Date d = request.from; d <= request.to; d += std::chrono::days{1}) {
            bool weekend = IsWeekendWithoutSession(d);
            // A Saturday or Sunday session nobody announced: the exchange's daily reports tell.
            if (weekend && !request.allowWeekend && request.unattended && d == sinks.today())
                weekend = !Step([&] { return steps.TradesToday(d); }).ok;
            if (weekend && !request.allowWeekend) {
                sinks.log.Append(FormatDate(d, "dd-mm-yyyy") + kWeekday + kCrLf);
                result.dates.push_back({d, DateOutcome::Weekend});
                ledger.Record(result.dates.back());
                continue;
            }
            if (stopped()) return result;
            // The holiday list may be asked for here, the first time a date of its year needs it; Stop
            // pressed meanwhile ends the run as before a date.
            const bool holiday = !IsWeekend(d) && Step([&] { return steps.IsHoliday(d); }).ok;
            if (stopped()) return result;
            if (holiday) {
                sinks.log.Append(FormatDate(d, "dd-mm-yyyy") + kHoliday + kCrLf);
                sinks.log.ScrollToEnd();
                result.dates.push_back({d, DateOutcome::Holiday});
                ledger.Record(result.dates.back());
                continue;
            }
            result.dates.push_back(FetchDate(request, sinks, transfer, steps, ledger, d));
        }
    }

    // A run the user stopped fetches nothing more, index quotes included.
    if (stopped()) return result;
    if (request.indexStep)
        result.indices =
            Step([&] { return steps.DownloadIndices(); }).ok ? IndexOutcome::Completed : IndexOutcome::Failed;
    // Stop pressed during the index step ends the run there, without the closing line.
    if (stopped()) return result;
    if (request.adjustHistory && Profile(request.exchange).corporateActions && request.option != kIndicesOnly) {
        const StepResult actions = Step([&] { return steps.FetchCorporateActions(); });
        if (stopped()) return result;
        if (!actions.ok) {
            sinks.log.Append("Corporate actions not fetched: " + actions.reason + kCrLf);
            result.actionsMissing = true;
        }
    }
    sinks.log.Append(std::string(kClosingLine) + kCrLf);
    sinks.log.ScrollToEnd();
    return result;
}

RunTransfer::RunTransfer(RunSinks& sinks) : m_http(m_pacing) {
    m_http.SetOnProgress([this, &sinks](long done, long total, long, const std::string&) {
        sinks.progress.Progress(done, total);
        if (sinks.stop.TakeAbort()) m_http.Abort();
    });
}

DownloadResult RunDownload(const DownloadRequest& request, RunSinks& sinks) {
    RunTransfer transfer(sinks);
    ExchangeSteps steps(request, transfer, sinks);
    return RunDownload(request, sinks, transfer, steps);
}

}  // namespace ledrovo
