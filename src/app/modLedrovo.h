#pragma once
// Start-up: data folders, first-run settings, the command line and the run state.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/MainControls.h"

namespace modLedrovo {

// Exchange indexes, in the order of the main window's exchange list.
enum Exchange : std::int16_t { kNSE = 0, kBSE = 1, kFO = 2, kMCX = 3, kNCDEX = 4 };
inline constexpr std::int16_t kNoExchangeChosen = 50;

// Whether i indexes the per-exchange arrays (gDatabasePath, gDataFolder).
inline constexpr bool IsExchange(int i) { return i >= kNSE && i <= kNCDEX; }
// The exchanges this program downloads and exports; MCX and NCDEX are listed only.
inline constexpr bool IsServedExchange(int i) { return i >= kNSE && i <= kFO; }

// Download option codes; 10 exists only on the command line.
enum DownloadOption : std::int16_t {
    kEodAndIndices = 0,
    kIndicesOnly = 1,
    kEodOnly = 2,
    kExportOnly = 10,
};

// The run state: one instance per process, read and written by the windows.
inline bool gAutoMode = false;
inline std::int16_t gAutoExchange = 0;
inline std::int16_t gAutoOption = 0;
inline bool gDownloadOnly = false;
inline std::int16_t gExchange = 0;
inline std::int16_t gSwapBSECode = 0;
inline std::int16_t gOptionData = 0;
inline std::string gDatabasePath[5];
inline std::string gDataFolder[5];
inline bool gSettingsBusy = false;
inline bool gStopRequested = false;
inline unsigned gWatchdogTicks = 0;
inline bool gAmiAvailable = false;
// Set by any step of an automatic run that failed; the exit status reports it to the scheduler.
inline bool gRunFailed = false;

struct CommandLine {
    bool autoMode = false;
    std::int16_t exchange = 0;
    std::int16_t option = 0;
    bool downloadOnly = false;
};

// Splits at every single blank and reads the tokens by position.
CommandLine ParseCommandLine(const std::string& argText);
// The argument text as one string: the arguments joined by single blanks.
std::string ArgumentText(int argc, char** argv);

// Data folder names in creation order, and the per-exchange folder of slots 0..3.
const std::vector<std::string>& DataFolderNames();
std::string DataFolderName(int exchange);  // "NSEFiles", ...; empty for NCDEX

// The program folder: the folder of the running executable, no trailing separator.
std::string ProgramFolder();
void SetProgramFolderForTesting(const std::string& folder);

// Steps 1 to 6 of the start: folders, settings, command line, run state.
void InitRunState(const std::string& argText);

// Integer value of a stored number (blanks around it ignored) when it lies within low..high;
// text that is no number, or a number outside that range, counts as absent (nullopt).
std::optional<std::int16_t> NumberValue(const std::string& text, int low, int high);

// "OK" when the range in txtFrom..txtTo holds a day to fetch, otherwise "Weekday".
std::string CheckWeekday(const ledrovo::IMainControls& controls);

// Resets the run state to its values before Main (tests).
void ResetRunState();

}  // namespace modLedrovo
