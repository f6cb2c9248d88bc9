#pragma once
// LEDROVO_MIRROR: every address scheme://host/path?query is fetched from $LEDROVO_MIRROR/host/path?query.
#include <string>

namespace ledrovo {

// The address to fetch for url under the mirror named by LEDROVO_MIRROR (url itself when unset).
std::string MirrorAddress(const std::string& url);
// The same rewrite with the mirror given; an empty mirror leaves url unchanged.
std::string MirrorAddress(const std::string& url, const std::string& mirror);

}  // namespace ledrovo
