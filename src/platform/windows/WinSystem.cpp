// windows.h first: the others rely on what it declares.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/System.h"
#include "platform/windows/WindowsBoundary.h"

namespace platform {
namespace {
// How long a replacement waits for a target that another program holds open (a virus scanner,
// an indexer, a viewer): long enough for a scan, short enough to report a real lock.
constexpr auto kReplaceRetryFor = std::chrono::seconds(2);
constexpr auto kReplaceRetryStep = std::chrono::milliseconds(50);
}  // namespace

std::string ProgramFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            std::wstring_view path(buffer.data(), n);
            const size_t slash = path.find_last_of(L"\\/");
            return windows::WideToUtf8(slash == std::wstring_view::npos ? path : path.substr(0, slash));
        }
        buffer.resize(buffer.size() * 2);  // a long path: the name was cut to fit
    }
}

std::string UserDataFolder() {
    PWSTR local = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)))
        folder = windows::WideToUtf8(local) + "\\Ledrovo";
    CoTaskMemFree(local);
    return folder;
}

std::chrono::sys_days LocalToday() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return std::chrono::year_month_day{std::chrono::year(now.wYear), std::chrono::month(now.wMonth),
                                       std::chrono::day(now.wDay)};
}

std::chrono::sys_seconds LocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    using namespace std::chrono;
    const sys_days day = year_month_day{year(now.wYear), month(now.wMonth), std::chrono::day(now.wDay)};
    return day + hours{now.wHour} + minutes{now.wMinute} + seconds{now.wSecond};
}

std::string LocalTimeText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return text;
}

bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
    const auto deadline = std::chrono::steady_clock::now() + kReplaceRetryFor;
    for (;;) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            ec.clear();
            return true;
        }
        const DWORD error = GetLastError();
        ec.assign(static_cast<int>(error), std::system_category());
        // A read-only target is replaced as a rename replaces it elsewhere.
        if (error == ERROR_ACCESS_DENIED) {
            const DWORD attributes = GetFileAttributesW(to.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
                SetFileAttributesW(to.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)))
                continue;
        }
        const bool held =
            error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        if (!held || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kReplaceRetryStep);
    }
}

std::FILE* CreateNewFile(const std::filesystem::path& path) {
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "wb");
    if (!f) _close(fd);
    return f;
}

namespace {
// Held while one process appends to a shared file: a named mutex of the file's full path, which
// every process of the user's session sees. Ended processes give it up by themselves.
class PathMutex {
public:
    explicit PathMutex(const std::filesystem::path& path) {
        std::error_code ec;
        const std::wstring full = std::filesystem::absolute(path, ec).wstring();
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a: mutex names take no backslash
        for (wchar_t c : full) {
            if (c >= L'A' && c <= L'Z') c += L'a' - L'A';  // one file, however its name is spelt
            hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
        }
        std::wstring name = L"Local\\Ledrovo-file-";
        for (int shift = 60; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(hash >> shift) & 0xF];
        m_mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (!m_mutex) return;
        const DWORD w = WaitForSingleObject(m_mutex, INFINITE);
        m_held = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
    }
    ~PathMutex() {
        if (m_held) ReleaseMutex(m_mutex);
        if (m_mutex) CloseHandle(m_mutex);
    }
    PathMutex(const PathMutex&) = delete;
    PathMutex& operator=(const PathMutex&) = delete;

private:
    HANDLE m_mutex = nullptr;
    bool m_held = false;
};
}  // namespace

bool AppendToSharedFile(const std::filesystem::path& path, std::string_view text,
                        const std::function<void(std::uintmax_t)>& beforeAppend) {
    const PathMutex lock(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    std::uintmax_t size = 0;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        size = (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    beforeAppend(size);
    // Readers may keep it open, even while the next writer moves it away.
    const HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(h);
    return ok;
}

namespace {
// The lock is a byte far beyond the text, so others can read who holds it.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

class WindowsFileLock : public FileLock {
public:
    explicit WindowsFileLock(HANDLE h) : m_h(h) {}
    ~WindowsFileLock() override { CloseHandle(m_h); }  // and with it the lock
    bool Describe(std::string_view text) override {
        LARGE_INTEGER start{};
        DWORD written = 0;
        return SetFilePointerEx(m_h, start, nullptr, FILE_BEGIN) && SetEndOfFile(m_h) &&
               WriteFile(m_h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
               written == text.size();
    }

private:
    HANDLE m_h;
};
}  // namespace

std::unique_ptr<FileLock> TryLockFile(const std::filesystem::path& path, bool& busy) {
    busy = false;
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        busy = GetLastError() == ERROR_LOCK_VIOLATION;
        CloseHandle(h);
        return nullptr;
    }
    return std::make_unique<WindowsFileLock>(h);
}

long CurrentProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

bool IsReservedName(std::string_view step) {
    return windows::WindowsMisreadsName(step);
}

// The user's proxy as Windows' Internet settings (or HTTP(S)_PROXY) give it, as the system's own
// downloads would take it.
std::optional<Proxy> SystemProxy(std::string_view scheme) {
    const windows::ProxySettings p = windows::UserProxy(scheme);
    return Proxy{p.proxy, p.noProxy};
}

// The system's heap keeps what is freed already.
void KeepFreedMemoryForReuse() {}

std::FILE* OpenForReading(const std::filesystem::path& path) {
    return _wfopen(path.c_str(), L"rb");
}

std::int64_t SeekFile(std::FILE* file, std::int64_t offset, int whence) {
    if (_fseeki64(file, offset, whence) != 0) return -1;
    return _ftelli64(file);
}

std::string WideToUtf8(std::wstring_view text) {
    return windows::WideToUtf8(text);
}

}  // namespace platform
