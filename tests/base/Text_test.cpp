// Splitting a line into its fields: the same fields wherever the separators fall, also across the
// pieces the processor compares at once.
#include "base/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ledrovo;

namespace {
std::vector<std::string_view> ByteByByte(std::string_view text, char sep) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == sep) {
            fields.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return fields;
}
}  // namespace

TEST(SplitView, GivesEveryFieldWhereverTheSeparatorsFall) {
    std::vector<std::string_view> fields;
    for (const std::string& line : {std::string(), std::string(","), std::string(",,,"), std::string("A"),
                                    std::string("2026-08-28,CM,NSE,STK,2885,INE002A01018,RELIANCE,EQ,,,,1411.00,"),
                                    std::string(15, ',') + "x", std::string(16, ','), std::string(17, 'y') + ",z"}) {
        SplitView(line, ',', fields);
        EXPECT_EQ(fields, ByteByByte(line, ',')) << line;
    }
    // A separator at each place of a line of 40 bytes, and two apart, and fields of each length.
    for (size_t at = 0; at < 40; ++at) {
        std::string line(40, 'a');
        line[at] = ',';
        if (at + 2 < line.size()) line[at + 2] = ',';
        SplitView(line, ',', fields);
        EXPECT_EQ(fields, ByteByByte(line, ',')) << at;
        SplitView(line, 'a', fields);
        EXPECT_EQ(fields, ByteByByte(line, 'a')) << at;
    }
}
