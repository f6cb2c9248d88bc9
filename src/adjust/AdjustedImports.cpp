#include "adjust/AdjustedImports.h"

#include <map>
#include <set>

#include "adjust/CorporateActions.h"
#include "adjust/SubjectReader.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/RunLogLines.h"
#include "base/TempFile.h"

namespace ledrovo {
namespace {
constexpr char kHistoryName[] = "history.txt";
// How much of a text too long to read the log shows.
constexpr std::size_t kShownOfLongSubject = 60;

std::string DayText(Date d) {
    return FormatDate(d, "dd-mm-yyyy");
}
}  // namespace

AdjustedImports::AdjustedImports(Exchange exchange, const std::string& dataFolder, Date from, Date to, Ledger& ledger,
                                 const RunEvents& events)
    : m_exchange(exchange), m_dataFolder(dataFolder), m_ledger(ledger), m_events(events) {
    using Key = std::pair<std::string, Date>;
    std::set<Key> applied;
    // Read or nothing: an applied action taken for a new one would be applied a second time.
    const auto appliedBefore = ledger.Adjustments(exchange);
    if (!appliedBefore) {
        m_unready = appliedBefore.error();
        return;
    }
    for (const auto& a : *appliedBefore) {
        applied.insert({a.symbol, a.exDate});
        // A factor no reading gives (a record of an older version, or edited by hand) adjusts nothing.
        if (BelievableFactor(a.factor)) {
            m_factors.Add(a.symbol, a.exDate, a.factor);
            continue;
        }
        events.Emit(event::HistoryCheck{a.symbol, "Check " + a.symbol + ": the ledger's factor of " +
                                                      DayText(a.exDate) + " (x" + FactorText(a.factor) +
                                                      ") is not applied"});
    }
    // One action per symbol and ex-date: a text listed twice counts once, different texts multiply.
    std::map<Key, Pending> met;
    std::set<std::pair<Key, std::string>> texts;
    for (const auto& action : KeptActions(dataFolder, from, to)) {
        const Key key{action.symbol, action.exDate};
        if (applied.contains(key) || !texts.insert({key, action.subject}).second) continue;
        if (action.subject.size() > kLongestSubject) {
            events.Emit(
                event::HistoryNotAdjusted{action.symbol, action.exDate,
                                          "text of " + std::to_string(action.subject.size()) + " characters, not read",
                                          action.subject.substr(0, kShownOfLongSubject) + "..."});
            continue;
        }
        const SubjectReading reading = ReadSubject(action.subject);
        if (!reading.Adjusting()) {
            events.Emit(event::HistoryNotAdjusted{action.symbol, action.exDate, reading.why, action.subject});
            continue;
        }
        Pending& p = met[key];
        if (p.symbol.empty()) p = {action.symbol, action.exDate, 1, ""};
        p.factor *= reading.factor;
        p.subject += (p.subject.empty() ? "" : " / ") + action.subject;
    }
    for (const auto& [key, p] : met) {
        // Each text's factor is in range; together they may not be.
        if (!BelievableFactor(p.factor)) {
            events.Emit(event::HistoryNotAdjusted{p.symbol, p.exDate, "factors together out of range", p.subject});
            continue;
        }
        m_factors.Add(p.symbol, p.exDate, p.factor);
        m_pending.push_back(p);
    }
}

AdjustedImports::~AdjustedImports() {
    std::error_code ec;
    for (const auto& t : m_temporaries) std::filesystem::remove(t, ec);
}

std::string AdjustedImports::Temporary(const std::string& beside) {
    m_temporaries.push_back(TemporaryNameBeside(PathOf(beside)));
    return TextOf(m_temporaries.back());
}

Result<std::string> AdjustedImports::DayFile(Date day, const std::string& keptFile) {
    std::error_code ec;
    if (!m_factors.AnyAfter(day) || !std::filesystem::exists(PathOf(keptFile), ec)) return keptFile;
    const std::string copy = Temporary(keptFile);
    if (auto written = WriteAdjustedDay(keptFile, day, m_factors, copy); !written) return written.failure();
    return copy;
}

Result<std::vector<std::string>> AdjustedImports::HistoryFiles() {
    if (m_pending.empty()) return std::vector<std::string>{};
    std::map<std::string, Date> exDates;  // each symbol's history up to its last new ex-date
    for (const auto& p : m_pending) exDates[p.symbol] = std::max(exDates[p.symbol], p.exDate);
    const std::string file =
        Temporary(m_dataFolder + static_cast<char>(std::filesystem::path::preferred_separator) + kHistoryName);
    const auto rewrite = WriteAdjustedHistory(m_dataFolder, exDates, m_factors, file);
    if (!rewrite) return rewrite.failure();
    m_jumps = rewrite->jumps;
    if (rewrite->rows == 0) return std::vector<std::string>{};
    return std::vector<std::string>{file};
}

Result<> AdjustedImports::Applied() {
    if (m_pending.empty()) return Ok();
    std::vector<AdjustmentRecord> records;
    for (const auto& p : m_pending) records.push_back({p.symbol, p.exDate, p.factor, p.subject, ""});
    if (const auto recorded = m_ledger.RecordAdjustments(m_exchange, records); !recorded)
        return Fail("ledger: " + recorded.error());
    for (const auto& p : m_pending) m_events.Emit(event::HistoryAdjusted{p.symbol, p.exDate, p.factor, p.subject});
    for (const auto& j : m_jumps)
        m_events.Emit(event::HistoryCheck{
            j.symbol, "Check " + j.symbol + ": close " + FormatFixed(j.closeBefore, 2) + " on " + DayText(j.before) +
                          ", " + FormatFixed(j.closeFrom, 2) + " on " + DayText(j.from) + " after adjusting"});
    m_pending.clear();
    return Ok();
}

}  // namespace ledrovo
