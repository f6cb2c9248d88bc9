#include "base/Exchanges.h"

#include <filesystem>
#include <stdexcept>

namespace ledrovo {
namespace {
constexpr ExchangeInfo kExchanges[kExchangeCount] = {
    {"NSE", "NSEDatabase", "NSEFiles", "nse.format", true}, {"BSE", "BSEDatabase", "BSEFiles", "bse.format", true},
    {"F&O", "F&ODatabase", "F&OFiles", "nse.format", true}, {"MCX", "MCXDatabase", "MCXFiles", "", false},
    {"NCDEX", "NCDDatabase", "NCDFiles", "", false},
};
}  // namespace

const ExchangeInfo& ExchangeAt(int index) {
    if (!IsExchange(index)) throw std::out_of_range("exchange index " + std::to_string(index));
    return kExchanges[index];
}

std::string DataFolderPath(const std::string& root, int exchange) {
    return root + static_cast<char>(std::filesystem::path::preferred_separator) + ExchangeAt(exchange).dataFolder;
}

}  // namespace ledrovo
