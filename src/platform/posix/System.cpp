// Program folder, today and file replacement on this platform.
#include "platform/System.h"

#include <ctime>

namespace platform {
namespace fs = std::filesystem;

std::string ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path().string() : exe.parent_path().string();
}

std::chrono::sys_days LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    using namespace std::chrono;
    return sys_days{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                    day{static_cast<unsigned>(local.tm_mday)}};
}

bool RenameOver(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::rename(from, to, ec);
    return !ec;
}

std::FILE* CreateNewFile(const fs::path& path) {
    return std::fopen(path.c_str(), "wbx");
}

bool IsReservedName(std::string_view) {
    return false;
}

}  // namespace platform
