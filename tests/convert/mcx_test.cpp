/*
 * Checks GetBhavCopyLink on saved HTML pages. It returns the first ../BhavCopyDatewiseFiles/ link
 * to a .csv file as an absolute address, or an empty string when no link qualifies, and deletes
 * the page file in both cases. A page that cannot be opened gives an error instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "convert/McxLink.h"
#include "support/TempDir.h"

using namespace ledrovo;

namespace {
struct PageCase {
    const char* name;
    const char* page;
    const char* link;
};
class McxPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(McxPage, FindsTheFirstLink) {
    testsupport::TempDir dir;
    const auto path = dir / "page.htm";
    testsupport::WriteFile(path, GetParam().page);
    const auto link = GetBhavCopyLink(path.string());
    ASSERT_TRUE(link) << link.error();
    EXPECT_EQ(*link, GetParam().link);
    EXPECT_FALSE(std::filesystem::exists(path));  // deleted, link or not
}

INSTANTIATE_TEST_SUITE_P(
    Pages, McxPage,
    ::testing::Values(PageCase{"FirstOfTwo",
                               "<html>\r\n<a href=\"../BhavCopyDatewiseFiles/BhavCopy20110307.csv\">7</a>\r\n"
                               "<a href=\"../BhavCopyDatewiseFiles/BhavCopy20110304.csv\">4</a>\r\n",
                               "https://www.mcxindia.com/BhavCopyDatewiseFiles/BhavCopy20110307.csv"},
                      PageCase{"LineStartingWithMarkerPassedOver",
                               "../BhavCopyDatewiseFiles/skip.csv\n<td>../BhavCopyDatewiseFiles/take.csv</td>\n",
                               "https://www.mcxindia.com/BhavCopyDatewiseFiles/take.csv"},
                      PageCase{"MarkerWithoutCsv", "x ../BhavCopyDatewiseFiles/list.htm\n", ""},
                      PageCase{"NoLink", "<html><body>nothing</body></html>\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(McxLink, MissingPageFails) {
    testsupport::TempDir dir;
    const auto link = GetBhavCopyLink((dir / "none.htm").string());
    ASSERT_FALSE(link);
    EXPECT_NE(link.error().find("cannot open"), std::string::npos) << link.error();
}
}  // namespace
