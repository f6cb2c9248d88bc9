/*
 * Drives the frmLedrovo widget window through the startup and exchange-selection cases, against
 * the process-wide modLedrovo globals and settings kept in a temporary folder. SetUp clears the
 * globals, points the settings and the program folder at temporary folders, points the broker
 * variables at paths that do not exist, and fixes today; TearDown undoes the day and the globals,
 * so no test leaks into the next. Start runs InitRunState and only then builds the window and
 * calls Form_Load. Message boxes are answered from prompts.answers and recorded in prompts.shown,
 * and results are read straight from the widgets and from modLedrovo.
 */
#include <gtest/gtest.h>

#include "app/modLedrovo.h"
#include "settings/modRegister.h"
#include "support/CaseName.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "ui/main/frmLedrovo.h"

using namespace ledrovo;
using modRegister::ReadSettingValue;
using modRegister::WriteSettingValue;

namespace {
class MainWindowBehaviour : public ::testing::Test {
protected:
    void SetUp() override {
        // The modLedrovo globals outlive each test in the process, so they are reset before
        // anything else uses them.
        modLedrovo::ResetRunState();
        testsupport::UseSettingsIn(config);
        modLedrovo::SetProgramFolderForTesting(program.str());
        // No charting server answers in these tests.
        setenv("LEDROVO_BROKER_DIR", (config / "broker").c_str(), 1);
        setenv("LEDROVO_BROKER_EXE", "/nonexistent/broker", 1);
        // A fixed day keeps the From and To dates comparable with a constant.
        SetTodayForTesting(MakeDate(2011, 3, 7));
    }
    void TearDown() override {
        // Clears SetUp's fixed day so the override does not carry into other suites.
        SetTodayForTesting(std::nullopt);
        modLedrovo::ResetRunState();
    }
    void Start(const std::string& args = "") {
        // The window reads the globals as it loads, so they must be set before it is built.
        modLedrovo::InitRunState(args);
        window = std::make_unique<frmLedrovo>();
        window->Form_Load();
    }
    testsupport::TempDir config, program;
    testsupport::ScriptedPrompts prompts;
    std::unique_ptr<frmLedrovo> window;
};
}  // namespace

TEST_F(MainWindowBehaviour, FirstStartAsksForTheDefaultExchange) {
    for (const auto& [answer, stored, exchange] :
         {std::tuple{Answer::No, "0", 0}, std::tuple{Answer::Yes, "1", 1}}) {
        // Emptied on each pass so that the second Start is asked the question again.
        WriteSettingValue("DefaultExchange", "");
        prompts.shown.clear();
        prompts.answers = {answer};
        Start();
        ASSERT_GE(prompts.shown.size(), 1u);
        const auto& box = prompts.shown[0];
        EXPECT_EQ(box.text, "Default Data source is NSE\r\nDo you want to set BSE as default data source?");
        EXPECT_EQ(box.title, "Setting : Default data source");
        EXPECT_EQ(box.icon, Icon::Question);
        EXPECT_EQ(box.defaultButton, 1);  // No
        EXPECT_EQ(ReadSettingValue("DefaultExchange"), stored);
        EXPECT_EQ(modLedrovo::gExchange, exchange);
        EXPECT_EQ(window->cboSource->currentIndex(), exchange);
    }
}

// A hand-edited DefaultExchange outside the exchange list means no exchange was chosen yet.
struct StoredExchangeCase {
    const char* name;
    const char* stored;
    const char* firstBox;  // title of the first message box
    int selected;
};

class StoredExchange : public MainWindowBehaviour, public ::testing::WithParamInterface<StoredExchangeCase> {};

TEST_P(StoredExchange, OutsideTheListAsksAsOnTheFirstStart) {
    const auto& c = GetParam();
    WriteSettingValue("DefaultExchange", c.stored);
    // Lets a pass that ends on kBSE show this folder in lblDatabaseName.
    WriteSettingValue("BSEDatabase", "/data/bse-db");
    prompts.answers = {Answer::Yes};
    Start();
    ASSERT_GE(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, c.firstBox);
    EXPECT_EQ(modLedrovo::gExchange, c.selected);
    EXPECT_EQ(window->cboSource->currentIndex(), c.selected);
    if (c.selected == modLedrovo::kBSE) {
        EXPECT_EQ(ReadSettingValue("DefaultExchange"), "1");
        EXPECT_EQ(window->lblDatabaseName->text(), "/data/bse-db");
    }
}

// Three out-of-range texts expect the question and then kBSE; the listed but unserved "3" expects
// the refusal box and kNSE.
INSTANTIATE_TEST_SUITE_P(HandEdited, StoredExchange,
    ::testing::Values(
        StoredExchangeCase{"TooHigh", "7", "Setting : Default data source", modLedrovo::kBSE},
        StoredExchangeCase{"Negative", "-1", "Setting : Default data source", modLedrovo::kBSE},
        StoredExchangeCase{"BeyondAnyInteger", "99999999999", "Setting : Default data source", modLedrovo::kBSE},
        // An exchange that is listed but not served is refused as a pick is, and NSE follows.
        StoredExchangeCase{"Unserved", "3", "InProgress....", modLedrovo::kNSE}),
    ledrovo::test::ByName());

// The exchange to return to is itself never an unserved one, so a refusal cannot repeat forever.
TEST_F(MainWindowBehaviour, RefusedExchangeFallsBackToAServedOne) {
    WriteSettingValue("DefaultExchange", "1");
    Start();
    // Here the return target is the combo's "Tag" property, given as text, and "x" is not a number
    // at all; every pass must still end on kNSE with one message.
    for (const char* tag : {"3", "4", "-1", "x"}) {
        prompts.shown.clear();
        // SelectSource reads the tag the test sets here.
        window->cboSource->setProperty("Tag", tag);
        window->SelectSource(modLedrovo::kNCDEX);
        EXPECT_EQ(prompts.Count("msg"), 1) << tag;
        EXPECT_EQ(window->cboSource->currentIndex(), modLedrovo::kNSE) << tag;
        EXPECT_EQ(modLedrovo::gExchange, modLedrovo::kNSE) << tag;
    }
}

TEST_F(MainWindowBehaviour, LoadSetsCaptionDatesAndFilter) {
    WriteSettingValue("DefaultExchange", "0");
    Start();
    EXPECT_EQ(window->windowTitle(), "Ledrovo v1.0.0 NSE BSE EOD Downloader/Exporter");
    EXPECT_EQ(window->FromDate(), MakeDate(2011, 3, 7));
    EXPECT_EQ(window->ToDate(), MakeDate(2011, 3, 7));
    EXPECT_FALSE(window->FilterSelected(kFilterAll));
    EXPECT_TRUE(window->FilterSelected(kFilterEQ));
    EXPECT_TRUE(window->FilterSelected(kFilterBE));
    EXPECT_TRUE(window->cboFilter->isVisibleTo(window.get()));
    EXPECT_TRUE(prompts.shown.empty());
    // Nothing selected yet: the summary says so, and the download reads it with its CR.
    EXPECT_EQ(window->IndexCaption(), "&Indices\rNone");
    // The button shows a line feed, while IndexCaption keeps the CR that the download reads.
    EXPECT_EQ(window->cmdIndex->text(), "&Indices\nNone");
    WriteSettingValue("^BSESN", "SENSEX");
    // Only the new selection recomputes the caption, so the setting written after Start matters
    // from here on.
    window->SelectSource(modLedrovo::kBSE);
    EXPECT_EQ(window->IndexCaption(), "&Indices\rALL");
}

TEST_F(MainWindowBehaviour, MissingChartingProgramLeavesTheExchangeFolderAndNoExport) {
    WriteSettingValue("DefaultExchange", "1");
    WriteSettingValue("BSEDatabase", "/data/bse-db");
    Start();
    // The probe wrote "Error! AmiBroker not installed"; selecting the exchange wrote over it.
    EXPECT_EQ(window->lblDatabaseName->text(), "/data/bse-db");
    EXPECT_FALSE(window->cmdExportToAmi->isEnabled());
    EXPECT_EQ(window->cmdAmiError->text(), "E&rror?");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(MainWindowBehaviour, UnservedExchangeReturnsToTheLastOne) {
    WriteSettingValue("DefaultExchange", "1");
    Start();
    // Focus comes first, so the exchange in use, kBSE, can be noted before the refused kMCX pick.
    window->cboSource_GotFocus();
    window->SelectSource(modLedrovo::kMCX);
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].title, "InProgress....");
    // A starts-with check: only the opening of the message is fixed.
    EXPECT_EQ(prompts.shown[0].text.rfind("Developement is in progress.  Only NSE/BSE/NSE F&O option is working.", 0),
              0u);
    EXPECT_EQ(window->cboSource->currentIndex(), modLedrovo::kBSE);
    EXPECT_EQ(modLedrovo::gExchange, modLedrovo::kBSE);
    EXPECT_TRUE(window->chkScriptName->isVisibleTo(window.get()));
}

TEST_F(MainWindowBehaviour, FoForcesEodOnlyAndNseKeepsIt) {
    WriteSettingValue("DefaultExchange", "0");
    Start();
    // F&O locks the download option to kEodOnly and hides the filter; returning to kNSE keeps
    // kEodOnly but enables the list and the indices button again.
    window->SelectSource(modLedrovo::kFO);
    EXPECT_EQ(window->cboDownloadOption->currentIndex(), modLedrovo::kEodOnly);
    EXPECT_FALSE(window->cboDownloadOption->isEnabled());
    EXPECT_FALSE(window->cmdIndex->isEnabled());
    EXPECT_TRUE(window->chkOptionData->isVisibleTo(window.get()));
    EXPECT_TRUE(window->chkContract->isVisibleTo(window.get()));
    EXPECT_FALSE(window->cboFilter->isVisibleTo(window.get()));
    window->SelectSource(modLedrovo::kNSE);
    EXPECT_EQ(window->cboDownloadOption->currentIndex(), modLedrovo::kEodOnly);
    EXPECT_TRUE(window->cboDownloadOption->isEnabled());
    EXPECT_TRUE(window->cmdIndex->isEnabled());
}

TEST_F(MainWindowBehaviour, OptionDataGoesBackToTheLoadedValueOnExchangeChange) {
    WriteSettingValue("DefaultExchange", "0");
    Start();
    window->SelectSource(modLedrovo::kFO);
    // A real click toggles the box and runs its handler, which stores "1" at once; the exchange
    // change then unticks it and stores "0".
    window->chkOptionData->click();
    EXPECT_EQ(ReadSettingValue("OptionData"), "1");
    window->SelectSource(modLedrovo::kNSE);
    EXPECT_FALSE(window->chkOptionData->isChecked());
    EXPECT_EQ(ReadSettingValue("OptionData"), "0");  // stored again
}

TEST_F(MainWindowBehaviour, AutomaticOptionWinsOverTheForcedOne) {
    WriteSettingValue("DefaultExchange", "0");
    // These are Start's steps done by hand, so the day can be set after InitRunState and before
    // Form_Load runs the automatic download.
    modLedrovo::InitRunState("AUTO F&O INDICESONLY DOWNLOADONLY");
    SetTodayForTesting(MakeDate(2011, 3, 6));  // a Sunday: nothing to fetch
    window = std::make_unique<frmLedrovo>();
    window->Form_Load();
    EXPECT_EQ(window->cboSource->currentIndex(), modLedrovo::kFO);
    // The INDICESONLY argument survives F&O's forced kEodOnly.
    EXPECT_EQ(window->cboDownloadOption->currentIndex(), modLedrovo::kIndicesOnly);
    EXPECT_EQ(window->windowTitle(), "Ledrovo v1.0.0 NSE BSE EOD Downloader/Exporter - AUTO");
    EXPECT_TRUE(window->ExitRequested());
    EXPECT_EQ(prompts.Count("msg"), 0);  // no weekday message in automatic mode
}

TEST_F(MainWindowBehaviour, WeekendOnlyRangeIsRefused) {
    WriteSettingValue("DefaultExchange", "0");
    Start();
    // Both ends fall on weekend days, so the download is refused with a single box that has no
    // icon.
    window->txtFrom->setDate(QDate(2011, 3, 5));
    window->txtTo->setDate(QDate(2011, 3, 6));
    window->cmdDownload_Click();
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].text, "Sorry weekdays!!! no EOD data available. :)");
    EXPECT_EQ(prompts.shown[0].title, "Download Error");
    EXPECT_EQ(prompts.shown[0].icon, Icon::None);
}
