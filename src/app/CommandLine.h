#pragma once
// The command line of a scheduled run: AUTO, the exchange, what to fetch, and DOWNLOADONLY.
#include <optional>
#include <string>
#include <vector>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/Result.h"

namespace ledrovo {

struct CommandLine {
    bool autoMode = false;
    Exchange exchange = Exchange::NSE;
    int option = kEodAndIndices;  // a DownloadOption, kExportOnly included
    bool downloadOnly = false;    // no export after the download
    bool todayOnly = false;       // TODAYONLY: no catch-up of missed sessions
    bool operator==(const CommandLine&) const = default;
};

// Splits at every single blank (two blanks give an empty token between them) and reads the tokens
// by position, without regard to letter case; positions after AUTO are read only after AUTO.
// TODAYONLY may stand in any position after AUTO.
CommandLine ParseCommandLine(const std::string& argText);

// LEDGER <NSE|BSE|F&O> [dd-mm-yyyy dd-mm-yyyy]: the ledger report.
struct LedgerCommand {
    Exchange exchange = Exchange::NSE;
    std::optional<Date> from, to;  // none: the last 31 days
};
// Whether the first word is LEDGER; then the command, or why it cannot be read.
bool IsLedgerCommand(const std::string& argText);
Result<LedgerCommand> ParseLedgerCommand(const std::string& argText);
// CHECK <NSE|BSE|F&O>: every source of the exchange's files asked once.
struct CheckCommand {
    Exchange exchange = Exchange::NSE;
};
inline constexpr const char* kCheckUsage = "ledrovo CHECK <NSE|BSE|F&O>";
// Whether the first word is CHECK; then the command, or why it cannot be read.
bool IsCheckCommand(const std::string& argText);
Result<CheckCommand> ParseCheckCommand(const std::string& argText);
// SCHEDULE <NSE|BSE|F&O> HH:MM [words for AUTO] and UNSCHEDULE <NSE|BSE|F&O>: a weekday run of
// "AUTO <exchange> <words>" in the system's scheduler, made or removed.
struct ScheduleCommand {
    bool remove = false;  // UNSCHEDULE
    Exchange exchange = Exchange::NSE;
    int hour = 0, minute = 0;
    // After AUTO and the exchange, in the order the AUTO grammar reads them: what to fetch, then
    // DOWNLOADONLY, then TODAYONLY.
    std::vector<std::string> autoWords;
    bool operator==(const ScheduleCommand&) const = default;
};
inline constexpr const char* kScheduleUsage =
    "ledrovo SCHEDULE <NSE|BSE|F&O> HH:MM [EODONLY|INDICESONLY|EXPORTONLY] [DOWNLOADONLY] [TODAYONLY], "
    "ledrovo UNSCHEDULE <NSE|BSE|F&O>";
// Whether the first word is SCHEDULE or UNSCHEDULE; then the command, or why it cannot be read.
// Only the AUTO words and the exchange names pass, in any order: nothing else reaches the task.
bool IsScheduleCommand(const std::string& argText);
Result<ScheduleCommand> ParseScheduleCommand(const std::string& argText);

// The argument text as one string: the arguments joined by single blanks.
std::string ArgumentText(int argc, char** argv);

}  // namespace ledrovo
