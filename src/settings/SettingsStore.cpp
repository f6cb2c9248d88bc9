/*
 * Reads and writes the program's named settings through an ISettingsBackend, reading each value
 * afresh when asked. Read and Write wrap the backend and turn an exception, or a refused write,
 * into a fault report under its label. The setters go through Store, which drops Write's result
 * because the fault has already been reported. Each getter parses its text with NumberValue or
 * TimeOfDayValue against its own range and default, and the retry getters also return a complaint
 * that names the rejected text.
 */
#include "settings/SettingsStore.h"

#include "base/Exchanges.h"
#include "base/Numbers.h"
#include "base/Text.h"

namespace ledrovo {
namespace {
using platform::StoredValue;

constexpr char kDefaultExchange[] = "DefaultExchange";
constexpr char kSwapBseCode[] = "SwapBSECode";
constexpr char kOptionData[] = "OptionData";
constexpr char kRetryInterval[] = "RetryInterval";
constexpr char kRetryUntil[] = "RetryUntil";
constexpr char kAdjustHistory[] = "AdjustHistory";
constexpr char kFollowRenames[] = "FollowRenames";

// A stored text as a log line may quote it: on one line, and short (whatever a hand-edited file or
// another program left there).
std::string Quoted(std::string_view text) {
    constexpr size_t kShown = 40;
    std::string shown;
    for (const unsigned char c : text) {
        // Cut before a character's first byte, never inside a UTF-8 sequence.
        if (shown.size() >= kShown && (c & 0xC0) != 0x80) return '"' + shown + "\"...";
        // Control bytes and DEL become '?', so the quote stays on one line. Past 40 bytes it ends
        // with "...".
        shown += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    return '"' + shown + '"';
}

// Why a stored text was not taken and what was used instead; none when nothing was stored.
std::string Complaint(std::string_view setting, const std::string& text, std::string_view wanted,
                      const std::string& used) {
    // A blank stored text means nothing was stored, so there is no complaint. For example,
    // RetryInterval "abc" gives: RetryInterval "abc" is not a number of seconds from 1 to 3600:
    // <default> used.
    if (TrimView(text).empty()) return {};
    return std::string(setting) + " " + Quoted(text) + " is not " + std::string(wanted) + ": " + used + " used";
}

std::string ClockText(std::chrono::minutes timeOfDay) {
    // For example, 1410 minutes gives 23 as the hours and 30 as the minutes for the two FormatInt
    // calls.
    return FormatInt(timeOfDay.count() / 60, 2) + ":" + FormatInt(timeOfDay.count() % 60, 2);
}
}  // namespace

long QueryValueData(platform::ISettingsBackend& backend, const std::string& name, std::string& out) {
    out.clear();
    StoredValue v;
    const long rc = backend.Query(name, v);
    // A backend failure code is passed on unchanged, with out left empty.
    if (rc != 0) return rc;
    switch (v.type) {
        case StoredValue::Type::Text: {
            // A stored terminating zero and anything behind it are dropped.
            const auto zero = v.text.find('\0');
            out = zero == std::string::npos ? v.text : v.text.substr(0, zero);
            return 0;
        }
        case StoredValue::Type::Number:
            // A stored number becomes its decimal text, so callers always parse text.
            out = std::to_string(v.number);
            return 0;
        case StoredValue::Type::Other:
            return -1;
    }
    return -1;
}

std::optional<std::int16_t> NumberValue(const std::string& text, int low, int high) {
    const auto value = ParseInt(TrimView(text));
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

std::optional<std::chrono::minutes> TimeOfDayValue(const std::string& text) {
    const std::string_view t = TrimView(text);
    const auto colon = t.find(':');
    // The colon must sit at index 1 or 2, with exactly two characters after it. "9:05" and "09:05"
    // pass; "905", "9:5" and "123:00" fail.
    if (colon == std::string_view::npos || colon < 1 || colon > 2 || t.size() != colon + 3) return std::nullopt;
    const auto hours = ParseDigits(t.substr(0, colon)), minutes = ParseDigits(t.substr(colon + 1));
    if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
    // For example, "9:05" gives 9*60+5 = 545 minutes.
    return std::chrono::minutes(*hours * 60 + *minutes);
}

std::string SettingsStore::Read(const std::string& name) const {
    try {
        std::string value;
        // Any backend code other than 0, including -1 for a type it does not read, reads as
        // absent.
        if (QueryValueData(m_backend, name, value) != 0) return {};
        return value;
    } catch (const std::exception&) {
        Fault("REGGRKV");
        return {};
    }
}

Result<> SettingsStore::Write(const std::string& name, const std::string& text) const {
    bool stored = false;
    std::string why;
    try {
        // The text is trimmed before it is stored, so reads never see blanks that a write added
        // around it.
        stored = m_backend.Set(name, Trim(text));
    } catch (const std::exception& e) {
        why = std::string(": ") + e.what();
    }
    // The store is the user's own (file or per-user key): a refused write is a fault, never silent.
    if (stored) return Ok();
    Fault("REGCNK");
    return Fail("cannot store " + name + why);
}

bool SettingsStore::FirstRun() const {
    return Read(kDefaultExchange).empty();
}

void SettingsStore::WriteFirstRunSettings() const {
    // Writes each exchange's database folder setting first, in kDataFolderOrder. DefaultExchange
    // is stored empty, so FirstRun stays true until SetDefaultExchange is called.
    for (const Exchange exchange : kDataFolderOrder) Store(std::string(Profile(exchange).databaseSetting), "");
    Store(kDefaultExchange, "");
    Store(kSwapBseCode, "");
    Store(kOptionData, "0");
}

std::optional<Exchange> SettingsStore::DefaultExchange() const {
    // The stored text is the exchange's position, from 0 to one less than the number of exchanges.
    const auto value = NumberValue(Read(kDefaultExchange), 0, static_cast<int>(kAllExchanges.size()) - 1);
    if (!value) return std::nullopt;
    return ExchangeAtPosition(*value);
}

void SettingsStore::SetDefaultExchange(Exchange exchange) const {
    Store(kDefaultExchange, std::to_string(PositionOf(exchange)));
}

bool SettingsStore::OptionData() const {
    // Read as the number of "0" followed by the text, so an empty value is 0.
    return NumberValue("0" + Read(kOptionData), 0, 1).value_or(0) != 0;
}

void SettingsStore::SetOptionData(bool on) const {
    Store(kOptionData, on ? "1" : "0");
}

bool SettingsStore::SwapBseCode() const {
    // Anything other than a valid 0 or 1 reads as off.
    return NumberValue(Read(kSwapBseCode), 0, 1).value_or(0) != 0;
}

void SettingsStore::SetSwapBseCode(bool on) const {
    Store(kSwapBseCode, on ? "1" : "0");
}

void SettingsStore::RepairSwapBseCode() const {
    // Rewrites the value as "0" only when NumberValue rejects it for the range 0 to 1, so a valid
    // value is left as it is.
    if (!NumberValue(Read(kSwapBseCode), 0, 1)) Store(kSwapBseCode, "0");
}

bool SettingsStore::AdjustHistory() const {
    return NumberValue(Read(kAdjustHistory), 0, 1).value_or(0) == 1;
}

void SettingsStore::SetAdjustHistory(bool on) const {
    Store(kAdjustHistory, on ? "1" : "0");
}

bool SettingsStore::FollowRenames() const {
    // A missing or invalid value counts as on; only a stored 0 turns it off.
    return NumberValue(Read(kFollowRenames), 0, 1).value_or(1) == 1;
}

void SettingsStore::SetFollowRenames(bool on) const {
    Store(kFollowRenames, on ? "1" : "0");
}

std::string SettingsStore::DatabaseFolder(Exchange exchange) const {
    return Read(std::string(Profile(exchange).databaseSetting));
}

void SettingsStore::SetDatabaseFolder(Exchange exchange, const std::string& folder) const {
    Store(std::string(Profile(exchange).databaseSetting), folder);
}

SettingValue<std::chrono::seconds> SettingsStore::RetryInterval() const {
    const std::string text = Read(kRetryInterval);
    // The value is taken only within 1 to 3600 seconds. Otherwise the default is used, with a
    // complaint naming the default's seconds.
    if (const auto value = NumberValue(text, 1, 3600)) return {std::chrono::seconds(*value), {}};
    return {kDefaultRetryInterval, Complaint(kRetryInterval, text, "a number of seconds from 1 to 3600",
                                             FormatInt(kDefaultRetryInterval.count()))};
}

SettingValue<std::chrono::minutes> SettingsStore::RetryUntil() const {
    const std::string text = Read(kRetryUntil);
    if (const auto value = TimeOfDayValue(text)) return {*value, {}};
    return {kDefaultRetryUntil,
            Complaint(kRetryUntil, text, "a time of day from 00:00 to 23:59", ClockText(kDefaultRetryUntil))};
}

std::string SettingsStore::IndexAlias(const std::string& indexName) const {
    // Trimmed, so an alias that a hand edit padded with blanks reads the same.
    return Trim(Read(indexName));
}

Result<> SettingsStore::SetIndexAlias(const std::string& indexName, const std::string& alias) const {
    // Unlike the setters, this returns Write's result, so the caller sees a refused store.
    return Write(indexName, alias);
}

}  // namespace ledrovo
