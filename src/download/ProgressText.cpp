/*
 * Turns transfer progress into the length of a ">" bar, and picks the log lines that are final
 * enough to echo.
 */
#include "download/ProgressText.h"

#include <climits>
#include <cmath>

namespace ledrovo {

int ProgressBarLength(long progress, long maxProgress) {
    // A zero maximum gives an empty bar rather than a division by zero.
    if (maxProgress == 0) return 0;
    const double p = std::floor(static_cast<double>(progress) / static_cast<double>(maxProgress) * 100.0);
    if (p == 0) return 0;
    // 25 of 100 gives 25%, then 12.5, rounded to 12; 75 of 100 gives 37.5, rounded to 38; 300 of
    // 100 gives 150.
    const double n = std::nearbyint(p / 2.0);  // default rounding: halves to even
    if (n > INT_MAX) return INT_MAX;
    if (n < 0) return 0;
    return static_cast<int>(n);
}

std::string ProgressBar(long progress, long maxProgress) {
    return std::string(static_cast<std::size_t>(ProgressBarLength(progress, maxProgress)), '>');
}

std::vector<std::string> FinalLines(const std::string& log, std::size_t& echoed, bool all) {
    // The log may have shrunk below the echoed count.
    if (echoed > log.size()) echoed = log.size();
    std::size_t end = log.size();
    if (!all) {
        // The newest complete line may still get its status replaced; it is final once the
        // next line has begun.
        const std::size_t lastLf = log.rfind('\n');
        if (lastLf == std::string::npos) return {};
        if (lastLf + 1 == log.size()) {
            // For "a\nb\n", lastLf is 3 and prevLf is 1, so end is 2 and only "a" is final; the
            // check on lastLf being 0 keeps lastLf - 1 from wrapping.
            const std::size_t prevLf = lastLf == 0 ? std::string::npos : log.rfind('\n', lastLf - 1);
            end = prevLf == std::string::npos ? 0 : prevLf + 1;
        } else {
            end = lastLf + 1;
        }
    }
    std::vector<std::string> lines;
    std::size_t lineStart = echoed;
    while (lineStart < end) {
        std::size_t lf = log.find('\n', lineStart);
        if (lf == std::string::npos || lf >= end) lf = end;
        std::string line = log.substr(lineStart, lf - lineStart);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        lineStart = lf + 1;
    }
    echoed = end;
    return lines;
}

}  // namespace ledrovo
