#pragma once
// The download run: walks the date range, fetches each date's file, unpacks and converts it, then
// fetches the index quotes, logging one line per date. It reads nothing but its request and
// reports through its sinks; the progress window and an unattended run's console are two sets of
// sinks of the same run.
#include <functional>
#include <string>

#include "archive/ArchiveExtractor.h"
#include "base/Dates.h"
#include "base/RunSinks.h"
#include "base/WaitClock.h"
#include "download/DaySources.h"
#include "download/DownloadRequest.h"
#include "transfer/FileTransfer.h"
#include "transfer/HttpTransfer.h"
#include "transfer/Pacing.h"

namespace ledrovo {

// Where a run reports and what it may ask of its surroundings.
struct RunSinks {
    IRunLog& log;
    ITransferProgress& progress;
    IWatchdog& watchdog;
    StopToken& stop;
    ArchivePasswords& passwords;  // asked when a protected archive is met
    std::function<Date()> today;  // a kept holiday list is asked for again when it grows old
    ILedger* ledger = nullptr;    // what came of each date is recorded here, when there is one
    WaitClock clock = {};         // the waits for today's file (none: no wait)
};

// What a step of a date came to: done, or why not.
struct StepResult {
    bool ok = true;
    std::string reason;
    StepResult(bool done = true) : ok(done) {}  // a plain answer; a failure without a reason
    StepResult(bool done, std::string why) : ok(done), reason(std::move(why)) {}
};

// The work a run hands off: extraction, the converters, the index step and the calendar. The real
// ones work on the request's data folder; tests substitute their own.
class IRunSteps {
public:
    virtual ~IRunSteps() = default;
    virtual StepResult Extract(const std::string& archive, const std::string& folder) = 0;
    virtual StepResult ConvertNse(const std::string& dayFile, Date d, bool withOpenInterest) = 0;
    virtual StepResult ConvertBse(const std::string& dayFile, const std::string& importFile, Date d) = 0;
    virtual StepResult ConvertFo(const std::string& dayFile, Date d) = 0;
    // The day's file in the exchanges' common layout rewritten into the old layout that exchange's
    // converter reads; a failure when it is not that day's file of that exchange (unknown header,
    // other trade date, other segment): nothing is written then.
    virtual StepResult CommonToOldLayout(DayFileFormat format, const std::string& commonFile,
                                         const std::string& oldFile, Date d) = 0;
    // ConvertFo for an F&O day file whose contracts already hold units: the common layout carries
    // each contract's lot, so no lot file is read.
    virtual StepResult ConvertFoUnits(const std::string& dayFile, Date d) = 0;
    // Index quotes for the range; true when nothing asked for failed.
    virtual bool DownloadIndices() = 0;
    // A weekday the exchange lists as a trading holiday: it has no file to fetch.
    virtual bool IsHoliday(Date d) = 0;
    // Whether the exchange trades today although it is a Saturday or Sunday (its daily reports
    // show a session today); asked for today alone, in unattended runs.
    virtual bool TradesToday(Date /*today*/) { return false; }
    // Why today's day file is not to be asked for yet (the exchange's daily reports do not list it);
    // empty when it is to be fetched. Asked before each try of a run that waits for today's file.
    virtual std::string NotYetListed(Date /*today*/) { return {}; }
    // The day's file was not published by the deadline: the index step leaves the day out too.
    virtual void Unpublished(Date /*d*/) {}
    // Keeps the corporate actions of the request's range in its data folder (adjusted history).
    virtual StepResult FetchCorporateActions() { return true; }
};

// The transfer of a run: its progress goes to the sinks, and it ends early when the stop token asks
// (Stop, or the watchdog). Its requests are paced, and its connection and cookies kept, for the run.
class RunTransfer : public IFileTransfer {
public:
    explicit RunTransfer(RunSinks& sinks);
    bool Fetch(const std::string& address, const std::string& file) override { return m_http.Fetch(address, file); }
    void Abort() override { m_http.Abort(); }
    TransferFailure LastFailure() const override { return m_http.LastFailure(); }

private:
    TransferPacing m_pacing;
    HttpTransfer m_http;
};

// Texts of the log.
inline constexpr char kDownloading[] = "....Downloading";  // 15 with nothing after it
inline constexpr char kExtracted[] = "....Extracted";      // first interim status, 13
inline constexpr char kConverting[] = "....Convert";       // second interim status, 11
inline constexpr char kCompleted[] = "....Completed";
inline constexpr char kError[] = "....Error!";  // and the reason after a blank
inline constexpr char kWeekday[] = ".....Weekday";
inline constexpr char kHoliday[] = "....Holiday";
inline constexpr char kWaiting[] = "....Waiting: ";  // the reason, then ", next try at HH:MM"
inline constexpr char kClosingLine[] = "*** Use Export2AmiBroker Option to Export Downloaded Data";

// Runs to the end of the range (or a stop, which ends it before the next request and skips the
// closing line), with the real transfer and steps. Saturdays and Sundays are fetched only when
// allowed or when a session was announced for them; what came of each date goes to the ledger.
DownloadResult RunDownload(const DownloadRequest& request, RunSinks& sinks);

// The same with the transfer and the steps given.
DownloadResult RunDownload(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer, IRunSteps& steps);

}  // namespace ledrovo
