#pragma once
// Names of table rows in parameterised tests, so a failure says which row failed.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace ledrovo::test {

// The letters and digits of text, every other run of characters as one '_', followed by the
// row number (which keeps names of similar rows apart); "empty_<row>" for an empty text.
inline std::string CaseName(std::string_view text, std::size_t row) {
    std::string name;
    for (unsigned char c : text) {
        if (std::isalnum(c)) name += static_cast<char>(c);
        else if (!name.empty() && name.back() != '_') name += '_';
    }
    if (name.empty()) name = "empty";
    if (name.back() != '_') name += '_';
    return name + std::to_string(row);
}

// For tables whose rows carry a `name`, taken as it stands.
struct ByName {
    template <class P>
    std::string operator()(const testing::TestParamInfo<P>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace ledrovo::test
