#pragma once
// The program folder, today's date and file replacement, as this platform provides them.
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

// The folder of the running executable, without a trailing separator.
std::string ProgramFolder();

// Today's date by the local clock.
std::chrono::sys_days LocalToday();

// Moves from over to, replacing a file of that name; where the target is briefly held open by
// another program the move is retried for a short while.
bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

}  // namespace platform
