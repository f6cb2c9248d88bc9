#pragma once
// ZIP archives made at run time, as the exchanges publish them.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Writes a ZIP of (member name, content) pairs; returns false on failure.
bool MakeZip(const std::filesystem::path& zip, const std::vector<std::pair<std::string, std::string>>& members);
std::string ZipBytes(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace testsupport
