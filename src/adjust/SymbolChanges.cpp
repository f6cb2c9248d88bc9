/*
 * Reads the exchange's list of symbol renames from comma-separated text, keeps it as one file in
 * the data folder, and turns it into an index that looks changes up by their new symbol.
 * FetchSymbolChanges refreshes the kept file at most once a calendar day. It writes each reply
 * beside the kept file, checks it with ReadSymbolChanges, and only then renames it over the old
 * list. KeptSymbolChanges reads that file back. SymbolChangeIndex sorts the rows so that To can
 * binary-search them and ChainBefore can walk from a symbol back through its earlier names.
 */
#include "adjust/SymbolChanges.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/Paths.h"
#include "base/TempFile.h"
#include "base/Text.h"
#include "platform/System.h"
#include "transfer/FetchFirst.h"

namespace ledrovo {
namespace {
namespace fs = std::filesystem;

constexpr char kKeptName[] = "symbolchange.csv";
// A chain longer than this is a loop in the list (A -> B, later B -> A), not a history.
constexpr size_t kLongestChain = 20;

// Errors are dropped through the error_code: it is used only to clean up a temporary reply, where
// a failed removal leaves nothing more to do.
void Remove(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
}

// Orders by new symbol ascending, then latest date first. To depends on this order, and
// ChainBefore takes the front of its answer as the nearest change.
bool ByNewSymbol(const SymbolChange& a, const SymbolChange& b) {
    return a.newSymbol != b.newSymbol ? a.newSymbol < b.newSymbol : a.date > b.date;
}

}  // namespace

Result<std::vector<SymbolChange>> ReadSymbolChanges(std::string_view text) {
    std::vector<SymbolChange> changes;
    size_t at = 0;
    // Skipped so the first row's first field does not start with the mark's bytes.
    if (text.starts_with("\xEF\xBB\xBF")) at = 3;  // a byte-order mark
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // On the last line without a newline this steps one past the end, which the loop condition
        // then ends.
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto f = QuotedFields(line);
        // A header has no date where a row has one, so it is passed over like any row that is none.
        if (f.size() < 4 || f[1].empty() || f[2].empty()) continue;
        // A row whose fourth field is not a day-month-name date is skipped like any other non-row.
        const auto date = DateFromDayMonthName(f[3]);
        if (!date) continue;
        // Symbols are stored in upper case, and the index compares them exactly.
        changes.push_back({Upper(f[1]), Upper(f[2]), *date});
    }
    // The first 60 characters, trimmed, show what came instead, such as the start of a web page.
    if (changes.empty()) return Fail("no symbol change in it: " + std::string(TrimView(text.substr(0, 60))));
    return changes;
}

std::string SymbolChangesPath(const std::string& dataFolder) {
    return TextOf(PathOf(dataFolder) / kKeptName);
}

std::vector<SymbolChange> KeptSymbolChanges(const std::string& dataFolder) {
    const std::string text = ReadWholeFile(PathOf(SymbolChangesPath(dataFolder)));
    auto changes = ReadSymbolChanges(text);
    // Any parse failure, including an empty or absent file's text, gives an empty list.
    return changes ? std::move(*changes) : std::vector<SymbolChange>{};
}

Result<> FetchSymbolChanges(IFileTransfer& transfer, const std::vector<Source>& sources, const std::string& dataFolder,
                            Date today) {
    const fs::path kept = PathOf(SymbolChangesPath(dataFolder));
    std::error_code ec;
    // An error here, such as no kept file yet, falls through to fetching.
    const auto written = fs::last_write_time(kept, ec);
    if (!ec) {
        // Floored to the system-clock day: a file written today at 09:00 gives today, so nothing
        // is fetched.
        const Date day = std::chrono::floor<std::chrono::days>(std::chrono::file_clock::to_sys(written));
        if (day >= today) return Ok();
    }
    std::vector<Candidate> candidates;
    for (const Source& s : sources)
        if (!s.IsDailyReports()) candidates.push_back({s.Label(), AddressOf(s, today)});
    if (candidates.empty()) return Fail("no source of symbol changes in the table of sources");
    // The reply lands beside the kept file, so the kept list is touched only after a reply has
    // passed the check.
    const fs::path reply = TemporaryNameBeside(kept);
    const StopToken noStop;  // the transfer given ends early by itself
    const FirstFile got = FetchFirst(
        transfer, candidates, TextOf(reply),
        [](const std::string& file) -> std::string {
            const auto list = ReadSymbolChanges(ReadWholeFile(PathOf(file)));
            return list ? std::string() : "not a list of symbol changes: " + list.error();
        },
        noStop);
    if (!got.served) {
        Remove(reply);
        // With no misses recorded, no source was tried to the end.
        return Fail(got.misses.empty() ? "stopped" : MissesText(got.misses));
    }
    // If the rename fails, the temporary reply is removed and the list kept before stays.
    if (!platform::RenameOver(reply, kept, ec)) {
        Remove(reply);
        return Fail("cannot write " + TextOf(kept));
    }
    return Ok();
}

SymbolChangeIndex::SymbolChangeIndex(std::vector<SymbolChange> changes) : m_changes(std::move(changes)) {
    std::sort(m_changes.begin(), m_changes.end(), ByNewSymbol);
    for (const SymbolChange& c : m_changes) m_newSymbols.insert(c.newSymbol);
}

std::vector<const SymbolChange*> SymbolChangeIndex::To(std::string_view symbol, Date day) const {
    std::vector<const SymbolChange*> found;
    // Finds the first row for symbol in the order ByNewSymbol sorted, so the rows that follow are
    // its changes, latest first.
    auto it = std::lower_bound(m_changes.begin(), m_changes.end(), symbol,
                               [](const SymbolChange& c, std::string_view s) { return c.newSymbol < s; });
    for (; it != m_changes.end() && it->newSymbol == symbol; ++it)
        if (it->date <= day) found.push_back(&*it);
    return found;
}

std::vector<SymbolChange> SymbolChangeIndex::ChainBefore(std::string_view symbol, Date until) const {
    std::vector<SymbolChange> chain;
    // Every symbol already on the chain, so a list holding A -> B and later B -> A ends instead of
    // looping.
    std::set<std::string, std::less<>> met{std::string(symbol)};
    std::string at(symbol);
    Date before = until;
    while (chain.size() < kLongestChain) {
        const auto to = To(at, before);
        if (to.empty() || !met.insert(to.front()->oldSymbol).second) break;
        chain.push_back(*to.front());
        at = to.front()->oldSymbol;
        // Each step only looks at changes dated on or before the one just taken. For example, with
        // C from B on 2024-05-01 and B from A on 2023-01-01, asking at C on 2024-06-01 gives B's
        // change, then A's.
        before = to.front()->date;
    }
    return chain;
}

}  // namespace ledrovo
