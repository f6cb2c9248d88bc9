#pragma once
// The download run: walks the date range, fetches each session's file, unpacks and converts it, then
// fetches the index quotes. It reads nothing but its request and tells what happens as events; the
// progress window, an unattended run's console, the log file and the ledger are observers of the
// same run, and the run never knows which.
#include <functional>
#include <optional>
#include <string>

#include "archive/ArchiveExtractor.h"
#include "base/Dates.h"
#include "base/Result.h"
#include "base/RunControl.h"
#include "base/RunEvents.h"
#include "base/WaitClock.h"
#include "calendar/TradingCalendar.h"
#include "download/DaySources.h"
#include "download/DownloadRequest.h"
#include "download/ExchangeLists.h"
#include "sources/SourceTable.h"
#include "transfer/FileTransfer.h"
#include "transfer/HttpTransfer.h"
#include "transfer/Pacing.h"

namespace ledrovo {

// Where a run tells what happens and what it may ask of its surroundings.
struct RunSinks {
    const RunEvents& events;
    ITransferProgress& progress;
    IWatchdog& watchdog;
    StopToken& stop;
    ArchivePasswords& passwords;  // asked when a protected archive is met
    std::function<Date()> today;  // a kept holiday list is asked for again when it grows old
    WaitClock clock = {};         // the waits for today's file (none: no wait)
};

// A transfer of the exchange's lists (holidays, daily reports, corporate actions): nothing is asked
// once Stop was pressed, and the watchdog limits each request.
class WatchedTransfer : public IFileTransfer {
public:
    WatchedTransfer(IFileTransfer& inner, IWatchdog& watchdog, const StopToken& stop)
        : m_inner(inner), m_watchdog(watchdog), m_stop(stop) {}
    FetchResult Fetch(const std::string& address, const std::string& file) override;
    void Abort() override { m_inner.Abort(); }

private:
    IFileTransfer& m_inner;
    IWatchdog& m_watchdog;
    const StopToken& m_stop;
};

// A date's file as the ledger keeps it, to be asked for again: has the exchange republished it?
struct KeptDayFile {
    Date date{};
    std::string address;
    Validators validators;  // what the server sent with it
    std::string csvSha256;  // of the CSV converted; empty when not known
};

// The work a run hands off: extraction, the converters, the index step and the calendar. The real
// ones work on the request's data folder; tests substitute their own.
class IRunSteps {
public:
    virtual ~IRunSteps() = default;
    virtual Result<> Extract(const std::string& archive, const std::string& folder) = 0;
    virtual Result<> ConvertNse(const std::string& dayFile, Date d, bool withOpenInterest) = 0;
    virtual Result<> ConvertBse(const std::string& dayFile, const std::string& importFile, Date d) = 0;
    virtual Result<> ConvertFo(const std::string& dayFile, Date d) = 0;
    // The day's file in the exchanges' common layout rewritten into the old layout that exchange's
    // converter reads; a failure when it is not that day's file of that exchange (unknown header,
    // other trade date, other segment): nothing is written then.
    virtual Result<> CommonToOldLayout(DayFileFormat format, const std::string& commonFile, const std::string& oldFile,
                                       Date d) = 0;
    // Why the day file's header cannot be read by its converter ("layout changed: no column X"); the
    // date ends with that reason, whatever other sources hold. Asked before any conversion.
    virtual Result<> CheckColumns(DayFileFormat /*format*/, SourceLayout /*layout*/, const std::string& /*file*/) {
        return Ok();
    }
    // ConvertFo for an F&O day file whose contracts already hold units: the common layout carries
    // each contract's lot, so no lot file is read.
    virtual Result<> ConvertFoUnits(const std::string& dayFile, Date d) = 0;
    // Index quotes for the range; a failure when something asked for failed.
    virtual Result<> DownloadIndices() = 0;
    // What d is to the exchange (the holiday list may be fetched here, once a year of dates).
    virtual DayStatus Classify(Date d) = 0;
    // What NSE's daily-reports list says of the day's file whose entry has fileKey: asked for a
    // daily-reports source, and for today's file when its first source does not have it.
    virtual Listing DailyReportsEntry(std::string_view /*fileKey*/, Date /*d*/) { return {}; }
    // The day's file was not published by the deadline: the index step leaves the day out too.
    virtual void Unpublished(Date /*d*/) {}
    // Keeps the corporate actions of the request's range in its data folder (adjusted history).
    virtual Result<> FetchCorporateActions() { return Ok(); }
    // Keeps the exchange's list of symbol changes fresh in its data folder (renames followed).
    virtual Result<> FetchSymbolChanges() { return Ok(); }
    // The file of the last session before d, when the ledger holds it completed: an unattended run
    // asks for it again.
    virtual std::optional<KeptDayFile> KeptFileBefore(Date /*d*/) { return std::nullopt; }
};

// The transfer of a run: its progress goes to the sinks, and it ends early when the stop token asks
// (Stop, or the watchdog). Its requests are paced, and its connection and cookies kept, for the run.
class RunTransfer : public IFileTransfer {
public:
    explicit RunTransfer(RunSinks& sinks);
    FetchResult Fetch(const std::string& address, const std::string& file) override {
        return m_http.Fetch(address, file);
    }
    ConditionalResult FetchIfChanged(const std::string& address, const std::string& file,
                                     const Validators& known) override {
        return m_http.FetchIfChanged(address, file, known);
    }
    void Abort() override { m_http.Abort(); }

private:
    TransferPacing m_pacing;
    HttpTransfer m_http;
};

// Runs to the end of the range (or a stop, which ends it before the next request and tells no
// closing line), with the real transfer and steps and the table of sources of the request's program
// folder (what the user's table changed, or why it was refused, told first). Only sessions are
// fetched, and Saturdays and Sundays when allowed. With the ledger, each equity day file converted
// leaves its closes there and is read for renames and, with adjusted history, for the exchange's
// previous close; an unattended run asks again for the file of the session before its range (one
// request) and converts it again when the exchange republished it with other data.
DownloadResult RunDownload(const DownloadRequest& request, RunSinks& sinks, Ledger* ledger = nullptr);

// The table of sources of a run: the program folder's, with the user's beside the data folders over
// it; what it says of the user's table (or why none could be read at all) told as notes. Empty when
// the program's own cannot be read.
SourceTable RunSources(const DownloadRequest& request, const RunEvents& events);

// The same with the transfer, the steps and the table of sources given. Each day file is asked of its
// section's sources in turn: a source that does not have it (404, a page, an empty or wrong file, a
// file of another date) or refuses the client sends the request to the next at once, and the date
// fails only when none has it. Today's file is asked of its first source; when that does not have it,
// the exchange's daily-reports list decides: a listed file is fetched from the listed address and then
// the other sources, an unlisted one is not published yet and nothing more is asked.
DownloadResult RunDownload(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer, IRunSteps& steps,
                           const SourceTable& sources);

}  // namespace ledrovo
