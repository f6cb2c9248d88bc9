#pragma once
// The program folder, today's date and file replacement, as this platform provides them.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// The folder of the running executable, without a trailing separator.
std::string ProgramFolder();

// Today's date by the local clock.
std::chrono::sys_days LocalToday();

// Moves from over to, replacing a file of that name; where the target is briefly held open by
// another program the move is retried for a short while.
bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// Opens path for writing in binary only when no file of that name exists yet (a temporary file of
// our own); null otherwise, with errno EEXIST when the name is taken.
std::FILE* CreateNewFile(const std::filesystem::path& path);

// A step of an archive member's path that this platform's file system would not take as a plain
// name (on Windows: device names, streams, drive letters, trailing dots or blanks).
bool IsReservedName(std::string_view step);

// Removes a cached copy of url so the next request goes to the server. Transfers keep no cache of
// their own (every request carries Cache-Control: no-cache), so there is nothing to remove.
inline void DeleteUrlCacheEntry(const std::string& /*url*/) {}

}  // namespace platform
