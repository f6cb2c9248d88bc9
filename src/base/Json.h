#pragma once
// JSON from outside the program (the exchanges' replies, the files kept from them, requests on the
// stand-in's socket), read with a limit on nesting: code that walks a value, copies it or writes it
// back as text recurses once per level, so input nested thousands of levels deep would exhaust the
// stack. The limit is checked while parsing, before any such value exists.
#include <nlohmann/json.hpp>
#include <string_view>

#include "base/Result.h"

namespace ledrovo {

// Arrays and objects inside one another; the exchanges' replies nest three or four.
inline constexpr int kMaxJsonDepth = 32;

// text as one JSON value; fails when it is no JSON or nests deeper than maxDepth.
Result<nlohmann::json> ParseJson(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace ledrovo
