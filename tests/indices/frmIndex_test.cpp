// The indices dialog with scripted prompts on the offscreen platform.
#include "indices/frmIndex.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "app/modLedrovo.h"
#include "platform/posix/SettingsFile.h"
#include "settings/modRegister.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/CaseName.h"

using namespace ledrovo;
using modRegister::ReadSettingValue;
using modRegister::WriteSettingValue;

namespace {

// Scripted prompts that also note the default text of every input box; the input "\n" stands for
// Enter on the default text.
struct AliasPrompts : testsupport::ScriptedPrompts {
    // Default text of each input box, in the order the dialog asked, so a test can check which
    // entries prompted and with what starting text.
    std::vector<std::string> defaults;
    // The scripted answer "\n" is turned into the default text, as Enter on an untouched box would
    // give. The empty answer is passed through unchanged; the alias cases treat it as Cancel.
    std::string InputBox(const std::string& prompt, const std::string& title, const std::string& def) override {
        defaults.push_back(def);
        const std::string typed = ScriptedPrompts::InputBox(prompt, title, def);
        return typed == "\n" ? def : typed;
    }
};

// Members are built before SetUp runs and destroyed in reverse order, so dlg goes before prompts
// and dir. Each test calls Form_Load itself, after SetUp has pointed the settings at the temporary
// directory.
class IndexDialog : public ::testing::Test {
protected:
    // Run state is reset and the settings store is moved into dir before each test body. The
    // WriteSettingValue calls and Form_Load in the tests then read and write only that directory.
    void SetUp() override {
        modLedrovo::ResetRunState();
        testsupport::UseSettingsIn(dir);
    }
    // Names come back in the order of Selection(). Entry also depends on that order, because it
    // indexes Selection() by list row.
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& e : dlg.Selection()) n.push_back(e.name);
        return n;
    }
    // Returns -1 when the loaded exchange does not list the name, so callers pass only names that
    // Form_Load put in lstIndex.
    int Row(const std::string& name) const {
        const auto items = dlg.lstIndex->findItems(QString::fromStdString(name), Qt::MatchExactly);
        return items.isEmpty() ? -1 : dlg.lstIndex->row(items.front());
    }
    // Ticking from code goes through the same path as the user. In ListsPerExchange and
    // SaveWritesEveryEntryAndReloadRoundTrips a tick from here consumes a scripted alias answer.
    void Tick(const std::string& name, bool on) {
        dlg.lstIndex->item(Row(name))->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    IndexEntry Entry(const std::string& name) const { return dlg.Selection().at(Row(name)); }
    // Every alias item's box matches its index's tick, and an entry is ticked exactly when it has an alias.
    void ExpectConsistent() const {
        // lstAlias is read with the same row as lstIndex. The two lists are expected to hold the
        // same number of items, in step.
        for (int i = 0; i < dlg.lstIndex->count(); ++i) {
            const bool ticked = dlg.lstIndex->item(i)->checkState() == Qt::Checked;
            EXPECT_EQ(dlg.lstAlias->item(i)->checkState() == Qt::Checked, ticked) << i;
            EXPECT_EQ(!dlg.lstAlias->item(i)->text().isEmpty(), ticked) << i;
        }
    }

    testsupport::TempDir dir;
    AliasPrompts prompts;
    frmIndex dlg;
};

}  // namespace

// With empty settings, the 8 NSE entries load unticked with no alias, and loading asks the user
// nothing.
TEST_F(IndexDialog, FirstUseAllUntickedAndNone) {
    dlg.Form_Load(modLedrovo::kNSE);
    EXPECT_EQ(dlg.windowTitle(), "Indices Configuration");
    EXPECT_TRUE(dlg.isModal());
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    for (const char* name : {"Frame1", "lstIndex", "lstAlias", "chkAll", "cmdSave", "cmdCancel"})
        EXPECT_NE(dlg.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(dlg.lblIndex->text(), "NSE Index");
    EXPECT_EQ(dlg.lblAlias->text(), "Alias / New Name");
    EXPECT_EQ(dlg.chkAll->text(), "Select All");

    ASSERT_EQ(dlg.lstIndex->count(), 8);
    ASSERT_EQ(dlg.lstAlias->count(), 8);
    // Each entry is compared with its own name, so only the ticked flag and the alias are checked
    // here.
    for (const auto& e : dlg.Selection()) EXPECT_EQ(e, (IndexEntry{e.name, false, ""}));
    // The option text reads None with nothing ticked, Selected with some ticked, and ALL when
    // every listed entry is ticked.
    EXPECT_EQ(dlg.IndexOptions(), "&Indices\rNone");
    EXPECT_TRUE(prompts.shown.empty());
}

// BSE lists one entry, so ticking it alone already gives ALL. The same dialog is then reloaded for
// other exchanges, and its lists are replaced each time.
TEST_F(IndexDialog, ListsPerExchange) {
    dlg.Form_Load(modLedrovo::kBSE);
    EXPECT_EQ(Names(), std::vector<std::string>{"^BSESN"});
    // This answers the prompt that the next Tick raises, taking the default text.
    prompts.inputs = {"\n"};
    Tick("^BSESN", true);
    EXPECT_EQ(dlg.IndexOptions(), "&Indices\rALL");

    for (std::int16_t ex : {modLedrovo::kFO, modLedrovo::kMCX, modLedrovo::kNCDEX}) {
        dlg.Form_Load(ex);
        EXPECT_EQ(Names(), AllIndexNames()) << ex;
    }
    dlg.Form_Load(modLedrovo::kNSE);
    EXPECT_EQ(Names().front(), "BANK NIFTY");
    EXPECT_EQ(Names().back(), "S&P CNX NIFTY");
}

struct AliasCase {
    const char* typed;
    const char* alias;
};

class TickAsksForAlias : public IndexDialog, public ::testing::WithParamInterface<AliasCase> {};

TEST_P(TickAsksForAlias, StoresTrimmedTextOrTheName) {
    dlg.Form_Load(modLedrovo::kNSE);
    prompts.inputs = {GetParam().typed};
    // A tick by the keyboard, as the user makes it.
    dlg.lstIndex->setCurrentRow(Row("S&P CNX NIFTY"));
    // Space on the current row toggles its tick, as a keyboard user would.
    QTest::keyClick(dlg.lstIndex, Qt::Key_Space);
    ASSERT_EQ(prompts.Count("input"), 1);
    EXPECT_EQ(prompts.shown[0].text, "Enter Alias/New Name for indices");
    EXPECT_EQ(prompts.shown[0].title, "Alias!");
    EXPECT_EQ(prompts.defaults[0], "S&P CNX NIFTY");
    EXPECT_EQ(Entry("S&P CNX NIFTY"), (IndexEntry{"S&P CNX NIFTY", true, GetParam().alias}));
    ExpectConsistent();

    // Saving writes the alias under the index name as its key.
    dlg.cmdSave->click();
    EXPECT_EQ(ReadSettingValue("S&P CNX NIFTY"), GetParam().alias);
}

// Enter keeps the name, blanks trimmed to nothing fall back to the name, and Cancel does too. "
// NIFTY " is trimmed to "NIFTY".
INSTANTIATE_TEST_SUITE_P(Answers, TickAsksForAlias,
                         ::testing::Values(AliasCase{"\n", "S&P CNX NIFTY"}, AliasCase{"   ", "S&P CNX NIFTY"},
                                           AliasCase{"", "S&P CNX NIFTY"},  // Cancel
                                           AliasCase{" NIFTY ", "NIFTY"}),
    [](const auto& info) { return ledrovo::test::CaseName(std::string("typed_") + info.param.typed, info.index); });

// An alias already in the settings makes its entry load ticked, so one ticked entry of eight reads
// Selected.
TEST_F(IndexDialog, UntickClearsAndAliasBoxFollowsItsIndex) {
    WriteSettingValue("CNX IT", "IT");
    dlg.Form_Load(modLedrovo::kNSE);
    EXPECT_EQ(Entry("CNX IT"), (IndexEntry{"CNX IT", true, "IT"}));
    EXPECT_EQ(dlg.IndexOptions(), "&Indices\rSelected");
    ExpectConsistent();

    // The alias item's own box cannot be changed, by the user or from code.
    const int row = Row("CNX IT");
    // Space on the alias list and setCheckState from code both leave each alias box showing its
    // index's tick.
    dlg.lstAlias->setCurrentRow(row);
    QTest::keyClick(dlg.lstAlias, Qt::Key_Space);
    dlg.lstAlias->item(Row("BANK NIFTY"))->setCheckState(Qt::Checked);
    EXPECT_EQ(dlg.lstAlias->item(row)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg.lstAlias->item(Row("BANK NIFTY"))->checkState(), Qt::Unchecked);

    // Unticking clears the alias and asks nothing.
    Tick("CNX IT", false);
    EXPECT_EQ(Entry("CNX IT"), (IndexEntry{"CNX IT", false, ""}));
    ExpectConsistent();
    EXPECT_TRUE(prompts.shown.empty());
}

// Three of the eight entries already have an alias. Select All prompts only for the other five, in
// list order, and keeps the existing "x" aliases.
TEST_F(IndexDialog, SelectAllPromptsOnlyForEntriesWithoutAlias) {
    for (const char* name : {"CNX IT", "NIFTY MIDCAP 50", "S&P CNX NIFTY"}) WriteSettingValue(name, "x");
    dlg.Form_Load(modLedrovo::kNSE);
    prompts.inputs = {"B", "M", "J", "5", "D"};
    dlg.chkAll->click();
    EXPECT_EQ(prompts.defaults, (std::vector<std::string>{"BANK NIFTY", "CNX MIDCAP", "CNX NIFTY JUNIOR", "S&P CNX 500",
                                                          "S&P CNX DEFTY"}));
    EXPECT_EQ(Entry("CNX MIDCAP").alias, "M");
    EXPECT_EQ(Entry("CNX IT").alias, "x");
    EXPECT_EQ(dlg.IndexOptions(), "&Indices\rALL");
    ExpectConsistent();

    // Clicking again clears the box's own mark but never unticks.
    dlg.chkAll->click();
    EXPECT_FALSE(dlg.chkAll->isChecked());
    EXPECT_EQ(prompts.Count("input"), 5);
    EXPECT_EQ(dlg.IndexOptions(), "&Indices\rALL");
}

TEST_F(IndexDialog, DoubleClickRenamesTickedAliasesOnly) {
    WriteSettingValue("S&P CNX NIFTY", "NIFTY");
    dlg.Form_Load(modLedrovo::kNSE);
    const auto dblClick = [this](const std::string& name) {
        QListWidgetItem* item = dlg.lstAlias->item(Row(name));
        const QPoint at = dlg.lstAlias->visualItemRect(item).center();
        // A single click precedes the double click, as a real double click begins with a press and
        // release.
        QTest::mouseClick(dlg.lstAlias->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(dlg.lstAlias->viewport(), Qt::LeftButton, {}, at);
    };

    // The alias of an unticked entry cannot be renamed: the double click asks nothing and the
    // entry stays empty.
    dblClick("CNX IT");
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(Entry("CNX IT"), (IndexEntry{"CNX IT", false, ""}));

    // " N50 " is trimmed to "N50". The empty answer, Cancel, on the second rename sets the alias
    // back to the index name.
    prompts.inputs = {" N50 ", ""};
    dblClick("S&P CNX NIFTY");
    EXPECT_EQ(prompts.defaults, std::vector<std::string>{"S&P CNX NIFTY"});  // the name, not the alias
    EXPECT_EQ(Entry("S&P CNX NIFTY").alias, "N50");
    dblClick("S&P CNX NIFTY");
    EXPECT_EQ(Entry("S&P CNX NIFTY").alias, "S&P CNX NIFTY");
    ExpectConsistent();
}

TEST_F(IndexDialog, MouseUpOnIndexMovesTheAliasCursor) {
    dlg.Form_Load(modLedrovo::kNSE);
    QListWidgetItem* item = dlg.lstIndex->item(3);
    // Releasing the mouse on index row 3 moves the alias list's current row to 3 as well.
    QTest::mouseClick(dlg.lstIndex->viewport(), Qt::LeftButton, {}, dlg.lstIndex->visualItemRect(item).center());
    EXPECT_EQ(dlg.lstAlias->currentRow(), 3);
}

TEST_F(IndexDialog, SaveWritesEveryEntryAndReloadRoundTrips) {
    WriteSettingValue("CNX IT", "IT");
    dlg.Form_Load(modLedrovo::kNSE);
    // The dialog is shown first, so that the later isVisible check proves the save closed it.
    dlg.show();
    // "BANKNIFTY" answers BANK NIFTY's prompt, and "\n" gives S&P CNX NIFTY its own name.
    // Unticking CNX IT asks nothing.
    prompts.inputs = {"BANKNIFTY", "\n"};
    Tick("BANK NIFTY", true);
    Tick("S&P CNX NIFTY", true);
    Tick("CNX IT", false);
    const IndexSelection edited = dlg.Selection();
    QSignalSpy saved(&dlg, &frmIndex::saved);

    dlg.cmdSave->click();
    ASSERT_EQ(prompts.Count("msg"), 1);
    const auto& box = prompts.shown.back();
    EXPECT_EQ(box.text, "Data Saved Successfully");
    EXPECT_EQ(box.title, "Indices Saved!");
    EXPECT_EQ(box.icon, Icon::Information);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(dlg.isVisible());

    EXPECT_EQ(ReadSettingValue("BANK NIFTY"), "BANKNIFTY");
    EXPECT_EQ(ReadSettingValue("CNX IT"), "");
    // Unticked entries are still written, each with an empty value.
    EXPECT_NE(testsupport::ReadFile(dir / "settings.ini").find("CNX MIDCAP=\n"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(dir / "settings.ini").find("^BSESN"), std::string::npos);  // not shown, not written

    // A fresh dialog loading the same settings must rebuild exactly the edited selection.
    frmIndex again;
    again.Form_Load(modLedrovo::kNSE);
    EXPECT_EQ(again.Selection(), edited);
    EXPECT_EQ(again.IndexOptions(), "&Indices\rSelected");
}

TEST_F(IndexDialog, CancelKeepsEditsUntilReload) {
    for (const char* name : {"CNX IT", "S&P CNX NIFTY"}) WriteSettingValue(name, name);
    dlg.Form_Load(modLedrovo::kNSE);
    dlg.show();
    for (const auto& name : Names()) Tick(name, false);
    QSignalSpy saved(&dlg, &frmIndex::saved);
    // Cancel hides the dialog without writing or emitting saved. IndexOptions already reflects the
    // unsaved unticks.
    dlg.cmdCancel->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(dlg.IndexOptions(), "&Indices\rNone");  // what a run started now would see
    EXPECT_EQ(ReadSettingValue("CNX IT"), "CNX IT");

    // Loading another exchange and then NSE again rereads the settings, so the stored aliases come
    // back.
    dlg.Form_Load(modLedrovo::kBSE);
    dlg.Form_Load(modLedrovo::kNSE);
    EXPECT_EQ(Entry("CNX IT"), (IndexEntry{"CNX IT", true, "CNX IT"}));
    EXPECT_EQ(dlg.IndexOptions(), "&Indices\rSelected");
    EXPECT_TRUE(prompts.shown.empty());
}

// A backend that refuses every Set: the single message box shown is the store's error, not the
// success box, yet saved is still emitted once.
TEST_F(IndexDialog, RefusedWriteIsNoSuccess) {
    struct Refusing : modRegister::ISettingsBackend {
        long Query(const std::string&, modRegister::StoredValue&) override { return 2; }
        bool Set(const std::string&, const std::string&) override { return false; }
    };
    modRegister::SetBackend(std::make_unique<Refusing>());
    dlg.Form_Load(modLedrovo::kBSE);
    QSignalSpy saved(&dlg, &frmIndex::saved);
    dlg.cmdSave->click();
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].title, "Ehh  Error!");  // the store's own report
    EXPECT_EQ(saved.count(), 1);
}
