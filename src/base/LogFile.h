#pragma once
// ledrovo.log beside the data folders: a scheduler keeps no output, so every unattended run appends
// its log lines and its message boxes there too, under a line with its start and its command.
// Runs may append at the same time; the file is rotated when it has grown to about 1 MB.
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "base/RunEvents.h"

namespace ledrovo {

inline constexpr std::uintmax_t kLogRotateBytes = 1024 * 1024;
inline constexpr int kLogFilesKept = 3;  // ledrovo.log.1 (the newest) to ledrovo.log.3

// ledrovo.log in the folder that holds the data folders.
std::string LogFilePath(const std::string& dataRoot);
// "--- <start time> ledrovo <command>\n": the line a run's lines follow.
std::string LogHeading(std::string_view startTime, std::string_view argText);

// The lines of a run, appended to a log file once final, as the console shows them.
class LogFile;
class FileLog : public IRunObserver {
public:
    explicit FileLog(LogFile& file) : m_file(file) {}
    void OnEvent(const RunEvent& event) override;

private:
    LogFile& m_file;
};

class LogFile {
public:
    explicit LogFile(std::string path, std::uintmax_t rotateAt = kLogRotateBytes)
        : m_path(std::move(path)), m_rotateAt(rotateAt) {}
    // Appends whole lines in one piece; a file that would grow past the limit becomes .1 first (.1
    // becomes .2 and so on, the oldest is dropped). False when they could not be written.
    bool Append(std::string_view lines);
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::uintmax_t m_rotateAt;
};

// Whatever is written to it goes to a console stream and, a whole line at a time, to a log file;
// each flush hands on the lines that are complete.
class TeeStream : public std::ostream {
public:
    TeeStream(std::ostream& console, LogFile& file);
    ~TeeStream() override;

private:
    class Buffer : public std::streambuf {
    public:
        Buffer(std::ostream& console, LogFile& file) : m_console(console), m_file(file) {}
        // The rest of a line that was never ended, too.
        void Close();

    protected:
        int overflow(int c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

    private:
        std::ostream& m_console;
        LogFile& m_file;
        std::string m_pending;
        bool m_failed = false;
    };
    Buffer m_buffer;
};

}  // namespace ledrovo
