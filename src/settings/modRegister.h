#pragma once
// The remembered settings: named text values of the run's settings store, read as the empty text
// when absent.
#include <string>

#include "base/RunState.h"
#include "platform/SettingsBackend.h"

namespace modRegister {

// 0 when the value was delivered, else non-zero (-1 for a type it does not read); out is then empty.
long QueryValueData(platform::ISettingsBackend& backend, const std::string& name, std::string& out);

// The value's text, or the empty text when absent or unreadable. Never fails toward the caller.
std::string ReadSettingValue(const ledrovo::RunState& run, const std::string& name);

// Stores the trimmed text. A value that cannot be stored shows the REGCNK box; the result says
// whether it was stored (callers may ignore it).
bool WriteSettingValue(const ledrovo::RunState& run, const std::string& name, const std::string& text);

}  // namespace modRegister
