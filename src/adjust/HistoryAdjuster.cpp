/*
 * Rewrites the kept daily import files, one per date and named by it, so that prices are divided
 * and volumes multiplied by corporate-action factors. PriceFactors gathers the factors of each
 * symbol by ex-date, and AdjustmentAt combines those that a given day still lies before.
 * AdjustImportRow rewrites one comma-separated row by an ImportLayout. WriteAdjustedDay applies
 * that to every row of one file. WriteHistoryParts gathers the rows of chosen symbols from every
 * kept file into one history file and compares closes on either side of each part's end.
 */
#include "adjust/HistoryAdjuster.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/Numbers.h"
#include "base/Paths.h"
#include "base/Text.h"

namespace ledrovo {
namespace {

namespace fs = std::filesystem;

constexpr ImportLayout kNseLayout{kNseImportHeader, 2, 6, 7, 8};
constexpr ImportLayout kBseLayout{kBseImportHeader, 3, 7, -1, 8};

// The whole file into text, whose buffer is kept from file to file; false when it cannot be read.
bool ReadInto(const std::string& path, std::string& text) {
    // Opened at its end so that tellg gives the size; seekg(0) then goes back to read it all.
    std::ifstream in(PathOf(path), std::ios::binary | std::ios::ate);
    if (!in) return false;
    const auto size = in.tellg();
    if (size < 0) return false;
    // resize reuses the buffer's capacity, so a caller that passes the same string from file to
    // file allocates again only for a larger file.
    text.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(text.data(), size));
}

bool WriteWhole(const std::string& path, std::string_view text) {
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The stream's state is read after close, so a failed final flush also counts as a failed
    // write.
    out.close();
    return static_cast<bool>(out);
}

// The text before the first comma, or the whole row when it has none.
std::string_view SymbolOf(std::string_view row) {
    return row.substr(0, row.find(','));
}

// Each line of text, its line break apart.
template <class Each>
void ForEachLine(std::string_view text, Each each) {
    // The break goes to each apart from the body, so callers can write back the file's own line
    // endings. "a\r\nb" gives ("a", "\r\n") and then ("b", "") for the last line without a break.
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        const size_t bodyEnd = end > at && text[end - 1] == '\r' ? end - 1 : end;
        each(text.substr(at, bodyEnd - at), text.substr(bodyEnd, next - bodyEnd));
        at = next;
    }
}

}  // namespace

const ImportLayout& NseImportLayout() {
    return kNseLayout;
}

const ImportLayout& BseImportLayout() {
    return kBseLayout;
}

const ImportLayout* ImportLayoutOf(Exchange exchange) {
    // F&O day files share the NSE layout; an exchange without day files has none.
    switch (Profile(exchange).dayFile) {
        case DayFileFormat::NseEquity:
        case DayFileFormat::NseFo:
            return &kNseLayout;
        case DayFileFormat::BseEquity:
            return &kBseLayout;
        case DayFileFormat::None:
            break;
    }
    return nullptr;
}

void PriceFactors::Add(const std::string& symbol, Date exDate, double factor, bool volumeToo) {
    // Factors that are not finite or not above zero are dropped. A price-only action keeps volumes
    // by a factor of 1.
    if (!std::isfinite(factor) || factor <= 0) return;
    m_actions[symbol].push_back({exDate, {factor, volumeToo ? factor : 1}});
    if (!m_latest || exDate > *m_latest) m_latest = exDate;
}

Adjustment PriceFactors::AdjustmentAt(std::string_view symbol, Date day) const {
    const auto it = m_actions.find(symbol);
    Adjustment by;
    if (it == m_actions.end()) return by;
    // Only actions whose ex-date is after day apply, so rows on or after an ex-date stay as they
    // are. A factor of 2 ex on the 10th and one of 1.5 ex on the 20th give just 1.5 on the 15th.
    for (const Action& a : it->second)
        if (a.exDate > day) by *= a.by;
    return by;
}

std::optional<std::string> AdjustImportRow(std::string_view row, double factor) {
    return AdjustImportRow(row, {factor, factor}, kNseLayout);
}

std::optional<std::string> AdjustImportRow(std::string_view row, Adjustment by, const ImportLayout& layout,
                                           std::string_view as) {
    const auto usable = [](double f) { return std::isfinite(f) && f > 0; };
    if (!usable(by.prices) || !usable(by.volume)) return std::nullopt;
    const auto fields = static_cast<size_t>(layout.fields);
    std::vector<std::string_view> f;
    size_t at = 0;
    // Splitting stops at one piece more than the layout's fields, so a row with extra columns is
    // rejected without splitting the rest of it.
    while (f.size() < fields + 1) {
        const size_t comma = row.find(',', at);
        f.push_back(row.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    if (f.size() != fields || f[0].empty()) return std::nullopt;
    // A non-empty as writes the row under another symbol.
    std::string out(as.empty() ? f[0] : as);
    // Columns before the four prices are copied unchanged.
    for (int i = 1; i < layout.open; ++i) out.append(",").append(f[static_cast<size_t>(i)]);
    for (int i = layout.open; i < layout.open + 4; ++i) {
        const auto price = ParseDecimal(f[static_cast<size_t>(i)]);
        if (!price) return std::nullopt;
        // Half a paisa up, as in decimal: 205.35 / 2 is 102.68, though the double of 205.35 is a shade less.
        const double paise = std::round(*price / by.prices * 100 * (1 + 1e-12));
        if (!std::isfinite(paise)) return std::nullopt;
        out += "," + FormatFixed(paise / 100, 2);
    }
    for (int i = layout.open + 4; i < layout.fields; ++i) {
        // Past the prices, only the volume and open-interest columns are scaled; every other
        // column is copied.
        if (i != layout.volume && i != layout.openInterest) {
            out.append(",").append(f[static_cast<size_t>(i)]);
            continue;
        }
        const auto count = ParseDecimal(f[static_cast<size_t>(i)]);
        if (!count) return std::nullopt;
        const double adjusted = std::round(*count * by.volume);
        // Within a whole number's range: beyond it llround gives no number worth writing.
        if (!(std::fabs(adjusted) < 9.2e18)) return std::nullopt;
        out += "," + FormatInt(std::llround(adjusted));
    }
    return out;
}

std::optional<double> CloseOfRow(std::string_view row, const ImportLayout& layout) {
    size_t start = 0;
    // The close is the fourth price, after open + 3 commas. When no comma follows it, substr takes
    // the rest of the row.
    for (int i = 0; i < layout.open + 3; ++i) {
        start = row.find(',', start);
        if (start == std::string_view::npos) return std::nullopt;
        ++start;
    }
    return ParseDecimal(row.substr(start, row.find(',', start) - start));
}

std::vector<std::pair<Date, std::string>> KeptImportFiles(const std::string& dataFolder) {
    std::vector<std::pair<Date, std::string>> files;
    std::error_code ec;
    // An error from the directory ends the listing, and the files found until then are returned.
    for (fs::directory_iterator it(PathOf(dataFolder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = TextOf(it->path().filename());
        // Only names of eight characters followed by ".txt" are taken, and of those only ones
        // whose digits make a valid date.
        if (name.size() != 12 || name.compare(8, 4, ".txt") != 0) continue;
        const auto y = ParseDigits(std::string_view(name).substr(0, 4));
        const auto m = ParseDigits(std::string_view(name).substr(4, 2));
        const auto d = ParseDigits(std::string_view(name).substr(6, 2));
        const auto date = y && m && d ? ValidDate(*y, *m, *d) : std::nullopt;
        if (date) files.emplace_back(*date, TextOf(it->path()));
    }
    // Sorted by date, so the callers read the days in order.
    std::sort(files.begin(), files.end());
    return files;
}

Result<> WriteAdjustedDay(const std::string& importFile, Date day, const PriceFactors& factors, const std::string& out,
                          const ImportLayout& layout) {
    std::string text;
    if (!ReadInto(importFile, text)) return Fail("cannot read " + importFile);
    std::string adjusted;
    adjusted.reserve(text.size());
    bool header = true;
    ForEachLine(text, [&](std::string_view line, std::string_view lineBreak) {
        // The first line is the header and is never adjusted. A row that needs no change, or
        // cannot be adjusted, is written as it was read.
        const Adjustment by = header ? Adjustment{} : factors.AdjustmentAt(SymbolOf(line), day);
        header = false;
        const auto row = by.None() ? std::nullopt : AdjustImportRow(line, by, layout);
        adjusted.append(row ? std::string_view(*row) : line);
        adjusted.append(lineBreak);
    });
    if (!WriteWhole(out, adjusted)) return Fail("cannot write " + out);
    return Ok();
}

Result<HistoryRewrite> WriteHistoryParts(const std::string& dataFolder, const std::vector<HistoryPart>& parts,
                                         const PriceFactors& factors, const ImportLayout& layout,
                                         const std::string& out, double jumpRatio) {
    HistoryRewrite result;
    struct Seen {
        std::optional<std::pair<Date, double>> before, from;  // adjusted closes either side of `until`
    };
    std::vector<Seen> seen(parts.size());
    std::vector<std::string> needles;
    Date last{};
    for (const HistoryPart& p : parts) {
        last = std::max(last, p.until);
        // Every row follows a line break: the first line is the header.
        needles.push_back("\n" + p.symbol + ",");
    }
    // A part still reads a day before its end, or after it until its first quote from it is seen.
    const auto wants = [&](size_t i, Date day) {
        // Once from is set, wants turns false, so from holds the first close on or after until,
        // while before is overwritten and ends as the last close before it.
        return day < parts[i].until || (parts[i].checkJump && !seen[i].from);
    };

    std::string history = std::string(layout.header) + "\r\n";
    std::string text, written;
    for (const auto& [day, file] : KeptImportFiles(dataFolder)) {
        // Past the last end only the first quote on or after each is wanted, for the jump check.
        if (day >= last + std::chrono::days{31}) break;
        bool any = false;
        // A file that no part wants is not read at all.
        for (size_t i = 0; i < parts.size() && !any; ++i) any = wants(i, day);
        if (!any) continue;
        if (!ReadInto(file, text)) return Fail("cannot read " + file);
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!wants(i, day)) continue;
            const HistoryPart& part = parts[i];
            const std::string& needle = needles[i];
            // The leading break in the needle keeps the header out and stops "ABC" from matching
            // "ABCD" rows.
            for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
                size_t end = text.find('\n', at + 1);
                if (end == std::string::npos) end = text.size();
                std::string_view row(text.data() + at + 1, end - at - 1);
                if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
                Adjustment by;
                // The factors of every name in factorsOf are combined, so one part can take the
                // actions of several symbols.
                for (const std::string& name : part.factorsOf) by *= factors.AdjustmentAt(name, day);
                if (part.checkJump)
                    if (const auto close = CloseOfRow(row, layout))
                        (day < part.until ? seen[i].before : seen[i].from) = std::pair{day, *close / by.prices};
                // On or after until, a row serves only the jump check and is not written. Only the
                // first match in that file is looked at.
                if (day >= part.until) break;
                const bool renamed = part.as != part.symbol;
                const auto adjusted =
                    by.None() ? std::nullopt : AdjustImportRow(row, by, layout, renamed ? part.as : "");
                if (adjusted) {
                    history.append(*adjusted);
                } else if (renamed) {
                    // When the row cannot be adjusted, the symbol is still replaced by the new
                    // name.
                    history.append(part.as).append(row.substr(part.symbol.size()));
                } else {
                    history.append(row);
                }
                history.append("\r\n");
                ++result.rows;
                // Rows are counted under the name they are written as.
                ++result.rowsAs[part.as];
            }
        }
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const Seen& s = seen[i];
        // The check needs a positive close from both sides of the part's end.
        if (!parts[i].checkJump || !s.before || !s.from || s.before->second <= 0 || s.from->second <= 0) continue;
        const double ratio = s.from->second / s.before->second;
        // With jumpRatio 1.5, an adjusted close going from 100 to 40 gives a ratio of 0.4, below
        // 1/1.5, and is told as a jump.
        if (ratio > jumpRatio || ratio < 1 / jumpRatio)
            result.jumps.push_back({parts[i].as, s.before->first, s.from->first, s.before->second, s.from->second});
    }
    if (!WriteWhole(out, history)) return Fail("cannot write " + out);
    return result;
}

Result<HistoryRewrite> WriteAdjustedHistory(const std::string& dataFolder, const std::map<std::string, Date>& exDates,
                                            const PriceFactors& factors, const std::string& out, double jumpRatio) {
    std::vector<HistoryPart> parts;
    // Each symbol becomes a part that ends at its ex-date, keeps its own name and factors, and has
    // the jump check on.
    for (const auto& [symbol, exDate] : exDates) parts.push_back({symbol, exDate, symbol, {symbol}, true});
    return WriteHistoryParts(dataFolder, parts, factors, kNseLayout, out, jumpRatio);
}

}  // namespace ledrovo
