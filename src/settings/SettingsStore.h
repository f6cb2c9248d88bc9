#pragma once
// The remembered settings: named text values of the user's store, read as the empty text when
// absent. Every setting the program keeps has its name and its range check here, and is read when
// it is needed, so no copy of a setting goes stale.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/Exchanges.h"
#include "base/Prompts.h"
#include "base/WaitClock.h"
#include "platform/SettingsBackend.h"

namespace ledrovo {

// 0 when the value was delivered, else non-zero (-1 for a type it does not read); out is then empty.
long QueryValueData(platform::ISettingsBackend& backend, const std::string& name, std::string& out);

// The integer value of a stored number (blanks around it ignored) when it lies within low..high;
// text that is no number, or a number outside that range, counts as absent.
std::optional<std::int16_t> NumberValue(const std::string& text, int low, int high);

// The time of day of "HH:MM" (blanks around it ignored; 00:00 to 23:59, the hour in one or two
// digits); anything else counts as absent.
std::optional<std::chrono::minutes> TimeOfDayValue(const std::string& text);

class SettingsStore {
public:
    SettingsStore(platform::ISettingsBackend& backend, IPrompts& prompts) : m_backend(backend), m_prompts(prompts) {}

    // The value's text, or the empty text when absent or unreadable; never fails toward the caller
    // (an unexpected fault shows the REGGRKV box).
    std::string Read(const std::string& name) const;
    // Stores the trimmed text. A value that cannot be stored shows the REGCNK box; the result says
    // whether it was stored.
    bool Write(const std::string& name, const std::string& text) const;

    // A start with no default exchange stored: no exchange has been chosen yet.
    bool FirstRun() const;
    // The first run's empty settings, in the order they are written.
    void WriteFirstRunSettings() const;

    // The exchange the main window selects at start; none when never chosen or not an exchange
    // (a hand-edited value), so the main window asks again.
    std::optional<Exchange> DefaultExchange() const;
    void SetDefaultExchange(Exchange exchange) const;

    // "Option Data": options in the F&O import files.
    bool OptionData() const;
    void SetOptionData(bool on) const;

    // "Swap BSE Code": the BSE scrip code is the ticker. A stored value that is neither 0 nor 1 is
    // put right as 0 at start (RepairSwapBseCode).
    bool SwapBseCode() const;
    void SetSwapBseCode(bool on) const;
    void RepairSwapBseCode() const;

    // "Adjust History": NSE quotes before a split or bonus adjusted in the charting database. Off
    // unless the value is 1.
    bool AdjustHistory() const;
    void SetAdjustHistory(bool on) const;

    // The charting database of an exchange (NSE, BSE, F&O, MCX; NCDEX's is never read).
    std::string DatabaseFolder(Exchange exchange) const;
    void SetDatabaseFolder(Exchange exchange, const std::string& folder) const;

    // "RetryInterval": seconds between the tries of today's day file while it is not published
    // (1 to 3600; otherwise the default, 900).
    std::chrono::seconds RetryInterval() const;
    // "RetryUntil": the local time of day, "HH:MM", after which an unattended run stops waiting for
    // today's day file (otherwise the default, 23:30).
    std::chrono::minutes RetryUntil() const;

    // The alias an index's quotes are written under, stored under the index's list text; empty when
    // the index is not selected.
    std::string IndexAlias(const std::string& indexName) const;
    bool SetIndexAlias(const std::string& indexName, const std::string& alias) const;

private:
    platform::ISettingsBackend& m_backend;
    IPrompts& m_prompts;
};

}  // namespace ledrovo
