/*
 * Writes files atomically through a randomly named temporary beside the target.
 * CreateTemporaryBeside draws names from TemporaryNameBeside and creates each exclusively;
 * ReplaceFileWith fills one and renames it over the target; RemoveStaleTemporaries clears the
 * ".part" files that a run ended by force leaves behind.
 */
#include "base/TempFile.h"

#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "base/Paths.h"
#include "platform/System.h"

namespace ledrovo {

std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
    // One generator per thread, seeded once, so threads never share its state; the number is below
    // 1000000, as in "x.csv.123456.part".
    thread_local std::mt19937 random{std::random_device{}()};
    return PathOf(TextOf(target) + "." + std::to_string(random() % 1000000u) + ".part");
}

void RemoveStaleTemporaries(const std::filesystem::path& folder, std::chrono::minutes olderThan) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto limit = fs::file_time_type::clock::now() - olderThan;
    // A folder that cannot be read, or a failed step, ends the walk quietly; an error on one file
    // only skips that file.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (it->path().extension() != ".part" || !it->is_regular_file(fileEc)) continue;
        // A file is removed only when its write time was read without error and lies before now
        // minus olderThan, that is, over 30 minutes ago by default.
        if (it->last_write_time(fileEc) < limit && !fileEc) fs::remove(it->path(), fileEc);
    }
}

std::FILE* CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temp) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = TemporaryNameBeside(target);
        if (std::FILE* f = platform::CreateNewFile(temp)) return f;
        // Up to 16 names are tried: only a clash with an existing file moves on to a new name, and
        // any other failure stops at once.
        if (errno != EEXIST) break;
    }
    temp.clear();
    return nullptr;
}

bool ReplaceFileWith(const std::filesystem::path& target, std::string_view content) {
    std::filesystem::path temp;
    std::FILE* out = CreateTemporaryBeside(target, temp);
    if (!out) return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), out) == content.size();
    std::error_code ec;
    // The rename follows only a full write and a good close; otherwise the temporary is removed
    // and the target keeps its old bytes.
    if (std::fclose(out) == 0 && written && platform::RenameOver(temp, target, ec)) return true;
    std::filesystem::remove(temp, ec);
    return false;
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace ledrovo
