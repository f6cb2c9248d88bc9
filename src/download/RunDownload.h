#pragma once
// The download run: walks the date range, fetches each date's archive, unpacks and converts it,
// then fetches the index quotes, logging one line per date.
#include <functional>
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/MainControls.h"
#include "base/RunInterfaces.h"
#include "base/RunState.h"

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
    // The day's file in the exchanges' common layout rewritten into the old layout that exchange's
    // converter reads; false when it is not that day's file of that exchange (unknown header, other
    // trade date, other segment): nothing is written then.
    virtual bool CommonToOldLayout(int exchange, const std::string& commonFile, const std::string& oldFile, Date d) = 0;
    // FilterData1 for an F&O day file whose contracts already hold units: the common layout carries
    // each contract's lot, so no lot file is read.
    virtual bool FilterFoUnits(const std::string& csv, Date d) = 0;
    // Index quotes for the range; true when nothing asked for failed.
    virtual bool DownloadIndices(Date from, Date to) = 0;
    // A weekday the exchange lists as a trading holiday: it has no file to fetch.
    virtual bool IsHoliday(Date d) = 0;
};

struct RunContext {
    RunState& run;
    IFileTransfer& transfer;
    IProgressLog& log;
    IWatchdog& watchdog;
    const IMainControls& controls;
    IRunSteps& steps;
    std::function<void()> closeWindow;                       // the stop test closes the window
    std::function<void(const std::string&)> setStopCaption;  // cmdStopDownload's caption
    std::function<void()> stopClick;                         // cmdStopDownload's Click (automatic mode)
};

// Texts of the log.
inline constexpr char kDownloading[] = "....Downloading";  // 15 with nothing after it
inline constexpr char kExtracted[] = "....Extracted";      // first interim status, 13
inline constexpr char kConverting[] = "....Convert";       // second interim status, 11
inline constexpr char kCompleted[] = "....Completed";
inline constexpr char kError[] = "....Error!";
inline constexpr char kWeekday[] = ".....Weekday";
inline constexpr char kHoliday[] = "....Holiday";
inline constexpr char kClosingLine[] = "*** Use Export2AmiBroker Option to Export Downloaded Data";

// Where an exchange's daily file comes from. Each exchange has one table of these, by date: the last
// entry whose first date is not after D gives D's file, so a change of address is one line there.
enum class SourceKind { Zip, PlainCsv };
enum class SourceLayout { Old, Common };
struct DaySource {
    Date from;              // first date the entry applies to
    const char* address;    // date forms in braces, e.g. {yyyymmdd}; {MMM} in capitals gives JUL
    const char* localName;  // name in the data folder, same date forms
    SourceKind kind;
    SourceLayout layout;
};
// First date of the exchanges' common layout (8 July 2024).
Date CommonLayoutFrom();
// The table of exchange (kNSE, kBSE, kFO); empty for the others.
const std::vector<DaySource>& DaySources(int exchange);

// Address and local path of one date's file, with its kind and layout.
struct ArchiveSource {
    std::string address;
    std::string localPath;
    SourceKind kind = SourceKind::Zip;
    SourceLayout layout = SourceLayout::Old;
};
// Empty address when the exchange has no file for the date.
ArchiveSource DaySourceFor(int exchange, Date d, const std::string& dataFolder);
ArchiveSource NseArchive(Date d, const std::string& dataFolder);
ArchiveSource BseArchive(Date d, const std::string& dataFolder);
ArchiveSource FoArchive(Date d, const std::string& dataFolder);
std::string OpenInterestAddress(Date d);
std::string LotFileAddress();

// The path under which a case-insensitive file system would find path: the exact one when it
// exists, otherwise a file in the same folder whose name differs only in letter case.
std::string FindFileNoCase(const std::string& path);

// Runs to the end of the range (or the stop test; a stop during the index step ends the run after
// it, without the closing line). Returns false when a date, or the index download, failed, or the
// run was stopped; weekend dates and listed holidays are no failure.
bool RunDownload(RunContext& ctx);

}  // namespace ledrovo
