#pragma once
// Paths are UTF-8 text inside the program; at the file system they become paths. On Windows a
// path made from a plain std::string would read it in the ANSI code page, so every file the
// program opens or names goes through these two.
#include <filesystem>
#include <string>
#include <string_view>

namespace ledrovo {

inline std::filesystem::path PathOf(std::string_view utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string TextOf(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace ledrovo
