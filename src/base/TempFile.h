#pragma once
// Files written beside their target and renamed over it only when complete, so a half-written
// file never carries a real name: the one way every writer of the program names its temporaries.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace ledrovo {

// "<target>.<random>.part": a name beside target that no other writer (another run, another
// process) is likely to use; the caller still creates it exclusively.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target);

// Removes the temporaries in folder last written before olderThan ago: a run ended by force leaves
// its half-written files behind, and no writer of the program keeps one open that long.
void RemoveStaleTemporaries(const std::filesystem::path& folder,
                            std::chrono::minutes olderThan = std::chrono::minutes(30));

// Creates a new file under such a name and opens it for writing in binary. Null when none could be
// made; temp then is empty.
std::FILE* CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temp);

// Writes content as the whole of target through such a temporary: target holds either its old
// content or all of the new. False when it could not be written.
bool ReplaceFileWith(const std::filesystem::path& target, std::string_view content);

// The whole of file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& file);

}  // namespace ledrovo
