#include "settings/modRegister.h"

#include "app/Prompts.h"
#include "settings/SettingsFile.h"

namespace modRegister {
namespace {
std::unique_ptr<ISettingsBackend> g_backend;
}

ISettingsBackend& Backend() {
    if (!g_backend) g_backend = std::make_unique<SettingsFile>(SettingsFile::DefaultPath());
    return *g_backend;
}

void SetBackend(std::unique_ptr<ISettingsBackend> backend) { g_backend = std::move(backend); }

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

long QueryValueData(ISettingsBackend& backend, const std::string& name, std::string& out) {
    out.clear();
    StoredValue v;
    const long rc = backend.Query(name, v);
    if (rc != 0) return rc;
    switch (v.type) {
    case StoredValue::Type::Text: {
        // A stored terminating zero and anything behind it are dropped.
        const auto zero = v.text.find('\0');
        out = zero == std::string::npos ? v.text : v.text.substr(0, zero);
        return 0;
    }
    case StoredValue::Type::Number: out = std::to_string(v.number); return 0;
    case StoredValue::Type::Other: return -1;
    }
    return -1;
}

std::string ReadSettingValue(const std::string& name) {
    try {
        std::string value;
        if (QueryValueData(Backend(), name, value) != 0) return {};
        return value;
    } catch (...) {
        ledrovo::ShowErrorTrap("REGGRKV");
        return {};
    }
}

bool WriteSettingValue(const std::string& name, const std::string& text) {
    bool stored = false;
    try {
        stored = Backend().Set(name, Trim(text));
    } catch (...) {
        stored = false;
    }
    // On this platform the store is the user's own file: a refused write is a fault, never silent.
    if (!stored) ledrovo::ShowErrorTrap("REGCNK");
    return stored;
}

}  // namespace modRegister
