/*
 * Judges one session's corporate actions by the witness's factor, which is the kept close over the
 * exchange's previous close, set against what the month's list announces for that exact session.
 * JudgeSession first looks again at the open contradicted verdicts, each of which may move here or
 * be dropped. It then judges each remaining witness: a believable announced factor is confirmed or
 * contradicted, a demerger takes the witnessed ratio, and a symbol with nothing listed takes the
 * split or bonus factor shown. Whatever stays unsettled becomes a check line.
 */
#include "adjust/PreviousCloseWitness.h"

#include <cmath>
#include <set>

#include "adjust/SubjectReader.h"
#include "adjust/TextForms.h"
#include "base/Numbers.h"

namespace ledrovo {
namespace {

std::string DayText(Date d) {
    return FormatDate(d, "dd-mm-yyyy");
}

// The texts of an arrangement whose effect on the price no text tells: the witness gives its ratio.
bool NamesDemerger(const std::string& subject) {
    // The form is written in lower case, so the subject is lowered before it is searched.
    static const TextForm kForm(R"(de-?\s*merger|scheme\s*of\s*arrangement)");
    std::string lower;
    for (const char c : subject) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return kForm.FoundIn(lower);
}

// The factors only splits and bonus issues give, from kLeastWitnessedFactor up.
const std::vector<double>& SplitAndBonusFactors() {
    static const std::vector<double> kFactors = [] {
        std::set<double> factors = {2, 2.5, 5, 10};
        for (int a = 1; a <= 10; ++a)
            for (int b = 1; b <= 10; ++b)
                if (const double f = double(a + b) / b; f >= kLeastWitnessedFactor) factors.insert(f);
        return std::vector<double>(factors.begin(), factors.end());
    }();
    return kFactors;
}

// The actions of one symbol on one session, as the list gives them.
struct Announced {
    double factor = 1;  // the adjusting texts' factors together
    bool adjusting = false;
    bool demerger = false;
    std::string subject;  // the texts, " / " between
};

Announced AnnouncedOn(const std::vector<CorporateAction>& actions, Date session) {
    Announced a;
    std::set<std::string> texts;
    for (const CorporateAction& action : actions) {
        // Only actions dated this session count, and an identical subject listed twice counts
        // once, so its factor is not multiplied in again.
        if (action.exDate != session || !texts.insert(action.subject).second) continue;
        a.subject += (a.subject.empty() ? "" : " / ") + action.subject;
        if (NamesDemerger(action.subject)) a.demerger = true;
        const SubjectReading reading = ReadSubject(action.subject);
        if (!reading.Adjusting()) continue;
        a.adjusting = true;
        a.factor *= reading.factor;
    }
    return a;
}

// The factor shown, to three decimals: the previous close is rounded to the paisa, so a fourth would
// show rounding ("x1.0999" for a 1:10 bonus's 1.1).
std::string Shown(double factor) {
    std::string text = FormatFixed(factor, 3);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return "x" + text;
}

event::HistoryCheck Check(const std::string& symbol, const std::string& text) {
    return {symbol, "Check " + symbol + ": " + text};
}

}  // namespace

bool ClosesDiffer(double keptClose, double previousClose) {
    const double apart = std::fabs(keptClose - previousClose);
    // Both bounds must be passed. A kept 100 against 99.95 is 0.05 apart and agrees, while a kept
    // 100 against 50 is 50 apart, above both 0.05 and 0.1, and differs.
    return apart > kDifferAmount && apart > kDifferRatio * std::fabs(keptClose);
}

bool Shows(double factor, double expected) {
    return std::isfinite(factor) && expected > 0 && std::fabs(factor / expected - 1) <= kShowsWithin;
}

std::optional<double> SplitOrBonusFactor(double factor) {
    for (const double f : SplitAndBonusFactors())
        if (Shows(factor, f)) return f;
    return std::nullopt;
}

SessionJudgement JudgeSession(Date session, const std::vector<Witnessed>& witnessed, const ListedActions& actions,
                              const std::vector<WitnessVerdict>& open) {
    SessionJudgement j;
    std::map<std::string, const Witnessed*, std::less<>> bySymbol;
    for (const Witnessed& w : witnessed)
        if (w.keptClose > 0 && w.previousClose > 0) bySymbol.emplace(w.symbol, &w);

    // The contradicted actions of earlier sessions, looked for once more.
    std::set<std::string, std::less<>> explained;
    // The verdict is taken by copy, so the changed one goes out in verdicts and open is left as
    // given. Verdicts of another kind, or dated this session or later, are not returned.
    for (WitnessVerdict v : open) {
        if (v.kind != VerdictKind::Contradicted || v.exDate >= session) continue;
        ++v.looks;
        const auto w = bySymbol.find(v.symbol);
        if (w != bySymbol.end() && ClosesDiffer(w->second->keptClose, w->second->previousClose) &&
            Shows(w->second->Factor(), v.factor)) {
            // The ex-date moved: the exchange applied the action on this session.
            v.kind = VerdictKind::Moved;
            v.session = session;
            explained.insert(v.symbol);
        } else if (v.looks >= kSessionsToLookAgain) {
            v.kind = VerdictKind::Dropped;
            const std::string why = "dropped: the exchange's previous close did not show it in " +
                                    std::to_string(kSessionsToLookAgain) + " sessions";
            j.dropped.push_back({v.symbol, v.exDate, v.factor, v.subject, "", AdjustmentReason::Dropped, why});
            j.told.push_back(event::HistoryNotAdjusted{v.symbol, v.exDate, why, v.subject});
        }
        j.verdicts.push_back(v);
    }

    static const std::vector<CorporateAction> kNone;
    for (const auto& [symbol, w] : bySymbol) {
        if (explained.contains(symbol)) continue;
        const double factor = w->Factor();
        const bool differ = ClosesDiffer(w->keptClose, w->previousClose);
        const std::vector<CorporateAction>* listed = &kNone;
        if (actions)
            if (const auto it = actions->find(symbol); it != actions->end()) listed = &it->second;
        const Announced announced = AnnouncedOn(*listed, session);
        const WitnessVerdict base{symbol, session, VerdictKind::Confirmed, factor, announced.subject, session};

        // An unbelievable announced factor falls through to the witness alone. A believable one is
        // confirmed only when the closes differ and show it. Either way the verdict carries the
        // announced factor, and the paths below are skipped.
        if (announced.adjusting && BelievableFactor(announced.factor)) {
            WitnessVerdict v = base;
            v.factor = announced.factor;
            if (!(differ && Shows(factor, announced.factor))) {
                v.kind = VerdictKind::Contradicted;
                j.told.push_back(Check(symbol, "announced " + announced.subject +
                                                   ", the exchange's previous close shows " + Shown(factor)));
            }
            j.verdicts.push_back(v);
            continue;
        }
        if (!differ) continue;
        if (announced.demerger) {
            // A demerger takes part of the price away: the previous close is below the close.
            if (factor > 1 && BelievableFactor(factor)) {
                WitnessVerdict v = base;
                v.kind = VerdictKind::Demerger;
                j.verdicts.push_back(v);
            } else {
                j.told.push_back(Check(symbol, "announced " + announced.subject +
                                                   ", the exchange's previous close shows " + Shown(factor)));
            }
            continue;
        }
        const std::string shows = "the exchange's previous close shows " + Shown(factor) + " on " + DayText(session);
        // The list is present but names nothing for this symbol, so the witness alone adjusts,
        // rounded to the exact factor it shows: a ratio of 1.998 is recorded as 2.
        if (actions && listed->empty()) {
            if (const auto f = SplitOrBonusFactor(factor)) {
                WitnessVerdict v = base;
                v.kind = VerdictKind::Witnessed;
                v.factor = *f;
                j.verdicts.push_back(v);
            } else {
                j.told.push_back(Check(symbol, shows + ", no action listed"));
            }
            continue;
        }
        if (!actions) {
            j.told.push_back(Check(symbol, shows + ", no list of corporate actions to tell why"));
            continue;
        }
        // The symbol has listed actions here, but none believably adjusting on this session, so
        // each of its listed subjects goes once into the check.
        std::string subjects;
        std::set<std::string> texts;
        for (const CorporateAction& a : *listed)
            if (texts.insert(a.subject).second) subjects += (subjects.empty() ? "" : " / ") + a.subject;
        j.told.push_back(Check(symbol, shows + ", listed: " + subjects));
    }
    return j;
}

}  // namespace ledrovo
