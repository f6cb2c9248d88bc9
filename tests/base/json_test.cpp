// JSON from outside the program: read up to the nesting limit, refused with a reason beyond it.
#include "base/Json.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/DeepJson.h"

using namespace ledrovo;
using testsupport::NestedArrays;

namespace {

// Builds `depth` objects, each holding the next under key "a", with 1 innermost: depth 2 gives
// {"a":{"a":1}}, and depth 0 gives just "1".
std::string NestedObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(static_cast<size_t>(depth), '}');
}

struct JsonCase {
    const char* name;
    std::string text;
    bool parses;
};

class ParseJsonTest : public ::testing::TestWithParam<JsonCase> {};

}  // namespace

// A refusal must carry a reason. An accepted text must equal what nlohmann::json reads from it, so
// the depth limit changes only what is accepted, never the value read.
TEST_P(ParseJsonTest, ReadsOrRefusesWithAReason) {
    const auto& c = GetParam();
    const auto value = ParseJson(c.text);
    ASSERT_EQ(value.ok(), c.parses) << (value ? "" : value.error());
    if (value)
        EXPECT_EQ(*value, nlohmann::json::parse(c.text));
    else
        EXPECT_FALSE(value.error().empty());
}

// The limit and one past it, for arrays and for objects alike, show that both kinds of nesting
// count the same. An HTML page and a text cut short are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseJsonTest,
    ::testing::Values(JsonCase{"reply", "{\"CM\":[{\"tradingDate\":\"26-Jan-2024\",\"Sr_no\":1}],\"FO\":[]}", true},
                      JsonCase{"arraysAtTheLimit", NestedArrays(kMaxJsonDepth), true},
                      JsonCase{"arraysOneLevelTooDeep", NestedArrays(kMaxJsonDepth + 1), false},
                      JsonCase{"objectsAtTheLimit", NestedObjects(kMaxJsonDepth), true},
                      JsonCase{"objectsOneLevelTooDeep", NestedObjects(kMaxJsonDepth + 1), false},
                      JsonCase{"farTooDeep", NestedArrays(testsupport::kHostileDepth), false},
                      JsonCase{"page", "<html><body>Access Denied</body></html>", false},
                      JsonCase{"cutShort", "{\"CM\":[{\"tradingDate\":\"26-Jan-2024\"}", false}),
    ledrovo::test::ByName());
