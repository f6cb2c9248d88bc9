/*
 * Unit tests for the Windows boundary functions, with no network and no COM server. They cover
 * UTF-8 and UTF-16 conversion, WindowsMisreadsName on member paths, and the translation of system
 * proxy and bypass lists into libcurl proxy and no-proxy strings. They also check the precedence
 * between environment and system proxy values and the conversion of platform::Variant to and from
 * COM VARIANT. Parameterized suites take their case names from the `name` field through
 * ledrovo::test::ByName. Environment restores any variables a test changes.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/windows/AutomationVariant.h"
#include "platform/windows/WindowsBoundary.h"
#include "support/CaseName.h"

using namespace platform::windows;

// Explicit lengths keep an embedded zero. An invalid UTF-8 byte and a lone UTF-16 surrogate each
// become U+FFFD in the other encoding.
TEST(TextConversionTest, RoundTripsAndReplacesWhatIsNotUtf8) {
    const std::string text =
        "D\xC4\x81ta \xC3\x9Cn\xC3\xAF"
        "code \xE6\xA0\xAA \xF0\x9F\x93\x88";
    const std::wstring wide = Utf8ToWide(text);
    EXPECT_EQ(wide, L"D\u0101ta \u00DCn\u00EFcode \u682A \U0001F4C8");
    EXPECT_EQ(WideToUtf8(wide), text);
    EXPECT_EQ(Utf8ToWide(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
    EXPECT_EQ(Utf8ToWide("a\xFF"
                         "b"),
              L"a\uFFFDb");
    EXPECT_EQ(WideToUtf8(std::wstring(L"a\xD800"
                                      L"b")),
              "a\xEF\xBF\xBD"
              "b");  // a lone surrogate
}

namespace {
// `name` labels the case, `member` is the path passed in, and `misread` is the expected answer.
struct NameCase {
    const char* name;
    const char* member;
    bool misread;
};
class MisreadNameTest : public ::testing::TestWithParam<NameCase> {};
}  // namespace

TEST_P(MisreadNameTest, Decides) {
    EXPECT_EQ(WindowsMisreadsName(GetParam().member), GetParam().misread) << GetParam().member;
}

// Device names count as misread in any letter case, with extensions, after a blank, and in any
// path component; drive prefixes, colons, and trailing dots or blanks on any component count too.
// COM0, COM10, longer names, dots inside names, "." and "..", a trailing slash and an empty path
// do not.
INSTANTIATE_TEST_SUITE_P(
    Names, MisreadNameTest,
    ::testing::Values(
        NameCase{"day_file", "cm07MAR2011bhav.csv", false}, NameCase{"in_folder", "F&O/fo07MAR2011bhav.csv", false},
        NameCase{"device", "CON", true}, NameCase{"device_lower_with_extension", "con.txt", true},
        NameCase{"device_two_extensions", "Nul.tar.gz", true}, NameCase{"device_blank_before_dot", "aux .csv", true},
        NameCase{"device_in_folder", "data/PRN.csv", true}, NameCase{"device_as_folder", "a\\con\\b.csv", true},
        NameCase{"com1", "COM1", true}, NameCase{"com9_extension", "com9.log", true}, NameCase{"lpt5", "lpt5", true},
        NameCase{"lpt_superscript_one", "LPT\xC2\xB9.txt", true}, NameCase{"conout", "CONOUT$", true},
        NameCase{"com0", "COM0", false}, NameCase{"com10", "COM10", false},
        NameCase{"device_inside_longer_name", "CONSOLE.txt", false}, NameCase{"icon", "icon.png", false},
        NameCase{"drive_letter", "C:\\Windows\\x.dll", true}, NameCase{"drive_relative", "c:evil.csv", true},
        NameCase{"data_stream", "bhav.csv:hidden", true}, NameCase{"trailing_dot", "bhav.", true},
        NameCase{"trailing_blank", "bhav.csv ", true}, NameCase{"folder_trailing_dot", "dir./bhav.csv", true},
        NameCase{"folder_trailing_blank", "dir /bhav.csv", true}, NameCase{"dot_component", "./bhav.csv", false},
        NameCase{"parent_left_to_the_traversal_check", "../bhav.csv", false},
        NameCase{"dots_inside", "a..b.csv", false}, NameCase{"folder_entry", "data/", false},
        NameCase{"empty", "", false}),
    ledrovo::test::ByName());

namespace {
struct ProxyCase {
    const char* name;
    const char* list;
    const char* scheme;
    const char* proxy;
};
class SystemProxyListTest : public ::testing::TestWithParam<ProxyCase> {};
}  // namespace

// Converts the system proxy list into a URL for the given scheme; an empty string means no proxy.
TEST_P(SystemProxyListTest, ProxyForScheme) {
    EXPECT_EQ(ProxyFromSystemList(GetParam().list, GetParam().scheme), GetParam().proxy);
}

// A single host serves every scheme and a missing port becomes 80, or 1080 for socks4. A scheme
// entry beats socks wherever it appears, and scheme names ignore letter case. An explicit scheme
// in the entry is kept, IPv6 brackets survive, and "https=" gives no proxy.
INSTANTIATE_TEST_SUITE_P(
    Lists, SystemProxyListTest,
    ::testing::Values(ProxyCase{"one_for_all_https", "proxy.corp:8080", "https", "http://proxy.corp:8080"},
                      ProxyCase{"one_for_all_http", "proxy.corp:8080", "http", "http://proxy.corp:8080"},
                      ProxyCase{"default_port_made_explicit", "proxy.corp", "https", "http://proxy.corp:80"},
                      ProxyCase{"per_scheme_https", "http=h1:8080;https=h2:8443", "https", "http://h2:8443"},
                      ProxyCase{"per_scheme_http", "http=h1:8080;https=h2:8443", "http", "http://h1:8080"},
                      ProxyCase{"no_entry_for_scheme", "http=h1:8080;ftp=f:21", "https", ""},
                      ProxyCase{"socks_for_the_rest", "ftp=f:21;socks=s:1080", "https", "socks4://s:1080"},
                      ProxyCase{"socks_default_port", "socks=s", "https", "socks4://s:1080"},
                      ProxyCase{"scheme_entry_before_socks", "socks=s:1080;https=h2:8443", "https", "http://h2:8443"},
                      ProxyCase{"scheme_letter_case", "HTTPS=h2:8443", "https", "http://h2:8443"},
                      ProxyCase{"blank_separated_with_schemes", "http=http://h1:3128 https=https://h2:443", "https",
                                "https://h2:443"},
                      ProxyCase{"ipv6", "[::1]:3128", "https", "http://[::1]:3128"},
                      ProxyCase{"ipv6_default_port", "[fe80::1]", "http", "http://[fe80::1]:80"},
                      ProxyCase{"empty_entry", "https=", "https", ""}, ProxyCase{"empty_list", "", "https", ""}),
    ledrovo::test::ByName());

namespace {
struct BypassCase {
    const char* name;
    const char* bypass;
    const char* noProxy;
};
class SystemBypassTest : public ::testing::TestWithParam<BypassCase> {};
}  // namespace

// Converts the system bypass list into a comma-separated no-proxy list.
TEST_P(SystemBypassTest, AsLibcurlNoProxy) {
    EXPECT_EQ(NoProxyFromSystemBypass(GetParam().bypass), GetParam().noProxy);
}

// Loopback names are appended unless "<-loopback>" appears, and "<local>" adds nothing. "*.x"
// becomes ".x" and octet wildcards become CIDR, so "192.168.*.*" gives /16. Patterns that cannot
// be expressed are dropped, and scheme and port are stripped. In the last case the second x.lan is
// dropped and LOCALHOST stops localhost being added again.
INSTANTIATE_TEST_SUITE_P(
    Lists, SystemBypassTest,
    ::testing::Values(
        BypassCase{"empty_keeps_loopback", "", "localhost,127.0.0.1,::1"},
        BypassCase{"local_names_have_no_form", "<local>", "localhost,127.0.0.1,::1"},
        BypassCase{"domain_wildcard", "<local>;*.corp.example", ".corp.example,localhost,127.0.0.1,::1"},
        BypassCase{"address_ranges", "intranet;10.*;192.168.*.*;172.16.5.*",
                   "intranet,10.0.0.0/8,192.168.0.0/16,172.16.5.0/24,localhost,127.0.0.1,::1"},
        BypassCase{"loopback_taken_out", "<-loopback>;host.lan", "host.lan"},
        BypassCase{"everything", "*", "*,localhost,127.0.0.1,::1"},
        BypassCase{"inexpressible_patterns_left_out", "*corp*;a*.b.com;300.*;web?.lan", "localhost,127.0.0.1,::1"},
        BypassCase{"scheme_and_port_dropped", "http://web.lan:8080", "web.lan,localhost,127.0.0.1,::1"},
        BypassCase{"other_separators_and_duplicates", "LOCALHOST, x.lan\tx.lan", "LOCALHOST,x.lan,127.0.0.1,::1"}),
    ledrovo::test::ByName());

// Each value is taken separately: an environment proxy replaces the system proxy while the system
// bypass stays, until an environment no-proxy value replaces that too.
TEST(ProxyResolutionTest, EnvironmentWinsValueByValue) {
    ProxySources s;
    s.systemProxy = "http=sys:8080;https=sys:8443";
    s.systemBypass = "*.corp";
    EXPECT_EQ(ResolveProxy("https", s), (ProxySettings{"http://sys:8443", ".corp,localhost,127.0.0.1,::1"}));
    s.envProxy = "http://env:3128";
    EXPECT_EQ(ResolveProxy("https", s), (ProxySettings{"http://env:3128", ".corp,localhost,127.0.0.1,::1"}));
    s.envNoProxy = "example.org";
    EXPECT_EQ(ResolveProxy("https", s), (ProxySettings{"http://env:3128", "example.org"}));
    // No proxy at all: nothing to bypass either.
    EXPECT_EQ(ResolveProxy("https", ProxySources{std::nullopt, "x", "http=sys:8080", ""}), ProxySettings{});
}

namespace {
// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    // Keeps the old value, or nullopt when the variable is unset, before changing it; a null value
    // deletes the variable.
    void Set(const wchar_t* name, const wchar_t* value) {
        wchar_t old[1024];
        const DWORD n = GetEnvironmentVariableW(name, old, 1024);
        m_saved.push_back({name, n ? std::optional<std::wstring>(old) : std::nullopt});
        SetEnvironmentVariableW(name, value);
    }
    // Restoring in reverse order means a variable set twice ends with the value it had before its
    // first Set.
    ~Environment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            SetEnvironmentVariableW(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
    }

private:
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> m_saved;
};
}  // namespace

// ALL_PROXY and HTTPS_PROXY are cleared, so http takes HTTP_PROXY; setting lowercase https_proxy
// then supplies the https proxy.
TEST(UserProxyTest, TakesTheVariableOfTheTransfersScheme) {
    Environment env;
    env.Set(L"ALL_PROXY", nullptr);
    env.Set(L"HTTP_PROXY", L"http://plain:3128");
    env.Set(L"HTTPS_PROXY", nullptr);
    env.Set(L"NO_PROXY", L"127.0.0.1,.lan");
    EXPECT_EQ(UserProxy("http"), (ProxySettings{"http://plain:3128", "127.0.0.1,.lan"}));
    env.Set(L"https_proxy", L"http://secure:3128");  // names of the environment have no letter case
    EXPECT_EQ(UserProxy("https"), (ProxySettings{"http://secure:3128", "127.0.0.1,.lan"}));
}

namespace {
struct VariantCase {
    const char* name;
    platform::Variant value;
    VARTYPE type;
};
class AutomationVariantTest : public ::testing::TestWithParam<VariantCase> {};
}  // namespace

// Integers as 16-bit where they fit (what a 16-bit argument is sent as), else 32-bit.
TEST_P(AutomationVariantTest, CarriedAsCOMTypeAndBack) {
    VARIANT v;
    VariantInit(&v);
    ToVariant(GetParam().value, v);
    EXPECT_EQ(V_VT(&v), GetParam().type);
    EXPECT_EQ(FromVariant(v), GetParam().value);
    VariantClear(&v);
}

INSTANTIATE_TEST_SUITE_P(
    Values, AutomationVariantTest,
    ::testing::Values(VariantCase{"null", nullptr, VT_EMPTY}, VariantCase{"true", true, VT_BOOL},
                      VariantCase{"false", false, VT_BOOL}, VariantCase{"zero", 0, VT_I2},
                      VariantCase{"short_min", -32768, VT_I2}, VariantCase{"short_max", 32767, VT_I2},
                      VariantCase{"above_short", 32768, VT_I4}, VariantCase{"below_short", -32769, VT_I4},
                      VariantCase{"long_max", 2147483647, VT_I4}, VariantCase{"above_long", 2147483648.0, VT_R8},
                      VariantCase{"fraction", 10.75, VT_R8}, VariantCase{"empty_text", "", VT_BSTR},
                      VariantCase{"non_ascii_text", "D\xC4\x81ta \xE2\x82\xB9", VT_BSTR},
                      VariantCase{"text_with_zero", std::string("a\0b", 3), VT_BSTR}),
    ledrovo::test::ByName());

// FromVariant follows VT_BYREF, and keeps the VT_UI4 maximum as unsigned. It divides VT_CY by
// 10000 (107500 gives 10.75) and maps VT_NULL to an empty Variant; ToVariant rejects arrays.
TEST(AutomationAnswerTest, WhatServersMayAnswer) {
    VARIANT v;
    VariantInit(&v);
    LONG number = 42;
    V_VT(&v) = VT_BYREF | VT_I4;
    V_I4REF(&v) = &number;
    EXPECT_EQ(FromVariant(v), platform::Variant(42));
    V_VT(&v) = VT_UI4;
    V_UI4(&v) = 4294967295u;
    EXPECT_EQ(FromVariant(v), platform::Variant(4294967295u));
    V_VT(&v) = VT_CY;
    V_CY(&v).int64 = 107500;  // 10.75 in ten-thousandths
    EXPECT_EQ(FromVariant(v), platform::Variant(10.75));
    V_VT(&v) = VT_NULL;
    EXPECT_EQ(FromVariant(v), platform::Variant());
    EXPECT_THROW(ToVariant(platform::Variant::array({1}), v), platform::AutomationError);
}
