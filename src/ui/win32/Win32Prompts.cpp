/*
 * Shows the program's modal prompts. MsgBox turns Buttons, Icon and a default button into
 * MessageBoxW flags and maps the pressed button back to an Answer. InputBox runs a dialog from an
 * empty in-memory template; InputProc builds its controls at the dialog's DPI and writes the typed
 * text back through a shared InputState. BrowseForFolder uses the shell's file-open dialog in
 * folder mode, or the older folder browser if that cannot be created. Each prompt is owned by the
 * active window.
 */
#include "ui/win32/Win32Prompts.h"

#include <windows.h>
// windows.h first
#include <commctrl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

#include "platform/windows/WindowsBoundary.h"
#include "ui/win32/Win32FormView.h"

namespace ledrovo {
namespace {
using platform::windows::Utf8ToWide;
using platform::windows::WideToUtf8;

// The input box's client area and controls in twips: the prompt at the top left, OK and Cancel
// at the right, the text across the bottom.
constexpr int kInputWidth = 5400, kInputHeight = 1950;
// One control of the input box: its ID, window class, styles and twips rectangle, converted to
// pixels at the dialog's DPI in WM_INITDIALOG.
struct InputPlace {
    int id;
    const wchar_t* cls;
    DWORD style, exStyle;
    TwipsRect place;
};
const InputPlace kInputControls[] = {
    {kInputPromptId, L"STATIC", SS_LEFT, 0, {120, 120, 3960, 1200}},
    {IDOK, L"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, {4200, 120, 1080, 345}},
    {IDCANCEL, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, {4200, 540, 1080, 345}},
    {kInputEditId, L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, {120, 1440, 5160, 315}},
};

// Shared by InputBox and InputProc and kept on InputBox's stack for the dialog's whole life. text
// carries the default in and the answer out; font is created in WM_INITDIALOG and deleted in
// WM_DESTROY.
struct InputState {
    std::wstring prompt, title, text;
    HFONT font = nullptr;
};

INT_PTR CALLBACK InputProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    // Messages that arrive before WM_INITDIALOG stores the pointer find none here, which is why
    // WM_DESTROY tests state for null.
    auto* state = reinterpret_cast<InputState*>(GetWindowLongPtrW(dlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG: {
            state = reinterpret_cast<InputState*>(lp);
            SetWindowLongPtrW(dlg, DWLP_USER, lp);
            SetWindowTextW(dlg, state->title.c_str());
            // A zero DPI falls back to 96, where TwipsToPixels gives 15 twips a pixel.
            UINT dpi = GetDpiForWindow(dlg);
            if (dpi == 0) dpi = 96;
            NONCLIENTMETRICSW metrics{};
            metrics.cbSize = sizeof metrics;
            // The system's message-box font, sized for this DPI rather than the system DPI.
            SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
            state->font = CreateFontIndirectW(&metrics.lfMessageFont);
            for (const InputPlace& c : kInputControls) {
                const wchar_t* text = c.id == kInputPromptId ? state->prompt.c_str()
                                      : c.id == IDOK         ? L"OK"
                                      : c.id == IDCANCEL     ? L"Cancel"
                                                             : state->text.c_str();
                HWND h = CreateWindowExW(c.exStyle, c.cls, text, WS_CHILD | WS_VISIBLE | c.style,
                                         TwipsToPixels(c.place.left, dpi), TwipsToPixels(c.place.top, dpi),
                                         TwipsToPixels(c.place.width, dpi), TwipsToPixels(c.place.height, dpi), dlg,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, nullptr);
                // FALSE asks for no redraw, because the dialog is not shown yet.
                SendMessageW(h, WM_SETFONT, (WPARAM)state->font, FALSE);
            }
            // 5400 by 1950 twips of client area is 360 by 130 pixels at 96 dpi; the adjust call
            // adds the caption and frame to give the outer size.
            RECT rc{0, 0, TwipsToPixels(kInputWidth, dpi), TwipsToPixels(kInputHeight, dpi)};
            AdjustWindowRectExForDpi(&rc, static_cast<DWORD>(GetWindowLongPtrW(dlg, GWL_STYLE)), FALSE,
                                     static_cast<DWORD>(GetWindowLongPtrW(dlg, GWL_EXSTYLE)), dpi);
            MONITORINFO mi{sizeof mi};
            HWND owner = GetWindow(dlg, GW_OWNER);
            // Placed on the owner's monitor, or the dialog's own when there is no owner.
            GetMonitorInfoW(MonitorFromWindow(owner ? owner : dlg, MONITOR_DEFAULTTOPRIMARY), &mi);
            const int w = rc.right - rc.left, h = rc.bottom - rc.top;
            // Centred across the work area and a third of the way down: a work area 1080 high and
            // a window 169 high give a top of (1080 − 169) / 3 = 303.
            SetWindowPos(dlg, nullptr, mi.rcWork.left + (mi.rcWork.right - mi.rcWork.left - w) / 2,
                         mi.rcWork.top + (mi.rcWork.bottom - mi.rcWork.top - h) / 3, w, h, SWP_NOZORDER);
            // The default text is selected, so typing replaces it.
            HWND edit = GetDlgItem(dlg, kInputEditId);
            SetFocus(edit);
            SendMessageW(edit, EM_SETSEL, 0, -1);
            // FALSE keeps the focus set above; TRUE would let the dialog manager move it to the
            // first tab stop.
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(wp) == IDOK) {
                HWND edit = GetDlgItem(dlg, kInputEditId);
                // The extra character leaves room for the terminator; the string is then cut to
                // the count actually copied.
                std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
                text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
                state->text = text;
                EndDialog(dlg, IDOK);
                return TRUE;
            }
            // IDCANCEL also comes from Esc and from the close box, so all three end with an empty
            // answer.
            if (LOWORD(wp) == IDCANCEL) {
                EndDialog(dlg, IDCANCEL);
                return TRUE;
            }
            break;
        case WM_DESTROY:
            // The pointer is cleared after the delete so a second WM_DESTROY cannot free the font
            // twice.
            if (state && state->font) DeleteObject(state->font);
            if (state) state->font = nullptr;
            break;
        default:
            break;
    }
    return FALSE;
}

// An empty dialog template: the controls are made at the dialog's DPI when it starts.
std::vector<DWORD> EmptyDialogTemplate() {
    // Sixteen zeroed DWORDs give a DWORD-aligned template large enough for the header and three
    // empty WORDs. Position and size stay zero until WM_INITDIALOG sets them, and without
    // DS_SETFONT no font entry follows.
    std::vector<DWORD> buffer(16, 0);
    auto* t = reinterpret_cast<DLGTEMPLATE*>(buffer.data());
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t->dwExtendedStyle = WS_EX_DLGMODALFRAME;
    t->cdit = 0;
    // Menu, class and title follow as empty WORDs (zeroed).
    return buffer;
}

}  // namespace

Answer Win32Prompts::MsgBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title,
                            int defaultButton) {
    UINT flags = 0;
    int count = 1;
    switch (buttons) {
        case Buttons::OK:
            flags |= MB_OK;
            break;
        case Buttons::OKCancel:
            flags |= MB_OKCANCEL;
            count = 2;
            break;
        case Buttons::YesNo:
            flags |= MB_YESNO;
            count = 2;
            break;
        case Buttons::YesNoCancel:
            flags |= MB_YESNOCANCEL;
            count = 3;
            break;
    }
    switch (icon) {
        case Icon::None:
            break;
        case Icon::Information:
            flags |= MB_ICONINFORMATION;
            break;
        case Icon::Exclamation:
            flags |= MB_ICONEXCLAMATION;
            break;
        case Icon::Question:
            flags |= MB_ICONQUESTION;
            break;
        case Icon::Critical:
            flags |= MB_ICONERROR;
            break;
    }
    // defaultButton is zero-based, and MB_DEFBUTTON3 is twice MB_DEFBUTTON2, so the product picks
    // the button. For example, 2 with YesNoCancel makes Cancel the default. Zero, or an index past
    // the last button, leaves the first.
    if (defaultButton > 0 && defaultButton < count) flags |= static_cast<UINT>(defaultButton) * MB_DEFBUTTON2;
    HWND owner = GetActiveWindow();
    // With no owner, task-modal mode disables this thread's top-level windows while the box is up.
    if (!owner) flags |= MB_TASKMODAL;
    switch (MessageBoxW(owner, DisplayText(text).c_str(), Utf8ToWide(title).c_str(), flags)) {
        case IDOK:
            return Answer::OK;
        case IDYES:
            return Answer::Yes;
        case IDNO:
            return Answer::No;
        case IDCANCEL:
            return Answer::Cancel;
        // Any other return, such as a failed call, is answered by DefaultAnswer from the buttons
        // and the default.
        default:
            return DefaultAnswer(buttons, defaultButton);
    }
}

std::string Win32Prompts::InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) {
    InputState state{DisplayText(prompt), Utf8ToWide(title), Utf8ToWide(defaultText)};
    const std::vector<DWORD> dialog = EmptyDialogTemplate();
    const INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialog.data()),
                                GetActiveWindow(), InputProc, reinterpret_cast<LPARAM>(&state));
    // Cancel and a failed dialog both give an empty string, the same as an emptied text box.
    return result == IDOK ? WideToUtf8(state.text) : std::string();
}

std::string Win32Prompts::BrowseForFolder(const std::string& title) {
    // S_FALSE (COM already started on this thread) counts as success and is balanced by
    // CoUninitialize below. A failure such as a different apartment mode skips that call.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string chosen;
    IFileOpenDialog* dialog = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        // The options read back are kept; folder picking is added, and only file-system folders
        // are accepted.
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
        dialog->SetTitle(Utf8ToWide(title).c_str());
        IShellItem* item = nullptr;
        // Show fails when the user cancels, leaving chosen empty.
        if (SUCCEEDED(dialog->Show(GetActiveWindow())) && SUCCEEDED(dialog->GetResult(&item))) {
            PWSTR path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                chosen = WideToUtf8(path);
                CoTaskMemFree(path);
            }
            item->Release();
        }
        dialog->Release();
    } else {
        // The older browser, where the picker is missing.
        const std::wstring instruction = Utf8ToWide(title);
        BROWSEINFOW info{};
        info.hwndOwner = GetActiveWindow();
        info.lpszTitle = instruction.c_str();
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        // A null list means the user cancelled.
        if (PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info)) {
            wchar_t path[MAX_PATH] = {};
            if (SHGetPathFromIDListW(list, path)) chosen = WideToUtf8(path);
            CoTaskMemFree(list);
        }
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return chosen;
}

void Win32Prompts::SetHourglass(bool on) {
    SetHourglassShown(on);
    // Pending messages are served only when the hourglass is turned on.
    if (on) ServePendingMessages();  // let the window repaint before the blocking calls
}

}  // namespace ledrovo
