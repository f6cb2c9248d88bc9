#pragma once
// Small helpers of the Windows platform tests: a temporary folder, files by UTF-8 name, and
// programs beside the test executable.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/System.h"
#include "platform/windows/WindowsBoundary.h"

namespace wintest {
namespace fs = std::filesystem;

inline fs::path Path(const std::string& utf8) {
    return fs::path(platform::windows::Utf8ToWide(utf8));
}
inline std::string Utf8(const fs::path& path) {
    return platform::windows::WideToUtf8(path.native());
}

// A fresh folder below the user's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, base);
        static int serial = 0;
        m_path = fs::path(base) /
                 (L"ledrovo-win-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial));
        fs::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& utf8) const { return m_path / Path(utf8); }

private:
    fs::path m_path;
};

inline void WriteFile(const fs::path& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary);
    out << content;
}

inline std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A program that lies beside the test executable.
inline fs::path Beside(const std::string& name) {
    return Path(platform::ProgramFolder()) / Path(name);
}

// Runs a command line and waits for its end (up to limitMs); the exit code, or -1.
inline int RunProgram(const std::wstring& commandLine, DWORD limitMs = 30000) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    CloseHandle(pi.hThread);
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(pi.hProcess, limitMs) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

inline std::wstring Quoted(const fs::path& path) {
    return L"\"" + path.native() + L"\"";
}

}  // namespace wintest
