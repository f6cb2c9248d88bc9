/*
 * Connects each form to a native window. Commands, notifications, timer ticks and close requests
 * arrive through the Win32FormView handler overrides and are passed to the matching form method.
 * The forms call back through the view interfaces to show, hide, close and time their windows. A
 * modal window runs a nested RunMessageLoop whose stop predicate reads a bool flag (m_open or
 * m_shown). Closing clears the flag, re-enables the owner, hides the window and posts WM_NULL so
 * the waiting loop wakes and sees the cleared flag. The main view runs the top-level GetMessageW
 * loop and owns the windows of the views it creates.
 */
#include "ui/win32/Win32Views.h"

#include <commctrl.h>

#include <algorithm>

namespace ledrovo {
namespace {
// Posted when the progress window is up: the run starts from the modal loop, so the loop already
// serves the window while the run goes on.
constexpr UINT kActivate = WM_APP + 1;
// The only timer id used here; OnTimer ignores any other id.
constexpr UINT_PTR kTimer1 = 1;

// While a modal window is up its owner takes no input.
void EnableOwner(HWND owner, bool enable) {
    // The main view is built with a null owner, so the EnableWindow call is skipped for it.
    if (owner) EnableWindow(owner, enable);
}

// A dialog shown until it is hidden, its owner disabled meanwhile.
void ShowOwnedModally(HWND window, HWND owner, bool& shown) {
    // The flag is set before the loop starts because the loop's predicate ends it as soon as the
    // flag is false; HideOwned, called from a form handler inside the loop, is what clears it.
    shown = true;
    EnableOwner(owner, false);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    RunMessageLoop([&shown] { return !shown; });
}

void HideOwned(HWND window, HWND owner, bool& shown) {
    // The flag is cleared and the owner re-enabled before hiding, so the owner is the window that
    // is active again, and the woken loop finds the flag already false.
    shown = false;
    EnableOwner(owner, true);
    ShowWindow(window, SW_HIDE);
    PostMessageW(window, WM_NULL, 0, 0);  // wakes the modal loop
}
}  // namespace

// The main window has no owner, so nothing is disabled while it is shown.
Win32MainView::Win32MainView(MainForm& form) : Win32FormView(MainWindowTable(), nullptr), m_form(form) {}

int Win32MainView::WindowLeft() const {
    RECT rc;
    GetWindowRect(Window(), &rc);
    return rc.left;
}

// Hiding first makes the window vanish at once; PostQuitMessage then makes GetMessageW in Run
// return 0 with status in msg.wParam.
void Win32MainView::Exit(int status) {
    ShowWindow(Window(), SW_HIDE);
    PostQuitMessage(status);
}

// Each child view is owned by the caller and takes the main window as its owner, which it disables
// while it is modal.
std::unique_ptr<IProgressView> Win32MainView::NewProgressView(ProgressForm& form) {
    return std::make_unique<Win32ProgressView>(form, Window());
}

std::unique_ptr<IIndexView> Win32MainView::NewIndexView(IndexForm& form) {
    return std::make_unique<Win32IndexView>(form, Window());
}

std::unique_ptr<ISessionsView> Win32MainView::NewSessionsView(SessionsForm& form) {
    return std::make_unique<Win32SessionsView>(form, Window());
}

// GetMessageW returns 0 on WM_QUIT and -1 on error, and both end the loop; after WM_QUIT, wParam
// holds the status given to Exit.
int Win32MainView::Run() {
    ShowWindow(Window(), SW_SHOW);
    SetForegroundWindow(Window());
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchWindowMessage(msg);
    return static_cast<int>(msg.wParam);
}

void Win32MainView::OnCommand(int row, int code) {
    using C = MainCtl;
    // The source combo forwards both selection changes and focus; every other notification from it
    // is dropped.
    if (row == C::cboSource) {
        if (code == CBN_SELCHANGE) m_form.SourceChosen();
        if (code == CBN_SETFOCUS) m_form.SourceFocused();
        return;
    }
    // All remaining rows react only to clicks, so other notification codes from them are ignored.
    if (code != BN_CLICKED) return;
    switch (row) {
        case C::chkOptionData:
            m_form.OptionDataToggled();
            break;
        case C::chkScriptName:
            m_form.SwapBseCodeToggled();
            break;
        case C::cmdDownload:
            m_form.DownloadClicked();
            break;
        case C::cmdExportToAmi:
            m_form.ExportClicked();
            break;
        case C::cmdAmiError:
            m_form.DatabaseButtonClicked();
            break;
        case C::cmdIndex:
            m_form.IndicesClicked();
            break;
        case C::cmdSessions:
            m_form.SessionsClicked();
            break;
        case C::cmdExit:
            m_form.ExitClicked();
            break;
        default:
            break;
    }
}

void Win32MainView::OnClose() {
    m_form.Closing();
}

Win32ProgressView::Win32ProgressView(ProgressForm& form, HWND owner)
    : Win32FormView(ProgressWindowTable(), owner), m_form(form) {}

// The timer is stopped first so no tick reaches the form after this view is gone, and the owner is
// re-enabled even if the window is still up.
Win32ProgressView::~Win32ProgressView() {
    StopTimer();
    EndModal();
}

void Win32ProgressView::RunModal() {
    // The loop stops once Close clears m_open. EndModal after the loop repeats what Close already
    // did, which is harmless because of its visibility check.
    m_open = true;
    EnableOwner(Owner(), false);
    ShowWindow(Window(), SW_SHOW);
    SetForegroundWindow(Window());
    PostMessageW(Window(), kActivate, 0, 0);
    RunMessageLoop([this] { return !m_open; });
    EndModal();
}

bool Win32ProgressView::OnAppMessage(UINT msg, WPARAM, LPARAM) {
    // Any other application message is reported as unhandled.
    if (msg != kActivate) return false;
    m_form.Shown();
    return true;
}

void Win32ProgressView::Close() {
    // Close can be called from a form handler running inside the loop, such as a tick or the stop
    // button. The window is hidden right away, and the posted message lets the loop check m_open.
    m_open = false;
    EndModal();
    PostMessageW(Window(), WM_NULL, 0, 0);  // wakes the modal loop
}

void Win32ProgressView::EndModal() {
    // The owner first, so that it is the window activated when this one goes.
    EnableOwner(Owner(), true);
    // EndModal can run up to three times: from Close, after the loop and from the destructor. The
    // guard keeps the later calls from doing anything more than re-enabling the owner.
    if (IsWindowVisible(Window())) ShowWindow(Window(), SW_HIDE);
}

void Win32ProgressView::StartTimer(int intervalMs) {
    // SetTimer with an id already in use replaces that timer, so a second StartTimer only changes
    // the interval.
    SetTimer(Window(), kTimer1, static_cast<UINT>(intervalMs), nullptr);
    m_timerActive = true;
}

void Win32ProgressView::StopTimer() {
    if (m_timerActive) KillTimer(Window(), kTimer1);
    m_timerActive = false;
}

void Win32ProgressView::OnTimer(UINT_PTR id) {
    // A WM_TIMER already queued when StopTimer ran still arrives; the flag check drops it.
    if (id == kTimer1 && m_timerActive) m_form.TimerTicked();
}

void Win32ProgressView::ServeEvents() {
    // Lets long work started by the form serve queued input and painting without returning to the
    // modal loop.
    ServePendingMessages();
}

void Win32ProgressView::OnCommand(int row, int code) {
    if (row == ProgressCtl::cmdStopDownload && code == BN_CLICKED) m_form.StopClicked();
}

Win32IndexView::Win32IndexView(IndexForm& form, HWND owner) : Win32FormView(IndexWindowTable(), owner), m_form(form) {}

Win32IndexView::~Win32IndexView() {
    if (m_shown) Hide();
}

void Win32IndexView::ShowModalAt(int left, int topTwips) {
    // The left edge is used as given; the top is placed relative to MonitorOrigin's y.
    MoveTo(left, MonitorOrigin().y + Px(topTwips));
    ShowOwnedModally(Window(), Owner(), m_shown);
    // If the loop ended while the flag was still set, hiding here re-enables the owner.
    if (m_shown) Hide();
}

void Win32IndexView::Hide() {
    HideOwned(Window(), Owner(), m_shown);
}

void Win32IndexView::OnCommand(int row, int code) {
    // EN_CHANGE is checked before the click filter because it is not a button notification.
    if (row == IndexCtl::txtFilter && code == EN_CHANGE) m_form.FilterChanged();
    if (code != BN_CLICKED) return;
    switch (row) {
        case IndexCtl::chkAll:
            m_form.SelectAllClicked();
            break;
        case IndexCtl::cmdSave:
            m_form.SaveClicked();
            break;
        case IndexCtl::cmdCancel:
            m_form.CancelClicked();
            break;
        default:
            break;
    }
}

void Win32IndexView::OnItemCheck(int row, int item) {
    if (row == IndexCtl::lstIndex) m_form.IndexTickChanged(item);
    if (row == IndexCtl::lstAlias) m_form.AliasTickChanged(item);
}

namespace {
// Side by side, one row of each per entry: the list not scrolled follows the one that was.
void FollowScroll(HWND scrolled, HWND follower) {
    const auto top = SendMessageW(scrolled, LVM_GETTOPINDEX, 0, 0);
    const auto followerTop = SendMessageW(follower, LVM_GETTOPINDEX, 0, 0);
    RECT row{};
    row.left = LVIR_BOUNDS;
    // Item 0's bounds give the height of a row. An empty follower has no item 0 and is left alone,
    // and equal top items need no scroll.
    if (top == followerTop || !SendMessageW(follower, LVM_GETITEMRECT, 0, (LPARAM)&row)) return;
    // For example, if the scrolled list's top item is 12, the follower's is 9 and a row is 17
    // pixels high, the follower scrolls (12 - 9) * 17 = 51 pixels down; a negative difference
    // scrolls it up.
    SendMessageW(follower, LVM_SCROLL, 0, (LPARAM)((top - followerTop) * (row.bottom - row.top)));
}
}  // namespace

void Win32IndexView::OnNotify(int row, const NMHDR& header) {
    if (row == IndexCtl::lstIndex && header.code == NM_CLICK) m_form.IndexClicked();
    if (row == IndexCtl::lstAlias && header.code == NM_DBLCLK) m_form.AliasDoubleClicked();
    // Whichever of the two lists finished scrolling becomes the leader, and the other one is moved
    // to match.
    if (header.code == LVN_ENDSCROLL && (row == IndexCtl::lstIndex || row == IndexCtl::lstAlias)) {
        const int other = row == IndexCtl::lstIndex ? IndexCtl::lstAlias : IndexCtl::lstIndex;
        FollowScroll(Control(row), Control(other));
    }
}

Win32SessionsView::Win32SessionsView(SessionsForm& form, HWND owner)
    : Win32FormView(SessionsWindowTable(), owner), m_form(form) {}

Win32SessionsView::~Win32SessionsView() {
    if (m_shown) Hide();
}

void Win32SessionsView::ShowModal() {
    // Over the middle of the window that opened it.
    RECT owner{}, own{};
    GetWindowRect(Owner(), &owner);
    GetWindowRect(Window(), &own);
    // The window is centred on its owner, so an owner spanning left 100 to right 900 and a window
    // 400 wide give a left of (100 + 900 - 400) / 2 = 300. The top is kept no higher than the
    // monitor's origin; the left is not clamped.
    MoveTo((owner.left + owner.right - (own.right - own.left)) / 2,
           std::max<LONG>(MonitorOrigin().y, (owner.top + owner.bottom - (own.bottom - own.top)) / 2));
    ShowOwnedModally(Window(), Owner(), m_shown);
    if (m_shown) Hide();
}

void Win32SessionsView::Hide() {
    HideOwned(Window(), Owner(), m_shown);
}

std::unique_ptr<IProgressView> Win32SessionsView::NewProgressView(ProgressForm& form) {
    // Progress windows opened from here are owned by the sessions window, which the main window is
    // already disabled behind.
    return std::make_unique<Win32ProgressView>(form, Window());
}

void Win32SessionsView::OnCommand(int row, int code) {
    using C = SessionsCtl;
    // The day list forwards only selection changes.
    if (row == C::grdDays) {
        if (code == LBN_SELCHANGE) m_form.DayClicked();
        return;
    }
    if (code != BN_CLICKED) return;
    switch (row) {
        case C::cmdPrevMonth:
            m_form.PreviousMonthClicked();
            break;
        case C::cmdNextMonth:
            m_form.NextMonthClicked();
            break;
        case C::chkAdjustHistory:
            m_form.AdjustHistoryToggled();
            break;
        case C::chkFollowRenames:
            m_form.FollowRenamesToggled();
            break;
        case C::cmdFetchMissing:
            m_form.FetchMissingClicked();
            break;
        case C::cmdClose:
            m_form.CloseClicked();
            break;
        default:
            break;
    }
}

MainViewFactory Win32MainViews() {
    // The returned factory builds a fresh main view for each form it is given.
    return [](MainForm& form) { return std::make_unique<Win32MainView>(form); };
}

}  // namespace ledrovo
