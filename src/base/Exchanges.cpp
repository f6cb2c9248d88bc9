/*
 * Holds one fixed profile per exchange and answers lookups by exchange, by list position and by
 * command word. The table is indexed directly by the enum's value. Its rows must therefore stay in
 * the order NSE, BSE, FO, MCX, NCDEX that Exchange and kAllExchanges declare, and PositionOf and
 * ExchangeAtPosition rely on that same order.
 */
#include "base/Exchanges.h"

#include <filesystem>

#include "base/SourceSections.h"
#include "base/Text.h"

namespace ledrovo {
namespace {
using E = Exchange;
using D = DayFileFormat;
using I = IndexFileFormat;
namespace S = section;

// token, task name, database setting, data folder, definition, served, day file, delivery, lots,
// series filter, code or name, index file, corporate actions, holiday segment, daily reports, and the
// sections of the old-layout and common-layout day files, the delivery, lot and index files.
constexpr std::array<ExchangeProfile, kAllExchanges.size()> kProfiles = {{
    {E::NSE,
     "NSE",
     "NSE",
     "NSEDatabase",
     "NSEFiles",
     "nse.format",
     true,
     D::NseEquity,
     true,
     false,
     true,
     false,
     I::NseCloseAll,
     true,
     "CM",
     "CM",
     S::kNseEquity,
     S::kNseEquityCommon,
     S::kNseDelivery,
     "",
     S::kNseIndices},
    {E::BSE, "BSE", "BSE",         "BSEDatabase", "BSEFiles", "bse.format", true, D::BseEquity,  false,
     false,  false, true,          I::BseSummary, false,      "CM",         "CM", S::kBseEquity, S::kBseEquityCommon,
     "",     "",    S::kBseIndices},
    {E::FO,   "F&O", "FO", "F&ODatabase", "F&OFiles", "nse.format",    true, D::NseFo,      false, true, false, false,
     I::None, false, "FO", "FO",          S::kNseFo,  S::kNseFoCommon, "",   S::kNseFoLots, ""},
    {E::MCX, "MCX", "MCX", "MCXDatabase", "MCXFiles", "", false, D::None, false,
     false,  false, false, I::None,       false,      "", "",    "",      "",
     "",     "",    ""},
    {E::NCDEX, "NCDEX", "NCDEX", "NCDDatabase", "NCDFiles", "", false, D::None, false,
     false,    false,   false,   I::None,       false,      "", "",    "",      "",
     "",       "",      ""},
}};
}  // namespace

const ExchangeProfile& Profile(Exchange exchange) {
    // There is no bounds check: the cast value indexes the table, which has one row for each of
    // the five enumerators.
    return kProfiles[static_cast<size_t>(exchange)];
}

std::optional<Exchange> ExchangeAtPosition(long long position) {
    // Negative numbers and anything from 5 up, such as a stored value from outside the list, give
    // none.
    if (position < 0 || position >= static_cast<long long>(kAllExchanges.size())) return std::nullopt;
    return kAllExchanges[static_cast<size_t>(position)];
}

int PositionOf(Exchange exchange) {
    return static_cast<int>(exchange);
}

std::optional<Exchange> ServedExchangeNamed(std::string_view word) {
    // Only profiles marked served are searched, so "MCX" and "NCDEX" always give none.
    for (const ExchangeProfile& p : kProfiles)
        if (p.served && EqualNoCase(word, p.token)) return p.exchange;
    return std::nullopt;
}

std::string DataFolderPath(const std::string& root, Exchange exchange) {
    // The platform's preferred separator goes between root and folder: with root "/data" on a
    // POSIX system, NSE gives "/data/NSEFiles".
    return root + static_cast<char>(std::filesystem::path::preferred_separator) +
           std::string(Profile(exchange).dataFolder);
}

}  // namespace ledrovo
