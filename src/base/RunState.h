#pragma once
// The run state: one object, created at start and handed to whoever needs it. Its g… members are
// the values the windows and the run share; the services are the outside world as this process
// sees it (tests hand in their own).
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "base/Dates.h"
#include "base/Exchanges.h"
#include "base/Prompts.h"
#include "platform/Automation.h"
#include "platform/ProcessTable.h"
#include "platform/SettingsBackend.h"

namespace ledrovo {

// How a run treats the exchanges' servers: requests to one host are spaced by minInterval, and a
// refused request (403, or the exchange's "Access Restricted" page) is tried once more after
// retryWait. A server on this machine (a loopback mirror) is ours, not the exchange's: it is not
// paced unless paceLoopback.
struct Politeness {
    std::chrono::milliseconds minInterval{350};  // about three requests a second to one host
    std::chrono::milliseconds retryWait{3000};
    bool paceLoopback = false;
};

// Pacing across every transfer of the process: each host's earliest next request.
struct TransferPacing {
    Politeness politeness;
    std::map<std::string, std::chrono::steady_clock::time_point> nextSlot;
};

// Server processes of the charting program seen around a connection; free slots hold 0.
inline constexpr int kPidSlots = 21;
using PidList = std::array<std::int32_t, kPidSlots>;

struct Services {
    IPrompts* prompts = nullptr;
    platform::ISettingsBackend* settings = nullptr;
    platform::IProcessTable* processes = nullptr;
    platform::Activator activate;  // obtains the automation object by class name
    std::function<Date()> today;
    std::string programFolder;    // the executable's folder, no trailing separator
    std::string userDataFolder;   // the user's own folder for the data folders of an installed program
    std::ostream* out = nullptr;  // an automatic run's log lines
};

struct RunState {
    explicit RunState(Services s) : services(std::move(s)) {}
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    Services services;
    IPrompts& Prompts() const { return *services.prompts; }
    Date Today() const { return services.today(); }
    const std::string& ProgramFolder() const { return services.programFolder; }

    bool gAutoMode = false;          // started with AUTO
    std::int16_t gAutoExchange = 0;  // exchange named on the command line
    std::int16_t gAutoOption = 0;    // download option named on the command line
    bool gDownloadOnly = false;      // DOWNLOADONLY: an automatic run does not export
    std::int16_t gExchange = 0;      // exchange selected in the main window; kNoExchangeChosen at first
    std::int16_t gSwapBSECode = 0;   // settings as loaded at start, 0 or 1
    std::int16_t gOptionData = 0;
    std::array<std::string, kExchangeCount> gDatabasePath;    // charting database per exchange
    std::array<std::string, kExchangeCount> gDataFolder;      // data folder per exchange
    bool gSettingsBusy = false;                               // the Swap BSE Code box ignores clicks while set
    bool gStopRequested = false;                              // the user asked the running download run to stop
    unsigned gWatchdogTicks = 0;                              // ticks of the transfer watchdog since it was armed
    bool gAmiAvailable = false;                               // the last connection obtained the automation object
    std::shared_ptr<platform::IAutomationObject> gAmiBroker;  // kept until the program exits

    // A step of an automatic run failed; the exit status reports it to the scheduler.
    bool gRunFailed = false;
    // Server processes seen just before / just after the automation object was requested.
    PidList BrokerPidsBefore{};
    PidList BrokerPidsAfter{};
    // A password-protected archive was met and the password box was cancelled: not asked again.
    bool gPasswordSkip = false;
    TransferPacing pacing;
};

}  // namespace ledrovo
