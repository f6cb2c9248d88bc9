// Writes what the platform layer says about the running program into the file named on the
// command line, in UTF-8: the program folder on the first line.
#include <windows.h>
// Needs windows.h before it.
#include <shellapi.h>

#include <fstream>

#include "platform/System.h"

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 2) return 2;
    std::ofstream out(std::filesystem::path(argv[1]), std::ios::binary);
    out << platform::ProgramFolder() << "\n";
    LocalFree(argv);
    return out ? 0 : 1;
}
