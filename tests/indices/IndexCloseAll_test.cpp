// NSE index quotes from the daily index closing files: the real files of 2012 to 2026 and the names
// across the renames.
#include "indices/IndexCloseAll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Exchanges.h"
#include "indices/IndexSelection.h"

using namespace ledrovo;
namespace fs = std::filesystem;

namespace {

IndexDayQuotes ReadReal(const std::string& name, Date d) {
    std::ifstream in(fs::path(LEDROVO_REALDATA_DIR) / "nse_index" / name, std::ios::binary);
    auto quotes = ReadCloseAll(in, d);
    EXPECT_TRUE(quotes) << name << ": " << quotes.error();
    return quotes ? *std::move(quotes) : IndexDayQuotes{};
}

// The quote of a dialog name in one day's file, "" when none of its names is there.
std::string QuoteOf(const IndexDayQuotes& day, const std::string& dialogName) {
    for (const auto& n : CloseAllNames(dialogName)) {
        std::string upper = n;
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (const auto it = day.byName.find(upper); it != day.byName.end()) return it->second;
    }
    return "";
}

struct RealFile {
    const char* name;
    Date date;
    const char* nifty;    // S&P CNX NIFTY's quote
    const char* missing;  // dialog names without a row that day
};

}  // namespace

// Every dialog name finds its index in every real file where the index existed.
TEST(IndexCloseAll, RealFilesAndRenames) {
    const std::vector<RealFile> files = {
        {"ind_close_all_01102012.csv", MakeDate(2012, 10, 1), "01102012,5704.75,5722.95,5694,5718.8,123138510",
         "S&P CNX DEFTY"},
        {"ind_close_all_08092014.csv", MakeDate(2014, 9, 8), "08092014,8132.95,8180.2,8126.15,8173.9,120694390", ""},
        // Printed month-first (04-06-2023): the file name's date is written.
        {"ind_close_all_06042023.csv", MakeDate(2023, 4, 6), "06042023,17533.85,17638.7,17502.85,17599.15,242708337",
         "S&P CNX DEFTY"},
        {"ind_close_all_01092026.csv", MakeDate(2026, 9, 1), "01092026,24077.55,24143.15,23952.55,24055.8,334207690",
         "S&P CNX DEFTY"},
    };
    for (const auto& f : files) {
        const auto day = ReadReal(f.name, f.date);
        EXPECT_EQ(QuoteOf(day, "S&P CNX NIFTY"), f.nifty) << f.name;
        for (const auto& name : AllIndexNames()) {
            if (name == "^BSESN") continue;
            EXPECT_EQ(QuoteOf(day, name).empty(), name == f.missing) << f.name << " " << name;
        }
    }
    // "-" for open, high and low is a flat bar at the close; "-" for volume is 0.
    EXPECT_EQ(QuoteOf(ReadReal("ind_close_all_08092014.csv", MakeDate(2014, 9, 8)), "S&P CNX DEFTY"),
              "08092014,4699.85,4699.85,4699.85,4699.85,0");
    EXPECT_EQ(QuoteOf(ReadReal("ind_close_all_06042023.csv", MakeDate(2023, 4, 6)), "BANK NIFTY"),
              "06042023,40940.7,41274.7,40820.55,41041,196452877");
}

TEST(IndexCloseAll, FileOfAnotherDateOrNoFileIsRefused) {
    std::ifstream real(fs::path(LEDROVO_REALDATA_DIR) / "nse_index/ind_close_all_01092026.csv", std::ios::binary);
    auto quotes = ReadCloseAll(real, MakeDate(2026, 9, 2));
    ASSERT_FALSE(quotes);
    EXPECT_NE(quotes.error().find("dated"), std::string::npos) << quotes.error();
    std::istringstream page("<html><head><title>Access Restricted</title></head></html>\n");
    quotes = ReadCloseAll(page, MakeDate(2026, 9, 1));
    ASSERT_FALSE(quotes);
    EXPECT_NE(quotes.error().find("unknown header"), std::string::npos) << quotes.error();
}
