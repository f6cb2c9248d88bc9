/*
 * Gives each test a folder of its own that a TempDir cannot share, since copying is deleted, and
 * builds paths below it with operator/; ReadFile and WriteFile move a whole file's contents as one
 * string.
 */
#pragma once
// A fresh folder for one test, removed afterwards.
#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& data);

}  // namespace testsupport
