/*
 * Builds the request addresses for the index services by joining the header's fixed pieces with
 * the index name, escaped for an address, and the range's dates.
 */
#include "indices/IndexAddresses.h"

#include "base/Text.h"

namespace ledrovo::IndexAddresses {
namespace {

// Day-first with dashes, the form both Nse requests take their dates in.
std::string Dashed(Date d) {
    return FormatDate(d, "dd-mm-yyyy");
}

}  // namespace

std::string NseIndexRequest(const std::string& name, Date from, Date to) {
    // An unescaped "&" would end the index parameter early: "S&P CNX 500" goes as "S%26P+CNX+500".
    const std::string encoded = ReplaceAll(ReplaceAll(name, "&", "%26"), " ", "+");
    return kA1 + encoded + kA2 + Dashed(from) + kA3 + Dashed(to) + kA4;
}

std::string NseIndexFileRequest(const std::string& name, Date from, Date to) {
    return kB1 + ReplaceAll(name, " ", "%20") + Dashed(from) + "-" + Dashed(to) + kB2;
}

std::string BseQuoteRequest(const std::string& name) {
    return kC1 + name + kC2;
}

std::string BseHistoryRequest(const std::string& name, Date from, Date to) {
    return kD1 + ReplaceAll(name, "&", "%26") + "&g=d&a=" + std::to_string(Month(from) - 1) +
           "&b=" + std::to_string(Day(from)) + "&c=" + std::to_string(Year(from)) +
           "&e=" + std::to_string(Month(to) - 1) + "&f=" + std::to_string(Day(to)) + "&g=" + std::to_string(Year(to));
}

}  // namespace ledrovo::IndexAddresses
