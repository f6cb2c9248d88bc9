// The sessions window's behaviour, through its form and a view of plain fields: a month of NSE days
// painted by the ledger's rows and, where it has none, by the exchange's calendar; a day's details;
// Fetch missing; the two switches of adjusted history.
#include "ui/forms/SessionsForm.h"

#include <gtest/gtest.h>

#include "calendar/TradingCalendar.h"
#include "support/HolidayList.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "ui/forms/PlainSessionsView.h"

using namespace ledrovo;
using C = SessionsCtl;
namespace fs = std::filesystem;

namespace {
Date March(int day) {
    return MakeDate(2024, 3, day);
}

FileRecord File(const std::string& name, long rows, const std::string& source) {
    return {"https://nsearchives.nseindia.com/" + name, 1000, std::string(64, 'a'), rows, source};
}

class SessionsFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // March 2024: Saturday the 2nd an announced session; the 8th, 25th and 29th listed holidays.
        testsupport::WriteFile(HolidayFilePath(dataFolder.str(), 2024),
                               testsupport::HolidayListReply({"08-Mar-2024", "25-Mar-2024", "29-Mar-2024"}));
    }
    void Record(const std::vector<DateRecord>& records) {
        auto ledger = Ledger::Open(LedgerPath());
        ASSERT_TRUE(ledger) << ledger.error();
        ASSERT_TRUE((*ledger)->RecordDates(Exchange::NSE, records));
    }
    std::string LedgerPath() const { return ledrovo::LedgerPath(dataRoot.str()); }
    void Load() {
        form = std::make_unique<SessionsForm>(
            t.settings, SessionsForm::Where{Exchange::NSE, dataFolder.str(), LedgerPath(), [this] { return today; }},
            [this](const std::vector<Date>& dates, const ProgressForm::ViewFactory&) { fetched.push_back(dates); },
            [this](SessionsForm&) {
                auto v = std::make_unique<PlainSessionsView>();
                view = v.get();
                return v;
            });
        form->Load();
    }
    // The user clicks a day of the month shown.
    void Click(Date d) {
        view->SetListIndex(C::grdDays, form->CellOf(d));
        form->DayClicked();
    }
    Rgb Colour(Date d) const { return view->ItemColour(C::grdDays, form->CellOf(d)); }

    testsupport::TestServices t;
    testsupport::TempDir dataRoot, dataFolder;
    Date today = March(20);  // a Wednesday
    std::unique_ptr<SessionsForm> form;
    PlainSessionsView* view = nullptr;
    std::vector<std::vector<Date>> fetched;
};
}  // namespace

TEST_F(SessionsFormTest, MonthPaintedByTheLedgerAndTheCalendar) {
    std::vector<DateRecord> rows{
        {March(1),
         DateOutcome::Completed,
         "",
         "",
         {File("cm01MAR2024bhav.csv.zip", 2345, "nse-equity 1"), File("MTO_01032024.DAT", 1800, "")}},
        {March(4), DateOutcome::Failed, "HTTP 404"},
        {March(5), DateOutcome::NotPublished, "not published by 23:30"},
        {March(8), DateOutcome::Holiday},
        {March(16), DateOutcome::Weekend},
    };
    for (int d : {6, 7, 11, 12, 13, 14, 15, 18}) rows.push_back({March(d), DateOutcome::Completed});
    Record(rows);
    Load();
    EXPECT_EQ(view->Title(), "Sessions - NSE");
    EXPECT_EQ(view->Text(C::lblMonth), "March 2024");
    // Monday first: the 1st, a Friday, is the fifth cell; cells of no day are empty.
    ASSERT_EQ(view->ItemCount(C::grdDays), 42);
    EXPECT_EQ(form->CellOf(March(1)), 4);
    EXPECT_EQ(view->ItemText(C::grdDays, 3), "");
    EXPECT_EQ(view->ItemText(C::grdDays, 4), "1");
    EXPECT_EQ(view->ItemText(C::grdDays, 34), "31");
    EXPECT_EQ(view->ItemText(C::grdDays, 35), "");

    const struct {
        int day;
        SessionState state;
    } expected[] = {
        {1, SessionState::Fetched},   {2, SessionState::SpecialSession}, {3, SessionState::Weekend},
        {4, SessionState::Failed},    {5, SessionState::NotPublished},   {8, SessionState::Holiday},
        {16, SessionState::Weekend},  {18, SessionState::Fetched},       {19, SessionState::NotAsked},
        {20, SessionState::NotAsked}, {21, SessionState::Later},         {23, SessionState::Weekend},
        {25, SessionState::Holiday},  {29, SessionState::Holiday},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(form->Days().at(static_cast<size_t>(e.day - 1)).state, e.state) << e.day;
        EXPECT_EQ(Colour(March(e.day)), SessionColour(e.state)) << e.day;
    }
    EXPECT_EQ(form->MissingDates(), (std::vector<Date>{March(2), March(4), March(5), March(19), March(20)}));
    EXPECT_EQ(view->Text(C::cmdFetchMissing), "&Fetch missing (5)");
    EXPECT_TRUE(view->Enabled(C::cmdFetchMissing));

    // Today is picked; a click shows another day's reason, rows and sources.
    EXPECT_EQ(view->ListIndex(C::grdDays), form->CellOf(today));
    EXPECT_EQ(view->Text(C::lblDay), "Wednesday 20-03-2024: not asked\rA weekday the holiday list does not name");
    Click(March(1));
    const std::string fetchedDay = view->Text(C::lblDay);
    EXPECT_EQ(fetchedDay.substr(0, fetchedDay.find("\rRecorded ")),
              "Friday 01-03-2024: fetched\rcm01MAR2024bhav.csv.zip: 2345 rows from nse-equity 1\r"
              "MTO_01032024.DAT: 1800 rows");
    EXPECT_NE(fetchedDay.find("\rRecorded 20"), std::string::npos) << fetchedDay;
    Click(March(4));
    EXPECT_EQ(view->Text(C::lblDay).rfind("Monday 04-03-2024: failed\rHTTP 404\rRecorded ", 0), 0u);
    Click(March(2));
    EXPECT_EQ(view->Text(C::lblDay), "Saturday 02-03-2024: special session\rA session the exchanges announced");
    // A cell of no day picks nothing.
    view->SetListIndex(C::grdDays, 40);
    form->DayClicked();
    EXPECT_EQ(view->ListIndex(C::grdDays), form->CellOf(March(2)));
}

TEST_F(SessionsFormTest, FetchMissingAsksForTheMissingDatesOnlyAndShowsWhatCame) {
    Record({{March(4), DateOutcome::Failed, "HTTP 404"}});
    today = March(6);
    Load();
    Click(March(5));
    form->FetchMissingClicked();
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0], (std::vector<Date>{March(1), March(2), March(4), March(5), March(6)}));
    // The month is read again after the run: what it recorded shows, the picked day stays.
    Record({{March(4), DateOutcome::Completed}, {March(5), DateOutcome::Completed}});
    form->FetchMissingClicked();
    EXPECT_EQ(fetched[1], (std::vector<Date>{March(1), March(2), March(4), March(5), March(6)}));
    EXPECT_EQ(Colour(March(4)), SessionColour(SessionState::Fetched));
    EXPECT_EQ(view->Text(C::cmdFetchMissing), "&Fetch missing (3)");
    EXPECT_EQ(view->Text(C::lblDay).rfind("Tuesday 05-03-2024: fetched\rRecorded ", 0), 0u);
}

TEST_F(SessionsFormTest, MonthsBackAndForth) {
    Load();
    form->PreviousMonthClicked();
    EXPECT_EQ(view->Text(C::lblMonth), "February 2024");
    EXPECT_EQ(form->Days().size(), 29u);
    EXPECT_EQ(form->CellOf(MakeDate(2024, 2, 1)), 3);  // a Thursday
    EXPECT_EQ(view->ListIndex(C::grdDays), 3);         // the first is picked
    EXPECT_EQ(form->MissingDates().size(), 21u);       // every session of it: no run asked for any
    form->NextMonthClicked();
    EXPECT_EQ(view->ListIndex(C::grdDays), form->CellOf(today));
    form->NextMonthClicked();
    EXPECT_EQ(view->Text(C::lblMonth), "April 2024");
    // Nothing of it is due yet: nothing to fetch.
    EXPECT_EQ(Colour(MakeDate(2024, 4, 1)), SessionColour(SessionState::Later));
    EXPECT_EQ(Colour(MakeDate(2024, 4, 6)), SessionColour(SessionState::Weekend));
    EXPECT_EQ(view->Text(C::cmdFetchMissing), "&Fetch missing");
    EXPECT_FALSE(view->Enabled(C::cmdFetchMissing));
    form->FetchMissingClicked();
    EXPECT_TRUE(fetched.empty());
    for (int i = 0; i < 10; ++i) form->NextMonthClicked();
    EXPECT_EQ(view->Text(C::lblMonth), "February 2025");
    EXPECT_EQ(view->ItemText(C::grdDays, 5), "1");  // a Saturday
    // Looking at months makes no ledger.
    EXPECT_FALSE(fs::exists(LedgerPath()));
}

TEST_F(SessionsFormTest, LedgerThatCannotBeReadIsSaidAndNothingIsFetched) {
    fs::create_directories(LedgerPath());
    Load();
    EXPECT_EQ(view->Text(C::lblDay).rfind("The ledger cannot be read: ", 0), 0u) << view->Text(C::lblDay);
    EXPECT_NE(view->Text(C::lblDay).find("\rWednesday 20-03-2024: not asked"), std::string::npos);
    EXPECT_FALSE(view->Enabled(C::cmdFetchMissing));
    form->FetchMissingClicked();
    EXPECT_TRUE(fetched.empty());
}

// The boxes show the settings and store them when the user ticks or clears them.
TEST_F(SessionsFormTest, SwitchesOfAdjustedHistory) {
    Load();
    EXPECT_FALSE(view->Checked(C::chkAdjustHistory));
    EXPECT_TRUE(view->Checked(C::chkFollowRenames));  // on unless stored off
    view->SetChecked(C::chkAdjustHistory, true);
    form->AdjustHistoryToggled();
    view->SetChecked(C::chkFollowRenames, false);
    form->FollowRenamesToggled();
    EXPECT_EQ(t.settings.Read("AdjustHistory"), "1");
    EXPECT_EQ(t.settings.Read("FollowRenames"), "0");
    Load();
    EXPECT_TRUE(view->Checked(C::chkAdjustHistory));
    EXPECT_FALSE(view->Checked(C::chkFollowRenames));
    form->Show();
    EXPECT_TRUE(view->Shown());
    form->CloseClicked();
    EXPECT_FALSE(view->Shown());
}
