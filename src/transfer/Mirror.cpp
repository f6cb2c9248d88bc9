/*
 * Rewrites an address so it is fetched from a mirror: everything after the scheme goes under the
 * mirror base, which defaults to LEDROVO_MIRROR.
 */
#include "transfer/Mirror.h"

#include <cstdlib>

namespace ledrovo {

std::string MirrorAddress(const std::string& url) {
    const char* mirror = std::getenv("LEDROVO_MIRROR");
    return MirrorAddress(url, mirror ? mirror : "");
}

std::string MirrorAddress(const std::string& url, const std::string& mirror) {
    if (mirror.empty()) return url;
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;  // not an address we know how to rewrite
    std::string base = mirror;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + url.substr(scheme + 3);
}

}  // namespace ledrovo
