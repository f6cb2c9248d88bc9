// The native windows as the user sees them, in the fonts wine gives Tahoma and Arial: every caption
// fits its control (measured with the control's own font, as the system draws it) and no two
// controls that show at the same time overlap, at 96 dpi and at 144 dpi (150%, the window moved to
// such a monitor), for each exchange the main window can select. Also the indices dialog's filter
// and the sessions window through their controls. LEDROVO_SCREENSHOT_DIR=<folder> saves pictures.
#include <gtest/gtest.h>

#include <fstream>

#include "WinWindows.h"
#include "app/Startup.h"
#include "calendar/TradingCalendar.h"
#include "ledger/Ledger.h"
#include "platform/windows/WindowsBoundary.h"
#include "ui/forms/MainForm.h"
#include "ui/win32/Win32Views.h"

using namespace ledrovo;
using namespace wintest;
using platform::windows::Utf8ToWide;
using platform::windows::WideToUtf8;

namespace {

bool HaveDisplay() {
    wchar_t display[64];
    return GetEnvironmentVariableW(L"DISPLAY", display, 64) > 0;
}

// The size text takes in control's font: DT_CALCRECT, with words wrapped at width when width > 0.
SIZE TextSize(HWND control, const std::wstring& text, int width, UINT flags = 0) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT rc{0, 0, width > 0 ? width : 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc,
              DT_CALCRECT | flags | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

std::string Say(const std::wstring& text, SIZE need, SIZE room) {
    return "\"" + WideToUtf8(text) + "\" needs " + std::to_string(need.cx) + "x" + std::to_string(need.cy) + ", has " +
           std::to_string(room.cx) + "x" + std::to_string(room.cy);
}

// Why a control's text does not fit it; empty when it does.
std::string Misfit(Win32FormView& view, int row) {
    const ControlRow& c = view.Table().controls.at(static_cast<size_t>(row));
    HWND h = view.Control(row);
    const UINT dpi = view.Dpi();
    RECT client;
    GetClientRect(h, &client);
    const int edge = GetSystemMetricsForDpi(SM_CXEDGE, dpi);
    const std::wstring text = TextOf(h);
    const auto fits = [](SIZE need, SIZE room) { return need.cx <= room.cx && need.cy <= room.cy; };
    switch (c.kind) {
        case ControlKind::Label: {
            if (c.style & kAutoSize) return "";  // sized to its text
            // A static control wraps its words: a caption too long is cut at the bottom.
            const SIZE room{client.right, client.bottom};
            const SIZE need = TextSize(h, text, room.cx);
            return fits(need, room) ? "" : Say(text, need, room);
        }
        case ControlKind::Button: {
            // The text inside the button's edges, clear of its focus rectangle at the sides.
            const SIZE room{client.right - 2 * (edge + 2), client.bottom - 2 * edge};
            const SIZE need = TextSize(h, text, room.cx);
            return fits(need, room) ? "" : Say(text, need, room);
        }
        case ControlKind::CheckBox: {
            // The box, a gap, then the caption, wrapped when the box may wrap it.
            const int box = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + MulDiv(4, static_cast<int>(dpi), 96);
            const SIZE room{client.right - box, client.bottom};
            const SIZE need = (c.style & kWrap) ? TextSize(h, text, room.cx) : TextSize(h, text, 0);
            return fits(need, room) ? "" : Say(text, need, room);
        }
        case ControlKind::DropDown: {
            const int room = client.right - GetSystemMetricsForDpi(SM_CXVSCROLL, dpi) - 2 * edge - 4;
            const int n = static_cast<int>(SendMessageW(h, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                const std::wstring item = Utf8ToWide(view.ItemText(row, i));
                const SIZE need = TextSize(h, item, 0, DT_NOPREFIX);
                if (need.cx > room) return Say(item, need, {room, client.bottom});
            }
            return "";
        }
        case ControlKind::MultiList: {
            const int n = static_cast<int>(SendMessageW(h, LB_GETCOUNT, 0, 0));
            const int itemHeight = static_cast<int>(SendMessageW(h, LB_GETITEMHEIGHT, 0, 0));
            // Within the list's client area, which a vertical scroll bar narrows.
            if (n * itemHeight > client.bottom)
                return "the list needs a scroll bar for " + std::to_string(n) + " items";
            for (int i = 0; i < n; ++i) {
                const std::wstring item = Utf8ToWide(view.ItemText(row, i));
                const SIZE need = TextSize(h, item, 0, DT_NOPREFIX);
                if (need.cx + 4 > client.right) return Say(item, need, {client.right, itemHeight});
            }
            return "";
        }
        case ControlKind::CheckList: {
            const int n = static_cast<int>(SendMessageW(h, LVM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                const std::wstring item = Utf8ToWide(view.ItemText(row, i));
                RECT label{LVIR_LABEL};
                SendMessageW(h, LVM_GETITEMRECT, i, (LPARAM)&label);
                const int need = static_cast<int>(SendMessageW(h, LVM_GETSTRINGWIDTHW, 0, (LPARAM)item.c_str()));
                // The list view keeps a few pixels of the label free on each side.
                if (need + 6 > label.right - label.left)
                    return Say(item, {need + 6, 0}, {label.right - label.left, label.bottom - label.top});
            }
            return "";
        }
        case ControlKind::DayGrid:
            for (int i = 0; i < view.ItemCount(row); ++i) {
                const std::wstring day = Utf8ToWide(view.ItemText(row, i));
                const RECT cell = view.CellRect(row, i);
                const SIZE room{cell.right - cell.left - view.Px(90), cell.bottom - cell.top - view.Px(60)};
                const SIZE need = TextSize(h, day, 0);
                if (!day.empty() && !fits(need, room)) return Say(day, need, room);
            }
            return "";
        default:
            return "";
    }
}

// Every control that shows fits its text, lies inside its container and overlaps no other control
// that shows beside it.
void ExpectLaidOut(Win32FormView& view, const std::string& when) {
    const WindowTable& table = view.Table();
    const int n = static_cast<int>(table.controls.size());
    for (int i = 0; i < n; ++i) {
        const std::string& name = table.controls[static_cast<size_t>(i)].name;
        if (!view.Visible(i)) continue;
        EXPECT_EQ(Misfit(view, i), "") << name << " " << when;
        const RECT r = PlaceOf(view.Control(i));
        RECT container;
        GetClientRect(GetParent(view.Control(i)), &container);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= container.right && r.bottom <= container.bottom)
            << name << " outside its container " << when;
        for (int j = i + 1; j < n; ++j) {
            if (table.controls[static_cast<size_t>(j)].parent != table.controls[static_cast<size_t>(i)].parent ||
                !view.Visible(j))
                continue;
            const RECT o = PlaceOf(view.Control(j));
            RECT both;
            EXPECT_FALSE(IntersectRect(&both, &r, &o))
                << name << " and " << table.controls[static_cast<size_t>(j)].name << " overlap " << when;
        }
    }
}

// The window moved to a monitor of dpi: laid out and lettered anew, sized to its table there.
void MoveToDpi(Win32FormView& view, UINT dpi) {
    RECT rc{0, 0, TwipsToPixels(view.Table().width, dpi), TwipsToPixels(view.Table().height, dpi)};
    AdjustWindowRectExForDpi(&rc, static_cast<DWORD>(GetWindowLongPtrW(view.Window(), GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(view.Window(), GWL_EXSTYLE)), dpi);
    RECT at;
    GetWindowRect(view.Window(), &at);
    const RECT suggested{at.left, at.top, at.left + rc.right - rc.left, at.top + rc.bottom - rc.top};
    SendMessageW(view.Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), (LPARAM)&suggested);
    ServeUntil([] { return false; }, 50);
}

class Win32Layout : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "the windows need a display (run under xvfb-run)";
    }
    void Start(Exchange exchange) {
        EXPECT_TRUE(t.settings.Write("DefaultExchange", std::to_string(PositionOf(exchange))));
        Startup(t.services);
        form = std::make_unique<MainForm>(t.services, Win32MainViews());
        form->Load();
    }
    Win32MainView& View() { return dynamic_cast<Win32MainView&>(form->View()); }

    WinServices t;
    std::unique_ptr<MainForm> form;
};

}  // namespace

TEST_F(Win32Layout, MainWindowCaptionsFitAt96And144Dpi) {
    Start(Exchange::NSE);
    ShowWindow(View().Window(), SW_SHOW);
    for (const UINT dpi : {96u, 144u}) {
        MoveToDpi(View(), dpi);
        ASSERT_EQ(View().Dpi(), dpi);
        for (const Exchange exchange : {Exchange::BSE, Exchange::FO, Exchange::NSE}) {
            form->SelectSource(exchange);
            const std::string when = "with " + std::string(Profile(exchange).token) + " at " + std::to_string(dpi);
            for (const char* indices : {"&Indices\rSelected", "&Indices\rALL", "&Indices\rNone"}) {
                form->View().SetText(MainCtl::cmdIndex, indices);
                ExpectLaidOut(View(), when);
            }
        }
        Screenshot(View().Window(), "win32-main-" + std::to_string(dpi) + "dpi");
    }
}

TEST_F(Win32Layout, IndexDialogFilterAndWholeNames) {
    Start(Exchange::NSE);
    ShowWindow(View().Window(), SW_SHOW);
    IndexForm& index = form->IndexWindow();
    auto& view = dynamic_cast<Win32IndexView&>(index.View());
    HWND dialog = view.Window();
    using C = IndexCtl;
    EXPECT_TRUE(GetWindowLongPtrW(dialog, GWL_STYLE) & WS_THICKFRAME);
    HWND filter = view.Control(C::txtFilter), names = view.Control(C::lstIndex), aliases = view.Control(C::lstAlias);
    for (const UINT dpi : {144u, 96u}) {
        MoveToDpi(view, dpi);
        ExpectLaidOut(view, "at " + std::to_string(dpi));
    }
    // Typed in the filter box: the list narrows; a tick stays with its name when the filter is cleared.
    SetWindowTextW(filter, L"midcap SEL");
    ASSERT_EQ(SendMessageW(names, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(view.ItemText(C::lstIndex, 0), "Nifty Midcap Select");
    t.prompts.inputs = {"MIDSEL"};
    LVITEMW tick{};
    tick.state = INDEXTOSTATEIMAGEMASK(2);
    tick.stateMask = LVIS_STATEIMAGEMASK;
    SendMessageW(names, LVM_SETITEMSTATE, 0, (LPARAM)&tick);  // as a click ticks it
    EXPECT_EQ(view.ItemText(C::lstAlias, 0), "MIDSEL");
    SetWindowTextW(filter, L"Midcap");
    EXPECT_EQ(SendMessageW(names, LVM_GETITEMCOUNT, 0, 0), 9);
    EXPECT_EQ(WideToUtf8(TextOf(view.Control(C::lblCount))), "1 of 172 ticked");
    ShowWindow(dialog, SW_SHOW);
    Screenshot(dialog, "win32-indices-filtered");
    SetWindowTextW(filter, L"");
    ASSERT_EQ(SendMessageW(names, LVM_GETITEMCOUNT, 0, 0), 172);
    for (int i = 0; i < 172; ++i) {
        const bool selectTicked = view.ItemText(C::lstIndex, i) == "Nifty Midcap Select";
        EXPECT_EQ(view.ItemText(C::lstAlias, i), selectTicked ? "MIDSEL" : "") << view.ItemText(C::lstIndex, i);
        EXPECT_EQ(view.ItemChecked(C::lstIndex, i), selectTicked);
    }
    // Larger: the names' list takes two thirds of the growth; the buttons keep to the bottom edge.
    const RECT before = PlaceOf(names), aliasesBefore = PlaceOf(aliases);
    RECT outer;
    GetWindowRect(dialog, &outer);
    SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left + 300, outer.bottom - outer.top + 150,
                 SWP_NOMOVE | SWP_NOZORDER);
    const RECT after = PlaceOf(names), aliasesAfter = PlaceOf(aliases);
    EXPECT_EQ(after.right - before.right, 201);
    EXPECT_EQ(aliasesAfter.left - aliasesBefore.left, 201);
    EXPECT_EQ(aliasesAfter.right - aliasesBefore.right, 300);
    EXPECT_EQ(after.bottom - before.bottom, 150);
    // Never smaller than its table.
    SetWindowPos(dialog, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, view.Px(IndexWindowTable().width));
    EXPECT_EQ(client.bottom, view.Px(IndexWindowTable().height));
    ShowWindow(dialog, SW_HIDE);
}

// The sessions window from the main window's button: the month painted from the ledger, a day's
// details on a click, a box that stores its setting; its captions fit at both DPIs.
TEST_F(Win32Layout, SessionsWindowFromTheMainWindow) {
    const Date today = MakeDate(2024, 3, 20);
    t.services.today = [today] { return today; };
    Start(Exchange::NSE);
    {
        std::ofstream(
            std::filesystem::path(HolidayFilePath(DataFolderPath(t.services.folders.dataRoot, Exchange::NSE), 2024)),
            std::ios::binary)
            << R"({"CM":[{"tradingDate":"08-Mar-2024"},{"tradingDate":"25-Mar-2024"},{"tradingDate":"29-Mar-2024"}]})";
        auto ledger = Ledger::Open(LedgerPath(t.services.folders.dataRoot));
        ASSERT_TRUE(ledger) << ledger.error();
        std::vector<DateRecord> rows;
        for (int d : {1, 6, 7, 11, 12, 13, 14, 15, 18})
            rows.push_back({MakeDate(2024, 3, d),
                            DateOutcome::Completed,
                            "",
                            "",
                            {{"https://nsearchives.nseindia.com/content/cm/BhavCopy_NSE_CM_0_0_0_202403" +
                                  std::string(d < 10 ? "0" : "") + std::to_string(d) + "_F_0000.csv.zip",
                              210000, std::string(64, 'a'), 2412, "nse-equity 1"}}});
        rows.push_back({MakeDate(2024, 3, 4), DateOutcome::Failed, "HTTP 404"});
        rows.push_back({MakeDate(2024, 3, 5), DateOutcome::NotPublished, "not published by 23:30"});
        ASSERT_TRUE((*ledger)->RecordDates(Exchange::NSE, rows));
    }
    ShowWindow(View().Window(), SW_SHOW);
    std::string details, title;
    bool mainDisabled = false;
    COLORREF failed = 0;
    WhileModal([&] {
        HWND w = ShownWindow(L"LedrovoWindow", L"Sessions - NSE");
        if (!w) return false;
        auto* view = reinterpret_cast<Win32FormView*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        auto& sessions = dynamic_cast<Win32SessionsView&>(*view);
        using C = SessionsCtl;
        title = WideToUtf8(TextOf(w));
        mainDisabled = !IsWindowEnabled(View().Window());
        failed = sessions.CellColour(C::grdDays, 7);  // the 4th
        HWND grid = sessions.Control(C::grdDays);
        const RECT first = sessions.CellRect(C::grdDays, 4);
        SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON,
                     MAKELPARAM((first.left + first.right) / 2, (first.top + first.bottom) / 2));
        SendMessageW(grid, WM_LBUTTONUP, 0, 0);
        details = WideToUtf8(TextOf(sessions.Control(C::lblDay)));
        SendMessageW(sessions.Control(C::chkAdjustHistory), BM_CLICK, 0, 0);
        for (const UINT dpi : {144u, 96u}) {
            MoveToDpi(sessions, dpi);
            ExpectLaidOut(sessions, "at " + std::to_string(dpi));
        }
        Screenshot(w, "win32-sessions");
        SendMessageW(sessions.Control(C::cmdClose), BM_CLICK, 0, 0);
        return true;
    });
    SendMessageW(View().Control(MainCtl::cmdSessions), BM_CLICK, 0, 0);
    EXPECT_FALSE(StepPending());
    EXPECT_EQ(title, "Sessions - NSE");
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(IsWindowEnabled(View().Window()));
    EXPECT_EQ(failed, RGB(235, 105, 95));
    EXPECT_EQ(
        details.substr(0, details.find("\r\nRecorded")),
        "Friday 01-03-2024: fetched\r\nBhavCopy_NSE_CM_0_0_0_20240301_F_0000.csv.zip: 2412 rows from nse-equity 1");
    EXPECT_EQ(t.settings.Read("AdjustHistory"), "1");
}
