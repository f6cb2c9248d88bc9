#pragma once
// What the shared code needs at the Windows boundary: text conversion for the wide calls, names
// that Windows would read as something else, and the user's proxy for transfers.
#include <optional>
#include <string>
#include <string_view>

namespace platform::windows {

// UTF-8 inside the program, UTF-16 at the system calls. Invalid sequences become U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// An archive member name that Windows would not store under that name: a device name (CON,
// PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, with or without extension), a ':' anywhere
// (a drive letter or an alternate data stream), or a path component ending in a dot or a blank
// (Windows drops them). '/' and '\' both separate components; "." and ".." are left to the
// caller's check for names that leave the destination.
bool WindowsMisreadsName(std::string_view memberName);

// What libcurl takes: CURLOPT_PROXY (empty: no proxy) and CURLOPT_NOPROXY (empty: none bypassed).
struct ProxySettings {
    std::string proxy;
    std::string noProxy;
    bool operator==(const ProxySettings&) const = default;
};

// Where the proxy can come from: the environment first, then the per-user system setting.
struct ProxySources {
    std::optional<std::string> envProxy;    // HTTPS_PROXY or HTTP_PROXY, by the transfer's scheme
    std::optional<std::string> envNoProxy;  // NO_PROXY
    std::string systemProxy;                // the WinINet list, e.g. "http=h:8080;https=h:8443" or "h:8080"
    std::string systemBypass;               // the WinINet bypass list, e.g. "<local>;*.corp"
};

// The proxy for a transfer of scheme ("http" or "https") from the WinINet proxy list; empty when
// the list names none for that scheme.
std::string ProxyFromSystemList(std::string_view list, std::string_view scheme);

// The WinINet bypass list in libcurl's no-proxy form. Loopback names are bypassed unless the
// list holds "<-loopback>", as Windows does; patterns libcurl cannot express are left out.
std::string NoProxyFromSystemBypass(std::string_view bypass);

// The environment's values win over the system setting, each on its own.
ProxySettings ResolveProxy(std::string_view scheme, const ProxySources& sources);

// The current user's proxy for a transfer of scheme: the environment, else the system setting.
ProxySettings UserProxy(std::string_view scheme);

}  // namespace platform::windows
