#include "download/RunDownload.h"

#include <cctype>
#include <filesystem>

#include "app/modLedrovo.h"
#include "convert/FileNames.h"

namespace ledrovo {
namespace fs = std::filesystem;

namespace {
// Fixed texts of the exchanges' archives.
constexpr char kNseBase[] = "https://nsearchives.nseindia.com/content/historical/EQUITIES/";
constexpr char kFoBase[] = "https://nsearchives.nseindia.com/content/historical/DERIVATIVES/";
constexpr char kBseBase[] = "https://www.bseindia.com/download/BhavCopy/Equity/EQ";
constexpr char kBseEnding[] = "_CSV.ZIP";
constexpr char kNsePrefix[] = "cm";
constexpr char kFoPrefix[] = "fo";
constexpr char kArchiveEnding[] = "bhav.csv.zip";
constexpr char kBseFilePrefix[] = "eq";
constexpr char kBseFileEnding[] = "_csv.zip";
constexpr char kOiBase[] = "https://nsearchives.nseindia.com/archives/equities/mto/MTO_";
constexpr char kOiEnding[] = ".DAT";
constexpr char kLotAddress[] = "https://nsearchives.nseindia.com/content/fo/fo_mktlots.csv";

const std::string kSep(1, fs::path::preferred_separator);
const std::string kCrLf = "\r\n";

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

void Remove(const std::string& path) {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove(path, ec);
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

class DateRun {
public:
    explicit DateRun(RunContext& ctx) : m_ctx(ctx) {}

    // Replaces the status at the end of the log (cut n) with text and a line break.
    void Status(size_t cut, const std::string& text, bool scroll) {
        m_ctx.log.Cut(cut);
        m_ctx.log.Append(text + kCrLf);
        if (scroll) m_ctx.log.ScrollLogToEnd();
    }

    bool Nse(Date d, const std::string& folder, const ArchiveSource& src) {
        Status(15, kExtracted, false);
        bool ok = Step([&] { return m_ctx.steps.Extract(src.localPath, folder); });
        Step([&] { Remove(src.localPath); return true; });
        const std::string archiveName = src.localPath.substr(src.localPath.size() - 23);
        const std::string csv = FindFileNoCase(folder + kSep + archiveName.substr(0, 19));
        const std::string dayFile = DayFilePath(folder, d);
        ok = ok && Step([&] {
                 fs::copy_file(csv, dayFile, fs::copy_options::overwrite_existing);
                 return true;
             });
        Step([&] { if (Exists(csv)) Remove(csv); return true; });
        Status(15, kConverting, false);
        const std::string oiFile = OpenInterestPathFromDayFile(dayFile);
        const bool oiFlag = Step([&] { return m_ctx.transfer.StartDownloading(OpenInterestAddress(d), oiFile); });
        // A date whose archive did not unpack keeps its earlier import file.
        ok = ok && Step([&] { return m_ctx.steps.FilterData(dayFile, d, oiFlag); });
        Status(13, ok ? kCompleted : kError, true);
        return ok;
    }

    bool Bse(Date d, const std::string& folder, const ArchiveSource& src) {
        Status(15, kConverting, false);
        const std::string ddmmyy = FormatDate(d, "ddmmyy");
        bool ok = Step([&] { return m_ctx.steps.Extract(folder + kSep + kBseFilePrefix + ddmmyy + kBseFileEnding, folder); });
        const std::string csv = FindFileNoCase(folder + kSep + kBseFilePrefix + ddmmyy + ".csv");
        const std::string importFile = ImportFilePath(folder, d);
        ok = ok && Step([&] { return m_ctx.steps.FilterBSEData(csv, importFile, d); });
        Status(13, ok ? kCompleted : kError, true);
        Step([&] { if (Exists(src.localPath)) Remove(src.localPath); return true; });
        return ok;
    }

    bool Fo(Date d, const std::string& folder, const ArchiveSource& src) {
        const std::string lotAddress = LotFileAddress();
        const std::string lotFile = folder + kSep + lotAddress.substr(lotAddress.size() - 11);
        Step([&] {
            if (m_ctx.controls.Contract() || !Exists(lotFile)) m_ctx.transfer.StartDownloading(lotAddress, lotFile);
            return true;
        });
        Status(15, kConverting, false);
        bool ok = Step([&] {
            return m_ctx.steps.Extract(folder + kSep + kFoPrefix + FormatDate(d, "ddmmmyyyy", true) + kArchiveEnding,
                                       folder);
        });
        Step([&] { if (Exists(src.localPath)) Remove(src.localPath); return true; });
        const std::string csv = FindFileNoCase(src.localPath.substr(0, src.localPath.size() - 4));
        ok = ok && Step([&] { return m_ctx.steps.FilterData1(csv, d); });
        Status(13, ok ? kCompleted : kError, false);
        return ok;
    }

private:
    RunContext& m_ctx;
};
}  // namespace

ArchiveSource NseArchive(Date d, const std::string& dataFolder) {
    const std::string name = FormatDate(d, "ddmmmyyyy", true);
    return {kNseBase + FormatDate(d, "yyyy") + "/" + FormatDate(d, "mmm", true) + "/" + kNsePrefix + name +
                kArchiveEnding,
            dataFolder + kSep + kNsePrefix + name + kArchiveEnding};
}

ArchiveSource BseArchive(Date d, const std::string& dataFolder) {
    const std::string ddmmyy = FormatDate(d, "ddmmyy");
    return {kBseBase + ddmmyy + kBseEnding, dataFolder + kSep + kBseFilePrefix + ddmmyy + kBseFileEnding};
}

ArchiveSource FoArchive(Date d, const std::string& dataFolder) {
    const std::string name = FormatDate(d, "ddmmmyyyy", true);
    return {kFoBase + FormatDate(d, "yyyy") + "/" + FormatDate(d, "mmm", true) + "/fo" + name + "bhav.csv.zip",
            dataFolder + kSep + kFoPrefix + name + kArchiveEnding};
}

std::string OpenInterestAddress(Date d) { return kOiBase + FormatDate(d, "ddmmyyyy") + kOiEnding; }

std::string LotFileAddress() { return kLotAddress; }

std::string FindFileNoCase(const std::string& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    const fs::path p(path);
    const std::string wanted = Lower(p.filename().string());
    for (fs::directory_iterator it(p.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (Lower(it->path().filename().string()) == wanted) return it->path().string();
    return path;
}

bool RunDownload(RunContext& ctx) {
    using modLedrovo::gStopRequested;
    bool allOk = true;
    ctx.log.Cut(ctx.log.Text().size());

    if (ctx.controls.DownloadOption() != modLedrovo::kIndicesOnly) {
        const Date last = ctx.controls.ToDate();
        for (Date d = ctx.controls.FromDate(); d <= last; d += std::chrono::days{1}) {
            const std::string dateText = FormatDate(d, "dd-mm-yyyy");
            const int wd = WeekdayNumber(d);
            if ((wd == 7 || wd == 1) && !ctx.controls.AllowWeekday()) {
                ctx.log.Append(dateText + kWeekday + kCrLf);
                continue;
            }
            if (gStopRequested) {
                if (ctx.closeWindow) ctx.closeWindow();
                return false;
            }
            ctx.log.SetBar("");
            ctx.log.Append(dateText + kDownloading);
            ctx.log.ScrollLogToEnd();

            const int exchange = modLedrovo::gExchange;
            const std::string folder = exchange >= 0 && exchange < 5 ? modLedrovo::gDataFolder[exchange] : "";
            ArchiveSource src;
            switch (exchange) {
            case modLedrovo::kNSE: src = NseArchive(d, folder); break;
            case modLedrovo::kBSE: src = BseArchive(d, folder); break;
            case modLedrovo::kFO: src = FoArchive(d, folder); break;
            default: break;  // no exchange files to fetch: the transfer below fails the date
            }
            Step([&] { ctx.deleteUrlCacheEntry(); return true; });
            ctx.watchdog.Arm();
            const bool fetched =
                !src.address.empty() && Step([&] { return ctx.transfer.StartDownloading(src.address, src.localPath); });
            DateRun run(ctx);
            bool dateOk = false;
            if (!fetched) {
                run.Status(15, kError, true);
            } else if (exchange == modLedrovo::kNSE) {
                dateOk = run.Nse(d, folder, src);
            } else if (exchange == modLedrovo::kBSE) {
                dateOk = run.Bse(d, folder, src);
            } else {
                dateOk = run.Fo(d, folder, src);
            }
            allOk = allOk && dateOk;
            ctx.watchdog.Disarm();
        }
    }

    // A run the user stopped fetches nothing more, index quotes included.
    if (gStopRequested) {
        if (ctx.closeWindow) ctx.closeWindow();
        return false;
    }
    const bool indicesOk = Step([&] { return ctx.steps.DownloadIndices(ctx.controls.FromDate(), ctx.controls.ToDate()); });
    allOk = allOk && indicesOk;
    ctx.log.Append(std::string(kClosingLine) + kCrLf);
    ctx.log.ScrollLogToEnd();
    if (ctx.setStopCaption) ctx.setStopCaption("E&xit");
    if (modLedrovo::gAutoMode && ctx.stopClick) ctx.stopClick();
    return allOk;
}

}  // namespace ledrovo
