#include "indices/IndexSelection.h"

#include <set>

#include "base/Exchanges.h"
#include "base/Text.h"
#include "indices/IndexNames.h"

namespace ledrovo {

const std::vector<std::string>& AllIndexNames() {
    static const std::vector<std::string> kNames = {
        "BANK NIFTY",  "CNX IT",        "CNX MIDCAP",    "CNX NIFTY JUNIOR", "NIFTY MIDCAP 50",
        "S&P CNX 500", "S&P CNX DEFTY", "S&P CNX NIFTY", "^BSESN",
    };
    return kNames;
}

std::vector<std::string> IndexNamesFor(int exchange, const std::string& dataFolder) {
    std::vector<std::string> names;
    for (const auto& n : AllIndexNames()) {
        const bool bse = n.find('^') != std::string::npos;
        if (exchange == kNSE && bse) continue;
        if (exchange == kBSE && !bse) continue;
        names.push_back(n);
    }
    // The file's names after them; a name the list has already (in any letter case) once only.
    std::set<std::string> listed;
    for (const auto& n : AllIndexNames()) listed.insert(Upper(n));
    for (const auto& n : DailyFileIndexNames(exchange, dataFolder))
        if (listed.insert(Upper(n)).second) names.push_back(n);
    return names;
}

IndexSelection LoadIndexSelection(const SettingsStore& settings, int exchange, const std::string& dataFolder) {
    IndexSelection entries;
    for (const auto& name : IndexNamesFor(exchange, dataFolder)) {
        const std::string alias = settings.IndexAlias(name);
        entries.push_back({name, !alias.empty(), alias});
    }
    return entries;
}

bool SaveIndexSelection(const SettingsStore& settings, const IndexSelection& entries) {
    bool allStored = true;
    for (const auto& e : entries)
        if (!settings.SetIndexAlias(e.name, e.ticked ? e.alias : std::string())) allStored = false;
    return allStored;
}

std::string IndexOptionsCaption(const IndexSelection& entries) {
    std::size_t ticked = 0;
    for (const auto& e : entries) ticked += e.ticked ? 1 : 0;
    std::string caption = "&Indices\r";
    if (ticked == entries.size()) return caption + "ALL";  // an empty list counts as all
    if (ticked == 0) return caption + "None";
    return caption + "Selected";
}

bool IndexStepWanted(const std::string& indicesCaption, int downloadOption) {
    const std::string_view none = "None";
    const bool noneSelected = indicesCaption.size() >= none.size() &&
                              indicesCaption.compare(indicesCaption.size() - none.size(), none.size(), none) == 0;
    return !noneSelected && downloadOption != kEodOnly;
}

}  // namespace ledrovo
