#include "adjust/DayHistory.h"

#include <algorithm>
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

// A price as the file writes it; 0 when it is none. The exchange's prices are digits with a point:
// those of at most 15 digits are read as an integer divided by a power of ten, both exact, so the
// one rounding gives what ParseDecimal gives. Any other text is read by it.
double PriceOf(std::string_view text) {
    text = TrimView(text);
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t digits = 0;
    int count = 0, decimals = -1;
    bool plain = !text.empty() && text.front() != '.' && text.back() != '.';
    for (const char c : text) {
        if (!plain) break;
        if (c == '.' && decimals < 0) {
            decimals = 0;
        } else if (c >= '0' && c <= '9' && ++count <= 15) {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (decimals >= 0) ++decimals;
        } else {
            plain = false;
        }
    }
    if (plain) return digits > 0 ? static_cast<double>(digits) / kTens[decimals < 0 ? 0 : decimals] : 0;
    const auto value = ParseDecimal(text);
    return value && *value > 0 ? *value : 0;
}

// The texts of a row are a few bytes: compared in place, without a call for each.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// a <= b, byte by byte as std::string_view compares.
bool NotAfter(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() <= b.size();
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

void DayHistory::Begin(Date day, std::uintmax_t fileBytes) {
    m_day = day;
    m_rows.clear();
    m_text.clear();
    // A row of a day file takes more than 48 bytes, and fewer than half of them are kept. Room made
    // at once spares copying the rows each time they outgrow it, and the memory each copy first
    // writes: only the room the rows fill is ever touched.
    constexpr std::uintmax_t kShortestRow = 48, kLargestHint = std::uintmax_t{1} << 28;
    fileBytes = std::min(fileBytes, kLargestHint);
    m_rows.reserve(static_cast<std::size_t>(fileBytes / kShortestRow));
    m_text.reserve(static_cast<std::size_t>(fileBytes / 2));
}

void DayHistory::Row(const DayRow& row) {
    if (!m_day) return;
    // The symbol as the import file writes it (BSE's names are padded with blanks).
    const std::string_view series = TrimView(row.series), isin = TrimView(row.isin);
    Seen s;
    s.at = static_cast<std::uint32_t>(m_text.size());
    for (auto [text, size] : {std::pair{row.symbol, &s.symbol},
                              {series, &s.series},
                              {isin, &s.isin},
                              {row.close, &s.closeText},
                              {row.previousClose, &s.previousClose}}) {
        m_text.append(text);
        *size = static_cast<std::uint32_t>(text.size());
    }
    s.close = PriceOf(row.close);
    s.imported = row.imported;
    m_rows.push_back(s);
}

DayHistory::Texts DayHistory::TextsOf(const std::string& text, const Seen& s) {
    const char* at = text.data() + s.at;
    const auto next = [&at](std::uint32_t size) {
        const std::string_view piece(at, size);
        at += size;
        return piece;
    };
    Texts t;
    t.symbol = next(s.symbol);
    t.series = next(s.series);
    t.isin = next(s.isin);
    t.close = next(s.closeText);
    t.previousClose = next(s.previousClose);
    return t;
}

const DayHistory::Seen* DayHistory::SessionCloses::Find(std::string_view symbol, std::string_view series) {
    const auto less = [this](const Seen& row, std::pair<std::string_view, std::string_view> key) {
        const Texts t = TextsOf(text, row);
        return std::pair{t.symbol, t.series} < key;
    };
    // Sizes first, most rows differ in them; symbol and series lie one after the other in the text,
    // and mostly in the one asked with too: then they are compared at once.
    const bool together = series.empty() || symbol.data() + symbol.size() == series.data();
    const auto is = [&](std::size_t i) {
        const Seen& row = rows[i];
        if (row.symbol != symbol.size() || row.series != series.size()) return false;
        const char* at = text.data() + row.at;
        if (together)
            return SameText({at, symbol.size() + series.size()}, {symbol.data(), symbol.size() + series.size()});
        return SameText({at, symbol.size()}, symbol) && SameText({at + symbol.size(), series.size()}, series);
    };
    // Mostly the row after the one found last, or a few further (rows of series not imported between).
    std::size_t found = cursor;
    const std::size_t near = std::min(cursor + 9, rows.size());
    while (found < near && !is(found)) ++found;
    if (found == near) {
        found = static_cast<std::size_t>(std::lower_bound(rows.begin(), rows.end(), std::pair{symbol, series}, less) -
                                         rows.begin());
        if (found == rows.size() || !is(found)) return nullptr;
    }
    cursor = found + 1;
    return &rows[found];
}

DayHistory::SessionCloses DayHistory::ByName(Date session, std::string text, std::vector<Seen> rows) {
    SessionCloses closes{session, std::move(text), {}, 0};
    const auto key = [&closes](const Seen& row) {
        const Texts t = TextsOf(closes.text, row);
        return std::pair{t.symbol, t.series};
    };
    // The exchange's files come by symbol and series: sorted only when not.
    if (!std::is_sorted(rows.begin(), rows.end(), [&](const Seen& a, const Seen& b) { return key(a) < key(b); }))
        std::stable_sort(rows.begin(), rows.end(), [&](const Seen& a, const Seen& b) { return key(a) < key(b); });
    // Of two rows alike the later was kept.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i + 1 == rows.size() || key(rows[i]) != key(rows[i + 1])) closes.rows.push_back(rows[i]);
    return closes;
}

DayHistory::SessionCloses& DayHistory::ClosesOf(Date session) {
    if (m_before.session == session) return m_before;
    // No text of the closes: the previous close is compared as a number.
    std::string text;
    std::vector<Seen> rows;
    m_closes.ForEach([&](const KeptClose& c) {
        if (c.session != session) return;
        Seen s;
        s.at = static_cast<std::uint32_t>(text.size());
        s.symbol = static_cast<std::uint32_t>(c.symbol.size());
        s.series = static_cast<std::uint32_t>(c.series.size());
        s.close = c.close;
        text.append(c.symbol).append(c.series);
        rows.push_back(s);
    });
    m_before = ByName(session, std::move(text), std::move(rows));
    return m_before;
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
            if (close && *close > 0 && !symbol.empty()) m_closes.Keep(CloseText{symbol, "", *close, day, ""});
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

std::vector<Witnessed> DayHistory::Witnesses(Date day, Date previous) {
    SessionCloses& before = ClosesOf(previous);
    before.cursor = 0;
    // The close kept of the session before for a row, and the row's previous close; none when the
    // row has no witness.
    const auto witness = [&before](const Seen& s, const Texts& t) -> std::optional<std::pair<double, double>> {
        if (!s.imported || s.close <= 0) return std::nullopt;
        // Like with like: the close of the same series, else the one an import file gave (it holds
        // the series the user imports); either only when it is the previous session's.
        const Seen* kept = before.Find(t.symbol, t.series);
        if (!kept) kept = before.Find(t.symbol, "");
        if (!kept) return std::nullopt;
        // The exchange prints the previous close as it printed the close: the same text agrees.
        const bool sameText = kept->closeText > 0 && SameText(TextsOf(before.text, *kept).close, t.previousClose);
        const double previousClose = sameText ? kept->close : PriceOf(t.previousClose);
        if (previousClose <= 0) return std::nullopt;
        return std::pair{kept->close, previousClose};
    };
    // The judging reads the first row of a symbol only, and decides nothing on one whose previous
    // close agrees with the close kept unless an action of the day names it. Which row is a symbol's
    // first is seen as they come when the rows come by symbol, as the exchange's files do; a row out
    // of that order ends this pass for the one below.
    std::vector<std::string_view> named;
    if (const ListedActions& actions = ActionsOf(day))
        for (const auto& [symbol, listed] : *actions)
            if (std::any_of(listed.begin(), listed.end(), [day](const CorporateAction& a) { return a.exDate == day; }))
                named.push_back(symbol);
    std::vector<Witnessed> witnessed;
    bool bySymbol = true, any = false;
    std::string_view lastRow, lastWitnessed;
    for (const Seen& s : m_rows) {
        const Texts t = TextsOf(m_text, s);
        bySymbol = NotAfter(lastRow, t.symbol);
        if (!bySymbol) break;
        lastRow = t.symbol;
        // A later row of the symbol witnessed last decides nothing.
        if (any && SameText(lastWitnessed, t.symbol)) continue;
        const auto w = witness(s, t);
        if (!w) continue;
        any = true;
        lastWitnessed = t.symbol;
        if (ClosesDiffer(w->first, w->second) || std::find(named.begin(), named.end(), t.symbol) != named.end())
            witnessed.push_back({std::string(t.symbol), w->first, w->second});
    }
    if (bySymbol) return witnessed;
    // Rows of a symbol apart: every row witnessed goes to the judging.
    witnessed.clear();
    before.cursor = 0;
    for (const Seen& s : m_rows) {
        const Texts t = TextsOf(m_text, s);
        if (const auto w = witness(s, t)) witnessed.push_back({std::string(t.symbol), w->first, w->second});
    }
    return witnessed;
}

void DayHistory::KeepUnkept() {
    if (!m_unkept) return;
    for (const Seen& s : m_unkept->rows) {
        const Texts t = TextsOf(m_unkept->text, s);
        m_closes.Keep(CloseText{t.symbol, t.series, s.close, m_unkept->day, t.isin});
    }
    m_unkept.reset();
}

DayHistory::Judged DayHistory::Judge(Date day) {
    KeepUnkept();
    Judged judged;
    DayHistoryRecord& record = judged.record;
    if (m_setup.witness) {
        const std::optional<Date> previous = m_previousSession ? m_previousSession(day) : std::nullopt;
        const std::vector<Witnessed> witnessed = previous ? Witnesses(day, *previous) : std::vector<Witnessed>{};
        SessionJudgement judgement = JudgeSession(day, witnessed, ActionsOf(day), m_open);
        record.verdicts = std::move(judgement.verdicts);
        record.dropped = std::move(judgement.dropped);
        judged.told = std::move(judgement.told);
    }
    if (m_changes && !m_changes->Empty()) {
        std::vector<DaySymbol> symbols;
        // Only the symbols some change of the list leads to.
        for (const Seen& s : m_rows) {
            if (!s.imported) continue;
            const Texts t = TextsOf(m_text, s);
            if (m_changes->IsNewSymbol(t.symbol))
                symbols.push_back({std::string(t.symbol), std::string(t.series), std::string(t.isin)});
        }
        record.renames = RenamesMet(day, symbols, *m_changes, m_closes, m_renames);
    }
    // The rows whose closes are kept: every priced one, unless a later session's close is kept for
    // its symbol and series, which only a day converted after a later one can meet.
    m_closeRows.clear();
    const std::optional<Date> latest = m_closes.LatestSession();
    const bool noneLater = !latest || *latest <= day;
    for (std::uint32_t row = 0; row < m_rows.size(); ++row) {
        const Seen& s = m_rows[row];
        if (s.close <= 0) continue;
        if (!noneLater) {
            const Texts t = TextsOf(m_text, s);
            const KeptClose* kept = m_closes.Find(t.symbol, t.series);
            if (kept && kept->session > day) continue;
        }
        m_closeRows.push_back(row);
    }
    record.closeTexts = {m_closeRows.size(), [this, day](std::size_t i) {
                             const Seen& s = m_rows[m_closeRows[i]];
                             const Texts t = TextsOf(m_text, s);
                             return CloseText{t.symbol, t.series, s.close, day, t.isin};
                         }};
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
    // The closes kept of the day are those of its rows kept now, unless some were kept of it before.
    // Every row judged to keep is kept (none has a later close kept); they go into the closes in
    // memory only when a later day is judged, which a run of one day never does.
    const bool keptBefore = m_closes.HadSession(day);
    std::size_t kept = 0;
    for (const std::uint32_t row : m_closeRows) m_rows[kept++] = m_rows[row];
    m_rows.resize(kept);
    m_before = m_setup.witness && !keptBefore ? ByName(day, m_text, m_rows) : SessionCloses{};
    m_unkept = Unkept{day, std::move(m_text), std::move(m_rows)};
    m_text.clear();
    m_rows.clear();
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
