#pragma once
// A run's log as the user reads it: each event told as a line. A date's line shows its latest status:
// "07-03-2011....Downloading" becomes "07-03-2011....Completed". The console and the log file write
// a line once it is final; the progress window shows every line and replaces a date's line as its
// status changes.
#include <cstddef>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>

#include "base/RunEvents.h"

namespace ledrovo {

struct LogLine {
    std::optional<Date> date;  // the date whose status the line shows; none for a line of its own
    std::string text;
    bool final = true;  // no later status of the date replaces it
    bool operator==(const LogLine&) const = default;
};

// The line an event gives; none for an event the log does not show.
std::optional<LogLine> LogLineOf(const RunEvent& event);

// "19:45": a time of day as the log shows it.
std::string ClockText(LocalTime t);

// "2", "1.5", "0.1", "1.3333": a factor as the log shows it.
std::string FactorText(double factor);

// The log as lines, each a date's latest status or a line of its own; at most capacity lines, the
// oldest going first.
class LogLines : public IRunObserver {
public:
    explicit LogLines(std::size_t capacity = 100000) : m_capacity(capacity) {}
    void OnEvent(const RunEvent& event) override;
    // Adds a line: a date's line that is not final yet is replaced by the next line of that date.
    void Add(const LogLine& line);
    const std::deque<LogLine>& Lines() const { return m_lines; }
    // Every line with CR LF after it.
    std::string Text() const;

private:
    std::size_t m_capacity;
    std::deque<LogLine> m_lines;
};

// Writes each line to a stream once it is final, one line a time, flushed.
class StreamLog : public IRunObserver {
public:
    explicit StreamLog(std::ostream& out) : m_out(out) {}
    void OnEvent(const RunEvent& event) override;

private:
    std::ostream& m_out;
};

}  // namespace ledrovo
