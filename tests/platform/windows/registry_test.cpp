/*
 * Tests RegistrySettings against a key of HKEY_CURRENT_USER named after the process id, which
 * TearDown deletes. Query answers 0 for a found value and 2 for an absent key or value. Text is
 * stored as REG_SZ with its exact byte size, names match in any letter case, and rewriting
 * replaces a value. Values of other types or odd sizes, written directly, must be reported as
 * shown. A separate test checks that UserSettings writes under Software\Ledrovo.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows/RegistrySettings.h"
#include "platform/windows/WindowsBoundary.h"
#include "support/CaseName.h"

using platform::StoredValue;
using platform::windows::RegistrySettings;
using platform::windows::Utf8ToWide;

namespace {
// Each test process has a key of its own; the real settings key stays untouched.
class RegistryTest : public ::testing::Test {
protected:
    // Deletes the test key with all its values whether or not the test passed.
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str()); }

    // A value written the way another program might: any type, any bytes.
    void WriteRaw(const std::string& name, DWORD type, const void* data, DWORD size) {
        // Writes directly with the registry API, bypassing RegistrySettings; RegSetKeyValueW
        // creates the key when it is missing.
        ASSERT_EQ(
            RegSetKeyValueW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str(), Utf8ToWide(name).c_str(), type, data, size),
            ERROR_SUCCESS);
    }
    void WriteRawText(const std::string& name, DWORD type, const std::wstring& text) {
        WriteRaw(name, type, text.c_str(), static_cast<DWORD>(text.size() * sizeof(wchar_t)));
    }
    // Counts the values under the test key; 0 when the key cannot be opened.
    DWORD ValueCount() {
        HKEY k = nullptr;
        DWORD count = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return 0;
        RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                         nullptr);
        RegCloseKey(k);
        return count;
    }

    // The process id keeps parallel test processes apart. `settings` is declared after `key`, so
    // `key` is already built when RegistrySettings receives it; swapping the two declarations
    // would pass an unbuilt string.
    const std::string key = "Software\\Ledrovo-test-" + std::to_string(GetCurrentProcessId());
    std::unique_ptr<platform::ISettingsBackend> settings = RegistrySettings(key);
};

struct TextCase {
    const char* name;
    std::string value;
    std::string valueName;
};

class RegistryTextTest : public RegistryTest, public ::testing::WithParamInterface<TextCase> {};

// Swaps only ASCII letters; other bytes, including UTF-8 sequences, stay as they are.
std::string FlipCase(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}
}  // namespace

TEST_F(RegistryTest, AbsentKeyAndAbsentValueAreNotFound) {
    StoredValue out;
    // 2 before the key exists, and still 2 once the key exists but holds only another value.
    EXPECT_EQ(settings->Query("NSEDatabase", out), 2);  // no key yet
    ASSERT_TRUE(settings->Set("BSEDatabase", "x"));
    EXPECT_EQ(settings->Query("NSEDatabase", out), 2);
}

// Written as given (the caller trims), stored as REG_SZ, read back by the name in any letter case.
TEST_P(RegistryTextTest, WrittenTextReadsBack) {
    const TextCase& c = GetParam();
    ASSERT_TRUE(settings->Set(c.valueName, c.value));
    for (const std::string& name : {c.valueName, FlipCase(c.valueName)}) {
        StoredValue out;
        // Setting the type to Other first shows that Query itself sets it to Text.
        out.type = StoredValue::Type::Other;
        ASSERT_EQ(settings->Query(name, out), 0) << name;
        EXPECT_EQ(out.type, StoredValue::Type::Text);
        EXPECT_EQ(out.text, c.value) << name;
    }
    DWORD type = 0, size = 1234;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str(), Utf8ToWide(c.valueName).c_str(),
                           RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    // The byte size counts UTF-16 units plus the terminating zero: an empty value takes 2 bytes,
    // and a character outside the basic plane takes 4.
    EXPECT_EQ(size, (Utf8ToWide(c.value).size() + 1) * sizeof(wchar_t));  // with its terminating zero
}

INSTANTIATE_TEST_SUITE_P(Values, RegistryTextTest,
                         ::testing::Values(TextCase{"folder_with_blanks", "C:\\Trading\\NSE db", "NSEDatabase"},
                                           TextCase{"blanks_kept_as_given", "  D:\\db  ", "BSEDatabase"},
                                           TextCase{"empty_value", "", "DefaultExchange"},
                                           TextCase{"ampersand_name", "F&O db", "F&ODatabase"},
                                           TextCase{"ampersand_and_blanks_name", "NIFTY", "S&P CNX NIFTY"},
                                           TextCase{"caret_name", "SENSEX", "^BSESN"},
                                           TextCase{"non_ascii_value",
                                                    "D:\\D\xC4\x81ta \xC3\x9Cn\xC3\xAF"
                                                    "code\\\xE6\xA0\xAA\xE5\xBC\x8F",
                                                    "NSEDatabase"},
                                           TextCase{"non_ascii_name", "alias",
                                                    "\xC3\x8Fndex \xC3\x91"
                                                    "ame"},
                                           TextCase{"outside_the_basic_plane", "\xF0\x9F\x93\x88 chart", "CNX IT"}),
                         ledrovo::test::ByName());

// Writing under a name that differs only in letter case overwrites the same value, so one value
// remains.
TEST_F(RegistryTest, RewritingInOtherLetterCaseReplacesTheValue) {
    ASSERT_TRUE(settings->Set("F&ODatabase", "old"));
    ASSERT_TRUE(settings->Set("f&odatabase", "new"));
    StoredValue out;
    ASSERT_EQ(settings->Query("F&ODATABASE", out), 0);
    EXPECT_EQ(out.text, "new");
    EXPECT_EQ(ValueCount(), 1u);
}

// What another program may have stored under one of the names.
TEST_F(RegistryTest, OtherTypesAsStored) {
    const DWORD number = 42;
    WriteRaw("SwapBSECode", REG_DWORD, &number, sizeof number);
    WriteRawText("NSEDatabase", REG_EXPAND_SZ, L"%USERPROFILE%\\db");
    const BYTE bytes[] = {1, 2, 3};
    WriteRaw("BSEDatabase", REG_BINARY, bytes, sizeof bytes);
    WriteRawText("F&ODatabase", REG_SZ, std::wstring(L"abc\0def\0", 8));  // a zero inside
    // Three bytes hold one full wide character and half of the next; the half is dropped, so the
    // text reads back as "x".
    WriteRaw("OptionData", REG_SZ, L"xy", 3);                             // half a character at the end

    StoredValue out;
    ASSERT_EQ(settings->Query("SwapBSECode", out), 0);
    EXPECT_EQ(out.type, StoredValue::Type::Number);
    EXPECT_EQ(out.number, 42u);
    ASSERT_EQ(settings->Query("NSEDatabase", out), 0);
    EXPECT_EQ(out.type, StoredValue::Type::Other);
    ASSERT_EQ(settings->Query("BSEDatabase", out), 0);
    EXPECT_EQ(out.type, StoredValue::Type::Other);
    // The terminating zero is dropped, the one inside is delivered: the caller cuts the text there.
    ASSERT_EQ(settings->Query("F&ODatabase", out), 0);
    EXPECT_EQ(out.type, StoredValue::Type::Text);
    EXPECT_EQ(out.text, std::string("abc\0def", 7));
    ASSERT_EQ(settings->Query("OptionData", out), 0);
    EXPECT_EQ(out.text, "x");
}

// The probe value is deleted before the assertions run, so a failed check does not leave it behind
// under the real key.
TEST(UserSettingsTest, LivesUnderTheCurrentUsersLedrovoKey) {
    const std::string name = "ledrovo-test-probe-" + std::to_string(GetCurrentProcessId());
    auto settings = platform::UserSettings();
    ASSERT_TRUE(settings->Set(name, "1"));
    wchar_t data[8] = {};
    DWORD size = sizeof data;
    const LSTATUS rc = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Ledrovo", Utf8ToWide(name).c_str(), RRF_RT_REG_SZ,
                                    nullptr, data, &size);
    // Removing only this value leaves the rest of the user's Software\Ledrovo key untouched.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Ledrovo", Utf8ToWide(name).c_str());
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(data), L"1");
}
