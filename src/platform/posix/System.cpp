// Program folder, today and file replacement on this platform.
#include "platform/System.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace platform {
namespace fs = std::filesystem;

// Reads the /proc/self/exe link, which names the running executable, and returns the folder that
// holds it; if the link cannot be read, the current working directory is used instead.
std::string ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path().string() : exe.parent_path().string();
}

// XDG_DATA_HOME counts only when it is set and not empty; if HOME is also unset, the result is the
// relative path ./.local/share/ledrovo, which resolves against the working directory.
std::string UserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return (fs::path(xdg) / "ledrovo").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home ? home : ".") / ".local" / "share" / "ledrovo").string();
}

// The date is built from local calendar fields, so the sys_days value holds the local date rather
// than the UTC one; near midnight the two can differ by a day.
std::chrono::sys_days LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    using namespace std::chrono;
    return sys_days{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                    day{static_cast<unsigned>(local.tm_mday)}};
}

// Local wall-clock fields put on the sys_seconds scale: the result is local time labelled as
// system time, so comparing it with system_clock::now() is off by the zone's UTC offset.
std::chrono::sys_seconds LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    using namespace std::chrono;
    const sys_days day{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    return day + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

std::string LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The format yields 19 characters plus the terminator, which fits the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// On this platform std::filesystem::rename replaces an existing target in one step, so readers see
// either the old file or the new one.
bool RenameOver(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::rename(from, to, ec);
    return !ec;
}

// The "x" mode makes fopen fail when the file already exists, so of two callers creating the same
// path only one gets a stream.
std::FILE* CreateNewFile(const fs::path& path) {
    return std::fopen(path.c_str(), "wbx");
}

namespace {
// Device and inode together identify a file; a path that now names another file fails this test
// even if its name is unchanged.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// write may store fewer bytes than asked, so the loop resumes from where it stopped; EINTR is
// retried, and any other error or a zero-byte write gives false.
bool WriteWhole(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// O_APPEND puts every write at the current end of the file, and O_CLOEXEC keeps the descriptor out
// of spawned programs.
int OpenForAppending(const fs::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}
}  // namespace

bool AppendToSharedFile(const fs::path& path, std::string_view text,
                        const std::function<void(std::uintmax_t)>& beforeAppend) {
    // The lock is the file's own; a writer that won it on a file another one has just moved away
    // lets go and takes the current one.
    int fd = -1;
    struct stat locked = {};
    for (;;) {
        fd = OpenForAppending(path);
        if (fd < 0) return false;
        int rc;
        do rc = ::flock(fd, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        struct stat current = {};
        if (rc != 0 || ::fstat(fd, &locked) != 0) {
            ::close(fd);
            return false;
        }
        if (::stat(path.c_str(), &current) == 0 && SameFile(current, locked)) break;
        ::close(fd);
    }
    // The callback gets the file's size at the moment the lock was won; the check after it handles
    // a callback that moved the file away.
    beforeAppend(static_cast<std::uintmax_t>(locked.st_size));
    struct stat current = {};
    bool ok;
    if (::stat(path.c_str(), &current) == 0 && SameFile(current, locked)) {
        ok = WriteWhole(fd, text);
    } else {
        // Moved away: the text starts the new file.
        const int fresh = OpenForAppending(path);
        ok = fresh >= 0 && WriteWhole(fresh, text);
        if (fresh >= 0) ::close(fresh);
    }
    ::close(fd);  // and with it the lock
    return ok;
}

namespace {
// Holds an exclusive flock for as long as the object lives; Describe truncates the locked file,
// rewinds and writes text, so the file holds only the latest description.
class FlockLock : public FileLock {
public:
    explicit FlockLock(int fd) : m_fd(fd) {}
    ~FlockLock() override { ::close(m_fd); }  // and with it the lock
    bool Describe(std::string_view text) override {
        return ::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0 && WriteWhole(m_fd, text);
    }

private:
    int m_fd;
};
}  // namespace

// The lock is tried without waiting. busy is true only when another holder has it (EWOULDBLOCK);
// any other failure returns null with busy false. The file is created if absent and is never
// removed here.
std::unique_ptr<FileLock> TryLockFile(const fs::path& path, bool& busy) {
    busy = false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        busy = errno == EWOULDBLOCK;
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FlockLock>(fd);
}

long CurrentProcessId() {
    return static_cast<long>(::getpid());
}

bool IsReservedName(std::string_view) {
    return false;
}

std::optional<Proxy> SystemProxy(std::string_view) {
    return std::nullopt;
}

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // Blocks up to 32 MB (the most glibc allows) come from the heap, which grows in steps of 128 MB of
    // address space and is not given back; the heap is asked for large pages, so that a block first
    // written costs a page fault per 2 MB instead of one per 4 KB.
    constexpr std::size_t kStep = std::size_t{128} << 20, kLargePage = std::size_t{2} << 20;
    // With these settings, blocks up to 32 MB come from the heap; free space at the top is kept
    // until it exceeds 2 × 128 = 256 MB; each growth adds 128 MB of padding.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kStep));
    mallopt(M_TOP_PAD, static_cast<int>(kStep));
    void* block = std::malloc(kLargePage);
    if (!block) return;
    // Rounds the block's address up to a 2 MB boundary, and the heap end down to one; e.g.
    // 0x1234010 becomes 0x1400000. Advice goes only to whole large pages between the two.
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kLargePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(block);
#endif
}

std::FILE* OpenForReading(const fs::path& path) {
    return std::fopen(path.c_str(), "rb");
}

// fseeko and ftello use off_t, so offsets beyond 2 GB work; the new position is returned, or -1 if
// the seek fails.
std::int64_t SeekFile(std::FILE* file, std::int64_t offset, int whence) {
    if (fseeko(file, static_cast<off_t>(offset), whence) != 0) return -1;
    return static_cast<std::int64_t>(ftello(file));
}

// Each wchar_t is encoded as one code point in UTF-8 of one to four bytes; e.g. U+00E9 gives 0xC3
// 0xA9 and U+20AC gives 0xE2 0x82 0xAC.
std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    for (const wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace platform
