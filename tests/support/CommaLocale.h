#pragma once
// A locale that writes "0,5" for one half, as a window toolkit may set one from the environment.
#include <locale>
#include <optional>
#include <stdexcept>

namespace testsupport {

// The first installed locale whose decimal point is a comma; none when the machine has none
// (scripts/deps generates de_DE.UTF-8).
inline std::optional<std::locale> CommaDecimalLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8",
                             "nl_NL.UTF-8", "pt_BR.UTF-8", "ru_RU.UTF-8"}) {
        try {
            std::locale l(name);
            if (std::use_facet<std::numpunct<char>>(l).decimal_point() == ',') return l;
        } catch (const std::runtime_error&) {
        }
    }
    return std::nullopt;
}

// Makes a locale the global one of C++ and of C (setlocale) for its lifetime.
class GlobalLocale {
public:
    explicit GlobalLocale(const std::locale& l) : m_old(std::locale::global(l)) {}
    ~GlobalLocale() { std::locale::global(m_old); }
    GlobalLocale(const GlobalLocale&) = delete;
    GlobalLocale& operator=(const GlobalLocale&) = delete;

private:
    std::locale m_old;
};

}  // namespace testsupport
