#pragma once
// The remembered settings: named text values, read as the empty text when absent.
#include <cstdint>
#include <memory>
#include <string>

namespace modRegister {

// What a stored value is; the program itself only writes text.
struct StoredValue {
    enum class Type { Text, Number, Other };
    Type type = Type::Text;
    std::string text;
    std::uint32_t number = 0;
};

// Where the values live. This platform keeps them in a per-user file; a registry backend can
// take its place without touching callers.
class ISettingsBackend {
public:
    virtual ~ISettingsBackend() = default;
    // 0 and the value when delivered; a non-zero code otherwise (2: not found, 5: unreadable).
    virtual long Query(const std::string& name, StoredValue& out) = 0;
    // false when the value could not be stored.
    virtual bool Set(const std::string& name, const std::string& text) = 0;
};

// The backend used by ReadSettingValue/WriteSettingValue; the default one is the settings file.
ISettingsBackend& Backend();
void SetBackend(std::unique_ptr<ISettingsBackend> backend);

// 0 when the value was delivered, else non-zero (-1 for a type it does not read); out is then empty.
long QueryValueData(ISettingsBackend& backend, const std::string& name, std::string& out);

// The value's text, or the empty text when absent or unreadable. Never fails toward the caller.
std::string ReadSettingValue(const std::string& name);

// Stores the trimmed text. A value that cannot be stored shows the REGCNK box; the result says
// whether it was stored (callers may ignore it).
bool WriteSettingValue(const std::string& name, const std::string& text);

std::string Trim(const std::string& s);

}  // namespace modRegister
