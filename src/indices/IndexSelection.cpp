/*
 * Builds the index names an exchange's Indices dialog offers, and maps them to and from stored
 * aliases. IndexNamesFor filters the fixed nine names by the exchange profile's index-file format,
 * then appends the daily file's other names. LoadIndexSelection pairs each name with its stored
 * alias, and SaveIndexSelection writes the aliases back, so a tick lives in the settings only as a
 * non-empty alias.
 */
#include "indices/IndexSelection.h"

#include <algorithm>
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

std::vector<std::string> IndexNamesFor(Exchange exchange, const std::string& dataFolder) {
    std::vector<std::string> names;
    for (const auto& n : AllIndexNames()) {
        // Of the nine names, only "^BSESN" contains '^'; a format other than the two tested below
        // keeps every name.
        const bool bse = n.find('^') != std::string::npos;
        const IndexFileFormat format = Profile(exchange).indexFile;
        if (format == IndexFileFormat::NseCloseAll && bse) continue;
        if (format == IndexFileFormat::BseSummary && !bse) continue;
        names.push_back(n);
    }
    // The file's names after them; a name the list has already (in any letter case) once only.
    std::set<std::string> listed;
    // All nine names are marked, not only those kept above, so a daily-file name equal to a
    // filtered-out one is not added back; a name repeated in the file is added once.
    for (const auto& n : AllIndexNames()) listed.insert(Upper(n));
    for (const auto& n : DailyFileIndexNames(exchange, dataFolder))
        if (listed.insert(Upper(n)).second) names.push_back(n);
    return names;
}

IndexSelection LoadIndexSelection(const SettingsStore& settings, Exchange exchange, const std::string& dataFolder) {
    IndexSelection entries;
    for (const auto& name : IndexNamesFor(exchange, dataFolder)) {
        const std::string alias = settings.IndexAlias(name);
        entries.push_back({name, !alias.empty(), alias});
    }
    return entries;
}

bool SaveIndexSelection(const SettingsStore& settings, const IndexSelection& entries) {
    // Writing goes on after a failure, so every entry is attempted.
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

bool IndexStepWanted(const IndexSelection& entries, int downloadOption) {
    const bool anyTicked = std::any_of(entries.begin(), entries.end(), [](const IndexEntry& e) { return e.ticked; });
    return anyTicked && downloadOption != kEodOnly;
}

}  // namespace ledrovo
