#pragma once
// The settings as values of one registry key of the current user.
#include <memory>
#include <string>

#include "platform/SettingsBackend.h"

namespace platform::windows {

// The key below HKEY_CURRENT_USER that UserSettings() uses.
inline constexpr const char* kSettingsKey = "Software\\Ledrovo";

// REG_SZ values of keyPath below HKEY_CURRENT_USER; the key is created on the first write.
std::unique_ptr<ISettingsBackend> RegistrySettings(std::string keyPath);

}  // namespace platform::windows
