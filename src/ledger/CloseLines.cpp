/*
 * Reads and rewrites a tab-separated list of kept closes, one line per symbol and series: symbol,
 * series, close, ISO session date and ISIN. ForEachLine walks the text and ReadLine drops any
 * malformed line; ReadCloseLines copies what is left into KeptClose values. MergeCloseLines checks
 * each new close and sorts the kept and the new lines by symbol and series. It then merges the two
 * sorted runs, so each key is written once, from its latest session.
 */
#include "ledger/CloseLines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/Dates.h"

namespace ledrovo {
namespace {

// Its texts are views, not copies, so a Line read from text is valid only while that text lives.
struct Line {
    std::string_view symbol, series, isin;
    double close = 0;
    Date session{};
};

std::pair<std::string_view, std::string_view> KeyOf(const Line& line) {
    return {line.symbol, line.series};
}

bool ByKey(const Line& a, const Line& b) {
    return KeyOf(a) < KeyOf(b);
}

std::optional<Line> ReadLine(std::string_view text) {
    std::string_view fields[5];
    for (int i = 0; i < 5; ++i) {
        // The fifth field runs to the line's end, tabs and all; a line with fewer than four tabs
        // is no line.
        const size_t tab = i < 4 ? text.find('\t') : std::string_view::npos;
        if (i < 4 && tab == std::string_view::npos) return std::nullopt;
        fields[i] = text.substr(0, tab);
        if (i < 4) text.remove_prefix(tab + 1);
    }
    Line line{fields[0], fields[1], fields[4]};
    const auto [end, ec] = std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), line.close);
    const auto session = DateFromIso(fields[3]);
    // The close must be read to its last character, so "12.5x" is refused; !(close > 0) also turns
    // away NaN.
    if (ec != std::errc() || end != fields[2].data() + fields[2].size() || !(line.close > 0) ||
        !std::isfinite(line.close) || !session)
        return std::nullopt;
    line.session = *session;
    return line;
}

template <class Each>
void ForEachLine(std::string_view lines, Each each) {
    while (!lines.empty()) {
        const size_t end = lines.find('\n');
        if (const auto line = ReadLine(lines.substr(0, end))) each(*line);
        if (end == std::string_view::npos) break;
        lines.remove_prefix(end + 1);
    }
}

// A plain loop: find_first_of searches the set once per character.
bool Plain(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; });
}

// close in its shortest form. A price of whole paise reads back from "rupees.paise", trailing zeros
// dropped, and no shorter text does; written so, it skips the general search for the shortest form.
void AppendClose(std::string& out, double close) {
    char text[32];
    char* end = nullptr;
    const double paise = std::round(close * 100);
    // 12.05 gives 1205 paise, and 1205 / 100 compares equal to 12.05, so "12.05" is written; 12.5
    // gives "12.5" and 100 gives "100". 0.123 rounds to 12 paise, and 0.12 differs, so to_chars
    // writes it. The 1e12 bound keeps the paise well inside an int64.
    if (close > 0 && close < 1e12 && paise / 100 == close) {
        const auto whole = static_cast<std::int64_t>(paise);
        end = std::to_chars(text, text + sizeof text, whole / 100).ptr;
        if (const auto cents = static_cast<int>(whole % 100); cents != 0) {
            *end++ = '.';
            *end++ = static_cast<char>('0' + cents / 10);
            if (cents % 10 != 0) *end++ = static_cast<char>('0' + cents % 10);
        }
    } else {
        end = std::to_chars(text, text + sizeof text, close).ptr;
    }
    out.append(text, end);
}

// Lines in the order of their symbols and series; those alike stay in the order they came.
void Order(std::vector<Line>& lines) {
    // The sort is stable, so of the lines with one key a later one still comes later, which the
    // merge's tie rule counts on.
    if (!std::is_sorted(lines.begin(), lines.end(), ByKey)) std::stable_sort(lines.begin(), lines.end(), ByKey);
}

}  // namespace

std::vector<KeptClose> ReadCloseLines(std::string_view lines) {
    std::vector<KeptClose> closes;
    ForEachLine(lines, [&closes](const Line& l) {
        closes.push_back({std::string(l.symbol), std::string(l.series), l.close, l.session, std::string(l.isin)});
    });
    return closes;
}

Result<std::string> MergeCloseLines(std::string_view lines, const std::vector<const CloseTexts*>& closes) {
    std::vector<Line> kept, added;
    std::size_t count = 0;
    for (const CloseTexts* texts : closes) count += texts->count;
    added.reserve(count);
    ForEachLine(lines, [&kept](const Line& l) { kept.push_back(l); });
    for (const CloseTexts* texts : closes) {
        for (std::size_t i = 0; i < texts->count; ++i) {
            const CloseText c = texts->at(i);
            const bool price = std::isfinite(c.close) && c.close > 0;
            // One bad close fails the whole merge, and no text is returned.
            if (!price || !Plain(c.symbol) || !Plain(c.series) || !Plain(c.isin))
                return Fail("the close of " + std::string(c.symbol) + " " + std::string(c.series) + " on " +
                            FormatDate(c.session, "dd-mm-yyyy") +
                            " not kept: " + (price ? "a tab or a line end in its texts" : "it is no price"));
            added.push_back({c.symbol, c.series, c.isin, c.close, c.session});
        }
    }
    Order(kept);
    Order(added);
    std::string merged;
    merged.reserve(lines.size() + added.size() * 48);
    std::optional<Date> lastSession;
    std::string sessionText;
    const auto write = [&](const Line& l) {
        // The session's text is formatted once for each run of lines of one session.
        if (lastSession != l.session) {
            lastSession = l.session;
            sessionText = IsoDate(l.session);
        }
        merged.append(l.symbol).append(1, '\t').append(l.series).append(1, '\t');
        AppendClose(merged, l.close);
        merged.append(1, '\t').append(sessionText).append(1, '\t').append(l.isin).append(1, '\n');
    };
    std::size_t i = 0, j = 0;
    while (i < kept.size() || j < added.size()) {
        // The smaller of the two front keys is taken: with kept at (ABC, EQ) and added at (ABB,
        // EQ), ABB goes first.
        const auto key =
            j == added.size() || (i < kept.size() && ByKey(kept[i], added[j])) ? KeyOf(kept[i]) : KeyOf(added[j]);
        std::optional<Line> line;
        const auto keep = [&line](const Line& l) {
            if (!line) {
                line = l;
            } else if (l.session >= line->session) {
                const std::string_view isin = l.isin.empty() ? line->isin : l.isin;
                line = l;
                line->isin = isin;
            }
        };
        for (; i < kept.size() && KeyOf(kept[i]) == key; ++i) keep(kept[i]);
        for (; j < added.size() && KeyOf(added[j]) == key; ++j) keep(added[j]);
        write(*line);
    }
    return merged;
}

}  // namespace ledrovo
