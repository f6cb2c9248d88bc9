/*
 * Gives the Win32 window tests ways to read windows back, to act from inside modal loops, to save
 * pictures of windows and to stand up throwaway services. The reading helpers ask Win32 for text,
 * class, position and font, and ControlOf follows a WindowTable's parent chain down to a control
 * ID. WhileModal queues steps that a thread timer runs from whatever loop is dispatching messages,
 * so they fire even inside a message box's own loop; ServeUntil pumps messages for tests that are
 * outside any such loop. Screenshot copies the window's pixels off the screen into a PNG built
 * here with zlib, and WinServices makes a temporary folder and registry key that its destructor
 * removes.
 */
#include "WinWindows.h"

#include <zlib.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <stdexcept>

#include "platform/windows/RegistrySettings.h"
#include "platform/windows/WindowsBoundary.h"
#include "ui/win32/Win32FormView.h"

namespace wintest {
namespace fs = std::filesystem;
using platform::windows::Utf8ToWide;
using platform::windows::WideToUtf8;

std::wstring TextOf(HWND hwnd) {
    // The extra character is room for the terminator. GetWindowTextW returns the count it copied
    // without that terminator, and the resize trims to it: a caption "OK" gets a buffer of 3 and
    // ends with length 2.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[80] = {};
    // A class name longer than 79 characters comes back cut short, and it is still terminated
    // because the buffer starts zeroed.
    GetClassNameW(hwnd, name, 80);
    return name;
}

RECT PlaceOf(HWND control) {
    RECT rc;
    GetWindowRect(control, &rc);
    // Passing two points converts both corners of the rectangle from screen coordinates to the
    // parent's client coordinates in one call.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

LOGFONTW FontOf(HWND control) {
    LOGFONTW lf{};
    // WM_GETFONT answers null for a control that uses the system font; GetObjectW then fails and
    // the zeroed LOGFONTW is returned.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf;
}

HWND ControlOf(HWND window, const ledrovo::WindowTable& table, int row) {
    // at() throws std::out_of_range for a row outside the table. A negative parent means the
    // control sits directly on the window; otherwise the parent's own control is found first by
    // recursion, and a null container makes the whole answer null.
    const int parent = table.controls.at(static_cast<size_t>(row)).parent;
    HWND container = parent < 0 ? window : ControlOf(window, table, parent);
    return container ? GetDlgItem(container, ledrovo::ControlId(row)) : nullptr;
}

HWND ShownWindow(const wchar_t* cls, const std::wstring& caption) {
    struct Search {
        const wchar_t* cls;
        const std::wstring* caption;
        HWND found;
    } search{cls, &caption, nullptr};
    // Only top-level windows of the calling thread are enumerated, and the callback returning
    // FALSE stops at the first match.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) -> BOOL {
            // The lambda captures nothing, so it converts to a plain callback; its state travels
            // through the LPARAM instead.
            auto* s = reinterpret_cast<Search*>(lp);
            if (IsWindowVisible(hwnd) && ClassOf(hwnd) == s->cls && TextOf(hwnd) == *s->caption) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

namespace {
// The front step runs on each timer tick until it answers true, and only then does the next one
// get its turn.
std::deque<std::function<bool()>> g_steps;
// Set while a step runs, so a timer tick dispatched by a loop inside that step returns at once
// instead of running the same front step again nested.
bool g_inStep = false;
// Zero means no timer is running. WhileModal starts the timer and StepTimer kills it once the
// queue is empty.
UINT_PTR g_timer = 0;

void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (g_inStep || g_steps.empty()) return;  // a step that opened a modal loop is still running
    g_inStep = true;
    // A step that answers false stays at the front and is run again on the next tick, 20 ms later.
    const bool done = g_steps.front()();
    g_inStep = false;
    if (!done) return;
    g_steps.pop_front();
    if (g_steps.empty()) {
        KillTimer(nullptr, g_timer);
        g_timer = 0;
    }
}

// Writes the most significant byte first, as PNG requires: 13 becomes the bytes 00 00 00 0D.
void Put32(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts only the data, while the CRC covers the four type letters and the data. IEND,
// with no data, gets length 0 and a CRC over its 4 type bytes alone.
void Chunk(std::string& png, const char* type, const std::string& data) {
    Put32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    Put32(png, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An RGB picture, rows top to bottom, as a PNG file.
std::string Png(int width, int height, const std::string& rows) {
    // The file signature comes first, then the IHDR, IDAT and IEND chunks in that order.
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
    Chunk(png, "IHDR", header);
    // compressBound gives the worst-case size. compress2 replaces size with the bytes it actually
    // wrote, and the resize trims the buffer to them.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
              static_cast<uLong>(rows.size()), 9);
    packed.resize(size);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}
}  // namespace

// Steps from earlier calls run first. The 20 ms timer is started only when none is running.
void WhileModal(std::function<bool()> step) {
    g_steps.push_back(std::move(step));
    if (!g_timer) g_timer = SetTimer(nullptr, 0, 20, StepTimer);
}

bool StepPending() {
    return !g_steps.empty();
}

// done() is checked before any pumping, so an answer that is already true returns at once.
// Sleep(5) keeps the loop from spinning between checks, and the limit is only tested between
// rounds.
bool ServeUntil(const std::function<bool()>& done, int limitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ledrovo::DispatchWindowMessage(msg);
        Sleep(5);
    }
    return true;
}

void Screenshot(HWND window, const std::string& name) {
    wchar_t dir[MAX_PATH] = {};
    // When the variable is unset, GetEnvironmentVariableW returns 0 and no picture is taken.
    if (!GetEnvironmentVariableW(L"LEDROVO_SCREENSHOT_DIR", dir, MAX_PATH)) return;
    std::wstring folder = dir;
    if (!folder.empty() && folder[0] == L'/') folder = L"Z:" + folder;  // a path of the Unix side
    // Painted and on top first.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    // done never answers true, so this always pumps for the full 300 ms, letting the paints and
    // any queued steps run before the capture.
    ServeUntil([] { return false; }, 300);
    RECT rc;
    GetWindowRect(window, &rc);
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel each row is width*4 bytes with no padding, which the pixel index in the
    // loop below relies on.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The pixels are copied from the screen, so whatever lies over the window is captured too;
    // that is why the window is raised first.
    BitBlt(dc, 0, 0, width, height, screen, rc.left, rc.top, SRCCOPY);
    // Makes sure the blit has finished before its bits are read directly.
    GdiFlush();
    std::string rows;
    // Each PNG row is one filter byte plus 3 bytes a pixel: a 100x50 window reserves 50 * 301 =
    // 15050 bytes.
    rows.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 3 + 1));
    const auto* px = static_cast<const unsigned char*>(bits);
    for (int y = 0; y < height; ++y) {
        rows += '\0';  // no filter
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = px + (static_cast<size_t>(y) * width + x) * 4;
            // DIB pixels are stored blue, green, red, then an unused byte, so p[2], p[1], p[0]
            // give RGB order and the fourth byte is dropped.
            rows += static_cast<char>(p[2]);
            rows += static_cast<char>(p[1]);
            rows += static_cast<char>(p[0]);
        }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // This overload throws std::filesystem::filesystem_error when the folder cannot be made.
    fs::create_directories(fs::path(folder));
    std::ofstream out(fs::path(folder) / Utf8ToWide(name + ".png"), std::ios::binary);
    out << Png(width, height, rows);
}

namespace {
// The process ID plus a per-process counter keeps the folders of successive tests and of
// concurrent runs apart.
fs::path NewFolder() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    static int serial = 0;
    fs::path p = fs::path(base) /
                 (L"ledrovo-views-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial));
    fs::create_directories(p);
    return p;
}

// The same naming scheme as NewFolder, for a key under HKEY_CURRENT_USER that the destructor
// deletes.
std::wstring NewKey() {
    static int serial = 0;
    return L"Software\\Ledrovo-views-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
}
}  // namespace

// Members are built in declaration order, so prompts and settingsBackend exist before settings
// takes *settingsBackend and a lambda that uses prompts.
WinServices::WinServices()
    : program(NewFolder()),
      settingsKey(NewKey()),
      settingsBackend(platform::windows::RegistrySettings(WideToUtf8(settingsKey))),
      settings(*settingsBackend,
               [this](std::string_view label) { ledrovo::ShowErrorTrap(prompts, std::string(label)); }) {
    services.prompts = &prompts;
    services.settings = settingsBackend.get();
    services.processes = &noProcesses;
    // Every activation throws, so any attempt to start an automation class fails as though nothing
    // were registered.
    services.activate = [](const std::string& className) -> std::shared_ptr<platform::IAutomationObject> {
        throw platform::AutomationError("Class not registered: " + className);
    };
    // A fixed date keeps the date-dependent results the same on every run.
    services.today = [] { return ledrovo::MakeDate(2011, 3, 7); };
    services.folders.program = WideToUtf8(program.native());
    // The user-data and data-root folders are the same temporary folder as the program folder.
    services.folders.userData = services.folders.program;
    services.folders.dataRoot = services.folders.program;
    services.out = &out;
    // The program folder as installed: the shipped table of sources beside the program.
    fs::copy_file(Utf8ToWide(std::string("Z:") + LEDROVO_BIN_DIR + "/sources.ini"), program / L"sources.ini",
                  fs::copy_options::overwrite_existing);
}

WinServices::~WinServices() {
    // Removes the key with all its subkeys; the result is not checked.
    RegDeleteTreeW(HKEY_CURRENT_USER, settingsKey.c_str());
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when files are still held open.
    fs::remove_all(program, ec);
}

}  // namespace wintest
