/*
 * Adapts Windows specifics for the shared code. It converts text between UTF-8 and UTF-16 with the
 * Win32 code-page calls. It tests whether Windows would store an archive member name under another
 * name or as a device. It also finds the user's proxy in the form libcurl takes. UserProxy gathers
 * the sources: environment variables, then the WinINet per-user setting through WinHTTP.
 * ResolveProxy then picks the values, and ProxyFromSystemList and NoProxyFromSystemBypass
 * translate the WinINet lists through ProxyUrl, HasPort and AddressRange.
 */
#include "platform/windows/WindowsBoundary.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace platform::windows {
namespace {

// Only ASCII a-z is mapped, so bytes of UTF-8 sequences pass unchanged and compare only with
// themselves.
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// Pieces of text between any of the separators, empty pieces left out.
std::vector<std::string_view> Pieces(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // Using start <= size lets the piece after the last separator be taken, and the loop ends once
    // end reaches the size. For example, ";a;;b" with ";" gives "a" and "b".
    while (start <= text.size()) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool IsDeviceName(std::string_view component) {
    // Windows ignores an extension and blanks before it: "con.txt" and "nul .tar" are devices.
    std::string_view stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    // These are compared ignoring ASCII case, so "Nul" and "conout$" count as devices too.
    static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (std::string_view d : kPlain)
        if (SameLetters(stem, d)) return true;
    // COM and LPT need at least one byte after the three letters. "COM10" leaves two bytes, which
    // match neither a single digit nor the two-byte forms below.
    if (stem.size() < 4) return false;
    const std::string_view head = stem.substr(0, 3), digit = stem.substr(3);
    if (!SameLetters(head, "COM") && !SameLetters(head, "LPT")) return false;
    // The digits 1-9, and the superscripts one, two and three that Windows takes for them.
    if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
    return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

// Only a colon after the last ']' marks a port. "[::1]" has its colons inside the brackets and so
// has no port, while "[::1]:8080" has one.
bool HasPort(std::string_view hostPort) {
    const size_t bracket = hostPort.rfind(']');
    const size_t colon = hostPort.rfind(':');
    return colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
}

// One WinINet proxy entry as the URL libcurl takes; WinINet's default ports are made explicit,
// since libcurl's own default is 1080 for every proxy.
std::string ProxyUrl(std::string_view value, bool socks) {
    std::string url(value);
    std::string_view rest = value;
    // A bare entry gets a scheme: plain HTTP, or SOCKS4 for the socks key. When the entry has a
    // scheme, rest skips past it.
    if (url.find("://") == std::string::npos) {
        url.insert(0, socks ? "socks4://" : "http://");
    } else {
        rest = value.substr(value.find("://") + 3);
    }
    rest = rest.substr(0, rest.find('/'));
    if (!HasPort(rest)) {
        const size_t hostEnd = url.find('/', url.find("://") + 3);
        url.insert(hostEnd == std::string::npos ? url.size() : hostEnd, socks ? ":1080" : ":80");
    }
    return url;
}

// "10.*" or "192.168.*.*" as libcurl's "10.0.0.0/8" and "192.168.0.0/16"; empty otherwise.
std::string AddressRange(std::string_view pattern) {
    const std::vector<std::string_view> parts = Pieces(pattern, ".");
    // Pieces drops empty parts, so comparing the count with the number of dots rejects "10..*" and
    // "10.*.".
    if (parts.size() < 2 || parts.size() > 4 ||
        std::count(pattern.begin(), pattern.end(), '.') + 1 != int(parts.size()))
        return {};
    std::string address;
    size_t numbers = 0;
    for (; numbers < parts.size() && parts[numbers] != "*"; ++numbers) {
        int octet = -1;
        const auto [end, ec] =
            std::from_chars(parts[numbers].data(), parts[numbers].data() + parts[numbers].size(), octet);
        if (ec != std::errc() || end != parts[numbers].data() + parts[numbers].size() || octet < 0 || octet > 255)
            return {};
        address += std::string(parts[numbers]) + ".";
    }
    if (numbers == 0 || numbers == parts.size()) return {};
    for (size_t i = numbers; i < parts.size(); ++i)
        if (parts[i] != "*") return {};
    for (size_t i = numbers; i < 4; ++i) address += "0.";
    address.pop_back();
    return address + "/" + std::to_string(8 * numbers);
}

std::optional<std::string> Environment(const wchar_t* name) {
    std::vector<wchar_t> buffer(256);
    for (;;) {
        // When the buffer is too small, the call returns the size needed including the terminating
        // zero, so the buffer grows to that and the call repeats. On success it returns the length
        // without the zero, which is below the buffer size.
        const DWORD n = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::nullopt;  // unset, or set to the empty text: libcurl ignores both
        if (n < buffer.size()) return WideToUtf8(std::wstring_view(buffer.data(), n));
        buffer.resize(n);
    }
}

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
    if (text.empty()) return {};
    // The first call measures the UTF-16 length and the second fills a string of exactly that
    // length.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string WideToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

bool WindowsMisreadsName(std::string_view memberName) {
    // A ':' in any component is enough, so it is checked before splitting.
    if (memberName.find(':') != std::string_view::npos) return true;
    for (std::string_view component : Pieces(memberName, "/\\")) {
        if (component == "." || component == "..") continue;
        // Pieces never yields an empty component, so back() always has a character. "a./b" is
        // caught by "a." and "dir /x" by "dir ".
        if (component.back() == '.' || component.back() == ' ') return true;
        if (IsDeviceName(component)) return true;
    }
    return false;
}

std::string ProxyFromSystemList(std::string_view list, std::string_view scheme) {
    std::optional<std::string> forScheme, forAll, socks;
    // The first entry of each kind is kept; later entries of the same kind are ignored.
    for (std::string_view entry : Pieces(list, "; \t\r\n")) {
        const size_t eq = entry.find('=');
        // An entry without '=' is the proxy for every scheme.
        if (eq == std::string_view::npos) {
            if (!forAll) forAll = ProxyUrl(entry, false);
            continue;
        }
        const std::string_view key = entry.substr(0, eq), value = entry.substr(eq + 1);
        if (value.empty()) continue;
        if (SameLetters(key, scheme) && !forScheme) forScheme = ProxyUrl(value, false);
        if (SameLetters(key, "socks") && !socks) socks = ProxyUrl(value, true);
    }
    if (forScheme) return *forScheme;
    if (forAll) return *forAll;
    return socks.value_or(std::string());
}

std::string NoProxyFromSystemBypass(std::string_view bypass) {
    std::vector<std::string> names;
    bool loopback = true;
    // Adds a name unless one equal to it but for ASCII case is already there, so the first-seen
    // order is kept.
    const auto add = [&names](std::string name) {
        for (const auto& n : names)
            if (SameLetters(n, name)) return;
        names.push_back(std::move(name));
    };
    for (std::string_view entry : Pieces(bypass, "; ,\t\r\n")) {
        if (SameLetters(entry, "<-loopback>")) {
            loopback = false;
            continue;
        }
        // "<local>" (names without a dot) has no libcurl form.
        if (entry.front() == '<') continue;
        if (const size_t s = entry.find("://"); s != std::string_view::npos) entry.remove_prefix(s + 3);
        // A single colon outside brackets is taken as a port. A bare IPv6 address has several
        // colons and stays whole.
        if (entry.front() != '[' && std::count(entry.begin(), entry.end(), ':') == 1)
            entry = entry.substr(0, entry.find(':'));  // a port: libcurl bypasses by name only
        if (entry.empty()) continue;
        if (entry == "*") {
            add("*");
        } else if (entry.size() > 2 && entry.substr(0, 2) == "*." && entry.find_first_of("*?", 2) == entry.npos) {
            add(std::string(entry.substr(1)));  // libcurl's ".corp" matches the names below corp
        } else if (const std::string range = AddressRange(entry); !range.empty()) {
            add(range);
        } else if (entry.find_first_of("*?") == std::string_view::npos) {
            add(std::string(entry));
        }
    }
    if (loopback)
        for (const char* name : {"localhost", "127.0.0.1", "::1"}) add(name);
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
}

ProxySettings ResolveProxy(std::string_view scheme, const ProxySources& sources) {
    ProxySettings s;
    s.proxy = sources.envProxy ? *sources.envProxy : ProxyFromSystemList(sources.systemProxy, scheme);
    // With no proxy the result is all empty, bypass list included.
    if (s.proxy.empty()) return {};
    // The bypass source is chosen apart from the proxy, so NO_PROXY can apply to a proxy taken
    // from the system list.
    s.noProxy = sources.envNoProxy ? *sources.envNoProxy : NoProxyFromSystemBypass(sources.systemBypass);
    return s;
}

ProxySettings UserProxy(std::string_view scheme) {
    ProxySources sources;
    // HTTPS_PROXY serves https, HTTP_PROXY serves every other scheme, and ALL_PROXY is the
    // fallback for both.
    sources.envProxy = Environment(SameLetters(scheme, "https") ? L"HTTPS_PROXY" : L"HTTP_PROXY");
    if (!sources.envProxy) sources.envProxy = Environment(L"ALL_PROXY");
    sources.envNoProxy = Environment(L"NO_PROXY");
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    // If this call fails, the system sources stay empty and only the environment counts.
    if (WinHttpGetIEProxyConfigForCurrentUser(&config)) {
        if (config.lpszProxy) sources.systemProxy = WideToUtf8(config.lpszProxy);
        if (config.lpszProxyBypass) sources.systemBypass = WideToUtf8(config.lpszProxyBypass);
        // The caller must free every returned string with GlobalFree, the unused auto-config URL
        // included. Each one is converted to UTF-8 before it is freed.
        for (LPWSTR text : {config.lpszAutoConfigUrl, config.lpszProxy, config.lpszProxyBypass})
            if (text) GlobalFree(text);
    }
    return ResolveProxy(scheme, sources);
}

}  // namespace platform::windows
