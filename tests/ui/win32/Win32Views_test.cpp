// The native windows show what their forms ask: names (control IDs), captions, places, fonts and
// colours of the control tables read back through Win32 calls, the user's actions reaching the
// forms, a download run clicked through against a loopback mirror, and the indices dialog's rules
// through the real list views. LEDROVO_SCREENSHOT_DIR=<folder> saves a picture of each window.
// The windows need a display (Xvfb under wine): without one the tests are skipped.
// Before windows.h, which the others bring: it brings winsock2.
// clang-format off
#include "support/LoopbackServer.h"
// clang-format on

#include <gtest/gtest.h>

#include <chrono>

#include "WinWindows.h"
#include "app/Startup.h"
#include "platform/windows/WindowsBoundary.h"
#include "ui/forms/MainForm.h"
#include "ui/win32/Win32Prompts.h"
#include "ui/win32/Win32Views.h"

using namespace ledrovo;
using namespace wintest;
using testsupport::LoopbackServer;
using testsupport::Reply;
namespace fs = std::filesystem;
using platform::windows::Utf8ToWide;
using platform::windows::WideToUtf8;

namespace {
const std::string kRealData = LEDROVO_REALDATA_DIR;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool HaveDisplay() {
    wchar_t display[64];
    return GetEnvironmentVariableW(L"DISPLAY", display, 64) > 0;
}

const std::wstring kWindowClass = L"LedrovoWindow";

const wchar_t* ClassFor(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label:
            return L"Static";
        case ControlKind::Button:
        case ControlKind::CheckBox:
            return L"Button";
        case ControlKind::Frame:
            return L"LedrovoFrame";
        case ControlKind::DropDown:
            return L"ComboBox";
        case ControlKind::MultiList:
            return L"ListBox";
        case ControlKind::CheckList:
            return L"SysListView32";
        case ControlKind::DatePicker:
            return L"SysDateTimePick32";
        case ControlKind::LogBox:
        case ControlKind::TextBox:
            return L"Edit";
        case ControlKind::DayGrid:
            return L"LedrovoDayGrid";
    }
    return L"";
}

const FontInfo& TableFont(const WindowTable& table, int row) {
    const ControlRow& c = table.controls.at(static_cast<size_t>(row));
    if (!c.font.family.empty()) return c.font;
    return c.parent < 0 ? table.font : TableFont(table, c.parent);
}

std::wstring ToolTipOf(HWND tooltips, HWND control) {
    wchar_t text[512] = {};
    TOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = GetAncestor(control, GA_ROOT);
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.lpszText = text;
    SendMessageW(tooltips, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&ti));
    return text;
}

// Every control of a table is a native control with its row's ID below its container, of the
// kind's class, at its place, in its font, with its tool tip; the window has the table's client
// size, a dialog border (a sizing one when the user may enlarge it) and no minimise or maximise box.
void ExpectTable(HWND window, HWND tooltips, const WindowTable& table) {
    const UINT dpi = GetDpiForWindow(window);
    const auto px = [dpi](int twips) { return TwipsToPixels(twips, dpi); };
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, px(table.width));
    EXPECT_EQ(client.bottom, px(table.height));
    const auto style = GetWindowLongPtrW(window, GWL_STYLE);
    const auto exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_DLGMODALFRAME);
    EXPECT_TRUE((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU));
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_EQ(static_cast<bool>(style & WS_THICKFRAME), table.resizable);
    EXPECT_EQ(static_cast<bool>(exStyle & WS_EX_APPWINDOW), table.taskbar);
    for (int row = 0; row < static_cast<int>(table.controls.size()); ++row) {
        const ControlRow& c = table.controls[static_cast<size_t>(row)];
        HWND h = ControlOf(window, table, row);
        ASSERT_NE(h, nullptr) << c.name;
        EXPECT_EQ(ClassOf(h), ClassFor(c.kind)) << c.name;
        const RECT r = PlaceOf(h);
        EXPECT_EQ(r.left, px(c.place.left)) << c.name;
        EXPECT_EQ(r.top, px(c.place.top)) << c.name;
        if (!(c.style & kAutoSize)) {  // else sized to its text
            EXPECT_EQ(r.right - r.left, px(c.place.width)) << c.name;
            EXPECT_EQ(r.bottom - r.top, px(c.place.height)) << c.name;
        }
        EXPECT_EQ(static_cast<bool>(GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE), !(c.style & kHidden)) << c.name;
        if (c.kind != ControlKind::Frame) {
            const FontInfo& f = TableFont(table, row);
            const LOGFONTW lf = FontOf(h);
            EXPECT_EQ(WideToUtf8(lf.lfFaceName), f.family) << c.name;
            EXPECT_EQ(lf.lfHeight, FontHeight(f.points, dpi)) << c.name;
            EXPECT_EQ(lf.lfWeight, f.bold ? FW_BOLD : FW_NORMAL) << c.name;
        }
        if (!c.toolTip.empty()) {
            EXPECT_EQ(WideToUtf8(ToolTipOf(tooltips, h)), c.toolTip) << c.name;
        }
    }
}

// The brush and text colour a control is painted with, as its container answers.
struct Paint {
    COLORREF background, text;
};
Paint PaintOf(HWND control, UINT message) {
    HDC dc = CreateCompatibleDC(nullptr);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(control), message, (WPARAM)dc, (LPARAM)control));
    LOGBRUSH lb{};
    GetObjectW(brush, sizeof lb, &lb);
    const Paint p{lb.lbColor, GetTextColor(dc)};
    DeleteDC(dc);
    return p;
}

class Win32Views : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "the windows need a display (run under xvfb-run)";
    }
    void Start(Exchange exchange, int watchdogMs = kWatchdogIntervalMs) {
        EXPECT_TRUE(t.settings.Write("DefaultExchange", std::to_string(PositionOf(exchange))));
        Startup(t.services);
        form = std::make_unique<MainForm>(t.services, Win32MainViews(), watchdogMs);
        form->Load();
    }
    Win32MainView& View() { return dynamic_cast<Win32MainView&>(form->View()); }
    HWND Main() { return View().Window(); }
    HWND Ctl(int row) { return View().Control(row); }
    void Show() {
        ShowWindow(Main(), SW_SHOW);
        SetForegroundWindow(Main());
        ServeUntil([] { return false; }, 100);
    }

    WinServices t;
    std::unique_ptr<MainForm> form;
};

}  // namespace

TEST_F(Win32Views, MainWindowIsBuiltFromItsTable) {
    Start(Exchange::NSE);
    ExpectTable(Main(), View().ToolTips(), MainWindowTable());
    using C = MainCtl;
    EXPECT_EQ(TextOf(Main()), L"Ledrovo v1.0.0 NSE BSE EOD Downloader/Exporter");
    EXPECT_EQ(ClassOf(Main()), kWindowClass);
    // Centred on the work area.
    MONITORINFO mi{sizeof mi};
    GetMonitorInfoW(MonitorFromWindow(Main(), MONITOR_DEFAULTTOPRIMARY), &mi);
    RECT rc;
    GetWindowRect(Main(), &rc);
    EXPECT_NEAR((rc.left + rc.right) / 2, (mi.rcWork.left + mi.rcWork.right) / 2, 1);
    EXPECT_NEAR((rc.top + rc.bottom) / 2, (mi.rcWork.top + mi.rcWork.bottom) / 2, 1);
    // 96 dpi: 15 twips a pixel, as the Qt windows.
    EXPECT_EQ(PlaceOf(Ctl(C::cmdDownload)).left, 357 * static_cast<int>(GetDpiForWindow(Main())) / 96);
    // Lists, captions and states as the form left them.
    wchar_t item[32] = {};
    SendMessageW(Ctl(C::cboSource), CB_GETLBTEXT, 2, (LPARAM)item);
    EXPECT_EQ(std::wstring(item), L"F&O");
    EXPECT_EQ(SendMessageW(Ctl(C::cboSource), CB_GETCURSEL, 0, 0), PositionOf(Exchange::NSE));
    EXPECT_EQ(SendMessageW(Ctl(C::cboDownloadOption), CB_GETCOUNT, 0, 0), 3);
    EXPECT_TRUE(GetWindowLongPtrW(Ctl(C::cboSource), GWL_STYLE) & CBS_DROPDOWNLIST);
    EXPECT_TRUE(GetWindowLongPtrW(Ctl(C::cboFilter), GWL_STYLE) & LBS_MULTIPLESEL);
    EXPECT_EQ(SendMessageW(Ctl(C::cboFilter), LB_GETSEL, 0, 0), 0);  // "All" deselected
    EXPECT_GT(SendMessageW(Ctl(C::cboFilter), LB_GETSEL, 1, 0), 0);
    EXPECT_GT(SendMessageW(Ctl(C::cboFilter), LB_GETSEL, 2, 0), 0);
    EXPECT_EQ(TextOf(Ctl(C::cmdIndex)), L"&Indices\r\nNone");  // the form's CR, shown as a line break
    EXPECT_EQ(TextOf(Ctl(C::cmdAmiError)), L"E&rror?");
    EXPECT_FALSE(IsWindowEnabled(Ctl(C::cmdExportToAmi)));
    SYSTEMTIME st{};
    ASSERT_EQ(SendMessageW(Ctl(C::txtFrom), DTM_GETSYSTEMTIME, 0, (LPARAM)&st), GDT_VALID);
    EXPECT_EQ(st.wYear * 10000 + st.wMonth * 100 + st.wDay, 20110307);
    // The teal colours: white labels on the window's teal, the frame's controls on its lighter teal.
    const Paint database = PaintOf(Ctl(C::lblDatabase), WM_CTLCOLORSTATIC);
    EXPECT_EQ(database.background, RGB(0, 128, 128));
    EXPECT_EQ(database.text, RGB(255, 255, 255));
    EXPECT_EQ(PaintOf(Ctl(C::chkAllowWeekday), WM_CTLCOLORSTATIC).background, RGB(0, 192, 192));
    EXPECT_EQ(PaintOf(Ctl(C::lblFrom), WM_CTLCOLORSTATIC).background, RGB(0, 192, 192));
    EXPECT_EQ(PaintOf(Ctl(C::cmdExit), WM_CTLCOLORBTN).background, RGB(0, 128, 128));
    HBRUSH dialog = reinterpret_cast<HBRUSH>(SendMessageW(Main(), WM_CTLCOLORDLG, 0, (LPARAM)Main()));
    LOGBRUSH lb{};
    GetObjectW(dialog, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(0, 128, 128));
    // The program's window shows in the task bar, with an icon.
    EXPECT_NE(GetClassLongPtrW(Main(), GCLP_HICON), 0);
    Show();
    Screenshot(Main(), "main-nse");
}

TEST_F(Win32Views, UserActionsReachTheMainForm) {
    Start(Exchange::NSE);
    using C = MainCtl;
    Show();
    HWND source = Ctl(C::cboSource);
    SetFocus(source);
    // Keys in the closed list pick the next entry: each pick runs the list's Click.
    SendMessageW(source, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(form->SelectedExchange(), Exchange::BSE);
    EXPECT_TRUE(GetWindowLongPtrW(Ctl(C::chkScriptName), GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(GetWindowLongPtrW(Ctl(C::cboFilter), GWL_STYLE) & WS_VISIBLE);
    Screenshot(Main(), "main-bse");
    SendMessageW(source, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(form->SelectedExchange(), Exchange::FO);
    EXPECT_FALSE(IsWindowEnabled(Ctl(C::cboDownloadOption)));
    EXPECT_EQ(SendMessageW(Ctl(C::cboDownloadOption), CB_GETCURSEL, 0, 0), kEodOnly);
    EXPECT_FALSE(IsWindowEnabled(Ctl(C::cmdIndex)));
    EXPECT_TRUE(GetWindowLongPtrW(Ctl(C::chkOptionData), GWL_STYLE) & WS_VISIBLE);
    // A click on a box: its Click stores the setting.
    SendMessageW(Ctl(C::chkOptionData), BM_CLICK, 0, 0);
    EXPECT_EQ(t.settings.Read("OptionData"), "1");
    Screenshot(Main(), "main-fo");
    // MCX is refused and F&O selected again, which puts the box back to its loaded value and
    // stores that.
    SendMessageW(source, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_EQ(t.prompts.Count("msg"), 1);
    EXPECT_EQ(t.prompts.shown.back().title, "InProgress....");
    EXPECT_EQ(SendMessageW(source, CB_GETCURSEL, 0, 0), PositionOf(Exchange::FO));
    EXPECT_EQ(form->SelectedExchange(), Exchange::FO);
    EXPECT_EQ(SendMessageW(Ctl(C::chkOptionData), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(t.settings.Read("OptionData"), "0");
    // Values set by the form raise no handler: no setting written, no question asked.
    form->View().SetChecked(C::chkOptionData, true);
    form->View().SetListIndex(C::cboSource, PositionOf(Exchange::MCX));
    ServeUntil([] { return false; }, 50);
    EXPECT_EQ(t.prompts.Count("msg"), 1);
    EXPECT_EQ(t.settings.Read("OptionData"), "0");
    form->SelectSource(Exchange::NSE);
    // Access keys: a label's moves the focus to its date picker; a box's ticks it.
    SetFocus(source);
    MSG alt{GetFocus(), WM_SYSCHAR, 'f', 1 << 29};
    EXPECT_TRUE(IsDialogMessageW(Main(), &alt));
    EXPECT_EQ(GetFocus(), Ctl(C::txtFrom));
    MSG altW{GetFocus(), WM_SYSCHAR, 'w', 1 << 29};
    IsDialogMessageW(Main(), &altW);
    ServeUntil([] { return false; }, 50);
    EXPECT_EQ(SendMessageW(Ctl(C::chkAllowWeekday), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(form->BuildDownloadRequest().allowWeekend);
}

// Download, a finished run, Exit; then a run stopped with the close box during a transfer; then a
// transfer the watchdog ends, its timer served from inside the transfer.
TEST_F(Win32Views, DownloadRunsClickedThrough) {
    LoopbackServer server;
    _putenv_s("LEDROVO_MIRROR", server.Address().c_str());
    const std::string nse = "/nsearchives.nseindia.com/content/historical/EQUITIES/";
    server.Serve(nse + "2016/JAN/cm01JAN2016bhav.csv.zip",
                 ReadFile(kRealData + "/nse_cm_legacy/cm01JAN2016bhav.csv.zip"));
    Start(Exchange::NSE, 150);
    using C = MainCtl;
    Show();
    form->View().SetDateValue(C::txtFrom, MakeDate(2016, 1, 1));
    form->View().SetDateValue(C::txtTo, MakeDate(2016, 1, 1));
    form->View().SetListIndex(C::cboDownloadOption, kEodOnly);
    const WindowTable& table = ProgressWindowTable();
    const auto stop = [&table](HWND w) { return ControlOf(w, table, ProgressCtl::cmdStopDownload); };
    const auto log = [&table](HWND w) {
        return WideToUtf8(TextOf(ControlOf(w, table, ProgressCtl::txtDownloadProgress)));
    };

    // 1. A finished run: the window stays, modal, until Exit.
    std::string finished;
    bool mainWasDisabled = false;
    WhileModal([&] {
        HWND w = ShownWindow(kWindowClass.c_str(), L"Download Progress...");
        if (!w || TextOf(stop(w)) != L"E&xit") return false;
        finished = log(w);
        mainWasDisabled = !IsWindowEnabled(Main());
        HWND tips = nullptr;
        ExpectTable(w, tips, table);
        EXPECT_TRUE(GetWindowLongPtrW(ControlOf(w, table, ProgressCtl::txtDownloadProgress), GWL_STYLE) & ES_READONLY);
        EXPECT_TRUE(GetWindowLongPtrW(ControlOf(w, table, ProgressCtl::txtDownloadProgress), GWL_STYLE) & WS_VSCROLL);
        EXPECT_EQ(GetWindow(w, GW_OWNER), Main());
        Screenshot(w, "progress");
        SendMessageW(stop(w), BM_CLICK, 0, 0);
        return true;
    });
    SendMessageW(Ctl(C::cmdDownload), BM_CLICK, 0, 0);
    EXPECT_FALSE(StepPending());
    EXPECT_EQ(finished, "01-01-2016....Completed\r\n*** Use Export2AmiBroker Option to Export Downloaded Data\r\n");
    EXPECT_TRUE(mainWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(Main()));
    EXPECT_EQ(ShownWindow(kWindowClass.c_str(), L"Download Progress..."), nullptr);
    EXPECT_NE(
        ReadFile(fs::path(Utf8ToWide(DataFolderPath(t.services.folders.dataRoot, Exchange::NSE))) / L"20160101.txt")
            .find("20MICRONS,01-JAN-2016,36,36.3,34.6,35.2,73518,0\r\n"),
        std::string::npos);

    // 2. The close box during a transfer stops the run; the window goes when the run has returned.
    form = nullptr;
    Start(Exchange::NSE, 60000);
    form->View().SetDateValue(C::txtFrom, MakeDate(2011, 3, 7));
    form->View().SetDateValue(C::txtTo, MakeDate(2011, 3, 8));
    form->View().SetListIndex(C::cboDownloadOption, kEodOnly);
    const std::string day7 = nse + "2011/MAR/cm07MAR2011bhav.csv.zip";
    server.Serve(day7, {Reply{.stallMs = 5000}});
    server.Serve(nse + "2011/MAR/cm08MAR2011bhav.csv.zip", {Reply{.stallMs = 5000}});
    Show();
    bool stayedUp = false;
    const auto started = std::chrono::steady_clock::now();
    WhileModal([&] {
        HWND w = ShownWindow(kWindowClass.c_str(), L"Download Progress...");
        if (!w || !server.Asked(day7)) return false;
        SendMessageW(w, WM_CLOSE, 0, 0);  // served from inside the transfer
        // A stop: the run still has to return, and until then the window stays, modal.
        stayedUp = IsWindowVisible(w) && !IsWindowEnabled(Main());
        return true;
    });
    SendMessageW(Ctl(C::cmdDownload), BM_CLICK, 0, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));  // not the stall's 5 s
    EXPECT_TRUE(stayedUp);
    EXPECT_EQ(form->ExitStatus(), 1);  // a stopped run did not succeed
    for (const auto& target : server.Targets()) EXPECT_EQ(target.find("cm08MAR2011"), std::string::npos);
    EXPECT_EQ(ShownWindow(kWindowClass.c_str(), L"Download Progress..."), nullptr);

    // 3. The watchdog's third tick ends a stalled transfer.
    form = nullptr;
    Start(Exchange::NSE, 150);
    form->View().SetDateValue(C::txtFrom, MakeDate(2011, 3, 7));
    form->View().SetDateValue(C::txtTo, MakeDate(2011, 3, 7));
    form->View().SetListIndex(C::cboDownloadOption, kEodOnly);
    Show();
    std::string aborted;
    WhileModal([&] {
        HWND w = ShownWindow(kWindowClass.c_str(), L"Download Progress...");
        if (!w || TextOf(stop(w)) != L"E&xit") return false;
        aborted = log(w);
        SendMessageW(stop(w), BM_CLICK, 0, 0);
        return true;
    });
    const auto watched = std::chrono::steady_clock::now();
    SendMessageW(Ctl(C::cmdDownload), BM_CLICK, 0, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - watched, std::chrono::seconds(4));
    EXPECT_EQ(
        aborted,
        "07-03-2011....Error! no answer in time; nse-equity 2: HTTP 404\r\n*** Use Export2AmiBroker Option to "
        "Export Downloaded Data\r\n");
    _putenv_s("LEDROVO_MIRROR", "");
}

TEST_F(Win32Views, IndexDialogRulesThroughTheListViews) {
    Start(Exchange::NSE);
    Show();
    using C = IndexCtl;
    IndexForm& index = form->IndexWindow();
    auto& view = dynamic_cast<Win32IndexView&>(index.View());
    HWND dialog = view.Window();
    ExpectTable(dialog, view.ToolTips(), IndexWindowTable());
    EXPECT_EQ(TextOf(dialog), L"Indices Configuration");
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), Main());
    HWND names = view.Control(C::lstIndex), aliases = view.Control(C::lstAlias);
    EXPECT_TRUE(SendMessageW(names, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES);
    // The eight entries left of the nine, then every index of the exchange's closing file.
    ASSERT_EQ(SendMessageW(names, LVM_GETITEMCOUNT, 0, 0), 172);
    const auto setTick = [](HWND list, int item, bool ticked) {
        LVITEMW it{};
        it.state = INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
        it.stateMask = LVIS_STATEIMAGEMASK;
        SendMessageW(list, LVM_SETITEMSTATE, item, (LPARAM)&it);
    };
    const auto ticked = [](HWND list, int item) {
        return (SendMessageW(list, LVM_GETITEMSTATE, item, LVIS_STATEIMAGEMASK) >> 12) == 2;
    };
    const auto text = [](HWND list, int item) {
        wchar_t buffer[128] = {};
        LVITEMW it{};
        it.pszText = buffer;
        it.cchTextMax = 128;
        SendMessageW(list, LVM_GETITEMTEXTW, item, (LPARAM)&it);
        return WideToUtf8(buffer);
    };
    EXPECT_EQ(text(names, 7), "S&P CNX NIFTY");
    // A tick, as a click makes it, asks for the alias; the alias list follows.
    t.prompts.inputs = {"NIFTY"};
    setTick(names, 7, true);
    ASSERT_EQ(t.prompts.Count("input"), 1);
    EXPECT_EQ(t.prompts.shown.back().title, "Alias!");
    EXPECT_EQ(text(aliases, 7), "NIFTY");
    EXPECT_TRUE(ticked(aliases, 7));
    // An alias's own box goes back to its index's tick.
    setTick(aliases, 0, true);
    EXPECT_FALSE(ticked(aliases, 0));
    setTick(aliases, 7, false);
    EXPECT_TRUE(ticked(aliases, 7));
    // Unticking clears the alias; ticks from the form ask nothing.
    setTick(names, 7, false);
    EXPECT_EQ(text(aliases, 7), "");
    EXPECT_FALSE(ticked(aliases, 7));
    index.View().SetItemChecked(C::lstIndex, 3, true);
    EXPECT_EQ(t.prompts.Count("input"), 1);
    index.View().SetItemChecked(C::lstIndex, 3, false);
    // A click on an index moves the alias cursor there; a double click renames a ticked alias.
    t.prompts.inputs = {"N50"};
    setTick(names, 7, true);
    ShowWindow(dialog, SW_SHOW);
    RECT item{LVIR_BOUNDS};
    SendMessageW(names, LVM_GETITEMRECT, 5, (LPARAM)&item);
    const LPARAM at5 = MAKELPARAM(item.left + 40, (item.top + item.bottom) / 2);
    PostMessageW(names, WM_LBUTTONUP, 0, at5);  // ends the press the list view tracks
    SendMessageW(names, WM_LBUTTONDOWN, MK_LBUTTON, at5);
    ServeUntil([] { return false; }, 100);
    EXPECT_EQ(index.View().ListIndex(C::lstAlias), 5);
    t.prompts.inputs = {"NIFTY 50"};
    item = RECT{LVIR_BOUNDS};
    SendMessageW(aliases, LVM_GETITEMRECT, 7, (LPARAM)&item);
    const LPARAM at7 = MAKELPARAM(item.left + 40, (item.top + item.bottom) / 2);
    for (UINT press : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}) {
        PostMessageW(aliases, WM_LBUTTONUP, 0, at7);  // ends the press the list view tracks
        SendMessageW(aliases, press, MK_LBUTTON, at7);
    }
    ServeUntil([] { return false; }, 100);
    EXPECT_EQ(text(aliases, 7), "NIFTY 50");
    ShowWindow(dialog, SW_HIDE);

    // Shown from the Indices button: modal, at the main window's left edge, 200 twips from the top.
    RECT mainRect;
    GetWindowRect(Main(), &mainRect);
    RECT placed{};
    bool mainDisabled = false;
    WhileModal([&] {
        if (!IsWindowVisible(dialog)) return false;
        GetWindowRect(dialog, &placed);
        mainDisabled = !IsWindowEnabled(Main());
        Screenshot(dialog, "indices");
        SendMessageW(view.Control(C::cmdCancel), BM_CLICK, 0, 0);
        return true;
    });
    SendMessageW(Ctl(MainCtl::cmdIndex), BM_CLICK, 0, 0);
    EXPECT_EQ(placed.left, mainRect.left);
    EXPECT_EQ(placed.top, TwipsToPixels(200, GetDpiForWindow(dialog)));
    EXPECT_TRUE(mainDisabled);
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_TRUE(IsWindowEnabled(Main()));
}

// The boxes, the input box and the folder picker are the system's, with the asked-for title, text,
// icon, buttons and default button.
struct BoxCase {
    std::string name;
    Buttons buttons;
    Icon icon;
    int defaultButton;
    LPCWSTR iconId;  // null: no icon
    std::vector<int> ids;
    int press;
    Answer answer;
};

class Win32MessageBoxes : public ::testing::TestWithParam<BoxCase> {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "the windows need a display (run under xvfb-run)";
    }
};

TEST_P(Win32MessageBoxes, ShowWhatTheFormAsks) {
    const BoxCase& c = GetParam();
    Win32Prompts prompts;
    std::wstring text;
    std::vector<int> ids;
    int defaultId = 0;
    HICON icon = nullptr;
    WhileModal([&] {
        HWND box = ShownWindow(L"#32770", L"Default Database for NSE?");
        if (!box) return false;
        text = TextOf(GetDlgItem(box, 0xFFFF));
        for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
            if (HWND b = GetDlgItem(box, id); b && IsWindowVisible(b)) {
                ids.push_back(id);
                if ((GetWindowLongPtrW(b, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) defaultId = id;
            }
        EnumChildWindows(
            box,
            [](HWND child, LPARAM lp) -> BOOL {
                if (ClassOf(child) == L"Static" && (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
                    IsWindowVisible(child))
                    *reinterpret_cast<HICON*>(lp) = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&icon));
        SendMessageW(GetDlgItem(box, c.press), BM_CLICK, 0, 0);
        return true;
    });
    const Answer answer = prompts.MsgBox("Line one\r\nline two\rline three", c.buttons, c.icon,
                                         "Default Database for NSE?", c.defaultButton);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(text, L"Line one\r\nline two\r\nline three");
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(defaultId, c.ids.at(static_cast<size_t>(c.defaultButton)));
    if (c.iconId)
        EXPECT_EQ(icon, LoadIconW(nullptr, c.iconId));
    else
        EXPECT_EQ(icon, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, Win32MessageBoxes,
    ::testing::Values(BoxCase{"OkInformation",
                              Buttons::OK,
                              Icon::Information,
                              0,
                              reinterpret_cast<LPCWSTR>(IDI_INFORMATION),
                              {IDOK},
                              IDOK,
                              Answer::OK},
                      BoxCase{"YesNoQuestionDefaultNo",
                              Buttons::YesNo,
                              Icon::Question,
                              1,
                              reinterpret_cast<LPCWSTR>(IDI_QUESTION),
                              {IDYES, IDNO},
                              IDYES,
                              Answer::Yes},
                      BoxCase{"YesNoNoIcon", Buttons::YesNo, Icon::None, 0, nullptr, {IDYES, IDNO}, IDNO, Answer::No},
                      BoxCase{"OkExclamation",
                              Buttons::OK,
                              Icon::Exclamation,
                              0,
                              reinterpret_cast<LPCWSTR>(IDI_EXCLAMATION),
                              {IDOK},
                              IDOK,
                              Answer::OK}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

TEST(Win32InputBox, OffersTheDefaultSelectedAndCancelAnswersEmpty) {
    if (!HaveDisplay()) GTEST_SKIP() << "the windows need a display (run under xvfb-run)";
    Win32Prompts prompts;
    std::wstring prompt, shown;
    DWORD from = 1, to = 0;
    bool editFocused = false;
    WhileModal([&] {
        HWND box = ShownWindow(L"#32770", L"Alias!");
        if (!box) return false;
        prompt = TextOf(GetDlgItem(box, kInputPromptId));
        HWND edit = GetDlgItem(box, kInputEditId);
        shown = TextOf(edit);
        SendMessageW(edit, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
        editFocused = GetFocus() == edit;
        SetWindowTextW(edit, L"  NIFTY ");
        SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        return true;
    });
    EXPECT_EQ(prompts.InputBox("Enter Alias/New Name for indices", "Alias!", "S&P CNX NIFTY"), "  NIFTY ");
    EXPECT_EQ(prompt, L"Enter Alias/New Name for indices");
    EXPECT_EQ(shown, L"S&P CNX NIFTY");
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, shown.size());
    EXPECT_TRUE(editFocused);
    WhileModal([&] {
        HWND box = ShownWindow(L"#32770", L"Alias!");
        if (!box) return false;
        SendMessageW(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
        return true;
    });
    EXPECT_EQ(prompts.InputBox("Enter Alias/New Name for indices", "Alias!", "S&P CNX NIFTY"), "");
}

// Moved to a monitor of another DPI, the window lays itself out again: places and fonts at 144 dpi.
TEST_F(Win32Views, NewDpiPlacesAndLettersTheControlsAnew) {
    Start(Exchange::NSE);
    using C = MainCtl;
    RECT rc;
    GetWindowRect(Main(), &rc);
    const RECT suggested{rc.left, rc.top, rc.left + 900, rc.top + 400};
    SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(144, 144), (LPARAM)&suggested);
    const WindowTable& table = MainWindowTable();
    const TwipsRect& download = table.controls[C::cmdDownload].place;
    const RECT placed = PlaceOf(Ctl(C::cmdDownload));
    EXPECT_EQ(placed.left, TwipsToPixels(download.left, 144));
    EXPECT_EQ(placed.top, TwipsToPixels(download.top, 144));
    EXPECT_EQ(placed.right - placed.left, TwipsToPixels(download.width, 144));
    EXPECT_EQ(placed.bottom - placed.top, TwipsToPixels(download.height, 144));
    EXPECT_EQ(FontOf(Ctl(C::lblDatabase)).lfHeight, FontHeight(9.75, 144));
    EXPECT_EQ(FontOf(Ctl(C::cmdExit)).lfHeight, FontHeight(8.25, 144));
    EXPECT_EQ(FontHeight(8.25, 144), -17);
    GetWindowRect(Main(), &rc);
    EXPECT_EQ(rc.left, suggested.left);
    EXPECT_EQ(rc.right - rc.left, suggested.right - suggested.left);
}

// The program carries its manifest (common controls 6, per-monitor DPI, UTF-8 as its code page),
// its icon and its version 1.0.0.
TEST(Win32Program, CarriesItsManifestIconAndVersion) {
    const std::wstring exe = Utf8ToWide(std::string("Z:") + LEDROVO_BIN_DIR + "/ledrovo.exe");
    HMODULE program = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr);
    HRSRC manifest = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(program, manifest))),
                           SizeofResource(program, manifest));
    for (const char* part :
         {"Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\"", "PerMonitorV2", "<activeCodePage", ">UTF-8<"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_NE(FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr);  // RT_GROUP_ICON
    FreeLibrary(program);
    DWORD handle = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(exe.c_str(), &handle));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));  // 1.0
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);              // .0.0
    // This test carries the same manifest: the process's 8-bit code page is UTF-8.
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

// The database folder comes from the system's folder picker; cancelling it answers empty.
TEST(Win32FolderPicker, CancelAnswersEmpty) {
    if (!HaveDisplay()) GTEST_SKIP() << "the windows need a display (run under xvfb-run)";
    Win32Prompts prompts;
    bool shown = false;
    WhileModal([&] {
        HWND picker = ShownWindow(L"#32770", L"C:\\");
        if (!picker) return false;
        shown = true;
        PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    EXPECT_EQ(prompts.BrowseForFolder("C:\\"), "");
    EXPECT_TRUE(shown);
}

// The program started without AUTO shows its main window and ends with status 0 on Exit. It runs
// from a copy of the program folder, with the settings key of the unattended runs (which the
// test's registration keeps apart from them) holding a default exchange.
TEST(Win32ProgramWindow, StartsShowsItsWindowAndExits) {
    if (!HaveDisplay()) GTEST_SKIP() << "the windows need a display (run under xvfb-run)";
    const fs::path bin = Utf8ToWide(std::string("Z:") + LEDROVO_BIN_DIR);
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    const fs::path folder = fs::path(temp) / (L"ledrovo-program-" + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(folder);
    for (const wchar_t* name : {L"ledrovo.exe", L"nse.format", L"bse.format", L"index.format"})
        fs::copy_file(bin / name, folder / name, fs::copy_options::overwrite_existing);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Ledrovo");
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Ledrovo", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(key, L"DefaultExchange", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1"), 2 * sizeof(wchar_t));
    RegCloseKey(key);

    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring line = L"\"" + (folder / L"ledrovo.exe").native() + L"\"";
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi));
    CloseHandle(pi.hThread);
    HWND main = nullptr;
    for (int i = 0; i < 400 && !main; ++i) {
        main = FindWindowW(L"LedrovoWindow", L"Ledrovo v1.0.0 NSE BSE EOD Downloader/Exporter");
        if (!main || !IsWindowVisible(main)) main = nullptr, Sleep(50);
    }
    ASSERT_NE(main, nullptr);
    HWND source = ControlOf(main, MainWindowTable(), MainCtl::cboSource);
    EXPECT_EQ(SendMessageW(source, CB_GETCURSEL, 0, 0), PositionOf(Exchange::BSE));  // the stored default exchange
    EXPECT_TRUE(fs::is_directory(folder / L"BSEFiles"));
    SendMessageW(ControlOf(main, MainWindowTable(), MainCtl::cmdExit), BM_CLICK, 0, 0);
    DWORD status = 99;
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    GetExitCodeProcess(pi.hProcess, &status);
    EXPECT_EQ(status, 0u);
    CloseHandle(pi.hProcess);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Ledrovo");
    std::error_code ec;
    fs::remove_all(folder, ec);
}
