#pragma once
// A download run as a value: what is asked for, built once (by the main window from its controls
// when Download is pressed, or from the command line for an unattended run), and what came of it.
#include <chrono>
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/RunEvents.h"
#include "base/WaitClock.h"
#include "convert/ConvertIO.h"
#include "indices/IndexSelection.h"
#include "ledger/Ledger.h"

namespace ledrovo {

struct DownloadRequest {
    Exchange exchange = Exchange::NSE;
    std::string dataFolder;  // the exchange's data folder
    // The program's folder: its sources.ini says where each file is fetched (with the user's
    // sources.user.ini beside the data folders over it), read when the run begins.
    std::string programFolder;
    Date from{}, to{};  // both included
    // When not empty, the dates the run walks, in this order, in place of from..to (which then
    // span them): the missing sessions of a month, not the month.
    std::vector<Date> dates;
    bool allowWeekend = false;    // Saturdays and Sundays are fetched like other days
    int option = kEodAndIndices;  // what to fetch: a DownloadOption (not export only)
    bool refreshLotFile = false;  // F&O: fetch the lot file even when one is kept
    ConvertOptions convert;
    bool indexStep = true;    // the index step runs at all (IndexStepWanted)
    IndexSelection indices;   // the indices and their aliases, as chosen for this run
    bool unattended = false;  // started by a scheduler: nobody watches the log
    // Today's day file not published yet (404, a page, an empty reply, or the exchange's daily
    // reports do not list it): tried again every retryInterval until retryUntil, local time of today.
    // Unattended runs wait; earlier dates never do.
    bool waitForToday = false;
    std::chrono::seconds retryInterval = kDefaultRetryInterval;
    std::chrono::minutes retryUntil = kDefaultRetryUntil;
    bool adjustHistory = false;  // NSE: the corporate actions of the range are kept for the export
    bool followRenames = false;  // NSE: the exchange's symbol changes are followed
    bool operator==(const DownloadRequest&) const = default;
};

// The dates a run walks: the request's list when it has one, else every day from..to.
inline std::vector<Date> RequestedDates(const DownloadRequest& request) {
    if (!request.dates.empty()) return request.dates;
    std::vector<Date> all;
    for (Date d = request.from; d <= request.to; d += std::chrono::days{1}) all.push_back(d);
    return all;
}

struct DateResult {
    Date date{};
    DateOutcome outcome = DateOutcome::Completed;  // completed, failed, holiday, weekend or not published
    std::string reason;                            // why a date failed
    DateFailure failure = DateFailure::None;
    bool operator==(const DateResult&) const = default;
};

enum class IndexOutcome {
    NotRun,     // end-of-day files only, or no index selected
    Completed,  // every index file read and every ticked index written
    Failed,     // a file could not be had, or an index was in none of them
};

struct DownloadResult {
    std::vector<DateResult> dates;  // in the order of the range, up to a stop
    IndexOutcome indices = IndexOutcome::NotRun;
    bool actionsMissing = false;    // the corporate actions asked for could not be had
    bool stopped = false;           // the user stopped the run; it fetched nothing more
    std::vector<Date> republished;  // dates before the range converted again with other quotes

    // Everything asked for succeeded (weekends and holidays are no failure).
    bool Succeeded() const {
        if (stopped || indices == IndexOutcome::Failed || actionsMissing) return false;
        for (const auto& d : dates)
            if (d.outcome == DateOutcome::Failed || d.outcome == DateOutcome::NotPublished) return false;
        return true;
    }
    // Today's day file was not published by the deadline, and nothing else failed: the file is late,
    // nothing is broken.
    bool Late() const {
        if (stopped || indices == IndexOutcome::Failed || actionsMissing) return false;
        bool late = false;
        for (const auto& d : dates) {
            if (d.outcome == DateOutcome::Failed) return false;
            late = late || d.outcome == DateOutcome::NotPublished;
        }
        return late;
    }
};

}  // namespace ledrovo
