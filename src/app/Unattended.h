#pragma once
// An unattended run, as a scheduler starts it: the command line becomes a request, the run's log
// goes to the services' output line by line, message boxes go to standard error with their
// default answer, and no window toolkit and no form is started. A run of day files catches up the
// sessions missed since the last one the ledger holds as completed.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "services/Services.h"
#include "download/DownloadRequest.h"
#include "download/Watchdog.h"
#include "export/Export.h"
#include "settings/SettingsStore.h"

namespace ledrovo {

// How far back a run catches up missed sessions.
inline constexpr std::chrono::years kCatchUpSpan{1};

// The exit statuses of an unattended run (2 is a command that does not run at all).
inline constexpr int kExitDone = 0;    // everything asked for succeeded
inline constexpr int kExitFailed = 1;  // something failed: a date, the index step or the export
inline constexpr int kExitLate = 3;    // nothing failed but today's day file, not published by RetryUntil

// The dates an unattended run covers: from the day after the last completed date (at most
// kCatchUpSpan back: the same day a year before) to today; today alone when none was completed,
// today's is, or todayOnly. The days after the last completed date that lie further back are left
// out, and named.
struct CatchUp {
    Date from{}, to{};
    std::optional<std::pair<Date, Date>> leftOut;  // first and last day not covered
    bool operator==(const CatchUp&) const = default;
};
CatchUp CatchUpRange(std::optional<Date> lastCompleted, Date today, bool todayOnly);

// The download an AUTO command line asks for, over from..to, with the settings' choices and the
// stored index selection; today's day file is waited for as the settings RetryInterval and
// RetryUntil say. notes: a line for the log about each of those settings that could not be read.
struct UnattendedDownload {
    DownloadRequest request;
    std::vector<std::string> notes;
};
UnattendedDownload UnattendedDownloadRequest(const CommandLine& cl, const SettingsStore& settings,
                                             const Folders& folders, Date from, Date to);
// The export that follows it, over the same dates.
ExportRequest UnattendedExportRequest(const CommandLine& cl, const SettingsStore& settings, const Folders& folders,
                                      Date from, Date to);

// The whole unattended run: the first start's question and the probe of the charting program, the
// download (unless export only) and the export (unless download only). The exit status: kExitDone,
// kExitLate or kExitFailed.
int RunUnattended(const CommandLine& cl, const Services& services, int watchdogMs = kWatchdogIntervalMs);

}  // namespace ledrovo
