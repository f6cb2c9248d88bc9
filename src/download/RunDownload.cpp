#include "download/RunDownload.h"

#include <filesystem>

#include "base/Exchanges.h"
#include "base/Paths.h"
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
bool Step(F&& f) {
    try {
        return f();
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

    bool Process() {
        if (m_file.layout == SourceLayout::Common) return Common();
        switch (m_request.exchange) {
            case kNSE:
                return Nse();
            case kBSE:
                return Bse();
            default:
                return Fo();
        }
    }

private:
    const std::string& Folder() const { return m_request.dataFolder; }

    // The date's open-interest file beside its day file. A reply that is no delivery file counts as
    // not fetched and is not kept.
    bool FetchOpenInterest(const std::string& dayFile) {
        const std::string oiFile = OpenInterestPathFromDayFile(dayFile);
        const bool fetched = Step(
            [&] { return m_transfer.Fetch(OpenInterestAddress(m_date), oiFile) && IsOpenInterestFile(oiFile); });
        if (!fetched) Discard(oiFile);
        return fetched;
    }

    // Converts the NSE day file with its open interest; a failed date leaves neither file behind.
    bool ConvertNse(bool ok) {
        const std::string& dayFile = m_file.dayFilePath;
        if (ok) {
            const bool withOpenInterest = FetchOpenInterest(dayFile);
            ok = Step([&] { return m_steps.ConvertNse(dayFile, m_date, withOpenInterest); });
        }
        if (!ok)
            for (const std::string& file : {dayFile, OpenInterestPathFromDayFile(dayFile)}) Discard(file);
        return ok;
    }

    bool Nse() {
        Status(kExtracted, false);
        bool ok = Step([&] { return m_steps.Extract(m_file.localPath, Folder()); });
        Discard(m_file.localPath);
        const std::string csv = FindFileNoCase(m_file.memberPath);
        ok = ok && Step([&] {
                 fs::copy_file(PathOf(csv), PathOf(m_file.dayFilePath), fs::copy_options::overwrite_existing);
                 return true;
             });
        Discard(csv);
        Status(kConverting, false);
        // A date whose archive did not unpack asks for nothing more and keeps its earlier import file.
        ok = ConvertNse(ok);
        Status(ok ? kCompleted : kError, true);
        return ok;
    }

    bool Bse() {
        Status(kConverting, false);
        bool ok = Step([&] { return m_steps.Extract(m_file.localPath, Folder()); });
        const std::string csv = FindFileNoCase(m_file.memberPath);
        const std::string importFile = ImportFilePath(Folder(), m_date);
        ok = ok && Step([&] { return m_steps.ConvertBse(csv, importFile, m_date); });
        Status(ok ? kCompleted : kError, true);
        Discard(m_file.localPath);
        return ok;
    }

    // The lot file replaced only by a reply that is one; any other reply is not kept.
    void FetchLotFile(const std::string& lotFile) {
        const std::string reply = lotFile + kLotReplyEnding;
        const bool isLotFile = Step([&] { return m_transfer.Fetch(LotFileAddress(), reply) && IsLotFile(reply); });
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
        bool ok = Exists(lotFile) && Step([&] { return m_steps.Extract(m_file.localPath, Folder()); });
        Discard(m_file.localPath);
        const std::string csv = FindFileNoCase(m_file.memberPath);
        ok = ok && Step([&] { return m_steps.ConvertFo(csv, m_date); });
        Status(ok ? kCompleted : kError, false);
        return ok;
    }

    // A date of the exchanges' common layout: the file is checked and rewritten into the old layout
    // first, so a reply that is not the day's file ends as an error with the import files untouched.
    bool Common() {
        const int exchange = m_request.exchange;
        const bool nse = exchange == kNSE;
        Status(nse ? kExtracted : kConverting, false);
        bool ok = true;
        if (m_file.kind == SourceKind::Zip) {
            ok = Step([&] { return m_steps.Extract(m_file.localPath, Folder()); });
            Discard(m_file.localPath);
        }
        const std::string commonFile = FindFileNoCase(m_file.memberPath);
        const std::string& oldFile = m_file.dayFilePath;
        ok = ok && Step([&] { return m_steps.CommonToOldLayout(exchange, commonFile, oldFile, m_date); });
        Discard(commonFile);
        if (nse) {
            Status(kConverting, false);
            ok = ConvertNse(ok);
        } else if (exchange == kBSE) {
            ok = ok && Step([&] { return m_steps.ConvertBse(oldFile, ImportFilePath(Folder(), m_date), m_date); });
        } else {
            ok = ok && Step([&] { return m_steps.ConvertFoUnits(oldFile, m_date); });
        }
        Status(ok ? kCompleted : kError, exchange != kFO);
        return ok;
    }

    const DownloadRequest& m_request;
    RunSinks& m_sinks;
    IFileTransfer& m_transfer;
    IRunSteps& m_steps;
    Date m_date;
    const DayFile& m_file;
    size_t m_statusLength = sizeof kDownloading - 1;
};

// A date that is fetched: its log line, its transfer and its processing.
DateResult FetchDate(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer, IRunSteps& steps,
                     Date d) {
    sinks.progress.ResetBar();
    sinks.log.Append(FormatDate(d, "dd-mm-yyyy") + kDownloading);
    sinks.log.ScrollToEnd();
    // No file to fetch for other exchanges: the transfer below fails the date.
    const DayFile file = DayFileFor(request.exchange, d, request.dataFolder);
    platform::DeleteUrlCacheEntry(file.address);
    sinks.watchdog.Arm();
    const bool fetched = !file.address.empty() && Step([&] { return transfer.Fetch(file.address, file.localPath); });
    DateRun date(request, sinks, transfer, steps, d, file);
    bool ok = false;
    if (fetched)
        ok = date.Process();
    else
        date.Status(kError, true);
    sinks.watchdog.Disarm();
    return {d, ok ? DateOutcome::Completed : DateOutcome::Failed, ok ? "" : fetched ? "not converted" : "not fetched"};
}

}  // namespace

DownloadResult RunDownload(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer,
                           IRunSteps& steps) {
    DownloadResult result;
    // Stop pressed: the run ends before its next request.
    auto stopped = [&] { return result.stopped = sinks.stop.StopRequested(); };
    sinks.log.Cut(sinks.log.Text().size());

    if (request.option != kIndicesOnly) {
        for (Date d = request.from; d <= request.to; d += std::chrono::days{1}) {
            const bool weekend = IsWeekend(d);
            if (weekend && !request.allowWeekend) {
                sinks.log.Append(FormatDate(d, "dd-mm-yyyy") + kWeekday + kCrLf);
                result.dates.push_back({d, DateOutcome::Weekend, ""});
                continue;
            }
            if (stopped()) return result;
            // The holiday list may be asked for here, the first time a date of its year needs it; Stop
            // pressed meanwhile ends the run as before a date.
            const bool holiday = !weekend && Step([&] { return steps.IsHoliday(d); });
            if (stopped()) return result;
            if (holiday) {
                sinks.log.Append(FormatDate(d, "dd-mm-yyyy") + kHoliday + kCrLf);
                sinks.log.ScrollToEnd();
                result.dates.push_back({d, DateOutcome::Holiday, ""});
                continue;
            }
            result.dates.push_back(FetchDate(request, sinks, transfer, steps, d));
        }
    }

    // A run the user stopped fetches nothing more, index quotes included.
    if (stopped()) return result;
    if (request.indexStep)
        result.indices = Step([&] { return steps.DownloadIndices(); }) ? IndexOutcome::Completed : IndexOutcome::Failed;
    // Stop pressed during the index step ends the run there, without the closing line.
    if (stopped()) return result;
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
