#pragma once
// Settings kept in a text file: one "name=value" a line, names matched without regard to letter
// case, rewritten whole through a temporary file of its own and a rename at every write; every line
// but the one written is kept byte for byte, its line end included. A write holds an advisory lock
// on the file from reading it to replacing it, so processes that write at the same time keep each
// other's values; reads need no lock, as the file is only ever replaced.
#include <filesystem>
#include <string>

#include "platform/SettingsBackend.h"

namespace platform {

class SettingsFile : public ISettingsBackend {
public:
    explicit SettingsFile(std::filesystem::path file);
    long Query(const std::string& name, StoredValue& out) override;
    bool Set(const std::string& name, const std::string& text) override;
    const std::filesystem::path& Path() const { return m_file; }

    // $XDG_CONFIG_HOME/ledrovo/settings.ini, or ~/.config/ledrovo/settings.ini.
    static std::filesystem::path DefaultPath();

private:
    std::filesystem::path m_file;
};

}  // namespace platform
