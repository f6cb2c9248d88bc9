#pragma once
// Files written beside their target and renamed over it only when complete, so a half-written
// file never carries a real name: the one way every writer of the program names its temporaries.
#include <cstdio>
#include <filesystem>

namespace ledrovo {

// "<target>.<random>.part": a name beside target that no other writer (another run, another
// process) is likely to use; the caller still creates it exclusively.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target);

// Creates a new file under such a name and opens it for writing in binary. Null when none could be
// made; temp then is empty.
std::FILE* CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temp);

}  // namespace ledrovo
