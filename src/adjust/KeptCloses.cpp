/*
 * Holds the kept closes in a hash map from symbol to a short vector with one entry per series, and
 * every session ever kept in an ordered set. All keeping goes through the CloseText overload of
 * Keep, which the constructor and the KeptClose overload call, and Find and IsinOf scan a symbol's
 * vector linearly.
 */
#include "adjust/KeptCloses.h"

namespace ledrovo {

KeptCloses::KeptCloses(const std::vector<KeptClose>& closes) {
    // Closes are kept in the order given, so for one symbol and series a close of an earlier
    // session than one already kept is refused.
    for (const KeptClose& c : closes) Keep(c);
}

const KeptClose* KeptCloses::Find(std::string_view symbol, std::string_view series) const {
    const auto it = m_bySymbol.find(symbol);
    if (it == m_bySymbol.end()) return nullptr;
    for (const KeptClose& c : it->second)
        if (c.series == series) return &c;
    return nullptr;
}

std::string KeptCloses::IsinOf(std::string_view symbol, std::string_view series) const {
    if (const KeptClose* c = Find(symbol, series); c && !c->isin.empty()) return c->isin;
    const auto it = m_bySymbol.find(symbol);
    if (it == m_bySymbol.end()) return {};
    for (const KeptClose& c : it->second)
        if (!c.isin.empty()) return c.isin;
    return {};
}

bool KeptCloses::Keep(const KeptClose& close) {
    return Keep(CloseText{close.symbol, close.series, close.close, close.session, close.isin});
}

bool KeptCloses::Keep(const CloseText& close) {
    auto found = m_bySymbol.find(close.symbol);
    if (found == m_bySymbol.end())
        found = m_bySymbol.emplace(std::string(close.symbol), std::vector<KeptClose>{}).first;
    std::vector<KeptClose>& series = found->second;
    // Sessions come mostly in order: the hint makes keeping the latest again a step.
    for (KeptClose& c : series) {
        if (c.series != close.series) continue;
        // An equal session overwrites, so a day read twice keeps its last close. A refused close
        // leaves m_sessions untouched.
        if (close.session < c.session) return false;
        m_sessions.insert(m_sessions.end(), close.session);
        c.close = close.close;
        c.session = close.session;
        if (!close.isin.empty()) c.isin = close.isin;
        return true;
    }
    series.push_back(
        {std::string(close.symbol), std::string(close.series), close.close, close.session, std::string(close.isin)});
    m_sessions.insert(m_sessions.end(), close.session);
    return true;
}

std::vector<KeptClose> KeptCloses::All() const {
    std::vector<KeptClose> all;
    // The result follows the map's hash order, not symbol order.
    for (const auto& [symbol, series] : m_bySymbol) all.insert(all.end(), series.begin(), series.end());
    return all;
}

}  // namespace ledrovo
