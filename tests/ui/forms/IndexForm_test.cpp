// The indices dialog's behaviour, through its form and a view of plain fields.
#include "ui/forms/IndexForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "base/Exchanges.h"
#include "indices/IndexNames.h"
#include "settings/SettingsStore.h"
#include "support/CaseName.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "ui/forms/PlainIndexView.h"

using namespace ledrovo;
using C = IndexCtl;

namespace {

// Scripted prompts that also note the default text of every input box; the input "\n" stands for
// Enter on the default text.
struct AliasPrompts : testsupport::ScriptedPrompts {
    // Holds the default text of each input box in the order the boxes came, so a test can tell
    // which entries were asked for and what each box offered.
    std::vector<std::string> defaults;
    // Records the default before the scripted answer is taken. A scripted "\n" becomes the default
    // itself, as Enter would return it. Any other answer reaches the form as typed, so the form's
    // own trimming and fallback are what get tested: "" (Cancel), blanks and padded text.
    std::string InputBox(const std::string& prompt, const std::string& title, const std::string& def) override {
        defaults.push_back(def);
        const std::string typed = ScriptedPrompts::InputBox(prompt, title, def);
        return typed == "\n" ? def : typed;
    }
};

// The settings file of the test, or another backend put in its place.
struct SwitchableBackend : platform::ISettingsBackend {
    // Not owned. It can be repointed after the store has been built on this wrapper, because each
    // call below forwards to whatever inner is at that moment. It must outlive every use of the
    // store.
    platform::ISettingsBackend* inner;
    explicit SwitchableBackend(platform::ISettingsBackend* b) : inner(b) {}
    long Query(const std::string& name, platform::StoredValue& out) override { return inner->Query(name, out); }
    bool Set(const std::string& name, const std::string& text) override { return inner->Set(name, text); }
};

// Members are built in declaration order, and that order matters. backend needs t.settingsFile,
// store needs backend and prompts, and form needs store and prompts.
class IndexFormTest : public ::testing::Test {
protected:
    // The kept list holds a date line and one name that the dialog already has, so Load adds no
    // rows to the NSE list.
    void SetUp() override {
        form.SetOnSaved([this] { ++saved; });
        // A kept index list that names only an index the dialog has already: the dialog's nine alone.
        testsupport::WriteFile(dataFolder / "index-names.txt", "01-09-2026\nNifty Midcap 50\n");
    }
    // Passes the temporary folder so the form reads index-names.txt from it.
    void Load(Exchange exchange) { form.Load(exchange, dataFolder.str()); }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& e : form.Selection()) n.push_back(e.name);
        return n;
    }
    // Searches the rows shown now, so under a filter this is the visible row. Returns -1 when the
    // name is not shown.
    int Row(const std::string& name) const {
        for (int i = 0; i < view->ItemCount(C::lstIndex); ++i)
            if (view->ItemText(C::lstIndex, i) == name) return i;
        return -1;
    }
    // The user ticks or clears an index's box.
    void Tick(const std::string& name, bool on) {
        // The box is changed before the form is told, as a real click would do it.
        view->SetItemChecked(C::lstIndex, Row(name), on);
        form.IndexTickChanged(Row(name));
    }
    // Indexes the full selection by the visible row, so it only fits when no filter stands. A row
    // of -1 turns into a huge size_t, and at() then throws.
    IndexEntry Entry(const std::string& name) const { return form.Selection().at(static_cast<size_t>(Row(name))); }
    // Every alias item's box matches its index's tick, and an entry is ticked exactly when it has an alias.
    void ExpectConsistent() const {
        for (int i = 0; i < view->ItemCount(C::lstIndex); ++i) {
            const bool ticked = view->ItemChecked(C::lstIndex, i);
            EXPECT_EQ(view->ItemChecked(C::lstAlias, i), ticked) << i;
            EXPECT_EQ(!view->ItemText(C::lstAlias, i).empty(), ticked) << i;
        }
    }
    std::string Read(const std::string& name) { return store.Read(name); }
    // Goes through the store and the switchable backend to the test's settings file, and fails the
    // test if the write is refused.
    void Write(const std::string& name, const std::string& text) { ASSERT_TRUE(store.Write(name, text)); }

    testsupport::TestServices t;
    testsupport::TempDir dataFolder;
    AliasPrompts prompts;
    SwitchableBackend backend{&t.settingsFile};
    // A store failure comes out as a message in prompts.shown, so tests can count it like any
    // other box.
    SettingsStore store{backend, [this](std::string_view label) { ShowErrorTrap(prompts, std::string(label)); }};
    PlainIndexView* view = nullptr;
    // The form owns the view it builds; the fixture keeps only the raw pointer. view stays null
    // until the form calls this factory, and tests use it only after Load.
    IndexForm form{store, prompts, [this](IndexForm&) {
                       auto v = std::make_unique<PlainIndexView>();
                       view = v.get();
                       return v;
                   }};
    int saved = 0;
};

}  // namespace

TEST_F(IndexFormTest, FirstUseAllUntickedAndNone) {
    Load(Exchange::NSE);
    EXPECT_EQ(view->Title(), "Indices Configuration");
    EXPECT_EQ(view->Text(C::lblIndex), "NSE Index");
    EXPECT_EQ(view->Text(C::lblAlias), "Alias / New Name");
    EXPECT_EQ(view->Text(C::chkAll), "Select All");
    ASSERT_EQ(view->ItemCount(C::lstIndex), 8);
    ASSERT_EQ(view->ItemCount(C::lstAlias), 8);
    // Comparing against the entry's own name checks just the tick and the alias: both must be
    // unset.
    for (const auto& e : form.Selection()) EXPECT_EQ(e, (IndexEntry{e.name, false, ""}));
    // The caption's "\r" sits between the button's label and the selection state.
    EXPECT_EQ(form.IndicesCaption(), "&Indices\rNone");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(IndexFormTest, ListsPerExchange) {
    Load(Exchange::BSE);
    EXPECT_EQ(Names(), std::vector<std::string>{"^BSESN"});
    // Enter accepts the name as alias. Ticking BSE's only index means every entry is ticked, hence
    // "ALL".
    prompts.inputs = {"\n"};
    Tick("^BSESN", true);
    EXPECT_EQ(form.IndicesCaption(), "&Indices\rALL");

    for (const Exchange ex : {Exchange::FO, Exchange::MCX, Exchange::NCDEX}) {
        Load(ex);
        EXPECT_EQ(Names(), AllIndexNames()) << PositionOf(ex);
    }
    Load(Exchange::NSE);
    EXPECT_EQ(Names().front(), "BANK NIFTY");
    EXPECT_EQ(Names().back(), "S&P CNX NIFTY");
}

// After the nine, every other index of the exchange's daily file: the shipped list, or the names of
// the newest file a run read. Each keeps its alias under its own name.
TEST_F(IndexFormTest, EveryIndexOfTheDailyFileAfterTheNine) {
    // Loaded without the data folder. The fixture's kept file names only Nifty Midcap 50, so it
    // cannot account for the 164 further rows.
    form.Load(Exchange::NSE);
    auto names = Names();
    ASSERT_EQ(names.size(), 8u + 164u);  // the closing file's 165 less the nine's own "Nifty Midcap 50"
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 8),
              IndexNamesFor(Exchange::NSE, dataFolder.str()));
    EXPECT_EQ(names[8], "Nifty 50");
    EXPECT_EQ(names[9], "Nifty Next 50");
    // The exact "Nifty Midcap 50" is absent even though the built-in "NIFTY MIDCAP 50" is shown.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Nifty Midcap 50"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "India VIX"), 1);

    // The alias is stored before the reload, so the entry comes up ticked without a prompt. One
    // ticked out of several gives "Selected", not "ALL".
    Write("India VIX", "VIX");
    testsupport::WriteFile(dataFolder / "index-names.txt", "02-09-2026\nNifty 50\nIndia VIX\n");
    Load(Exchange::NSE);
    names = Names();
    EXPECT_EQ(std::vector<std::string>(names.begin() + 8, names.end()),
              (std::vector<std::string>{"Nifty 50", "India VIX"}));
    EXPECT_EQ(Entry("India VIX"), (IndexEntry{"India VIX", true, "VIX"}));
    EXPECT_EQ(form.IndicesCaption(), "&Indices\rSelected");
}

// typed is the scripted answer; alias is what the entry and the store must end up holding.
struct AliasCase {
    const char* typed;
    const char* alias;
};

class TickAsksForAlias : public IndexFormTest, public ::testing::WithParamInterface<AliasCase> {};

TEST_P(TickAsksForAlias, StoresTrimmedTextOrTheName) {
    Load(Exchange::NSE);
    prompts.inputs = {GetParam().typed};
    Tick("S&P CNX NIFTY", true);
    ASSERT_EQ(prompts.Count("input"), 1);
    EXPECT_EQ(prompts.shown[0].text, "Enter Alias/New Name for indices");
    EXPECT_EQ(prompts.shown[0].title, "Alias!");
    EXPECT_EQ(prompts.defaults[0], "S&P CNX NIFTY");
    EXPECT_EQ(Entry("S&P CNX NIFTY"), (IndexEntry{"S&P CNX NIFTY", true, GetParam().alias}));
    ExpectConsistent();

    form.SaveClicked();
    EXPECT_EQ(Read("S&P CNX NIFTY"), GetParam().alias);
}

// Whatever the answer, a ticked entry gets a non-empty alias. Enter, blanks and Cancel ("") all
// fall back to the name, and " NIFTY " is trimmed to "NIFTY".
INSTANTIATE_TEST_SUITE_P(Answers, TickAsksForAlias,
                         ::testing::Values(AliasCase{"\n", "S&P CNX NIFTY"}, AliasCase{"   ", "S&P CNX NIFTY"},
                                           AliasCase{"", "S&P CNX NIFTY"},  // Cancel
                                           AliasCase{" NIFTY ", "NIFTY"}),
                         [](const auto& info) {
                             return ledrovo::test::CaseName(std::string("typed_") + info.param.typed, info.index);
                         });

TEST_F(IndexFormTest, UntickClearsAndAliasBoxFollowsItsIndex) {
    // A stored alias alone makes the entry load ticked.
    Write("CNX IT", "IT");
    Load(Exchange::NSE);
    EXPECT_EQ(Entry("CNX IT"), (IndexEntry{"CNX IT", true, "IT"}));
    EXPECT_EQ(form.IndicesCaption(), "&Indices\rSelected");
    ExpectConsistent();

    // The alias item's own box goes back to its index's tick.
    for (const char* name : {"CNX IT", "BANK NIFTY"}) {
        // Flips the alias box away from its index's tick; the form is expected to put it back. CNX
        // IT is ticked and BANK NIFTY is not.
        const int row = Row(name);
        view->SetItemChecked(C::lstAlias, row, !view->ItemChecked(C::lstAlias, row));
        form.AliasTickChanged(row);
    }
    EXPECT_TRUE(view->ItemChecked(C::lstAlias, Row("CNX IT")));
    EXPECT_FALSE(view->ItemChecked(C::lstAlias, Row("BANK NIFTY")));

    // Unticking clears the alias, and no prompt is shown for it.
    Tick("CNX IT", false);
    EXPECT_EQ(Entry("CNX IT"), (IndexEntry{"CNX IT", false, ""}));
    ExpectConsistent();
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(IndexFormTest, SelectAllPromptsOnlyForEntriesWithoutAlias) {
    // Three entries already have aliases, so Select All asks only for the other five, in list
    // order. The second answer, "M", therefore goes to CNX MIDCAP.
    for (const char* name : {"CNX IT", "NIFTY MIDCAP 50", "S&P CNX NIFTY"}) Write(name, "x");
    Load(Exchange::NSE);
    prompts.inputs = {"B", "M", "J", "5", "D"};
    view->SetChecked(C::chkAll, true);
    form.SelectAllClicked();
    EXPECT_EQ(prompts.defaults, (std::vector<std::string>{"BANK NIFTY", "CNX MIDCAP", "CNX NIFTY JUNIOR", "S&P CNX 500",
                                                          "S&P CNX DEFTY"}));
    EXPECT_EQ(Entry("CNX MIDCAP").alias, "M");
    EXPECT_EQ(Entry("CNX IT").alias, "x");
    EXPECT_EQ(form.IndicesCaption(), "&Indices\rALL");
    ExpectConsistent();

    // Clicking again clears the box's own mark but never unticks.
    view->SetChecked(C::chkAll, false);
    form.SelectAllClicked();
    // Still five inputs, so unchecking asked nothing more.
    EXPECT_EQ(prompts.Count("input"), 5);
    EXPECT_EQ(form.IndicesCaption(), "&Indices\rALL");
}

TEST_F(IndexFormTest, DoubleClickRenamesTickedAliasesOnly) {
    Write("S&P CNX NIFTY", "NIFTY");
    Load(Exchange::NSE);
    const auto dblClick = [this](const std::string& name) {
        view->SetListIndex(C::lstAlias, Row(name));
        form.AliasDoubleClicked();
    };
    dblClick("CNX IT");
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(Entry("CNX IT"), (IndexEntry{"CNX IT", false, ""}));

    // " N50 " is trimmed. The second answer, "" (Cancel), falls back to the name rather than
    // keeping N50.
    prompts.inputs = {" N50 ", ""};
    dblClick("S&P CNX NIFTY");
    EXPECT_EQ(prompts.defaults, std::vector<std::string>{"S&P CNX NIFTY"});  // the name, not the alias
    EXPECT_EQ(Entry("S&P CNX NIFTY").alias, "N50");
    dblClick("S&P CNX NIFTY");
    EXPECT_EQ(Entry("S&P CNX NIFTY").alias, "S&P CNX NIFTY");
    ExpectConsistent();
}

TEST_F(IndexFormTest, MouseUpOnIndexMovesTheAliasCursor) {
    Load(Exchange::NSE);
    // Clicking an index row moves the alias list to that row, here row 3.
    view->SetListIndex(C::lstIndex, 3);
    form.IndexClicked();
    EXPECT_EQ(view->ListIndex(C::lstAlias), 3);
}

TEST_F(IndexFormTest, SaveWritesEveryEntryAndReloadRoundTrips) {
    Write("CNX IT", "IT");
    Load(Exchange::NSE);
    form.Show(0, 200);
    // Answers are used in tick order. BANK NIFTY gets "BANKNIFTY", and S&P CNX NIFTY gets Enter,
    // which gives its own name.
    prompts.inputs = {"BANKNIFTY", "\n"};
    Tick("BANK NIFTY", true);
    Tick("S&P CNX NIFTY", true);
    Tick("CNX IT", false);
    const IndexSelection edited = form.Selection();

    form.SaveClicked();
    ASSERT_EQ(prompts.Count("msg"), 1);
    const auto& box = prompts.shown.back();
    EXPECT_EQ(box.text, "Data Saved Successfully");
    EXPECT_EQ(box.title, "Indices Saved!");
    EXPECT_EQ(box.icon, Icon::Information);
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(view->Shown());

    EXPECT_EQ(Read("BANK NIFTY"), "BANKNIFTY");
    EXPECT_EQ(Read("CNX IT"), "");
    // Unticked entries are written too, as empty values. Only names the dialog showed are written,
    // so BSE's ^BSESN stays out.
    EXPECT_NE(testsupport::ReadFile(t.SettingsPath()).find("CNX MIDCAP=\n"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(t.SettingsPath()).find("^BSESN"), std::string::npos);  // not shown, not written

    // A fresh form reading the same store must rebuild the edited selection; its view is not
    // needed.
    IndexForm again(store, prompts, [](IndexForm&) { return std::make_unique<PlainIndexView>(); });
    again.Load(Exchange::NSE, dataFolder.str());
    EXPECT_EQ(again.Selection(), edited);
    EXPECT_EQ(again.IndicesCaption(), "&Indices\rSelected");
}

TEST_F(IndexFormTest, CancelKeepsEditsUntilReload) {
    for (const char* name : {"CNX IT", "S&P CNX NIFTY"}) Write(name, name);
    Load(Exchange::NSE);
    form.Show(0, 200);
    for (const auto& name : Names()) Tick(name, false);
    // Cancel keeps the edits in memory but leaves the store as it was.
    form.CancelClicked();
    EXPECT_FALSE(view->Shown());
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(form.IndicesCaption(), "&Indices\rNone");  // what a run started now would see
    EXPECT_EQ(Read("CNX IT"), "CNX IT");

    // Loading another exchange and back rereads the store, which undoes the cancelled edits.
    Load(Exchange::BSE);
    Load(Exchange::NSE);
    EXPECT_EQ(Entry("CNX IT"), (IndexEntry{"CNX IT", true, "CNX IT"}));
    EXPECT_EQ(form.IndicesCaption(), "&Indices\rSelected");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(IndexFormTest, RefusedWriteIsNoSuccess) {
    // Query answers with a nonzero status and Set refuses every write.
    struct Refusing : platform::ISettingsBackend {
        long Query(const std::string&, platform::StoredValue&) override { return 2; }
        bool Set(const std::string&, const std::string&) override { return false; }
    } refusing;
    backend.inner = &refusing;
    Load(Exchange::BSE);
    form.SaveClicked();
    ASSERT_EQ(prompts.Count("msg"), 1);
    // Only the store's error box appears; no success box.
    EXPECT_EQ(prompts.shown[0].title, "Ehh  Error!");  // the store's own report
    // The saved callback still fires once on a refused write.
    EXPECT_EQ(saved, 1);
}

// The filter narrows the lists to the names that contain its text, in any letter case; a tick made
// while it stands belongs to the entry of that row, and every entry keeps its tick and its alias
// when the filter changes or is cleared, and when it is saved.
TEST_F(IndexFormTest, FilterKeepsEveryAliasWithItsName) {
    // Eight built-in rows plus these four gives 12. The one stored alias makes "1 of 12 ticked".
    testsupport::WriteFile(dataFolder / "index-names.txt",
                           "01-09-2026\nNifty 50\nNifty Midcap 150\nNifty Midcap Select\nIndia VIX\n");
    Write("CNX IT", "IT");
    Load(Exchange::NSE);
    const auto shown = [this] {
        std::vector<std::string> names;
        for (int i = 0; i < view->ItemCount(C::lstIndex); ++i) names.push_back(view->ItemText(C::lstIndex, i));
        return names;
    };
    const auto filter = [this](const std::string& text) {
        view->SetText(C::txtFilter, text);
        form.FilterChanged();
    };
    EXPECT_EQ(view->Text(C::lblCount), "1 of 12 ticked");

    // Matching is a case-insensitive substring test: "midcap s" leaves one row. The tick below
    // lands on visible row 0, which belongs to that entry.
    filter("midcap s");
    EXPECT_EQ(shown(), std::vector<std::string>{"Nifty Midcap Select"});
    prompts.inputs = {"MIDSEL"};
    Tick("Nifty Midcap Select", true);
    EXPECT_EQ(view->ItemText(C::lstAlias, 0), "MIDSEL");
    EXPECT_EQ(view->Text(C::lblCount), "2 of 12 ticked");

    // The spaces around the text are trimmed, and the match is four rows. The earlier alias
    // follows its entry to row 3.
    filter(" MIDCAP ");
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"CNX MIDCAP", "NIFTY MIDCAP 50", "Nifty Midcap 150", "Nifty Midcap Select"}));
    ExpectConsistent();
    EXPECT_EQ(view->ItemText(C::lstAlias, 3), "MIDSEL");
    prompts.inputs = {"M150"};
    Tick("Nifty Midcap 150", true);
    // Select All ticks what the lists show, asking for the aliases they lack in turn.
    prompts.inputs = {"CM", "M50"};
    // Only CNX MIDCAP and NIFTY MIDCAP 50 lack aliases, so two prompts, for four inputs in all:
    // MIDSEL, M150, CM and M50.
    form.SelectAllClicked();
    EXPECT_EQ(prompts.defaults.back(), "NIFTY MIDCAP 50");
    EXPECT_EQ(prompts.Count("input"), 4);
    Tick("Nifty Midcap Select", false);
    ExpectConsistent();

    filter("it");
    EXPECT_EQ(view->ItemText(C::lstIndex, 0), "CNX IT");
    EXPECT_EQ(view->ItemText(C::lstAlias, 0), "IT");
    Tick("CNX IT", false);
    filter("");
    // Back to all 12 rows. Ticks remain on CNX MIDCAP, NIFTY MIDCAP 50 and Nifty Midcap 150, which
    // makes three.
    ASSERT_EQ(view->ItemCount(C::lstIndex), 12);
    ExpectConsistent();
    EXPECT_EQ(view->Text(C::lblCount), "3 of 12 ticked");
    const std::map<std::string, std::string> aliases{
        {"CNX MIDCAP", "CM"}, {"NIFTY MIDCAP 50", "M50"}, {"Nifty Midcap 150", "M150"}};
    for (const auto& e : form.Selection()) {
        const auto it = aliases.find(e.name);
        EXPECT_EQ(e, (IndexEntry{e.name, it != aliases.end(), it != aliases.end() ? it->second : ""})) << e.name;
    }

    filter("nifty");
    // Saving with a filter standing still writes hidden entries. The two that were unticked under
    // other filters get empty values.
    form.SaveClicked();
    for (const auto& e : form.Selection()) EXPECT_EQ(Read(e.name), e.alias) << e.name;
    EXPECT_EQ(Read("Nifty Midcap Select"), "");
    EXPECT_EQ(Read("CNX IT"), "");
}

// BSE has no list shipped: the dialog asks the exchange for its names when it is shown without a
// kept list, and keeps them; when they cannot be had it says why and shows what it has.
TEST_F(IndexFormTest, BseNamesAskedForWhenNoneAreKept) {
    int asked = 0;
    // The first Show fails with this reason. The stub keeps names through RememberIndexNames only
    // when the answer succeeds, so a later Show finds them kept.
    Result<> answer = Fail("INDEXSummary_17032020.csv not fetched: no connection");
    form.SetNamesFetch([&](Exchange exchange, const std::string& folder) -> Result<> {
        ++asked;
        EXPECT_EQ(exchange, Exchange::BSE);
        EXPECT_EQ(folder, dataFolder.str());
        if (answer) RememberIndexNames(folder, MakeDate(2020, 3, 17), {"S&P BSE SENSEX", "S&P BSE 100", "BSE 500"});
        return answer;
    });
    Load(Exchange::NSE);
    // NSE's kept file is there, so showing the dialog asks nothing.
    form.Show(0, 200);  // NSE's names are kept: nothing asked
    EXPECT_EQ(asked, 0);

    // This alias belongs to a name the list lacks for now; it applies once the fetched names
    // include it.
    Write("BSE 500", "B500");
    std::filesystem::remove(dataFolder / "index-names.txt");
    // With no kept file, the BSE dialog asks when shown. On failure it reports the reason, stays
    // shown and lists only its built-in name.
    Load(Exchange::BSE);
    form.Show(0, 200);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(prompts.shown[0].title, "Index Names");
    EXPECT_EQ(prompts.shown[0].icon, Icon::Exclamation);
    EXPECT_NE(prompts.shown[0].text.find("The names of the BSE indices could not be had from the exchange: "
                                         "INDEXSummary_17032020.csv not fetched: no connection."),
              std::string::npos);
    EXPECT_TRUE(view->Shown());
    EXPECT_EQ(Names(), std::vector<std::string>{"^BSESN"});

    // Asked again the next time; a tick made meanwhile stays.
    prompts.inputs = {"SENSEX"};
    // Ticked before the second fetch; the refetch must not reset it.
    Tick("^BSESN", true);
    answer = Ok();
    form.Show(0, 200);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(prompts.Count("msg"), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"^BSESN", "S&P BSE SENSEX", "S&P BSE 100", "BSE 500"}));
    EXPECT_EQ(Entry("^BSESN"), (IndexEntry{"^BSESN", true, "SENSEX"}));
    // The earlier stored alias ticks BSE 500 as soon as the name arrives, which makes "2 of 4
    // ticked".
    EXPECT_EQ(Entry("BSE 500"), (IndexEntry{"BSE 500", true, "B500"}));
    EXPECT_EQ(view->Text(C::lblCount), "2 of 4 ticked");
    // The successful fetch kept the names, so this Show asks nothing.
    form.Show(0, 200);  // kept now
    EXPECT_EQ(asked, 2);
}
