#include "adjust/SubjectReader.h"

#include <cmath>
#include <vector>

#include "adjust/TextForms.h"
#include "base/Numbers.h"
#include "base/Text.h"

namespace ledrovo {
namespace {

// Actions whose effect on the price no factor from the text can tell: the whole text adjusts nothing.
struct Blocker {
    TextForm pattern;
    const char* why;
};

// The adjusting actions, each read by one pattern with two numbers.
enum class Adjusting { Bonus, Split, Consolidation };
struct Adjuster {
    TextForm pattern;
    Adjusting kind;
};

// Actions that leave the number of shares as it was.
struct Named {
    TextForm pattern;
    const char* why;
};

// The two face values: "Rs 10/- Per Share To Re 1", "Rs.5/- to Rs.2/-", "Re 1 Per Share To Rs 10".
constexpr char kFaceValues[] =
    R"(\b(?:rs|re|inr)\.?\s*(\d+(?:\.\d+)?)\s*(?:/-)?\s*(?:per\s*(?:equity\s*)?share|each)?\s*to\s*)"
    R"((?:rs|re|inr)\.?\s*(\d+(?:\.\d+)?))";

const std::vector<Blocker>& Blockers() {
    static const std::vector<Blocker> kTable = {
        {TextForm(R"(bonus\s*(?:of\s*)?(?:debenture|ncrp|ncd|preference|pref\b|redeemable|dvr))"),
         "bonus debentures or preference shares"},
        {TextForm(R"(de-?\s*merger)"), "demerger"},
        {TextForm(R"(capital\s*reduction|reduction\s*(?:of|in)\s*(?:share\s*)?capital)"), "capital reduction"},
    };
    return kTable;
}

const std::vector<Adjuster>& Adjusters() {
    static const std::vector<Adjuster> kTable = {
        {TextForm(R"(bonus\s*(?:issue\s*)?(?:of\s*)?(?:equity\s*)?(?:shares?\s*)?(\d+)\s*:\s*(\d+))"),
         Adjusting::Bonus},
        // The text between the name and the face values may not hold a number or a "/": the face
        // values of another part of a combined text are not this split's.
        {TextForm(std::string(R"((?:(?:face\s*val\w*\s*)?split|fv\s*spl\w*|sub-?\s*division)[^\d/]{0,40}?)") +
                  kFaceValues),
         Adjusting::Split},
        {TextForm(std::string(R"(consolidat\w*[^\d/]{0,60}?)") + kFaceValues), Adjusting::Consolidation},
    };
    return kTable;
}

const std::vector<Named>& NotAdjusting() {
    static const std::vector<Named> kTable = {
        {TextForm(R"(dividend|divdend|\bdiv\b)"), "dividend"},
        {TextForm(R"(\brights?\b)"), "rights"},
        {TextForm(R"(general\s*meeting|\bagm\b|\begm\b)"), "general meeting"},
        {TextForm(R"(interest)"), "interest"},
        {TextForm(R"(redemption)"), "redemption"},
        {TextForm(R"(buy\s*-?\s*back)"), "buy-back"},
        {TextForm(R"(distribution)"), "distribution"},
    };
    return kTable;
}

// A word of an adjusting action left over once the patterns have read theirs: a text not read whole.
const TextForm& AdjustingWord() {
    static const TextForm kWord(R"(bonus|split|splt|sub-?\s*division|consolidat)");
    return kWord;
}

constexpr char kUnread[] = "not read for certain";

// Lower case, blanks of any kind and number as one space.
std::string Normal(std::string_view text) {
    std::string out;
    for (const char c : TrimView(text)) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// The factor of one action read from its two numbers; none when they make no such action.
std::optional<double> FactorOf(Adjusting kind, const TextForm::Match& m) {
    const auto a = ParseDecimal(m.groups[0]), b = ParseDecimal(m.groups[1]);
    if (!a || !b || *a <= 0 || *b <= 0) return std::nullopt;
    switch (kind) {
        case Adjusting::Bonus:  // a new shares for every b held
            return 1 + *a / *b;
        case Adjusting::Split:  // from face value a down to b
            if (*a > *b) return *a / *b;
            return std::nullopt;
        case Adjusting::Consolidation:  // from face value a up to b
            if (*a < *b) return *a / *b;
            return std::nullopt;
    }
    return std::nullopt;
}

SubjectReading Unread() {
    return {SubjectReading::Kind::Unread, 1, kUnread};
}

}  // namespace

bool BelievableFactor(double factor) {
    // Asked inside the range, not outside it: a NaN compares false with everything.
    return std::isfinite(factor) && factor <= kLargestFactor && factor >= 1 / kLargestFactor;
}

SubjectReading ReadSubject(std::string_view subject) {
    const std::string text = Normal(subject);
    for (const auto& b : Blockers())
        if (b.pattern.FoundIn(text)) return {SubjectReading::Kind::NotAdjusted, 1, b.why};

    double factor = 1;
    bool adjusts = false;
    std::string rest = text;  // the text with what the patterns read blanked out
    for (const auto& a : Adjusters()) {
        int found = 0;
        for (const TextForm::Match& m : a.pattern.All(text)) {
            const auto f = FactorOf(a.kind, m);
            // Two of a kind in one text is a revision or a typing slip more often than two actions.
            if (!f || !BelievableFactor(*f) || ++found > 1) return Unread();
            factor *= *f;
            adjusts = true;
            rest.replace(m.begin, m.end - m.begin, m.end - m.begin, ' ');
        }
    }
    if (AdjustingWord().FoundIn(rest)) return Unread();
    if (!BelievableFactor(factor)) return Unread();

    std::string named;
    for (const auto& n : NotAdjusting())
        if (n.pattern.FoundIn(text)) named += (named.empty() ? "" : ", ") + std::string(n.why);
    if (adjusts) return {SubjectReading::Kind::Adjusts, factor, named};
    if (!named.empty()) return {SubjectReading::Kind::NotAdjusted, 1, named};
    return Unread();
}

}  // namespace ledrovo
