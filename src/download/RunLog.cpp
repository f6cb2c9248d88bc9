#include "download/RunLog.h"

#include <algorithm>
#include <ostream>

namespace ledrovo {

std::vector<std::string> FinalLines(const std::string& log, std::size_t& echoed, bool all) {
    if (echoed > log.size()) echoed = log.size();
    std::size_t end = log.size();
    if (!all) {
        // The newest complete line may still get its status replaced; it is final once the
        // next line has begun.
        const std::size_t lastLf = log.rfind('\n');
        if (lastLf == std::string::npos) return {};
        if (lastLf + 1 == log.size()) {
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

void StreamRunLog::Append(const std::string& text) {
    m_text += text;
    Echo(false);
}

void StreamRunLog::Cut(std::size_t n) {
    m_text.erase(n >= m_text.size() ? 0 : m_text.size() - n);
    m_echoed = std::min(m_echoed, m_text.size());
}

void StreamRunLog::Echo(bool all) {
    for (const std::string& line : FinalLines(m_text, m_echoed, all)) m_out << line << '\n';
    m_out.flush();
}

void ClockWatchdog::Arm() {
    if (!m_running) {
        m_running = true;
        m_nextTick = Clock::now() + m_interval;
    }
    m_count.Arm();
}

void ClockWatchdog::Disarm() {
    m_count.Disarm();
    m_running = false;
}

void ClockWatchdog::Progress(long, long) {
    // A tick that fell due while the transfer ran, one at a time, as a window's timer delivers them.
    if (!m_running || Clock::now() < m_nextTick) return;
    m_nextTick = Clock::now() + m_interval;
    if (m_count.Tick()) m_stop.AbortTransfer();
}

}  // namespace ledrovo
