#pragma once
// The program folder, today's date and file replacement, as this platform provides them.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// The folder of the running executable, without a trailing separator.
std::string ProgramFolder();

// The user's folder for a program's data ($XDG_DATA_HOME/ledrovo, %LOCALAPPDATA%\Ledrovo), for a
// program installed where it cannot write.
std::string UserDataFolder();

// This process's id, as the system's process list shows it.
long CurrentProcessId();

// Today's date by the local clock.
std::chrono::sys_days LocalToday();
// The local date and time of day, counted like LocalToday's days.
std::chrono::sys_seconds LocalNow();

// The local time of day, to the second, as "YYYY-MM-DD HH:MM:SS".
std::string LocalTimeText();

// Moves from over to, replacing a file of that name; where the target is briefly held open by
// another program the move is retried for a short while.
bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// Opens path for writing in binary only when no file of that name exists yet (a temporary file of
// our own); null otherwise, with errno EEXIST when the name is taken.
std::FILE* CreateNewFile(const std::filesystem::path& path);

// Appends text to the file at path (made when missing) in one piece, while holding a lock that every
// other process appending to the same path this way waits for. Under that lock beforeAppend gets
// the file's size first and may move the file away (a rotated log): the text then starts a new
// file. False when the text could not be written.
bool AppendToSharedFile(const std::filesystem::path& path, std::string_view text,
                        const std::function<void(std::uintmax_t size)>& beforeAppend);

// An exclusive lock on a file that other processes see: held while the object lives, and released by
// the system when the process ends, however it ends, so no lock outlives its holder.
class FileLock {
public:
    virtual ~FileLock() = default;
    // Writes text as the file's whole content (who holds the lock), readable by others meanwhile.
    virtual bool Describe(std::string_view text) = 0;
};

// Takes the lock of path (the file made when missing) unless another holder has it: then null, and
// busy is set; null with busy unset when the file cannot be opened at all.
std::unique_ptr<FileLock> TryLockFile(const std::filesystem::path& path, bool& busy);

// An unattended run converts a day in buffers of tens of megabytes, one after the other: the memory
// freed is kept for the next instead of being given back and asked for again page by page. For a
// process that ends when its run does.
void KeepFreedMemoryForReuse();

// Opens path for reading in binary; null when it cannot be opened.
std::FILE* OpenForReading(const std::filesystem::path& path);

// Moves the position of file (whence as for fseek) over files of any size; the new position, or
// -1 on failure.
std::int64_t SeekFile(std::FILE* file, std::int64_t offset, int whence);

// Wide text (UTF-16 on Windows, UTF-32 elsewhere) as UTF-8.
std::string WideToUtf8(std::wstring_view text);

// A step of an archive member's path that this platform's file system would not take as a plain
// name (on Windows: device names, streams, drive letters, trailing dots or blanks).
bool IsReservedName(std::string_view step);

// The proxy a request of scheme ("http", "https") goes through, as libcurl takes it: proxy
// (empty: none) and the hosts that bypass it. None when the platform leaves it to libcurl, which
// reads the environment's http_proxy and no_proxy itself.
struct Proxy {
    std::string proxy, noProxy;
};
std::optional<Proxy> SystemProxy(std::string_view scheme);

// Removes a cached copy of url so the next request goes to the server. Transfers keep no cache of
// their own (every request carries Cache-Control: no-cache), so there is nothing to remove.
inline void DeleteUrlCacheEntry(const std::string& /*url*/) {}

}  // namespace platform
