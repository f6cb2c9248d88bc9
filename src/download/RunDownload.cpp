#include "download/RunDownload.h"

#include <filesystem>

#include "base/Exchanges.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "convert/FileNames.h"
#include "convert/FoConvert.h"
#include "convert/NseConvert.h"
#include "platform/System.h"

namespace ledrovo {
namespace fs = std::filesystem;

namespace {
// Fixed texts of the old archives' local files, which their processing relies on.
constexpr char kFoPrefix[] = "fo";
constexpr char kArchiveEnding[] = "bhav.csv.zip";
constexpr char kBseFilePrefix[] = "eq";
constexpr char kBseFileEnding[] = "_csv.zip";
constexpr char kZipEnding[] = ".zip";
constexpr char kOiBase[] = "https://nsearchives.nseindia.com/archives/equities/mto/MTO_";
constexpr char kOiEnding[] = ".DAT";
constexpr char kLotAddress[] = "https://nsearchives.nseindia.com/content/fo/fo_mktlots.csv";
// The lot-file reply lands here first; only a lot file replaces the one in use.
constexpr char kLotReplyEnding[] = ".new";

constexpr Date kEver = Date::min();
const Date kCommonFrom = MakeDate(2024, 7, 8);

// The exchanges' daily files by date.
const std::vector<DaySource> kNseSources = {
    {kEver, "https://nsearchives.nseindia.com/content/historical/EQUITIES/{yyyy}/{MMM}/cm{ddMMMyyyy}bhav.csv.zip",
     "cm{ddMMMyyyy}bhav.csv.zip", SourceKind::Zip, SourceLayout::Old},
    {kCommonFrom, "https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_{yyyymmdd}_F_0000.csv.zip",
     "BhavCopy_NSE_CM_0_0_0_{yyyymmdd}_F_0000.csv.zip", SourceKind::Zip, SourceLayout::Common},
};
const std::vector<DaySource> kBseSources = {
    {kEver, "https://www.bseindia.com/download/BhavCopy/Equity/EQ{ddmmyy}_CSV.ZIP", "eq{ddmmyy}_csv.zip",
     SourceKind::Zip, SourceLayout::Old},
    {kCommonFrom, "https://www.bseindia.com/download/BhavCopy/Equity/BhavCopy_BSE_CM_0_0_0_{yyyymmdd}_F_0000.CSV",
     "BhavCopy_BSE_CM_0_0_0_{yyyymmdd}_F_0000.CSV", SourceKind::PlainCsv, SourceLayout::Common},
};
const std::vector<DaySource> kFoSources = {
    {kEver, "https://nsearchives.nseindia.com/content/historical/DERIVATIVES/{yyyy}/{MMM}/fo{ddMMMyyyy}bhav.csv.zip",
     "fo{ddMMMyyyy}bhav.csv.zip", SourceKind::Zip, SourceLayout::Old},
    {kCommonFrom, "https://nsearchives.nseindia.com/content/fo/BhavCopy_NSE_FO_0_0_0_{yyyymmdd}_F_0000.csv.zip",
     "BhavCopy_NSE_FO_0_0_0_{yyyymmdd}_F_0000.csv.zip", SourceKind::Zip, SourceLayout::Common},
};

// Every {pattern} replaced by d in that pattern; "MMM" written in capitals asks for a capital month.
std::string Expand(const std::string& text, Date d) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
        if (close == std::string::npos) {
            out += text[i];
            continue;
        }
        const std::string pattern = text.substr(i + 1, close - i - 1);
        out += FormatDate(d, pattern, pattern.find("MMM") != std::string::npos);
        i = close;
    }
    return out;
}

const std::string kSep(1, fs::path::preferred_separator);
const std::string kCrLf = "\r\n";

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(PathOf(path), ec);
}

void Remove(const std::string& path) { DeleteIfExists(path); }

// Runs one step on its own: an exception in it fails the step, never the run.
template <class F>
bool Step(F&& f) {
    try {
        return f();
    } catch (...) {
        return false;
    }
}

// A path without its ending (".zip"): the name of the one member the exchanges' archives hold.
std::string WithoutEnding(const std::string& path, std::string_view ending) {
    return path.size() >= ending.size() ? path.substr(0, path.size() - ending.size()) : path;
}

class DateRun {
public:
    explicit DateRun(RunContext& ctx) : m_ctx(ctx) {}

    // Replaces the date's status at the end of the log ("....Downloading" at first, later the last
    // status written and its line break) with text and a line break.
    void Status(const std::string& text, bool scroll) {
        m_ctx.log.Cut(m_statusLength);
        m_ctx.log.Append(text + kCrLf);
        m_statusLength = text.size() + kCrLf.size();
        if (scroll) m_ctx.log.ScrollLogToEnd();
    }

    // The date's open-interest file beside its day file. A reply that is no delivery file counts as
    // not fetched and is not kept.
    bool FetchOpenInterest(Date d, const std::string& dayFile) {
        const std::string oiFile = OpenInterestPathFromDayFile(dayFile);
        const bool fetched = Step([&] {
            return m_ctx.transfer.StartDownloading(OpenInterestAddress(d), oiFile) && IsOpenInterestFile(oiFile);
        });
        if (!fetched)
            Step([&] {
                if (Exists(oiFile)) Remove(oiFile);
                return true;
            });
        return fetched;
    }

    // A failed NSE date leaves neither its day file nor its open-interest file behind.
    void DiscardNseDate(const std::string& dayFile) {
        for (const std::string& file : {dayFile, OpenInterestPathFromDayFile(dayFile)})
            Step([&] {
                if (Exists(file)) Remove(file);
                return true;
            });
    }

    bool Nse(Date d, const std::string& folder, const ArchiveSource& src) {
        Status(kExtracted, false);
        bool ok = Step([&] { return m_ctx.steps.Extract(src.localPath, folder); });
        Step([&] {
            Remove(src.localPath);
            return true;
        });
        const std::string csv = FindFileNoCase(WithoutEnding(src.localPath, kZipEnding));
        const std::string dayFile = DayFilePath(folder, d);
        ok = ok && Step([&] {
                 fs::copy_file(PathOf(csv), PathOf(dayFile), fs::copy_options::overwrite_existing);
                 return true;
             });
        Step([&] {
            if (Exists(csv)) Remove(csv);
            return true;
        });
        Status(kConverting, false);
        // A date whose archive did not unpack asks for nothing more and keeps its earlier import file.
        if (ok) {
            const bool oiFlag = FetchOpenInterest(d, dayFile);
            ok = Step([&] { return m_ctx.steps.FilterData(dayFile, d, oiFlag); });
        }
        if (!ok) DiscardNseDate(dayFile);
        Status(ok ? kCompleted : kError, true);
        return ok;
    }

    bool Bse(Date d, const std::string& folder, const ArchiveSource& src) {
        Status(kConverting, false);
        const std::string ddmmyy = FormatDate(d, "ddmmyy");
        bool ok =
            Step([&] { return m_ctx.steps.Extract(folder + kSep + kBseFilePrefix + ddmmyy + kBseFileEnding, folder); });
        const std::string csv = FindFileNoCase(folder + kSep + kBseFilePrefix + ddmmyy + ".csv");
        const std::string importFile = ImportFilePath(folder, d);
        ok = ok && Step([&] { return m_ctx.steps.FilterBSEData(csv, importFile, d); });
        Status(ok ? kCompleted : kError, true);
        Step([&] {
            if (Exists(src.localPath)) Remove(src.localPath);
            return true;
        });
        return ok;
    }

    // The lot file replaced only by a reply that is one; any other reply is not kept.
    void FetchLotFile(const std::string& lotAddress, const std::string& lotFile) {
        const std::string reply = lotFile + kLotReplyEnding;
        const bool isLotFile =
            Step([&] { return m_ctx.transfer.StartDownloading(lotAddress, reply) && IsLotFile(reply); });
        Step([&] {
            std::error_code ec;
            if (isLotFile) platform::RenameOver(PathOf(reply), PathOf(lotFile), ec);
            return true;
        });
        Step([&] {
            if (Exists(reply)) Remove(reply);
            return true;
        });
    }

    bool Fo(Date d, const std::string& folder, const ArchiveSource& src) {
        const std::string lotAddress = LotFileAddress();
        const std::string lotFile = LotFilePath(folder);
        Step([&] {
            if (m_ctx.controls.Contract() || !Exists(lotFile)) FetchLotFile(lotAddress, lotFile);
            return true;
        });
        Status(kConverting, false);
        // Without a lot file no volume can be had: the date fails unconverted.
        bool ok = Exists(lotFile) && Step([&] {
                      return m_ctx.steps.Extract(
                          folder + kSep + kFoPrefix + FormatDate(d, "ddmmmyyyy", true) + kArchiveEnding, folder);
                  });
        Step([&] {
            if (Exists(src.localPath)) Remove(src.localPath);
            return true;
        });
        const std::string csv = FindFileNoCase(WithoutEnding(src.localPath, kZipEnding));
        ok = ok && Step([&] { return m_ctx.steps.FilterData1(csv, d); });
        Status(ok ? kCompleted : kError, false);
        return ok;
    }

    // A date of the exchanges' common layout: the file is checked and rewritten into the old layout
    // first, so a reply that is not the day's file ends as an error with the import files untouched.
    bool Common(int exchange, Date d, const std::string& folder, const ArchiveSource& src) {
        const bool nse = exchange == kNSE;
        Status(nse ? kExtracted : kConverting, false);
        std::string commonFile = src.localPath;
        bool ok = true;
        if (src.kind == SourceKind::Zip) {
            ok = Step([&] { return m_ctx.steps.Extract(src.localPath, folder); });
            Step([&] {
                Remove(src.localPath);
                return true;
            });
            commonFile = FindFileNoCase(WithoutEnding(src.localPath, kZipEnding));
        }
        std::string oldFile;
        if (nse)
            oldFile = DayFilePath(folder, d);
        else if (exchange == kBSE)
            oldFile = folder + kSep + kBseFilePrefix + FormatDate(d, "ddmmyy") + ".csv";
        else
            oldFile = folder + kSep + kFoPrefix + FormatDate(d, "ddmmmyyyy", true) + "bhav.csv";
        ok = ok && Step([&] { return m_ctx.steps.CommonToOldLayout(exchange, commonFile, oldFile, d); });
        Step([&] {
            if (Exists(commonFile)) Remove(commonFile);
            return true;
        });
        if (nse) {
            Status(kConverting, false);
            if (ok) {
                const bool oiFlag = FetchOpenInterest(d, oldFile);
                ok = Step([&] { return m_ctx.steps.FilterData(oldFile, d, oiFlag); });
            }
            if (!ok) DiscardNseDate(oldFile);
        } else if (exchange == kBSE) {
            ok = ok && Step([&] { return m_ctx.steps.FilterBSEData(oldFile, ImportFilePath(folder, d), d); });
        } else {
            ok = ok && Step([&] { return m_ctx.steps.FilterFoUnits(oldFile, d); });
        }
        Status(ok ? kCompleted : kError, exchange != kFO);
        return ok;
    }

private:
    RunContext& m_ctx;
    size_t m_statusLength = sizeof kDownloading - 1;
};
}  // namespace

Date CommonLayoutFrom() {
    return kCommonFrom;
}

const std::vector<DaySource>& DaySources(int exchange) {
    static const std::vector<DaySource> kNone;
    switch (exchange) {
        case kNSE:
            return kNseSources;
        case kBSE:
            return kBseSources;
        case kFO:
            return kFoSources;
        default:
            return kNone;
    }
}

ArchiveSource DaySourceFor(int exchange, Date d, const std::string& dataFolder) {
    const DaySource* chosen = nullptr;
    for (const auto& s : DaySources(exchange))
        if (s.from <= d) chosen = &s;
    if (!chosen) return {};
    return {Expand(chosen->address, d), dataFolder + kSep + Expand(chosen->localName, d), chosen->kind, chosen->layout};
}

ArchiveSource NseArchive(Date d, const std::string& dataFolder) {
    return DaySourceFor(kNSE, d, dataFolder);
}
ArchiveSource BseArchive(Date d, const std::string& dataFolder) {
    return DaySourceFor(kBSE, d, dataFolder);
}
ArchiveSource FoArchive(Date d, const std::string& dataFolder) {
    return DaySourceFor(kFO, d, dataFolder);
}

std::string OpenInterestAddress(Date d) {
    return kOiBase + FormatDate(d, "ddmmyyyy") + kOiEnding;
}

std::string LotFileAddress() {
    return kLotAddress;
}

std::string FindFileNoCase(const std::string& path) {
    std::error_code ec;
    const fs::path p = PathOf(path);
    if (fs::exists(p, ec)) return path;
    const std::string wanted = Lower(TextOf(p.filename()));
    for (fs::directory_iterator it(p.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (Lower(TextOf(it->path().filename())) == wanted) return TextOf(it->path());
    return path;
}

bool RunDownload(RunContext& ctx) {
    // Stop pressed: the window closes and the run ends.
    auto StopTest = [&ctx] {
        if (!ctx.run.gStopRequested) return false;
        if (ctx.closeWindow) ctx.closeWindow();
        return true;
    };
    bool allOk = true;
    ctx.log.Cut(ctx.log.Text().size());

    if (ctx.controls.DownloadOption() != kIndicesOnly) {
        const Date last = ctx.controls.ToDate();
        for (Date d = ctx.controls.FromDate(); d <= last; d += std::chrono::days{1}) {
            const std::string dateText = FormatDate(d, "dd-mm-yyyy");
            const int wd = WeekdayNumber(d);
            const bool weekend = wd == 7 || wd == 1;
            if (weekend && !ctx.controls.AllowWeekday()) {
                ctx.log.Append(dateText + kWeekday + kCrLf);
                continue;
            }
            if (StopTest()) return false;
            // The holiday list may be asked for here, the first time a date of its year needs it; Stop
            // pressed meanwhile ends the run as at the stop test.
            const bool holiday = !weekend && Step([&] { return ctx.steps.IsHoliday(d); });
            if (StopTest()) return false;
            if (holiday) {
                ctx.log.Append(dateText + kHoliday + kCrLf);
                ctx.log.ScrollLogToEnd();
                continue;
            }
            ctx.log.SetBar("");
            ctx.log.Append(dateText + kDownloading);
            ctx.log.ScrollLogToEnd();

            const int exchange = ctx.run.gExchange;
            const std::string folder = IsExchange(exchange) ? ctx.run.gDataFolder[static_cast<size_t>(exchange)] : "";
            // No file to fetch for other exchanges: the transfer below fails the date.
            const ArchiveSource src = DaySourceFor(exchange, d, folder);
            platform::DeleteUrlCacheEntry(src.address);
            ctx.watchdog.Arm();
            const bool fetched =
                !src.address.empty() && Step([&] { return ctx.transfer.StartDownloading(src.address, src.localPath); });
            DateRun date(ctx);
            bool dateOk = false;
            if (!fetched) {
                date.Status(kError, true);
            } else if (src.layout == SourceLayout::Common) {
                dateOk = date.Common(exchange, d, folder, src);
            } else if (exchange == kNSE) {
                dateOk = date.Nse(d, folder, src);
            } else if (exchange == kBSE) {
                dateOk = date.Bse(d, folder, src);
            } else {
                dateOk = date.Fo(d, folder, src);
            }
            allOk = allOk && dateOk;
            ctx.watchdog.Disarm();
        }
    }

    // A run the user stopped fetches nothing more, index quotes included.
    if (StopTest()) return false;
    const bool indicesOk =
        Step([&] { return ctx.steps.DownloadIndices(ctx.controls.FromDate(), ctx.controls.ToDate()); });
    allOk = allOk && indicesOk;
    // Stop pressed during the index step ends the run there, as at a date's stop test.
    if (StopTest()) return false;
    ctx.log.Append(std::string(kClosingLine) + kCrLf);
    ctx.log.ScrollLogToEnd();
    if (ctx.setStopCaption) ctx.setStopCaption("E&xit");
    if (ctx.run.gAutoMode && ctx.stopClick) ctx.stopClick();
    return allOk;
}

}  // namespace ledrovo
