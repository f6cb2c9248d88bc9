/*
 * Writes and removes the registry entries through which COM and clients find Broker.Application by
 * program ID and class ID. Register points the program ID at the class and the class at this
 * executable as its local server, under the current user's classes and also under the machine's
 * when running on wine. Unregister deletes the class tree from both roots and removes the program
 * ID only while it still names this class.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "ComServer.h"

namespace brokercom {
namespace {
const wchar_t kDisplayName[] = L"Broker Application";

// Wine 8 reads class registrations only from the machine's classes.
bool UnderWine() {
    // Wine is recognised by ntdll exporting wine_get_version.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::wstring Classes(const std::wstring& below) {
    return L"Software\\Classes\\" + below;
}

bool SetDefault(HKEY root, const std::wstring& path, const std::wstring& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size is in bytes and includes the terminator: "Broker Application" has 18 characters, so
    // 19 * 2 = 38 bytes are written.
    const LSTATUS rc = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

std::wstring ReadDefault(HKEY root, const std::wstring& path) {
    // The buffer holds 128 wide characters; a longer value or one of another type fails the read
    // and comes back empty.
    wchar_t buffer[128];
    DWORD size = sizeof buffer;
    if (RegGetValueW(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return {};
    return buffer;
}

// A key that is already missing counts as removed, so a second Unregister still succeeds.
bool Gone(LSTATUS rc) {
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

std::wstring ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        // When the path fills the buffer it may have been cut, so the buffer doubles and the call
        // is retried: 260, then 520, and so on.
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}
}  // namespace

bool Register() {
    const std::wstring exe = ExecutablePath();
    if (exe.empty()) return false;
    std::vector<HKEY> roots{HKEY_CURRENT_USER};
    if (UnderWine()) roots.push_back(HKEY_LOCAL_MACHINE);
    const std::wstring clsid = Classes(std::wstring(L"CLSID\\") + kClassIdText);
    bool ok = true;
    for (HKEY root : roots) {
        // ok is put second so every key is still attempted after an earlier failure.
        ok = SetDefault(root, Classes(kProgId), kDisplayName) && ok;
        ok = SetDefault(root, Classes(std::wstring(kProgId) + L"\\CLSID"), kClassIdText) && ok;
        ok = SetDefault(root, clsid, kDisplayName) && ok;
        // The path is quoted so that a path with spaces is read as one command.
        ok = SetDefault(root, clsid + L"\\LocalServer32", L"\"" + exe + L"\"") && ok;
        ok = SetDefault(root, clsid + L"\\ProgID", kProgId) && ok;
    }
    return ok;
}

bool Unregister() {
    bool ok = true;
    // Both roots are tried whether or not this is wine, so a registration written under wine is
    // removed too.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        const bool machine = root == HKEY_LOCAL_MACHINE;
        const LSTATUS rc = RegDeleteTreeW(root, Classes(std::wstring(L"CLSID\\") + kClassIdText).c_str());
        // Without the rights for the machine's classes nothing of ours can be there either.
        if (!Gone(rc) && !(machine && rc == ERROR_ACCESS_DENIED)) ok = false;
        // The class name only while it still names our class: another installation may own it.
        if (_wcsicmp(ReadDefault(root, Classes(std::wstring(kProgId) + L"\\CLSID")).c_str(), kClassIdText) == 0 &&
            !Gone(RegDeleteTreeW(root, Classes(kProgId).c_str())))
            ok = false;
    }
    return ok;
}

}  // namespace brokercom
