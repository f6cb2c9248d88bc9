#include "platform/posix/SettingsFile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {
namespace fs = std::filesystem;

namespace {
// Names are matched as registry value names are: without regard to letter case.
bool SameName(const std::string& a, const std::string& b) {
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

struct Line {
    std::string name;  // empty for lines that hold no value (kept as they are)
    std::string raw;
    // What ended the line in the file: "\n" or "\r\n" (one CR belongs to the ending, any other to
    // the value), "\r" or "" on a last line without LF. A write puts it back as it was.
    std::string ending;
    bool dropped = false;
};

std::vector<Line> Parse(std::istream& in) {
    std::vector<Line> lines;
    std::string raw;
    while (std::getline(in, raw)) {
        Line l;
        if (!in.eof()) l.ending = "\n";
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
            l.ending.insert(0, 1, '\r');
        }
        l.raw = raw;
        auto eq = raw.find('=');
        if (eq != std::string::npos) l.name = raw.substr(0, eq);
        lines.push_back(std::move(l));
    }
    return lines;
}

// A line of the file: "name=value".
std::string Entry(const std::string& name, const std::string& text) {
    std::string line;
    line.reserve(name.size() + 1 + text.size());
    line.append(name).append(1, '=').append(text);
    return line;
}

enum class LoadResult { Ok, Missing, Unreadable };

LoadResult Load(const fs::path& file, std::vector<Line>& lines) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return ec ? LoadResult::Unreadable : LoadResult::Missing;
    std::ifstream in(file, std::ios::binary);
    if (!in) return LoadResult::Unreadable;
    lines = Parse(in);
    if (in.bad()) return LoadResult::Unreadable;
    return LoadResult::Ok;
}

// The whole content of an open file, from its start; false on a read error.
bool ReadAll(int fd, std::string& data) {
    char buf[8192];
    off_t at = 0;
    while (true) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        data.append(buf, static_cast<size_t>(n));
        at += n;
    }
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Holds the settings file open and exclusively locked until destroyed. Writers replace the file
// by a rename, so a lock won on a file that was replaced meanwhile is given up and taken again
// on the current one.
class WriteLock {
public:
    explicit WriteLock(const fs::path& file) {
        while (true) {
            // O_CREAT: there must be a file to lock; an empty one reads as a missing one.
            m_fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
            if (m_fd < 0) return;
            int rc;
            do rc = ::flock(m_fd, LOCK_EX);
            while (rc != 0 && errno == EINTR);
            struct stat locked = {};
            struct stat current = {};
            if (rc != 0 || ::fstat(m_fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
                Release();
                return;
            }
            if (::stat(file.c_str(), &current) == 0 && current.st_dev == locked.st_dev &&
                current.st_ino == locked.st_ino)
                return;
            Release();
        }
    }
    ~WriteLock() { Release(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

private:
    void Release() {
        if (m_fd >= 0) ::close(m_fd);  // closing the last descriptor drops the lock
        m_fd = -1;
    }
    int m_fd = -1;
};
}  // namespace

SettingsFile::SettingsFile(fs::path file) : m_file(std::move(file)) {}

fs::path SettingsFile::DefaultPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home ? home : ".") / ".config";
    }
    return base / "ledrovo" / "settings.ini";
}

long SettingsFile::Query(const std::string& name, StoredValue& out) {
    std::vector<Line> lines;
    switch (Load(m_file, lines)) {
        case LoadResult::Missing:
            return 2;
        case LoadResult::Unreadable:
            return 5;
        case LoadResult::Ok:
            break;
    }
    for (const auto& l : lines) {
        if (!l.name.empty() && SameName(l.name, name)) {
            out.type = StoredValue::Type::Text;
            out.text = l.raw.substr(l.name.size() + 1);
            return 0;
        }
    }
    return 2;
}

bool SettingsFile::Set(const std::string& name, const std::string& text) {
    if (name.empty() || name.find_first_of("=\r\n") != std::string::npos) return false;
    if (text.find_first_of("\r\n") != std::string::npos) return false;
    std::error_code ec;
    fs::create_directories(m_file.parent_path(), ec);
    if (ec) return false;

    // Another process (a scheduled run beside the open window) may write at the same moment:
    // the file is read, changed and replaced under one lock, so its values are never dropped.
    const WriteLock lock(m_file);
    if (!lock.Held()) return false;
    std::string content;
    // A file we cannot read must not be replaced by one that lacks its other values.
    if (!ReadAll(lock.Fd(), content)) return false;
    std::istringstream in(content);
    std::vector<Line> lines = Parse(in);

    bool replaced = false;
    for (auto& l : lines) {
        if (!l.name.empty() && SameName(l.name, name)) {
            if (!replaced) {
                l.raw = Entry(l.name, text);
                replaced = true;
            } else {
                l.dropped = true;  // a duplicate left by a hand edit
            }
        }
    }
    // A new line ends as the file's last line does, CR LF or LF.
    if (!replaced)
        lines.push_back({name, Entry(name, text), !lines.empty() && lines.back().ending == "\r\n" ? "\r\n" : "\n"});
    // Every line as it was read, line end included, but the one written: another write must not
    // change what a line reads as.
    std::string body;
    for (const auto& l : lines) {
        if (l.dropped) continue;
        if (!body.empty() && body.back() != '\n') body += '\n';  // a last line without LF, now followed
        body.append(l.raw).append(l.ending);
    }

    // A name of its own for every writer: a fixed one would be shared by two processes.
    std::string tmp = m_file.string() + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, body) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(tmp.c_str(), m_file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::unique_ptr<ISettingsBackend> UserSettings() {
    return std::make_unique<SettingsFile>(SettingsFile::DefaultPath());
}

}  // namespace platform
