/*
 * Keeps the index names the dialog lists in a text file in the data folder. The file holds the day
 * of the file the names came from, day-first with dashes, then one name per row.
 * DailyFileIndexNames offers the kept names, or the shipped list for the NseCloseAll format when
 * none are kept. RememberIndexNames replaces the file only with the names of a later day.
 * SettingNameFits filters names both when they are read and when they are written, so the file and
 * the lists hold the same kind of names.
 */
#include "indices/IndexNames.h"

#include <fstream>

#include "base/Exchanges.h"
#include "base/Paths.h"
#include "base/TempFile.h"
#include "base/Text.h"
#include "convert/FileNames.h"
#include "indices/ReadDate.h"

namespace ledrovo {
namespace {

// Joined to the data folder with kNameSeparator by IndexNamesPath.
constexpr char kNamesFile[] = "index-names.txt";
// The longest name, in bytes, that SettingNameFits accepts: a 100-byte name passes, a 101-byte one
// is dropped.
constexpr size_t kLongestName = 100;

// The names of NSE's closing file of 1 September 2026, in its order.
const std::vector<std::string>& ShippedNseNames() {
    // Built once, on first use, and kept for the program's life; its order is the order
    // DailyFileIndexNames returns when nothing is kept.
    static const std::vector<std::string> kNames = {
        "Nifty 50",
        "Nifty Next 50",
        "Nifty 100",
        "Nifty 200",
        "Nifty 500",
        "Nifty Midcap 50",
        "NIFTY Midcap 100",
        "NIFTY Smallcap 100",
        "Nifty50 Dividend Points",
        "Nifty Auto",
        "Nifty Bank",
        "Nifty Energy",
        "Nifty Financial Services",
        "Nifty FMCG",
        "Nifty IT",
        "Nifty Media",
        "Nifty Metal",
        "Nifty MNC",
        "Nifty Pharma",
        "Nifty PSU Bank",
        "Nifty Realty",
        "Nifty India Consumption",
        "Nifty Commodities",
        "Nifty Dividend Opportunities 50",
        "Nifty Infrastructure",
        "Nifty PSE",
        "Nifty Services Sector",
        "Nifty50 Shariah",
        "Nifty500 Shariah",
        "Nifty Low Volatility 50",
        "Nifty Alpha 50",
        "Nifty High Beta 50",
        "Nifty100 Equal Weight",
        "Nifty100 Liquid 15",
        "Nifty CPSE",
        "Nifty50 Value 20",
        "Nifty Midcap Liquid 15",
        "Nifty Shariah 25",
        "India VIX",
        "Nifty Growth Sectors 15",
        "Nifty50 TR 1x Inverse",
        "Nifty50 TR 2x Leverage",
        "Nifty50 PR 1x Inverse",
        "Nifty50 PR 2x Leverage",
        "NIFTY100 Quality 30",
        "Nifty India Corporate Group Index - Tata Group 25% Cap",
        "Nifty Private Bank",
        "Nifty Smallcap 250",
        "Nifty Smallcap 50",
        "Nifty Midcap 150",
        "Nifty Midcap Select",
        "NIFTY LargeMidcap 250",
        "NIFTY SME EMERGE",
        "Nifty Oil & Gas",
        "Nifty Financial Services 25/50",
        "Nifty Healthcare Index",
        "Nifty500 Multicap 50:25:25",
        "Nifty Microcap 250",
        "Nifty Total Market",
        "Nifty India Digital",
        "Nifty Mobility",
        "Nifty India Defence",
        "Nifty Financial Services Ex-Bank",
        "Nifty Housing",
        "Nifty Transportation & Logistics",
        "Nifty MidSmall Financial Services",
        "Nifty MidSmall Healthcare",
        "Nifty MidSmall IT & Telecom",
        "Nifty MidSmall India Consumption",
        "Nifty REITs & InvITs",
        "Nifty Core Housing",
        "Nifty500 Multicap Infrastructure 50:30:20",
        "Nifty Rural",
        "Nifty Capital Markets",
        "Nifty India New Age Consumption",
        "Nifty India Select 5 Corporate Groups (MAATR)",
        "Nifty India Railways PSU",
        "Nifty Consumer Durables",
        "Nifty Non-Cyclical Consumer",
        "Nifty500 Multicap India Manufacturing 50:30:20",
        "Nifty EV & New Age Automotive",
        "Nifty500 LargeMidSmall Equal-Cap Weighted",
        "Nifty India Tourism",
        "Nifty MidSmallcap 400",
        "Nifty IPO",
        "Nifty India Internet",
        "Nifty Chemicals",
        "Nifty Conglomerate 50",
        "Nifty Commercial & Transport Services",
        "Nifty Next 100",
        "Nifty India Infrastructure & Logistics",
        "Nifty India FPI 150",
        "Nifty NBFC",
        "Nifty Small Finance Banks & Microfinance Institutions",
        "Nifty Waves",
        "Nifty Smallcap 500",
        "Nifty Cement",
        "Nifty REITs & Realty",
        "Nifty Construction",
        "Nifty Hospitals",
        "Nifty Housing Finance",
        "Nifty Insurance",
        "Nifty Power",
        "Nifty Retail",
        "Nifty500 Healthcare",
        "Nifty MidSmallcap400 50:50",
        "Nifty Consumer Services",
        "Nifty Capital Goods",
        "Nifty Telecommunications",
        "Nifty Sugar & Ethanol",
        "Nifty500 Ahimsa",
        "Nifty REITs & InvITs 90:10",
        "Nifty Top 15 Equal Weight",
        "Nifty500 Growth 50",
        "Nifty100 Low Volatility 30",
        "NIFTY Quality Low-Volatility 30",
        "NIFTY Alpha Quality Low-Volatility 30",
        "NIFTY Alpha Quality Value Low-Volatility 30",
        "NIFTY200 Quality 30",
        "NIFTY Midcap150 Quality 50",
        "Nifty200 Momentum 30",
        "Nifty India Manufacturing",
        "Nifty100 ESG Sector Leaders",
        "Nifty200 Alpha 30",
        "Nifty Midcap150 Momentum 50",
        "Nifty Smallcap250 Quality 50",
        "Nifty Smallcap250 Momentum Quality 100",
        "Nifty MidSmallcap400 Momentum Quality 100",
        "Nifty500 Momentum 50",
        "Nifty200 Value 30",
        "Nifty Top 10 Equal Weight",
        "Nifty500 Multicap Momentum Quality 50",
        "Nifty Top 20 Equal Weight",
        "Nifty500 Quality 50",
        "Nifty500 Low Volatility 50",
        "NIFTY100 ESG",
        "NIFTY100 Enhanced ESG",
        "NIFTY500 Value 50",
        "NIFTY100 Alpha 30",
        "Nifty500 Multifactor MQVLv 50",
        "NIFTY Alpha Low-Volatility 30",
        "Nifty500 Flexicap Quality 30",
        "Nifty Total Market Momentum Quality 50",
        "Nifty500 Equal Weight",
        "NIFTY50 Equal Weight",
        "Nifty India Defence Equal Weight",
        "Nifty 50 Futures Index",
        "Nifty 50 Arbitrage",
        "Nifty 50 Futures TR Index",
        "Nifty India Corporate Group Index - Mahindra Group",
        "Nifty India Corporate Group Index - Aditya Birla Group",
        "Nifty India Corporate Group Index - Tata Group",
        "Nifty 8-13 yr G-Sec",
        "Nifty 4-8 yr G-Sec Index",
        "Nifty 11-15 yr G-Sec Index",
        "Nifty 15 yr and above G-Sec Index",
        "Nifty Composite G-sec Index",
        "Nifty 10 yr Benchmark G-Sec",
        "Nifty 10 yr Benchmark G-Sec (Clean Price)",
        "Nifty BHARAT Bond Index - April 2030",
        "Nifty BHARAT Bond Index - April 2031",
        "Nifty BHARAT Bond Index - April 2032",
        "Nifty BHARAT Bond Index - April 2033",
        "Nifty 1D Rate Index",
        "Nifty50 USD",
    };
    return kNames;
}

// Refuses an empty name, one longer than kLongestName, and one with a control character, DEL, '=',
// '[', ']' or a backslash. "Nifty Oil & Gas" passes, while "a=b" and a name holding a tab do not.
bool SettingNameFits(const std::string& name) {
    if (name.empty() || name.size() > kLongestName) return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '=' || c == '[' || c == ']' || c == '\\')
            return false;
    return true;
}

// day is empty when no file could be read or its first row is no date; names then stays empty too.
struct KeptNames {
    std::optional<Date> day;
    std::vector<std::string> names;
};

KeptNames ReadKept(const std::string& dataFolder) {
    KeptNames kept;
    std::ifstream in(PathOf(IndexNamesPath(dataFolder)), std::ios::binary);
    std::string line;
    // No file, or an empty one: nothing is kept.
    if (!std::getline(in, line)) return kept;
    kept.day = ReadDate(Trim(line));
    // A first row that is no date discards the whole file, so names are only ever taken under a
    // day.
    if (!kept.day) return {};
    while (std::getline(in, line)) {
        line = Trim(line);
        // Rows are trimmed; a row that does not fit is skipped, and duplicates are kept.
        if (SettingNameFits(line)) kept.names.push_back(line);
    }
    return kept;
}

}  // namespace

std::string IndexNamesPath(const std::string& dataFolder) {
    return dataFolder + kNameSeparator + kNamesFile;
}

std::vector<std::string> DailyFileIndexNames(Exchange exchange, const std::string& dataFolder) {
    const IndexFileFormat format = Profile(exchange).indexFile;
    // No daily index file for the exchange: no names, and the data folder is not read.
    if (format == IndexFileFormat::None) return {};
    // An empty dataFolder reads nothing and takes the fallback.
    KeptNames kept = dataFolder.empty() ? KeptNames{} : ReadKept(dataFolder);
    // A kept file whose rows all failed the filter counts as none and falls back below.
    if (!kept.names.empty()) return kept.names;
    // No summary file of BSE was at hand to ship its names: BSE's list starts with a run's first one.
    return format == IndexFileFormat::NseCloseAll ? ShippedNseNames() : std::vector<std::string>{};
}

bool RememberIndexNames(const std::string& dataFolder, Date day, const std::vector<std::string>& names) {
    const KeptNames kept = ReadKept(dataFolder);
    // A kept list of the same or a later day stays, so names from a range fetched in the past
    // never overwrite those of a newer file.
    if (kept.day && *kept.day >= day) return true;
    // ReadKept must read this form back with ReadDate; otherwise every later call would rewrite
    // the file, and its names would never be offered.
    std::string text = FormatDate(day, "dd-mm-yyyy") + "\n";
    size_t written = 0;
    for (const auto& name : names) {
        const std::string n = Trim(name);
        // Names are trimmed and filtered as ReadKept does on reading.
        if (!SettingNameFits(n)) continue;
        text += n + "\n";
        ++written;
    }
    // No name fit: the old file is left and true is returned, so a file of no usable names neither
    // fails the caller nor empties the list.
    if (written == 0) return true;
    // The whole file is replaced by the new text, and the replacement's success is the result.
    return ReplaceFileWith(PathOf(IndexNamesPath(dataFolder)), text);
}

}  // namespace ledrovo
