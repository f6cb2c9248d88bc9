/*
 * Checks the frmLedrovo window as built, without Form_Load: its named controls, size, positions,
 * list texts and tooltips, and what a click on the option-data and script-name boxes does to the
 * stored settings and globals. The fixture resets the modLedrovo globals and points settings at a
 * temporary folder before each test. prompts scripts the answers to message boxes and counts what
 * was shown. Each test builds its own window on the stack.
 */
#include <gtest/gtest.h>

#include "app/modLedrovo.h"
#include "settings/modRegister.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "ui/main/frmLedrovo.h"
#include "support/CaseName.h"

using ledrovo::Answer;
using ledrovo::frmLedrovo;
using modRegister::ReadSettingValue;
using modRegister::WriteSettingValue;

namespace {
class MainWindowControls : public ::testing::Test {
protected:
    void SetUp() override {
        modLedrovo::ResetRunState();
        testsupport::UseSettingsIn(dir);
    }
    testsupport::TempDir dir;
    testsupport::ScriptedPrompts prompts;
};
}  // namespace

TEST_F(MainWindowControls, NamesAndPlaces) {
    frmLedrovo w;
    // findChild looks controls up by object name anywhere under the window, so each of these
    // twenty names has to be set on a widget.
    for (const char* name : {"lblDatabase", "lblDatabaseName", "cmdAmiError", "Frame1", "cboSource",
                             "cboDownloadOption", "lblFrom", "txtFrom", "lblTo", "txtTo", "cboFilter", "chkScriptName",
                             "chkContract", "chkOptionData", "chkCreateMetastock", "chkAllowWeekday", "cmdDownload",
                             "cmdExportToAmi", "cmdIndex", "cmdExit"})
        EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;
    // Size and geometry are compared exactly against the designed values.
    EXPECT_EQ(w.size(), QSize(382, 146));
    EXPECT_EQ(w.cmdDownload->geometry(), QRect(312, 38, 60, 42));
    // Five sources; the third entry is F&O.
    EXPECT_EQ(w.cboSource->count(), 5);
    EXPECT_EQ(w.cboSource->itemText(2), "F&O");
    EXPECT_EQ(w.cboDownloadOption->itemText(2), "Download EOD Data Only");
    // The script-name box starts hidden when no exchange has been selected.
    EXPECT_FALSE(w.chkScriptName->isVisibleTo(&w));
    EXPECT_EQ(w.chkAllowWeekday->toolTip(), "Allow sat/sun day EOD download i.e. Diwali on sunday");
}

TEST_F(MainWindowControls, OptionDataStoresEveryClickAtOnce) {
    frmLedrovo w;
    w.chkOptionData->click();
    EXPECT_EQ(ReadSettingValue("OptionData"), "1");
    // Setting the value from code runs the handler just as a click does, so "0" is stored at once,
    // and gOptionData is 0 after both writes.
    frmLedrovo::SetValue(w.chkOptionData, 0);  // from code: the handler runs too
    EXPECT_EQ(ReadSettingValue("OptionData"), "0");
    EXPECT_EQ(modLedrovo::gOptionData, 0);
}

struct SwapCase {
    int loaded;               // gSwapBSECode at start
    bool answerYes;           // answer to "Caution!!!"
    int expectBoxes;          // questions shown
    bool expectChecked;       // box after the click
    const char* expectStored; // SwapBSECode afterwards
};

class SwapBseCodeTest : public MainWindowControls, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwapBseCodeTest, Click) {
    const auto& c = GetParam();
    // This marker shows whether the click wrote the setting.
    WriteSettingValue("SwapBSECode", "untouched");
    // Form_Load never runs here, so the loaded value goes straight into the global, before the
    // window is built.
    modLedrovo::gSwapBSECode = static_cast<std::int16_t>(c.loaded);
    frmLedrovo w;
    prompts.answers.push_back(c.answerYes ? Answer::Yes : Answer::No);
    w.chkScriptName->click();
    EXPECT_EQ(prompts.Count("msg"), c.expectBoxes);
    // The box starts unticked, so this checks the absolute state: loaded 0 with No puts it back
    // unticked, and every other case leaves it ticked.
    EXPECT_EQ(w.chkScriptName->isChecked(), c.expectChecked);
    EXPECT_EQ(ReadSettingValue("SwapBSECode"), c.expectStored);
    // The handler must lower the busy guard whatever the answer.
    EXPECT_FALSE(modLedrovo::gSettingsBusy);
    if (c.expectBoxes) {
        const auto& box = prompts.shown[0];
        EXPECT_EQ(box.title, "Ledrovo");
        EXPECT_EQ(box.buttons, ledrovo::Buttons::YesNo);
        EXPECT_EQ(box.text.rfind("Caution!!!\r\rIt is recomended to take BACKUP First.", 0), 0u);
        EXPECT_NE(box.text.find("inconsistance when exported"), std::string::npos);
        // The caution text breaks its lines with CR only.
        EXPECT_EQ(box.text.find('\n'), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SwapBseCodeTest,
    ::testing::Values(SwapCase{0, true, 1, true, "1"},
                      SwapCase{0, false, 1, false, "untouched"},  // put back, asked once
                      SwapCase{1, true, 0, true, "untouched"},
                      SwapCase{1, false, 0, true, "untouched"}),
    [](const auto& info) {
        return ledrovo::test::CaseName("loaded" + std::to_string(info.param.loaded) + (info.param.answerYes ? "Yes" : "No"), info.index);
    });

TEST_F(MainWindowControls, SwapBoxIgnoredWhileSettingsBusy) {
    frmLedrovo w;
    // While the guard is raised, the click only flips the box, with no question and no undo.
    modLedrovo::gSettingsBusy = true;
    w.chkScriptName->click();
    EXPECT_EQ(prompts.Count("msg"), 0);
    EXPECT_TRUE(w.chkScriptName->isChecked());
    // Cleared before leaving because it is process-wide state.
    modLedrovo::gSettingsBusy = false;
}
