#pragma once
// The stand-in charting server as a COM local server: its class, its registration and its run.
#include <guiddef.h>

namespace brokercom {

// Broker.Application
extern const CLSID kClassId;
inline constexpr const wchar_t* kClassIdText = L"{BCB4C924-8AE8-40A0-8EB8-359A7E9867E6}";
inline constexpr const wchar_t* kProgId = L"Broker.Application";

// Writes the class under HKEY_CURRENT_USER\Software\Classes, and under HKEY_LOCAL_MACHINE as well
// where per-user classes are not read (wine). false when a key could not be written.
bool Register();
// Removes what Register wrote; true when nothing of it is left.
bool Unregister();

// Serves the class until ended. Started by COM (embedding), it leaves a short while after the
// last client let go; started by a user, it stays until it is ended.
int Serve(bool embedding);

}  // namespace brokercom
