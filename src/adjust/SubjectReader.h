#pragma once
// What a corporate action's subject text, as the exchange publishes it, does to past prices. The
// reader goes by a table of the texts seen and never guesses: a text it cannot read for certain
// adjusts nothing and says so.
#include <string>
#include <string_view>

namespace ledrovo {

struct SubjectReading {
    enum class Kind {
        Adjusts,      // a bonus, a split or a consolidation, or several: factor is their product
        NotAdjusted,  // an action that changes no share count (a dividend, rights ...): why names it
        Unread,       // a text the reader cannot read for certain
    };
    Kind kind = Kind::Unread;
    // Past prices are divided by it, past volumes multiplied: 2 for a 1:1 bonus, 5 for a split from
    // Rs 10 to Rs 2, 0.1 for a consolidation from Re 1 to Rs 10.
    double factor = 1;
    // What the text names besides or instead ("dividend", "rights", "demerger" ...), or, for an
    // unread text, "not read for certain".
    std::string why;
    bool Adjusting() const { return kind == Kind::Adjusts; }
};

// Reads a text of any length; only the texts of the table's forms adjust.
SubjectReading ReadSubject(std::string_view subject);

// No action changes a share's count more than a thousandfold either way.
inline constexpr double kLargestFactor = 1000;

// Whether a factor, of one action or of several together, is a number in 1/1000..1000: one outside
// is a misread text, never applied.
bool BelievableFactor(double factor);

}  // namespace ledrovo
