#pragma once
// A date's day file from the sources of its section, in turn: each reply fetched (a JSON reply that
// names the file followed once), unpacked, its header checked and, in the common layout, rewritten
// into the old layout, until one source gives that day's file. A source that does not have it (404, a
// page, an empty or wrong file, a file of another date) or refuses the client sends the request to the
// next at once; a changed layout ends the asking, whatever other sources hold. Today's file is asked of
// its first source; when that does not have it, the exchange's daily-reports list decides: listed, the
// listed address and then the other sources are asked; not listed, the file is not published yet and
// nothing more is asked on this try. A run and a check of the sources judge replies by this one code.
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/Result.h"
#include "base/RunEvents.h"
#include "download/DaySources.h"
#include "download/RunDownload.h"
#include "sources/SourceTable.h"
#include "transfer/FetchFirst.h"

namespace ledrovo {

// Runs one step of a date on its own: an exception in it fails the step, never the run.
template <class F>
Result<> Step(F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

bool Exists(const std::string& path);
// Removes a file the date no longer needs; a failure to remove fails nothing.
void Discard(const std::string& path);

// How a date ends for a failure of its transfer: not published (404, 410), refused (401, 403),
// unreachable, stopped, or broken.
DateFailure FailureOf(const TransferFailure& failure);

// What the ledger keeps of a file fetched for a date, and the source that served it.
FetchedFile Fingerprinted(const std::string& address, const std::string& file, const std::string& source);

// What one source did with the day's file.
struct SourceTry {
    bool served = false;
    bool last = false;  // no other source is asked after it (Stop, a changed layout, nowhere to write)
    Miss miss;          // why it gave no file
    DateFailure failure = DateFailure::None;
};

// The day's file, served: its CSV unpacked and checked (the common layout's rewritten to the day file).
struct ServedDayFile {
    FetchedFile fetched;  // the reply as it came, and its source
    std::string after;    // what the sources asked before it said; empty when the first served it
    std::string member;   // the CSV the converter reads (the old NSE layout's copied to the day file)
    // Asked for again: the server or the CSV says it is the file converted before; nothing of it is
    // left in place.
    bool unchanged = false;
};

class DayFileFetch {
public:
    // Asked before the reply is unpacked: a failure ends the asking with its reason (the old F&O
    // layout has no volume without its lot file).
    using BeforeUnpacking = std::function<Result<>()>;

    // kept: the date's file is asked for again, as the ledger keeps it (with the validators its address
    // gave, and the SHA-256 of its CSV); its stages are not told.
    DayFileFetch(const DownloadRequest& request, RunSinks& sinks, IFileTransfer& transfer, IRunSteps& steps, Date d,
                 const DayFile& file, BeforeUnpacking beforeUnpacking = {}, const KeptDayFile* kept = nullptr);

    // From sources in turn, as above. Fails with the first source's reason and then what each other
    // one said ("HTTP 404; nse-equity 2: HTTP 404"), as the first one's failure; with the last word of
    // a source that ends the asking; or, for today's file not in the daily reports, "not in the
    // exchange's daily reports yet" (not published).
    Result<ServedDayFile, std::pair<std::string, DateFailure>> Fetch(const std::vector<Source>& sources);

    // One source alone, as a check of the sources asks it (a daily-reports source through the list).
    // Served leaves the checked CSV (or day file) in place.
    SourceTry TryOne(const Source& source, std::string* address = nullptr);
    const ServedDayFile& Served() const { return m_served; }

private:
    SourceTry Try(const Source& source, std::string address, const std::vector<Miss>& before);
    Result<> Judge();
    std::string Member();
    const Listing& Listed(const std::string& fileKey);
    bool Check(const Result<>& r, const std::string& fallback);

    const DownloadRequest& m_request;
    RunSinks& m_sinks;
    IFileTransfer& m_transfer;
    IRunSteps& m_steps;
    Date m_date;
    const DayFile& m_file;
    BeforeUnpacking m_beforeUnpacking;
    const KeptDayFile* m_kept;
    std::string m_csvSha256;  // of the reply's CSV, as unpacked
    std::string m_reason;
    bool m_last = false;  // the reply's failure ends the asking
    std::map<std::string, Listing, std::less<>> m_listings;
    ServedDayFile m_served;
};

}  // namespace ledrovo
