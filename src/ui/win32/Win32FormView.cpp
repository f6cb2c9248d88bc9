/*
 * Builds a window of the dialog kind from a WindowTable and serves it through the Win32 API. The
 * first construction registers the window class and the two classes drawn here: frames and day
 * grids. Each table row becomes one child control, kept in m_controls under the same index, so a
 * row number addresses both the table and the control. Layout sizes everything in pixels at m_dpi.
 * WindowProc hands each message to Handle, which turns control events into calls of OnCommand,
 * OnNotify, OnItemCheck, OnCancel, OnClose, OnTimer and OnAppMessage. The counters m_quietCommands
 * and m_quietChecks mute the notifications that the program's own changes cause.
 */
#include "ui/win32/Win32FormView.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "platform/windows/WindowsBoundary.h"

namespace ledrovo {
namespace {
using platform::windows::Utf8ToWide;
using platform::windows::WideToUtf8;

// Names of the three classes registered by the first construction. The atom of the first one also
// lets DispatchWindowMessage tell this program's top-level windows from any other.
constexpr wchar_t kWindowClass[] = L"LedrovoWindow";
constexpr wchar_t kFrameClass[] = L"LedrovoFrame";
constexpr wchar_t kDayGridClass[] = L"LedrovoDayGrid";
// A day grid keeps the font it is given here: its class is ours, and DefWindowProc keeps none.
constexpr wchar_t kGridFont[] = L"LedrovoFont";
// The program's icon in its resources.
constexpr int kIconId = 1;
// A drop-down list's height in the table is the closed box; the open list needs room below it.
constexpr int kDropListTwips = 1800;

// Zero until registration succeeds. If registration fails the constructor throws and leaves it at
// zero, so the next view tries again.
ATOM g_windowClass = 0;
// Count of SetHourglassShown(true) calls not yet matched by a false. WM_SETCURSOR keeps the wait
// cursor while it is above zero, and it is shared by every view.
int g_hourglass = 0;

// The system's cursors and icons by their resource numbers (IDC_…, IDI_… are narrow texts here).
HCURSOR SystemCursor(LPSTR id) {
    // Only the small resource number inside the pointer matters, so reading it as a wide pointer
    // still names the same cursor.
    return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(id));
}

// This COLORREF is also the key of a view's brush cache, so equal colours share one brush.
COLORREF ToColor(Rgb c) {
    return RGB(c.r, c.g, c.b);
}

// A date pattern of the program ("dd-mm-yyyy") as a date picker writes it: months are "MM", and
// every other character is quoted.
std::wstring PickerFormat(const std::string& pattern) {
    // Trace of "dd-mm-yyyy": the result is "dd'-'MM'-'yyyy". A letter other than d, m or y is
    // quoted as a literal, so "x" becomes "'x'".
    std::wstring format;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The character is lowered before it is tested, so "DD-MM-YYYY" gives the same format.
        // Quoted literals come out lowered as well.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        if (c == 'd' || c == 'y')
            format += static_cast<wchar_t>(c);
        else if (c == 'm')
            format += L'M';
        else
            format += std::wstring(L"'") + static_cast<wchar_t>(c) + L"'";
    }
    return format;
}

}  // namespace

// Turns every line break into CR LF before widening, because the multi-line edit of a log box
// breaks lines only at CR LF. Example: "a\nb\rc\r\nd" becomes "a\r\nb\r\nc\r\nd". The 8 reserved
// characters are slack for the breaks that get longer.
std::wstring DisplayText(const std::string& text) {
    std::string s;
    s.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r') {
            s += "\r\n";
            // A CR followed by LF is one break, so the LF is skipped here and the break is not
            // doubled.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (ch == '\n') {
            s += "\r\n";
        } else {
            s += ch;
        }
    }
    return Utf8ToWide(s);
}

// Calls nest: two shows need two hides before the arrow returns. An unmatched hide is held at
// zero. The cursor changes at once, and WM_SETCURSOR keeps it on later mouse moves.
void SetHourglassShown(bool on) {
    g_hourglass += on ? 1 : -1;
    if (g_hourglass < 0) g_hourglass = 0;
    SetCursor(SystemCursor(g_hourglass > 0 ? IDC_WAIT : IDC_ARROW));
}

// IsDialogMessageW gives this program's windows Tab, arrow and access-key navigation. It also
// turns Esc into IDCANCEL. Messages with no window, or with a root of another class, go straight
// to translation and dispatch.
void DispatchWindowMessage(MSG& msg) {
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (root && g_windowClass && GetClassLongPtrW(root, GCW_ATOM) == g_windowClass && IsDialogMessageW(root, &msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

// Drains the queue without waiting, so long work can keep windows painted and responsive.
void ServePendingMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PeekMessageW removed the quit message, so it is posted again; the loop that owns it
            // then still ends.
            PostQuitMessage(static_cast<int>(msg.wParam));  // for the outermost loop
            return;
        }
        DispatchWindowMessage(msg);
    }
}

// done() is tested only before each wait. Whatever makes it true must happen while a message is
// handled, or the loop sleeps until the next message arrives.
void RunMessageLoop(const std::function<bool()>& done) {
    while (!done()) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // GetMessageW gives 0 on WM_QUIT, which is posted again for the outer loop. It gives
            // -1 on failure, which ends this loop without posting.
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchWindowMessage(msg);
    }
}

// The window handle is not taken from CreateWindowExW. WindowProc stores it into m_window on
// WM_NCCREATE, so messages sent during creation already reach this view.
Win32FormView::Win32FormView(const WindowTable& table, HWND owner) : m_table(table), m_owner(owner) {
    // Runs once per process. It loads the common controls used below (list view, date picker, and
    // the others) and registers the classes.
    if (!g_windowClass) {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_DATE_CLASSES |
                                                 ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&icc);
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
        // Falls back to the system's application icon when the resources have none.
        if (!icon) icon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.cbWndExtra = DLGWINDOWEXTRA;  // a window of the dialog kind: DefDlgProc serves it
        wc.hInstance = instance;
        wc.hIcon = icon;
        wc.hIconSm = icon;
        wc.hCursor = SystemCursor(IDC_ARROW);
        wc.lpszClassName = kWindowClass;
        wc.lpfnWndProc = WindowProc;
        g_windowClass = RegisterClassExW(&wc);
        // The controls drawn here: a frame, a grid of days.
        using Drawn = std::pair<const wchar_t*, WNDPROC>;
        // These classes have no background brush; their procedures erase the background
        // themselves.
        for (const auto& [name, proc] : {Drawn{kFrameClass, FrameProc}, Drawn{kDayGridClass, DayGridProc}}) {
            WNDCLASSEXW c{};
            c.cbSize = sizeof c;
            c.hInstance = instance;
            c.hCursor = SystemCursor(IDC_ARROW);
            c.lpszClassName = name;
            c.lpfnWndProc = proc;
            RegisterClassExW(&c);
        }
        // Only the main class is checked. Because the throw happens before g_windowClass is ever
        // non-zero, the next construction repeats the whole registration.
        if (!g_windowClass) throw std::runtime_error("window class not registered");
    }
    // A window the user may enlarge has a sizing border.
    const DWORD style =
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | (table.resizable ? WS_THICKFRAME : 0);
    // A fixed dialog border; a window without owner shows in the task bar, an owned one does not.
    DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    if (table.taskbar) exStyle |= WS_EX_APPWINDOW;
    // this travels as the creation parameter. WindowProc picks it up on WM_NCCREATE.
    CreateWindowExW(exStyle, kWindowClass, Utf8ToWide(table.caption).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr), this);
    if (!m_window) throw std::runtime_error("window not created: " + table.name);
    // GetDpiForWindow gives 0 for a handle it cannot use, and 96 is the standard DPI.
    m_dpi = GetDpiForWindow(m_window);
    if (m_dpi == 0) m_dpi = 96;

    // The tooltip belongs to this window. TTS_NOPREFIX shows an ampersand as written, and
    // TTS_ALWAYSTIP shows tips while the window is inactive. A null result only means rows get no
    // tips.
    m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    // Rows are created in table order, and Create finds a parent through m_controls. A frame's row
    // must therefore come before the rows placed on it.
    for (size_t i = 0; i < table.controls.size(); ++i) {
        m_texts.push_back(table.controls[i].caption);
        Create(table.controls[i], static_cast<int>(i));
    }
    // Controls are created at zero size. Layout sizes the window and places them, and centring
    // comes after so it uses the final outer size.
    Layout();
    if (table.centred) CentreOnWorkArea();
}

Win32FormView::~Win32FormView() {
    if (m_window) {
        // Clearing the view pointer before DestroyWindow stops WindowProc from calling into this
        // half-destroyed object for the messages the destruction sends.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);  // no more events for this view
        DestroyWindow(m_window);
    }
    // Fonts and brushes are released only after the window and its controls are gone, because the
    // controls were drawing with them.
    for (auto& [key, font] : m_fonts) DeleteObject(font);
    for (auto& [colour, brush] : m_brushes) DeleteObject(brush);
}

namespace {
// The window class and styles a control of the table is made with.
struct ControlClass {
    // Defaults for every kind: a static control, a child that clips its siblings. It is visible
    // unless the row has kHidden.
    const wchar_t* cls = L"STATIC";
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
};

ControlClass ClassOf(const ControlRow& c) {
    ControlClass k;
    if (!(c.style & kHidden)) k.style |= WS_VISIBLE;
    switch (c.kind) {
        case ControlKind::Label:
            // An auto-sized label keeps each line unwrapped, so SizeToText can measure its natural
            // width. Other labels wrap, centred or left.
            k.style |= (c.style & kAutoSize) ? SS_LEFTNOWORDWRAP : (c.style & kCentred) ? SS_CENTER : SS_LEFT;
            break;
        case ControlKind::TextBox:
            k.cls = WC_EDITW;
            k.style |= ES_AUTOHSCROLL | WS_TABSTOP;
            k.exStyle |= WS_EX_CLIENTEDGE;
            break;
        case ControlKind::DayGrid:
            k.cls = kDayGridClass;
            k.style |= WS_TABSTOP;
            break;
        case ControlKind::Button:
            k.cls = WC_BUTTONW;
            // BS_MULTILINE lets a long caption wrap inside the button.
            k.style |= BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP;
            break;
        case ControlKind::Frame:
            k.cls = kFrameClass;
            k.style |= WS_CLIPCHILDREN;
            k.exStyle |= WS_EX_CONTROLPARENT;  // Tab and access keys reach the controls inside
            break;
        case ControlKind::DropDown:
            k.cls = WC_COMBOBOXW;
            // The vertical bar belongs to the open list, which PlaceControls gives extra height.
            k.style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
            break;
        case ControlKind::MultiList:
            k.cls = WC_LISTBOXW;
            // Each click toggles an item's selection. LBS_NOINTEGRALHEIGHT keeps the table's exact
            // height, and LBS_NOTIFY makes the list report selection changes to its parent.
            k.style |= LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP;
            k.exStyle |= WS_EX_CLIENTEDGE;
            break;
        case ControlKind::CheckList:
            k.cls = WC_LISTVIEWW;
            // One header-less column in report view. Fill adds the check boxes and sizes the
            // column.
            k.style |= LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP;
            k.exStyle |= WS_EX_CLIENTEDGE;
            break;
        case ControlKind::CheckBox:
            k.cls = WC_BUTTONW;
            k.style |= BS_AUTOCHECKBOX | WS_TABSTOP;
            if (c.style & kWrap) k.style |= BS_MULTILINE;
            break;
        case ControlKind::DatePicker:
            k.cls = DATETIMEPICK_CLASSW;
            // The short date style applies only until Fill sets the table's own format.
            k.style |= DTS_SHORTDATEFORMAT | WS_TABSTOP;
            break;
        case ControlKind::LogBox:
            k.cls = WC_EDITW;
            // A read-only, scrolling log. Fill lifts its text limit.
            k.style |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP;
            k.exStyle |= WS_EX_CLIENTEDGE;
            break;
    }
    return k;
}
}  // namespace

// Frames get no text; FrameProc draws only an etched edge. Other captions pass through
// DisplayText. A failure throws, which leaves m_controls shorter than the table.
void Win32FormView::Create(const ControlRow& c, int row) {
    HWND parent = c.parent < 0 ? m_window : Control(c.parent);
    const ControlClass k = ClassOf(c);
    const std::wstring text = c.kind == ControlKind::Frame ? std::wstring() : DisplayText(c.caption);
    HWND h = CreateWindowExW(k.exStyle, k.cls, text.c_str(), k.style, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(row))), GetModuleHandleW(nullptr),
                             nullptr);
    if (!h) throw std::runtime_error("control not created: " + c.name);
    // The handle is stored before Fill, because filling a check list goes through Control(row).
    m_controls.push_back(h);
    Fill(h, c, row);
    // TTF_IDISHWND makes the control's handle the tool id. TTF_SUBCLASS lets the tooltip watch
    // that control's mouse messages itself.
    if (!c.toolTip.empty() && m_tooltip) {
        std::wstring tip = Utf8ToWide(c.toolTip);
        TOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = m_window;
        ti.uId = reinterpret_cast<UINT_PTR>(h);
        ti.lpszText = tip.data();
        SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
    }
}

void Win32FormView::Fill(HWND h, const ControlRow& c, int row) {
    switch (c.kind) {
        case ControlKind::DropDown:
            for (const auto& item : c.items) SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)Utf8ToWide(item).c_str());
            break;
        case ControlKind::MultiList:
            for (const auto& item : c.items) SendMessageW(h, LB_ADDSTRING, 0, (LPARAM)Utf8ToWide(item).c_str());
            break;
        case ControlKind::CheckList: {
            // Check boxes turn the list into a check list, and full-row select marks the whole
            // row. The column width of 100 is temporary: FitColumn widens it to the client area.
            SendMessageW(h, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                         LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH;
            column.cx = 100;
            SendMessageW(h, LVM_INSERTCOLUMNW, 0, (LPARAM)&column);
            for (size_t i = 0; i < c.items.size(); ++i) InsertListItem(row, static_cast<int>(i), c.items[i]);
            break;
        }
        case ControlKind::DatePicker:
            SendMessageW(h, DTM_SETFORMATW, 0, (LPARAM)PickerFormat(c.format).c_str());
            break;
        case ControlKind::LogBox:
            // A limit of zero raises the log's limit to the largest the edit control allows.
            SendMessageW(h, EM_SETLIMITTEXT, 0, 0);
            break;
        case ControlKind::DayGrid:
            // Creates the grid's cell record, empty until SetItems.
            m_dayCells[row] = {};
            break;
        default:
            break;
    }
}

// Walks up through parent frames to the first row naming a family, else takes the table's font.
// Example: a label on a frame with no family of its own uses the window's font. The walk relies on
// the parent chain ending at -1.
const FontInfo& Win32FormView::FontOf(int row) const {
    const ControlRow& c = m_table.controls.at(static_cast<size_t>(row));
    if (!c.font.family.empty()) return c.font;
    return c.parent < 0 ? m_table.font : FontOf(c.parent);
}

// The cache key holds the pixel height, not the points. After a DPI change the same font gets a
// new handle, and the old one stays cached until the destructor.
HFONT Win32FormView::Font(const FontInfo& f) {
    const int height = FontHeight(f.points, m_dpi);
    const auto key = std::make_tuple(f.family, height, f.bold);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    HFONT font = CreateFontW(height, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             Utf8ToWide(f.family).c_str());
    m_fonts.emplace(key, font);
    return font;
}

// One brush per colour for the view's lifetime, shared by every control that asks for it.
HBRUSH Win32FormView::Brush(Rgb colour) {
    const COLORREF c = ToColor(colour);
    auto it = m_brushes.find(c);
    if (it != m_brushes.end()) return it->second;
    HBRUSH brush = CreateSolidBrush(c);
    m_brushes.emplace(c, brush);
    return brush;
}

// A filled frame paints its own background. An unfilled one shows whatever lies behind it.
HBRUSH Win32FormView::FrameBrush(int row) {
    const ControlRow& c = m_table.controls.at(static_cast<size_t>(row));
    if (c.style & kFilled) return Brush(c.background);
    return ContainerBrush(row);
}

// The brush behind a row. Inside a frame it is that frame's, through FrameBrush; at top level it
// is the window's fill or the button face. Example: a label in an unfilled frame on a filled
// window gets the window's colour.
HBRUSH Win32FormView::ContainerBrush(int row) {
    const ControlRow& c = m_table.controls.at(static_cast<size_t>(row));
    if (c.parent >= 0) return FrameBrush(c.parent);
    return m_table.filled ? Brush(m_table.background) : GetSysColorBrush(COLOR_BTNFACE);
}

// Linear search. It gives -1 for a handle that is not one of this view's rows.
int Win32FormView::RowOf(HWND control) const {
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i] == control) return static_cast<int>(i);
    return -1;
}

// Fonts are set first, without redraw, because SizeToText measures with the font it reads back
// from the control.
void Win32FormView::Layout() {
    for (size_t i = 0; i < m_controls.size(); ++i) {
        const ControlRow& c = m_table.controls[i];
        HWND h = m_controls[i];
        SendMessageW(h, WM_SETFONT, (WPARAM)Font(FontOf(static_cast<int>(i))), FALSE);
        if (c.kind == ControlKind::DropDown) {
            // The closed box keeps the table's height.
            const int border = GetSystemMetricsForDpi(SM_CYEDGE, m_dpi) * 2 + 2;
            SendMessageW(h, CB_SETITEMHEIGHT, (WPARAM)-1, Px(c.place.height) - border);
        }
    }
    // The table gives the client size. AdjustWindowRectExForDpi adds the caption and borders for
    // the current styles.
    RECT rc{0, 0, Px(m_table.width), Px(m_table.height)};
    AdjustWindowRectExForDpi(&rc, static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE)), m_dpi);
    SetWindowPos(m_window, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceControls();
    // A maximum width makes tooltips wrap long text onto several lines.
    if (m_tooltip) SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, Px(6000));
}

void Win32FormView::PlaceControls() {
    RECT client;
    GetClientRect(m_window, &client);
    // dx and dy are how far the client area exceeds the table, never negative. ShiftOf spreads
    // them over each row's edges.
    const int dx = std::max<int>(0, client.right - Px(m_table.width));
    const int dy = std::max<int>(0, client.bottom - Px(m_table.height));
    for (size_t i = 0; i < m_controls.size(); ++i) {
        const ControlRow& c = m_table.controls[i];
        HWND h = m_controls[i];
        const EdgeShift shift = ShiftOf(m_table, static_cast<int>(i), dx, dy);
        int height = Px(c.place.height) + shift.bottom - shift.top;
        // The open list of a drop-down list hangs below its closed box.
        if (c.kind == ControlKind::DropDown) height += Px(kDropListTwips);
        SetWindowPos(h, nullptr, Px(c.place.left) + shift.left, Px(c.place.top) + shift.top,
                     Px(c.place.width) + shift.right - shift.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
        if (c.kind == ControlKind::CheckList) FitColumn(h);
        // An auto-sized control is measured after placement, so it keeps its place but takes its
        // text's size.
        if (c.style & kAutoSize) SizeToText(static_cast<int>(i));
    }
}

// Repaints everything, because fonts and sizes all change with the DPI.
void Win32FormView::ApplyDpi(UINT dpi) {
    m_dpi = dpi;
    Layout();
    InvalidateRect(m_window, nullptr, TRUE);
}

// Measures the stored caption, not the control's text. A label set by SetText therefore measures
// exactly what it shows.
void Win32FormView::SizeToText(int c) {
    HWND h = Control(c);
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageW(h, WM_GETFONT, 0, 0));
    const std::wstring text = DisplayText(m_texts.at(static_cast<size_t>(c)));
    RECT rc{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, DT_CALCRECT | DT_NOCLIP);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    // The place it leaves is painted anew by its container.
    RECT before;
    GetWindowRect(h, &before);
    HWND parent = GetParent(h);
    // The old rectangle is in screen coordinates; mapping its two corners puts it in the
    // container's coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&before), 2);
    InvalidateRect(parent, &before, TRUE);
    const int minHeight = Px(m_table.controls.at(static_cast<size_t>(c)).place.height);
    // The width follows the text. The height is at least the table's, so one short line keeps the
    // row's full height.
    SetWindowPos(h, nullptr, 0, 0, rc.right, std::max<int>(rc.bottom, minHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The whole monitor's corner, not the work area's. A window on no monitor uses the primary one.
POINT Win32FormView::MonitorOrigin() const {
    MONITORINFO mi{sizeof mi};
    GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTOPRIMARY), &mi);
    return {mi.rcMonitor.left, mi.rcMonitor.top};
}

// Moves in screen coordinates and keeps the size.
void Win32FormView::MoveTo(int left, int top) {
    SetWindowPos(m_window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FormView::CentreOnWorkArea() {
    MONITORINFO mi{sizeof mi};
    GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTOPRIMARY), &mi);
    RECT rc;
    GetWindowRect(m_window, &rc);
    const RECT& work = mi.rcWork;
    // Example: a work area 1920 wide and a window 800 wide give left = 0 + (1920 - 800) / 2 = 560.
    MoveTo(work.left + ((work.right - work.left) - (rc.right - rc.left)) / 2,
           work.top + ((work.bottom - work.top) - (rc.bottom - rc.top)) / 2);
}

LRESULT CALLBACK Win32FormView::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages that come before WM_NCCREATE, or after the view pointer was cleared, find no view
    // and get default dialog handling.
    auto* view = reinterpret_cast<Win32FormView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        view = static_cast<Win32FormView*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        view->m_window = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    }
    if (view) return view->Handle(msg, wp, lp);
    return DefDlgProcW(hwnd, msg, wp, lp);
}

LRESULT Win32FormView::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND: {
            const int id = LOWORD(wp);
            // A non-zero lParam means the command came from a control. Ids from kFirstControlId on
            // map to rows by subtraction. While m_quietCommands is above zero, changes made by the
            // program itself are dropped.
            if (lp && id >= kFirstControlId && id - kFirstControlId < static_cast<int>(m_controls.size())) {
                if (m_quietCommands == 0) OnCommand(id - kFirstControlId, HIWORD(wp));
            } else if (id == IDCANCEL) {
                OnCancel();
            }
            return 0;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            const INT_PTR row = static_cast<INT_PTR>(header->idFrom) - kFirstControlId;
            // Matching the sender's handle keeps a notification from a window that happens to
            // share the id from being taken for a row's. Such a notification, for example from a
            // list's header or the tooltip, gets default handling.
            if (row < 0 || row >= static_cast<INT_PTR>(m_controls.size()) || header->hwndFrom != m_controls[row])
                return DefDlgProcW(m_window, msg, wp, lp);
            if (header->code == LVN_ITEMCHANGED) {
                const auto* change = reinterpret_cast<const NMLISTVIEW*>(lp);
                // Only a change in the state image, the check box, counts as a check. Insertions
                // and the program's own changes run with m_quietChecks raised. OnNotify below
                // still sees every notification, these included.
                if ((change->uChanged & LVIF_STATE) && change->iItem >= 0 &&
                    ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) && m_quietChecks == 0)
                    OnItemCheck(static_cast<int>(row), change->iItem);
            }
            OnNotify(static_cast<int>(row), *header);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            const int row = RowOf(reinterpret_cast<HWND>(lp));
            if (row < 0) break;
            const ControlRow& c = m_table.controls[static_cast<size_t>(row)];
            const bool colourable =
                c.kind == ControlKind::Label || c.kind == ControlKind::CheckBox || c.kind == ControlKind::Button;
            // Other kinds keep the system's colours.
            if (!colourable) break;
            HDC dc = reinterpret_cast<HDC>(wp);
            // A label painted in its own colour (a legend's key), else in its container's.
            HBRUSH brush =
                c.kind == ControlKind::Label && (c.style & kFilled) ? Brush(c.background) : ContainerBrush(row);
            LOGBRUSH lb{};
            // The text background is set to the brush's own colour, so a text cell matches the
            // area around it.
            GetObjectW(brush, sizeof lb, &lb);
            SetBkColor(dc, lb.lbColor);
            if (c.style & kTransparent) SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, (c.style & kWhiteText) ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNTEXT));
            return reinterpret_cast<LRESULT>(brush);
        }
        case WM_CTLCOLORDLG:
            // DefDlgProcW erases the window with this brush.
            return reinterpret_cast<LRESULT>(m_table.filled ? Brush(m_table.background)
                                                            : GetSysColorBrush(COLOR_BTNFACE));
        case WM_CLOSE:
            // Returning 0 keeps DefDlgProcW from acting on it. The close box does only what
            // OnClose does.
            OnClose();
            return 0;
        case WM_SIZE:
            // WM_SIZE also comes while the window is being built. Placing waits until every row
            // has its control.
            if (m_table.resizable && m_controls.size() == m_table.controls.size()) {
                PlaceControls();
                InvalidateRect(m_window, nullptr, TRUE);
            }
            break;
        case WM_GETMINMAXINFO:
            if (m_table.resizable) {
                // Never smaller than the table.
                RECT rc{0, 0, Px(m_table.width), Px(m_table.height)};
                // The table's client size turned into an outer size at m_dpi, as Layout does.
                AdjustWindowRectExForDpi(&rc, static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE)), FALSE,
                                         static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE)), m_dpi);
                auto* limits = reinterpret_cast<MINMAXINFO*>(lp);
                limits->ptMinTrackSize = {rc.right - rc.left, rc.bottom - rc.top};
                return 0;
            }
            break;
        case WM_TIMER:
            // wParam carries the timer's id.
            OnTimer(wp);
            return 0;
        case WM_DPICHANGED: {
            // ApplyDpi resizes the window for the new DPI. The rectangle the system suggests then
            // sets its final place and size. HIWORD is the vertical DPI.
            ApplyDpi(HIWORD(wp));
            const RECT* suggested = reinterpret_cast<const RECT*>(lp);
            SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SETCURSOR:
            // While any hourglass is counted, every window of this class shows the wait cursor,
            // whatever the mouse is over.
            if (g_hourglass > 0) {
                SetCursor(SystemCursor(IDC_WAIT));
                return TRUE;
            }
            break;
        case WM_NCDESTROY:
            // The window's last message. From here on WindowProc finds no view.
            SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
            break;
        default:
            // Application-private messages. OnAppMessage returns true when it took the message;
            // otherwise default handling follows.
            if (msg >= WM_APP && msg <= 0xBFFF && OnAppMessage(msg, wp, lp)) return 0;
            break;
    }
    return DefDlgProcW(m_window, msg, wp, lp);
}

// A frame is the parent window of the controls placed on it, so their notifications and colour
// requests reach it first. It forwards them up, through nested frames, to the main window's
// Handle.
LRESULT CALLBACK Win32FormView::FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        // The controls on a frame are the window's: their events go to it.
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSCROLLBAR:
            return SendMessageW(GetParent(hwnd), msg, wp, lp);
        case WM_ERASEBKGND:
        case WM_PRINTCLIENT:
        case WM_PAINT: {
            HWND root = GetAncestor(hwnd, GA_ROOT);
            auto* view = reinterpret_cast<Win32FormView*>(GetWindowLongPtrW(root, GWLP_USERDATA));
            PAINTSTRUCT ps{};
            // For erase and print requests, wParam is the device context to draw on.
            HDC dc = msg == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wp);
            RECT rc;
            GetClientRect(hwnd, &rc);
            // The background fill uses FrameBrush, so a filled frame shows its colour and an
            // unfilled one matches its container. WM_PAINT only draws the edge.
            if (msg != WM_PAINT && view) {
                const int row = view->RowOf(hwnd);
                if (row >= 0) FillRect(dc, &rc, view->FrameBrush(row));
            }
            if (msg != WM_ERASEBKGND) DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT);
            if (msg == WM_PAINT) EndPaint(hwnd, &ps);
            return 1;
        }
        case WM_SIZE:
            // Without this, a grown frame would keep its old edge drawn at the old size.
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

std::string Win32FormView::Title() const {
    const int n = GetWindowTextLengthW(m_window);
    // One extra character for the terminator, then trimmed to the length.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(m_window, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    return WideToUtf8(text);
}

void Win32FormView::SetTitle(const std::string& title) {
    SetWindowTextW(m_window, Utf8ToWide(title).c_str());
}

std::string Win32FormView::Text(int c) const {
    // A text box is read live, because the user edits it. Every other kind returns its last stored
    // caption.
    if (Kind(c) == ControlKind::TextBox) {
        const int n = GetWindowTextLengthW(Control(c));
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(Control(c), text.data(), n + 1)));
        return WideToUtf8(text);
    }
    return m_texts.at(static_cast<size_t>(c));
}

void Win32FormView::SetText(int c, const std::string& text) {
    // Stored for every kind, even those that show no text, so Text gives back what was set.
    m_texts.at(static_cast<size_t>(c)) = text;
    switch (Kind(c)) {
        case ControlKind::Label:
        case ControlKind::Button:
        case ControlKind::CheckBox:
        case ControlKind::LogBox:
            SetWindowTextW(Control(c), DisplayText(text).c_str());
            break;
        case ControlKind::TextBox:
            // The edit control tells its parent of the change: not the user's.
            ++m_quietCommands;
            SetWindowTextW(Control(c), Utf8ToWide(text).c_str());
            --m_quietCommands;
            break;
        default:
            return;
    }
    // An auto-sized control is measured again, so its size follows its new caption.
    if (m_table.controls.at(static_cast<size_t>(c)).style & kAutoSize) SizeToText(c);
}

bool Win32FormView::Visible(int c) const {
    // Also checks each frame the row is placed on. Example: a visible label on a hidden frame
    // counts as not visible.
    for (int row = c; row >= 0; row = m_table.controls.at(static_cast<size_t>(row)).parent)
        if (!(GetWindowLongPtrW(Control(row), GWL_STYLE) & WS_VISIBLE)) return false;
    return true;
}

void Win32FormView::SetVisible(int c, bool visible) {
    // SW_SHOWNA shows without activating, so focus stays where it was.
    ShowWindow(Control(c), visible ? SW_SHOWNA : SW_HIDE);
}

bool Win32FormView::Enabled(int c) const {
    return IsWindowEnabled(Control(c)) != FALSE;
}

void Win32FormView::SetEnabled(int c, bool enabled) {
    EnableWindow(Control(c), enabled);
}

bool Win32FormView::Checked(int c) const {
    // Only a check box can be checked. The indeterminate state counts as not checked.
    return Kind(c) == ControlKind::CheckBox && SendMessageW(Control(c), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32FormView::SetChecked(int c, bool checked) {
    if (Kind(c) == ControlKind::CheckBox)
        SendMessageW(Control(c), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int Win32FormView::ListIndex(int c) const {
    switch (Kind(c)) {
        case ControlKind::DropDown:
            return static_cast<int>(SendMessageW(Control(c), CB_GETCURSEL, 0, 0));
        case ControlKind::MultiList:
            // For the multi-select list this is the focused item, which need not be a selected
            // one.
            return static_cast<int>(SendMessageW(Control(c), LB_GETCARETINDEX, 0, 0));
        case ControlKind::CheckList:
            return static_cast<int>(SendMessageW(Control(c), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED));
        case ControlKind::DayGrid:
            // The grid's current cell, or -1 when none.
            return m_dayCells.at(c).current;
        default:
            return -1;
    }
}

void Win32FormView::SetListIndex(int c, int index) {
    HWND h = Control(c);
    switch (Kind(c)) {
        case ControlKind::DropDown:
            SendMessageW(h, CB_SETCURSEL, (WPARAM)index, 0);
            break;
        case ControlKind::MultiList:
            SendMessageW(h, LB_SETCARETINDEX, (WPARAM)index, FALSE);
            break;
        case ControlKind::CheckList: {
            // Selection and focus are first cleared from every item (-1). A negative index leaves
            // the list with none.
            LVITEMW clear{};
            clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(h, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&clear);
            if (index >= 0) {
                LVITEMW set{};
                set.state = set.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                SendMessageW(h, LVM_SETITEMSTATE, (WPARAM)index, (LPARAM)&set);
                SendMessageW(h, LVM_ENSUREVISIBLE, (WPARAM)index, FALSE);
            }
            break;
        }
        case ControlKind::DayGrid: {
            DayCells& cells = m_dayCells.at(c);
            // An index out of range leaves the grid with no current cell.
            cells.current = index >= 0 && index < static_cast<int>(cells.texts.size()) ? index : -1;
            InvalidateRect(h, nullptr, TRUE);
            break;
        }
        default:
            break;
    }
}

int Win32FormView::ItemCount(int c) const {
    switch (Kind(c)) {
        case ControlKind::DropDown:
            return static_cast<int>(SendMessageW(Control(c), CB_GETCOUNT, 0, 0));
        case ControlKind::MultiList:
            return static_cast<int>(SendMessageW(Control(c), LB_GETCOUNT, 0, 0));
        case ControlKind::CheckList:
            return static_cast<int>(SendMessageW(Control(c), LVM_GETITEMCOUNT, 0, 0));
        case ControlKind::DayGrid:
            return static_cast<int>(m_dayCells.at(c).texts.size());
        default:
            return 0;
    }
}

std::string Win32FormView::ItemText(int c, int item) const {
    // Out-of-range items give an empty text without asking the control.
    if (item < 0 || item >= ItemCount(c)) return {};
    HWND h = Control(c);
    std::wstring text;
    switch (Kind(c)) {
        case ControlKind::DropDown:
            text.resize(static_cast<size_t>(SendMessageW(h, CB_GETLBTEXTLEN, (WPARAM)item, 0)) + 1);
            // The first call sizes the buffer with room for the terminator. The second gives the
            // copied length, which trims it off.
            text.resize(static_cast<size_t>(SendMessageW(h, CB_GETLBTEXT, (WPARAM)item, (LPARAM)text.data())));
            break;
        case ControlKind::MultiList:
            text.resize(static_cast<size_t>(SendMessageW(h, LB_GETTEXTLEN, (WPARAM)item, 0)) + 1);
            text.resize(static_cast<size_t>(SendMessageW(h, LB_GETTEXT, (WPARAM)item, (LPARAM)text.data())));
            break;
        case ControlKind::DayGrid:
            text = m_dayCells.at(c).texts[static_cast<size_t>(item)];
            break;
        case ControlKind::CheckList: {
            // A returned length that fills the buffer may be cut short, so the buffer doubles.
            // Example: a 300-character item returns 255 of 256, then 300 of 512, and 301 < 512
            // ends the loop.
            for (size_t size = 256;; size *= 2) {
                text.assign(size, L'\0');
                LVITEMW it{};
                it.pszText = text.data();
                it.cchTextMax = static_cast<int>(size);
                const auto n = static_cast<size_t>(SendMessageW(h, LVM_GETITEMTEXTW, (WPARAM)item, (LPARAM)&it));
                if (n + 1 < size) {
                    text.resize(n);
                    break;
                }
            }
            break;
        }
        default:
            break;
    }
    return WideToUtf8(text);
}

void Win32FormView::InsertListItem(int c, int at, const std::string& text) {
    std::wstring wide = Utf8ToWide(text);
    LVITEMW it{};
    it.mask = LVIF_TEXT | LVIF_STATE;
    it.iItem = at;
    it.pszText = wide.data();
    // State image 1 is the clear box. Inserting fires an item change, so checks are muted for the
    // call.
    it.state = INDEXTOSTATEIMAGEMASK(1);  // a clear box
    it.stateMask = LVIS_STATEIMAGEMASK;
    ++m_quietChecks;
    SendMessageW(Control(c), LVM_INSERTITEMW, 0, (LPARAM)&it);
    --m_quietChecks;
    // The item that brings the vertical scroll bar narrows the list: the column follows, so that no
    // horizontal bar appears.
    FitColumn(Control(c));
}

void Win32FormView::FitColumn(HWND list) {
    RECT rc;
    GetClientRect(list, &rc);
    // Only a real difference sets the width, so sizing the list again does not redraw its column.
    if (SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0) != rc.right - rc.left)
        SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, rc.right - rc.left);
}

void Win32FormView::SetItems(int c, const std::vector<std::string>& items) {
    HWND h = Control(c);
    switch (Kind(c)) {
        case ControlKind::DropDown:
            SendMessageW(h, CB_RESETCONTENT, 0, 0);
            break;
        case ControlKind::MultiList:
            SendMessageW(h, LB_RESETCONTENT, 0, 0);
            break;
        case ControlKind::CheckList:
            ++m_quietChecks;
            SendMessageW(h, LVM_DELETEALLITEMS, 0, 0);
            --m_quietChecks;
            break;
        case ControlKind::DayGrid: {
            DayCells& cells = m_dayCells.at(c);
            cells.texts.clear();
            for (const auto& text : items) cells.texts.push_back(Utf8ToWide(text));
            // New cells are white with no current cell. SetItemColour paints them afterwards.
            cells.colours.assign(items.size(), RGB(255, 255, 255));
            cells.current = -1;
            InvalidateRect(h, nullptr, TRUE);
            return;
        }
        default:
            return;
    }
    // Lists are cleared and then refilled in order. Check-list items come back unchecked.
    for (const auto& text : items) AddItem(c, text);
}

void Win32FormView::AddItem(int c, const std::string& text) {
    HWND h = Control(c);
    switch (Kind(c)) {
        case ControlKind::DropDown:
            SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)Utf8ToWide(text).c_str());
            break;
        case ControlKind::MultiList:
            SendMessageW(h, LB_ADDSTRING, 0, (LPARAM)Utf8ToWide(text).c_str());
            break;
        case ControlKind::CheckList:
            // Appended at the end, unchecked, through InsertListItem. A day grid gets its cells
            // only through SetItems.
            InsertListItem(c, ItemCount(c), text);
            break;
        default:
            break;
    }
}

void Win32FormView::SetItemText(int c, int item, const std::string& text) {
    if (item < 0 || item >= ItemCount(c)) return;
    HWND h = Control(c);
    std::wstring wide = Utf8ToWide(text);
    switch (Kind(c)) {
        case ControlKind::DropDown: {
            // These controls have no set-text message, so the item is deleted and inserted again
            // at the same index. Its selection is restored afterwards.
            const auto current = SendMessageW(h, CB_GETCURSEL, 0, 0);
            SendMessageW(h, CB_DELETESTRING, (WPARAM)item, 0);
            SendMessageW(h, CB_INSERTSTRING, (WPARAM)item, (LPARAM)wide.c_str());
            SendMessageW(h, CB_SETCURSEL, (WPARAM)current, 0);
            break;
        }
        case ControlKind::MultiList: {
            const bool selected = SendMessageW(h, LB_GETSEL, (WPARAM)item, 0) > 0;
            SendMessageW(h, LB_DELETESTRING, (WPARAM)item, 0);
            SendMessageW(h, LB_INSERTSTRING, (WPARAM)item, (LPARAM)wide.c_str());
            SendMessageW(h, LB_SETSEL, selected, (LPARAM)item);
            break;
        }
        case ControlKind::CheckList: {
            LVITEMW it{};
            it.iSubItem = 0;
            it.pszText = wide.data();
            // Changes the text only; the check and selection states stay.
            SendMessageW(h, LVM_SETITEMTEXTW, (WPARAM)item, (LPARAM)&it);
            break;
        }
        default:
            break;
    }
}

bool Win32FormView::ItemSelected(int c, int item) const {
    if (item < 0 || item >= ItemCount(c)) return false;
    switch (Kind(c)) {
        case ControlKind::MultiList:
            return SendMessageW(Control(c), LB_GETSEL, (WPARAM)item, 0) > 0;
        case ControlKind::CheckList:
            return (SendMessageW(Control(c), LVM_GETITEMSTATE, (WPARAM)item, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        case ControlKind::DropDown:
            // A drop-down list has one selected item: the current one.
            return ListIndex(c) == item;
        default:
            return false;
    }
}

void Win32FormView::SetItemSelected(int c, int item, bool selected) {
    if (item < 0 || item >= ItemCount(c)) return;
    switch (Kind(c)) {
        case ControlKind::MultiList:
            SendMessageW(Control(c), LB_SETSEL, selected, (LPARAM)item);
            break;
        case ControlKind::CheckList: {
            LVITEMW it{};
            it.state = selected ? LVIS_SELECTED : 0;
            it.stateMask = LVIS_SELECTED;
            SendMessageW(Control(c), LVM_SETITEMSTATE, (WPARAM)item, (LPARAM)&it);
            break;
        }
        default:
            break;
    }
}

bool Win32FormView::ItemChecked(int c, int item) const {
    if (Kind(c) != ControlKind::CheckList || item < 0 || item >= ItemCount(c)) return false;
    const auto state = SendMessageW(Control(c), LVM_GETITEMSTATE, (WPARAM)item, LVIS_STATEIMAGEMASK);
    // The state image index sits above bit 12: 1 is clear, 2 is checked. An item with no image
    // counts as unchecked.
    return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void Win32FormView::SetItemChecked(int c, int item, bool checked) {
    if (Kind(c) != ControlKind::CheckList || item < 0 || item >= ItemCount(c)) return;
    LVITEMW it{};
    it.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    it.stateMask = LVIS_STATEIMAGEMASK;
    // Muted, so OnItemCheck hears only the user's checks.
    ++m_quietChecks;
    SendMessageW(Control(c), LVM_SETITEMSTATE, (WPARAM)item, (LPARAM)&it);
    --m_quietChecks;
}

void Win32FormView::SetItemColour(int c, int item, Rgb colour) {
    if (Kind(c) != ControlKind::DayGrid) return;
    DayCells& cells = m_dayCells.at(c);
    if (item < 0 || item >= static_cast<int>(cells.colours.size())) return;
    cells.colours[static_cast<size_t>(item)] = ToColor(colour);
    const RECT cell = CellRect(c, item);
    // Only that cell is repainted.
    InvalidateRect(Control(c), &cell, TRUE);
}

COLORREF Win32FormView::CellColour(int c, int item) const {
    const DayCells& cells = m_dayCells.at(c);
    // An index out of range gives black.
    return item >= 0 && item < static_cast<int>(cells.colours.size()) ? cells.colours[static_cast<size_t>(item)] : 0;
}

RECT Win32FormView::CellRect(int c, int item) const {
    RECT client;
    GetClientRect(Control(c), &client);
    const int count = static_cast<int>(m_dayCells.at(c).texts.size());
    if (item < 0 || item >= count) return {};
    // Seven columns, with as many rows as needed: 35 cells give 5 rows, 36 give 6. Example: on a
    // 700 by 500 client, item 9 is column 2 of row 1, {200, 100, 300, 200}.
    const int rows = (count + 6) / 7, column = item % 7, row = item / 7;
    // Edges spread over the whole grid, so the cells fill it however wide it is.
    return {client.right * column / 7, client.bottom * row / rows, client.right * (column + 1) / 7,
            client.bottom * (row + 1) / rows};
}

void Win32FormView::PaintDayGrid(HWND grid, HDC dc) {
    const int row = RowOf(grid);
    if (row < 0) return;
    const DayCells& cells = m_dayCells.at(row);
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(GetPropW(grid, kGridFont)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // inset is the gap between cells and the thickness of the current cell's ring, at least one
    // pixel.
    const int inset = std::max(1, Px(15));
    for (int i = 0; i < static_cast<int>(cells.texts.size()); ++i) {
        // A cell with empty text is left as the erased background and cannot be picked.
        if (cells.texts[static_cast<size_t>(i)].empty()) continue;  // no day
        RECT r = CellRect(row, i);
        InflateRect(&r, -inset, -inset);
        HBRUSH fill = CreateSolidBrush(cells.colours[static_cast<size_t>(i)]);
        FillRect(dc, &r, fill);
        DeleteObject(fill);
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        RECT text = r;
        text.left += Px(60);
        text.top += Px(30);
        const std::wstring& t = cells.texts[static_cast<size_t>(i)];
        DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (cells.current >= 0 && !cells.texts[static_cast<size_t>(cells.current)].empty()) {
        RECT r = CellRect(row, cells.current);
        InflateRect(&r, -inset, -inset);
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        // Rings are drawn inward, each one pixel in from the last, so the mark stays inside the
        // cell.
        for (int ring = 0; ring < 2 * inset; ++ring) {
            FrameRect(dc, &r, black);
            InflateRect(&r, -1, -1);
        }
        // The focus rectangle, inside the ring, appears only while the grid has the keyboard.
        if (GetFocus() == grid) {
            InflateRect(&r, -2, -2);
            DrawFocusRect(dc, &r);
        }
    }
    SelectObject(dc, oldFont);
}

void Win32FormView::PickCell(HWND grid, int cell) {
    const int row = RowOf(grid);
    if (row < 0) return;
    DayCells& cells = m_dayCells.at(row);
    // Picks outside the grid, on an empty cell, or on the current cell are ignored, and no event
    // is sent.
    if (cell < 0 || cell >= static_cast<int>(cells.texts.size()) || cells.texts[static_cast<size_t>(cell)].empty() ||
        cell == cells.current)
        return;
    cells.current = cell;
    InvalidateRect(grid, nullptr, TRUE);
    // Reports the pick as a list box would, to the grid's parent. Through frames it reaches
    // Handle, and OnCommand receives the code LBN_SELCHANGE.
    SendMessageW(GetParent(grid), WM_COMMAND, MAKEWPARAM(ControlId(row), LBN_SELCHANGE), (LPARAM)grid);
}

LRESULT CALLBACK Win32FormView::DayGridProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The view is found through the top-level window. It is null before WM_NCCREATE and after the
    // pointer is cleared, and painting and picking then do nothing.
    auto* view = reinterpret_cast<Win32FormView*>(GetWindowLongPtrW(GetAncestor(hwnd, GA_ROOT), GWLP_USERDATA));
    switch (msg) {
        case WM_SETFONT:
            SetPropW(hwnd, kGridFont, reinterpret_cast<HANDLE>(wp));
            // LOWORD of lParam is the sender's redraw request.
            if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(GetPropW(hwnd, kGridFont));
        case WM_NCDESTROY:
            RemovePropW(hwnd, kGridFont);
            break;
        case WM_ERASEBKGND: {
            RECT rc;
            GetClientRect(hwnd, &rc);
            const int row = view ? view->RowOf(hwnd) : -1;
            FillRect(reinterpret_cast<HDC>(wp), &rc,
                     row >= 0 ? view->ContainerBrush(row) : GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(hwnd, &ps);
            if (view) view->PaintDayGrid(hwnd, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SIZE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            // Asking for arrow keys stops IsDialogMessageW from using them to move focus, so
            // WM_KEYDOWN below receives them.
            return DLGC_WANTARROWS;
        case WM_LBUTTONDOWN: {
            SetFocus(hwnd);
            const int row = view ? view->RowOf(hwnd) : -1;
            if (row < 0) return 0;
            // The coordinates are signed 16-bit values.
            const POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            for (int cell = 0; cell < view->ItemCount(row); ++cell) {
                const RECT r = view->CellRect(row, cell);
                // Cell edges are shared, but a rectangle excludes its right and bottom edges, so
                // one point lies in at most one cell.
                if (PtInRect(&r, at)) view->PickCell(hwnd, cell);
            }
            return 0;
        }
        case WM_KEYDOWN: {
            const int row = view ? view->RowOf(hwnd) : -1;
            // Left and right move one cell, up and down move seven. Example: from cell 7, the
            // first of the second row, Left goes to cell 6. A step onto an empty or missing cell
            // is dropped by PickCell, not skipped over.
            const int step = wp == VK_LEFT ? -1 : wp == VK_RIGHT ? 1 : wp == VK_UP ? -7 : wp == VK_DOWN ? 7 : 0;
            if (row >= 0 && step != 0) {
                view->PickCell(hwnd, view->ListIndex(row) + step);
                return 0;
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

Date Win32FormView::DateValue(int c) const {
    SYSTEMTIME st{};
    // A control that is not a date picker, or any result but a valid date, gives Date{}.
    if (Kind(c) != ControlKind::DatePicker || SendMessageW(Control(c), DTM_GETSYSTEMTIME, 0, (LPARAM)&st) != GDT_VALID)
        return Date{};
    return MakeDate(st.wYear, st.wMonth, st.wDay);
}

void Win32FormView::SetDateValue(int c, Date d) {
    if (Kind(c) != ControlKind::DatePicker) return;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(Year(d));
    st.wMonth = static_cast<WORD>(Month(d));
    st.wDay = static_cast<WORD>(Day(d));
    // Only the date fields are set; the time fields stay zero.
    SendMessageW(Control(c), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
}

void Win32FormView::ScrollToEnd(int c) {
    if (Kind(c) != ControlKind::LogBox) return;
    HWND h = Control(c);
    const int n = GetWindowTextLengthW(h);
    // Placing the caret after the last character and scrolling to it shows the newest lines.
    SendMessageW(h, EM_SETSEL, (WPARAM)n, (LPARAM)n);
    SendMessageW(h, EM_SCROLLCARET, 0, 0);
}

}  // namespace ledrovo
