#pragma once
// The last closes kept of an exchange's day files, in memory for a run: by symbol, each series apart.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ledger/Ledger.h"

namespace ledrovo {

class KeptCloses {
public:
    KeptCloses() = default;
    explicit KeptCloses(const std::vector<KeptClose>& closes);

    // The close of symbol and series; null when none is kept.
    const KeptClose* Find(std::string_view symbol, std::string_view series) const;
    // Whether any close of symbol is kept.
    bool Has(std::string_view symbol) const { return m_bySymbol.find(symbol) != m_bySymbol.end(); }
    // The ISIN kept for symbol, of series when that has one, else of any of its series; empty when none.
    std::string IsinOf(std::string_view symbol, std::string_view series) const;
    // Keeps close unless a later session's is kept for its symbol and series; an ISIN kept stays when
    // close gives none. Whether it was kept.
    bool Keep(const KeptClose& close);
    bool Keep(const CloseText& close);
    bool Empty() const { return m_bySymbol.empty(); }
    std::vector<KeptClose> All() const;
    // Whether a close of session was ever kept here (it may since have given way to a later one).
    bool HadSession(Date session) const { return m_sessions.contains(session); }
    // The latest session a close was ever kept of; none when none was. No close kept is of a later one.
    std::optional<Date> LatestSession() const {
        return m_sessions.empty() ? std::nullopt : std::optional<Date>(*m_sessions.rbegin());
    }
    template <class Each>
    void ForEach(Each each) const {
        for (const auto& [symbol, series] : m_bySymbol)
            for (const KeptClose& c : series) each(c);
    }

private:
    // Looked up by the day file's text as it stands, without a string made for it.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<KeptClose>, Hash, std::equal_to<>> m_bySymbol;
    std::set<Date> m_sessions;
};

}  // namespace ledrovo
