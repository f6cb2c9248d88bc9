/*
 * Stores named text values in one name=value text file that is read in full for each query and
 * rewritten in full for each change. Load parses the file into lines and keeps every line,
 * including those without a value. Query returns the value of the first line whose name matches,
 * ignoring case. Set replaces or appends that line, then writes the whole file to a temporary file
 * and renames it over the original.
 */
#include "settings/SettingsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace modRegister {
namespace fs = std::filesystem;

namespace {
// The lengths must be equal and each byte is compared through tolower, so "Retry" equals "RETRY".
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct Line {
    std::string name;  // empty for lines that hold no value (kept as they are)
    std::string raw;
};

enum class LoadResult { Ok, Missing, Unreadable };

LoadResult Load(const fs::path& file, std::vector<Line>& lines) {
    std::error_code ec;
    // A failing exists check counts as unreadable rather than missing, so Set will not overwrite
    // the file.
    if (!fs::exists(file, ec)) return ec ? LoadResult::Unreadable : LoadResult::Missing;
    std::ifstream in(file, std::ios::binary);
    if (!in) return LoadResult::Unreadable;
    std::string raw;
    while (std::getline(in, raw)) {
        // CRLF files read the same as LF files.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        Line l;
        l.raw = raw;
        auto eq = raw.find('=');
        // The name keeps any blanks before the '=', so "a =1" has the name "a " and never matches
        // "a".
        if (eq != std::string::npos) l.name = raw.substr(0, eq);
        lines.push_back(std::move(l));
    }
    if (in.bad()) return LoadResult::Unreadable;
    return LoadResult::Ok;
}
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
    // Returns 2 for a missing file or name, 5 for an unreadable file and 0 when found.
    case LoadResult::Missing: return 2;
    case LoadResult::Unreadable: return 5;
    case LoadResult::Ok: break;
    }
    for (const auto& l : lines) {
        if (!l.name.empty() && SameName(l.name, name)) {
            out.type = StoredValue::Type::Text;
            // The value is everything after the first '=', so any later '=' stays in it.
            out.text = l.raw.substr(l.name.size() + 1);
            return 0;
        }
    }
    return 2;
}

bool SettingsFile::Set(const std::string& name, const std::string& text) {
    // A line break would split the line, and an '=' in the name would move where the value starts.
    if (name.empty() || name.find_first_of("=\r\n") != std::string::npos) return false;
    if (text.find_first_of("\r\n") != std::string::npos) return false;
    std::vector<Line> lines;
    // A file we cannot read must not be replaced by one that lacks its other values.
    if (Load(m_file, lines) == LoadResult::Unreadable) return false;
    bool replaced = false;
    for (auto& l : lines) {
        if (!l.name.empty() && SameName(l.name, name)) {
            // The first match takes the new value in place. Any later match is marked so that the
            // write leaves it out.
            if (!replaced) {
                l.raw = l.name + "=" + text;
                replaced = true;
            } else {
                l.raw.clear();
                l.name = "\x01";  // a duplicate left by a hand edit: dropped below
            }
        }
    }
    if (!replaced) lines.push_back({name, name + "=" + text});

    std::error_code ec;
    fs::create_directories(m_file.parent_path(), ec);
    if (ec) return false;
    const fs::path tmp = m_file.string() + ".tmp";
    {
        std::ostringstream body;
        for (const auto& l : lines)
            if (l.name != "\x01") body << l.raw << '\n';
        const std::string data = body.str();
        // Mode 0600 lets only the owner read and write the file.
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::write(fd, data.data() + done, data.size() - done);
            // write may store fewer bytes than asked, so the loop goes on from where it stopped.
            if (n <= 0) {
                ::close(fd);
                fs::remove(tmp, ec);
                return false;
            }
            done += static_cast<size_t>(n);
        }
        if (::fsync(fd) != 0 || ::close(fd) != 0) {
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, m_file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace modRegister
