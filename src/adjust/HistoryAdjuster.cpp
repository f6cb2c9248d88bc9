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

constexpr size_t kFields = 8;
enum Field { kSymbol, kDate, kOpen, kHigh, kLow, kClose, kVolume, kOpenInterest };

// The whole file into text, whose buffer is kept from file to file; false when it cannot be read.
bool ReadInto(const std::string& path, std::string& text) {
    std::ifstream in(PathOf(path), std::ios::binary | std::ios::ate);
    if (!in) return false;
    const auto size = in.tellg();
    if (size < 0) return false;
    text.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(text.data(), size));
}

bool WriteWhole(const std::string& path, std::string_view text) {
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return static_cast<bool>(out);
}

std::optional<double> CloseOf(std::string_view row) {
    size_t start = 0;
    for (int i = 0; i < kClose; ++i) {
        start = row.find(',', start);
        if (start == std::string_view::npos) return std::nullopt;
        ++start;
    }
    return ParseDecimal(row.substr(start, row.find(',', start) - start));
}

std::string_view SymbolOf(std::string_view row) {
    return row.substr(0, row.find(','));
}

// Each line of text, its line break apart.
template <class Each>
void ForEachLine(std::string_view text, Each each) {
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

void PriceFactors::Add(const std::string& symbol, Date exDate, double factor) {
    if (!std::isfinite(factor) || factor <= 0) return;
    m_actions[symbol].emplace_back(exDate, factor);
    if (!m_latest || exDate > *m_latest) m_latest = exDate;
}

double PriceFactors::At(std::string_view symbol, Date day) const {
    const auto it = m_actions.find(symbol);
    if (it == m_actions.end()) return 1;
    double factor = 1;
    for (const auto& [exDate, f] : it->second)
        if (exDate > day) factor *= f;
    return factor;
}

std::optional<std::string> AdjustImportRow(std::string_view row, double factor) {
    if (!std::isfinite(factor) || factor <= 0) return std::nullopt;
    std::vector<std::string_view> f;
    size_t at = 0;
    while (f.size() < kFields + 1) {
        const size_t comma = row.find(',', at);
        f.push_back(row.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    if (f.size() != kFields || f[kSymbol].empty()) return std::nullopt;
    std::string out = std::string(f[kSymbol]) + "," + std::string(f[kDate]);
    for (const int i : {kOpen, kHigh, kLow, kClose}) {
        const auto price = ParseDecimal(f[i]);
        if (!price) return std::nullopt;
        // Half a paisa up, as in decimal: 205.35 / 2 is 102.68, though the double of 205.35 is a shade less.
        const double paise = std::round(*price / factor * 100 * (1 + 1e-12));
        if (!std::isfinite(paise)) return std::nullopt;
        out += "," + FormatFixed(paise / 100, 2);
    }
    for (const int i : {kVolume, kOpenInterest}) {
        const auto count = ParseDecimal(f[i]);
        if (!count) return std::nullopt;
        const double adjusted = std::round(*count * factor);
        // Within a whole number's range: beyond it llround gives no number worth writing.
        if (!(std::fabs(adjusted) < 9.2e18)) return std::nullopt;
        out += "," + FormatInt(std::llround(adjusted));
    }
    return out;
}

std::vector<std::pair<Date, std::string>> KeptImportFiles(const std::string& dataFolder) {
    std::vector<std::pair<Date, std::string>> files;
    std::error_code ec;
    for (fs::directory_iterator it(PathOf(dataFolder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = TextOf(it->path().filename());
        if (name.size() != 12 || name.compare(8, 4, ".txt") != 0) continue;
        const auto y = ParseDigits(std::string_view(name).substr(0, 4));
        const auto m = ParseDigits(std::string_view(name).substr(4, 2));
        const auto d = ParseDigits(std::string_view(name).substr(6, 2));
        const auto date = y && m && d ? ValidDate(*y, *m, *d) : std::nullopt;
        if (date) files.emplace_back(*date, TextOf(it->path()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

Result<> WriteAdjustedDay(const std::string& importFile, Date day, const PriceFactors& factors,
                          const std::string& out) {
    std::string text;
    if (!ReadInto(importFile, text)) return Fail("cannot read " + importFile);
    std::string adjusted;
    adjusted.reserve(text.size());
    bool header = true;
    ForEachLine(text, [&](std::string_view line, std::string_view lineBreak) {
        const double factor = header ? 1 : factors.At(SymbolOf(line), day);
        header = false;
        const auto row = factor == 1 ? std::nullopt : AdjustImportRow(line, factor);
        adjusted.append(row ? std::string_view(*row) : line);
        adjusted.append(lineBreak);
    });
    if (!WriteWhole(out, adjusted)) return Fail("cannot write " + out);
    return Ok();
}

Result<HistoryRewrite> WriteAdjustedHistory(const std::string& dataFolder, const std::map<std::string, Date>& exDates,
                                            const PriceFactors& factors, const std::string& out, double jumpRatio) {
    HistoryRewrite result;
    struct Seen {
        std::optional<std::pair<Date, double>> before, from;  // adjusted closes either side of the ex-date
    };
    std::map<std::string, Seen, std::less<>> seen;
    Date last{};
    for (const auto& [symbol, exDate] : exDates) last = std::max(last, exDate);

    std::string history = std::string(kNseImportHeader) + "\r\n";
    std::string text, needle;
    for (const auto& [day, file] : KeptImportFiles(dataFolder)) {
        // Past the last ex-date only the first quote on or after each is wanted, for the jump check.
        if (day >= last + std::chrono::days{31}) break;
        if (!ReadInto(file, text)) return Fail("cannot read " + file);
        for (const auto& [symbol, exDate] : exDates) {
            Seen& s = seen[symbol];
            if (day >= exDate && s.from) continue;
            // Every row follows a line break: the first line is the header.
            needle = "\n" + symbol + ",";
            for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
                size_t end = text.find('\n', at + 1);
                if (end == std::string::npos) end = text.size();
                std::string_view row(text.data() + at + 1, end - at - 1);
                if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
                const double factor = factors.At(symbol, day);
                const auto close = CloseOf(row);
                if (close) (day < exDate ? s.before : s.from) = std::pair{day, *close / factor};
                if (day >= exDate) break;
                const auto adjusted = AdjustImportRow(row, factor);
                history.append(adjusted ? std::string_view(*adjusted) : row);
                history.append("\r\n");
                ++result.rows;
            }
        }
    }
    for (const auto& [symbol, s] : seen) {
        if (!s.before || !s.from || s.before->second <= 0 || s.from->second <= 0) continue;
        const double ratio = s.from->second / s.before->second;
        if (ratio > jumpRatio || ratio < 1 / jumpRatio)
            result.jumps.push_back({symbol, s.before->first, s.from->first, s.before->second, s.from->second});
    }
    if (!WriteWhole(out, history)) return Fail("cannot write " + out);
    return result;
}

}  // namespace ledrovo
