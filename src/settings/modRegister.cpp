#include "settings/modRegister.h"

#include "base/Prompts.h"
#include "base/Text.h"

namespace modRegister {
using platform::StoredValue;

long QueryValueData(platform::ISettingsBackend& backend, const std::string& name, std::string& out) {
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
        case StoredValue::Type::Number:
            out = std::to_string(v.number);
            return 0;
        case StoredValue::Type::Other:
            return -1;
    }
    return -1;
}

std::string ReadSettingValue(const ledrovo::RunState& run, const std::string& name) {
    try {
        std::string value;
        if (QueryValueData(*run.services.settings, name, value) != 0) return {};
        return value;
    } catch (...) {
        ledrovo::ShowErrorTrap(run.Prompts(), "REGGRKV");
        return {};
    }
}

bool WriteSettingValue(const ledrovo::RunState& run, const std::string& name, const std::string& text) {
    bool stored = false;
    try {
        stored = run.services.settings->Set(name, ledrovo::Trim(text));
    } catch (...) {
        stored = false;
    }
    // The store is the user's own (file or per-user key): a refused write is a fault, never silent.
    if (!stored) ledrovo::ShowErrorTrap(run.Prompts(), "REGCNK");
    return stored;
}

}  // namespace modRegister
