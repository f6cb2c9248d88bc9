/*
 * Reads, keeps and fetches the exchange's monthly lists of corporate actions. A reply or a kept
 * file is parsed as JSON, its entries are taken from a bare array or from "data", and each entry
 * becomes a CorporateAction when it has a symbol, a subject and a readable ex-date.
 * FetchCorporateActions walks month by month, skips a month whose kept list is complete or fetched
 * today, asks the sources in turn through FetchFirst, checks each reply with ReadCorporateActions
 * and writes it wrapped with the day it was fetched. KeptActions reads those monthly files back
 * for a range, and FetchedOn reads the wrapper's day.
 */
#include "adjust/CorporateActions.h"

#include <algorithm>
#include <filesystem>

#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/TempFile.h"
#include "base/Text.h"
#include "transfer/FetchFirst.h"

namespace ledrovo {
namespace {

// Empty when the field is missing or not a string; a lone "-" also counts as empty, so such a
// symbol, subject or ex-date drops the entry.
std::string Field(const nlohmann::json& entry, const char* name) {
    const auto it = entry.find(name);
    if (it == entry.end() || !it->is_string()) return {};
    const std::string value = Trim(it->get<std::string>());
    return value == "-" ? std::string() : value;
}

// The array of entries of a reply or a kept list.
const nlohmann::json* Entries(const nlohmann::json& value) {
    // A bare array is taken whole; an object only through its "data" array; anything else gives
    // null, read as no list.
    if (value.is_array()) return &value;
    if (value.is_object()) {
        const auto it = value.find("data");
        if (it != value.end() && it->is_array()) return &*it;
    }
    return nullptr;
}

}  // namespace

// Entries that are not objects are passed over without a reason; the series may stay empty.
Result<std::vector<CorporateAction>> ReadCorporateActions(std::string_view text) {
    const auto value = ParseJson(text);
    if (!value) return value.failure();
    const nlohmann::json* entries = Entries(*value);
    if (!entries) return Fail("no list of corporate actions");
    std::vector<CorporateAction> actions;
    for (const auto& entry : *entries) {
        if (!entry.is_object()) continue;
        CorporateAction a{Field(entry, "symbol"), Field(entry, "series"), Field(entry, "subject"), {}};
        const auto exDate = DateFromDayMonthName(Field(entry, "exDate"));
        if (a.symbol.empty() || a.subject.empty() || !exDate) continue;
        a.exDate = *exDate;
        actions.push_back(std::move(a));
    }
    return actions;
}

// The entries are kept as the reply gave them, not as read, so fields the reader ignores survive;
// dump(1) indents by one space.
std::optional<std::string> KeptCorporateActions(std::string_view reply, Date fetched) {
    const auto value = ParseJson(reply);
    if (!value) return std::nullopt;
    const nlohmann::json* entries = Entries(*value);
    if (!entries) return std::nullopt;
    nlohmann::json kept = {{"fetched", FormatDate(fetched, "dd-mm-yyyy")}, {"data", *entries}};
    return kept.dump(1);
}

std::optional<Date> FetchedOn(std::string_view kept) {
    const auto value = ParseJson(kept);
    if (!value || !value->is_object()) return std::nullopt;
    const std::string text = Field(*value, "fetched");
    // The text must split into exactly three digit groups in day, month, year order; ValidDate
    // takes them year first and decides whether they make a day.
    const auto parts = Split(text, '-');
    if (parts.size() != 3) return std::nullopt;
    const auto d = ParseDigits(parts[0]), m = ParseDigits(parts[1]), y = ParseDigits(parts[2]);
    if (!d || !m || !y) return std::nullopt;
    return ValidDate(*y, *m, *d);
}

std::string CorporateActionsPath(const std::string& dataFolder, int year, int month) {
    // The first of the month formatted as yyyy-mm gives the file its zero-padded month.
    return TextOf(PathOf(dataFolder) /
                  ("corporate-actions-" + FormatDate(MakeDate(year, month, 1), "yyyy-mm") + ".json"));
}

std::vector<CorporateAction> KeptActions(const std::string& dataFolder, Date from, Date to) {
    std::vector<CorporateAction> actions;
    // A reversed range reads no file.
    if (from > to) return actions;
    const std::chrono::year_month_day first{from}, last{to};
    // Every calendar month from from's to to's is read; a missing, empty or unreadable file adds
    // nothing, and the first and last months are cut to from..to by the test below.
    for (auto month = first.year() / first.month(); month <= last.year() / last.month();
         month += std::chrono::months{1}) {
        const std::string text =
            ReadWholeFile(PathOf(CorporateActionsPath(dataFolder, int(month.year()), int(unsigned(month.month())))));
        if (text.empty()) continue;
        const auto kept = ReadCorporateActions(text);
        if (!kept) continue;
        for (const auto& a : *kept)
            if (a.exDate >= from && a.exDate <= to) actions.push_back(a);
    }
    // stable_sort keeps the file order of actions sharing an ex-date.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const CorporateAction& a, const CorporateAction& b) { return a.exDate < b.exDate; });
    return actions;
}

namespace {
void Remove(const std::string& file) {
    std::error_code ec;
    std::filesystem::remove(PathOf(file), ec);
}
}  // namespace

std::string CorporateActionsAddress(const Source& source, Date from, Date to) {
    return AddressOf(source, AddressDates{from, from, to, Year(from), {}});
}

Result<> FetchCorporateActions(IFileTransfer& transfer, const std::vector<Source>& sources,
                               const std::string& dataFolder, Date from, Date to, Date today) {
    using namespace std::chrono;
    const year_month_day first{from}, last{to};
    const StopToken noStop;  // the transfer given ends early by itself
    for (auto month = first.year() / first.month(); month <= last.year() / last.month(); month += months{1}) {
        // The request covers the whole month even when from or to falls inside it.
        const Date start = sys_days{month / 1}, end = sys_days{month / std::chrono::last};
        const std::string kept = CorporateActionsPath(dataFolder, int(month.year()), int(unsigned(month.month())));
        // A list fetched after its month ended holds every action of the month; one fetched today is
        // asked for again tomorrow at the earliest (every request of the site's API is one more chance
        // to be refused).
        if (const auto fetched = FetchedOn(ReadWholeFile(PathOf(kept)));
            fetched && (*fetched > end || *fetched >= today))
            continue;
        // Daily-report sources are left out; when no other source is left the fetch fails.
        std::vector<Candidate> candidates;
        for (const Source& s : sources)
            if (!s.IsDailyReports()) candidates.push_back({s.Label(), CorporateActionsAddress(s, start, end)});
        if (candidates.empty()) return Fail("no source of corporate actions in the table of sources");
        // The reply lands in a temporary beside the kept file and is removed whatever the outcome,
        // so a bad reply never replaces a kept list.
        const std::string reply = TextOf(TemporaryNameBeside(PathOf(kept)));
        std::string keep;
        // The check returns empty to accept a reply, else the reason: the reader's error, or the
        // reply's first 60 characters when there is none. keep is set only by an accepted reply.
        const FirstFile got = FetchFirst(
            transfer, candidates, reply,
            [&](const std::string& file) -> std::string {
                const std::string text = ReadWholeFile(PathOf(file));
                const auto list = ReadCorporateActions(text);
                const auto kept = list ? KeptCorporateActions(text, today) : std::nullopt;
                if (!kept) {
                    const std::string why = list ? std::string() : list.error();
                    return "not a list of corporate actions: " + (why.empty() ? text.substr(0, 60) : why);
                }
                keep = *kept;
                return {};
            },
            noStop);
        Remove(reply);
        // A failing month returns at once; the months written before it stay.
        if (!got.served) return Fail(got.misses.empty() ? "stopped" : MissesText(got.misses));
        if (!ReplaceFileWith(PathOf(kept), keep)) return Fail("cannot write " + kept);
    }
    return Ok();
}

}  // namespace ledrovo
