// A run's events as the log's lines: the texts users and scripts read, a date's line replaced by its
// later status in the window, and only final lines written to the console.
#include "base/RunLogLines.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/CaseName.h"

using namespace ledrovo;

namespace {

// Dates in a run's lines show day, month and a four-digit year, so 7 March 2011 appears as
// "07-03-2011".
const Date kDay = MakeDate(2011, 3, 7);

// One event with the line it must give. `final` tells whether that line is one the console and
// file write, as opposed to an interim status the window later replaces.
struct LineCase {
    const char* name;
    RunEvent event;
    const char* text;  // nullptr: no line
    bool final;
};
class EventLine : public ::testing::TestWithParam<LineCase> {};

// LogLineOf's result is tested for presence before it is read. A case that expects no line stops
// after that check, so `text` and `final` are compared only for events that give a line.
TEST_P(EventLine, TextAndFinality) {
    const auto line = LogLineOf(GetParam().event);
    if (!GetParam().text) {
        EXPECT_FALSE(line);
        return;
    }
    // ASSERT rather than EXPECT, so the dereference below never runs on an empty result.
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, GetParam().text);
    EXPECT_EQ(line->final, GetParam().final);
}

// Midnight of 15 Dec 2026 plus 18*60+45 = 1125 minutes is 18:45. The Waiting line shows only hours
// and minutes: "next try at 18:45".
const LocalTime kNextTry = LocalTime(MakeDate(2026, 12, 15)) + std::chrono::minutes(18 * 60 + 45);

// Downloading, Extracted and Convert are the interim statuses (not final). Waiting, the errors,
// skips, index, action and adjustment lines are final. FileFetched and a run stopped with
// RunFinished{false} give no line. The index step shows two-digit years ("04-03-11"), unlike the
// date lines. The failed index file's text already begins with a space, and the line joins file
// name and text without adding one.
INSTANTIATE_TEST_SUITE_P(
    Texts, EventLine,
    ::testing::Values(
        LineCase{"Started", event::DateStarted{kDay}, "07-03-2011....Downloading", false},
        LineCase{"Extracted", event::DateStage{kDay, event::DateStage::Stage::Extracted}, "07-03-2011....Extracted",
                 false},
        LineCase{"Converting", event::DateStage{kDay, event::DateStage::Stage::Converting}, "07-03-2011....Convert",
                 false},
        LineCase{"Waiting", event::DateWaiting{MakeDate(2026, 12, 15), "HTTP 404", kNextTry},
                 "15-12-2026....Waiting: HTTP 404, next try at 18:45", true},
        LineCase{"Fetched", event::FileFetched{kDay, {}}, nullptr, false},
        LineCase{"Completed", event::DateCompleted{kDay, {}}, "07-03-2011....Completed", true},
        LineCase{"Failed", event::DateFailed{kDay, "HTTP 404", DateFailure::NotPublished},
                 "07-03-2011....Error! HTTP 404", true},
        LineCase{"NotPublished", event::DateNotPublished{kDay, "not published by 23:30"},
                 "07-03-2011....Error! not published by 23:30", true},
        LineCase{"Weekend", event::DateSkipped{MakeDate(2011, 3, 5), event::DateSkipped::Why::Weekend},
                 "05-03-2011.....Weekday", true},
        LineCase{"Holiday", event::DateSkipped{MakeDate(2024, 1, 26), event::DateSkipped::Why::Holiday},
                 "26-01-2024....Holiday", true},
        LineCase{"IndexStep", event::IndexStepStarted{MakeDate(2011, 3, 4), kDay},
                 "Downloading INDICES Data from 04-03-11 to 07-03-11", true},
        LineCase{"IndexFile", event::IndexFileFailed{kDay, "ind_close_all_07032011.csv", " not fetched: HTTP 404"},
                 "07-03-2011....Error! ind_close_all_07032011.csv not fetched: HTTP 404", true},
        LineCase{"IndexWritten", event::IndexQuotesWritten{"NIFTY"}, "Completed Downloading for : NIFTY", true},
        LineCase{"IndexMissing", event::IndexQuotesMissing{"NIFTY", "Nifty 50 or CNX Nifty"},
                 "No quotes for : NIFTY (no row named Nifty 50 or CNX Nifty)", true},
        LineCase{"Actions", event::ActionsNotFetched{"HTTP 401"}, "Corporate actions not fetched: HTTP 401", true},
        LineCase{"Adjusted", event::HistoryAdjusted{"INFY", kDay, 1.5, "Bonus 1:2"},
                 "Adjusted INFY before 07-03-2011 (x1.5): Bonus 1:2", true},
        LineCase{"NotAdjusted", event::HistoryNotAdjusted{"INFY", kDay, "dividend", "Dividend - Rs 5"},
                 "Not adjusted INFY 07-03-2011 (dividend): Dividend - Rs 5", true},
        LineCase{"Closing", event::RunFinished{true}, "*** Use Export2AmiBroker Option to Export Downloaded Data",
                 true},
        LineCase{"Stopped", event::RunFinished{false}, nullptr, false}),
    ledrovo::test::ByName());

// The window's lines: a date's line shows its latest status; a final line stays; the oldest lines go
// when there are more than the window keeps.
TEST(LogLines, DateLineReplacedUntilFinal) {
    // The window keeps 3 lines. Started then Extracted for one date share a line, the later
    // replacing the earlier. Completed replaces it too and is final, so the next Started for that
    // date opens a second line. Two notes make 4 lines, and the oldest, Completed, goes. Text ends
    // every line with CR LF.
    LogLines log(3);
    // Events reach the log through its address, so `log` is declared first and is destroyed after
    // `events`.
    const RunEvents events{&log};
    events.Emit(event::DateStarted{kDay});
    events.Emit(event::DateStage{kDay, event::DateStage::Stage::Extracted});
    EXPECT_EQ(log.Text(), "07-03-2011....Extracted\r\n");
    events.Emit(event::DateCompleted{kDay, {}});
    events.Emit(event::DateStarted{kDay});  // tried again after a wait: a line of its own
    EXPECT_EQ(log.Text(), "07-03-2011....Completed\r\n07-03-2011....Downloading\r\n");
    events.Emit(event::Note{"a"});
    events.Emit(event::Note{"b"});
    EXPECT_EQ(log.Text(), "07-03-2011....Downloading\r\na\r\nb\r\n");
}

// The console and the log file: each line once final, in order; interim statuses never.
TEST(StreamLog, WritesFinalLinesOnly) {
    // The stream log ends each line with "\n" only, unlike the window's CR LF.
    std::ostringstream out;
    StreamLog log(out);
    const RunEvents events{&log};
    events.Emit(event::DateStarted{kDay});
    events.Emit(event::DateStage{kDay, event::DateStage::Stage::Converting});
    // Started and Converting are interim, so nothing has been written yet.
    EXPECT_EQ(out.str(), "");
    events.Emit(event::DateCompleted{kDay, {}});
    // The closing line of a run that finished is final, so it follows Completed in order.
    events.Emit(event::RunFinished{true});
    EXPECT_EQ(out.str(), "07-03-2011....Completed\n*** Use Export2AmiBroker Option to Export Downloaded Data\n");
}

}  // namespace
