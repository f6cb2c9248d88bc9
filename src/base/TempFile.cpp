#include "base/TempFile.h"

#include <cerrno>
#include <random>
#include <string>

#include "base/Paths.h"
#include "platform/System.h"

namespace ledrovo {

std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
    thread_local std::mt19937 random{std::random_device{}()};
    return PathOf(TextOf(target) + "." + std::to_string(random() % 1000000u) + ".part");
}

std::FILE* CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temp) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = TemporaryNameBeside(target);
        if (std::FILE* f = platform::CreateNewFile(temp)) return f;
        if (errno != EEXIST) break;
    }
    temp.clear();
    return nullptr;
}

}  // namespace ledrovo
