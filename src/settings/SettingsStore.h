#pragma once
// The remembered settings: named text values of the user's store, read as the empty text when
// absent. Every setting the program keeps has its name and its range check here, and is read when
// it is needed, so no copy of a setting goes stale.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/Exchanges.h"
#include "base/Result.h"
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

// A setting read with a default in place of a stored text it cannot read: the value, and then what
// was wrong, naming the setting, the text and the default used (empty when the text was read or
// nothing was stored).
template <class T>
struct SettingValue {
    T value;
    std::string complaint;
};

class SettingsStore {
public:
    // Told of a fault of the store by the label of its error trap: "REGGRKV" for a read that failed
    // unexpectedly, "REGCNK" for a value that could not be stored. The windows and the unattended
    // start show the error-trap box for it.
    using FaultReport = std::function<void(std::string_view label)>;

    SettingsStore(platform::ISettingsBackend& backend, FaultReport fault)
        : m_backend(backend), m_fault(std::move(fault)) {}

    // The value's text, or the empty text when absent or unreadable; never fails toward the caller
    // (an unexpected fault is reported as REGGRKV).
    std::string Read(const std::string& name) const;
    // Stores the trimmed text. A value that cannot be stored is reported as REGCNK, and fails.
    Result<> Write(const std::string& name, const std::string& text) const;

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

    // "FollowRenames": the exchange's symbol changes followed, the old symbol's quotes carried under the
    // new one. On unless the value is 0.
    bool FollowRenames() const;
    void SetFollowRenames(bool on) const;

    // The charting database of an exchange (NSE, BSE, F&O, MCX; NCDEX's is never read).
    std::string DatabaseFolder(Exchange exchange) const;
    void SetDatabaseFolder(Exchange exchange, const std::string& folder) const;

    // "RetryInterval": seconds between the tries of today's day file while it is not published
    // (1 to 3600; otherwise the default, 900, with a complaint unless nothing is stored).
    SettingValue<std::chrono::seconds> RetryInterval() const;
    // "RetryUntil": the local time of day, "HH:MM", after which an unattended run stops waiting for
    // today's day file (otherwise the default, 23:30, with a complaint unless nothing is stored).
    SettingValue<std::chrono::minutes> RetryUntil() const;

    // The alias an index's quotes are written under, stored under the index's list text; empty when
    // the index is not selected.
    std::string IndexAlias(const std::string& indexName) const;
    Result<> SetIndexAlias(const std::string& indexName, const std::string& alias) const;

private:
    // Write for the setters: a value that could not be stored has been reported already.
    void Store(const std::string& name, const std::string& text) const { (void)Write(name, text); }
    void Fault(std::string_view label) const {
        if (m_fault) m_fault(label);
    }

    platform::ISettingsBackend& m_backend;
    FaultReport m_fault;
};

}  // namespace ledrovo
