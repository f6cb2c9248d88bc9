#include "base/Exchanges.h"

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

}  // namespace ledrovo
