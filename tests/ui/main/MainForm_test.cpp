// The main window's behaviour, through its form and a view of plain fields.
#include "ui/main/MainForm.h"

#include <gtest/gtest.h>

#include "app/modLedrovo.h"
#include "settings/modRegister.h"
#include "support/CaseName.h"
#include "support/TestRun.h"
#include "ui/main/PlainMainView.h"

using namespace ledrovo;
using C = MainCtl;

namespace {
// Each test gets its own run state in t and a MainForm built over it with PlainMainView, so every
// control is a plain field the test can read without a window; settings written before Start are
// what Form_Load finds.
class MainFormTest : public ::testing::Test {
protected:
    // InitRunState has to come before the form because the form is built from t.run, and Form_Load
    // then takes the startup path, which may show boxes and use up t.prompts.answers. Calling
    // Start again replaces the previous form.
    void Start(const std::string& args = "") {
        modLedrovo::InitRunState(t.run, args);
        form = std::make_unique<MainForm>(t.run, PlainMainView::Factory());
        form->Form_Load();
    }
    // A reference dynamic_cast throws std::bad_cast when the view is not a PlainMainView, so a
    // wrong factory fails the test instead of handing back null.
    PlainMainView& View() { return dynamic_cast<PlainMainView&>(form->View()); }
    // The user ticks or clears a box: its value changes, then its Click handler runs.
    void Click(int box) {
        View().SetChecked(box, !View().Checked(box));
        // Only these two boxes have handlers wired here; any other box just flips its value.
        if (box == C::chkOptionData) form->chkOptionData_Click();
        if (box == C::chkScriptName) form->chkScriptName_Click();
    }
    // Read and Write both go through modRegister on t.run, so the test sees exactly what the form
    // stored.
    std::string Read(const std::string& name) { return modRegister::ReadSettingValue(t.run, name); }
    void Write(const std::string& name, const std::string& text) { modRegister::WriteSettingValue(t.run, name, text); }

    testsupport::TestRun t;
    std::unique_ptr<MainForm> form;
};
}  // namespace

TEST_F(MainFormTest, FirstStartAsksForTheDefaultExchange) {
    // Each tuple gives the scripted answer, the DefaultExchange text expected afterwards, and the
    // exchange number expected in both gExchange and the source list's index: No stores "0" and
    // selects 0, Yes stores "1" and selects 1.
    for (const auto& [answer, stored, exchange] : {std::tuple{Answer::No, "0", 0}, std::tuple{Answer::Yes, "1", 1}}) {
        // The loop reuses one fixture, so the setting and the recorded boxes are emptied on each
        // pass to make the second Start a first start again.
        Write("DefaultExchange", "");
        t.prompts.shown.clear();
        t.prompts.answers = {answer};
        Start();
        // A fatal check here stops the pass before shown[0] is read from an empty list.
        ASSERT_GE(t.prompts.shown.size(), 1u);
        const auto& box = t.prompts.shown[0];
        EXPECT_EQ(box.text, "Default Data source is NSE\r\nDo you want to set BSE as default data source?");
        EXPECT_EQ(box.title, "Setting : Default data source");
        EXPECT_EQ(box.icon, Icon::Question);
        EXPECT_EQ(box.defaultButton, 1);  // No
        EXPECT_EQ(Read("DefaultExchange"), stored);
        EXPECT_EQ(t.run.gExchange, exchange);
        EXPECT_EQ(View().ListIndex(C::cboSource), exchange);
    }
}

// A hand-edited DefaultExchange outside the exchange list means no exchange was chosen yet.
struct StoredExchangeCase {
    const char* name;
    const char* stored;
    const char* firstBox;  // title of the first message box
    int selected;
};

class StoredExchange : public MainFormTest, public ::testing::WithParamInterface<StoredExchangeCase> {};

TEST_P(StoredExchange, OutsideTheListAsksAsOnTheFirstStart) {
    const auto& c = GetParam();
    // Writing BSEDatabase lets a pass that ends on kBSE show that folder in the label.
    Write("DefaultExchange", c.stored);
    Write("BSEDatabase", "/data/bse-db");
    // Only one answer is scripted; the out-of-range passes use it on the default-exchange
    // question.
    t.prompts.answers = {Answer::Yes};
    Start();
    ASSERT_GE(t.prompts.shown.size(), 1u);
    EXPECT_EQ(t.prompts.shown[0].title, c.firstBox);
    EXPECT_EQ(t.run.gExchange, c.selected);
    EXPECT_EQ(View().ListIndex(C::cboSource), c.selected);
    // The stored setting and the folder label are checked only on the kBSE path, the one the Yes
    // answer leads to.
    if (c.selected == kBSE) {
        EXPECT_EQ(Read("DefaultExchange"), "1");
        EXPECT_EQ(View().Text(C::lblDatabaseName), "/data/bse-db");
    }
}

// The three out-of-range texts (too high, negative, and too large for any integer) each expect the
// first-start question and then kBSE, while "3" expects the refusal box and kNSE.
INSTANTIATE_TEST_SUITE_P(HandEdited, StoredExchange,
                         ::testing::Values(StoredExchangeCase{"TooHigh", "7", "Setting : Default data source", kBSE},
                                           StoredExchangeCase{"Negative", "-1", "Setting : Default data source", kBSE},
                                           StoredExchangeCase{"BeyondAnyInteger", "99999999999",
                                                              "Setting : Default data source", kBSE},
                                           // Listed but not served: refused as a pick is, and NSE follows.
                                           StoredExchangeCase{"Unserved", "3", "InProgress....", kNSE}),
                         ledrovo::test::ByName());

// The exchange to return to is itself never an unserved one, so a refusal cannot repeat forever.
TEST_F(MainFormTest, RefusedExchangeFallsBackToAServedOne) {
    // Starting from "1" selects kBSE without any question.
    Write("DefaultExchange", "1");
    Start();
    for (int tag : {3, 4, -1, 99}) {
        t.prompts.shown.clear();
        // Each tag is either an unserved position or outside the list, and SelectSource(kNCDEX) is
        // then refused; every pass must end on kNSE with exactly one message, never on the tag.
        form->SetSourceTag(tag);
        form->SelectSource(kNCDEX);
        // Streaming the tag into the failure message names the pass that broke.
        EXPECT_EQ(t.prompts.Count("msg"), 1) << tag;
        EXPECT_EQ(View().ListIndex(C::cboSource), kNSE) << tag;
        EXPECT_EQ(t.run.gExchange, kNSE) << tag;
    }
}

TEST_F(MainFormTest, LoadSetsCaptionDatesAndFilter) {
    Write("DefaultExchange", "0");
    // With a valid stored exchange the load shows no box, both dates take the run's today, and the
    // filter starts with All cleared and EQ and BE selected.
    Start();
    EXPECT_EQ(View().Title(), "Ledrovo v1.0.0 NSE BSE EOD Downloader/Exporter");
    EXPECT_EQ(form->FromDate(), MakeDate(2011, 3, 7));
    EXPECT_EQ(form->ToDate(), MakeDate(2011, 3, 7));
    EXPECT_FALSE(form->FilterSelected(kFilterAll));
    EXPECT_TRUE(form->FilterSelected(kFilterEQ));
    EXPECT_TRUE(form->FilterSelected(kFilterBE));
    EXPECT_TRUE(View().Visible(C::cboFilter));
    EXPECT_TRUE(t.prompts.shown.empty());
    // Nothing selected yet: the summary says so, and the download reads it with its CR.
    EXPECT_EQ(form->IndexCaption(), "&Indices\rNone");
    EXPECT_EQ(View().Text(C::cmdIndex), "&Indices\rNone");
    // The new setting changes nothing until SelectSource recomputes the summary, which then reads
    // ALL instead of None.
    Write("^BSESN", "SENSEX");
    form->SelectSource(kBSE);
    EXPECT_EQ(form->IndexCaption(), "&Indices\rALL");
}

TEST_F(MainFormTest, MissingChartingProgramLeavesTheExchangeFolderAndNoExport) {
    Write("DefaultExchange", "1");
    Write("BSEDatabase", "/data/bse-db");
    Start();
    // The probe wrote "Error! AmiBroker not installed"; selecting the exchange wrote over it.
    EXPECT_EQ(View().Text(C::lblDatabaseName), "/data/bse-db");
    // When no charting program is found the export button stays disabled and the error button
    // keeps its own caption, all without a message box.
    EXPECT_FALSE(View().Enabled(C::cmdExportToAmi));
    EXPECT_EQ(View().Text(C::cmdAmiError), "E&rror?");
    EXPECT_TRUE(t.prompts.shown.empty());
}

TEST_F(MainFormTest, UnservedExchangeReturnsToTheLastOne) {
    Write("DefaultExchange", "1");
    Start();
    // Focus comes first, as it would with a user's click, so the form can note the exchange in use
    // (kBSE) before the pick is refused.
    form->cboSource_GotFocus();
    form->SelectSource(kMCX);
    ASSERT_EQ(t.prompts.Count("msg"), 1);
    EXPECT_EQ(t.prompts.shown[0].title, "InProgress....");
    // rfind with position 0 is a starts-with check, so the rest of the message text is left free.
    EXPECT_EQ(t.prompts.shown[0].text.rfind("Developement is in progress.  Only NSE/BSE/NSE F&O option is working.", 0),
              0u);
    EXPECT_EQ(View().ListIndex(C::cboSource), kBSE);
    EXPECT_EQ(t.run.gExchange, kBSE);
    // Once the form is back on kBSE, the script-name box shows again.
    EXPECT_TRUE(View().Visible(C::chkScriptName));
}

TEST_F(MainFormTest, FoForcesEodOnlyAndNseKeepsIt) {
    Write("DefaultExchange", "0");
    Start();
    // kFO forces kEodOnly and locks the option list and the indices button, shows the option and
    // contract boxes and hides the filter.
    form->SelectSource(kFO);
    EXPECT_EQ(View().ListIndex(C::cboDownloadOption), kEodOnly);
    EXPECT_FALSE(View().Enabled(C::cboDownloadOption));
    EXPECT_FALSE(View().Enabled(C::cmdIndex));
    EXPECT_TRUE(View().Visible(C::chkOptionData));
    EXPECT_TRUE(View().Visible(C::chkContract));
    EXPECT_FALSE(View().Visible(C::cboFilter));
    // On the return to kNSE the forced kEodOnly stays selected, but the list and the button are
    // enabled again.
    form->SelectSource(kNSE);
    EXPECT_EQ(View().ListIndex(C::cboDownloadOption), kEodOnly);
    EXPECT_TRUE(View().Enabled(C::cboDownloadOption));
    EXPECT_TRUE(View().Enabled(C::cmdIndex));
}

TEST_F(MainFormTest, OptionDataStoresEveryClickAndGoesBackOnExchangeChange) {
    Write("DefaultExchange", "0");
    Start();
    form->SelectSource(kFO);
    // The click writes OptionData at once, yet gOptionData keeps the value from start; when the
    // exchange changes, the box goes back to that value and writes it again.
    Click(C::chkOptionData);
    EXPECT_EQ(Read("OptionData"), "1");
    EXPECT_EQ(t.run.gOptionData, 0);  // the value loaded at start stays
    form->SelectSource(kNSE);
    EXPECT_FALSE(View().Checked(C::chkOptionData));
    EXPECT_EQ(Read("OptionData"), "0");  // stored again
}

struct SwapCase {
    // Written to SwapBSECode before Start so that Form_Load reads it.
    int loaded;                // gSwapBSECode at start
    bool answerYes;            // answer to "Caution!!!"
    int expectBoxes;           // questions shown
    bool expectChecked;        // box after the click
    const char* expectStored;  // SwapBSECode afterwards
};

// The fixture combined with one SwapCase per run.
class SwapBseCode : public MainFormTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwapBseCode, Click) {
    const auto& c = GetParam();
    Write("DefaultExchange", "1");
    Write("SwapBSECode", std::to_string(c.loaded));
    Start();
    // The marker overwrites the value from start, so any write the click makes shows up, and
    // clearing shown drops the startup boxes.
    Write("SwapBSECode", "untouched");
    t.prompts.shown.clear();
    t.prompts.answers = {c.answerYes ? Answer::Yes : Answer::No};
    // The starting tick depends on loaded, so the check after the click is made against this
    // value.
    const bool before = View().Checked(C::chkScriptName);
    Click(C::chkScriptName);
    EXPECT_EQ(t.prompts.Count("msg"), c.expectBoxes);
    // Loaded 0 asks the question: Yes keeps the change and stores "1", while No puts the box back
    // without writing anything. Loaded 1 asks nothing and keeps the change.
    EXPECT_EQ(View().Checked(C::chkScriptName), c.expectChecked ? !before : before);
    EXPECT_EQ(Read("SwapBSECode"), c.expectStored);
    // Whatever the answer, the handler must not leave the busy guard raised.
    EXPECT_FALSE(t.run.gSettingsBusy);
    if (c.expectBoxes) {
        const auto& box = t.prompts.shown[0];
        EXPECT_EQ(box.title, "Ledrovo");
        EXPECT_EQ(box.buttons, Buttons::YesNo);
        EXPECT_EQ(box.text.rfind("Caution!!!\r\rIt is recomended to take BACKUP First.", 0), 0u);
        EXPECT_NE(box.text.find("inconsistance when exported"), std::string::npos);
        // The caution text breaks its lines with CR only; no LF appears anywhere in it.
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
                             // The names are made from the loaded value and the answer, for
                             // example loaded0Yes, together with the case index.
                             return ledrovo::test::CaseName(
                                 "loaded" + std::to_string(info.param.loaded) + (info.param.answerYes ? "Yes" : "No"),
                                 info.index);
                         });

TEST_F(MainFormTest, SwapBoxIgnoredWhileSettingsBusy) {
    Write("DefaultExchange", "1");
    Start();
    // With the guard raised, the Click helper still flips the value, but the handler must neither
    // ask nor put it back, so the box ends up ticked.
    t.run.gSettingsBusy = true;
    Click(C::chkScriptName);
    EXPECT_EQ(t.prompts.Count("msg"), 0);
    EXPECT_TRUE(View().Checked(C::chkScriptName));
}

TEST_F(MainFormTest, AutomaticOptionWinsOverTheForcedOne) {
    Write("DefaultExchange", "0");
    // The clock is replaced before Start because the automatic run takes place inside Form_Load.
    t.run.services.today = [] { return MakeDate(2011, 3, 6); };  // a Sunday: nothing to fetch
    Start("AUTO F&O INDICESONLY DOWNLOADONLY");
    // F&O would normally force kEodOnly, as the test above shows, but the INDICESONLY argument
    // keeps kIndicesOnly selected; the title gains " - AUTO", and the form asks to exit and the
    // view records that exit, all during load.
    EXPECT_EQ(View().ListIndex(C::cboSource), kFO);
    EXPECT_EQ(View().ListIndex(C::cboDownloadOption), kIndicesOnly);
    EXPECT_EQ(View().Title(), "Ledrovo v1.0.0 NSE BSE EOD Downloader/Exporter - AUTO");
    EXPECT_TRUE(form->ExitRequested());
    EXPECT_TRUE(View().Exited());
    EXPECT_EQ(t.prompts.Count("msg"), 0);  // no weekday message in automatic mode
}

TEST_F(MainFormTest, WeekendOnlyRangeIsRefused) {
    Write("DefaultExchange", "0");
    Start();
    bool progressShown = false;
    // The hook has to be in place before the click, because the progress view is created during
    // cmdDownload_Click.
    View().onProgressView = [&](PlainProgressView&) { progressShown = true; };
    // A range made only of the two weekend days draws exactly one Download Error box, with no icon
    // and no progress view.
    View().SetDateValue(C::txtFrom, MakeDate(2011, 3, 5));
    View().SetDateValue(C::txtTo, MakeDate(2011, 3, 6));
    form->cmdDownload_Click();
    ASSERT_EQ(t.prompts.Count("msg"), 1);
    EXPECT_EQ(t.prompts.shown[0].text, "Sorry weekdays!!! no EOD data available. :)");
    EXPECT_EQ(t.prompts.shown[0].title, "Download Error");
    EXPECT_EQ(t.prompts.shown[0].icon, Icon::None);
    EXPECT_FALSE(progressShown);
    // Allowed weekends open the progress window.
    View().SetChecked(C::chkAllowWeekday, true);
    form->cmdDownload_Click();
    EXPECT_TRUE(progressShown);
}

TEST_F(MainFormTest, IndicesButtonShowsTheDialogAtTheWindowsLeftEdge) {
    Write("DefaultExchange", "0");
    Start();
    PlainIndexView* shown = nullptr;
    // The dialog is reloaded at every exchange change; the next one created is the one shown.
    View().onIndexView = [&](PlainIndexView& v) { shown = &v; };
    form->SelectSource(kNSE);
    ASSERT_NE(shown, nullptr);
    // whileShown runs during cmdIndex_Click while the dialog is up: it ticks entry 7, the scripted
    // input answers the alias prompt, and Save stores the alias under the entry's name and updates
    // the main button.
    shown->whileShown = [&] {
        // Ticking an index asks for its alias; Save stores it and updates the button.
        t.prompts.inputs = {"NIFTY"};
        shown->SetItemChecked(IndexCtl::lstIndex, 7, true);
        form->IndexWindow().lstIndex_ItemCheck(7);
        form->IndexWindow().cmdSave_Click();
    };
    form->cmdIndex_Click();
    // After the dialog closes, its top and its left edge (which matches the main window's) are
    // checked, and it is no longer shown.
    EXPECT_EQ(shown->TopTwips(), 200);
    EXPECT_EQ(shown->Left(), View().WindowLeft());
    EXPECT_FALSE(shown->Shown());
    EXPECT_EQ(Read("S&P CNX NIFTY"), "NIFTY");
    EXPECT_EQ(View().Text(C::cmdIndex), "&Indices\rSelected");
}

TEST_F(MainFormTest, ExitAndClosingReleaseTheChartingProgram) {
    Write("DefaultExchange", "0");
    Start();
    t.run.gAmiBroker = std::make_shared<testsupport::NullObject>();
    // Both closing the window and pressing Exit must clear gAmiBroker; with gRunFailed set, Exit
    // also leaves an exit status of 1.
    form->Form_QueryUnload();
    EXPECT_EQ(t.run.gAmiBroker, nullptr);
    t.run.gAmiBroker = std::make_shared<testsupport::NullObject>();
    t.run.gRunFailed = true;
    form->cmdExit_Click();
    EXPECT_EQ(t.run.gAmiBroker, nullptr);
    EXPECT_TRUE(View().Exited());
    EXPECT_EQ(View().ExitStatus(), 1);
}
