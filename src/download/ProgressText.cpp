#include "download/ProgressText.h"

#include <climits>
#include <cmath>

namespace ledrovo {

int ProgressBarLength(long progress, long maxProgress) {
    if (maxProgress == 0) return 0;
    const double p = std::floor(static_cast<double>(progress) / static_cast<double>(maxProgress) * 100.0);
    if (p == 0) return 0;
    const double n = std::nearbyint(p / 2.0);  // default rounding: halves to even
    if (n > INT_MAX) return INT_MAX;
    if (n < 0) return 0;
    return static_cast<int>(n);
}

std::string ProgressBar(long progress, long maxProgress) {
    return std::string(static_cast<std::size_t>(ProgressBarLength(progress, maxProgress)), '>');
}

std::vector<std::string> FinishedLines(const std::string& log, std::size_t appended) {
    std::vector<std::string> lines;
    if (appended == 0 || appended > log.size()) return lines;
    const std::size_t start = log.size() - appended;
    const std::size_t lastLf = log.rfind('\n');
    if (lastLf == std::string::npos || lastLf < start) return lines;
    std::size_t lineStart = 0;
    if (start > 0) {
        const std::size_t prevLf = log.rfind('\n', start - 1);
        lineStart = prevLf == std::string::npos ? 0 : prevLf + 1;
    }
    while (lineStart <= lastLf) {
        const std::size_t lf = log.find('\n', lineStart);
        std::string line = log.substr(lineStart, lf - lineStart);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        lineStart = lf + 1;
    }
    return lines;
}

}  // namespace ledrovo
