#pragma once
// ZIP archives made at run time, as the exchanges publish them.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Writes a ZIP of (member name, content) pairs, each member dated mtime (seconds since 1970); returns
// false on failure. Two archives of the same members with other dates differ only in their bytes.
bool MakeZip(const std::filesystem::path& zip, const std::vector<std::pair<std::string, std::string>>& members,
             long long mtime = 0);
std::string ZipBytes(const std::vector<std::pair<std::string, std::string>>& members, long long mtime = 0);

}  // namespace testsupport
