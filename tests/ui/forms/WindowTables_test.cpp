// The control tables themselves: every control lies inside its container, and no two controls that
// show at the same time overlap, for each exchange the main window can select (which shows its own
// boxes). Whether the captions fit is the toolkits' to tell, in their fonts (their layout tests).
#include <gtest/gtest.h>

#include "support/TestServices.h"
#include "ui/forms/MainForm.h"
#include "ui/forms/PlainMainView.h"

using namespace ledrovo;

namespace {
std::string Name(const WindowTable& table, int row) {
    return table.controls.at(static_cast<size_t>(row)).name;
}

bool Overlap(const TwipsRect& a, const TwipsRect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// shown(row) tells whether a control shows.
void ExpectLaidOut(const WindowTable& table, const std::function<bool(int)>& shown, const std::string& when) {
    const int n = static_cast<int>(table.controls.size());
    for (int i = 0; i < n; ++i) {
        const ControlRow& c = table.controls[static_cast<size_t>(i)];
        const int width = c.parent < 0 ? table.width : table.controls[static_cast<size_t>(c.parent)].place.width;
        const int height = c.parent < 0 ? table.height : table.controls[static_cast<size_t>(c.parent)].place.height;
        EXPECT_TRUE(c.place.left >= 0 && c.place.top >= 0 && c.place.left + c.place.width <= width &&
                    c.place.top + c.place.height <= height)
            << c.name << " outside its container";
        if (!shown(i)) continue;
        for (int j = i + 1; j < n; ++j) {
            const ControlRow& d = table.controls[static_cast<size_t>(j)];
            if (d.parent != c.parent || !shown(j)) continue;
            EXPECT_FALSE(Overlap(c.place, d.place)) << c.name << " and " << d.name << " overlap " << when;
        }
    }
}
}  // namespace

TEST(WindowTables, MainWindowControlsApartForEveryExchange) {
    testsupport::TestServices t;
    t.StartUp();
    MainForm form(t.services, PlainMainView::Factory());
    form.Load();
    auto& view = dynamic_cast<PlainMainView&>(form.View());
    for (const Exchange exchange : {Exchange::NSE, Exchange::BSE, Exchange::FO}) {
        form.SelectSource(exchange);
        ExpectLaidOut(
            MainWindowTable(), [&view](int row) { return view.Visible(row); },
            "with " + std::string(Profile(exchange).token));
    }
    // The Sessions button sits in the row of buttons, between Indices and Exit.
    const WindowTable& table = MainWindowTable();
    const TwipsRect& sessions = table.controls[MainCtl::cmdSessions].place;
    EXPECT_EQ(sessions.top, table.controls[MainCtl::cmdIndex].place.top);
    EXPECT_GT(sessions.left, table.controls[MainCtl::cmdIndex].place.left);
    EXPECT_LT(sessions.left, table.controls[MainCtl::cmdExit].place.left);
}

TEST(WindowTables, IndexAndSessionsWindowsControlsApart) {
    for (const WindowTable* table : {&IndexWindowTable(), &SessionsWindowTable(), &ProgressWindowTable()})
        ExpectLaidOut(
            *table, [](int) { return true; }, "in " + table->name);
    // The rows the forms name are the tables' rows.
    EXPECT_EQ(Name(IndexWindowTable(), IndexCtl::lblCount), "lblCount");
    EXPECT_EQ(static_cast<int>(IndexWindowTable().controls.size()), IndexCtl::kCount);
    EXPECT_EQ(Name(SessionsWindowTable(), SessionsCtl::cmdClose), "cmdClose");
    EXPECT_EQ(static_cast<int>(SessionsWindowTable().controls.size()), SessionsCtl::kCount);
    EXPECT_EQ(static_cast<int>(MainWindowTable().controls.size()), MainCtl::kCount);
}

// A resizable window's controls follow their anchors: the lists share the growth and the buttons
// keep their distance to the bottom edge.
TEST(WindowTables, AnchorsShareTheGrowth) {
    const WindowTable& table = IndexWindowTable();
    ASSERT_TRUE(table.resizable);
    const EdgeShift names = ShiftOf(table, IndexCtl::lstIndex, 300, 150);
    const EdgeShift aliases = ShiftOf(table, IndexCtl::lstAlias, 300, 150);
    const EdgeShift save = ShiftOf(table, IndexCtl::cmdSave, 300, 150);
    EXPECT_EQ(names.left, 0);
    EXPECT_EQ(names.right, aliases.left);
    EXPECT_EQ(aliases.right, 300);
    EXPECT_EQ(names.bottom, 150);
    EXPECT_EQ(save.top, 150);
    EXPECT_EQ(save.left, save.right);
    EXPECT_FALSE(MainWindowTable().resizable);
}
