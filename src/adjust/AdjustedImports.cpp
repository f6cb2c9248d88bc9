/*
 * Builds the files an export imports when history is adjusted or renames are carried, and records
 * afterwards what they applied. The constructor plans everything from the ledger: PlanAdjustments
 * puts the factors applied before and those of new actions into m_factors and the new ones into
 * m_pending, and PlanRenames, run only when those reads succeeded, splits followed renames into
 * aliases carried before and carries to do now. DayFile and HistoryFiles then write adjusted
 * temporaries beside the kept files from those factors, and Applied must come after their imports,
 * recording m_pending and m_carries in the ledger and emitting the events. A failed ledger read
 * leaves its reason in m_unready and stops planning, and the destructor deletes every temporary.
 */
#include "adjust/AdjustedImports.h"

#include <map>
#include <set>

#include "adjust/CorporateActions.h"
#include "adjust/KeptCloses.h"
#include "adjust/Renames.h"
#include "adjust/SubjectReader.h"
#include "adjust/SymbolChanges.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/RunLogLines.h"
#include "base/TempFile.h"

namespace ledrovo {
namespace {
// Base names HistoryFiles hands to Temporary, which takes a temporary name beside each in the data
// folder.
constexpr char kHistoryName[] = "history.txt";
constexpr char kRenamesName[] = "renamed.txt";
// How much of a text too long to read the log shows.
constexpr std::size_t kShownOfLongSubject = 60;

using Basis = event::HistoryAdjusted::Basis;

// The day as the reasons and check messages write it.
std::string DayText(Date d) {
    return FormatDate(d, "dd-mm-yyyy");
}

// ImportLayoutOf may know no layout for the exchange; the NSE layout is used then, so the
// reference member m_layout is always bound.
const ImportLayout& LayoutOf(Exchange exchange) {
    const ImportLayout* layout = ImportLayoutOf(exchange);
    return layout ? *layout : NseImportLayout();
}
}  // namespace

AdjustedImports::AdjustedImports(Exchange exchange, const std::string& dataFolder, Date from, Date to, Ledger& ledger,
                                 const RunEvents& events, bool adjust, bool carryRenames)
    : m_exchange(exchange), m_dataFolder(dataFolder), m_layout(LayoutOf(exchange)), m_ledger(ledger), m_events(events) {
    // Renames are planned only when adjustment planning left m_unready empty, so one failed ledger
    // read stops all planning and Ready reports it.
    if (adjust) PlanAdjustments(from, to);
    if (carryRenames && m_unready.empty()) PlanRenames();
}

void AdjustedImports::PlanAdjustments(Date from, Date to) {
    // Holds every key the ledger has, dropped ones included, so an action the ledger already
    // decided on is never planned again whatever its state.
    std::set<Key> applied;
    // Read or nothing: an applied action taken for a new one would be applied a second time.
    const auto appliedBefore = m_ledger.Adjustments(m_exchange);
    if (!appliedBefore) {
        m_unready = appliedBefore.error();
        return;
    }
    // Read or nothing: an action the exchange's data contradicts would be applied.
    const auto verdictsRead = m_ledger.Verdicts(m_exchange);
    if (!verdictsRead) {
        m_unready = verdictsRead.error();
        return;
    }
    for (const auto& a : *appliedBefore) {
        applied.insert({a.symbol, a.exDate});
        if (!a.Applies()) continue;  // dropped: looked at and left out for good
        // A factor no reading gives (a record of an older version, or edited by hand) adjusts nothing.
        if (BelievableFactor(a.factor)) {
            m_factors.Add(a.symbol, a.exDate, a.factor, a.AdjustsVolume());
            continue;
        }
        // The record's key stays in applied, so it is not planned anew; only this check tells of
        // the factor left out.
        m_events.Emit(event::HistoryCheck{a.symbol, "Check " + a.symbol + ": the ledger's factor of " +
                                                        DayText(a.exDate) + " (x" + FactorText(a.factor) +
                                                        ") is not applied"});
    }
    // emplace keeps the first verdict when the ledger gives two for one symbol and ex-date.
    std::map<Key, WitnessVerdict> verdicts;
    for (const WitnessVerdict& v : *verdictsRead) verdicts.emplace(Key{v.symbol, v.exDate}, v);

    // One action per symbol and ex-date: a text listed twice counts once, different texts multiply.
    std::map<Key, Pending> met;
    // Pairs of key and text already met; insert's second is false for a repeat, so the same text
    // in two lists is taken once.
    std::set<std::pair<Key, std::string>> texts;
    for (const auto& action : KeptActions(m_dataFolder, from, to)) {
        const Key key{action.symbol, action.exDate};
        if (applied.contains(key) || !texts.insert({key, action.subject}).second) continue;
        // What the exchange's previous close decided of it: contradicted (looked for on later
        // sessions), moved to a later session, dropped, or a demerger's ratio, applied below.
        const auto verdict = verdicts.find(key);
        if (verdict != verdicts.end() && verdict->second.kind != VerdictKind::Confirmed) continue;
        // The report shows only the first kShownOfLongSubject characters, followed by "...".
        if (action.subject.size() > kLongestSubject) {
            m_events.Emit(
                event::HistoryNotAdjusted{action.symbol, action.exDate,
                                          "text of " + std::to_string(action.subject.size()) + " characters, not read",
                                          action.subject.substr(0, kShownOfLongSubject) + "..."});
            continue;
        }
        const SubjectReading reading = ReadSubject(action.subject);
        if (!reading.Adjusting()) {
            m_events.Emit(event::HistoryNotAdjusted{action.symbol, action.exDate, reading.why, action.subject});
            continue;
        }
        // A new entry has an empty symbol and is filled with factor 1, so the product starts
        // there; e.g. texts read as 0.5 and 0.2 give 0.1 and the subject "first / second". Basis
        // is Announced when a Confirmed verdict backs it, NoWitness when there is no verdict.
        Pending& p = met[key];
        if (p.symbol.empty())
            p = {action.symbol, action.exDate, 1, "", verdict == verdicts.end() ? Basis::NoWitness : Basis::Announced};
        p.factor *= reading.factor;
        p.subject += (p.subject.empty() ? "" : " / ") + action.subject;
    }
    // Runs after the lists, so where a list's action and a verdict meet on one key the list's
    // entry stays.
    AddShown(verdicts, from, to, applied, met);
    for (const auto& [key, p] : met) {
        // Each text's factor is in range; together they may not be.
        if (!BelievableFactor(p.factor)) {
            m_events.Emit(event::HistoryNotAdjusted{p.symbol, p.exDate, "factors together out of range", p.subject});
            continue;
        }
        // The last argument is whether volume is adjusted too, as AdjustsVolume gives for the
        // ledger's records; a demerger's ratio adjusts prices only.
        m_factors.Add(p.symbol, p.exDate, p.factor, p.reason != AdjustmentReason::Demerger);
        m_pending.push_back(p);
    }
}

// Only Moved, Witnessed and Demerger verdicts add an entry, each with the verdict's own factor and
// subject; a Moved one is keyed by the session it showed on, so its listed ex-date, skipped in
// PlanAdjustments, comes back under the later day. The range, applied and met checks use that
// final key.
void AdjustedImports::AddShown(const std::map<Key, WitnessVerdict>& verdicts, Date from, Date to,
                               const std::set<Key>& applied, std::map<Key, Pending>& met) {
    for (const auto& [key, v] : verdicts) {
        Pending p{v.symbol, v.exDate, v.factor, v.subject};
        if (v.kind == VerdictKind::Moved) {
            p.exDate = v.session;
            p.basis = Basis::Moved;
            p.why = "listed for " + DayText(v.exDate) + ", shown on " + DayText(v.session);
        } else if (v.kind == VerdictKind::Witnessed) {
            p.basis = Basis::Witnessed;
            p.reason = AdjustmentReason::Witnessed;
            p.why = "the exchange's previous close";
        } else if (v.kind == VerdictKind::Demerger) {
            p.basis = Basis::Demerger;
            p.reason = AdjustmentReason::Demerger;
            p.why = "the exchange's previous close";
        } else {
            continue;
        }
        const Key at{p.symbol, p.exDate};
        if (p.exDate < from || p.exDate > to || applied.contains(at) || met.contains(at)) continue;
        met.emplace(at, p);
    }
}

// Renames not Refused are followed; for each, CarriedParts gives the history parts of its old
// symbol. A Carried one is already in the database, so its parts are kept by new symbol in
// m_aliases for HistoryFiles to adjust with that symbol; any other goes to m_carries, to be
// imported now and recorded by Applied.
void AdjustedImports::PlanRenames() {
    const auto renames = m_ledger.Renames(m_exchange);
    if (!renames) {
        m_unready = renames.error();
        return;
    }
    std::vector<const RenameRecord*> followed;
    for (const RenameRecord& r : *renames)
        if (r.state != RenameState::Refused) followed.push_back(&r);
    // No closes are read when there is nothing to follow.
    if (followed.empty()) return;
    const auto closes = m_ledger.Closes(m_exchange);
    if (!closes) {
        m_unready = closes.error();
        return;
    }
    const KeptCloses kept(*closes);
    const SymbolChangeIndex changes(KeptSymbolChanges(m_dataFolder));
    for (const RenameRecord* r : followed) {
        auto parts = CarriedParts(*r, changes, kept);
        if (r->state == RenameState::Carried) {
            // Its quotes are in the database under the new symbol: a later action of it adjusts them too.
            auto& aliases = m_aliases[r->newSymbol];
            aliases.insert(aliases.end(), parts.begin(), parts.end());
        } else {
            m_carries.push_back({*r, std::move(parts)});
        }
    }
}

// The error_code overload keeps a missing or locked temporary from throwing out of the destructor.
AdjustedImports::~AdjustedImports() {
    std::error_code ec;
    for (const auto& t : m_temporaries) std::filesystem::remove(t, ec);
}

// The name is registered before anything is written, so the destructor removes it even when
// writing fails.
std::string AdjustedImports::Temporary(const std::string& beside) {
    m_temporaries.push_back(TemporaryNameBeside(PathOf(beside)));
    return TextOf(m_temporaries.back());
}

Result<std::string> AdjustedImports::DayFile(Date day, const std::string& keptFile) {
    std::error_code ec;
    // A factor with an ex-date after the day means the day's quotes lie before that ex-date; with
    // none, or no kept file, the kept file is imported as it is.
    if (!m_factors.AnyAfter(day) || !std::filesystem::exists(PathOf(keptFile), ec)) return keptFile;
    const std::string copy = Temporary(keptFile);
    if (auto written = WriteAdjustedDay(keptFile, day, m_factors, copy, m_layout); !written) return written.failure();
    return copy;
}

// The adjusted history comes first, then the carried renames; a file is listed only when it got
// rows. Each symbol gets one part up to its latest new ex-date, and m_factors holds every factor
// to apply within it. m_jumps and m_carried are kept for Applied.
Result<std::vector<std::string>> AdjustedImports::HistoryFiles() {
    std::vector<std::string> files;
    const auto beside = [this](const char* name) {
        return Temporary(m_dataFolder + static_cast<char>(std::filesystem::path::preferred_separator) + name);
    };
    if (!m_pending.empty()) {
        std::map<std::string, Date> exDates;  // each symbol's history up to its last new ex-date
        // The first lookup inserts a default Date, and max then keeps each symbol's latest
        // ex-date.
        for (const auto& p : m_pending) exDates[p.symbol] = std::max(exDates[p.symbol], p.exDate);
        std::vector<HistoryPart> parts;
        for (const auto& [symbol, exDate] : exDates) {
            parts.push_back({symbol, exDate, symbol, {symbol}, true});
            // The quotes carried under it before, from the names it had.
            if (const auto it = m_aliases.find(symbol); it != m_aliases.end())
                parts.insert(parts.end(), it->second.begin(), it->second.end());
        }
        const std::string file = beside(kHistoryName);
        const auto rewrite = WriteHistoryParts(m_dataFolder, parts, m_factors, m_layout, file);
        if (!rewrite) return rewrite.failure();
        m_jumps = rewrite->jumps;
        if (rewrite->rows > 0) files.push_back(file);
    }
    if (!m_carries.empty()) {
        std::vector<HistoryPart> parts;
        for (const Carry& c : m_carries) parts.insert(parts.end(), c.parts.begin(), c.parts.end());
        const std::string file = beside(kRenamesName);
        const auto carried = WriteHistoryParts(m_dataFolder, parts, m_factors, m_layout, file);
        if (!carried) return carried.failure();
        m_carried = carried->rowsAs;
        if (carried->rows > 0) files.push_back(file);
    }
    return files;
}

// The adjustments are recorded in one call, and their events and jump checks are emitted only once
// the ledger took them; clearing m_pending keeps a second call from recording them again. Renames
// are recorded one at a time, and m_carries is cleared only when every one was recorded.
Result<> AdjustedImports::Applied() {
    if (!m_pending.empty()) {
        std::vector<AdjustmentRecord> records;
        for (const auto& p : m_pending)
            records.push_back({p.symbol, p.exDate, p.factor, p.subject, "", p.reason, p.why});
        if (const auto recorded = m_ledger.RecordAdjustments(m_exchange, records); !recorded)
            return Fail("ledger: " + recorded.error());
        for (const auto& p : m_pending)
            m_events.Emit(event::HistoryAdjusted{p.symbol, p.exDate, p.factor, p.subject, p.basis});
        for (const auto& j : m_jumps)
            m_events.Emit(event::HistoryCheck{j.symbol, "Check " + j.symbol + ": close " +
                                                            FormatFixed(j.closeBefore, 2) + " on " + DayText(j.before) +
                                                            ", " + FormatFixed(j.closeFrom, 2) + " on " +
                                                            DayText(j.from) + " after adjusting"});
        m_pending.clear();
    }
    for (Carry& c : m_carries) {
        c.rename.state = RenameState::Carried;
        // operator[] gives 0 for a new symbol no quotes were carried under.
        c.rename.quotes = m_carried[c.rename.newSymbol];
        c.rename.recorded.clear();
        if (const auto recorded = m_ledger.RecordRename(m_exchange, c.rename); !recorded)
            return Fail("ledger: " + recorded.error());
        m_events.Emit(event::Renamed{c.rename.oldSymbol, c.rename.newSymbol, c.rename.quotes});
    }
    m_carries.clear();
    return Ok();
}

}  // namespace ledrovo
