/*
 * Keeps settings as values of one key below HKEY_CURRENT_USER, reached only through Query and Set.
 * Each call opens the key afresh in a Key, which closes it when the call returns, so no handle is
 * held between calls. Query turns a four-byte REG_DWORD into a number, REG_SZ into UTF-8 text and
 * any other type into Other; it returns 0 on success, otherwise the registry status of the failing
 * call. Set creates the key when it is missing. UserSettings binds the backend to kSettingsKey.
 */
#include "platform/windows/RegistrySettings.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/windows/WindowsBoundary.h"

namespace platform {
namespace windows {
namespace {

// Owns one HKEY that the open call fills through Out(); copying is deleted so the handle is closed
// exactly once.
class Key {
public:
    Key() = default;
    ~Key() {
        if (m_key) RegCloseKey(m_key);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* Out() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

class RegistryBackend : public ISettingsBackend {
public:
    explicit RegistryBackend(std::string keyPath) : m_path(Utf8ToWide(keyPath)) {}

    long Query(const std::string& name, StoredValue& out) override {
        Key key;
        LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, KEY_READ, key.Out());
        if (rc != ERROR_SUCCESS) return rc;
        const std::wstring wideName = Utf8ToWide(name);
        // The value may change between asking its size and reading it: ask again then.
        for (int attempt = 0; attempt < 4; ++attempt) {
            DWORD type = 0, size = 0;
            rc = RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, nullptr, &size);
            if (rc != ERROR_SUCCESS) return rc;
            // A REG_DWORD of any other size falls through to the Other branch below.
            if (type == REG_DWORD && size == sizeof(DWORD)) {
                DWORD number = 0;
                size = sizeof number;
                rc = RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number),
                                      &size);
                // The value grew or changed type after its size was read, so the whole read starts
                // again.
                if (rc == ERROR_MORE_DATA) continue;
                if (rc != ERROR_SUCCESS) return rc;
                if (type != REG_DWORD) continue;
                out.type = StoredValue::Type::Number;
                out.number = number;
                out.text.clear();
                return 0;
            }
            if (type != REG_SZ) {
                out.type = StoredValue::Type::Other;
                out.text.clear();
                return 0;
            }
            // Whole characters only, without the terminating zero of the value's normal form; a zero
            // inside the text is the caller's to deal with.
            std::vector<BYTE> data(size + sizeof(wchar_t));
            DWORD got = size;
            rc = RegQueryValueExW(key.Get(), wideName.c_str(), nullptr, &type, data.data(), &got);
            if (rc == ERROR_MORE_DATA) continue;
            if (rc != ERROR_SUCCESS) return rc;
            if (type != REG_SZ) continue;
            out.type = StoredValue::Type::Text;
            // Rounds down to whole characters: 11 bytes give 5 characters, and the odd byte is
            // dropped.
            std::wstring chars(got / sizeof(wchar_t), L'\0');
            std::memcpy(chars.data(), data.data(), chars.size() * sizeof(wchar_t));
            // Only one trailing zero is removed: "ab" stored as 6 bytes with its terminator reads
            // back as "ab".
            if (!chars.empty() && chars.back() == L'\0') chars.pop_back();
            out.text = WideToUtf8(chars);
            out.number = 0;
            return 0;
        }
        // All four attempts met a changing value, so the caller sees the same status a single
        // failed read would give.
        return ERROR_MORE_DATA;
    }

    // Returns false when the key cannot be created or opened, or when the write fails.
    bool Set(const std::string& name, const std::string& text) override {
        Key key;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Out(),
                            nullptr) != ERROR_SUCCESS)
            return false;
        // With its terminating zero, as REG_SZ values are normally stored (the system adds one to a
        // count that leaves it out anyway).
        const std::wstring data = Utf8ToWide(text);
        // For "ab" this writes 3 wide characters, which is 6 bytes.
        return RegSetValueExW(key.Get(), Utf8ToWide(name).c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(data.c_str()),
                              static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

private:
    std::wstring m_path;
};

}  // namespace

std::unique_ptr<ISettingsBackend> RegistrySettings(std::string keyPath) {
    return std::make_unique<RegistryBackend>(std::move(keyPath));
}

}  // namespace windows

std::unique_ptr<ISettingsBackend> UserSettings() {
    return windows::RegistrySettings(windows::kSettingsKey);
}

}  // namespace platform
