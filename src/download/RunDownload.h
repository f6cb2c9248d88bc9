#pragma once
// The download run: walks the date range, fetches each date's archive, unpacks and converts it,
// then fetches the index quotes, logging one line per date.
#include <functional>
#include <string>

#include "app/Dates.h"
#include "app/MainControls.h"
#include "download/RunInterfaces.h"

namespace ledrovo {

// The work a run hands off: extraction, the converters and the index download. The real ones
// are wired by the progress window; tests substitute their own.
class IRunSteps {
public:
    virtual ~IRunSteps() = default;
    virtual bool Extract(const std::string& archive, const std::string& folder) = 0;
    virtual bool FilterData(const std::string& dayFile, Date d, bool oiFlag) = 0;
    virtual bool FilterBSEData(const std::string& csv, const std::string& importFile, Date d) = 0;
    virtual bool FilterData1(const std::string& csv, Date d) = 0;
    // Index quotes for the range; true when nothing asked for failed.
    virtual bool DownloadIndices(Date from, Date to) = 0;
};

struct RunContext {
    IFileTransfer& transfer;
    IProgressLog& log;
    IWatchdog& watchdog;
    const IMainControls& controls;
    IRunSteps& steps;
    std::function<void()> closeWindow;                           // the stop test closes the window
    std::function<void(const std::string&)> setStopCaption;      // cmdStopDownload's caption
    std::function<void()> stopClick;                             // cmdStopDownload's Click (automatic mode)
    std::function<void()> deleteUrlCacheEntry = [] {};           // no cache on this platform
};

// Texts of the log.
inline constexpr char kDownloading[] = "....Downloading";   // 15 with nothing after it
inline constexpr char kExtracted[] = "....Extracted";       // first interim status, 13
inline constexpr char kConverting[] = "....Convert";        // second interim status, 11
inline constexpr char kCompleted[] = "....Completed";
inline constexpr char kError[] = "....Error!";
inline constexpr char kWeekday[] = ".....Weekday";
inline constexpr char kClosingLine[] = "*** Use Export2AmiBroker Option to Export Downloaded Data";

// Archive addresses and local paths of one date.
struct ArchiveSource {
    std::string address;
    std::string localPath;
};
ArchiveSource NseArchive(Date d, const std::string& dataFolder);
ArchiveSource BseArchive(Date d, const std::string& dataFolder);
ArchiveSource FoArchive(Date d, const std::string& dataFolder);
std::string OpenInterestAddress(Date d);
std::string LotFileAddress();

// The path under which a case-insensitive file system would find path: the exact one when it
// exists, otherwise a file in the same folder whose name differs only in letter case.
std::string FindFileNoCase(const std::string& path);

// Runs to the end of the range (or the stop test). Returns false when a date, or the index
// download, failed; weekend dates are no failure.
bool RunDownload(RunContext& ctx);

}  // namespace ledrovo
