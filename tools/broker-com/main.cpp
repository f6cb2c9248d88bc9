// Broker.exe: the stand-in charting server for Windows, a COM local server of Broker.Application.
//   Broker.exe /RegServer     registers the class for this user (and the machine under wine)
//   Broker.exe /UnregServer   removes the registration
//   Broker.exe -Embedding     started by COM: serves until the last client lets go
//   Broker.exe                started by a user: serves until it is ended
#include <windows.h>
// Needs windows.h before it.
#include <shellapi.h>

#include "ComServer.h"

namespace {
bool Is(const wchar_t* arg, const wchar_t* name) {
    return (arg[0] == L'/' || arg[0] == L'-') && _wcsicmp(arg + 1, name) == 0;
}
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    bool embedding = false;
    int code = -1;
    for (int i = 1; argv && i < argc && code < 0; ++i) {
        if (Is(argv[i], L"RegServer")) {
            code = brokercom::Register() ? 0 : 1;
        } else if (Is(argv[i], L"UnregServer")) {
            code = brokercom::Unregister() ? 0 : 1;
        } else if (Is(argv[i], L"Embedding") || Is(argv[i], L"Automation")) {
            embedding = true;
        } else {
            code = 2;  // unknown argument
        }
    }
    LocalFree(argv);
    return code >= 0 ? code : brokercom::Serve(embedding);
}
