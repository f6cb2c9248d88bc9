#include "base/Json.h"

#include "base/Numbers.h"

namespace ledrovo {
namespace {
// Ends the parse at the first level too deep, before the rest of the input is read.
struct TooDeep {};
}  // namespace

Result<nlohmann::json> ParseJson(std::string_view text, int maxDepth) {
    using nlohmann::json;
    // depth counts the arrays and objects around the one that starts.
    const json::parser_callback_t limit = [maxDepth](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= maxDepth)
            throw TooDeep{};
        return true;
    };
    try {
        json value = json::parse(text.begin(), text.end(), limit, false);
        if (value.is_discarded()) return Fail("not JSON");
        return value;
    } catch (const TooDeep&) {
        return Fail("nested deeper than " + FormatInt(maxDepth) + " levels");
    }
}

}  // namespace ledrovo
