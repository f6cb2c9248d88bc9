/*
 * Writes run log lines to a shared log file that is rotated by size, and tees console output into
 * it. FileLog passes on only final event lines. TeeStream's buffer collects text until a flush,
 * then sends whole lines to the console and to LogFile::Append.
 */
#include "base/LogFile.h"

#include <filesystem>

#include "base/Paths.h"
#include "base/RunLogLines.h"
#include "platform/System.h"

namespace ledrovo {

void FileLog::OnEvent(const RunEvent& event) {
    const auto line = LogLineOf(event);
    if (line && line->final) m_file.Append(line->text + "\n");
}
namespace fs = std::filesystem;

namespace {
fs::path Numbered(const fs::path& file, int n) {
    fs::path p = file;
    // The number is appended to the whole name, so ledrovo.log with 2 becomes ledrovo.log.2.
    return p += "." + std::to_string(n);
}

// ledrovo.log.2 → .3, .1 → .2, ledrovo.log → .1; the oldest goes.
void Rotate(const fs::path& file) {
    std::error_code ec;
    fs::remove(Numbered(file, kLogFilesKept), ec);
    // Renaming runs from the oldest kept number down, so no file is renamed onto one that has not
    // yet moved; each error is left in ec and the steps go on.
    for (int n = kLogFilesKept - 1; n >= 1; --n)
        if (fs::exists(Numbered(file, n), ec)) platform::RenameOver(Numbered(file, n), Numbered(file, n + 1), ec);
    platform::RenameOver(file, Numbered(file, 1), ec);
}
}  // namespace

std::string LogFilePath(const std::string& dataRoot) {
    return TextOf(PathOf(dataRoot) / "ledrovo.log");
}

std::string LogHeading(std::string_view startTime, std::string_view argText) {
    return "--- " + std::string(startTime) + " ledrovo " + std::string(argText) + "\n";
}

bool LogFile::Append(std::string_view lines) {
    const fs::path file = PathOf(m_path);
    return platform::AppendToSharedFile(file, lines, [&](std::uintmax_t size) {
        // An empty file is never rotated, so a single oversized write still lands. With the 1 MB
        // limit, a 1,048,000-byte file taking 1,000 more bytes is rotated first.
        if (size > 0 && size + lines.size() > m_rotateAt) Rotate(file);
    });
}

TeeStream::TeeStream(std::ostream& console, LogFile& file) : std::ostream(nullptr), m_buffer(console, file) {
    // The buffer member is built after the ostream base, so it is attached here rather than in the
    // base constructor.
    rdbuf(&m_buffer);
}

TeeStream::~TeeStream() {
    m_buffer.Close();
}

int TeeStream::Buffer::overflow(int c) {
    if (c != traits_type::eof()) m_pending += static_cast<char>(c);
    return traits_type::not_eof(c);
}

std::streamsize TeeStream::Buffer::xsputn(const char* s, std::streamsize n) {
    m_pending.append(s, static_cast<size_t>(n));
    return n;
}

int TeeStream::Buffer::sync() {
    // Only text up to the last newline is passed on: pending "a\nb" writes "a\n" and keeps "b" for
    // a later flush.
    const size_t end = m_pending.rfind('\n');
    if (end == std::string::npos) return 0;
    const std::string lines = m_pending.substr(0, end + 1);
    m_pending.erase(0, end + 1);
    // The console goes on whatever becomes of the file (a windowed program may have no console).
    m_console << lines;
    // m_failed limits the warning to the first failed append; later failures are silent.
    if (!m_file.Append(lines) && !m_failed) {
        m_failed = true;
        m_console << "The log file " << m_file.Path() << " could not be written\n";
    }
    m_console.flush();
    return 0;
}

void TeeStream::Buffer::Close() {
    if (!m_pending.empty() && m_pending.back() != '\n') m_pending += '\n';
    sync();
}

}  // namespace ledrovo
