#pragma once
// A check of the table of sources: every source of every kind of file an exchange uses asked once,
// politely paced, each for the last session its layout covers, its reply judged exactly as a run
// judges it (a page with status 200 is no file). Nothing is kept or imported: the replies go to a
// scratch folder that is removed.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "sources/SourceTable.h"
#include "transfer/FileTransfer.h"

namespace ledrovo {

// What one source answered.
struct SourceAnswer {
    std::string source;   // "nse-equity 2", "nse-equity-common 1 user"
    std::string address;  // as asked (a daily-reports source's listed address when it was listed)
    bool ok = false;
    std::string file;        // ok: the file's name as a run keeps it
    std::uint64_t size = 0;  // ok: its size in bytes
    std::string reason;      // not ok: the status or why the reply is no good file
    bool operator==(const SourceAnswer&) const = default;
};

// "nse-equity 1  https://...  ok cm05JUL2024bhav.csv.zip 109203 bytes", or the reason after the
// address.
std::string AnswerLine(const SourceAnswer& answer);

// The sections of the table an exchange's files come from, in the order a check asks them: its day
// files (old and common layout), delivery, lot and index files, and the site's lists it uses.
std::vector<std::string_view> SectionsOf(Exchange exchange);

// The last session before today by the exchange's calendar (its holiday lists kept in dataFolder).
Date LastSessionBefore(Exchange exchange, const std::string& dataFolder, Date today);

// Asks every source of SectionsOf(exchange) once through transfer, the old-layout day files for 5 July
// 2024 and the rest for LastSessionBefore (the holiday list for today's year, the corporate actions for
// that session's month); each answer is told to `answered` as it comes. scratchFolder receives the
// replies and is emptied; dataFolder is only read.
void CheckSources(Exchange exchange, const SourceTable& sources, IFileTransfer& transfer, Date today,
                  const std::string& dataFolder, const std::string& scratchFolder,
                  const std::function<void(const SourceAnswer&)>& answered);

}  // namespace ledrovo
