/*
 * Helpers for the converter tests. They find input under the build-given real-data directory or
 * the source tree's fixtures. They split converted text into records while checking every line
 * ends in CR LF, and key records by their first field. They supply a stream buffer that fails
 * every write and check that no partial file is left in a directory.
 */
#pragma once
// Helpers shared by the converter tests.
#include <filesystem>
#include <map>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace converttest {

// LEDROVO_REALDATA_DIR and LEDROVO_SOURCE_DIR must be defined wherever this header is included, or
// these inline bodies do not compile.
inline std::filesystem::path RealData(const std::string& relative) {
    return std::filesystem::path(LEDROVO_REALDATA_DIR) / relative;
}

inline std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(LEDROVO_SOURCE_DIR) / "tests/data/convert" / name;
}

// Output lines, each checked to end in CR LF.
inline std::vector<std::string> Records(const std::string& text, bool* allCrLf = nullptr) {
    std::vector<std::string> out;
    bool crlf = true;
    size_t start = 0;
    // "a\r\nb" gives {"a","b"} with allCrLf false, since the last record has no newline. A line
    // "x\n" without CR stays "x" and also clears the flag. Empty text gives no records and leaves
    // it true.
    while (start < text.size()) {
        auto nl = text.find('\n', start);
        if (nl == std::string::npos) {
            crlf = false;
            out.push_back(text.substr(start));
            break;
        }
        std::string line = text.substr(start, nl - start);
        if (line.empty() || line.back() != '\r')
            crlf = false;
        else
            line.pop_back();
        out.push_back(line);
        start = nl + 1;
    }
    if (allCrLf) *allCrLf = crlf;
    return out;
}

// Lines keyed by their first field.
inline std::map<std::string, std::string> ByFirstField(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> out;
    // emplace keeps the first line for a repeated key. A line without a comma is keyed by the
    // whole line, since find gives npos.
    for (const auto& l : lines) out.emplace(l.substr(0, l.find(',')), l);
    return out;
}

// A device that refuses every write.
class FailingBuf : public std::streambuf {
protected:
    // Writing nothing and returning eof makes a stream over this buffer fail on its first write.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// No "*.part" file left in dir.
inline bool NoPartialFiles(const std::filesystem::path& dir) {
    // The search is recursive, so a ".part" file at any depth counts.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.path().extension() == ".part") return false;
    return true;
}

}  // namespace converttest
