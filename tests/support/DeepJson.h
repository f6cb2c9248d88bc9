#pragma once
// JSON nested far deeper than any real reply, made at run time: depth arrays around inner.
#include <cstddef>
#include <string>

namespace testsupport {

// 100,000 levels: deeper than the stack of a normal build takes when code recurses over them.
inline constexpr std::size_t kHostileDepth = 100000;

inline std::string NestedArrays(std::size_t depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

}  // namespace testsupport
