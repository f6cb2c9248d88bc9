#include "adjust/DayHistory.h"

#include <filesystem>

#include "adjust/HistoryAdjuster.h"
#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/TempFile.h"

namespace ledrovo {
namespace {

std::string DayText(Date d) {
    return FormatDate(d, "dd-mm-yyyy");
}

double PriceOf(std::string_view text) {
    const auto value = ParseDecimal(TrimView(text));
    return value && *value > 0 ? *value : 0;
}

}  // namespace

DayHistory::DayHistory(Setup setup, Ledger& ledger, const RunEvents& events, PreviousSession previousSession)
    : m_setup(std::move(setup)), m_ledger(ledger), m_events(events), m_previousSession(std::move(previousSession)) {}

bool DayHistory::Keeps(Exchange exchange) {
    const DayFileFormat format = Profile(exchange).dayFile;
    return format == DayFileFormat::NseEquity || format == DayFileFormat::BseEquity;
}

bool DayHistory::FollowsRenames(Exchange exchange) {
    return Profile(exchange).dayFile == DayFileFormat::NseEquity;
}

void DayHistory::Begin(Date day) {
    m_day = day;
    m_rows.clear();
}

void DayHistory::Row(const DayRow& row) {
    if (!m_day) return;
    // The symbol as the import file writes it (BSE's names are padded with blanks).
    m_rows.push_back({std::string(row.symbol), std::string(TrimView(row.series)), std::string(TrimView(row.isin)),
                      PriceOf(row.close), PriceOf(row.previousClose), row.imported});
}

Result<> DayHistory::FillFromImportFiles(Date before) {
    const ImportLayout* layout = ImportLayoutOf(m_setup.exchange);
    if (!layout) return Ok();
    // The import files hold one series per symbol and neither its name nor the ISIN: their closes are
    // kept under no series, compared only with the rows an import file would hold, and no rename is
    // confirmed by them.
    std::vector<KeptClose> closes;
    std::string text;
    for (const auto& [day, file] : KeptImportFiles(m_setup.dataFolder)) {
        if (day >= before) break;
        text = ReadWholeFile(PathOf(file));
        size_t at = text.find('\n');  // past the header
        while (at != std::string::npos && at + 1 < text.size()) {
            size_t end = text.find('\n', at + 1);
            if (end == std::string::npos) end = text.size();
            std::string_view row(text.data() + at + 1, end - at - 1);
            if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
            const auto close = CloseOfRow(row, *layout);
            const std::string_view symbol = row.substr(0, row.find(','));
            if (close && *close > 0 && !symbol.empty()) m_closes.Keep({std::string(symbol), "", *close, day, ""});
            at = end;
        }
    }
    if (m_closes.Empty()) return Ok();
    return m_ledger.KeepCloses(m_setup.exchange, m_closes.All());
}

Result<> DayHistory::Load(Date day) {
    if (m_loaded) return m_unloaded.empty() ? Result<>() : Fail(m_unloaded);
    m_loaded = true;
    const auto fail = [this](const std::string& why) -> Result<> {
        m_unloaded = why;
        return Fail(why);
    };
    const auto closes = m_ledger.Closes(m_setup.exchange);
    if (!closes) return fail(closes.error());
    m_closes = KeptCloses(*closes);
    if (m_closes.Empty()) {
        // Once: the kept import files give the closes the ledger does not have yet.
        if (auto filled = FillFromImportFiles(day); !filled) return fail(filled.error());
    }
    const auto verdicts = m_ledger.Verdicts(m_setup.exchange);
    if (!verdicts) return fail(verdicts.error());
    for (const WitnessVerdict& v : *verdicts)
        if (v.kind == VerdictKind::Contradicted) m_open.push_back(v);
    const auto renames = m_ledger.Renames(m_setup.exchange);
    if (!renames) return fail(renames.error());
    for (const RenameRecord& r : *renames) m_renames.insert({r.oldSymbol, r.newSymbol, r.date});
    if (m_setup.followRenames && FollowsRenames(m_setup.exchange))
        m_changes.emplace(KeptSymbolChanges(m_setup.dataFolder));
    return Ok();
}

const ListedActions& DayHistory::ActionsOf(Date day) {
    const std::pair<int, int> month{Year(day), Month(day)};
    if (const auto it = m_months.find(month); it != m_months.end()) return it->second;
    ListedActions& listed = m_months[month];
    if (!Profile(m_setup.exchange).corporateActions) {
        // No list the program can read: no action is ever announced.
        listed.emplace();
        return listed;
    }
    // The month's list as the run keeps it; a month without one rules no action out.
    std::error_code ec;
    if (!std::filesystem::exists(PathOf(CorporateActionsPath(m_setup.dataFolder, month.first, month.second)), ec))
        return listed;
    listed.emplace();
    const Date first = MakeDate(month.first, month.second, 1);
    const Date last = std::chrono::sys_days{
        std::chrono::year{month.first} / std::chrono::month{static_cast<unsigned>(month.second)} / std::chrono::last};
    for (CorporateAction& a : KeptActions(m_setup.dataFolder, first, last)) (*listed)[a.symbol].push_back(std::move(a));
    return listed;
}

std::vector<Witnessed> DayHistory::Witnesses(Date previous) const {
    std::vector<Witnessed> witnessed;
    for (const Seen& s : m_rows) {
        if (!s.imported || s.close <= 0 || s.previousClose <= 0) continue;
        // Like with like: the close of the same series, else the one an import file gave (it holds
        // the series the user imports); either only when it is the previous session's.
        const KeptClose* kept = m_closes.Find(s.symbol, s.series);
        if (!kept || kept->session != previous) kept = m_closes.Find(s.symbol, "");
        if (!kept || kept->session != previous) continue;
        witnessed.push_back({s.symbol, kept->close, s.previousClose});
    }
    return witnessed;
}

DayHistory::Judged DayHistory::Judge(Date day) {
    Judged judged;
    DayHistoryRecord& record = judged.record;
    if (m_setup.witness) {
        const std::optional<Date> previous = m_previousSession ? m_previousSession(day) : std::nullopt;
        const std::vector<Witnessed> witnessed = previous ? Witnesses(*previous) : std::vector<Witnessed>{};
        SessionJudgement judgement = JudgeSession(day, witnessed, ActionsOf(day), m_open);
        record.verdicts = std::move(judgement.verdicts);
        record.dropped = std::move(judgement.dropped);
        judged.told = std::move(judgement.told);
    }
    if (m_changes && !m_changes->Empty()) {
        std::vector<DaySymbol> symbols;
        for (const Seen& s : m_rows)
            if (s.imported) symbols.push_back({s.symbol, s.series, s.isin});
        record.renames = RenamesMet(day, symbols, *m_changes, m_closes, m_renames);
    }
    for (const Seen& s : m_rows) {
        if (s.close <= 0) continue;
        const KeptClose* kept = m_closes.Find(s.symbol, s.series);
        if (!kept || kept->session <= day) record.closes.push_back({s.symbol, s.series, s.close, day, s.isin});
    }
    return judged;
}

Result<DayHistory::Judged> DayHistory::JudgeRows() {
    if (!m_day) return Fail("no day begun");
    if (auto loaded = Load(*m_day); !loaded) return loaded.failure();
    return Judge(*m_day);
}

void DayHistory::Converted() {
    if (!m_day) return;
    const Date day = *m_day;
    m_day.reset();
    if (const auto loaded = Load(day); !loaded) {
        m_events.Emit(event::Note{"History of " + DayText(day) + " not kept: " + loaded.error()});
        return;
    }
    const Judged judged = Judge(day);
    const DayHistoryRecord& record = judged.record;
    if (const auto kept = m_ledger.RecordDayHistory(m_setup.exchange, record); !kept) {
        m_events.Emit(event::Note{"History of " + DayText(day) + " not kept: " + kept.error()});
        return;
    }
    for (const KeptClose& c : record.closes) m_closes.Keep(c);
    for (const WitnessVerdict& v : record.verdicts) {
        std::erase_if(m_open, [&v](const WitnessVerdict& o) { return o.symbol == v.symbol && o.exDate == v.exDate; });
        if (v.kind == VerdictKind::Contradicted) m_open.push_back(v);
    }
    for (const RunEvent& e : judged.told) m_events.Emit(e);
    for (const RenameRecord& r : record.renames) {
        m_renames.insert({r.oldSymbol, r.newSymbol, r.date});
        if (r.state == RenameState::Refused) m_events.Emit(event::RenameNotFollowed{r.oldSymbol, r.newSymbol, r.why});
    }
}

}  // namespace ledrovo
