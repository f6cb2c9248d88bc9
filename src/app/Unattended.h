#pragma once
// An unattended run, as a scheduler starts it: the command line becomes a request, the run's log
// goes to the services' output line by line, message boxes go to standard error with their
// default answer, and no window toolkit and no form is started.
#include "amibroker/Export.h"
#include "app/CommandLine.h"
#include "base/Services.h"
#include "download/DownloadRequest.h"
#include "download/RunLog.h"
#include "settings/SettingsStore.h"

namespace ledrovo {

// The download an AUTO command line asks for: today's date of the named exchange with the
// settings' choices and the stored index selection.
DownloadRequest UnattendedDownloadRequest(const CommandLine& cl, const SettingsStore& settings, const Folders& folders,
                                          Date today);
// The export that follows it.
ExportRequest UnattendedExportRequest(const CommandLine& cl, const SettingsStore& settings, const Folders& folders,
                                      Date today);

// The whole unattended run: the first start's question and the probe of the charting program, the
// download (unless export only; nothing when today is no day to fetch), then the export (unless
// download only). The exit status: 0 when everything asked for succeeded, 1 otherwise.
int RunUnattended(const CommandLine& cl, const Services& services, int watchdogMs = kWatchdogIntervalMs);

}  // namespace ledrovo
