/*
 * Turns each run event into the line the user reads and keeps those lines for the observers.
 * LogLineOf visits the event with LineOf and gives a date's status line, a line of its own, or
 * nothing. LogLines keeps the lines so that a date's unfinished line is overwritten by its next
 * status, while StreamLog writes only final lines to a stream. Both take the same LogLineOf
 * result, so a change of wording here shows alike in the window, the console and the log file.
 */
#include "base/RunLogLines.h"

#include <cstdio>
#include <ostream>

#include "base/Numbers.h"

namespace ledrovo {
namespace {

// A date in a status line is always day first with a four-digit year, "07-03-2011"; the index
// step's range uses the two-digit form instead.
std::string Day(Date d) {
    return FormatDate(d, "dd-mm-yyyy");
}

// A date's line is its date followed by the status; final false lets the next status of the same
// date overwrite it.
LogLine Status(Date d, const std::string& status, bool final) {
    return {d, Day(d) + status, final};
}

// A line of its own has no date, so LogLines::Add never overwrites it, and it is always final, so
// StreamLog writes it.
LogLine Own(std::string text) {
    return {std::nullopt, std::move(text), true};
}

// std::visit needs an operator for every alternative of RunEvent, so an event type added there
// does not compile until it has one here.
struct LineOf {
    using E = std::optional<LogLine>;
    E operator()(const event::DateStarted& e) const { return Status(e.date, "....Downloading", false); }
    E operator()(const event::DateStage& e) const {
        return Status(e.date, e.stage == event::DateStage::Stage::Extracted ? "....Extracted" : "....Convert", false);
    }
    // Final, so the waiting line stays in the log; the DateStarted of the next try adds a fresh
    // line for the date.
    E operator()(const event::DateWaiting& e) const {
        return Status(e.date, "....Waiting: " + e.reason + ", next try at " + ClockText(e.nextTry), true);
    }
    // Said only when a source other than the first asked served the file.
    E operator()(const event::FileFetched& e) const {
        if (e.after.empty()) return std::nullopt;
        // This line overwrites the date's Downloading line and, being final, stays; Extracted and
        // later statuses then start a new line for the date.
        return Status(e.date, "....from " + e.file.source + " (" + e.after + ")", true);
    }
    E operator()(const event::DateConverted&) const { return std::nullopt; }
    E operator()(const event::DateCompleted& e) const { return Status(e.date, "....Completed", true); }
    E operator()(const event::DateFailed& e) const { return Status(e.date, "....Error! " + e.reason, true); }
    E operator()(const event::DateNotPublished& e) const { return Status(e.date, "....Error! " + e.reason, true); }
    E operator()(const event::DateRepublished& e) const {
        if (e.changed == 0) return std::nullopt;
        return Status(e.date, "....Republished: " + std::to_string(e.changed) + " quotes changed", true);
    }
    E operator()(const event::DateSkipped& e) const {
        return Status(e.date, e.why == event::DateSkipped::Why::Weekend ? ".....Weekday" : "....Holiday", true);
    }
    E operator()(const event::IndexStepStarted& e) const {
        return Own("Downloading INDICES Data from " + FormatDate(e.from, "dd-mm-yy") + " to " +
                   FormatDate(e.to, "dd-mm-yy"));
    }
    E operator()(const event::IndexFileFailed& e) const { return Own(Day(e.date) + "....Error! " + e.file + e.reason); }
    E operator()(const event::IndexQuotesWritten& e) const { return Own("Completed Downloading for : " + e.alias); }
    E operator()(const event::IndexQuotesMissing& e) const {
        return Own("No quotes for : " + e.alias + " (no row named " + e.names + ")");
    }
    E operator()(const event::ActionsNotFetched& e) const { return Own("Corporate actions not fetched: " + e.reason); }
    E operator()(const event::HistoryAdjusted& e) const {
        using B = event::HistoryAdjusted::Basis;
        // Witnessed and Demerger lines give the factor without the ex-date; the other bases give
        // the date, "x" and the factor, the subject and a reason, which is empty for Announced.
        switch (e.basis) {
            case B::Witnessed:
                return Own("Adjusted " + e.symbol + " by " + FactorText(e.factor) + " (exchange's previous close)");
            case B::Demerger:
                return Own("Adjusted " + e.symbol + " prices by " + FactorText(e.factor) + " (" +
                           (e.subject.empty() ? "demerger" : e.subject) + ", exchange's previous close)");
            default:
                break;
        }
        const char* why = e.basis == B::NoWitness ? " (no witness)"
                          : e.basis == B::Moved   ? " (the exchange's previous close shows it from this session)"
                                                  : "";
        return Own("Adjusted " + e.symbol + " before " + Day(e.exDate) + " (x" + FactorText(e.factor) +
                   "): " + e.subject + why);
    }
    E operator()(const event::HistoryNotAdjusted& e) const {
        return Own("Not adjusted " + e.symbol + " " + Day(e.exDate) + " (" + e.why + "): " + e.subject);
    }
    E operator()(const event::HistoryCheck& e) const { return Own(e.text); }
    E operator()(const event::Renamed& e) const {
        return Own("Renamed " + e.oldSymbol + " to " + e.newSymbol + ": " + std::to_string(e.quotes) +
                   " quotes carried");
    }
    E operator()(const event::RenameNotFollowed& e) const {
        return Own("Rename " + e.oldSymbol + " to " + e.newSymbol + " not followed: " + e.why);
    }
    E operator()(const event::ExportProgress&) const { return std::nullopt; }
    E operator()(const event::Note& e) const { return Own(e.text); }
    E operator()(const event::RunFinished& e) const {
        if (!e.closingLine) return std::nullopt;
        return Own("*** Use Export2AmiBroker Option to Export Downloaded Data");
    }
};

}  // namespace

std::optional<LogLine> LogLineOf(const RunEvent& event) {
    return std::visit(LineOf{}, event);
}

std::string ClockText(LocalTime t) {
    // Subtracting the start of t's day leaves the time of day, so 19:45:30 shows as "19:45"; the
    // seconds are dropped, not rounded.
    const std::chrono::hh_mm_ss time(t - std::chrono::floor<std::chrono::days>(t));
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()));
    return text;
}

std::string FactorText(double factor) {
    std::string text = FormatFixed(factor, 4);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

void LogLines::OnEvent(const RunEvent& event) {
    if (const auto line = LogLineOf(event)) Add(*line);
}

void LogLines::Add(const LogLine& line) {
    // Example: Downloading, Extracted and Convert each overwrite the one before, and Completed
    // overwrites Convert and closes the line. A line of another date, or one after a final line,
    // is appended.
    if (line.date && !m_lines.empty() && m_lines.back().date == line.date && !m_lines.back().final) {
        m_lines.back() = line;
        return;
    }
    m_lines.push_back(line);
    while (m_lines.size() > m_capacity) m_lines.pop_front();
}

std::string LogLines::Text() const {
    std::string text;
    for (const LogLine& l : m_lines) text += l.text + "\r\n";
    return text;
}

void StreamLog::OnEvent(const RunEvent& event) {
    const auto line = LogLineOf(event);
    // The console and the log file therefore get "07-03-2011....Completed" once, never the
    // Downloading or Convert steps before it.
    if (!line || !line->final) return;
    m_out << line->text << '\n';
    // Flushed after each line, so the line is out as soon as the event is told.
    m_out.flush();
}

}  // namespace ledrovo
