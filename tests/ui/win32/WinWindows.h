#pragma once
// Helpers of the Win32 window tests: reading windows back through Win32 calls, acting from inside
// modal loops, pictures of windows, and services whose settings live in a registry key of the
// test's own.
#include <windows.h>
// windows.h first
#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ui/forms/ControlTable.h"
#include "services/Services.h"
#include "settings/SettingsStore.h"
#include "support/ScriptedPrompts.h"

namespace wintest {

std::wstring TextOf(HWND hwnd);
std::wstring ClassOf(HWND hwnd);
// The control's rectangle in its parent's client area.
RECT PlaceOf(HWND control);
LOGFONTW FontOf(HWND control);
// The control of a table's row, found by its ID below its parent (the window or its frame).
HWND ControlOf(HWND window, const ledrovo::WindowTable& table, int row);
// The top-level window of this thread with that class and caption; null when none is shown.
HWND ShownWindow(const wchar_t* cls, const std::wstring& caption);

// Serves this thread's messages until done() answers true or limitMs has passed (false then).
bool ServeUntil(const std::function<bool()>& done, int limitMs = 20000);
// Queues step to run from whatever loop serves the thread (the windows' modal loops, message boxes,
// dialogs), every few milliseconds until it answers true; then the next queued step runs.
void WhileModal(std::function<bool()> step);
bool StepPending();

// Saves a picture of the window as <LEDROVO_SCREENSHOT_DIR>/<name>.png when that variable is set.
void Screenshot(HWND window, const std::string& name);

// No process at all; ending one never succeeds.
class NoProcesses : public platform::IProcessTable {
public:
    std::vector<platform::ProcessEntry> Snapshot() override { return {}; }
    bool EndServer(std::int32_t) override { return false; }
};

// The services of one test: scripted prompts, the settings in a registry key removed afterwards, a
// temporary program folder that is also the data root, today 7 March 2011 and no charting program.
struct WinServices {
    WinServices();
    ~WinServices();
    WinServices(const WinServices&) = delete;
    WinServices& operator=(const WinServices&) = delete;

    std::filesystem::path program;
    std::wstring settingsKey;
    testsupport::ScriptedPrompts prompts;
    std::unique_ptr<platform::ISettingsBackend> settingsBackend;
    NoProcesses noProcesses;
    std::ostringstream out;  // an unattended run's log lines
    ledrovo::Services services;
    ledrovo::SettingsStore settings;
};

}  // namespace wintest
