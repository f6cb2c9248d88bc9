// The main window's behaviour, through its form and a view of plain fields.
#include "ui/forms/MainForm.h"

#include <gtest/gtest.h>

#include "amibroker/Fakes.h"
#include "support/CaseName.h"
#include "support/LoopbackServer.h"
#include "support/TestServices.h"
#include "ui/forms/DatabaseChoice.h"
#include "ui/forms/PlainMainView.h"

using namespace ledrovo;
using C = MainCtl;
namespace fs = std::filesystem;

namespace {
class MainFormTest : public ::testing::Test {
protected:
    // Start must follow every setting a test wants Load to see, because Load reads them. Each call
    // builds a new form over the same services and replaces any earlier one. The view comes from
    // PlainMainView::Factory, which is what lets View() downcast.
    void Start() {
        t.StartUp();
        form = std::make_unique<MainForm>(t.services, PlainMainView::Factory());
        form->Load();
    }
    // The dynamic_cast to a reference throws std::bad_cast unless the form's view is a
    // PlainMainView. Start guarantees that, and this must not be called before Start while form is
    // still null.
    PlainMainView& View() { return dynamic_cast<PlainMainView&>(form->View()); }
    // The user ticks or clears a box: its value changes, then its handler runs.
    void Click(int box) {
        // Like a real click, the checkbox value flips before the handler runs. Only chkOptionData
        // and chkScriptName have handlers here; any other box only changes its value.
        View().SetChecked(box, !View().Checked(box));
        if (box == C::chkOptionData) form->OptionDataToggled();
        if (box == C::chkScriptName) form->SwapBseCodeToggled();
    }
    std::string Read(const std::string& name) { return t.settings.Read(name); }
    // A write the settings store refuses fails the test at this call rather than later at some
    // unrelated check.
    void Write(const std::string& name, const std::string& text) { EXPECT_TRUE(t.settings.Write(name, text)); }
    // A charting program that answers every call; databasepath with folder.
    void ChartingProgramAnswers(const std::string& folder = "") {
        // The recording object answers its "databasepath" call with this folder. With the empty
        // default, the program answers but names no database.
        object->databasePath = folder;
        // Every activation, whatever class name is asked for, gets the one shared recording
        // object, so all its calls land in calls. Tests that never call this run as if no charting
        // program were installed.
        t.services.activate = [this](const std::string&) -> std::shared_ptr<platform::IAutomationObject> {
            return object;
        };
    }

    testsupport::TestServices t;
    // Shared rather than owned by the object, so the process table in the probe test can log into
    // the same list and the order across both stays visible.
    std::shared_ptr<std::vector<amitest::Call>> calls = std::make_shared<std::vector<amitest::Call>>();
    std::shared_ptr<amitest::RecordingObject> object = std::make_shared<amitest::RecordingObject>(calls);
    std::unique_ptr<MainForm> form;
};
}  // namespace

TEST_F(MainFormTest, FirstStartAsksForTheDefaultExchange) {
    // Both answers run in one fixture. Clearing DefaultExchange and the shown boxes before each
    // pass makes the second Start a first start again. No stores "0" and keeps NSE at position 0;
    // Yes stores "1" and selects BSE at position 1.
    for (const auto& [answer, stored, exchange] : {std::tuple{Answer::No, "0", 0}, std::tuple{Answer::Yes, "1", 1}}) {
        Write("DefaultExchange", "");
        t.prompts.shown.clear();
        // The queued answer is taken by the first question box shown, which is the
        // default-exchange question.
        t.prompts.answers = {answer};
        Start();
        ASSERT_GE(t.prompts.shown.size(), 1u);
        const auto& box = t.prompts.shown[0];
        EXPECT_EQ(box.text, "Default Data source is NSE\r\nDo you want to set BSE as default data source?");
        EXPECT_EQ(box.title, "Setting : Default data source");
        EXPECT_EQ(box.icon, Icon::Question);
        EXPECT_EQ(box.defaultButton, 1);  // No
        EXPECT_EQ(Read("DefaultExchange"), stored);
        // Form state and the source list are checked separately, so both must agree on the
        // exchange chosen.
        EXPECT_EQ(PositionOf(form->SelectedExchange()), exchange);
        EXPECT_EQ(View().ListIndex(C::cboSource), exchange);
    }
}

// A hand-edited DefaultExchange outside the exchange list means no exchange was chosen yet.
struct StoredExchangeCase {
    const char* name;
    const char* stored;
    const char* firstBox;  // title of the first message box
    Exchange selected;
};

class StoredExchange : public MainFormTest, public ::testing::WithParamInterface<StoredExchangeCase> {};

TEST_P(StoredExchange, OutsideTheListAsksAsOnTheFirstStart) {
    const auto& c = GetParam();
    // The value is written as text, so an out-of-range number, a negative one or one too long for
    // an int all reach the form's parsing unchanged.
    Write("DefaultExchange", c.stored);
    // A BSE folder is stored so that, once Yes picks BSE, the label shows it and proves the
    // exchange was really selected.
    Write("BSEDatabase", "/data/bse-db");
    t.prompts.answers = {Answer::Yes};
    Start();
    ASSERT_GE(t.prompts.shown.size(), 1u);
    EXPECT_EQ(t.prompts.shown[0].title, c.firstBox);
    EXPECT_EQ(form->SelectedExchange(), c.selected);
    EXPECT_EQ(View().ListIndex(C::cboSource), PositionOf(c.selected));
    // Only the BSE outcome stores a new default. In the unserved case the stored value stays and
    // the form lands on NSE.
    if (c.selected == Exchange::BSE) {
        EXPECT_EQ(Read("DefaultExchange"), "1");
        EXPECT_EQ(View().Text(C::lblDatabaseName), "/data/bse-db");
    }
}

// "99999999999" does not fit in a 32-bit int, and it is still treated like 7 and -1: the
// first-start question, then BSE from the queued Yes. "3" is a listed position, so no question is
// asked; the unserved box comes first instead.
INSTANTIATE_TEST_SUITE_P(
    HandEdited, StoredExchange,
    ::testing::Values(StoredExchangeCase{"TooHigh", "7", "Setting : Default data source", Exchange::BSE},
                      StoredExchangeCase{"Negative", "-1", "Setting : Default data source", Exchange::BSE},
                      StoredExchangeCase{"BeyondAnyInteger", "99999999999", "Setting : Default data source",
                                         Exchange::BSE},
                      // Listed but not served: refused as a pick is, and NSE follows.
                      StoredExchangeCase{"Unserved", "3", "InProgress....", Exchange::NSE}),
    ledrovo::test::ByName());

// The exchange to return to is itself never an unserved one, so a refusal cannot repeat forever.
TEST_F(MainFormTest, RefusedExchangeFallsBackToAServedOne) {
    // Starting on BSE means the fallback to NSE seen below cannot be just the exchange the form
    // started with.
    Write("DefaultExchange", "1");
    Start();
    // Each last-accepted value is either unserved itself (MCX, NCDEX) or absent. Each pass must
    // still end on NSE after exactly one refusal box.
    for (const std::optional<Exchange> last :
         {std::optional(Exchange::MCX), std::optional(Exchange::NCDEX), std::optional<Exchange>()}) {
        t.prompts.shown.clear();
        // Overrides the exchange the form would otherwise return to after a refusal.
        form->SetLastAccepted(last);
        form->SelectSource(Exchange::NCDEX);
        // The tag only labels failure messages; -1 marks the pass with no last exchange.
        const int tag = last ? PositionOf(*last) : -1;
        EXPECT_EQ(t.prompts.Count("msg"), 1) << tag;
        EXPECT_EQ(View().ListIndex(C::cboSource), PositionOf(Exchange::NSE)) << tag;
        EXPECT_EQ(form->SelectedExchange(), Exchange::NSE) << tag;
    }
}

TEST_F(MainFormTest, LoadSetsCaptionDatesAndFilter) {
    Write("DefaultExchange", "0");
    Start();
    EXPECT_EQ(View().Title(), "Ledrovo v1.0.0 NSE BSE EOD Downloader/Exporter");
    EXPECT_EQ(View().DateValue(C::txtFrom), MakeDate(2011, 3, 7));
    EXPECT_EQ(View().DateValue(C::txtTo), MakeDate(2011, 3, 7));
    // The filter is a multi-select list. All is left off while EQ and BE are on, so each item is
    // checked on its own.
    EXPECT_FALSE(View().ItemSelected(C::cboFilter, 0));  // All
    EXPECT_TRUE(View().ItemSelected(C::cboFilter, 1));   // EQ
    EXPECT_TRUE(View().ItemSelected(C::cboFilter, 2));   // BE
    EXPECT_TRUE(View().Visible(C::cboFilter));
    // With DefaultExchange already valid, Load asks nothing and no charting-program failure is
    // shown as a box.
    EXPECT_TRUE(t.prompts.shown.empty());
    // Nothing selected yet: the summary says so, and the download has no index step.
    EXPECT_EQ(View().Text(C::cmdIndex), "&Indices\rNone");
    EXPECT_FALSE(form->BuildDownloadRequest().indexStep);
    // The setting named after an index symbol holds its saved alias. With ^BSESN saved, selecting
    // BSE turns the summary from None to ALL and adds the index step.
    Write("^BSESN", "SENSEX");
    form->SelectSource(Exchange::BSE);
    EXPECT_EQ(View().Text(C::cmdIndex), "&Indices\rALL");
    EXPECT_TRUE(form->BuildDownloadRequest().indexStep);
}

// The request is what the controls show when Download is pressed, the dialog's unsaved edits
// included; nothing reads a control after that.
TEST_F(MainFormTest, DownloadRequestFromTheControls) {
    Write("DefaultExchange", "1");
    Write("^BSESN", "SENSEX");
    Start();
    // The dates, boxes and option are changed directly on the view with no handler. The request
    // must still pick them up, because it reads the controls at build time.
    View().SetDateValue(C::txtFrom, MakeDate(2011, 3, 4));
    View().SetChecked(C::chkAllowWeekday, true);
    View().SetChecked(C::chkCreateMetastock, true);
    View().SetListIndex(C::cboDownloadOption, kIndicesOnly);
    // The dialog's tick is cleared without Save, so the saved alias for ^BSESN still exists. The
    // request follows the dialog anyway.
    form->IndexWindow().SetIndexTick(0, false);  // unticked in the dialog, not saved

    // The whole request is compared with ==, so every field not set here must be at its default in
    // what the form builds.
    DownloadRequest expected;
    expected.exchange = Exchange::BSE;
    expected.dataFolder = t.DataFolder(Exchange::BSE);
    expected.from = MakeDate(2011, 3, 4);
    expected.to = MakeDate(2011, 3, 7);
    expected.allowWeekend = true;
    expected.option = kIndicesOnly;
    expected.convert.createMetastock = true;
    expected.indexStep = false;  // nothing ticked in the dialog, though the saved choice has one
    // The one BSE index is carried unticked with an empty third field, matching the dialog's state
    // rather than the saved alias.
    expected.indices = {{"^BSESN", false, ""}};
    EXPECT_EQ(form->BuildDownloadRequest(), expected);
}

TEST_F(MainFormTest, MissingChartingProgramLeavesTheExchangeFolderAndNoExport) {
    Write("DefaultExchange", "1");
    Write("BSEDatabase", "/data/bse-db");
    // No activate hook is set, so the load-time probe finds no charting program.
    Start();
    // The probe wrote "Error! AmiBroker not installed"; selecting the exchange wrote over it.
    EXPECT_EQ(View().Text(C::lblDatabaseName), "/data/bse-db");
    // Without a program, export stays disabled, and the folder button carries the error caption
    // instead of "F&older".
    EXPECT_FALSE(View().Enabled(C::cmdExportToAmi));
    EXPECT_EQ(View().Text(C::cmdAmiError), "E&rror?");
    EXPECT_TRUE(t.prompts.shown.empty());
}

TEST_F(MainFormTest, UnservedExchangeReturnsToTheLastOne) {
    Write("DefaultExchange", "1");
    Start();
    // The list gains focus before the pick, as in real use. The refused MCX then leads back to
    // BSE, the exchange selected at that moment.
    form->SourceFocused();
    form->SelectSource(Exchange::MCX);
    ASSERT_EQ(t.prompts.Count("msg"), 1);
    EXPECT_EQ(t.prompts.shown[0].title, "InProgress....");
    // rfind with position 0 only matches at the start, so this checks that the box text begins
    // with the sentence and allows more after it.
    EXPECT_EQ(t.prompts.shown[0].text.rfind("Developement is in progress.  Only NSE/BSE/NSE F&O option is working.", 0),
              0u);
    EXPECT_EQ(View().ListIndex(C::cboSource), PositionOf(Exchange::BSE));
    EXPECT_EQ(form->SelectedExchange(), Exchange::BSE);
    // Returning to BSE also brings back its own control, the BSE code swap box.
    EXPECT_TRUE(View().Visible(C::chkScriptName));
}

TEST_F(MainFormTest, FoForcesEodOnlyAndNseKeepsIt) {
    Write("DefaultExchange", "0");
    Start();
    // F&O pins the download option to EOD only and locks both the option list and the Indices
    // button. It also swaps the filter list for the option and contract boxes.
    form->SelectSource(Exchange::FO);
    EXPECT_EQ(View().ListIndex(C::cboDownloadOption), kEodOnly);
    EXPECT_FALSE(View().Enabled(C::cboDownloadOption));
    EXPECT_FALSE(View().Enabled(C::cmdIndex));
    EXPECT_TRUE(View().Visible(C::chkOptionData));
    EXPECT_TRUE(View().Visible(C::chkContract));
    EXPECT_FALSE(View().Visible(C::cboFilter));
    // Back on NSE the option keeps the EOD-only value F&O left, but the controls unlock.
    form->SelectSource(Exchange::NSE);
    EXPECT_EQ(View().ListIndex(C::cboDownloadOption), kEodOnly);
    EXPECT_TRUE(View().Enabled(C::cboDownloadOption));
    EXPECT_TRUE(View().Enabled(C::cmdIndex));
}

TEST_F(MainFormTest, OptionDataStoresEveryClickAndGoesBackOnExchangeChange) {
    Write("DefaultExchange", "0");
    Start();
    form->SelectSource(Exchange::FO);
    // The click is stored at once as "1", without waiting for any save.
    Click(C::chkOptionData);
    EXPECT_EQ(Read("OptionData"), "1");
    // The box goes back to the value loaded at start, not to the one stored since.
    form->SelectSource(Exchange::NSE);
    EXPECT_FALSE(View().Checked(C::chkOptionData));
    EXPECT_EQ(Read("OptionData"), "0");  // stored again
}

struct SwapCase {
    int loaded;                // SwapBSECode at start
    bool answerYes;            // answer to "Caution!!!"
    int expectBoxes;           // questions shown
    bool expectChecked;        // box after the click
    const char* expectStored;  // SwapBSECode afterwards
};

class SwapBseCode : public MainFormTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwapBseCode, Click) {
    const auto& c = GetParam();
    Write("DefaultExchange", "1");
    // The loaded value decides the box's starting state. Only the case loaded as 0 asks the
    // caution question when clicked.
    Write("SwapBSECode", std::to_string(c.loaded));
    Start();
    // Overwriting the setting after Start makes any store caused by the click visible as a change
    // from "untouched".
    Write("SwapBSECode", "untouched");
    t.prompts.shown.clear();
    t.prompts.answers = {c.answerYes ? Answer::Yes : Answer::No};
    // The expected state is relative to the box's state before the click, so the cases need not
    // restate how each loaded value shows.
    const bool before = View().Checked(C::chkScriptName);
    Click(C::chkScriptName);
    EXPECT_EQ(t.prompts.Count("msg"), c.expectBoxes);
    EXPECT_EQ(View().Checked(C::chkScriptName), c.expectChecked ? !before : before);
    EXPECT_EQ(Read("SwapBSECode"), c.expectStored);
    if (c.expectBoxes) {
        const auto& box = t.prompts.shown[0];
        EXPECT_EQ(box.title, "Ledrovo");
        EXPECT_EQ(box.buttons, Buttons::YesNo);
        EXPECT_EQ(box.text.rfind("Caution!!!\r\rIt is recomended to take BACKUP First.", 0), 0u);
        EXPECT_NE(box.text.find("inconsistance when exported"), std::string::npos);
        // The caution text breaks lines with '\r' only; a '\n' anywhere fails the check.
        EXPECT_EQ(box.text.find('\n'), std::string::npos);
    }
}

// expectChecked: the box changed.
INSTANTIATE_TEST_SUITE_P(Cases, SwapBseCode,
                         ::testing::Values(SwapCase{0, true, 1, true, "1"},
                                           SwapCase{0, false, 1, false, "untouched"},  // put back, asked once
                                           SwapCase{1, true, 0, true, "untouched"},
                                           SwapCase{1, false, 0, true, "untouched"}),
                         [](const auto& info) {
                             // Case names are built from the loaded value and the answer, for
                             // example "loaded0Yes", with the index passed along by CaseName.
                             return ledrovo::test::CaseName(
                                 "loaded" + std::to_string(info.param.loaded) + (info.param.answerYes ? "Yes" : "No"),
                                 info.index);
                         });

TEST_F(MainFormTest, WeekendOnlyRangeIsRefused) {
    Write("DefaultExchange", "0");
    Start();
    bool progressShown = false;
    // The hook fires when a progress view is created, which is how the test tells a started
    // download from a refused one.
    View().onProgressView = [&](PlainProgressView&) { progressShown = true; };
    // 5 and 6 March 2011 are a Saturday and a Sunday, so the range holds no weekday at all.
    View().SetDateValue(C::txtFrom, MakeDate(2011, 3, 5));
    View().SetDateValue(C::txtTo, MakeDate(2011, 3, 6));
    form->DownloadClicked();
    ASSERT_EQ(t.prompts.Count("msg"), 1);
    EXPECT_EQ(t.prompts.shown[0].text, "Sorry weekdays!!! no EOD data available. :)");
    EXPECT_EQ(t.prompts.shown[0].title, "Download Error");
    EXPECT_EQ(t.prompts.shown[0].icon, Icon::None);
    EXPECT_FALSE(progressShown);
    // Allowed weekends open the progress window.
    View().SetChecked(C::chkAllowWeekday, true);
    form->DownloadClicked();
    EXPECT_TRUE(progressShown);
}

TEST_F(MainFormTest, IndicesButtonShowsTheDialogAtTheWindowsLeftEdge) {
    Write("DefaultExchange", "0");
    Start();
    PlainIndexView* shown = nullptr;
    // The dialog is reloaded at every exchange change; the next one created is the one shown.
    View().onIndexView = [&](PlainIndexView& v) { shown = &v; };
    form->SelectSource(Exchange::NSE);
    ASSERT_NE(shown, nullptr);
    // whileShown runs during IndicesClicked, while the dialog is up. The tick, the alias prompt
    // and Save all happen before IndicesClicked returns.
    shown->whileShown = [&] {
        // Ticking an index asks for its alias; Save stores it and updates the button.
        t.prompts.inputs = {"NIFTY"};
        // As with Click above, the item's state changes first and its handler runs after. Item 7
        // is the index whose alias ends up under "S&P CNX NIFTY".
        shown->SetItemChecked(IndexCtl::lstIndex, 7, true);
        form->IndexWindow().IndexTickChanged(7);
        form->IndexWindow().SaveClicked();
    };
    form->IndicesClicked();
    // The dialog is placed 200 twips down at the main window's left edge, and it is hidden again
    // once Save has run.
    EXPECT_EQ(shown->TopTwips(), 200);
    EXPECT_EQ(shown->Left(), View().WindowLeft());
    EXPECT_FALSE(shown->Shown());
    EXPECT_EQ(Read("S&P CNX NIFTY"), "NIFTY");
    EXPECT_EQ(View().Text(C::cmdIndex), "&Indices\rSelected");
}

// Exit and the close box end the program alike, with the status the form keeps: 1 once a download
// run did not succeed. Both let go of the charting program.
TEST_F(MainFormTest, ExitAndTheCloseBoxGiveOneStatus) {
    // Each pass starts a new form. The loopback server lives only inside the loop body, so each
    // pass gets its own.
    for (const bool viaExit : {true, false}) {
        Write("DefaultExchange", "0");
        ChartingProgramAnswers("/db");
        Start();
        EXPECT_TRUE(form->Broker().HoldsObject());
        // 6 March 2011 is a Sunday. Allowing weekends lets the download run, but no data exists
        // for it, so the run does not succeed and the status becomes 1.
        View().SetDateValue(C::txtFrom, MakeDate(2011, 3, 6));  // a Sunday, allowed: nothing served
        View().SetDateValue(C::txtTo, MakeDate(2011, 3, 6));
        View().SetChecked(C::chkAllowWeekday, true);
        View().SetListIndex(C::cboDownloadOption, kEodOnly);
        testsupport::LoopbackServer server;
        // The loopback server stands in as the download mirror, so the run talks to it rather than
        // to a remote source.
        server.UseAsMirror();
        form->DownloadClicked();
        if (viaExit)
            form->ExitClicked();
        else
            form->Closing();
        EXPECT_TRUE(View().Exited());
        EXPECT_EQ(View().ExitStatus(), 1) << viaExit;
        // The exit status and the release of the charting program are the same for both paths.
        // Only ExitRequested tells them apart.
        EXPECT_EQ(form->ExitRequested(), viaExit);
        EXPECT_FALSE(form->Broker().HoldsObject());
    }
}

// --- the database button ---

struct LocationCase {
    const char* name;
    int exchange;  // its list position
    const char* earlier;
    const char* chosen;
    std::vector<ledrovo::Answer> answers;
    const char* question;  // nullptr: none asked
    const char* stored;    // value of the exchange's setting afterwards; nullptr: untouched
    const char* result;    // the exchange's database and the label afterwards
};

class Location : public MainFormTest, public testing::WithParamInterface<LocationCase> {};

TEST_P(Location, AsksStoresAndShows) {
    const LocationCase& c = GetParam();
    // Indexed by list position, so kSettings[c.exchange] is the setting of the exchange selected
    // below.
    const char* const kSettings[] = {"NSEDatabase", "BSEDatabase", "F&ODatabase", "MCXDatabase", "NCDDatabase"};
    Write("DefaultExchange", "0");
    // The earlier folder is stored before Start, so the form loads it as that exchange's database.
    Write(kSettings[c.exchange], c.earlier);
    ChartingProgramAnswers();
    Start();
    form->SelectSource(*ExchangeAtPosition(c.exchange));
    // Written after selection, so any store caused by the button shows as a change from
    // "untouched".
    Write(kSettings[c.exchange], "untouched");
    t.prompts.shown.clear();
    // The chosen folder answers the folder prompt. The queued answers are for the question that
    // may follow it.
    t.prompts.inputs.push_back(c.chosen);
    for (auto a : c.answers) t.prompts.answers.push_back(a);
    form->DatabaseButtonClicked();

    ASSERT_EQ(t.prompts.Count("folder"), 1);
    // The folder prompt comes first among the shown boxes, recorded with "C:\\" as its title; any
    // question is the second box.
    EXPECT_EQ(t.prompts.shown[0].title, "C:\\");
    if (c.question) {
        ASSERT_EQ(t.prompts.Count("msg"), 1);
        EXPECT_EQ(t.prompts.shown[1].text, c.question);
        EXPECT_EQ(t.prompts.shown[1].buttons, ledrovo::Buttons::YesNo);
        EXPECT_EQ(t.prompts.shown[1].icon, ledrovo::Icon::Question);
        // The cases only use positions 0 to 2, so the title chooses among NSE, BSE and F&O alone.
        EXPECT_EQ(t.prompts.shown[1].title, std::string("Default Database for ") +
                                                (c.exchange == 0   ? "NSE"
                                                 : c.exchange == 1 ? "BSE"
                                                                   : "F&O") +
                                                "?");
    } else {
        EXPECT_EQ(t.prompts.Count("msg"), 0);
    }
    EXPECT_EQ(Read(kSettings[c.exchange]), c.stored ? c.stored : "untouched");
    EXPECT_EQ(form->DatabaseFolder(*ExchangeAtPosition(c.exchange)), c.result);
    EXPECT_EQ(View().Text(C::lblDatabaseName), c.result);
}

const char* const kPress = "\r\n\r\nPress YES to set new database location and continue exporting";
const std::string kFirstNse =
    std::string("The database location is : /home/u/Ami NSE\r\nDo you want to set this database for NSE?") + kPress;
// The earlier BSE folder "/home/u/old" appears here as "/HOME/U/OLD", so the question shows the
// earlier location in upper case.
const std::string kReplaceBse =
    std::string(
        "Earlier database location for BSE is : /HOME/U/OLD\r\nYou have selected New Database.\r\n"
        "Do you want to set new database for BSE?") +
    kPress;
const std::string kFirstFo =
    std::string("The database location is : /x\r\nDo you want to set this database for F&O?") + kPress;
// FirstChoiceNo stores nothing and leaves the database empty. ReplaceNo keeps "/home/u/old".
// SameFolderOtherCase asks nothing and stores nothing, yet the form and label take the new
// spelling. A trailing separator makes "/home/u/old/" a different folder, so it is asked about.
INSTANTIATE_TEST_SUITE_P(
    Cases, Location,
    testing::Values(
        LocationCase{"FirstChoiceYes",
                     0,
                     "",
                     "/home/u/Ami NSE",
                     {ledrovo::Answer::Yes},
                     kFirstNse.c_str(),
                     "/home/u/Ami NSE",
                     "/home/u/Ami NSE"},
        LocationCase{"FirstChoiceNo", 0, "", "/home/u/Ami NSE", {ledrovo::Answer::No}, kFirstNse.c_str(), nullptr, ""},
        LocationCase{"FirstChoiceFnO", 2, "", "/x", {ledrovo::Answer::Yes}, kFirstFo.c_str(), "/x", "/x"},
        LocationCase{"ReplaceYes",
                     1,
                     "/home/u/old",
                     "/home/u/new",
                     {ledrovo::Answer::Yes},
                     kReplaceBse.c_str(),
                     "/home/u/new",
                     "/home/u/new"},
        LocationCase{"ReplaceNo",
                     1,
                     "/home/u/old",
                     "/home/u/new",
                     {ledrovo::Answer::No},
                     kReplaceBse.c_str(),
                     nullptr,
                     "/home/u/old"},
        LocationCase{"SameFolderOtherCase", 1, "/home/u/old", "/HOME/U/Old", {}, nullptr, nullptr, "/HOME/U/Old"},
        LocationCase{"TrailingSeparatorIsANewFolder",
                     1,
                     "/home/u/old",
                     "/home/u/old/",
                     {ledrovo::Answer::Yes},
                     kReplaceBse.c_str(),
                     "/home/u/old/",
                     "/home/u/old/"}),
    [](const auto& info) { return std::string(info.param.name); });

// MCX and NCDEX remember no database: a chosen folder is kept without a question.
TEST(DatabaseChoice, McxKeepsItsFolderInMemoryOnly) {
    testsupport::TestServices t;
    // A true result with no earlier folder, no box shown and the setting still empty means the
    // folder is accepted but never stored.
    EXPECT_TRUE(ConfirmDatabaseFolder(t.prompts, t.settings, Exchange::MCX, "", "/m"));
    EXPECT_EQ(t.prompts.Count("msg"), 0);
    EXPECT_EQ(t.settings.Read("MCXDatabase"), "");
}

TEST_F(MainFormTest, CancelInTheBrowserChangesNothing) {
    Write("DefaultExchange", "0");
    Write("NSEDatabase", "/db/nse");
    ChartingProgramAnswers();
    Start();
    // No input is queued, so the folder prompt answers as a cancel would.
    t.prompts.shown.clear();
    form->DatabaseButtonClicked();
    EXPECT_EQ(t.prompts.Count("folder"), 1);
    EXPECT_EQ(t.prompts.Count("msg"), 0);
    // Both the label and the form's folder keep the stored "/db/nse", and no question is asked.
    EXPECT_EQ(View().Text(C::lblDatabaseName), "/db/nse");
    EXPECT_EQ(form->DatabaseFolder(Exchange::NSE), "/db/nse");
}

TEST_F(MainFormTest, ErrorCaptionShowsOnlyTheHelpText) {
    Write("DefaultExchange", "0");
    Start();  // no charting program: the button reads "E&rror?"
    // With the error caption, the same button shows help instead of opening the folder prompt.
    form->DatabaseButtonClicked();
    EXPECT_EQ(t.prompts.Count("folder"), 0);
    ASSERT_EQ(t.prompts.Count("msg"), 1);
    EXPECT_EQ(t.prompts.shown[0].title, "AmiBroker Error!");
    EXPECT_EQ(t.prompts.shown[0].icon, ledrovo::Icon::Information);
    EXPECT_EQ(t.prompts.shown[0].text,
              "AmiBroker Error!!! .. Try Following instruction\r\r1. Is Amibroker Software installed?\r2. If AmiBroker "
              "is installed then whether broker.exe file exist in AmiBroker Installed folder? (Usually exist "
              "'C:\\Program Files\\AmiBroker' folder)\r3. If Broker.exe exist then try to reinstall\r4. Do not rename "
              "Broker.exe to other name\r\rEven if you are facing problem then please contact at support@ledrovo.in"
              "\r\rTHANK YOU\rQuentarix [QUENTAR]");
}

// The probe at load: an empty database of the default exchange is taken from the charting program
// and stored under that exchange's own setting; an instance started only for it is saved and ended.
TEST_F(MainFormTest, ProbeFillsAnEmptyDatabaseFromTheServerAndEndsTheServerItStarted) {
    amitest::FakeProcessTable table;
    // The process table logs into the same list as the recording object, so ending a process is
    // ordered against the object's calls.
    table.log = calls;
    t.services.processes = &table;
    Write("DefaultExchange", "1");
    Write("NSEDatabase", "/db/nse/of/the/user");
    ChartingProgramAnswers("/db/from/server");
    auto activate = t.services.activate;
    // The wrapper adds server process 4242 at activation time, so it appears to have been started
    // by the probe itself. That is why the probe ends it.
    t.services.activate = [&](const std::string& cls) {
        table.running.push_back({4242, "ledrovo-broker"});
        return activate(cls);
    };
    Start();
    std::vector<std::string> members;
    for (const auto& c : *calls) members.push_back(c.member);
    // The probe asks for the database path, saves, and only then ends the process it started.
    EXPECT_EQ(members, (std::vector<std::string>{"databasepath", "savedatabase", "end 4242"}));
    EXPECT_EQ(form->DatabaseFolder(Exchange::BSE), "/db/from/server");
    EXPECT_EQ(Read("BSEDatabase"), "/db/from/server");
    // Only the default exchange's empty database is filled. NSE already had a folder and keeps it.
    EXPECT_EQ(Read("NSEDatabase"), "/db/nse/of/the/user");
    EXPECT_EQ(View().Text(C::lblDatabaseName), "/db/from/server");
    EXPECT_EQ(View().Text(C::cmdAmiError), "F&older");
    EXPECT_TRUE(View().Enabled(C::cmdExportToAmi));
}

// --- the export ---

// What the user is shown of an export comes from its result: the same boxes, one each, as ever.
struct ExportBoxCase {
    const char* name;
    bool startAfterEnd;
    bool refuses;        // the program does not open the database
    const char* failOn;  // the call that fails
    int servers;         // server processes running: more than 21 is the GEEH fault
    std::vector<std::string> titles;
    std::string lastText;
};

class ExportBoxes : public MainFormTest, public ::testing::WithParamInterface<ExportBoxCase> {};

TEST_P(ExportBoxes, TellTheOutcomeOnce) {
    const auto& c = GetParam();
    amitest::FakeProcessTable table;
    // Each server is a process named "ledrovo-broker" with pid 100 plus its index. The
    // MoreServersThanSlots case gives 22 of them.
    for (int i = 0; i < c.servers; ++i) table.running.push_back({100 + i, "ledrovo-broker"});
    t.services.processes = &table;
    Write("DefaultExchange", "0");
    Write("NSEDatabase", "/db/nse");
    ChartingProgramAnswers();
    Start();
    t.prompts.shown.clear();
    // loads false makes the program refuse the database. failOn names one call, here "import",
    // that fails.
    object->loads = !c.refuses;
    object->failOn = c.failOn;
    // From 8 March against To 7 March puts the start after the end.
    View().SetDateValue(C::txtFrom, MakeDate(2011, 3, c.startAfterEnd ? 8 : 7));
    View().SetDateValue(C::txtTo, MakeDate(2011, 3, 7));
    form->ExportClicked();
    std::vector<std::string> titles;
    for (const auto& box : t.prompts.shown) titles.push_back(box.title);
    EXPECT_EQ(titles, c.titles);
    ASSERT_FALSE(t.prompts.shown.empty());
    EXPECT_EQ(t.prompts.shown.back().text, c.lastText);
    // Every busy cursor the export sets is cleared again, whatever the outcome.
    EXPECT_EQ(t.prompts.hourglass, 0);
}

const std::string kTrap = "Ehh  Error!";
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ExportBoxes,
    ::testing::Values(
        ExportBoxCase{"Done", false, false, "", 1, {"Export Completed"}, "Data exported to AmiBroker successfully."},
        ExportBoxCase{"StartAfterEnd",
                      true,
                      false,
                      "",
                      1,
                      {"Invalid Date Range"},
                      "From date is later than To date. Please correct the date range."},
        ExportBoxCase{
            "DatabaseRefused", false, true, "", 1, {"Database Error..."}, "Error opening AmiBroker Database."},
        ExportBoxCase{"ImportFailed",
                      false,
                      false,
                      "import",
                      1,
                      {kTrap},
                      "Error! in ExportInAmi, please inform support@ledrovo.in with some description"},
        // Both listings of the connection fault: a GEEH trap for each, then the outcome.
        ExportBoxCase{"MoreServersThanSlots",
                      false,
                      false,
                      "",
                      22,
                      {kTrap, kTrap, "Export Completed"},
                      "Data exported to AmiBroker successfully."}),
    [](const auto& info) { return std::string(info.param.name); });

// The adjusting's lines, from the export's events, in a box of their own after the export's: the
// first 25, then how many more.
TEST_F(MainFormTest, AdjustedHistoryIsSummedUpAfterTheExport) {
    Write("DefaultExchange", "0");
    Write("NSEDatabase", "/db/nse");
    // "1" turns on history adjusting, so the export also reads the corporate actions and reports
    // on them.
    Write("AdjustHistory", "1");
    ChartingProgramAnswers();
    Start();
    const fs::path data = DataFolderPath(t.services.folders.dataRoot, Exchange::NSE);
    fs::create_directories(data);
    // A single day's file for 4 March 2011 gives ABC some history before the ex-date of 7 March.
    testsupport::WriteFile(data / "20110304.txt",
                           "SYMBOL,DATE,OPEN,HIGH,LOW,CLOSE,VOLUMN,OI\r\nABC,04-MAR-2011,20,21,19,20,100,0\r\n");
    std::string actions = R"({"symbol":"ABC","series":"EQ","subject":"Bonus 1:1","exDate":"07-Mar-2011"})";
    // S10 to S36 add 27 rights issues to ABC's bonus, 28 actions in all, each with the ex-date 7
    // March 2011.
    for (int i = 10; i < 37; ++i)
        actions += R"(,{"symbol":"S)" + std::to_string(i) +
                   R"(","series":"EQ","subject":"Rights 1:5","exDate":"07-Mar-2011"})";
    testsupport::WriteFile(data / "corporate-actions-2011-03.json",
                           R"({"fetched":"01-04-2011","data":[)" + actions + "]}");
    View().SetDateValue(C::txtFrom, MakeDate(2011, 3, 7));
    View().SetDateValue(C::txtTo, MakeDate(2011, 3, 7));
    t.prompts.shown.clear();
    form->ExportClicked();
    // Exactly two boxes: the export's outcome first, then the adjusting summary in its own box.
    ASSERT_EQ(t.prompts.shown.size(), 2u);
    EXPECT_EQ(t.prompts.shown[0].title, "Export Completed");
    EXPECT_EQ(t.prompts.shown[1].title, "Adjusted History");
    EXPECT_EQ(t.prompts.shown[1].icon, Icon::Information);
    std::string expected;
    // S10 to S34 are the 25 lines shown. S35, S36 and ABC's bonus make the 3 left over, so ABC,
    // though first in the file, is not among the first 25.
    for (int i = 10; i < 35; ++i)
        expected += "Not adjusted S" + std::to_string(i) + " 07-03-2011 (rights): Rights 1:5\r\n";
    expected += "... and 3 more lines\r\n";  // two more rights, and ABC's bonus
    EXPECT_EQ(t.prompts.shown[1].text, expected);
}
