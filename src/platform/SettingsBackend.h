#pragma once
// Where the remembered settings live: named values, read as the empty text when absent.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// What a stored value is; the program itself only writes text.
struct StoredValue {
    enum class Type { Text, Number, Other };
    Type type = Type::Text;
    std::string text;
    std::uint32_t number = 0;
};

class ISettingsBackend {
public:
    virtual ~ISettingsBackend() = default;
    // 0 and the value when delivered; a non-zero code otherwise (2: not found, 5: unreadable).
    virtual long Query(const std::string& name, StoredValue& out) = 0;
    // false when the value could not be stored.
    virtual bool Set(const std::string& name, const std::string& text) = 0;
};

// This platform's store of the current user.
std::unique_ptr<ISettingsBackend> UserSettings();

}  // namespace platform
