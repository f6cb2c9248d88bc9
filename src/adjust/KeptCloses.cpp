#include "adjust/KeptCloses.h"

namespace ledrovo {

KeptCloses::KeptCloses(const std::vector<KeptClose>& closes) {
    for (const KeptClose& c : closes) Keep(c);
}

const KeptClose* KeptCloses::Find(std::string_view symbol, std::string_view series) const {
    const auto it = m_bySymbol.find(std::string(symbol));
    if (it == m_bySymbol.end()) return nullptr;
    for (const KeptClose& c : it->second)
        if (c.series == series) return &c;
    return nullptr;
}

std::string KeptCloses::IsinOf(std::string_view symbol, std::string_view series) const {
    if (const KeptClose* c = Find(symbol, series); c && !c->isin.empty()) return c->isin;
    const auto it = m_bySymbol.find(std::string(symbol));
    if (it == m_bySymbol.end()) return {};
    for (const KeptClose& c : it->second)
        if (!c.isin.empty()) return c.isin;
    return {};
}

bool KeptCloses::Keep(const KeptClose& close) {
    std::vector<KeptClose>& series = m_bySymbol[close.symbol];
    for (KeptClose& c : series) {
        if (c.series != close.series) continue;
        if (close.session < c.session) return false;
        const std::string isin = close.isin.empty() ? c.isin : close.isin;
        c = close;
        c.isin = isin;
        return true;
    }
    series.push_back(close);
    return true;
}

std::vector<KeptClose> KeptCloses::All() const {
    std::vector<KeptClose> all;
    for (const auto& [symbol, series] : m_bySymbol) all.insert(all.end(), series.begin(), series.end());
    return all;
}

}  // namespace ledrovo
